/*
 * Works out frame counts, block sizes and rectangles from a grid's numbers, and words the reasons
 * for refusing one. One refusal looks at the grid alone, the other at the grid against a picture;
 * both return an empty string when there is nothing to refuse. Positions are computed in 64 bits,
 * since a product of two 32-bit fields may not fit in 32.
 */
#include "formats/frame_grid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>


namespace formats {

namespace {

std::string Size(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }
std::string Point(int64_t x, int64_t y) { return std::to_string(x) + "," + std::to_string(y); }

// How many frames of size with spacing fit in length pixels from start.
int32_t Fitting(int32_t start, int32_t size, int32_t spacing, int length) {
    if (size < 1 || start < 0 || start + size > length) return 0;
    // A negative spacing counts as 0, which keeps the divisor at 1 or more. With size 32 from 0 in
    // 320 pixels, spacing 0 gives 1 + 288 / 32 = 10 frames and spacing 1 gives 1 + 288 / 33 = 9.
    int64_t step = int64_t{size} + std::max(spacing, 0);
    return static_cast<int32_t>(1 + (length - start - size) / step);
}

}  // namespace

int32_t GridFrameCount(const FrameGrid& grid) {
    if (grid.Columns <= 0 || grid.Rows <= 0) return 0;
    int64_t frames = int64_t{grid.Columns} * grid.Rows;
    // A larger product is held at INT32_MAX, still far above MaxFrames, so the limit test refuses
    // it.
    return frames > INT32_MAX ? INT32_MAX : static_cast<int32_t>(frames);
}

size_t GridBlockBytes(const FrameGrid& grid) {
    // A size of 5 gives 5 pixels, 0 gives 2 and -3 gives 5, the same extent as the rectangle from
    // GridFrame.
    return ImageBlockBytes(std::abs(grid.XSize - 1) + 1, std::abs(grid.YSize - 1) + 1);
}

std::string GridLimitRefusal(const FrameGrid& grid) {
    int32_t frames = GridFrameCount(grid);
    if (frames > MaxFrames)
        return "the grid of " + Size(grid.Columns, grid.Rows) + " makes " + std::to_string(frames) +
               " frames; an animation file holds at most " + std::to_string(MaxFrames) + " frames";
    size_t bytes = GridBlockBytes(grid);
    // A grid without frames passes here whatever its frame size; GridFitRefusal is what turns it
    // down.
    if (frames > 0 && bytes > MaxImageBlockBytes)
        return "frames of " + Size(grid.XSize, grid.YSize) + " take " + std::to_string(bytes) +
               " bytes each; a frame may take at most " + std::to_string(MaxImageBlockBytes) + " bytes";
    return "";
}

FrameRect GridFrame(const FrameGrid& grid, int32_t column, int32_t row) {
    FrameRect rect;
    rect.Column = column;
    rect.Row = row;
    int64_t x = grid.XStart + int64_t{column} * (int64_t{grid.XSize} + grid.XSpacing);
    int64_t y = grid.YStart + int64_t{row} * (int64_t{grid.YSize} + grid.YSpacing);
    // For a size below 1 the far edge lies left of x, so the two ends are sorted: size 0 at x = 10
    // covers 9 to 10.
    rect.Left = std::min(x, x + grid.XSize - 1);
    rect.Right = std::max(x, x + grid.XSize - 1);
    rect.Top = std::min(y, y + grid.YSize - 1);
    rect.Bottom = std::max(y, y + grid.YSize - 1);
    return rect;
}

std::optional<FrameRect> FirstFrameOutside(const FrameGrid& grid, int width, int height) {
    // An empty result also means a grid with no frames, so callers that care must test the count
    // themselves.
    if (GridFrameCount(grid) == 0) return std::nullopt;
    for (int32_t row = 0; row < grid.Rows; ++row)
        for (int32_t column = 0; column < grid.Columns; ++column) {
            FrameRect rect = GridFrame(grid, column, row);
            // Right and Bottom are the last pixels covered, hence >=: in a width of 320, 319 is
            // still inside.
            if (rect.Left < 0 || rect.Top < 0 || rect.Right >= width || rect.Bottom >= height) return rect;
        }
    return std::nullopt;
}

FrameGrid FillGrid(const FrameGrid& grid, int width, int height) {
    FrameGrid filled = grid;
    filled.Columns = Fitting(grid.XStart, grid.XSize, grid.XSpacing, width);
    filled.Rows = Fitting(grid.YStart, grid.YSize, grid.YSpacing, height);
    // Clears both counts when either is 0, so PictureHolds need only test Columns.
    if (filled.Columns == 0 || filled.Rows == 0) filled.Columns = filled.Rows = 0;
    return filled;
}

std::string PictureHolds(const FrameGrid& grid, int width, int height) {
    std::string picture = "the " + Size(width, height) + " picture";
    if (grid.XSize < 1 || grid.YSize < 1)
        return "frames of " + Size(grid.XSize, grid.YSize) + " hold no pixels of " + picture;
    FrameGrid filled = FillGrid(grid, width, height);
    std::string spacing =
        grid.XSpacing != 0 || grid.YSpacing != 0 ? " with spacing " + Point(grid.XSpacing, grid.YSpacing) : "";
    if (filled.Columns == 0)
        return picture + " holds no whole frame of " + Size(grid.XSize, grid.YSize) + " from " +
               Point(grid.XStart, grid.YStart);
    return picture + " holds " + Size(filled.Columns, filled.Rows) + " frames of " + Size(grid.XSize, grid.YSize) +
           " from " + Point(grid.XStart, grid.YStart) + spacing;
}

std::string GridFitRefusal(const FrameGrid& grid, int width, int height, bool allowOutside) {
    // Comes before allowOutside, which excuses frames past the edge but not a grid that yields
    // none.
    if (GridFrameCount(grid) == 0)
        return "the grid of " + Size(grid.Columns, grid.Rows) + " yields no frame; " + PictureHolds(grid, width, height);
    if (allowOutside) return "";
    std::optional<FrameRect> outside = FirstFrameOutside(grid, width, height);
    if (!outside) return "";
    const FrameRect& r = *outside;
    // Columns and rows count from 0 in the code but from 1 in the message.
    return "the frame at column " + std::to_string(r.Column + 1) + ", row " + std::to_string(r.Row + 1) + " (" +
           Point(r.Left, r.Top) + " to " + Point(r.Right, r.Bottom) + ") reaches past the picture; " +
           PictureHolds(grid, width, height);
}

}  // namespace formats
