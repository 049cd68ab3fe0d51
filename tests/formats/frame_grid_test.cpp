// The one grid rule: what a grid yields, where its frames lie against the
// picture, and what fits.
#include "formats/frame_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using formats::FrameGrid;

// Each entry of Says must occur somewhere in the refusal, so the words between them may change
// freely. Columns and rows count from 1, and the pixel ranges include their last pixel.
TEST(FrameGrid, RefusalsSayWhatIsWrongAndWhatWouldFit) {
    struct Case {
        const char* Name;
        FrameGrid Grid;  // origin, frame size, columns and rows, spacing
        int Width, Height;
        // Does not excuse a grid that yields no frame: the -2x3 case passes true and is still
        // refused.
        bool AllowOutside;
        std::vector<std::string> Says;  // empty: taken
    };
    // With spacing 6, column 3 starts at 2 * (30 + 6) = 72 and ends at 101, past the last pixel
    // 99, while two columns need just 30 + 6 + 30 = 66. Of the many frames outside in the 40x25
    // case, the message names the first one along the top row.
    const Case cases[] = {
        {"a grid that fits", {0, 0, 32, 48, 10, 4, 0, 0}, 320, 200, false, {}},
        {"no grid at all", {0, 0, 32, 48, 0, 0, 0, 0}, 320, 200, false,
         {"the grid of 0x0 yields no frame", "the 320x200 picture holds 10x4 frames of 32x48 from 0,0"}},
        {"a negative grid", {0, 0, 32, 48, -2, 3, 0, 0}, 320, 200, true, {"yields no frame"}},
        {"the fifth row below the picture", {0, 0, 32, 40, 10, 5, 0, 0}, 320, 199, false,
         {"column 1, row 5 (0,160 to 31,199)", "reaches past the picture", "holds 10x4 frames"}},
        {"an origin near the right edge", {200, 0, 32, 48, 2, 1, 0, 0}, 128, 96, false,
         {"column 1, row 1 (200,0 to 231,47)", "holds no whole frame of 32x48 from 200,0"}},
        {"a grid far larger than the picture", {0, 0, 16, 8, 40, 25, 0, 0}, 128, 96, false,
         {"column 9, row 1 (128,0 to 143,7)", "holds 8x12 frames of 16x8"}},
        {"outside, allowed", {200, 0, 32, 48, 2, 1, 0, 0}, 128, 96, true, {}},
        {"spacing pushes the last column out", {0, 0, 30, 10, 3, 1, 6, 0}, 100, 10, false,
         {"column 3, row 1 (72,0 to 101,9)", "holds 2x1 frames of 30x10 from 0,0 with spacing 6,0"}},
        {"a negative origin", {-1, 0, 8, 8, 1, 1, 0, 0}, 64, 64, false, {"(-1,0 to 6,7)"}},
        {"a frame of no size", {0, 0, 0, 8, 2, 2, 0, 0}, 64, 64, false, {"frames of 0x8 hold no pixels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string refusal = formats::GridFitRefusal(c.Grid, c.Width, c.Height, c.AllowOutside);
        // The loop below checks nothing when the list is empty, so a grid that fits needs its own
        // test.
        if (c.Says.empty()) {
            EXPECT_EQ(refusal, "");
        }
        for (const std::string& s : c.Says) EXPECT_NE(refusal.find(s), std::string::npos) << refusal;
    }
}

TEST(FrameGrid, LimitsOfTheCaptureInOneWording) {
    struct Case {
        const char* Name;
        FrameGrid Grid;
        std::string Says;  // empty: within the limits
    };
    // A block takes half a byte a pixel and 6 bytes more: 640 * 480 / 2 + 6 = 153606. For 8x16382
    // that is 65534, and one more row would make 65538, past the limit. A grid of 0 columns makes
    // no frames, so its frame size is not held against it.
    const Case cases[] = {
        {"a thousand frames", {0, 0, 16, 8, 40, 25, 0, 0}, ""},
        {"1001 frames", {0, 0, 1, 1, 7, 143, 0, 0}, "the grid of 7x143 makes 1001 frames; an animation file holds at most 1000 frames"},
        {"256 x 256, not 0 in 16 bits", {0, 0, 1, 1, 256, 256, 0, 0}, "makes 65536 frames"},
        {"a block just within it", {0, 0, 8, 16382, 1, 1, 0, 0}, ""},
        {"a block past it", {0, 0, 640, 480, 1, 1, 0, 0},
         "frames of 640x480 take 153606 bytes each; a frame may take at most 65535 bytes"},
        {"a large frame in no grid", {0, 0, 640, 480, 0, 1, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string refusal = formats::GridLimitRefusal(c.Grid);
        // An empty string is found in every string, so the search below would let a wrong refusal
        // pass.
        if (c.Says.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.Says), std::string::npos) << refusal;
    }
}

TEST(FrameGrid, FillTakesTheWholeFramesFromTheOrigin) {
    struct Case {
        const char* Name;
        FrameGrid Grid;
        int Width, Height;
        int Columns, Rows;
    };
    // No spacing is needed after the last frame: 3 * 30 + 2 * 5 = 100 fills the width exactly. If
    // one direction holds no frame, both counts are 0, as with the origin at 300, where four rows
    // would still fit.
    const Case cases[] = {
        {"exactly", {0, 0, 32, 48, 0, 0, 0, 0}, 320, 192, 10, 4},
        {"a remainder left over", {0, 0, 32, 48, 0, 0, 0, 0}, 320, 200, 10, 4},
        {"from an origin", {10, 5, 32, 48, 0, 0, 0, 0}, 320, 200, 9, 4},
        {"with spacing, the last frame needs none after it", {0, 0, 30, 10, 0, 0, 5, 2}, 100, 34, 3, 3},
        {"nothing fits", {300, 0, 32, 48, 0, 0, 0, 0}, 320, 200, 0, 0},
        {"no frame size", {0, 0, 0, 48, 0, 0, 0, 0}, 320, 200, 0, 0},
        {"origin outside", {-1, 0, 8, 8, 0, 0, 0, 0}, 64, 64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FrameGrid filled = formats::FillGrid(c.Grid, c.Width, c.Height);
        EXPECT_EQ(filled.Columns, c.Columns);
        EXPECT_EQ(filled.Rows, c.Rows);
        // A grid of 0x0 is itself refused as yielding no frame, so the fit is checked just for
        // filled grids.
        if (c.Columns > 0) {
            EXPECT_EQ(formats::GridFitRefusal(filled, c.Width, c.Height, false), "");
        }
    }
}

}  // namespace
