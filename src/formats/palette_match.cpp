/*
 * Finds the nearest of 16 colours by trying them in turn, remembering the answer for each colour
 * asked.
 */
#include "formats/palette_match.h"

#include <cmath>

namespace formats {

uint32_t RedmeanDistance2(Rgb a, Rgb b) {
    const int meanRed = (a.R + b.R) / 2;
    const int dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
    // The weights sum to 2303, so the total stays below 150 million and fits an int.
    return static_cast<uint32_t>((512 + meanRed) * dr * dr + 1024 * dg * dg + (767 - meanRed) * db * db);
}

double RedmeanDistance(Rgb a, Rgb b) { return std::sqrt(RedmeanDistance2(a, b) / 256.0); }

PaletteMatch PaletteMatcher::Match(Rgb color) {
    const uint32_t key = uint32_t{color.R} << 16 | uint32_t{color.G} << 8 | color.B;
    // Keys use 24 bits, so the initial lastKey_ matches no colour.
    if (key == lastKey_) return last_;
    lastKey_ = key;
    auto found = known_.find(key);
    if (found != known_.end()) return last_ = found->second;
    PaletteMatch best{0, RedmeanDistance2(color, palette_[0])};
    for (uint8_t i = 1; i < 16 && best.Distance2 != 0; ++i) {
        uint32_t d = RedmeanDistance2(color, palette_[i]);
        if (d < best.Distance2) best = {i, d};
    }
    known_.emplace(key, best);
    return last_ = best;
}

}  // namespace formats
