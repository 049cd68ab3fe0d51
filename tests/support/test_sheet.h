// A sheet for the command line's tests: every colour number, neighbouring
// pixels differing, so that a shifted or swapped pixel shows.
#pragma once
#include <cstdint>

#include "formats/sheet.h"

inline formats::Sheet TestSheet(int width, int height,
                                const formats::Palette16& palette = formats::StandardVgaPalette) {
    formats::Sheet sheet;
    sheet.Width = width;
    sheet.Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sheet.Pixels.push_back(static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 16));
    sheet.Palette = palette;
    return sheet;
}
