// The PCX layout every reader and writer shares: the run tokenizer at the
// edges of the coding and of the data, the run writer against it, and the
// header fields at their offsets.
#include "formats/pcx_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/pcx_files.h"

namespace {

using formats::NextPcxRun;
using formats::PcxRun;

struct Token {
    int Value, Count;
    bool Complete;
    friend bool operator==(const Token&, const Token&) = default;
};

std::string Show(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& t : tokens)
        text += "(" + std::to_string(t.Value) + " x" + std::to_string(t.Count) + (t.Complete ? ")" : " dangling)");
    return text;
}

// Every run of the data; each call reads only below the end (the data is a
// vector of exactly its size, so the sanitizer sees a read past it).
std::vector<Token> Runs(const std::vector<uint8_t>& data) {
    std::vector<Token> tokens;
    size_t at = 0;
    while (at < data.size()) {
        size_t before = at;
        PcxRun run = NextPcxRun(data.data(), data.size(), at);
        EXPECT_GT(at, before);
        EXPECT_LE(at, data.size());
        tokens.push_back({run.Value, run.Count, run.Complete});
    }
    return tokens;
}

TEST(PcxRuns, TheTokenizerAtTheEdgesOfTheCoding) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Data;
        std::vector<Token> Want;
    };
    const Case cases[] = {
        {"the highest literal, BFh", {0xBF}, {{0xBF, 1, true}}},
        {"a run of nothing, C0h", {0xC0, 0x55, 0x01}, {{0x55, 0, true}, {0x01, 1, true}}},
        {"a run of one of C0h, as writers code it", {0xC1, 0xC0}, {{0xC0, 1, true}}},
        {"the longest run, FFh", {0xFF, 0x00}, {{0x00, 63, true}}},
        {"a count byte's value may look like a count", {0xC3, 0xFF, 0xC2, 0xC1}, {{0xFF, 3, true}, {0xC1, 2, true}}},
        {"a count byte that ends the data", {0x07, 0xC5}, {{0x07, 1, true}, {0, 5, false}}},
        {"a lone count byte of nothing", {0xC0}, {{0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Token> got = Runs(c.Data);
        EXPECT_EQ(got, c.Want) << Show(got);
    }
}

TEST(PcxRuns, TheWriterCodesWhatTheTokenizerReadsBack) {
    std::vector<uint8_t> out;
    formats::AppendPcxRun(out, 0x3F, 1);
    formats::AppendPcxRun(out, 0xC0, 1);
    formats::AppendPcxRun(out, 0x00, 63);
    EXPECT_EQ(Hex(out), "3F C1 C0 FF 00");

    for (int value = 0; value < 256; ++value)
        for (int count : {1, 2, 62, 63}) {
            std::vector<uint8_t> coded;
            formats::AppendPcxRun(coded, static_cast<uint8_t>(value), count);
            ASSERT_EQ(Runs(coded), (std::vector<Token>{{value, count, true}})) << value << " x" << count;
        }
}

TEST(PcxHeader, FieldsAtTheirOffsets) {
    std::vector<uint8_t> bytes = pcx_files::Header(300, 200, 0x1234);
    bytes[12] = 0x48;  // 72 dpi
    bytes[68] = 2;     // grey
    bytes[70] = 0x80;  // a screen 640 wide
    bytes[71] = 0x02;
    bytes[127] = 0x5A;
    const formats::PcxHeader h = formats::ParsePcxHeader(std::span<const uint8_t, 128>(bytes.data(), 128));
    EXPECT_EQ(h.Manufacturer, 0x0A);
    EXPECT_EQ(h.Version, 5);
    EXPECT_EQ(h.Encoding, 1);
    EXPECT_EQ(h.BitsPerPixel, 1);
    EXPECT_EQ(h.XMin, 0);
    EXPECT_EQ(h.XMax, 299);
    EXPECT_EQ(h.YMax, 199);
    EXPECT_EQ(h.HorizontalDpi, 72);
    EXPECT_EQ(h.Planes, 4);
    EXPECT_EQ(h.BytesPerLine, 0x1234);
    EXPECT_EQ(h.PaletteInfo, 2);
    EXPECT_EQ(h.ScreenWidth, 640);
    EXPECT_EQ(h.Filler[sizeof h.Filler - 1], 0x5A);
    EXPECT_EQ(formats::PcxPalette(h), pcx_files::TestPalette());
}

}  // namespace
