// Which part of the 640x480 graphics screen a terminal shows, and how large.
#pragma once
#include "pc/graphics/graphics.h"

struct GraphicsView {
    int Left, Top, Width, Height;  // screen pixels, inside the 640x480 screen
    double Zoom;                   // device units per screen pixel
};

// The view for a drawing area of deviceWidth x deviceHeight units (units of
// equal width and height: pixels, or half character cells). The whole screen
// when it fits at maxZoom or the focus is not valid; otherwise the focus
// rectangle with a margin, as large as the area allows up to maxZoom, never
// smaller than the whole screen would be. A Fill focus is centred with no
// margin, at the scale of frontends/zoom.h. A zoom of 1 or more is a whole
// number, so every pixel shows at the same size.
// shown, the view on the terminal now, stays while it is what the area
// would show at that zoom and still holds the focus with room around it:
// moving from frame to frame then redraws only the outlines.
GraphicsView ChooseGraphicsView(int deviceWidth, int deviceHeight, const GraphicsFocus& focus, double maxZoom,
                                const GraphicsView* shown = nullptr);

bool operator==(const GraphicsView& a, const GraphicsView& b);
