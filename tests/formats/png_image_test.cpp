/*
 * Tests the PNG reader and the indexed PNG writer on pictures built in memory. EncodePng turns a
 * recipe into file bytes, ReadPng decodes them, and the result is compared with values listed by
 * hand or taken from the recipe. For damage, SplitChunks and JoinChunks let a test alter a chunk
 * and put the file together again, while cuts and flipped bits are made on the raw bytes. Recipes
 * are filled by position: width, height, bit depth, colour type, samples, palette. The writer is
 * checked by reading its output back, so those tests rest on ReadPng.
 */
#include "formats/png_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_builder.h"

namespace {

using formats::PngReadResult;
using formats::ReadPng;
using formats::Rgb;
using png_builder::EncodePng;
using png_builder::PngRecipe;

// A picture of each kind the decoder meets, and what it must give: palette
// indices for an indexed one, RGBA for the rest. Widths are chosen so packed
// rows end inside a byte.
struct KindCase {
    std::string Name;
    PngRecipe Recipe;
    std::vector<uint8_t> Indices;  // expected, when indexed
    std::vector<uint8_t> Rgba;     // expected, when not
};

// For the sizes used here all entries differ, so a shifted or swapped one shows. Values wrap at
// 256: entry 20 has blue 20 * 13 + 5 = 265, stored as 9.
std::vector<std::array<uint8_t, 3>> Ramp(int entries) {
    std::vector<std::array<uint8_t, 3>> palette;
    for (int i = 0; i < entries; ++i)
        palette.push_back(
            {static_cast<uint8_t>(i * 11 + 1), static_cast<uint8_t>(200 - i * 7), static_cast<uint8_t>(i * 13 + 5)});
    return palette;
}

std::vector<uint16_t> Wide(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

std::vector<KindCase> KindCases() {
    std::vector<KindCase> cases;
    {
        // Nine 1-bit pixels need two bytes a row, the second holding a single bit. A reader that
        // ran rows together without the padding would get the second row wrong.
        std::vector<uint8_t> idx = {1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1};
        cases.push_back({"indexed 1-bit 9 wide", {9, 2, 1, 3, Wide(idx), Ramp(2)}, idx, {}});
    }
    {
        std::vector<uint8_t> idx = {3, 2, 1, 0, 3, 0, 1, 2, 3, 1, 2, 2, 0, 3, 1};
        cases.push_back({"indexed 2-bit 5 wide", {5, 3, 2, 3, Wide(idx), Ramp(4)}, idx, {}});
    }
    {
        std::vector<uint8_t> idx = {15, 0, 7, 8, 1, 14, 2, 13, 3, 12, 4, 11, 5, 10, 6};
        cases.push_back({"indexed 4-bit 5 wide", {5, 3, 4, 3, Wide(idx), Ramp(16)}, idx, {}});
    }
    {
        std::vector<uint8_t> idx = {20, 0, 19, 5, 1, 18};
        cases.push_back({"indexed 8-bit past entry 15", {3, 2, 8, 3, Wide(idx), Ramp(21)}, idx, {}});
    }
    {
        std::vector<uint8_t> idx = {0, 1, 2, 1};
        // The alpha belongs to the palette entries: pixels stay plain indices, and alphas 0, 128
        // and 255 are expected beside the palette.
        PngRecipe recipe{2, 2, 8, 3, Wide(idx), Ramp(3)};
        recipe.PaletteAlpha = {0, 128};  // entry 2 has none: opaque
        cases.push_back({"indexed with tRNS", recipe, idx, {}});
    }
    cases.push_back(
        {"grey 1-bit", {3, 1, 1, 0, {1, 0, 1}}, {}, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}});
    cases.push_back({"grey 8-bit", {2, 1, 8, 0, {0x55, 0xAA}}, {}, {0x55, 0x55, 0x55, 255, 0xAA, 0xAA, 0xAA, 255}});
    // The low byte differs from the high one, so a swapped byte order shows.
    cases.push_back(
        {"grey 16-bit", {2, 1, 16, 0, {0xAA37, 0x5502}}, {}, {0xAA, 0xAA, 0xAA, 255, 0x55, 0x55, 0x55, 255}});
    {
        // The key makes matching samples transparent but keeps their grey in the output; 0x10 does
        // not match and stays opaque.
        PngRecipe recipe{3, 1, 8, 0, {0x55, 0x10, 0x55}};
        recipe.ColorKey = true;
        recipe.KeyGrey = 0x55;
        cases.push_back({"grey 8-bit with colour key",
                         recipe,
                         {},
                         {0x55, 0x55, 0x55, 0, 0x10, 0x10, 0x10, 255, 0x55, 0x55, 0x55, 0}});
    }
    cases.push_back(
        {"grey and alpha", {2, 1, 8, 4, {0xFF, 0, 0x22, 255}}, {}, {0xFF, 0xFF, 0xFF, 0, 0x22, 0x22, 0x22, 255}});
    cases.push_back({"RGB 8-bit",
                     {2, 1, 8, 2, {0xAA, 0x55, 0x00, 0x01, 0x02, 0x03}},
                     {},
                     {0xAA, 0x55, 0x00, 255, 0x01, 0x02, 0x03, 255}});
    {
        // A key matches a whole colour, not single channels: the second pixel shares blue 0xFF
        // with it yet stays opaque.
        PngRecipe recipe{2, 1, 8, 2, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF}};
        recipe.ColorKey = true;
        recipe.KeyRed = 0xFF;
        recipe.KeyBlue = 0xFF;
        cases.push_back({"RGB with colour key", recipe, {}, {0xFF, 0x00, 0xFF, 0, 0x00, 0xFF, 0xFF, 255}});
    }
    // Samples of 16 bits are cut to their high byte, not scaled and rounded: 0xAA01 must give
    // 0xAA, where 43521 / 257 = 169.3 would round to 0xA9.
    cases.push_back({"RGB 16-bit", {1, 1, 16, 2, {0xAA01, 0x5580, 0xFFFE}}, {}, {0xAA, 0x55, 0xFF, 255}});
    cases.push_back({"RGBA with transparent pixels",
                     {3, 1, 8, 6, {1, 2, 3, 0, 0xAA, 0, 0, 255, 9, 9, 9, 0}},
                     {},
                     {1, 2, 3, 0, 0xAA, 0, 0, 255, 9, 9, 9, 0}});
    cases.push_back({"RGBA 16-bit", {1, 1, 16, 6, {0x5501, 0xAA02, 0xFF03, 0xFFFF}}, {}, {0x55, 0xAA, 0xFF, 255}});
    return cases;
}

