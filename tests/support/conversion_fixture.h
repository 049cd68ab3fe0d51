// Shared helpers of the loader and capture tests: a machine in graphics
// mode, PCX files built byte by byte, and pixels painted straight into the
// planes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "program/program_reset.h"
#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "program/settings/settings_file.h"
#include "program/textui/screen.h"

namespace conversion_fixture {

// Every platform and program module back to its start; graphics mode on
// when asked.
inline void StartMachine(bool graphics = true) {
    ScriptedPowerOn();
    ResetProgram();
    if (graphics) {
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
    }
}

// A colour map whose entries all differ; entry 0 holds FFh, 80h and 03h.
inline std::vector<uint8_t> TestColorMap() {
    std::vector<uint8_t> map(48);
    for (int i = 0; i < 16; ++i) {
        map[3 * i] = static_cast<uint8_t>(0x11 * i + 7);
        map[3 * i + 1] = static_cast<uint8_t>(0xF0 - 0x0D * i);
        map[3 * i + 2] = static_cast<uint8_t>(0x29 * i + 0x40);
    }
    map[0] = 0xFF;
    map[1] = 0x80;
    map[2] = 0x03;
    return map;
}

// A 128-byte header of a 16-colour, four-plane picture.
inline std::vector<uint8_t> PcxHeader(uint16_t bytesPerLine, int width = 640, int height = 480) {
    std::vector<uint8_t> header(128, 0);
    header[0] = 0x0A;  // identifying byte
    header[1] = 5;     // version
    header[2] = 1;     // run-length encoding
    header[3] = 1;     // bits per pixel and plane
    header[8] = static_cast<uint8_t>((width - 1) & 0xFF);
    header[9] = static_cast<uint8_t>((width - 1) >> 8);
    header[10] = static_cast<uint8_t>((height - 1) & 0xFF);
    header[11] = static_cast<uint8_t>((height - 1) >> 8);
    std::vector<uint8_t> map = TestColorMap();
    for (int i = 0; i < 48; ++i) header[16 + i] = map[i];
    header[65] = 4;  // planes
    header[66] = static_cast<uint8_t>(bytesPerLine & 0xFF);
    header[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    return header;
}

// Run-length encodes decoded picture bytes the way a PCX writer does: runs
// of up to 63 equal bytes, and single bytes of C0h or more as a run of 1.
inline std::vector<uint8_t> PcxEncode(const std::vector<uint8_t>& decoded) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < decoded.size()) {
        size_t run = 1;
        while (i + run < decoded.size() && run < 63 && decoded[i + run] == decoded[i]) ++run;
        if (run > 1 || decoded[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(decoded[i]);
        i += run;
    }
    return out;
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sets pixel (x, y) of the screen to colour, straight in the planes.
inline void PaintPixel(int x, int y, uint8_t color) {
    auto offset = static_cast<uint16_t>(y * 80 + x / 8);
    auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < PlaneCount; ++p) {
        if (color & (1 << p))
            Vga.Planes[p][offset] |= bit;
        else
            Vga.Planes[p][offset] &= static_cast<uint8_t>(~bit);
    }
}

// A picture over the whole screen in which no pixel has colour 15, so that
// outlines stand out, and neighbouring pixels differ.
inline uint8_t PictureColor(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3) % 15); }
inline void PaintPicture() {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) PaintPixel(x, y, PictureColor(x, y));
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char cell[4];
    for (uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        text += cell;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace conversion_fixture
