// Whole files by their host path, for the command line: read at once, or
// replaced whole (a new file beside the old one, flushed, renamed over it),
// or written to a device or pipe as a stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads the whole file (a device or a pipe to its end). Gives 0, or the
// errno of what failed; a file longer than maxBytes gives EFBIG, a
// directory EISDIR.
int ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes = size_t{64} << 20);

// Puts bytes in place of the file at path through the runtime's safe
// replacement (WriteFileSafely: a new file beside the old one, flushed,
// renamed over it). Gives 0, or the errno of what failed, the old file then
// whole and nothing of the new one left; a write past the file size limit
// gives EFBIG rather than the signal.
int ReplaceHostFile(const std::string& path, std::span<const uint8_t> bytes);

// True when something (a file, a folder, a dangling link) has that name.
bool HostPathExists(const std::string& path);

// The words of an errno value, for a message.
std::string HostErrorText(int error);

// Whether two paths name one file (the same inode).
bool SameHostFile(const std::string& a, const std::string& b);

// Whether path names a device or a FIFO (/dev/null, /dev/stdout, a pipe),
// which is written as a stream, not replaced.
bool HostPathIsStream(const std::string& path);

// The bytes to such a path, or to standard output for "-", as they come.
int WriteHostStream(const std::string& path, std::span<const uint8_t> bytes);

// Whether path (or standard output, for "-") is a terminal: a character
// device that answers as one. Nothing is written to find out.
bool HostOutputIsTerminal(const std::string& path);
