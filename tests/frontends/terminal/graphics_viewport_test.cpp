// Which part of the graphics screen the terminal shows.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "frontends/terminal/graphics_viewport.h"

namespace {

std::string Describe(const GraphicsView& v) {
    std::ostringstream text;
    text << "(" << v.Left << "," << v.Top << ") " << v.Width << "x" << v.Height << " zoom " << v.Zoom;
    return text.str();
}

TEST(TerminalView, ShowsTheWholeScreenWithoutAnOutlineOrWhenItFits) {
    GraphicsFocus none{false, 0, 0, 0, 0};
    GraphicsFocus frame{true, 300, 200, 315, 207};
    struct Case {
        const char* Name;
        int Width, Height;
        GraphicsFocus Focus;
        double MaxZoom, Zoom;
    };
    const Case cases[] = {
        {"symbols, no outline", 80, 48, none, 2.0, 0.1},
        {"pixels twice the screen", 1600, 960, frame, 1.0, 2.0},
        {"pixels 1.5 times the screen: whole pixels only", 960, 720, frame, 1.0, 1.0},
        {"the screen as outline", 80, 48, GraphicsFocus{true, 0, 0, 639, 479}, 2.0, 0.1},
        {"an outline wholly off the screen", 80, 48, GraphicsFocus{true, -50, -50, -10, -10}, 2.0, 0.1},
    };
    for (const Case& c : cases) {
        GraphicsView view = ChooseGraphicsView(c.Width, c.Height, c.Focus, c.MaxZoom);
        EXPECT_EQ(view.Left, 0) << c.Name;
        EXPECT_EQ(view.Top, 0) << c.Name;
        EXPECT_EQ(view.Width, 640) << c.Name;
        EXPECT_EQ(view.Height, 480) << c.Name;
        EXPECT_NEAR(view.Zoom, c.Zoom, 1e-9) << c.Name;
    }
}

// However the outline lies and whatever the terminal, the view stays on the
// screen and holds the outline's part on the screen; a zoom of 1 or more is
// whole, and never above the limit.
TEST(TerminalView, KeepsTheOutlinedFrameInView) {
    const GraphicsFocus outlines[] = {
        {true, 300, 200, 315, 207}, {true, 0, 0, 15, 7},        {true, 624, 472, 639, 479}, {true, 315, 207, 300, 200},
        {true, -8, -4, 7, 3},       {true, 600, 400, 700, 520}, {true, 100, 50, 163, 113},  {true, 0, 100, 639, 131},
        {true, 320, 0, 327, 479},   {true, 5, 5, 5, 5},
    };
    const struct {
        int Width, Height;
        double MaxZoom;
    } devices[] = {{80, 48, 2.0}, {200, 118, 2.0}, {640, 384, 1.0}, {800, 480, 1.0}, {2000, 1200, 1.0}};
    for (const auto& device : devices) {
        for (const GraphicsFocus& f : outlines) {
            GraphicsView view = ChooseGraphicsView(device.Width, device.Height, f, device.MaxZoom);
            SCOPED_TRACE("device " + std::to_string(device.Width) + "x" + std::to_string(device.Height) +
                         ", outline (" + std::to_string(f.X1) + "," + std::to_string(f.Y1) + ")-(" +
                         std::to_string(f.X2) + "," + std::to_string(f.Y2) + "): " + Describe(view));
            EXPECT_TRUE(view.Left >= 0 && view.Top >= 0 && view.Left + view.Width <= 640 &&
                        view.Top + view.Height <= 480);
            int x1 = std::max(std::min(f.X1, f.X2), 0), x2 = std::min(std::max(f.X1, f.X2), 639);
            int y1 = std::max(std::min(f.Y1, f.Y2), 0), y2 = std::min(std::max(f.Y1, f.Y2), 479);
            EXPECT_TRUE(view.Left <= x1 && x2 < view.Left + view.Width && view.Top <= y1 &&
                        y2 < view.Top + view.Height);
            EXPECT_LE(view.Width * view.Zoom, device.Width + 1e-9);
            EXPECT_LE(view.Height * view.Zoom, device.Height + 1e-9);
            double whole = std::min(device.Width / 640.0, device.Height / 480.0);
            EXPECT_LE(view.Zoom, std::max(device.MaxZoom, std::floor(whole)) + 1e-9);
            if (view.Zoom >= 1) {
                EXPECT_EQ(view.Zoom, std::floor(view.Zoom));
            }
        }
    }
}

TEST(TerminalView, ZoomsSmallFramesUntilTheyAreLarge) {
    // A 16x8 frame on a terminal of 80x24 cells (48 half cells high).
    GraphicsView view = ChooseGraphicsView(80, 48, GraphicsFocus{true, 300, 200, 315, 207}, 2.0);
    EXPECT_EQ(view.Zoom, 2.0) << Describe(view);
    EXPECT_EQ(view.Width, 40);
    EXPECT_EQ(view.Height, 24);
    // A frame too big to zoom in on is shown smaller, but whole.
    view = ChooseGraphicsView(80, 48, GraphicsFocus{true, 100, 100, 299, 249}, 2.0);
    EXPECT_LT(view.Zoom, 1.0) << Describe(view);
    EXPECT_GT(view.Zoom, 80.0 / 640);
}

// Frame after frame of a grid, the view shown stays while the next frame
// still has room in it, and moves to centre the frame once it has not; a
// view of another size (the terminal resized) or zoom is never kept.
TEST(TerminalView, KeepsTheViewShownWhileTheNextFrameFitsInIt) {
    GraphicsFocus first{true, 0, 0, 15, 7};
    GraphicsView shown = ChooseGraphicsView(160, 98, first, 2.0);
    ASSERT_EQ(shown.Zoom, 2.0) << Describe(shown);
    int moves = 0;
    for (int column = 1; column < 40; ++column) {
        GraphicsFocus next{true, column * 16, 0, column * 16 + 15, 7};
        GraphicsView view = ChooseGraphicsView(160, 98, next, 2.0, &shown);
        SCOPED_TRACE("column " + std::to_string(column) + ": " + Describe(view));
        EXPECT_EQ(view, ChooseGraphicsView(160, 98, next, 2.0, &view)) << "a view chosen again stays";
        EXPECT_TRUE(view.Left + 2 <= next.X1 || view.Left == 0);
        EXPECT_LE(std::min(next.X2 + 2, 639), view.Left + view.Width - 1);
        moves += !(view == shown);
        shown = view;
    }
    // 80 pixels across, 16 a frame: a move every four frames, not every one.
    EXPECT_GE(moves, 8);
    EXPECT_LE(moves, 11);

    // Back along the row, each move lands the frame on the view's right.
    for (int column = 38; column >= 0; --column) {
        GraphicsFocus next{true, column * 16, 0, column * 16 + 15, 7};
        GraphicsView view = ChooseGraphicsView(160, 98, next, 2.0, &shown);
        if (!(view == shown) && column > 4) {
            EXPECT_EQ(view.Left + view.Width - 1, next.X2 + 4) << "column " << column << ": " << Describe(view);
        }
        shown = view;
    }

    GraphicsFocus frame{true, 40, 0, 55, 7};
    GraphicsView before = ChooseGraphicsView(160, 98, frame, 2.0);
    EXPECT_FALSE(ChooseGraphicsView(200, 98, frame, 2.0, &before) == before) << "resized";
    EXPECT_FALSE(ChooseGraphicsView(80, 48, frame, 2.0, &before) == before) << "another zoom";
}

}  // namespace
