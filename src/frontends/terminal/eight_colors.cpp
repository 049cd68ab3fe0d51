#include "eight_colors.h"

#include <algorithm>

namespace {

// Below this brightness a colour shows as black whatever its hue.
constexpr int DarkLimit = 48;
// Chroma below this share of the brightness is a grey.
constexpr double GreyShare = 0.3;
// Greys from the PC's dark grey (85) up show as the terminal's white (light
// grey), so that dark grey detail on black stays visible.
constexpr int GreyLimit = 85;

// The hue sectors, from their lower bounds in degrees, and their ANSI
// colours: around red (0), yellow (60), green (120), cyan (180), blue (240)
// and magenta (300). Blue reaches down to 200 rather than halfway to cyan,
// so that the blues sheets are painted in (steel blue lies at 207) stay
// blue; a sky blue (197) is cyan.
struct HueSector {
    double From;
    int Color;
};
constexpr HueSector Sectors[] = {{-30, 1}, {30, 3}, {90, 2}, {150, 6}, {200, 4}, {270, 5}, {330, 1}};

constexpr uint8_t Representatives[8][3] = {{0, 0, 0},   {170, 0, 0},   {0, 170, 0},   {170, 85, 0},
                                           {0, 0, 170}, {170, 0, 170}, {0, 170, 170}, {170, 170, 170}};

}  // namespace

int NearestOfEightColors(const uint8_t rgb[3]) {
    int red = rgb[0], green = rgb[1], blue = rgb[2];
    int high = std::max({red, green, blue});
    int low = std::min({red, green, blue});
    if (high < DarkLimit) return 0;
    int chroma = high - low;
    if (chroma < GreyShare * high) return (red + green + blue) / 3 >= GreyLimit ? 7 : 0;
    double hue;
    if (high == red)
        hue = 60.0 * (green - blue) / chroma;
    else if (high == green)
        hue = 120.0 + 60.0 * (blue - red) / chroma;
    else
        hue = 240.0 + 60.0 * (red - green) / chroma;
    if (hue < 0) hue += 360.0;
    int color = Sectors[0].Color;
    for (const HueSector& sector : Sectors)
        if (hue >= sector.From) color = sector.Color;
    return color;
}

void EightColorRgb(int ansi, uint8_t rgb[3]) {
    const uint8_t* from = Representatives[ansi & 7];
    rgb[0] = from[0];
    rgb[1] = from[1];
    rgb[2] = from[2];
}
