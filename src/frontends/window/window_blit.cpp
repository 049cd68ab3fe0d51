// The drawn screen into the window's own surface: only the rectangle that
// changed is copied and sent to the display; below a zoomed area, the strip
// of text when it changed.
#include <algorithm>
#include <cstring>
#include <string>

#include "frontends/zoom.h"
#include "pc/machine/status_text.h"
#include "window_internal.h"

namespace {

// Surfaces whose pixels are 0x00RRGGBB or 0xAARRGGBB take ours as they are.
bool TakesOurPixels(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 && format->Gmask == 0x0000FF00 &&
           format->Bmask == 0x000000FF;
}

// Copies area of a picture (stride pixels a row, height rows) into the
// surface, each pixel scale x scale, the picture's pixel (originX, originY)
// landing at the window's (x, y); gives the window rectangle it covers.
// Scale 0 (the screen shrunk to fit) draws the placement's whole source
// into its place instead.
SDL_Rect CopyPicture(SDL_Surface* surface, const uint32_t* picture, int stride, int height, const Area& area,
                     int scale, int originX, int originY, int x, int y) {
    if (scale >= 1 && TakesOurPixels(surface)) {
        for (int row = area.Top; row < area.Top + area.Height; ++row) {
            const uint32_t* source = picture + row * stride;
            auto* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                      static_cast<ptrdiff_t>(y + (row - originY) * scale) *
                                                          surface->pitch) +
                          x + (area.Left - originX) * scale;
            uint32_t* out = first;
            for (int column = area.Left; column < area.Left + area.Width; ++column)
                for (int k = 0; k < scale; ++k) *out++ = source[column];
            for (int k = 1; k < scale; ++k)
                std::memcpy(reinterpret_cast<uint8_t*>(first) + static_cast<ptrdiff_t>(k) * surface->pitch, first,
                            static_cast<size_t>(area.Width * scale) * 4);
        }
        return SDL_Rect{x + (area.Left - originX) * scale, y + (area.Top - originY) * scale, area.Width * scale,
                        area.Height * scale};
    }
    // Another pixel format, or a window smaller than the screen: SDL
    // converts and scales.
    SDL_Surface* ours =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture), stride, height, 32, stride * 4,
                                           SDL_PIXELFORMAT_ARGB8888);
    if (ours == nullptr) return SDL_Rect{0, 0, 0, 0};
    SDL_UnlockSurface(surface);
    SDL_Rect target;
    if (scale >= 1) {
        SDL_Rect from{area.Left, area.Top, area.Width, area.Height};
        target = SDL_Rect{x + (area.Left - originX) * scale, y + (area.Top - originY) * scale, area.Width * scale,
                          area.Height * scale};
        SDL_BlitScaled(ours, &from, surface, &target);
    } else {
        const Area& source = State.Placed.Source;
        const Area& placed = State.Placed.Placed;
        SDL_Rect from{source.Left, source.Top, source.Width, source.Height};
        target = SDL_Rect{placed.Left, placed.Top, placed.Width, placed.Height};
        SDL_BlitScaled(ours, &from, surface, &target);
    }
    SDL_LockSurface(surface);
    SDL_FreeSurface(ours);
    return target;
}

// The screen's changed area, clipped to the part shown.
SDL_Rect CopyScreen(SDL_Surface* surface, Area area) {
    const ScreenPlacement& at = State.Placed;
    int left = std::max(area.Left, at.Source.Left), top = std::max(area.Top, at.Source.Top);
    int right = std::min(area.Left + area.Width, at.Source.Left + at.Source.Width);
    int bottom = std::min(area.Top + area.Height, at.Source.Top + at.Source.Height);
    if (left >= right || top >= bottom) return SDL_Rect{0, 0, 0, 0};
    area = Area{left, top, right - left, bottom - top};
    return CopyPicture(surface, State.Pixels.data(), GraphicsScreenWidth, ScreenHeightShown(), area, at.Scale,
                       at.Source.Left, at.Source.Top, at.Placed.Left, at.Placed.Top);
}

// The strip's text, drawn again where it changed (everything when all);
// gives the window rectangle to send, empty when nothing changed.
SDL_Rect CopyStrip(SDL_Surface* surface, bool all) {
    const ScreenPlacement& at = State.Placed;
    if (at.Strip.Width == 0) return SDL_Rect{0, 0, 0, 0};
    const double zoom = at.Scale >= 1 ? at.Scale : static_cast<double>(at.Placed.Width) / at.Source.Width;
    std::string text(1, ' ');  // a blank before the words, as the terminal has
    text += ZoomInfo(StatusText(), zoom);
    text.resize(static_cast<size_t>(at.StripColumns), ' ');
    const int width = at.StripColumns * GlyphWidth;
    if (all || State.StripPixels.size() != static_cast<size_t>(width) * GlyphHeight) {
        State.StripPixels.assign(static_cast<size_t>(width) * GlyphHeight, 0);
        State.StripText.clear();
        all = true;
    }
    // The columns from the first to the last that differ.
    int first = 0, last = at.StripColumns - 1;
    if (!all) {
        while (first <= last && text[first] == State.StripText[first]) ++first;
        while (last >= first && text[last] == State.StripText[last]) --last;
        if (first > last) return SDL_Rect{0, 0, 0, 0};
    }
    DrawTextLine(State.Font, text, at.StripColumns, TextLineAttribute, State.StripPixels.data());
    State.StripText = text;
    if (all) {
        // The strip's rest, right of its last whole cell, in its background.
        SDL_Rect strip{at.Strip.Left, at.Strip.Top, at.Strip.Width, at.Strip.Height};
        uint32_t background = TextColors[(TextLineAttribute >> 4) & 0x07];
        SDL_UnlockSurface(surface);
        SDL_FillRect(surface, &strip,
                     SDL_MapRGB(surface->format, background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF));
        SDL_LockSurface(surface);
    }
    Area changed{first * GlyphWidth, 0, (last - first + 1) * GlyphWidth, GlyphHeight};
    CopyPicture(surface, State.StripPixels.data(), width, GlyphHeight, changed, at.StripScale, 0, 0, at.Strip.Left,
                at.Strip.Top);
    if (all) return SDL_Rect{at.Strip.Left, at.Strip.Top, at.Strip.Width, at.Strip.Height};
    return SDL_Rect{at.Strip.Left + changed.Left * at.StripScale, at.Strip.Top, changed.Width * at.StripScale,
                    changed.Height * at.StripScale};
}

}  // namespace

void Show(const Area& area, bool statusChanged) {
    SDL_Surface* surface = SDL_GetWindowSurface(State.Window);
    if (surface == nullptr) return;
    if (State.Redraw) {
        State.Placed = PlaceScreen(surface->w, surface->h, ScreenHeightShown(), State.Fill);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_LockSurface(surface);
        CopyScreen(surface, State.Placed.Source);
        CopyStrip(surface, true);
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(State.Window);
        State.Redraw = false;
        ++State.Presents;
        return;
    }
    SDL_Rect changed[2] = {};
    int count = 0;
    SDL_LockSurface(surface);
    if (area.Width > 0) changed[count] = CopyScreen(surface, area);
    if (changed[count].w > 0) ++count;
    if (statusChanged) {
        changed[count] = CopyStrip(surface, false);
        if (changed[count].w > 0) ++count;
    }
    SDL_UnlockSurface(surface);
    if (count == 0) return;
    SDL_UpdateWindowSurfaceRects(State.Window, changed, count);
    ++State.Presents;
}
