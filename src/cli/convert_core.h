// The conversion of make_tvr convert, on the interactive program's engine:
// the same loader, capture and writer, under a front end that shows nothing
// and never waits, so the bytes are those the menu's conversion writes.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "formats/sheet.h"
#include "formats/types.h"
#include "program/settings/settings_file.h"

// Pixels left between neighbouring frames; none in the interactive program.
struct ConvertSpacing {
    int16_t X = 0;
    int16_t Y = 0;
};

// The animation file for settings and a picture held in memory, told apart
// by content:
// - a PCX must be a 16-colour four-plane picture whose data reaches its last
//   line; it is then painted by the interactive program's own loader, so
//   everything that loader puts on the screen is there;
// - a PNG is read as a sheet (at most 640x480; an indexed one of entries
//   0-15 brings its palette, any other must use the colours of palette) and
//   its colour numbers and palette are painted into the planes and colour
//   registers.
// Takes the grid as the engine takes it (no fit rule). The grid is
// refused, before anything is taken, when it needs more than
// 1000 frames or a frame larger than 65535 bytes. Error is the reason in
// words, for after "make_tvr: PICTURE: ". Runs the machine in this process:
// whatever the engine held from an earlier run is reset first.
// What make_tvr convert asks on top of the engine's conversion.
struct ConvertRules {
    ConvertSpacing Spacing;
    formats::Palette16 Palette = formats::StandardVgaPalette;
    formats::ColorChoice Colors;
    // The command line's grid rule (formats/frame_grid.h): a grid that yields
    // no frame is refused, and so is a frame reaching past the picture
    // unless AllowOutside (then taken as the engine takes it, black beyond).
    bool CheckFit = true;
    bool AllowOutside = false;
    bool Fill = false;  // columns and rows: as many whole frames as fit, at most 1000
};

struct ConvertedSheet {
    std::vector<uint8_t> Bytes;
    int16_t Columns = 0, Rows = 0;  // the grid taken (Fill's choice)
    bool FillCut = false;           // Fill found more rows than 1000 frames hold
    bool IsPng = false;
    formats::ColorRule Taken = formats::ColorRule::Exact;  // for a PNG
    formats::NearestReport Nearest;
};

// ConvertToBytes with the rules: the grid checked against the picture's
// own size once it is read, and a PNG's colours read by the choice.
formats::Result<ConvertedSheet> ConvertSheet(const ConversionSettingsRecord& settings,
                                             std::span<const uint8_t> picture, const ConvertRules& rules);

formats::Result<std::vector<uint8_t>> ConvertToBytes(const ConversionSettingsRecord& settings,
                                                     std::span<const uint8_t> picture, ConvertSpacing spacing = {},
                                                     const formats::Palette16& palette = formats::StandardVgaPalette);
