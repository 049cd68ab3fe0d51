// make_tvr info: the layout worked out, the frames told exactly, malformed
// files refused with the offset where they stop making sense.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/info.h"
#include "support/screen_grid.h"
#include "support/tvr_builder.h"

namespace {

using tvr_builder::EncodeAnimationFile;
using tvr_builder::EncodeImageBlock;
using tvr_builder::Frame;

// Builds an image block with no position words. The factor 7 has no common divisor with 16, so any
// 16 consecutive pixels run through all 16 colours; seed shifts the sequence, so a 1x1 block holds
// just colour seed % 16.
std::vector<uint8_t> Block(int width, int height, uint8_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + seed) % 16);
    return EncodeImageBlock(pixels, width, height);
}

// Goes through a real file, overwriting a.tvr in the current directory, so callers hold a
// ScratchDirectory first. With a null layout the optional stays empty and the reader chooses the
// layout itself; a name forces that one.
formats::Result<AnimationInput> Read(const std::vector<uint8_t>& bytes, const char* layout = nullptr) {
    WriteWholeFile("a.tvr", bytes);
    std::optional<formats::AnimationLayout> only;
    if (layout) only = formats::LayoutFromName(layout);
    return ReadAnimationInput("a.tvr", only);
}

// Compares parsed JSON, so key order and white space don't matter here; the exact text is pinned
// in EachLayoutToldExactly.
TEST(Info, SampleAnimationAsJson) {
    formats::Result<AnimationInput> input = ReadAnimationInput(SAMPLE_ANIMATION, std::nullopt);
    ASSERT_TRUE(input) << input.Error;
    nlohmann::json json = nlohmann::json::parse(InfoJson(input.Value));
    nlohmann::json expected = {{"layout", "all"}, {"header", {{"frames", 8}, {"time_gap", 5}, {"wait_gap", 0}}}};
    expected["frames"] = nlohmann::json::array();
    // Eight 32x48 frames of 4 + 774 bytes after the header.
    for (int k = 0; k < 8; ++k)
        expected["frames"].push_back({{"offset", 3 + k * 778}, {"width", 32}, {"height", 48}, {"x", 176}, {"y", 116}});
    EXPECT_EQ(json, expected) << json.dump(1);
}

