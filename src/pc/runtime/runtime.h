// The runtime: DOS-style files with the runtime's error codes (dos_names,
// files, replace), heap blocks (heap), the termination slot and the one way
// out (termination).
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

// DOS error codes and the runtime's own.
inline constexpr int DosFileNotFound = 2;
inline constexpr int DosPathNotFound = 3;
inline constexpr int DosNoFreeHandle = 4;
inline constexpr int DosAccessDenied = 5;
inline constexpr int DosInvalidHandle = 6;
inline constexpr int DosWriteFault = 29;
inline constexpr int DosReadFault = 30;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;
inline constexpr int HeapOverflow = 203;

// Ends that are not the runtime's error codes.
inline constexpr int ExitGraphicsStop = 1;  // graphics used outside graphics mode
inline constexpr int ExitCtrlBreak = 255;   // Ctrl-Break acted on by the console
inline constexpr int ExitSignalBase = 128;  // + the signal that asked for the end

struct DosFile {
    int Handle = -1;   // the operating system's descriptor, -1 when closed
    std::string Path;  // the host path the name resolved to
};

// Resolves a DOS file name ("\" or "/" separators, any letter case, an
// optional drive letter) to a host path: every component is matched without
// regard to case, an exact spelling winning. A component with no match is
// kept as written. Gives 0, or the DOS code why the name cannot name a file.
int ResolveDosName(const std::string& name, std::string& hostPath);

// Opens an existing file for reading and writing. Gives 0 or a DOS code; a
// file without write permission counts as read-only and gives access denied,
// and so do a directory, a FIFO and a socket (for creating too) and, for
// opening, a terminal device.
int OpenExisting(const std::string& name, DosFile& file);

// True when some spelling of name that the lookup matches (every letter case
// of its last component) can be opened for reading and writing, so that no
// file CreateFile would replace is passed over.
bool DosFileExists(const std::string& name);

// Creates a file. An existing file (found under its own spelling) is not
// touched until CloseFile: the bytes go to a new file beside it, which
// CloseFile puts in its place whole, so an error stop, a signal or a crash
// before then leaves the old file as it was (see WriteFileSafely). Gives 0
// or a DOS code; an existing file that cannot be written is left as it was.
int CreateFile(const std::string& name, DosFile& file);

// These end the program through the error stop when they fail.
int32_t FileSize(DosFile& file);
void BlockRead(DosFile& file, void* buffer, size_t count);  // short read: 100
size_t BlockReadSome(DosFile& file, void* buffer, size_t count);
void BlockWrite(DosFile& file, const void* buffer, size_t count);  // short write: 101
// For a created file: flushes it to the disk and puts it in place of the
// old one.
void CloseFile(DosFile& file);

// Replaces the file at a host path (no DOS lookup; a symbolic link is
// followed) with count bytes: written to a new file in the same directory,
// flushed to the disk, renamed over the old one, the directory flushed. The
// new file has the old one's mode, or a new file's. Gives 0, or the errno of
// what failed, the old file then whole and nothing of the new one left.
int WriteFileSafely(const std::string& path, const void* bytes, size_t count);

// The two halves of WriteFileSafely, for a command that puts several files
// in place only when all of them could be made: PrepareFileSafely writes
// the bytes to a new file beside path and flushes it, leaving path as it
// is, and gives 0 and a handle, or the errno (nothing of the new file
// left). Without mayReplace, path must not exist (EEXIST), then or when
// the file is put in place. A symbolic link to nothing gives ELOOP: it is
// not written through. PlaceFileSafely puts the file in place and gives 0
// or the errno; AbandonFileSafely gives it up. Either ends the handle.
int PrepareFileSafely(const std::string& path, const void* bytes, size_t count, bool mayReplace, int& handle);
int PlaceFileSafely(int handle);
void AbandonFileSafely(int handle);

// The one loop that writes all of count bytes to a descriptor, a write
// that was interrupted tried again: gives 0, the errno of a write that
// failed, or whenWritingNothing for a write that took nothing (a disk that
// is full, as some devices say it). Async-signal-safe.
int WriteAllBytes(int fd, const void* bytes, size_t count, int whenWritingNothing = ENOSPC);

// Removes what replacements under way have written, with system calls
// alone: for a handler of a signal that ends the process.
void AbandonReplacementsInSignal();

// For tests: whether unnamed new files may be used where the file system
// has them (else named ones always). Gives the previous setting.
bool AllowUnnamedTemporaries(bool allow);

// A heap block; the error stop with 203 when none can be had. The heap is
// a budget of DefaultHeapLimit bytes (far more than a conversion needs), so a
// runaway request ends in 203 instead of exhausting the host.
inline constexpr size_t DefaultHeapLimit = size_t{256} << 20;
void* HeapAllocate(size_t size);
// Gives a block back; a pointer that is not a live heap block is ignored.
void HeapRelease(void* block);
// Sets the budget (never below what is in use); reset to the default by
// ResetRuntime, which also gives every live block back.
void SetHeapLimit(size_t bytes);
size_t HeapInUse();

// Whether the host's address space has bytes to spare (a probe of two
// system calls), for what must not meet memory running out half way.
bool HostHasRoom(size_t bytes);

// From now on memory running out anywhere in the process (operator new)
// ends in the error stop with 203 instead of an exception or an abort.
void StopWhenMemoryRunsOut();

// The termination slot: one procedure, emptied before it is called.
using ExitProcedure = void (*)();
void SetExitProcedure(ExitProcedure procedure);
ExitProcedure GetExitProcedure();

// The one way out: removes what replacements under way have written, runs
// the termination slot (once: it is emptied first), writes lastWords (if
// any) on the screen and owes them and the detail line (if any) to the
// user, restores the terminal (the front end then prints what the console
// owes to standard error) and exits with code.
[[noreturn]] void Stop(int code, const std::string& lastWords = "", const std::string& detail = "");

// The program's own end: Stop without last words.
[[noreturn]] void Halt(int code);

// The error stop: "Runtime error NNN at SSSS:OOOO." after the termination
// slot has run; detail is a second line in plain words (may be empty),
// its control bytes and bytes above 7Eh shown as \xNN.
[[noreturn]] void RunError(int code, const std::string& detail = "");

// A line the user must see: on the screen through the BIOS teletype, and
// owed to standard error.
void SayLastWords(const std::string& line);

// text with control bytes and bytes above 7Eh shown as \xNN, for what goes
// to the user's terminal and may come from outside (file names, TERM).
std::string PrintableText(const std::string& text);

// The line the error stop reports, for a code and a location.
std::string RuntimeErrorLine(int code, uint32_t location);

// Text the console owes the user, printed to standard error once the
// terminal is back as the user had it.
void OweConsoleText(const std::string& text);
const std::string& OwedConsoleText();

// Text the program owes standard output (what it has written for the user),
// printed the same way, after the terminal is back.
void OweOutputText(const std::string& text);
const std::string& OwedOutputText();

// A note owed to standard error: something the user may want to know that
// is not an error (a terminal type stood in for another).
void OweConsoleNote(const std::string& text);

// make_tvr --quiet: the closing line owed to standard output and the notes
// are dropped; errors are still said. A choice of the command line that a
// reset of the machine keeps.
void SetQuietOutput(bool quiet);

// Maps an errno value to the DOS code the runtime reports for it.
int DosCodeForErrno(int error);

void ResetRuntime();
