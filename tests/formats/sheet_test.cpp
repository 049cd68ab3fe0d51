/*
 * Tests how sheets and 16-colour palettes are read from PNG and PCX bytes. Cases are built in
 * memory and run through ReadPngSheet, ReadSheet or ReadPalette16, which turn pixels into colour
 * numbers 0-15 or pick out a palette. A colour number comes either from the palette index itself
 * or from looking the pixel's colour up in a given palette, exactly or by nearest match, and
 * several cases are laid out so that the two ways give different numbers. Refusals are mostly
 * checked by text that must appear in the message.
 */
#include "formats/sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/palette_match.h"
#include "formats/pcx_image.h"
#include "support/pcx_files.h"
#include "support/png_builder.h"

namespace {

using formats::Palette16;
using formats::ReadPngSheet;
using formats::Rgb;
using formats::StandardVgaPalette;
using png_builder::EncodePng;
using png_builder::PngRecipe;

std::array<uint8_t, 3> Entry(Rgb c) { return {c.R, c.G, c.B}; }

// The 16 VGA colours as RGB samples, colour number i at pixel i.
std::vector<uint16_t> VgaSamples(const std::vector<int>& numbers, bool alpha = false) {
    // Numbers are taken in the order given and may repeat; they must lie in 0-15. Pixel p starts
    // at sample 3 * p, or 4 * p with alpha, which the tests that change single samples count on.
    // {14} gives 0xFF, 0xFF, 0x55.
    std::vector<uint16_t> samples;
    for (int n : numbers) {
        Rgb c = StandardVgaPalette[static_cast<size_t>(n)];
        samples.insert(samples.end(), {c.R, c.G, c.B});
        if (alpha) samples.push_back(255);
    }
    return samples;
}

// A palette of colours unlike the VGA ones, so a sheet that takes the wrong
// palette shows.
Palette16 OddPalette() {
    // Entry 0 is (1,100,250) and entry 15 is (136,145,235). Green stays within 100-145, while VGA
    // channels are 0, 85, 170 or 255, so no entry can equal a VGA colour.
    Palette16 p{};
    for (size_t i = 0; i < 16; ++i)
        p[i] = Rgb{static_cast<uint8_t>(i * 9 + 1), static_cast<uint8_t>(i * 3 + 100), static_cast<uint8_t>(250 - i)};
    return p;
}

// Given is the palette handed to the reader, Palette the one the sheet must carry. They differ
// when a picture is read by index, since the sheet then takes the PLTE. Cases are filled by
// position, so Given is written out although it has a default.
struct SheetCase {
    std::string Name;
    PngRecipe Recipe;
    Palette16 Given = StandardVgaPalette;
    std::vector<uint8_t> Pixels;  // expected colour numbers
    Palette16 Palette;            // expected sheet palette
};

std::vector<SheetCase> SheetCases() {
    std::vector<SheetCase> cases;
    const Palette16 odd = OddPalette();
    {
        // Indexed, entries 0-15: the index is the colour, the PLTE the palette.
        std::vector<std::array<uint8_t, 3>> plte;
        for (Rgb c : odd) plte.push_back(Entry(c));
        std::vector<uint16_t> idx = {15, 3, 0, 9, 12, 6};
        cases.push_back({"indexed 4-bit", {3, 2, 4, 3, idx, plte}, StandardVgaPalette, {15, 3, 0, 9, 12, 6}, odd});
    }
    {
        // A short PLTE: the entries it lacks are black.
        std::vector<std::array<uint8_t, 3>> plte = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
        Palette16 expected{};
        expected[0] = {1, 2, 3};
        expected[1] = {4, 5, 6};
        expected[2] = {7, 8, 9};
        cases.push_back(
            {"indexed, short palette", {3, 1, 8, 3, {2, 1, 0}, plte}, StandardVgaPalette, {2, 1, 0}, expected});
    }
    {
        // An entry past 15: every pixel goes by its colour instead.
        std::vector<std::array<uint8_t, 3>> plte(21, {0, 0, 0});
        // Indices 20, 3 and 0 lead to colours 12, 9 and black, which is 0. The sheet then carries
        // the given palette, not the PLTE its indices pointed into.
        plte[20] = Entry(StandardVgaPalette[12]);
        plte[3] = Entry(StandardVgaPalette[9]);  // index 3 is colour 9 now, not 3
        PngRecipe recipe{3, 1, 8, 3, {20, 3, 0}, plte};
        cases.push_back({"indexed past entry 15, by colour", recipe, StandardVgaPalette, {12, 9, 0}, StandardVgaPalette});
        recipe.PaletteAlpha = std::vector<uint8_t>(21, 255);
        recipe.PaletteAlpha[3] = 0;  // fully transparent: colour 0
        cases.push_back(
            {"indexed past entry 15, transparent entry", recipe, StandardVgaPalette, {12, 0, 0}, StandardVgaPalette});
    }
    cases.push_back({"RGB, all 16 colours",
                     {16, 1, 8, 2, VgaSamples({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
                     StandardVgaPalette,
                     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                     StandardVgaPalette});
    {
        std::vector<uint16_t> samples = VgaSamples({14, 6}, true);
        // #123456 is no VGA colour and would be refused if opaque, so the pixel passes on its
        // alpha alone.
        samples.insert(samples.end(), {0x12, 0x34, 0x56, 0});  // any colour, fully transparent
        cases.push_back({"RGBA, transparent is colour 0",
                         {3, 1, 8, 6, samples},
                         StandardVgaPalette,
                         {14, 6, 0},
                         StandardVgaPalette});
    }
    cases.push_back({"grey, the three greys",
                     {4, 1, 8, 0, {0x55, 0xAA, 0xFF, 0}},
                     StandardVgaPalette,
                     {8, 7, 15, 0},
                     StandardVgaPalette});
    {
        PngRecipe recipe{2, 1, 16, 2, {0xAAAA, 0x5555, 0, 0xFFFF, 0xFFFF, 0x5555}};
        cases.push_back({"RGB 16-bit", recipe, StandardVgaPalette, {6, 14}, StandardVgaPalette});
    }
    {
        PngRecipe recipe{2, 1, 8, 2, {odd[5].R, odd[5].G, odd[5].B, odd[11].R, odd[11].G, odd[11].B}};
        cases.push_back({"RGB against a given palette", recipe, odd, {5, 11}, odd});
    }
    {
        Palette16 twice = StandardVgaPalette;
        twice[3] = twice[9];  // two numbers of one colour: the first wins
        PngRecipe recipe{1, 1, 8, 2, VgaSamples({9})};
        cases.push_back({"a colour twice in the palette", recipe, twice, {3}, twice});
    }
    return cases;
}

TEST(PngSheet, ColourNumbersFollowTheKindOfPicture) {
    for (const SheetCase& c : SheetCases()) {
        SCOPED_TRACE(c.Name);
        auto sheet = ReadPngSheet(EncodePng(c.Recipe), c.Given);
        ASSERT_TRUE(sheet.Ok()) << sheet.Error;
        EXPECT_EQ(sheet.Value.Width, static_cast<int>(c.Recipe.Width));
        EXPECT_EQ(sheet.Value.Height, static_cast<int>(c.Recipe.Height));
        EXPECT_EQ(sheet.Value.Pixels, c.Pixels);
        EXPECT_EQ(sheet.Value.Palette, c.Palette);
    }
}

TEST(PngSheet, RefusalsNameTheColourAndItsFirstPixel) {
    struct Refusal {
        std::string Name;
        PngRecipe Recipe;
        std::vector<std::string> Says;
    };
    std::vector<uint16_t> rgb = VgaSamples({0, 1, 2, 3, 4, 5});
    rgb[3 * 4 + 0] = 0x12;  // pixel 4 of a 3x2 picture: (1,1)
    rgb[3 * 4 + 1] = 0xAB;
    rgb[3 * 4 + 2] = 0xEF;
    rgb[3 * 5 + 0] = 0x01;  // a later one is not the one named
    std::vector<uint16_t> partly = VgaSamples({1, 2}, true);
    // With alpha a pixel has four samples, so 7 is the alpha of pixel 1. Its colour is in the
    // palette; the fault is an alpha that is neither 0 nor 255.
    partly[7] = 128;
    std::vector<std::array<uint8_t, 3>> plte(20, {0, 0, 0});
    plte[19] = {0x80, 0x80, 0x80};
    // Index 19 lies past 15, so that picture goes by colour, and the message gives the entry as
    // well. The last two pictures are one pixel past 640x480, each in one direction, so both
    // limits are tested apart.
    std::vector<Refusal> refusals = {
        {"RGB outside the palette", {3, 2, 8, 2, rgb}, {"#12ABEF", "(1,1)"}},
        {"grey outside the palette", {2, 1, 8, 0, {0, 0x80}}, {"#808080", "(1,0)"}},
        {"partly transparent", {2, 1, 8, 6, partly}, {"(1,0)", "partly transparent", "128"}},
        {"indexed past 15, colour outside", {2, 1, 8, 3, {0, 19}, plte}, {"#808080", "(1,0)", "entry 19"}},
        {"wider than the screen", {641, 2, 8, 0, std::vector<uint16_t>(641 * 2, 0)}, {"641x2", "640x480"}},
        {"taller than the screen", {1, 481, 1, 0, std::vector<uint16_t>(481, 0)}, {"1x481", "640x480"}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.Name);
        auto sheet = ReadPngSheet(EncodePng(r.Recipe));
        ASSERT_FALSE(sheet.Ok());
        for (const std::string& s : r.Says) EXPECT_NE(sheet.Error.find(s), std::string::npos) << sheet.Error;
    }
}

// The largest size allowed must pass, and reading the last pixel, (639,479), shows that the rows
// reach the far corner. The palette goes in after the recipe is made, in the order of the colour
// numbers.
TEST(PngSheet, TakesAWholeScreen) {
    PngRecipe recipe{640, 480, 4, 3, std::vector<uint16_t>(640 * 480, 7), {}};
    for (Rgb c : StandardVgaPalette) recipe.Palette.push_back(Entry(c));
    auto sheet = ReadPngSheet(EncodePng(recipe));
    ASSERT_TRUE(sheet.Ok()) << sheet.Error;
    EXPECT_EQ(sheet.Value.At(639, 479), 7);
}

TEST(ReadSheet, TellsPngFromPcxByContent) {
    // ReadSheet is given no palette here, so the odd one has to come back out of the PCX itself.
    formats::Sheet pcxSheet{2, 1, {4, 11}, OddPalette()};
    auto pcx = formats::WritePcx16(pcxSheet);
    ASSERT_TRUE(pcx.Ok());
    auto fromPcx = formats::ReadSheet(pcx.Value);
    ASSERT_TRUE(fromPcx.Ok()) << fromPcx.Error;
    EXPECT_EQ(fromPcx.Value.Pixels, pcxSheet.Pixels);
    EXPECT_EQ(fromPcx.Value.Palette, pcxSheet.Palette);

    // Drawn in VGA colours, the PNG gives the same numbers 4 and 11. Its colours are not the PCX's
    // odd ones, so only the pixels are compared.
    auto fromPng = formats::ReadSheet(EncodePng({2, 1, 8, 2, VgaSamples({4, 11})}));
    ASSERT_TRUE(fromPng.Ok()) << fromPng.Error;
    EXPECT_EQ(fromPng.Value.Pixels, pcxSheet.Pixels);

    EXPECT_FALSE(formats::ReadSheet(std::vector<uint8_t>{'B', 'M', 0, 0}).Ok());
    EXPECT_FALSE(formats::ReadSheet(std::vector<uint8_t>{}).Ok());
}

// A 1x1 header of that pixel layout, its colour map the test palette.
std::vector<uint8_t> PcxWithHeader(uint8_t bitsPerPixel, uint8_t planes) {
    return pcx_files::Header(1, 1, 0, bitsPerPixel, planes);
}

TEST(ReadPalette16, TakesTheFirstSixteenEntries) {
    const Palette16 header = pcx_files::TestPalette();

    // The header holds a colour map too, the test palette, so a reader that took that one instead
    // of the 256 colours at the end would fail.
    std::vector<uint8_t> eightBit = PcxWithHeader(8, 1);
    eightBit.insert(eightBit.end(), {0xC2, 0x00});  // some picture data
    // The byte 0x0C announces the palette and must stand right before its 3 * 256 = 768 bytes, 769
    // from the end of the file.
    eightBit.push_back(0x0C);
    Palette16 vga256{};
    for (size_t i = 0; i < 256; ++i) {
        // All 256 entries go into the file but just the first 16 into the expectation: entry 0 is
        // (255,0,90), entry 15 is (240,15,85).
        Rgb c{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x5A)};
        if (i < 16) vga256[i] = c;
        eightBit.insert(eightBit.end(), {c.R, c.G, c.B});
    }

    std::vector<std::array<uint8_t, 3>> plte = {{9, 8, 7}, {6, 5, 4}};
    Palette16 shortPng{};
    shortPng[0] = {9, 8, 7};
    shortPng[1] = {6, 5, 4};

    struct PaletteCase {
        std::string Name;
        std::vector<uint8_t> Bytes;
        Palette16 Expected;
    };
    std::vector<PaletteCase> cases = {
        {"16-colour PCX: header colour map", PcxWithHeader(1, 4), header},
        {"8-bit PCX: the palette at its end", eightBit, vga256},
        {"indexed PNG, two entries", EncodePng({1, 1, 1, 3, {1}, plte}), shortPng},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto palette = formats::ReadPalette16(c.Bytes);
        ASSERT_TRUE(palette.Ok()) << palette.Error;
        EXPECT_EQ(palette.Value, c.Expected);
    }
}

TEST(ReadPalette16, RefusesPicturesWithoutOne) {
    std::vector<uint8_t> noMarker = PcxWithHeader(8, 1);
    // The file is long enough for a palette, with 128 bytes of header and 769 more, but the byte
    // in the marker's place is 0x01, not 0x0C. Length alone must not be enough.
    noMarker.resize(128 + 769, 0x01);
    struct Refusal {
        std::string Name;
        std::vector<uint8_t> Bytes;
        std::string Says;
    };
    // Eight bits in three planes is 24-bit colour, which has no palette. The cut PCX starts with
    // 0x0A, the first byte of a PCX file, so it is refused for being shorter than the header and
    // not for its format.
    std::vector<Refusal> refusals = {
        {"RGB PNG", EncodePng({1, 1, 8, 2, {1, 2, 3}}), "without a palette"},
        {"grey PNG", EncodePng({1, 1, 8, 0, {1}}), "grey"},
        {"8-bit PCX, no palette at its end", noMarker, "256-colour palette"},
        {"24-bit PCX", PcxWithHeader(8, 3), "true-colour"},
        {"PCX cut inside its header", std::vector<uint8_t>(100, 0x0A), "128"},
        {"neither", {'G', 'I', 'F'}, "neither"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.Name);
        auto palette = formats::ReadPalette16(r.Bytes);
        ASSERT_FALSE(palette.Ok());
        EXPECT_NE(palette.Error.find(r.Says), std::string::npos) << palette.Error;
    }
}

// The order a common imaging tool might give the 16 colours: entry i holds
// colour Shuffle[i].
constexpr int Shuffle[16] = {15, 3, 9, 0, 12, 6, 1, 14, 8, 2, 11, 5, 7, 13, 4, 10};

// Entries from 16 on get #123456, no VGA colour, so an exact lookup that reached one would fail.
// Fewer than 16 entries cut the shuffle short.
std::vector<std::array<uint8_t, 3>> ShuffledPlte(size_t entries = 16) {
    std::vector<std::array<uint8_t, 3>> plte(entries, {0x12, 0x34, 0x56});
    for (size_t i = 0; i < 16 && i < entries; ++i) plte[i] = Entry(StandardVgaPalette[static_cast<size_t>(Shuffle[i])]);
    return plte;
}

std::vector<uint16_t> Ramp(int count) {
    std::vector<uint16_t> samples;
    for (int i = 0; i < count; ++i) samples.push_back(static_cast<uint16_t>(i));
    return samples;
}

// Colours by colour: every colour type and depth, palettes in any order,
// the artist's own palette, each rule asked for.
TEST(PngSheet, ColoursAreReadByTheirColourUnderEachRule) {
    using formats::ColorRule;
    // Choice is the rule asked for, left empty for the default; Taken is the rule the reader must
    // report it used.
    struct Case {
        std::string Name;
        PngRecipe Recipe;
        formats::ColorChoice Choice;
        Palette16 Given = StandardVgaPalette;
        std::vector<uint8_t> Pixels;  // expected colour numbers
        ColorRule Taken;
    };
    const Palette16 odd = OddPalette();
    std::vector<std::array<uint8_t, 3>> oddPlte;
    for (Rgb c : odd) oddPlte.push_back(Entry(c));
    // Pixel i has index i, and entry i holds colour Shuffle[i], so the table itself is the
    // expected result: pixel 0 gives 15, pixel 1 gives 3.
    std::vector<uint8_t> shuffled(Shuffle, Shuffle + 16);
    std::vector<uint16_t> eightBit = Ramp(16);
    eightBit.push_back(39);  // an entry past 15, a palette colour too
    std::vector<uint8_t> eightBitNumbers = shuffled;
    eightBitNumbers.push_back(7);
    // Entries 16-38 keep #123456 and no pixel uses them, yet the sheet must still be read by exact
    // colour: unused entries do not count.
    auto eightBitPlte = ShuffledPlte(40);
    eightBitPlte[39] = Entry(StandardVgaPalette[7]);
    std::vector<std::array<uint8_t, 3>> twice = ShuffledPlte();
    twice[5] = twice[0];  // white twice: the lower colour number, 15, for both
    // Green 101 lies 1 away from both 102 and 100, so entries 2 and 5 are equally near. White
    // fills the rest to keep them far off.
    Palette16 ties{};
    ties.fill(Rgb{255, 255, 255});
    ties[2] = {0, 102, 0};
    ties[5] = {0, 100, 0};

    // With no rule asked, colours found in the given palette are read exactly, and an indexed
    // picture whose colours are not there goes by index. The given palette decides: shuffled VGA
    // entries are read by index when the odd palette is given. Asking for the index rule on a
    // shuffled palette gives 0, 1, 2 where the exact rule would give 15, 3, 9. Nearest moves
    // (168,0,0) to colour 4 and (3,0,160) to colour 1.
    const std::vector<Case> cases = {
        {"indexed 1-bit, two colours", {4, 1, 1, 3, {0, 1, 1, 0}, {Entry(StandardVgaPalette[14]), Entry(StandardVgaPalette[1])}},
         {}, StandardVgaPalette, {14, 1, 1, 14}, ColorRule::Exact},
        {"indexed 2-bit, four colours out of order", {4, 1, 2, 3, {3, 2, 1, 0}, {Entry(StandardVgaPalette[12]), Entry(StandardVgaPalette[0]), Entry(StandardVgaPalette[10]), Entry(StandardVgaPalette[5])}},
         {}, StandardVgaPalette, {5, 10, 0, 12}, ColorRule::Exact},
        {"indexed 4-bit, the 16 colours shuffled", {16, 1, 4, 3, Ramp(16), ShuffledPlte()}, {}, StandardVgaPalette, shuffled, ColorRule::Exact},
        {"indexed 8-bit, shuffled, an entry past 15", {17, 1, 8, 3, eightBit, eightBitPlte}, {}, StandardVgaPalette, eightBitNumbers, ColorRule::Exact},
        {"indexed, a colour in two entries", {16, 1, 4, 3, Ramp(16), twice}, {}, StandardVgaPalette,
         {15, 3, 9, 0, 12, 15, 1, 14, 8, 2, 11, 5, 7, 13, 4, 10}, ColorRule::Exact},
        {"indexed, the artist's own palette: by index", {3, 1, 4, 3, {2, 9, 15}, oddPlte}, {}, StandardVgaPalette, {2, 9, 15}, ColorRule::Index},
        {"indexed, own palette matching --palette", {3, 1, 4, 3, {2, 9, 15}, ShuffledPlte()}, {}, odd, {2, 9, 15}, ColorRule::Index},
        {"--colors index on a shuffled palette", {3, 1, 4, 3, {0, 1, 2}, ShuffledPlte()}, {ColorRule::Index}, StandardVgaPalette, {0, 1, 2}, ColorRule::Index},
        {"RGB", {3, 1, 8, 2, VgaSamples({14, 6, 9})}, {}, StandardVgaPalette, {14, 6, 9}, ColorRule::Exact},
        {"RGBA, transparent is 0", {2, 1, 8, 6, {0xFF, 0xFF, 0x55, 255, 9, 9, 9, 0}}, {}, StandardVgaPalette, {14, 0}, ColorRule::Exact},
        {"grey 2-bit", {4, 1, 2, 0, {0, 1, 2, 3}}, {}, StandardVgaPalette, {0, 8, 7, 15}, ColorRule::Exact},
        {"grey with alpha", {2, 1, 8, 4, {0xAA, 255, 0x55, 0}}, {}, StandardVgaPalette, {7, 0}, ColorRule::Exact},
        {"nearest: off by a few", {3, 1, 8, 2, {168, 0, 0, 0x55, 0x57, 0xFD, 0xAA, 0xAA, 0xAA}}, {ColorRule::Nearest}, StandardVgaPalette, {4, 9, 7}, ColorRule::Nearest},
        {"nearest: an indexed sheet's entries", {2, 1, 8, 3, {0, 1}, {{250, 250, 250}, {3, 0, 160}}}, {ColorRule::Nearest}, StandardVgaPalette, {15, 1}, ColorRule::Nearest},
        {"nearest: a tie goes to the lower number", {1, 1, 8, 2, {0, 101, 0}}, {ColorRule::Nearest}, ties, {2}, ColorRule::Nearest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        formats::ColorReading reading;
        auto sheet = ReadPngSheet(EncodePng(c.Recipe), c.Given, c.Choice, &reading);
        ASSERT_TRUE(sheet.Ok()) << sheet.Error;
        EXPECT_EQ(sheet.Value.Pixels, c.Pixels);
        EXPECT_EQ(reading.Taken, c.Taken);
    }
}

TEST(PngSheet, NearestSaysHowManyPixelsMovedAndDithersOnlyWhenAsked) {
    // Two pixels a little off (the first further), one exact.
    PngRecipe offByAFew{3, 1, 8, 2, {160, 0, 0, 0x55, 0x57, 0xFD, 0xAA, 0xAA, 0xAA}};
    formats::ColorReading reading;
    auto sheet = ReadPngSheet(EncodePng(offByAFew), StandardVgaPalette, {formats::ColorRule::Nearest}, &reading);
    ASSERT_TRUE(sheet.Ok()) << sheet.Error;
    // The third pixel is exactly colour 7, so it counts in Pixels but not in Moved.
    EXPECT_EQ(reading.Nearest.Moved, 2u);
    EXPECT_EQ(reading.Nearest.Pixels, 3u);
    EXPECT_EQ(sheet.Value.Pixels, (std::vector<uint8_t>{4, 9, 7}));
    // Red 160 is 10 short of 170, while the second pixel is off by 2 in green and 2 in blue, so
    // the first is the worst. The distance is a floating-point value, hence the small tolerance.
    EXPECT_EQ(reading.Nearest.WorstFrom, (Rgb{160, 0, 0}));
    EXPECT_EQ(reading.Nearest.WorstTo, StandardVgaPalette[4]);
    EXPECT_NEAR(reading.Nearest.WorstDistance, formats::RedmeanDistance({160, 0, 0}, {170, 0, 0}), 1e-9);

    // A flat mid grey between colours 8 and 7: one colour plain, both mixed
    // when dithered.
    PngRecipe grey{16, 16, 8, 0, std::vector<uint16_t>(256, 0x80)};
    // 0x80 is 128, which is 42 from colour 7 at 170 and 43 from colour 8 at 85, so without
    // dithering the whole picture becomes 7.
    auto plain = ReadPngSheet(EncodePng(grey), StandardVgaPalette, {formats::ColorRule::Nearest, false});
    auto dithered = ReadPngSheet(EncodePng(grey), StandardVgaPalette, {formats::ColorRule::Nearest, true});
    ASSERT_TRUE(plain.Ok() && dithered.Ok());
    EXPECT_EQ(plain.Value.Pixels, std::vector<uint8_t>(256, 7));
    size_t sevens = 0, eights = 0;
    for (uint8_t n : dithered.Value.Pixels) {
        sevens += n == 7;
        eights += n == 8;
    }
    // Dithering must mix these two colours and no others, so they add up to all 256 pixels. The
    // floor of a quarter, 64, for each leaves room for how the pattern falls.
    EXPECT_EQ(sevens + eights, 256u);
    EXPECT_GT(sevens, 64u);
    EXPECT_GT(eights, 64u);
}

TEST(PngSheet, AnOffPaletteColourIsRefusedWithAWayForward) {
    std::vector<uint16_t> samples = VgaSamples({1, 1, 4, 4});
    // Pixel 0 becomes (168,0,170), 2 short in red of colour 5. Pixel 2, from sample 6, becomes
    // (168,0,0). Pixels 1 and 3 stay exact, hence 2 of 4 off the palette, with the first one
    // named.
    samples[0] = 168;  // (0,0): #A800AA, was colour 5's #AA00AA
    samples[1] = 0;
    samples[2] = 170;
    samples[6] = 168;  // (2,0): #A80000
    struct Refusal {
        std::string Name;
        PngRecipe Recipe;
        formats::ColorChoice Choice;
        std::vector<std::string> Says;
    };
    // In the exact case entry 0 fails while entry 1 is VGA colour 1, so 1 of 2 pixels is counted.
    // An RGB picture has no indices, so the index rule cannot apply to it. In the last case index
    // 3 passes and 16 is one past the highest colour number, so pixel (1,0) is named.
    const std::vector<Refusal> refusals = {
        {"RGB a few off", {4, 1, 8, 2, samples}, {},
         {"pixel (0,0) has the colour #A800AA", "the nearest is 5, #AA00AA", "2 of 4 pixels are off the palette",
          "--colors nearest"}},
        {"the artist's palette, exact asked", {2, 1, 4, 3, {0, 1}, {{1, 2, 3}, {0, 0, 0xAA}}}, {formats::ColorRule::Exact},
         {"pixel (0,0) has the colour #010203 (palette entry 0)", "the nearest is 0, #000000", "1 of 2 pixels"}},
        {"index asked of an RGB sheet", {1, 1, 8, 2, VgaSamples({3})}, {formats::ColorRule::Index}, {"no entries to read by index"}},
        {"index asked, an entry past 15", {2, 1, 8, 3, {3, 16}, ShuffledPlte(17)}, {formats::ColorRule::Index},
         {"pixel (1,0) uses palette entry 16", "0-15"}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.Name);
        auto sheet = ReadPngSheet(EncodePng(r.Recipe), StandardVgaPalette, r.Choice);
        ASSERT_FALSE(sheet.Ok());
        for (const std::string& text : r.Says) EXPECT_NE(sheet.Error.find(text), std::string::npos) << sheet.Error;
    }
}

}  // namespace
