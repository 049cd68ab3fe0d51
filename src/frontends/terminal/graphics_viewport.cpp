#include "graphics_viewport.h"

#include <algorithm>
#include <cmath>

#include "frontends/zoom.h"

namespace {

// How far a Fill focus may be enlarged: past any terminal's reach.
constexpr double FillZoomLimit = 64;

GraphicsView Sized(double zoom, int deviceWidth, int deviceHeight, int centerX, int centerY) {
    if (zoom >= 1) zoom = std::floor(zoom);
    int width = std::clamp(static_cast<int>(deviceWidth / zoom), 1, ScreenWidth);
    int height = std::clamp(static_cast<int>(deviceHeight / zoom), 1, ScreenHeight);
    int left = std::clamp(centerX - width / 2, 0, ScreenWidth - width);
    int top = std::clamp(centerY - height / 2, 0, ScreenHeight - height);
    return GraphicsView{left, top, width, height, zoom};
}

// The room kept around a frame of length pixels in a view kept shown.
int Room(int length) { return 2 + length / 8; }

// The start of a view of length pixels (of a screen of size) that was at
// shown and must now hold from..to with room: unmoved if it does, else
// moved only as far as that in the frame's direction of travel, so the frame
// lands on the side it came from and the frames after it fit too.
int Follow(int shown, int length, int size, int from, int to) {
    int room = Room(to - from + 1);
    int first = std::max(from - room, 0), last = std::min(to + room, size - 1);
    if (last - first + 1 > length) return -1;
    int start = shown;
    if (first < shown) start = last - length + 1;  // travelling back
    if (last >= shown + length) start = first;     // travelling on
    return std::clamp(start, 0, size - length);
}

}  // namespace

bool operator==(const GraphicsView& a, const GraphicsView& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height && a.Zoom == b.Zoom;
}

GraphicsView ChooseGraphicsView(int deviceWidth, int deviceHeight, const GraphicsFocus& focus, double maxZoom,
                                const GraphicsView* shown) {
    deviceWidth = std::max(deviceWidth, 1);
    deviceHeight = std::max(deviceHeight, 1);
    double whole =
        std::min(static_cast<double>(deviceWidth) / ScreenWidth, static_cast<double>(deviceHeight) / ScreenHeight);
    GraphicsView wholeView{0, 0, ScreenWidth, ScreenHeight, whole >= 1 ? std::floor(whole) : whole};
    // An area named to be looked at is enlarged as far as the area allows.
    if (focus.Valid && focus.Fill) maxZoom = std::max(maxZoom, FillZoomLimit);
    if (!focus.Valid || whole >= maxZoom) return wholeView;

    // The outline as it lies on the screen; one wholly off the screen
    // leaves nothing to keep in view.
    int x1 = std::max(std::min(focus.X1, focus.X2), 0);
    int x2 = std::min(std::max(focus.X1, focus.X2), ScreenWidth - 1);
    int y1 = std::max(std::min(focus.Y1, focus.Y2), 0);
    int y2 = std::min(std::max(focus.Y1, focus.Y2), ScreenHeight - 1);
    if (x1 > x2 || y1 > y2) return wholeView;

    int width = x2 - x1 + 1;
    int height = y2 - y1 + 1;
    if (focus.Fill) {
        // An area shown for itself: centred, at the scale every front end
        // gives it; shrunk to fit when even one unit a pixel is too much.
        int scale = ZoomScale(width, height, deviceWidth, deviceHeight, focus.Scale, static_cast<int>(FillZoomLimit));
        double zoom = scale >= 1 ? scale
                                 : std::min(static_cast<double>(deviceWidth) / width,
                                            static_cast<double>(deviceHeight) / height);
        if (zoom <= whole) return wholeView;
        GraphicsView view = Sized(zoom, deviceWidth, deviceHeight, (x1 + x2 + 1) / 2, (y1 + y2 + 1) / 2);
        if (scale >= 1) {
            // Pixels enough to cover the whole area, the last ones in part,
            // so that nothing of it is left as the terminal's own.
            view.Width = std::min((deviceWidth + scale - 1) / scale, ScreenWidth);
            view.Height = std::min((deviceHeight + scale - 1) / scale, ScreenHeight);
            view.Left = std::clamp((x1 + x2 + 1) / 2 - view.Width / 2, 0, ScreenWidth - view.Width);
            view.Top = std::clamp((y1 + y2 + 1) / 2 - view.Height / 2, 0, ScreenHeight - view.Height);
        }
        return view;
    }
    // Room around the frame so its outline reads as an outline.
    int marginX = 4 + width / 4;
    int marginY = 4 + height / 4;
    double fit = std::min(static_cast<double>(deviceWidth) / (width + 2 * marginX),
                          static_cast<double>(deviceHeight) / (height + 2 * marginY));
    double zoom = std::max(std::min(fit, maxZoom), whole);
    if (zoom <= whole) return wholeView;
    GraphicsView centred = Sized(zoom, deviceWidth, deviceHeight, (x1 + x2 + 1) / 2, (y1 + y2 + 1) / 2);
    if (shown == nullptr || shown->Zoom != centred.Zoom || shown->Width != centred.Width ||
        shown->Height != centred.Height)
        return centred;
    int left = Follow(shown->Left, shown->Width, ScreenWidth, x1, x2);
    int top = Follow(shown->Top, shown->Height, ScreenHeight, y1, y2);
    if (left < 0 || top < 0) return centred;
    return GraphicsView{left, top, shown->Width, shown->Height, shown->Zoom};
}
