// What info, view and unpack share: reading an animation file from the
// command line and working out its layout, with the messages they give.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/animation_file.h"
#include "formats/types.h"

struct AnimationInput {
    std::vector<uint8_t> Bytes;
    formats::LayoutDetection Detection;                   // every layout tried, or only the one asked for
    formats::AnimationFile File;                          // in the chosen layout
    std::vector<formats::AnimationLayout> OthersFitting;  // fitting layouts not chosen
};

// Reads path and reads it as an animation file, in layout when given, else
// in every layout (the one with the most structure chosen among those that
// fit). The error is the whole message line after "make_tvr: ".
formats::Result<AnimationInput> ReadAnimationInput(const std::string& path,
                                                   std::optional<formats::AnimationLayout> layout);

// The first 16 colours of a picture named with --palette, or the standard
// VGA palette when path is empty.
formats::Result<formats::Palette16> ReadPaletteOption(const std::string& path);

// "make_tvr: " + message on standard error; gives 1.
int CommandFailure(const std::string& message);
