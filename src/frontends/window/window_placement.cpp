// Where the PC's screen lies in the window.
#include <algorithm>

#include "window_internal.h"

void Area::Add(int left, int top, int width, int height) {
    if (Width == 0) {
        *this = Area{left, top, width, height};
        return;
    }
    // Worked out before Left and Top move, since the old ones are needed: 8x16 cells at (0,0) and
    // (16,16) join to 24x32, the space between included.
    int right = std::max(Left + Width, left + width), bottom = std::max(Top + Height, top + height);
    Left = std::min(Left, left);
    Top = std::min(Top, top);
    Width = right - Left;
    Height = bottom - Top;
}

// A 1300x1000 window with a 480-line screen gets scale 2: 1280x960 at (10,20). At 320x480 no whole
// scale fits, so scale is 0 and the screen shrinks by half to 320x240 at (0,120).
SDL_Rect Placement(int width, int height, int screenHeight, int& scale) {
    int whole = std::min(width / GraphicsScreenWidth, height / screenHeight);
    SDL_Rect rect;
    if (whole >= 1) {
        scale = whole;
        rect.w = GraphicsScreenWidth * whole;
        rect.h = screenHeight * whole;
    } else {
        scale = 0;
        double fit =
            std::min(static_cast<double>(width) / GraphicsScreenWidth, static_cast<double>(height) / screenHeight);
        rect.w = std::max(1, static_cast<int>(GraphicsScreenWidth * fit));
        rect.h = std::max(1, static_cast<int>(screenHeight * fit));
    }
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}
