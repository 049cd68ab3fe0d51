// PutImage: an image block back on the screen, at any alignment, clipped.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "support/conversion_fixture.h"

namespace {

using conversion_fixture::PaintPixel;

std::vector<uint8_t> Grab(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> block(ImageSize(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                         static_cast<int16_t>(y2)));
    GetImage(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
             block.data());
    return block;
}

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x * 5 + y * 3 + x * y) % 16); }

struct PutImageTest : ::testing::Test {
    void SetUp() override {
        ScriptedPowerOn();
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
    }
};

// A 13x5 block (two plane bytes a line, the last one partly used) put at
// places of every alignment, on a screen of colour 9 so that a pixel written
// beside the block shows.
TEST_F(PutImageTest, PutsTheGrabbedPixelsBackAndNothingBeside) {
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) PaintPixel(x, y, Pattern(x, y));
    const std::vector<uint8_t> block = Grab(0, 0, 12, 4);
    struct Place {
        int X, Y;
    };
    const Place places[] = {{100, 50}, {101, 51}, {107, 60}, {-5, 70}, {633, 80}, {200, 477}, {300, -3}};
    for (const Place& place : places) {
        SCOPED_TRACE("at " + std::to_string(place.X) + "," + std::to_string(place.Y));
        for (int y = place.Y - 2; y < place.Y + 7; ++y)
            for (int x = place.X - 9; x < place.X + 22; ++x)
                if (x >= 0 && y >= 0 && x < ScreenWidth && y < ScreenHeight) PaintPixel(x, y, 9);
        PutImage(place.X, place.Y, block.data(), block.size());
        for (int y = place.Y - 2; y < place.Y + 7; ++y) {
            for (int x = place.X - 9; x < place.X + 22; ++x) {
                if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) continue;
                bool inside = x >= place.X && x < place.X + 13 && y >= place.Y && y < place.Y + 5;
                ASSERT_EQ(ScreenPixel(x, y), inside ? Pattern(x - place.X, y - place.Y) : 9)
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(PutImageTest, ABlockWhoseSizeWordsDisagreeDrawsNothing) {
    std::vector<uint8_t> block = Grab(0, 0, 15, 1);
    block[0] = 200;  // a width the bytes do not hold
    uint32_t changes = Vga.ChangeCount;
    PutImage(10, 10, block.data(), block.size());
    PutImage(10, 10, block.data(), 3);
    EXPECT_EQ(Vga.ChangeCount, changes);
}

TEST(PutImage, OutsideGraphicsModeStopsLikeTheOtherOperations) {
    ScriptedPowerOn();
    uint8_t block[10] = {};
    EXPECT_EQ(RunScripted([&] { PutImage(0, 0, block, sizeof block); }), 1);
}

}  // namespace
