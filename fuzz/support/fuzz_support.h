// What every fuzz target shares: a private scratch directory as the current
// directory (the program opens its files by relative names), and a way to
// put the input there as a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Makes the scratch directory on the first call (removed when the process
// ends) and enters it. Leave it before returning to libFuzzer, which opens
// the inputs it was given by names relative to where it started.
void EnterScratchDirectory();
void LeaveScratchDirectory();
// Removes everything in the scratch directory.
void ClearScratchDirectory();

// Replaces the file name in the scratch directory with exactly these bytes.
void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// Reads a file of the scratch directory whole.
std::string ReadScratchFile(const std::string& name);

// Stops the run with a message when a checked property does not hold, so
// libFuzzer keeps the input as a crash.
[[noreturn]] void FuzzFailure(const char* what);
#define FUZZ_CHECK(condition)                      \
    do {                                           \
        if (!(condition)) FuzzFailure(#condition); \
    } while (0)
