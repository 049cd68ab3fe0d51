// Where the PC's screen lies in a window (or a canvas) of pixels, for the
// front ends that draw it as pixels: all of it at the largest whole scale
// that fits; or, when the program names an area to fill the display (view's
// frame), that area at the scale of frontends/zoom.h above a strip that
// says what it is.
#pragma once
#include "pc/graphics/graphics.h"

// A rectangle of pixels; empty when Width is 0. Add grows it to hold
// another.
struct Area {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    void Add(int left, int top, int width, int height);
};

struct ScreenPlacement {
    Area Source;  // the part of the PC's screen shown, in its pixels
    Area Placed;  // where it lies in the window
    int Scale = 0;     // its whole-number scale, 0 when shrunk to fit
    // Below a zoomed area: a line of StripColumns text cells, each drawn
    // StripScale times as large, at Strip (Width 0: none).
    Area Strip;
    int StripColumns = 0, StripScale = 1;
};

// The placement in a window of width x height pixels for a screen of
// screenHeight lines (480 in graphics, 400 in text); fill, when valid and
// a Fill focus, names the area to fill the window.
ScreenPlacement PlaceScreen(int width, int height, int screenHeight, const GraphicsFocus& fill);
