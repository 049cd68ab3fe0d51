/*
 * Checks the PCX writer and reader against exact bytes, against each other and against files that
 * must be refused. Sheets go through WritePcx16, whose output is compared as hex text or read back
 * by ReadPcx and compared with the sheet. Layouts the writer does not produce are put together by
 * hand from a header and coded runs. CheckPcx gets some of the same bytes and must agree with
 * ReadPcx on the error and on the count of surplus bytes. The last test covers how palette colours
 * are cut down for the VGA registers.
 */
#include "formats/pcx_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/pcx_files.h"

namespace {

using formats::CheckPcx;
using formats::PcxReadResult;
using formats::ReadPcx;
using formats::Sheet;
using formats::StandardVgaPalette;
using formats::WritePcx16;

// The data after the 128-byte header. The file must be at least that long, so callers first assert
// that the writer succeeded.
std::vector<uint8_t> Data(const std::vector<uint8_t>& pcx) { return {pcx.begin() + 128, pcx.end()}; }

// Small sheets and the exact data the writer gives for them: plane 0 (bit
// 0 of the colour) first, the leftmost pixel in bit 7, even line lengths,
// runs of at most 63 that stop at each plane row's end.
TEST(WritePcx16, DataBytes) {
    struct Golden {
        std::string Name;
        Sheet Picture;
        std::string Data;
    };
    // Colours 5 (0101) and 10 (1010) set the left pixel in planes 0 and 2 and the right one in
    // planes 1 and 3: 80, 40, 80, 40, each with a 00 that makes the line length even. A lone C3
    // would read as a count, so it is written as C1 C3. For 640 pixels a plane row has 80 zero
    // bytes: a run of 63 (FF 00) and one of 17 (D1 00). Equal neighbours such as C2 00 C2 00 stay
    // apart because they belong to different plane rows.
    std::vector<Golden> cases = {
        {"colours 5 and 10", {2, 1, {5, 10}, StandardVgaPalette}, "80 00 40 00 80 00 40 00"},
        {"two rows, 1 and 8", {1, 2, {1, 8}, StandardVgaPalette}, "80 00 C2 00 C2 00 C2 00 C2 00 C2 00 C2 00 80 00"},
        {"9 wide: the 9th pixel in the second byte",
         {9, 1, {0, 0, 0, 0, 0, 0, 0, 0, 1}, StandardVgaPalette},
         "00 80 C2 00 C2 00 C2 00"},
        {"16 of colour 15: runs", {16, 1, std::vector<uint8_t>(16, 15), StandardVgaPalette}, "C2 FF C2 FF C2 FF C2 FF"},
        {"a single byte of C0h or more",
         {8, 1, {1, 1, 0, 0, 0, 0, 1, 1}, StandardVgaPalette},
         "C1 C3 00 C2 00 C2 00 C2 00"},
        {"a run longer than 63",
         {640, 1, std::vector<uint8_t>(640, 0), StandardVgaPalette},
         "FF 00 D1 00 FF 00 D1 00 FF 00 D1 00 FF 00 D1 00"},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.Name);
        auto pcx = WritePcx16(c.Picture);
        ASSERT_TRUE(pcx.Ok()) << pcx.Error;
        EXPECT_EQ(Hex(Data(pcx.Value)), c.Data);
    }
}

TEST(WritePcx16, Header) {
    Sheet sheet = pcx_files::PatternSheet(17, 3);
    auto pcx = WritePcx16(sheet);
    ASSERT_TRUE(pcx.Ok()) << pcx.Error;
    std::vector<uint8_t> h(pcx.Value.begin(), pcx.Value.begin() + 128);
    // Bytes 4 to 11 hold the window as XMin, YMin, XMax, YMax, low byte first. The maxima are
    // inclusive, so 17x3 gives 16 (10 00) and 2 (02 00).
    EXPECT_EQ(Hex({h.begin(), h.begin() + 12}), "0A 05 01 01 00 00 00 00 10 00 02 00");
    EXPECT_EQ(h[64], 0);
    EXPECT_EQ(h[65], 4);
    EXPECT_EQ(Hex({h.begin() + 66, h.begin() + 70}), "04 00 01 00");  // 3 bytes rounded to 4; colour palette
    // Sixteen colours of three bytes fill bytes 16 to 63.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(h[16 + 3 * i], sheet.Palette[i].R);
        EXPECT_EQ(h[17 + 3 * i], sheet.Palette[i].G);
        EXPECT_EQ(h[18 + 3 * i], sheet.Palette[i].B);
    }
}

