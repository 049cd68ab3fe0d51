// A focus the program names to be looked at fills the terminal; an outline
// followed over the screen keeps its modest zoom.
#include <gtest/gtest.h>

#include "frontends/terminal/graphics_viewport.h"

namespace {

TEST(TerminalView, AFillFocusIsShownAsLargeAsTheAreaAllows) {
    // A 32x48 frame in the middle of the screen.
    GraphicsFocus outline{true, 304, 216, 335, 263};
    GraphicsFocus fill = outline;
    fill.Fill = true;
    struct Case {
        const char* Name;
        int Width, Height;
        double MaxZoom;
        GraphicsFocus Focus;
        double Zoom;
    };
    const Case cases[] = {
        // 80x48 half cells hold 34x50 pixels at 48/50.
        {"symbols, fill", 80, 48, 2.0, fill, 0.96},
        {"symbols, outline", 80, 48, 2.0, outline, 48.0 / (48 + 2 * (4 + 12))},
        // 1600x960 device pixels: 19 whole times the frame and its margin.
        {"pixels, fill", 1600, 960, 1.0, fill, 19.0},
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
    }
}

}  // namespace
