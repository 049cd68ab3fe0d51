// Which part of the 640x480 graphics screen a terminal shows, and how large.
#pragma once
#include "platform/graphics/graphics.h"

struct GraphicsView {
    int Left, Top, Width, Height;  // screen pixels, inside the 640x480 screen
    double Zoom;                   // device units per screen pixel
};

// The view for a drawing area of deviceWidth x deviceHeight units (units of
// equal width and height: pixels, or half character cells). The whole screen
// when it fits at maxZoom or the focus is not valid; otherwise the focus
// rectangle with a margin, as large as the area allows up to maxZoom, never
// smaller than the whole screen would be. A zoom of 1 or more is a whole
// number, so every pixel shows at the same size.
GraphicsView ChooseGraphicsView(int deviceWidth, int deviceHeight, const GraphicsFocus& focus, double maxZoom);
