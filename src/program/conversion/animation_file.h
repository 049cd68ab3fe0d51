// The animation file "<FileName>.tvr": the frames of the capture, each with
// its optional position words, after an optional three-byte header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Creates the animation file and writes the optional three-byte header and,
// per frame, the optional position words and the block. Once it is closed,
// the line of WrittenReport is owed to standard output.
void WriteAnimationFile();

// The bytes WriteAnimationFile writes, in memory, for a caller that puts
// them somewhere else (the command line). Nothing is reported.
std::vector<uint8_t> AnimationFileBytes();

// The line that tells the user what was written: the file, the number of
// frames, their size in pixels (from the first block, when there is one)
// and the file's size.
std::string WrittenReport(const std::string& path, int frames, const uint8_t* firstBlock, uint64_t fileBytes);

// Forgets pieces a write that ended the program left gathered. For tests and
// for a command line that converts again in the same process.
void ResetAnimationFile();
