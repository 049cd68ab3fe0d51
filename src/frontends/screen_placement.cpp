/*
 * Works out where the screen, or one area of it, lies in a window. PlaceScreen clips the requested
 * area to the screen, sets aside a text strip below it, and lets Fit scale and centre the source
 * in what remains. Without a usable area, the whole screen gets the full window and no strip.
 */
#include "frontends/screen_placement.h"

#include <algorithm>

#include "frontends/psf_font.h"
#include "frontends/screen_pixels.h"
#include "frontends/zoom.h"

void Area::Add(int left, int top, int width, int height) {
    // An empty area takes the rectangle as it is; merging would stretch it to its own unset
    // corner.
    if (Width == 0) {
        *this = Area{left, top, width, height};
        return;
    }
    // The far edges are taken before Left and Top move, since they depend on the old values.
    int right = std::max(Left + Width, left + width), bottom = std::max(Top + Height, top + height);
    Left = std::min(Left, left);
    Top = std::min(Top, top);
    Width = right - Left;
    Height = bottom - Top;
}

namespace {

// The source at the largest whole scale that fits (or the one asked for),
// centred in width x height; a space too small gets it shrunk with its
// aspect kept (scale 0).
void Fit(ScreenPlacement& placement, int width, int height, int requested) {
    const Area& source = placement.Source;
    int scale = ZoomScale(source.Width, source.Height, width, height, requested);
    Area& placed = placement.Placed;
    if (scale >= 1) {
        placed.Width = source.Width * scale;
        placed.Height = source.Height * scale;
    } else {
        // The tighter direction decides: 640x480 in 320x400 gives 0.5, so 320x240 placed 80 pixels
        // down.
        double fit = std::min(static_cast<double>(width) / source.Width, static_cast<double>(height) / source.Height);
        placed.Width = std::max(1, static_cast<int>(source.Width * fit));
        placed.Height = std::max(1, static_cast<int>(source.Height * fit));
    }
    placement.Scale = scale;
    placed.Left = (width - placed.Width) / 2;
    placed.Top = (height - placed.Height) / 2;
}

}  // namespace

ScreenPlacement PlaceScreen(int width, int height, int screenHeight, const GraphicsFocus& fill) {
    ScreenPlacement placement;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Starts as an empty range, so no fill request and an area wholly off the screen both end in
    // the whole-screen case.
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    if (fill.Valid && fill.Fill) {
        x1 = std::max(std::min(fill.X1, fill.X2), 0);
        x2 = std::min(std::max(fill.X1, fill.X2), GraphicsScreenWidth - 1);
        y1 = std::max(std::min(fill.Y1, fill.Y2), 0);
        y2 = std::min(std::max(fill.Y1, fill.Y2), screenHeight - 1);
    }
    if (x1 > x2 || y1 > y2) {
        placement.Source = Area{0, 0, GraphicsScreenWidth, screenHeight};
        Fit(placement, width, height, 0);
        return placement;
    }
    placement.Source = Area{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    // The strip's text at the size the whole screen's would have.
    int textScale = std::max(1, std::min(width / GraphicsScreenWidth, height / GraphicsScreenHeight));
    // Leaves at least one row for the area. A 1280x960 window has text scale 2, a strip of 32 rows
    // and 80 columns, and 928 rows above it.
    int stripHeight = std::min(GlyphHeight * textScale, height - 1);
    placement.StripScale = textScale;
    placement.StripColumns = std::max(1, width / (GlyphWidth * textScale));
    placement.Strip = Area{0, height - stripHeight, width, stripHeight};
    Fit(placement, width, height - stripHeight, fill.Scale);
    return placement;
}
