// The animation file "<FileName>.tvr": the frames of the capture, each with
// its optional position words, after an optional three-byte header.
#pragma once

// Creates the animation file and writes the optional three-byte header and,
// per frame, the optional position words and the block.
void WriteAnimationFile();
