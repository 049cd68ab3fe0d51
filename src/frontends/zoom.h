// An area the program names to fill the display (a Fill focus: view's
// frame), as every front end shows it: enlarged by one whole number so each
// pixel keeps its shape, with a line of words beside it that says what is
// shown. Front ends differ only in their units (window pixels; terminal
// columns and half rows, which are as wide as they are tall).
#pragma once
#include <string>

// The scale of an area of width x height pixels on a display of
// deviceWidth x deviceHeight units: requested when it fits, else the
// largest whole number that fits (requested 0 asks for that), at most
// limit; 0 when the area does not fit even at 1 (the front end shrinks it).
int ZoomScale(int width, int height, int deviceWidth, int deviceHeight, int requested, int limit = 1 << 16);

// The line shown with a zoomed area: the program's status text (the frame,
// its size and position, the keys) and the scale it is shown at ("4x", or
// the fraction when shrunk).
std::string ZoomInfo(const std::string& status, double zoom);
