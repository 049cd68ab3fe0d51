#include "frontends/cp437.h"

namespace {

// Codes 0-31 and 127-255; 32-126 are ASCII.
constexpr char32_t LowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr char32_t HighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Plain stand-ins for codes 0-31 and 128-255, and 127 after them.
constexpr char LowAscii[] = " oo*****#o#mfdd*><|!PS-|^v><L-^v";
constexpr char HighAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_[]\""
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";

// VT100 line-drawing letters; a blank means none fits.
constexpr char LowLineDrawing[] = "    `  ~        +,      -.+,  -.";
constexpr char HighLineDrawing[] =
    "                "
    "            }   "
    "                "
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl0    "
    "   {            "
    " gzy    f~      ";

struct Alias {
    char32_t Character;
    uint8_t Code;
};
// Characters that look the same as a code's glyph and are typed for it.
constexpr Alias Aliases[] = {
    {0x03B2, 0xE1},  // beta for sharp s
    {0x03BC, 0xE6},  // mu for micro
    {0x2126, 0xEA},  // ohm sign for omega
    {0x2211, 0xE4},  // n-ary sum for sigma
    {0x03D5, 0xED},  // phi symbol
    {0x2205, 0xED},  // empty set
    {0x2208, 0xEE},  // element of for epsilon
    {0x2219, 0xF9},
};

}  // namespace

char32_t Cp437Glyph(uint8_t code) {
    if (code < 32) return LowGlyphs[code];
    if (code == 127) return 0x2302;
    if (code < 127) return code;
    return HighGlyphs[code - 128];
}

int Cp437Code(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<int>(character);
    for (int code = 1; code < 256; ++code) {
        if (Cp437Glyph(static_cast<uint8_t>(code)) == character) return code;
    }
    for (const Alias& alias : Aliases) {
        if (alias.Character == character) return alias.Code;
    }
    return -1;
}

Cp437Fallback Cp437FallbackFor(uint8_t code) {
    static_assert(sizeof LowAscii == 33 && sizeof HighAscii == 129);
    static_assert(sizeof LowLineDrawing == 33 && sizeof HighLineDrawing == 129);
    char lineDrawing = ' ';
    char ascii;
    if (code < 32) {
        ascii = LowAscii[code];
        lineDrawing = LowLineDrawing[code];
    } else if (code < 127) {
        ascii = static_cast<char>(code);
    } else if (code == 127) {
        ascii = '^';
    } else {
        ascii = HighAscii[code - 128];
        lineDrawing = HighLineDrawing[code - 128];
    }
    return Cp437Fallback{lineDrawing == ' ' ? '\0' : lineDrawing, ascii};
}
