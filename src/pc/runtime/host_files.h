// Whole files by their host path, for the command line: read at once, or
// replaced whole (a new file beside the old one, flushed, renamed over it),
// or written to a device or pipe as a stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads the whole file (a device or a pipe to its end; "-" is standard
// input), once: a FIFO is opened as a reader opens one, waiting for its
// writer. Gives 0, or the errno of what failed; a file longer than maxBytes
// gives EFBIG (a regular file before anything is read), a directory EISDIR.
int ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes = size_t{64} << 20);

// Puts bytes in place of the file at path through the runtime's safe
// replacement (WriteFileSafely: a new file beside the old one, flushed,
// renamed over it). Gives 0, or the errno of what failed, the old file then
// whole and nothing of the new one left; a write past the file size limit
// gives EFBIG rather than the signal.
int ReplaceHostFile(const std::string& path, std::span<const uint8_t> bytes);

// The two halves of ReplaceHostFile, for a command with several outputs
// that are put in place all or none (PrepareFileSafely and PlaceFileSafely
// of the runtime, a write past the file size limit giving EFBIG): the
// bytes written beside path and flushed, path untouched. Without
// mayReplace, path must not exist when the file is put in place: EEXIST,
// even when another process takes the name meanwhile.
int PrepareHostFile(const std::string& path, std::span<const uint8_t> bytes, bool mayReplace, int& handle);
int PlaceHostFile(int handle);
void AbandonHostFile(int handle);

// True when something (a file, a folder, a dangling link) has that name.
bool HostPathExists(const std::string& path);

// True when path is a symbolic link that leads to no file (which is
// refused as an output rather than written through).
bool HostPathIsDanglingLink(const std::string& path);

// What tells two names of one file apart from names of two files: the
// device and inode of what the name leads to (links followed), or, for a
// name with nothing there yet, the absolute path it would have.
struct HostFileIdentity {
    bool Exists = false;
    bool Device = false;  // a character device (/dev/null, a terminal): any number may share it
    bool Regular = false;  // a regular file, which may be read any number of times (not a stream)
    uint64_t DeviceNumber = 0, Inode = 0;
    std::string Path;
};
HostFileIdentity IdentifyHostFile(const std::string& path);
// The same for standard input, or output, as "-" names them.
HostFileIdentity IdentifyStandardStream(bool output);
bool SameHostIdentity(const HostFileIdentity& a, const HostFileIdentity& b);

// The words of an errno value, for a message.
std::string HostErrorText(int error);

// Whether two paths name one file (the same inode).
bool SameHostFile(const std::string& a, const std::string& b);

// Whether path names a device or a FIFO (/dev/null, /dev/stdout, a pipe),
// which is written as a stream, not replaced.
bool HostPathIsStream(const std::string& path);

// The bytes to such a path, or to standard output for "-", as they come
// (a closed pipe with SIGPIPE ignored gives EPIPE, a full device ENOSPC).
int WriteHostStream(const std::string& path, std::span<const uint8_t> bytes);

// What closing standard output would report (a file system that writes
// back at the close), found by closing a copy of it: gives 0 or the errno.
// Standard output itself stays open, so that nothing opened afterwards in
// this process (a test, the page's next run) can come to be descriptor 1
// and receive what is meant for the user.
int CloseStandardOutput();

// Whether path (or standard output, for "-") is a terminal: a character
// device that answers as one. Nothing is written to find out.
bool HostOutputIsTerminal(const std::string& path);