TEST(ReadPng, DecodesEveryKind) {
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.Name);
        PngReadResult result = ReadPng(EncodePng(c.Recipe));
        // A failed ASSERT ends the whole test and skips the remaining cases; a failed EXPECT lets
        // them run.
        ASSERT_TRUE(result.Ok()) << result.Error;
        EXPECT_EQ(result.Image.Width, static_cast<int>(c.Recipe.Width));
        EXPECT_EQ(result.Image.Height, static_cast<int>(c.Recipe.Height));
        EXPECT_EQ(result.Image.BitDepth, c.Recipe.BitDepth);
        EXPECT_EQ(result.Image.Indexed, c.Recipe.ColorType == SPNG_COLOR_TYPE_INDEXED);
        // Both lists are compared for each kind. The one that does not apply is empty in the case,
        // so a reader that filled both would fail.
        EXPECT_EQ(result.Image.Indices, c.Indices);
        EXPECT_EQ(result.Image.Rgba, c.Rgba);
        if (result.Image.Indexed) {
            ASSERT_EQ(result.Image.Palette.size(), c.Recipe.Palette.size());
            for (size_t i = 0; i < c.Recipe.Palette.size(); ++i)
                EXPECT_EQ(result.Image.Palette[i],
                          (Rgb{c.Recipe.Palette[i][0], c.Recipe.Palette[i][1], c.Recipe.Palette[i][2]}));
            // Entries tRNS leaves out are opaque.
            std::vector<uint8_t> alpha = c.Recipe.PaletteAlpha;
            // The list {0, 128} over 3 entries grows to {0, 128, 255}; an empty one becomes 255
            // throughout.
            alpha.resize(c.Recipe.Palette.size(), 255);
            EXPECT_EQ(result.Image.Alpha, alpha);
        }
    }
}

