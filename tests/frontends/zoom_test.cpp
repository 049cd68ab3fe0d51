// The zoom every front end gives an area named to fill the display, and
// the line of words shown with it.
#include "frontends/zoom.h"

#include <gtest/gtest.h>

namespace {

TEST(Zoom, TheLargestWholeScaleThatFitsOrTheOneAskedFor) {
    struct Case {
        const char* Name;
        int Width, Height, DeviceWidth, DeviceHeight, Requested, Scale;
    };
    const Case cases[] = {
        // view's sample frame, 32x48, in terminals of 80x25, 160x50, 320x100
        // cells (columns by half rows, less the status line) and a window.
        {"80x25 cells", 32, 48, 80, 48, 0, 1},
        {"160x50 cells", 32, 48, 160, 98, 0, 2},
        {"320x100 cells", 32, 48, 320, 198, 0, 4},
        {"a 1280x960 window less its strip", 32, 48, 1280, 928, 0, 19},
        {"the width limits", 100, 10, 250, 1000, 0, 2},
        {"exactly the device", 640, 480, 640, 480, 0, 1},
        {"asked for, fits", 32, 48, 320, 198, 3, 3},
        {"asked for, the largest", 32, 48, 320, 198, 4, 4},
        {"asked for more than fits", 32, 48, 320, 198, 5, 4},
        {"does not fit at one", 32, 48, 80, 40, 0, 0},
        {"does not fit at one, asked for", 32, 48, 80, 40, 2, 0},
        {"an empty area", 0, 48, 80, 48, 0, 0},
        {"an empty device", 32, 48, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ZoomScale(c.Width, c.Height, c.DeviceWidth, c.DeviceHeight, c.Requested), c.Scale);
    }
    EXPECT_EQ(ZoomScale(1, 1, 1000, 1000, 0, 64), 64) << "the limit";
}

TEST(Zoom, TheInfoLineNamesTheFrameAndTheScale) {
    EXPECT_EQ(ZoomInfo("frame 3 of 8, 32x48, at 176,116 - space pauses, q quits", 4),
              "frame 3 of 8, 32x48, at 176,116 - space pauses, q quits  | zoom 4x");
    EXPECT_EQ(ZoomInfo("frame 1 of 1, 640x480", 40.0 / 48), "frame 1 of 1, 640x480  | zoom 0.83x");
    EXPECT_EQ(ZoomInfo("", 19), "zoom 19x");
}

}  // namespace
