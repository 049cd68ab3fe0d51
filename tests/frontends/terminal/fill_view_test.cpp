// A focus the program names to be looked at fills the terminal at the
// largest whole zoom that fits (or the one asked for), centred; an outline
// followed over the screen keeps its modest zoom.
#include <gtest/gtest.h>

#include "frontends/terminal/graphics_viewport.h"

namespace {

TEST(TerminalView, AFillFocusIsShownAsLargeAsTheAreaAllows) {
    // A 32x48 frame in the middle of the screen.
    GraphicsFocus outline{true, 304, 216, 335, 263};
    GraphicsFocus fill = outline;
    fill.Fill = true;
    GraphicsFocus fillAt2 = fill, fillAt40 = fill;
    fillAt2.Scale = 2;
    fillAt40.Scale = 40;
    struct Case {
        const char* Name;
        int Width, Height;
        double MaxZoom;
        GraphicsFocus Focus;
        double Zoom;
    };
    const Case cases[] = {
        // 80x48 half cells hold the 48 rows exactly once: drawn cell for pixel.
        {"symbols, fill", 80, 48, 2.0, fill, 1.0},
        {"symbols, fill of 320x100 cells", 320, 198, 2.0, fill, 4.0},
        // Too little room even at one unit a pixel: shrunk to fit.
        {"symbols, fill too large", 80, 40, 2.0, fill, 40.0 / 48},
        {"symbols, outline", 80, 48, 2.0, outline, 48.0 / (48 + 2 * (4 + 12))},
        // 1600x960 device pixels: 20 whole times the frame.
        {"pixels, fill", 1600, 960, 1.0, fill, 20.0},
        {"pixels, fill at the scale asked for", 1600, 960, 1.0, fillAt2, 2.0},
        {"pixels, fill asked for more than fits", 1600, 960, 1.0, fillAt40, 20.0},
        {"pixels, outline", 1600, 960, 1.0, outline, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GraphicsView view = ChooseGraphicsView(c.Width, c.Height, c.Focus, c.MaxZoom);
        EXPECT_NEAR(view.Zoom, c.Zoom, 1e-9);
        // The frame is in view.
        EXPECT_LE(view.Left, 304);
        EXPECT_LE(view.Top, 216);
        EXPECT_GE(view.Left + view.Width - 1, 335);
        EXPECT_GE(view.Top + view.Height - 1, 263);
        if (c.Focus.Fill) {
            // Centred: as much room left of it as right of it, give or take a pixel.
            EXPECT_LE(std::abs((304 - view.Left) - (view.Left + view.Width - 1 - 335)), 1);
            EXPECT_LE(std::abs((216 - view.Top) - (view.Top + view.Height - 1 - 263)), 1);
        }
    }
}

}  // namespace
