// The runtime: DOS-style files with the runtime's error codes, heap blocks,
// the termination slot, Halt and the error stop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// DOS error codes and the runtime's own.
inline constexpr int DosFileNotFound = 2;
inline constexpr int DosPathNotFound = 3;
inline constexpr int DosNoFreeHandle = 4;
inline constexpr int DosAccessDenied = 5;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;
inline constexpr int HeapOverflow = 203;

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

// Creates a file (an existing one is truncated and keeps its spelling).
// Gives 0 or a DOS code; an existing file that cannot be written is left as
// it was.
int CreateFile(const std::string& name, DosFile& file);

// These end the program through the error stop when they fail.
int32_t FileSize(DosFile& file);
void BlockRead(DosFile& file, void* buffer, size_t count);  // short read: 100
size_t BlockReadSome(DosFile& file, void* buffer, size_t count);
void BlockWrite(DosFile& file, const void* buffer, size_t count);  // short write: 101
void CloseFile(DosFile& file);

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

// The termination slot: one procedure, emptied before it is called.
using ExitProcedure = void (*)();
void SetExitProcedure(ExitProcedure procedure);
ExitProcedure GetExitProcedure();

// Ends the program: runs the termination slot, restores the terminal, prints
// what the console owes the user to standard error, exits with code.
[[noreturn]] void Halt(int code);

// The error stop: "Runtime error NNN at SSSS:OOOO." after the termination
// slot has run; detail is a second line in plain words (may be empty),
// its control bytes and bytes above 7Eh shown as \xNN.
[[noreturn]] void RunError(int code, const std::string& detail = "");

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

// Maps an errno value to the DOS code the runtime reports for it.
int DosCodeForErrno(int error);

void ResetRuntime();
