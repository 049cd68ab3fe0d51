// Colours to the 16 palette colours by how alike they look. The distance is
// the "redmean" weighted RGB distance of Thiadmer Riemersma's "Colour
// metric" (CompuPhase): the red and blue differences weigh more or less by
// how red the two colours are on average, green always most.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "formats/types.h"

namespace formats {

// The squared redmean distance, scaled by 256 so that it stays an integer:
// (512 + r) dR^2 + 1024 dG^2 + (767 - r) dB^2, r the mean of the two reds.
// 0 only for equal colours.
uint32_t RedmeanDistance2(Rgb a, Rgb b);

// The distance in the units of the formula (0 to about 765), for messages.
double RedmeanDistance(Rgb a, Rgb b);

struct PaletteMatch {
    uint8_t Number = 0;     // the nearest palette colour, the lower number on a tie
    uint32_t Distance2 = 0;  // RedmeanDistance2 to it; 0 when the colour is a palette colour
};

// The nearest of a palette's colours, each distinct colour worked out once:
// a sheet has few colours and many pixels.
class PaletteMatcher {
public:
    explicit PaletteMatcher(const Palette16& palette) : palette_(palette) {}
    PaletteMatch Match(Rgb color);
    const Palette16& Palette() const { return palette_; }

private:
    Palette16 palette_;
    std::unordered_map<uint32_t, PaletteMatch> known_;
    // The colour asked last: neighbouring pixels of a sheet mostly share one.
    uint32_t lastKey_ = 0xFFFFFFFFu;
    PaletteMatch last_;
};

}  // namespace formats
