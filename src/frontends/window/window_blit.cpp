// The drawn screen into the window's own surface: only the rectangle that
// changed is copied and sent to the display.
#include <cstring>

#include "window_internal.h"

namespace {

// Surfaces whose pixels are 0x00RRGGBB or 0xAARRGGBB take ours as they are.
bool TakesOurPixels(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 && format->Gmask == 0x0000FF00 &&
           format->Bmask == 0x000000FF;
}

// Copies an area of the screen into the window surface at the current
// placement; gives the window rectangle it covers.
SDL_Rect BlitArea(SDL_Surface* surface, const Area& area) {
    int scale = State.Scale;
    if (scale >= 1 && TakesOurPixels(surface)) {
        for (int y = area.Top; y < area.Top + area.Height; ++y) {
            const uint32_t* source = State.Pixels.data() + y * GraphicsScreenWidth;
            auto* first =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            static_cast<ptrdiff_t>(State.Placed.y + y * scale) * surface->pitch) +
                State.Placed.x + area.Left * scale;
            uint32_t* out = first;
            for (int x = area.Left; x < area.Left + area.Width; ++x)
                for (int k = 0; k < scale; ++k) *out++ = source[x];
            for (int k = 1; k < scale; ++k)
                std::memcpy(reinterpret_cast<uint8_t*>(first) + static_cast<ptrdiff_t>(k) * surface->pitch, first,
                            static_cast<size_t>(area.Width * scale) * 4);
        }
        return SDL_Rect{State.Placed.x + area.Left * scale, State.Placed.y + area.Top * scale, area.Width * scale,
                        area.Height * scale};
    }
    // Another pixel format, or a window smaller than the screen: SDL
    // converts and scales the whole screen.
    SDL_Surface* ours =
        SDL_CreateRGBSurfaceWithFormatFrom(State.Pixels.data(), GraphicsScreenWidth, ScreenHeightShown(), 32,
                                           GraphicsScreenWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (ours == nullptr) return SDL_Rect{0, 0, 0, 0};
    SDL_Rect target = State.Placed;
    SDL_BlitScaled(ours, nullptr, surface, &target);
    SDL_FreeSurface(ours);
    return State.Placed;
}

}  // namespace

void Show(const Area& area) {
    SDL_Surface* surface = SDL_GetWindowSurface(State.Window);
    if (surface == nullptr) return;
    SDL_LockSurface(surface);
    if (State.Redraw) {
        State.Placed = Placement(surface->w, surface->h, ScreenHeightShown(), State.Scale);
        SDL_UnlockSurface(surface);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_LockSurface(surface);
        BlitArea(surface, Area{0, 0, GraphicsScreenWidth, ScreenHeightShown()});
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(State.Window);
        State.Redraw = false;
    } else {
        if (area.Width == 0) {
            SDL_UnlockSurface(surface);
            return;
        }
        SDL_Rect changed = BlitArea(surface, area);
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurfaceRects(State.Window, &changed, 1);
    }
    ++State.Presents;
}
