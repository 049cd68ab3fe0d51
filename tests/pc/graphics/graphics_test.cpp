// The graphics library on the emulated VGA.
#include "pc/graphics/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "frontends/scripted/scripted.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"
#include "support/screen_grid.h"

namespace {

// Drives the graphics library and then reads the emulated machine back: planes, palette registers,
// text memory and cursor. The machine is powered on before each test, and again for each case
// where the cases draw or stop the program, so that nothing left by one case can satisfy or spoil
// the next. Expected results come from outside the library: a block worked out by hand, a
// pixel-by-pixel model or the size formula.
struct GraphicsTest : ::testing::Test {
    void SetUp() override { ScriptedPowerOn(); }
    // A failed assertion here leaves only this helper; the calling test records the failure and
    // runs on.
    void EnterGraphics() {
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
        ASSERT_TRUE(GraphicsActive());
    }
};

TEST_F(GraphicsTest, InitGraphEntersTheVgaScreenAndCloseGraphBringsBackText) {
    TextMemory[0] = 'Z';
    // Driver 0 leaves the choice to InitGraph, so the meaningless 77 has to be overwritten: driver
    // 9 and mode 2 come back.
    int16_t driver = 0, mode = 77;
    InitGraph(driver, mode, "");
    EXPECT_EQ(driver, 9);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(GraphResult(), 0);
    EXPECT_EQ(Vga.VideoMode, GraphicsMode);

    CloseGraph();
    EXPECT_FALSE(GraphicsActive());
    EXPECT_EQ(Vga.VideoMode, TextMode);
    // Each cell is a character byte followed by an attribute byte. All must be blanks in attribute
    // 0x07, so the Z stored before InitGraph must be gone too.
    for (int i = 0; i < TextMemorySize; i += 2) {
        ASSERT_EQ(TextMemory[i], 0x20) << i;
        ASSERT_EQ(TextMemory[i + 1], 0x07) << i;
    }
    TextMemory[0] = 'Z';
    CloseGraph();  // outside graphics mode: nothing happens
    EXPECT_EQ(TextMemory[0], 'Z');
}

// The mode set skips its clear while no store has been counted since the
// planes were last cleared: whatever draws must be counted, or a picture of
// one run would show through the next.
TEST_F(GraphicsTest, WhateverDrawsIsClearedByTheNextModeSet) {
    const uint8_t block[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // 1x1: width-1, height-1, then a byte per plane
    const std::pair<const char*, std::function<void()>> writers[] = {
        {"VideoStore", [] { VideoStore(1234, 0x5A); }},
        {"VideoStoreString", [] {
             // Starts at the highest 16-bit offset, so the second and third bytes run past the end
             // of the offset range.
             const uint8_t bytes[] = {1, 2, 3};
             VideoStoreString(65535, bytes, 3);
         }},
        {"Rectangle", [] { Rectangle(10, 10, 20, 20); }},
        {"PutImage", [&block] { PutImage(300, 200, block, sizeof block); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        // One writer per power-on: a store counted for an earlier writer would otherwise hide one
        // that is not counted.
        ScriptedPowerOn();
        EnterGraphics();
        write();
        SetVideoMode(GraphicsMode);
        for (int p = 0; p < PlaneCount; ++p)
            for (int i = 0; i < PlaneSize; ++i) ASSERT_EQ(PlaneByte(p, static_cast<uint16_t>(i)), 0) << p << " " << i;
    }
}

// The exit handler takes no arguments, so it reports through these two variables; the test sets
// the counter back to 0 before each case.
int HandlerRuns = 0;
std::string RowOneAtHandler;
void RecordHandler() {
    ++HandlerRuns;
    // The message has 51 characters; reading 52 also shows that a blank follows it.
    RowOneAtHandler = ScreenText(1, 1, 52);
}

TEST_F(GraphicsTest, OperationsOutsideGraphicsModeStopWithCodeOne) {
    const std::string message = "BGI Error: Graphics not initialized (use InitGraph)";
    const struct {
        const char* What;
        std::function<void()> Call;
    } cases[] = {
        {"ImageSize", [] { ImageSize(1, 1, 16, 8); }},
        {"GetImage",
         [] {
             // 16x8 pixels take 4 planes * 2 bytes * 8 rows + 6 = 70 bytes.
             uint8_t block[70];
             GetImage(0, 0, 15, 7, block);
         }},
        {"Rectangle", [] { Rectangle(0, 0, 15, 7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScriptedPowerOn();
        TextMemory[TextCellOffset(1, 5)] = 'K';
        // Makes InitGraph fail with a negative result and leave text mode on, which is the state
        // each call is then tried in.
        ScriptedCanShowGraphics(false);
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
        EXPECT_FALSE(GraphicsActive());
        EXPECT_LT(GraphResult(), 0);
        EXPECT_EQ(Vga.VideoMode, TextMode);
        EXPECT_EQ(CellCharacter(1, 5), 'K');  // still the text screen it was
        SetPalette(1, 9);                     // ignored, not a stop
        HandlerRuns = 0;
        SetExitProcedure(RecordHandler);
        EXPECT_EQ(RunScripted(c.Call), 1);
        EXPECT_EQ(HandlerRuns, 1);
        EXPECT_EQ(RowOneAtHandler, message + " ");  // written before the handler ran
        // The message ended its line, so the cursor stands at the start of the next row.
        EXPECT_EQ(Bios.CursorRow, 1);
        EXPECT_EQ(Bios.CursorColumn, 0);
        EXPECT_EQ(OwedConsoleText(), message + "\n");
    }
}

TEST_F(GraphicsTest, SetPaletteIgnoresWhatItCannotSet) {
    EnterGraphics();
    const uint8_t before = Vga.PaletteRegisters[15];
    SetPalette(15, 7);
    EXPECT_EQ(Vga.PaletteRegisters[15], 7);
    // A negative colour and register numbers on either side of 0-15 must all leave register 15 at
    // 7.
    SetPalette(15, -1);
    SetPalette(16, 3);
    SetPalette(-1, 3);
    EXPECT_EQ(Vga.PaletteRegisters[15], 7);
    // Had the register held 7 from the start, the first check would have proved nothing.
    EXPECT_NE(before, 7);
    EXPECT_EQ(Vga.DacWriteIndex, 0);  // the colour registers are not touched
}

// The size is 4 * ((width + 7) / 8) * height + 6: four header bytes, the plane rows and two
// closing bytes. Corners may come in either order. A size beyond 16 bits gives 0: 8x16382 takes
// 65534 bytes and is accepted, one more row makes 65538. The width itself can reach 65536, so it
// must be worked out in more than 16 bits.
TEST_F(GraphicsTest, ImageSizeFollowsTheFormulaUpToTheLimit) {
    const struct {
        int16_t X1, Y1, X2, Y2;
        uint16_t Size;
    } cases[] = {
        {0, 0, 0, 0, 10},
        {1, 1, 16, 8, 70},
        {16, 8, 1, 1, 70},
        {3, 1, 15, 2, 22},  // 13 wide: two bytes a plane
        {0, 0, 7, 16381, 65534},
        {0, 0, 7, 16382, 0},  // 65538 bytes
        {0, 0, 15, 8190, 65534},
        {0, 0, 15, 8191, 0},
        {0, 0, 639, 479, 0},
        {0, 0, 639, 50, 16326},
        {-1, 0, 5, 0, 10},
        {-32768, 0, 32767, 0, 32774},  // 65536 wide
        {-32768, -32768, 32767, 32767, 0},
    };
    EnterGraphics();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " - " << c.X2 << "," << c.Y2);
        EXPECT_EQ(ImageSize(c.X1, c.Y1, c.X2, c.Y2), c.Size);
    }
}

// Bytes 0-2 of rows 0-3 of every plane. Rows 0 and 3 and byte 2 are all
// set, so a block that takes a row or a pixel too many shows it.
const uint8_t Fixture[4][PlaneCount][3] = {
    {{0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
    {{0xB5, 0xCA, 0xFF}, {0x0F, 0xF0, 0xFF}, {0x3C, 0x99, 0xFF}, {0xE7, 0x18, 0xFF}},
    {{0x00, 0xFF, 0xFF}, {0x1F, 0x00, 0xFF}, {0x12, 0x34, 0xFF}, {0x08, 0x01, 0xFF}},
    {{0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
};

// Pixels 3-15 of rows 1 and 2, worked out by hand: per row planes 3, 2, 1,
// 0, each pixels 3-10 then 11-15 with three zero bits.
const std::vector<uint8_t> GoldenBlock = {
    0x0C, 0x00, 0x01, 0x00,                          // width - 1, height - 1
    0x38, 0xC0, 0xE4, 0xC8, 0x7F, 0x80, 0xAE, 0x50,  // row 1
    0x40, 0x08, 0x91, 0xA0, 0xF8, 0x00, 0x07, 0xF8,  // row 2
    0x00, 0x00,
};

TEST_F(GraphicsTest, GetImageMatchesTheGoldenBlock) {
    EnterGraphics();
    for (int row = 0; row < 4; ++row) {
        for (int plane = 0; plane < PlaneCount; ++plane) {
            // The map mask lets the stores below reach one plane only, so each plane can hold its
            // own pattern.
            PortOut(SequencerIndexPort, MapMaskIndex);
            PortOut(SequencerDataPort, static_cast<uint8_t>(1 << plane));
            // 640 pixels at eight to a byte make 80 bytes a row; byte 1 of row 2 is at offset 161.
            for (int b = 0; b < 3; ++b) VideoStore(static_cast<uint16_t>(row * 80 + b), Fixture[row][plane][b]);
        }
    }
    // The same rectangle from each pair of opposite corners; all four must give the same block.
    const int16_t corners[][4] = {{3, 1, 15, 2}, {15, 2, 3, 1}, {3, 2, 15, 1}, {15, 1, 3, 2}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " - " << c[2] << "," << c[3]);
        ASSERT_EQ(ImageSize(c[0], c[1], c[2], c[3]), GoldenBlock.size());
        // Eight guard bytes after the block's 22 show any write past its end.
        std::vector<uint8_t> block(GoldenBlock.size() + 8, 0xCC);
        // Row 1 of plane 3 holds E7 18. Starting at pixel 3 moves the bits left by three, giving
        // 38 C0, and the three bits after pixel 15 are zero.
        GetImage(c[0], c[1], c[2], c[3], block.data());
        EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 22), GoldenBlock);
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 22, block.end()), std::vector<uint8_t>(8, 0xCC));
    }
}

// Whatever the corners, GetImage fills exactly ImageSize bytes with a block
// whose header agrees with its size.
TEST_F(GraphicsTest, GetImageWritesExactlyImageSizeBytes) {
    const int16_t cases[][4] = {
        {0, 0, 639, 479},                                                  // too large: nothing written
        {630, 470, 650, 490},                                              // beyond the screen's corner
        {-1, 0, 5, 0},                                                     // corners on both sides of 0
        {5, -3, 0, 2},         {-30000, 0, 30000, 0}, {-20, -20, -5, -9},  // wholly off screen
        {-32768, 0, 32767, 0},
    };
    EnterGraphics();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " - " << c[2] << "," << c[3]);
        uint16_t size = ImageSize(c[0], c[1], c[2], c[3]);
        // With a size of 0 the buffer is guard bytes alone, and none of them may change.
        std::vector<uint8_t> block(size + 16u, 0xCC);
        GetImage(c[0], c[1], c[2], c[3], block.data());
        for (size_t i = size; i < block.size(); ++i) ASSERT_EQ(block[i], 0xCC) << "byte " << i;
        if (size == 0) continue;
        // The header holds width - 1 and height - 1, low byte first. Adding the 1 in 32 bits lets
        // FF FF stand for 65536.
        uint32_t width = block[0] + 256u * block[1] + 1, height = block[2] + 256u * block[3] + 1;
        EXPECT_EQ(4 * ((width + 7) / 8) * height + 6, size);
        EXPECT_EQ(block[size - 2], 0);
        EXPECT_EQ(block[size - 1], 0);
    }
}

TEST_F(GraphicsTest, GetImageReadsPixelsOffTheScreenAsZero) {
    EnterGraphics();
    // Sets every bit, including the plane memory past the last visible row, which starts at offset
    // 480 * 80 = 38400.
    for (int p = 0; p < PlaneCount; ++p) std::fill(Vga.Planes[p], Vga.Planes[p] + PlaneSize, 0xFF);
    // 636-643: four pixels on screen, four beyond the right edge; the store
    // beyond row 479 must not show either.
    uint8_t block[4 + 4 * 2 + 2];
    ASSERT_EQ(ImageSize(636, 479, 643, 480), sizeof block);
    GetImage(636, 479, 643, 480, block);
    // Pixel 636 is the fifth of its byte, so the four visible pixels move to the high half, F0,
    // and the other four read 0. Row 480 is zero throughout.
    const uint8_t expected[] = {7, 0, 1, 0, 0xF0, 0xF0, 0xF0, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(block, block + sizeof block), std::vector<uint8_t>(expected, expected + 14));
}

// The block holds, bit for bit, the pixels of its rectangle as
// ScreenPixel reads them (0 off the screen), for every alignment of the left
// edge and rectangles that cross each edge of the screen.
TEST_F(GraphicsTest, ReadImageBlockHoldsEveryPixelOfItsRectangle) {
    EnterGraphics();
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int p = 0; p < PlaneCount; ++p) {
        for (int i = 0; i < PlaneSize; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of this kind of generator repeat after short periods, so the byte is
            // taken from bit 16 up.
            Vga.Planes[p][i] = static_cast<uint8_t>(seed >> 16);
        }
    }
    std::vector<std::array<int32_t, 4>> cases;  // left, top, width, height
    // Runs through all eight bit alignments on both sides of the left edge; 21 pixels leave three
    // padding bits in each row.
    for (int32_t left = -9; left <= 9; ++left) cases.push_back({left, 3, 21, 2});
    // The right end moves from 627 to 646, across the edge at 640, while rows 476 to 481 cross the
    // bottom.
    for (int32_t left = 615; left <= 634; ++left) cases.push_back({left, 476, 13, 6});
    cases.push_back({-3, -2, 646, 3});
    cases.push_back({0, 0, 640, 2});
    // Wholly to the right of the screen: every pixel must read 0.
    cases.push_back({700, 10, 9, 1});
    cases.push_back({-100, 100, 33, 1});
    for (const auto& [left, top, width, height] : cases) {
        SCOPED_TRACE(testing::Message() << "left " << left << " top " << top << " width " << width << " height "
                                        << height);
        int32_t bytesPerPlane = (width + 7) / 8;
        std::vector<uint8_t> block(ImageBytes(width, height));
        ASSERT_EQ(ReadImageBlock(left, top, left + width - 1, top + height - 1, block.data()), block.size());
        for (int32_t y = 0; y < height; ++y) {
            for (int plane = 3; plane >= 0; --plane) {
                // After the four header bytes each row stores planes 3, 2, 1, 0. For width 21,
                // three bytes a plane, plane 2 of row 1 starts at 4 + (4 + 1) * 3 = 19.
                const uint8_t* row = block.data() + 4 + (y * 4 + (3 - plane)) * bytesPerPlane;
                // Goes on to the end of the last byte, so the padding bits beyond the width are
                // required to be zero.
                for (int32_t x = 0; x < bytesPerPlane * 8; ++x) {
                    int32_t sx = left + x, sy = top + y;
                    bool on = x < width && sx >= 0 && sx < ScreenWidth && sy >= 0 && sy < ScreenHeight &&
                              (ScreenPixel(sx, sy) >> plane & 1);
                    // Bit 7 of a byte is its leftmost pixel.
                    ASSERT_EQ((row[x / 8] >> (7 - x % 8) & 1) != 0, on)
                        << "plane " << plane << " x " << x << " y " << y;
                }
            }
        }
    }
}

// Collects every visible pixel whose colour is not 0, so one comparison finds both missing and
// stray pixels.
std::set<std::pair<int, int>> LitPixels() {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (ScreenPixel(x, y) != 0) lit.emplace(x, y);
    return lit;
}

TEST_F(GraphicsTest, RectangleIsClippedAtTheScreenEdges) {
    const struct {
        int16_t X1, Y1, X2, Y2;
    } cases[] = {
        {10, 20, 25, 27},    {25, 27, 10, 20},     {-5, -5, 10, 3},      {630, 470, 700, 500},
        {-3, 100, 642, 101}, {600, -10, 600, 900}, {-50, -50, -10, -10}, {0, 0, 639, 479},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " - " << c.X2 << "," << c.Y2);
        ScriptedPowerOn();
        EnterGraphics();
        Rectangle(c.X1, c.Y1, c.X2, c.Y2);
        std::set<std::pair<int, int>> expected;
        int left = std::min(c.X1, c.X2), right = std::max(c.X1, c.X2);
        int top = std::min(c.Y1, c.Y2), bottom = std::max(c.Y1, c.Y2);
        for (int x = left; x <= right; ++x)
            for (int y = top; y <= bottom; ++y) {
                bool edge = x == left || x == right || y == top || y == bottom;
                // Sides off the screen are dropped, not moved to its border: -5,-5 to 10,3 leaves
                // only the right side at x 10 and the bottom at y 3, and a rectangle wholly
                // outside leaves nothing.
                if (edge && x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) expected.emplace(x, y);
            }
        EXPECT_EQ(LitPixels(), expected);
        // The set shows only that a pixel is lit; its colour, 15, is checked here.
        for (const auto& [x, y] : expected) ASSERT_EQ(ScreenPixel(x, y), 15) << x << "," << y;
        // Nothing may land beyond the visible rows either.
        for (int p = 0; p < PlaneCount; ++p)
            for (int offset = ScreenHeight * 80; offset < PlaneSize; ++offset)
                ASSERT_EQ(PlaneByte(p, static_cast<uint16_t>(offset)), 0) << p << ":" << offset;
    }
}

}  // namespace
