/*
 * Writes a colour as upper-case hex: 170, 85, 0 gives #AA5500.
 */
#include "formats/types.h"

#include <cstdio>

namespace formats {

std::string HexColor(Rgb color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.R, color.G, color.B);
    return text;
}

}  // namespace formats
