// Shared helpers of the loader and capture tests: a machine in graphics
// mode and pixels painted straight into the planes; with them the PCX files
// (pcx_files.h) and byte strings (bytes.h) those tests build.
#pragma once
#include <cstdint>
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
#include "support/bytes.h"
#include "support/pcx_files.h"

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

}  // namespace conversion_fixture