// One file of each layout, frames of different sizes and positions.
TEST(Info, EachLayoutToldExactly) {
    ScratchDirectory dir;
    // Widths 9 and 17 are not multiples of 8, so plane rows round up to 2 and 3 bytes. The blocks
    // take 4 + 4 * 2 * 3 + 2 and 4 + 4 * 3 * 2 + 2 bytes, 30 each. The second frame therefore
    // starts at 3 + 4 + 30 = 37 with header and positions, at 34 with positions only and at 30
    // with neither.
    const std::vector<Frame> frames = {{-18, 300, Block(9, 3, 1)}, {5, -7, Block(17, 2, 2)}};
    struct Case {
        const char* Layout;
        bool Header, Positions;
        const char* Json;
    };
    const Case cases[] = {
        {"all", true, true,
         R"({"layout":"all","header":{"frames":2,"time_gap":7,"wait_gap":250},"frames":[)"
         R"({"offset":3,"width":9,"height":3,"x":-18,"y":300},{"offset":37,"width":17,"height":2,"x":5,"y":-7}]})"},
        {"frames", false, true,
         R"({"layout":"frames","header":null,"frames":[)"
         R"({"offset":0,"width":9,"height":3,"x":-18,"y":300},{"offset":34,"width":17,"height":2,"x":5,"y":-7}]})"},
        {"none", false, false,
         R"({"layout":"none","header":null,"frames":[)"
         R"({"offset":0,"width":9,"height":3},{"offset":30,"width":17,"height":2}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Layout);
        // The gaps are passed for every layout, but only the one with a header can give them back;
        // the others must report a null header.
        formats::Result<AnimationInput> input = Read(EncodeAnimationFile(c.Header, c.Positions, 7, 250, frames));
        ASSERT_TRUE(input) << input.Error;
        // A string comparison, so key order, the lack of spaces and the final newline are all part
        // of what is checked.
        EXPECT_EQ(InfoJson(input.Value), std::string(c.Json) + "\n");
        std::string text = InfoText("a.tvr", input.Value);
        EXPECT_EQ(text.find(std::string("a.tvr: layout ") + c.Layout + " ("), 0u) << text;
        EXPECT_NE(text.find("frames: 2\n"), std::string::npos) << text;
    }
}

// A file that reads in more than one layout: the one with the most
// structure is taken and the text names the others; --layout picks.
TEST(Info, SeveralFittingLayouts) {
    ScratchDirectory dir;
    // A 1x1 block of colour 0 is ten zero bytes. Seventy zero bytes are
    // then 5 frames of zero position words and a block, or 7 bare blocks;
    // with the header, 67 bytes are left: no whole number of frames.
    ASSERT_EQ(Block(1, 1, 0), std::vector<uint8_t>(10, 0));
    const std::vector<uint8_t> bytes(70, 0);
    formats::Result<AnimationInput> input = Read(bytes);
    ASSERT_TRUE(input) << input.Error;
    EXPECT_EQ(input.Value.File.Layout, formats::AnimationLayout::Frames);
    EXPECT_EQ(input.Value.OthersFitting, std::vector<formats::AnimationLayout>{formats::AnimationLayout::None});
    std::string text = InfoText("a.tvr", input.Value);
    EXPECT_NE(text.find("also reads as a sequence of frames in layout none"), std::string::npos) << text;

    // The same 70 bytes with the layout forced: 70 / 10 = 7 blocks, and no other layout is
    // reported as fitting.
    formats::Result<AnimationInput> bare = Read(bytes, "none");
    ASSERT_TRUE(bare) << bare.Error;
    EXPECT_EQ(bare.Value.File.Frames.size(), 7u);
    EXPECT_TRUE(bare.Value.OthersFitting.empty());
}

// Each case damages one well-formed file, or reads it in the wrong layout, and looks for the
// offset in the error.
TEST(Info, MalformedFilesRefusedWithTheOffset) {
    ScratchDirectory dir;
    // The header takes bytes 0 to 2, the position words 3 to 6 and the block 7 to 44, its closing
    // zero word being at 43.
    const std::vector<uint8_t> good = EncodeAnimationFile(true, true, 1, 2, {{0, 0, Block(16, 4, 3)}});
    ASSERT_EQ(good.size(), 3u + 4 + 38);
    std::vector<uint8_t> badZero = good;
    // The last byte is the high half of a little-endian word, so 00 12 is reported as 1200h at
    // offset 43, where the word starts.
    badZero[good.size() - 1] = 0x12;
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    // Leaves 40 bytes: the block at offset 7 needs 38 and finds 33.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Layout;
        std::vector<std::string> Says;
    };
    const Case cases[] = {
        {"truncated", truncated, nullptr, {"offset 7", "runs past the end"}},
        {"zero word not zero", badZero, nullptr, {"offset 43", "1200h"}},
        {"trailing bytes", trailing, nullptr, {"offset 45", "after the last whole frame"}},
        {"empty", {}, nullptr, {"empty"}},
        {"good file, wrong layout asked for", good, "frames", {"layout frames", "offset 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        formats::Result<AnimationInput> input = Read(c.Bytes, c.Layout);
        ASSERT_FALSE(input);
        for (const std::string& word : c.Says) EXPECT_NE(input.Error.find(word), std::string::npos) << input.Error;
        EXPECT_EQ(input.Error.find("a.tvr: "), 0u) << input.Error;
    }
    // Called only to put the good file on disk, whatever the last case left there, because RunInfo
    // opens it by name.
    Read(good);
    InfoOptions options{"a.tvr", true, ""};
    EXPECT_EQ(RunInfo(options), 0);
    options.File = "missing.tvr";
    EXPECT_EQ(RunInfo(options), 1);
}

// The count in the header is one byte, so 300 frames are stored as 300 - 256 = 44. The frames
// present must be counted from the data, and the two numbers agree when they are equal modulo 256.
TEST(Info, HeaderCountIsModulo256) {
    ScratchDirectory dir;
    std::vector<Frame> frames(300, Frame{1, 2, Block(1, 1, 5)});
    formats::Result<AnimationInput> input = Read(EncodeAnimationFile(true, true, 0, 0, frames));
    ASSERT_TRUE(input) << input.Error;
    EXPECT_EQ(input.Value.File.Header.FrameCount, 44);
    std::string text = InfoText("a.tvr", input.Value);
    EXPECT_NE(text.find("header: 44 frames (the count modulo 256)"), std::string::npos) << text;
    EXPECT_NE(text.find("frames: 300\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("does not match"), std::string::npos) << text;

    // A count that is not the frames present is told, and the file still read.
    std::vector<uint8_t> bytes = EncodeAnimationFile(true, true, 0, 0, {frames[0], frames[1]});
    // Byte 0 is the header's frame count; 3 against 2 frames differs modulo 256 too, so the text
    // must mention it.
    bytes[0] = 3;
    input = Read(bytes);
    ASSERT_TRUE(input) << input.Error;
    text = InfoText("a.tvr", input.Value);
    EXPECT_NE(text.find("does not match the 2 frames present"), std::string::npos) << text;
}

}  // namespace