TEST(ReadPng, DecodesAnInterlacedIndexedPicture) {
    std::vector<uint16_t> idx;
    // 7 and 16 share no factor, so the values run through all 16 indices before repeating, and the
    // pixel below, 11 further on, differs by 77 % 16 = 13. That makes a pixel misplaced by the
    // interlace passes likely to show.
    for (int i = 0; i < 11 * 9; ++i) idx.push_back(static_cast<uint16_t>((i * 7) % 16));
    PngRecipe recipe{11, 9, 4, 3, idx, Ramp(16)};
    recipe.Interlace = 1;
    PngReadResult result = ReadPng(EncodePng(recipe));
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(result.Image.Indices, std::vector<uint8_t>(idx.begin(), idx.end()));
}

// A refusal for size still reports the width and names the size in its message, but leaves the
// pixels empty. 641 is one more than a width that passes by default.
TEST(ReadPng, RefusesAPictureLargerThanTheLimitsBeforeDecodingIt) {
    PngRecipe recipe{641, 1, 8, 0, std::vector<uint16_t>(641, 0)};
    PngReadResult result = ReadPng(EncodePng(recipe));
    EXPECT_TRUE(result.TooLarge);
    EXPECT_EQ(result.Image.Width, 641);
    EXPECT_NE(result.Error.find("641x1"), std::string::npos) << result.Error;
    EXPECT_TRUE(result.Image.Rgba.empty());

    // The bounds are inclusive: the same bytes pass when the limits are exactly the picture's
    // size.
    EXPECT_TRUE(ReadPng(EncodePng(recipe), formats::PngLimits{641, 1}).Ok());

    // A header that claims a huge picture over a few bytes of data: refused
    // from the header alone, nothing allocated for it.
    auto chunks = png_builder::SplitChunks(EncodePng({1, 1, 8, 0, {0}}));
    // IHDR data opens with the width, four bytes, high byte first. Byte 2 is already 0 in a width
    // of 1, so 00 10 00 00 gives 1048576.
    chunks[0].Data[0] = 0x00;
    chunks[0].Data[1] = 0x10;  // width 1 << 20
    chunks[0].Data[3] = 0x00;
    PngReadResult huge = ReadPng(png_builder::JoinChunks(chunks));
    EXPECT_TRUE(huge.TooLarge);
    EXPECT_EQ(huge.Image.Width, 1 << 20);
}