TEST(WritePcx16, ReadsBackToTheSameSheet) {
    struct Size {
        int Width, Height;
    };
    // The widths lie around byte ends, where the last byte of a plane row is partly used or
    // padding is added: 8 pixels take 1 byte padded to 2, 9 take 2, 17 take 3 padded to 4. 640x480
    // is the largest picture the reader takes.
    for (Size size : {Size{1, 1}, Size{7, 3}, Size{8, 2}, Size{9, 5}, Size{17, 4}, Size{639, 2}, Size{640, 480}}) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        Sheet sheet = pcx_files::PatternSheet(size.Width, size.Height);
        auto pcx = WritePcx16(sheet);
        ASSERT_TRUE(pcx.Ok()) << pcx.Error;
        PcxReadResult back = ReadPcx(pcx.Value);
        ASSERT_TRUE(back.Ok()) << back.Error;
        EXPECT_EQ(back.Picture.Width, sheet.Width);
        EXPECT_EQ(back.Picture.Height, sheet.Height);
        EXPECT_EQ(back.Picture.Pixels, sheet.Pixels);
        EXPECT_EQ(back.Picture.Palette, sheet.Palette);
        // Padding bytes belong to the scan lines and are not counted as surplus.
        EXPECT_EQ(back.BytesBeyondPicture, 0u);
        EXPECT_EQ(back.Header.BytesPerLine % 2, 0);
    }
}

TEST(WritePcx16, RefusesWhatIsNoSheet) {
    // No width, then one pixel where two are due, then colour 16, one above the highest; the last
    // message must name the pixel as (x,y).
    EXPECT_FALSE(WritePcx16(Sheet{0, 1, {}, StandardVgaPalette}).Ok());
    EXPECT_FALSE(WritePcx16(Sheet{2, 1, {1}, StandardVgaPalette}).Ok());
    auto bad = WritePcx16(Sheet{2, 1, {1, 16}, StandardVgaPalette});
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error.find("(1,0)"), std::string::npos) << bad.Error;
}

