// Sheets and PCX byte strings shared by the PCX tests: pixel values and
// colours chosen so that a swapped plane, a shifted bit or a wrong palette
// entry shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/sheet.h"

namespace pcx_fixture {

// Neighbouring pixels differ, and so do neighbouring rows; every colour
// occurs in a sheet of 16 pixels or more.
inline uint8_t PatternColor(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 8) % 16); }

// Channels with every low bit pattern, FFh, 80h and 03h among them.
inline formats::Palette16 TestPalette() {
    formats::Palette16 p{};
    for (size_t i = 0; i < 16; ++i)
        p[i] = formats::Rgb{static_cast<uint8_t>(0x11 * i + 7), static_cast<uint8_t>(0xF0 - 0x0D * i),
                            static_cast<uint8_t>(0x29 * i + 0x40)};
    p[0] = {0xFF, 0x80, 0x03};
    return p;
}

inline formats::Sheet PatternSheet(int width, int height) {
    formats::Sheet sheet;
    sheet.Width = width;
    sheet.Height = height;
    sheet.Palette = TestPalette();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sheet.Pixels.push_back(PatternColor(x, y));
    return sheet;
}

// A 128-byte header of a 16-colour four-plane picture of the test palette.
inline std::vector<uint8_t> Header(int width, int height, int bytesPerLine) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = 1;
    h[8] = static_cast<uint8_t>((width - 1) & 0xFF);
    h[9] = static_cast<uint8_t>((width - 1) >> 8);
    h[10] = static_cast<uint8_t>((height - 1) & 0xFF);
    h[11] = static_cast<uint8_t>((height - 1) >> 8);
    formats::Palette16 p = TestPalette();
    for (size_t i = 0; i < 16; ++i) {
        h[16 + 3 * i] = p[i].R;
        h[17 + 3 * i] = p[i].G;
        h[18 + 3 * i] = p[i].B;
    }
    h[65] = 4;
    h[66] = static_cast<uint8_t>(bytesPerLine & 0xFF);
    h[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    return h;
}

// Decoded bytes as runs of up to 63 that run on across plane rows and scan
// lines (which the format allows), single bytes of C0h and more as runs of 1.
inline std::vector<uint8_t> EncodeAcrossRows(const std::vector<uint8_t>& decoded) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < decoded.size();) {
        size_t run = 1;
        while (i + run < decoded.size() && run < 63 && decoded[i + run] == decoded[i]) ++run;
        if (run > 1 || decoded[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(decoded[i]);
        i += run;
    }
    return out;
}

// The decoded bytes of a picture: per scan line planes 0-3 of bytesPerLine
// bytes, runs of equal bytes that cross the rows' ends.
inline std::vector<uint8_t> RunnyPlaneBytes(int height, int bytesPerLine) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < height * 4 * bytesPerLine; ++i) bytes.push_back(static_cast<uint8_t>(0x35 * (i / 5) + 0xC1));
    return bytes;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace pcx_fixture
