// The graphics screen on a terminal of eight colours (TERM=xterm, linux):
// each colour of the picture's palette becomes the one of the eight whose
// hue it has. The nearest by plain distance would turn a mid blue (80, 120,
// 220) cyan and a light blue white.
#pragma once
#include <cstdint>

// The terminal colour (ANSI 0-7: black, red, green, yellow, blue, magenta,
// cyan, white) for an 8-bit red, green, blue.
int NearestOfEightColors(const uint8_t rgb[3]);

// The colour that stands for ANSI colour ansi in the pixels handed to the
// image converter: the PC's own low-intensity colour, which it maps back to
// exactly that terminal colour.
void EightColorRgb(int ansi, uint8_t rgb[3]);
