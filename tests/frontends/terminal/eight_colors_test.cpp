// The graphics view's colour choice on a terminal of eight colours.
#include <gtest/gtest.h>

#include "frontends/terminal/eight_colors.h"

namespace {

// The terminal's own numbering: red counts 1, green 2 and blue 4, so yellow is 1 + 2 and white all
// three, 7.
constexpr int Black = 0, Red = 1, Green = 2, Yellow = 3, Blue = 4, Magenta = 5, Cyan = 6, White = 7;

struct ColorCase {
    const char* Name;
    uint8_t Rgb[3];
    int Want;
};

TEST(EightColors, EachColourTakesTheTerminalColourOfItsHue) {
    // Some cases pin a border from both sides: grey 85 is white but grey 60 black, and (0, 0, 60)
    // is blue but (10, 10, 40) black. (120, 120, 140) leans to blue too little to count as a hue.
    const ColorCase cases[] = {
        // The sixteen colours of the default palette.
        {"black", {0, 0, 0}, Black},
        {"blue", {0, 0, 170}, Blue},
        {"green", {0, 170, 0}, Green},
        {"cyan", {0, 170, 170}, Cyan},
        {"red", {170, 0, 0}, Red},
        {"magenta", {170, 0, 170}, Magenta},
        {"brown", {170, 85, 0}, Yellow},
        {"light grey", {170, 170, 170}, White},
        {"dark grey", {85, 85, 85}, White},
        {"light blue", {85, 85, 255}, Blue},
        {"light green", {85, 255, 85}, Green},
        {"light cyan", {85, 255, 255}, Cyan},
        {"light red", {255, 85, 85}, Red},
        {"light magenta", {255, 85, 255}, Magenta},
        {"yellow", {255, 255, 85}, Yellow},
        {"white", {255, 255, 255}, White},
        // Blue sheets, which nearness by plain distance turned cyan or white.
        {"mid blue", {80, 120, 220}, Blue},
        {"navy", {40, 60, 140}, Blue},
        {"dark navy", {0, 0, 60}, Blue},
        {"steel blue", {70, 130, 180}, Blue},
        {"sky", {135, 206, 235}, Cyan},
        {"teal", {0, 128, 128}, Cyan},
        {"orange", {255, 140, 0}, Yellow},
        {"olive", {128, 128, 0}, Yellow},
        {"purple", {128, 0, 128}, Magenta},
        {"forest", {34, 139, 34}, Green},
        {"crimson", {220, 20, 60}, Red},
        {"nearly black blue", {10, 10, 40}, Black},
        {"bluish grey", {120, 120, 140}, White},
        {"dim grey", {60, 60, 60}, Black},
    };
    for (const ColorCase& c : cases) {
        // The bytes are cast to int since a stream would print uint8_t as characters.
        EXPECT_EQ(NearestOfEightColors(c.Rgb), c.Want)
            << c.Name << " (" << int(c.Rgb[0]) << ", " << int(c.Rgb[1]) << ", " << int(c.Rgb[2]) << ")";
    }
}

// EightColorRgb and NearestOfEightColors must agree: the colour given for a number has to be
// chosen back as that number, for all eight.
TEST(EightColors, EachRepresentativeStandsForItsOwnColour) {
    for (int ansi = 0; ansi < 8; ++ansi) {
        uint8_t rgb[3];
        EightColorRgb(ansi, rgb);
        EXPECT_EQ(NearestOfEightColors(rgb), ansi) << ansi;
    }
}

}  // namespace
