// The grid of frames on a sheet, as the capture cuts it: how many frames it
// yields, the size of their blocks, where each lies, and what fits on a
// picture. One rule for the interactive capture and every subcommand, with
// one wording of its refusals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/animation_file.h"

namespace formats {

// The capture's table has this many slots (MaxAnimationFrames); no
// animation file holds more.
inline constexpr int32_t MaxFrames = static_cast<int32_t>(MaxAnimationFrames);

struct FrameGrid {
    int32_t XStart = 0, YStart = 0;  // the top left pixel of the first frame
    int32_t XSize = 0, YSize = 0;    // one frame, in pixels
    int32_t Columns = 0, Rows = 0;
    int32_t XSpacing = 0, YSpacing = 0;  // pixels between neighbouring frames
};

// Columns x Rows, or 0 when either is 0 or below: the capture's loops then
// take nothing.
int32_t GridFrameCount(const FrameGrid& grid);

// The bytes of one frame's block: the capture takes |size - 1| + 1 pixels
// each way, so a size of 0 or below still makes a block.
size_t GridBlockBytes(const FrameGrid& grid);

// Why the capture cannot hold the grid (more than MaxFrames frames, or a
// block above 65535 bytes), or empty.
std::string GridLimitRefusal(const FrameGrid& grid);

// One frame's own rectangle, corners included, in the picture's pixels.
struct FrameRect {
    int32_t Column = 0, Row = 0;  // 0-based
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Frame (column, row) as the capture takes it: from XStart + column *
// (XSize + XSpacing) (Y likewise), XSize pixels on from there, toward the
// left or up for a size below 1.
FrameRect GridFrame(const FrameGrid& grid, int32_t column, int32_t row);

// The first frame, row by row, that reaches past a width x height picture.
std::optional<FrameRect> FirstFrameOutside(const FrameGrid& grid, int width, int height);

// As many whole frames of the grid's size as fit on the picture from its
// origin, with its spacing: columns and rows (0 and 0 when none fit).
FrameGrid FillGrid(const FrameGrid& grid, int width, int height);

// What a width x height picture holds, for a refusal: "the 320x200 picture
// holds 10x4 frames of 32x48 from 0,0".
std::string PictureHolds(const FrameGrid& grid, int width, int height);

// Why the grid cannot be taken from a width x height picture as it stands:
// it yields no frame, or a frame reaches past the picture (unless that is
// allowed); empty when it can.
std::string GridFitRefusal(const FrameGrid& grid, int width, int height, bool allowOutside);

}  // namespace formats