// How the data is read where writers differ: runs that cross plane rows and
// scan lines, a count of 0, a count byte with nothing after it, the window
// not at 0,0, odd line lengths, data after the last line.
TEST(ReadPcx, DecodesRunsAcrossRowsAndTheWindowsSize) {
    // 17 pixels need 3 bytes a plane row, an odd length the writer itself would round up to 4.
    const int width = 17, height = 3, bytesPerLine = 3;
    // Runs of 5 equal bytes over rows of 3, so runs cross both plane rows and scan lines.
    std::vector<uint8_t> decoded = pcx_files::RunnyPlaneBytes(height, bytesPerLine);
    std::vector<uint8_t> file = pcx_files::Header(width, height, bytesPerLine);
    file[4] = 5;  // XMin 5, XMax 21: still 17 wide
    file[8] = 21;
    file[6] = 2;  // YMin 2, YMax 4: still 3 high
    file[10] = 4;
    // It stands before the picture so that a reader storing even one byte for it would shift
    // everything after it.
    file.insert(file.end(), {0xC0, 0x99});  // a run of none: stores nothing
    std::vector<uint8_t> runs = pcx_files::EncodeAcrossRows(decoded);
    file.insert(file.end(), runs.begin(), runs.end());

    PcxReadResult result = ReadPcx(file);
    ASSERT_TRUE(result.Ok()) << result.Error;
    ASSERT_EQ(result.Picture.Width, width);
    ASSERT_EQ(result.Picture.Height, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The expected colour comes straight from the decoded bytes, not from the reader. Scan
            // line y has its plane k at row y * 4 + k: pixel (16,1) takes bit 7 of byte (4 + 0) *
            // 3 + 2 = 14 for plane 0, of byte 17 for plane 1, and so on.
            int color = 0;
            for (int k = 0; k < 4; ++k)
                color |= (decoded[static_cast<size_t>((y * 4 + k) * bytesPerLine + x / 8)] >> (7 - x % 8) & 1) << k;
            EXPECT_EQ(result.Picture.At(x, y), color) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(result.Picture.Palette, pcx_files::TestPalette());
    EXPECT_EQ(result.BytesBeyondPicture, 0u);

    std::vector<uint8_t> longer = file;
    // The surplus is counted in decoded bytes: C5 01 gives five, 02 gives one, and the lone C7
    // gives none.
    longer.insert(longer.end(), {0xC5, 0x01, 0x02, 0xC7});  // 6 bytes more, and a count with no value
    PcxReadResult extra = ReadPcx(longer);
    ASSERT_TRUE(extra.Ok()) << extra.Error;
    EXPECT_EQ(extra.Picture.Pixels, result.Picture.Pixels);
    EXPECT_EQ(extra.BytesBeyondPicture, 6u);
    PcxReadResult checked = CheckPcx(longer);
    EXPECT_TRUE(checked.Ok()) << checked.Error;
    EXPECT_EQ(checked.BytesBeyondPicture, 6u);
}

TEST(ReadPcx, RefusesWhatTheInteractiveLoaderWouldTakeOnTrust) {
    const std::vector<uint8_t> good = WritePcx16(pcx_files::PatternSheet(16, 3)).Value;
    // Copies the good file and overwrites single bytes, given as offset and value. Offsets are not
    // checked, so they must lie within the file.
    auto patched = [&good](std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
        std::vector<uint8_t> file = good;
        for (auto [at, value] : bytes) file[at] = value;
        return file;
    };
    // An 8x1 picture with 1 byte a plane needs four decoded bytes; three are there, and the fourth
    // has a count but no value.
    std::vector<uint8_t> lastCountAlone = pcx_files::Header(8, 1, 1);
    lastCountAlone.insert(lastCountAlone.end(), {0x01, 0x02, 0x03, 0xC1});
    const std::string usable = "save it as a PNG or as a 16-colour four-plane PCX";
    struct Refusal {
        std::string Name;
        std::vector<uint8_t> Bytes;
        std::vector<std::string> Says;
    };
    // Most cases change one property of a good 16x3 file. 031Fh is 799, so the width becomes 800,
    // and the line length goes to 100 bytes with it; otherwise the lines would be too short as
    // well. 01E0h is 480, which makes 481 rows. YMin 5 lies below YMax 2 on the screen, so the
    // window is empty. One byte a plane holds 8 pixels, too few for 16.
    std::vector<Refusal> refusals = {
        {"8-bit single plane", patched({{3, 8}, {65, 1}}), {"an 8-bit single-plane PCX", usable}},
        {"24-bit", patched({{3, 8}, {65, 3}}), {"24-bit", usable}},
        {"black and white", patched({{65, 1}}), {"black-and-white", usable}},
        {"4 bits in one plane", patched({{3, 4}, {65, 1}}), {"single-plane", usable}},
        {"odd layout", patched({{3, 2}, {65, 4}}), {"2 bits per pixel in 4 planes", usable}},
        {"not run-length encoded", patched({{2, 0}}), {"not run-length encoded", usable}},
        {"unknown version", patched({{1, 9}}), {"version 9"}},
        {"not a PCX", patched({{0, 0x0B}}), {"not a PCX"}},
        {"empty", {}, {"empty"}},
        {"cut inside the header", {good.begin(), good.begin() + 100}, {"100 bytes", "128"}},
        {"wider than the screen", patched({{8, 0x1F}, {9, 0x03}, {66, 100}}), {"800x3", "640x480"}},
        {"taller than the screen", patched({{10, 0xE0}, {11, 0x01}}), {"16x481", "640x480"}},
        {"window upside down", patched({{6, 5}}), {"empty"}},
        {"lines too short for the width", patched({{66, 1}}), {"1 byte a plane", "too short", "16 pixels"}},
        {"data ends in the last line", {good.begin(), good.end() - 1}, {"after 2 of its 3 scan lines", "cut short"}},
        {"header only", {good.begin(), good.begin() + 128}, {"after 0 of its 3 scan lines"}},
        {"a count byte for the last byte, and nothing after it", lastCountAlone, {"after 0 of its 1 scan lines"}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.Name);
        PcxReadResult result = ReadPcx(r.Bytes);
        ASSERT_FALSE(result.Ok());
        // A refusal hands out no partial picture, even when the data broke off after two complete
        // lines.
        EXPECT_TRUE(result.Picture.Pixels.empty());
        for (const std::string& s : r.Says) EXPECT_NE(result.Error.find(s), std::string::npos) << result.Error;
        // The check alone, which the command line runs before the engine
        // paints the file, refuses alike.
        EXPECT_EQ(CheckPcx(r.Bytes).Error, result.Error);
    }
}

// The two low bits are dropped, not rounded: 03h becomes 0 and 04h becomes 1, while FFh gives the
// highest value, 3Fh.
TEST(VgaColorRegisters, KeepsTheTopSixBitsOfEachChannel) {
    formats::Palette16 p{};
    p[0] = {0xFF, 0x80, 0x03};
    p[15] = {0xAA, 0x55, 0x04};
    auto registers = formats::VgaColorRegisters(p);
    EXPECT_EQ(registers[0], (std::array<uint8_t, 3>{0x3F, 0x20, 0x00}));
    EXPECT_EQ(registers[15], (std::array<uint8_t, 3>{0x2A, 0x15, 0x01}));
}

}  // namespace