// Damaged files: each refused with a message, none crashes (the sanitizer
// build runs these too).
TEST(ReadPng, RefusesDamagedData) {
    const std::vector<uint8_t> good = EncodePng({4, 4, 4, 3, std::vector<uint16_t>(16, 3), Ramp(16)});
    auto chunks = png_builder::SplitChunks(good);
    ASSERT_EQ(chunks.front().Type, "IHDR");

    struct Damage {
        std::string Name;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Damage> damages;
    damages.push_back({"empty", {}});
    damages.push_back({"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}});
    damages.push_back({"signature only", {good.begin(), good.begin() + 8}});
    // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13, CRC 4. Offset 20 falls
    // inside the data, just after the width.
    damages.push_back({"cut inside IHDR", {good.begin(), good.begin() + 20}});
    // 33 bytes reach the end of IHDR; PLTE adds 12 for length, type and CRC and 16 * 3 = 48 for
    // its entries, so the file stops at offset 93.
    damages.push_back({"cut before the data", {good.begin(), good.begin() + 33 + 12 + 48}});
    // The 12 bytes of IEND and the 4 of the data's CRC, and one more: the
    // compressed stream lacks its end.
    damages.push_back({"cut inside the data", {good.begin(), good.end() - 17}});
    {
        std::vector<uint8_t> bad = good;
        bad[20] ^= 0x40;  // inside IHDR: its CRC no longer fits
        damages.push_back({"IHDR checksum wrong", bad});
    }
    {
        auto c = chunks;
        // The low four bits of a zlib stream's first byte name its method, 8 for deflate; 0xFF has
        // 15 there. The chunk keeps its length, so only its content is at fault.
        for (auto& chunk : c)
            if (chunk.Type == "IDAT") std::fill(chunk.Data.begin(), chunk.Data.end(), 0xFF);
        damages.push_back({"data not deflate", png_builder::JoinChunks(c)});
    }
    {
        std::vector<png_builder::Chunk> c;
        for (auto& chunk : chunks)
            if (chunk.Type != "PLTE") c.push_back(chunk);
        damages.push_back({"indexed without PLTE", png_builder::JoinChunks(c)});
    }
    {
        auto c = chunks;
        c[0].Data[0] = c[0].Data[1] = c[0].Data[2] = c[0].Data[3] = 0;
        damages.push_back({"width 0", png_builder::JoinChunks(c)});
    }
    {
        auto c = chunks;
        // The depth follows the two four-byte dimensions, hence offset 8. PNG knows depths 1, 2,
        // 4, 8 and 16.
        c[0].Data[8] = 3;  // bit depth 3
        damages.push_back({"bit depth 3", png_builder::JoinChunks(c)});
    }
    {
        // Indices up to 3 against a palette of 2 entries.
        auto c = png_builder::SplitChunks(EncodePng({2, 1, 8, 3, {0, 3}, Ramp(4)}));
        // Six bytes are two entries of three, 0 and 1, so the pixel with index 3 has no colour.
        for (auto& chunk : c)
            if (chunk.Type == "PLTE") chunk.Data.resize(6);
        damages.push_back({"index past the palette", png_builder::JoinChunks(c)});
    }

    for (const Damage& d : damages) {
        SCOPED_TRACE(d.Name);
        PngReadResult result = ReadPng(d.Bytes);
        EXPECT_FALSE(result.Ok());
        EXPECT_FALSE(result.Error.empty());
        EXPECT_TRUE(result.Image.Indices.empty() && result.Image.Rgba.empty());
    }
}

// Damage the library alone lets through or cannot place: the CRC of the
// last data chunk or of IEND, no IEND, a chunk cut short, a palette's CRC.
// Each refusal names the chunk and the fault.
TEST(ReadPng, EveryChunkIsWholeWithItsCrcUpToIend) {
    const std::vector<uint8_t> good = EncodePng({4, 4, 4, 3, std::vector<uint16_t>(16, 3), Ramp(16)});
    // The undamaged file must read first, so that each refusal below can be put down to its
    // damage.
    ASSERT_TRUE(ReadPng(good).Ok());
    const auto chunks = png_builder::SplitChunks(good);
    // Where each chunk starts, and the bytes of its CRC.
    auto startOf = [&](const std::string& type) {
        size_t at = 8;
        for (const auto& chunk : chunks) {
            if (chunk.Type == type) return at;
            // A chunk takes 4 bytes of length, 4 of type, its data and 4 of CRC. PLTE starts at 8
            // + 12 + 13 = 33 and IDAT at 33 + 12 + 48 = 93.
            at += 12 + chunk.Data.size();
        }
        return size_t{0};
    };
    auto crcWrong = [&](const std::string& type) {
        // Flips one bit in the first CRC byte, which lies 8 bytes plus the data past the chunk's
        // start. The data stays intact, so only the checksum gives the damage away. This suits a
        // type that occurs once, since startOf finds the first.
        std::vector<uint8_t> bad = good;
        size_t at = startOf(type);
        for (const auto& chunk : chunks)
            if (chunk.Type == type) bad[at + 8 + chunk.Data.size()] ^= 0x01;
        return bad;
    };
    const size_t iend = startOf("IEND");
    // Says is a part of the message that must appear, offset included. Cutting 2 bytes off leaves
    // IEND's type readable, so it can be named; 3 bytes past its start not even the length field
    // is whole, so only the offset can be given.
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::string Says;
    } cases[] = {
        {"IDAT's CRC wrong", crcWrong("IDAT"), "chunk IDAT at offset " + std::to_string(startOf("IDAT")) + ": its CRC is wrong"},
        {"IEND's CRC wrong", crcWrong("IEND"), "chunk IEND at offset " + std::to_string(iend) + ": its CRC is wrong"},
        {"PLTE's CRC wrong", crcWrong("PLTE"), "chunk PLTE at offset " + std::to_string(startOf("PLTE")) + ": its CRC is wrong"},
        {"no IEND", {good.begin(), good.begin() + static_cast<ptrdiff_t>(iend)}, "no IEND chunk"},
        {"cut inside IEND", {good.begin(), good.end() - 2}, "chunk IEND at offset " + std::to_string(iend) + ": cut short"},
        {"cut between chunks", {good.begin(), good.begin() + static_cast<ptrdiff_t>(iend) + 3}, "cut short at offset " + std::to_string(iend)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PngReadResult result = ReadPng(c.Bytes);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.Error.find(c.Says), std::string::npos) << result.Error;
        EXPECT_TRUE(result.Image.Indices.empty() && result.Image.Rgba.empty());
    }
}

TEST(WritePngIndexed, ReadsBackToTheSamePixelsAndPalette) {
    formats::Palette16 palette{};
    for (size_t i = 0; i < 16; ++i)
        palette[i] = Rgb{static_cast<uint8_t>(i * 16 + 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 5)};
    struct Size {
        int Width, Height;
    };
    for (int depth : {4, 8}) {
        // At 4 bits the odd widths 1, 3 and 17 leave half a byte over at the end of a row.
        for (Size size : {Size{1, 1}, Size{3, 2}, Size{17, 5}, Size{640, 3}}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height));
            std::vector<uint8_t> pixels;
            // The i / 7 term keeps the pattern from repeating every 16 pixels: pixel 16 gets (80 +
            // 2) % 16 = 2 where pixel 0 got 0. Without it, rows of 640 would all be alike and a
            // mixed-up row would pass.
            for (int i = 0; i < size.Width * size.Height; ++i)
                pixels.push_back(static_cast<uint8_t>((i * 5 + i / 7) % 16));
            auto png = formats::WritePngIndexed(size.Width, size.Height, pixels, palette, depth);
            ASSERT_TRUE(png.Ok()) << png.Error;
            PngReadResult back = ReadPng(png.Value);
            ASSERT_TRUE(back.Ok()) << back.Error;
            EXPECT_TRUE(back.Image.Indexed);
            EXPECT_EQ(back.Image.BitDepth, depth);
            EXPECT_EQ(back.Image.Indices, pixels);
            // All 16 entries must be written, even when the picture uses just one, as at 1x1.
            EXPECT_EQ(back.Image.Palette, std::vector<Rgb>(palette.begin(), palette.end()));
        }
    }
}

// Refused are an index past 15, three pixels for a 2x2 picture, an empty picture and a depth of 2.
// The pixel vector carries no shape of its own, so its length has to equal width times height.
TEST(WritePngIndexed, RefusesWhatIsNoSheet) {
    const formats::Palette16& palette = formats::StandardVgaPalette;
    EXPECT_FALSE(formats::WritePngIndexed(2, 1, std::vector<uint8_t>{0, 16}, palette).Ok());
    EXPECT_FALSE(formats::WritePngIndexed(2, 2, std::vector<uint8_t>{0, 1, 2}, palette).Ok());
    EXPECT_FALSE(formats::WritePngIndexed(0, 0, std::vector<uint8_t>{}, palette).Ok());
    EXPECT_FALSE(formats::WritePngIndexed(1, 1, std::vector<uint8_t>{0}, palette, 2).Ok());
}

}  // namespace
