// The command line's PCX reader and writer against the interactive loader:
// a picture either reads is painted by the loader with the same colour
// numbers, and its colours reach the colour registers as VgaColorRegisters
// gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/program_reset.h"
#include "program/conversion/pcx_loader.h"
#include "formats/pcx_image.h"
#include "support/bytes.h"
#include "support/pcx_files.h"
#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "support/screen_grid.h"

namespace {

// The colour number of screen pixel (x, y), from the four planes.
int ScreenColor(int x, int y) {
    auto offset = static_cast<uint16_t>(y * 80 + x / 8);
    int color = 0;
    for (int k = 0; k < 4; ++k) color |= (Vga.Planes[k][offset] >> (7 - x % 8) & 1) << k;
    return color;
}

void PaintWithTheLoader(const std::vector<uint8_t>& pcx) {
    ScriptedPowerOn();
    ResetProgram();
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_TRUE(GraphicsActive());
    WriteWholeFile("SHEET.PCX", pcx);
    LoadPcx("SHEET.PCX");
}

void ExpectTheLoaderAgrees(const std::vector<uint8_t>& pcx) {
    formats::PcxReadResult read = formats::ReadPcx(pcx);
    ASSERT_TRUE(read.Ok()) << read.Error;
    PaintWithTheLoader(pcx);
    const formats::Sheet& sheet = read.Picture;
    int wrong = 0;
    for (int y = 0; y < sheet.Height; ++y)
        for (int x = 0; x < sheet.Width; ++x)
            if (ScreenColor(x, y) != sheet.At(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": loader " << ScreenColor(x, y) << ", reader "
                              << int{sheet.At(x, y)};
    auto registers = formats::VgaColorRegisters(sheet.Palette);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(Vga.PaletteRegisters[i], i);
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(Vga.ColorRegisters[i][c], registers[i][c]) << "colour " << i;
    }
}

TEST(PcxLoaderAgreement, OnWhatTheWriterWrites) {
    ScratchDirectory scratch;
    struct Size {
        int Width, Height;
    };
    for (Size size : {Size{1, 1}, Size{13, 7}, Size{64, 9}, Size{321, 4}, Size{640, 480}}) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        formats::Sheet sheet = pcx_files::PatternSheet(size.Width, size.Height);
        auto pcx = formats::WritePcx16(sheet);
        ASSERT_TRUE(pcx.Ok()) << pcx.Error;
        ExpectTheLoaderAgrees(pcx.Value);
        // And on what the sheet held, not only on what the reader made of it.
        EXPECT_EQ(ScreenColor(size.Width - 1, size.Height - 1), sheet.At(size.Width - 1, size.Height - 1));
    }
}

TEST(PcxLoaderAgreement, OnRunsAcrossRowsAndOddLineLengths) {
    ScratchDirectory scratch;
    struct Shape {
        int Width, Height, BytesPerLine;
    };
    for (Shape shape : {Shape{17, 3, 3}, Shape{8, 5, 1}, Shape{100, 6, 13}, Shape{640, 2, 80}}) {
        SCOPED_TRACE(std::to_string(shape.Width) + "x" + std::to_string(shape.Height) + ", " +
                     std::to_string(shape.BytesPerLine) + " bytes a line");
        std::vector<uint8_t> pcx = pcx_files::Header(shape.Width, shape.Height, shape.BytesPerLine);
        pcx.insert(pcx.end(), {0xC0, 0x42});
        std::vector<uint8_t> runs =
            pcx_files::EncodeAcrossRows(pcx_files::RunnyPlaneBytes(shape.Height, shape.BytesPerLine));
        pcx.insert(pcx.end(), runs.begin(), runs.end());
        pcx.push_back(0xC9);  // a count with nothing after it
        ExpectTheLoaderAgrees(pcx);
    }
}

}  // namespace
