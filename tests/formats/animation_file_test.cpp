/*
 * Builds animation files in memory with tvr_builder and checks what the parser makes of them in
 * three layouts: header and positions, positions alone, and bare image blocks. DetectLayouts tries
 * the layouts on a file and chooses among those that fit, while ParseAnimationFile reads a given
 * one and reports the frames with their offsets, or the problem and where it lies. A parsed frame
 * holds places and sizes but no pixels, so DecodeFramePixels needs the same bytes again. The
 * expected sizes and offsets are written out as numbers, so a change to the format shows up here
 * even if builder and parser change together.
 */
#include "formats/animation_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/pcx_files.h"
#include "support/tvr_builder.h"

namespace {

using formats::AnimationLayout;
using formats::DetectLayouts;
using formats::LayoutProblem;
using formats::ParseAnimationFile;
using tvr_builder::EncodeAnimationFile;
using tvr_builder::EncodeImageBlock;
using tvr_builder::Frame;

// Colour numbers row by row from the top left, one byte a pixel. seed moves the pattern sideways:
// with 16, column 0 gets what column 16 has with seed 0.
std::vector<uint8_t> Pattern(int width, int height, int seed = 0) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(pcx_files::PatternColor(x + seed, y));
    return pixels;
}

// Two 16x8 frames at X 184, Y 136, the time gap 5: the file the menu writes
// for that grid.
std::vector<Frame> TwoFrames() {
    // The second frame continues the pattern where the first, 16 pixels wide, ends. Were the two
    // alike, a parser that returned the first block twice would go unnoticed.
    return {{184, 136, EncodeImageBlock(Pattern(16, 8, 0), 16, 8)},
            {184, 136, EncodeImageBlock(Pattern(16, 8, 16), 16, 8)}};
}

TEST(ImageBlock, LayoutOfPlanesAndBits) {
    // Colours 5 (planes 0, 2) and 10 (planes 1, 3): planes 3, 2, 1, 0 in
    // this order, the left pixel in bit 7.
    std::vector<uint8_t> block = {0x01, 0x00, 0x00, 0x00, 0x40, 0x80, 0x40, 0x80, 0x00, 0x00};
    EXPECT_EQ(Hex(EncodeImageBlock({5, 10}, 2, 1)), Hex(block));
    auto parse = ParseAnimationFile(block, AnimationLayout::None);
    ASSERT_TRUE(parse.Fits()) << parse.Error;
    auto pixels = formats::DecodeFramePixels(block, parse.File.Frames.at(0));
    ASSERT_TRUE(pixels.Ok()) << pixels.Error;
    EXPECT_EQ(pixels.Value, (std::vector<uint8_t>{5, 10}));
    // Two size words and the zero word take 6 bytes, and a row takes whole bytes in each of 4
    // planes. 16x8 is 2 x 4 x 8 + 6 = 70.
    EXPECT_EQ(formats::ImageBlockBytes(16, 8), 70u);
    // 17 pixels need a third byte: 3 x 4 x 1 + 6 = 18.
    EXPECT_EQ(formats::ImageBlockBytes(17, 1), 18u);
}

// Each layout of the same frames: the sizes, offsets and words that info
// reports.
TEST(AnimationFile, ReadsEachLayout) {
    struct LayoutCase {
        AnimationLayout Layout;
        bool Header, Positions;
        // The header takes 3 bytes, a position 4 and a block 70, so the full layout has 3 + 2 x 74
        // = 151 bytes.
        size_t Length;
        // Offsets are where a frame's record starts, BlockOffsets where its image block does. They
        // lie 4 bytes apart with positions, as in 77 and 81, and are equal without.
        std::vector<size_t> Offsets, BlockOffsets;
    };
    std::vector<LayoutCase> cases = {
        {AnimationLayout::All, true, true, 151, {3, 77}, {7, 81}},
        {AnimationLayout::Frames, false, true, 148, {0, 74}, {4, 78}},
        {AnimationLayout::None, false, false, 140, {0, 70}, {0, 70}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(formats::LayoutName(c.Layout));
        std::vector<uint8_t> file = EncodeAnimationFile(c.Header, c.Positions, 5, 0, TwoFrames());
        ASSERT_EQ(file.size(), c.Length);
        auto detection = DetectLayouts(file);
        // The other two layouts must fail on these bytes, or the choice would rest on preference
        // and not on the content.
        ASSERT_EQ(detection.Fitting, std::vector<AnimationLayout>{c.Layout});
        ASSERT_EQ(detection.Chosen, c.Layout);
        const formats::AnimationFile& read = detection.Of(c.Layout).File;
        EXPECT_EQ(read.HasHeader, c.Header);
        if (c.Header) {
            EXPECT_EQ(read.Header.FrameCount, 2);
            EXPECT_EQ(read.Header.TimeGap, 5);
            EXPECT_EQ(read.Header.WaitGap, 0);
        }
        // Holds without a header too, where there is no stored count to disagree with.
        EXPECT_TRUE(read.FrameCountMatches());
        ASSERT_EQ(read.Frames.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const formats::AnimationFrame& frame = read.Frames[i];
            EXPECT_EQ(frame.Offset, c.Offsets[i]);
            EXPECT_EQ(frame.BlockOffset, c.BlockOffsets[i]);
            EXPECT_EQ(frame.Width, 16);
            EXPECT_EQ(frame.Height, 8);
            EXPECT_EQ(frame.BlockSize, 70u);
            EXPECT_EQ(frame.HasPosition, c.Positions);
            if (c.Positions) {
                EXPECT_EQ(frame.X, 184);
                EXPECT_EQ(frame.Y, 136);
            }
            auto pixels = formats::DecodeFramePixels(file, frame);
            ASSERT_TRUE(pixels.Ok()) << pixels.Error;
            EXPECT_EQ(pixels.Value, Pattern(16, 8, static_cast<int>(16 * i)));
        }
        // The detected layout's failures of the others are told too.
        for (AnimationLayout other : formats::AllLayouts)
            if (other != c.Layout) {
                EXPECT_FALSE(detection.Of(other).Error.empty());
            }
    }
}

// Positions are signed 16-bit words, and the values include both ends of the range, -32768 and
// 32767. The sizes differ so that each block's length has to come from its own size words.
TEST(AnimationFile, FramesOfDifferentSizesAndNegativePositions) {
    std::vector<Frame> frames = {{-18, 0, EncodeImageBlock(Pattern(1, 1), 1, 1)},
                                 {-1, -32768, EncodeImageBlock(Pattern(33, 2), 33, 2)},
                                 {32767, 5, EncodeImageBlock(Pattern(8, 3), 8, 3)}};
    std::vector<uint8_t> file = EncodeAnimationFile(false, true, 0, 0, frames);
    auto parse = ParseAnimationFile(file, AnimationLayout::Frames);
    ASSERT_TRUE(parse.Fits()) << parse.Error;
    ASSERT_EQ(parse.File.Frames.size(), 3u);
    EXPECT_EQ(parse.File.Frames[0].X, -18);
    EXPECT_EQ(parse.File.Frames[1].X, -1);
    EXPECT_EQ(parse.File.Frames[1].Y, -32768);
    EXPECT_EQ(parse.File.Frames[2].X, 32767);
    EXPECT_EQ(parse.File.Frames[1].Width, 33);
    // 33 pixels take 5 bytes in a plane, with 7 bits of the last one unused. 4 planes of 2 rows
    // plus the 6 fixed bytes make 46.
    EXPECT_EQ(parse.File.Frames[1].BlockSize, 4u * 5 * 2 + 6);
    EXPECT_EQ(formats::DecodeFramePixels(file, parse.File.Frames[1]).Value, Pattern(33, 2));
}

TEST(AnimationFile, TheHeadersCountIsModulo256AndAMismatchIsOnlyTold) {
    // The count is a single byte, so 256 frames are stored as 0. FrameCountMatches has to compare
    // modulo 256 to accept that.
    std::vector<Frame> many(256, Frame{0, 0, EncodeImageBlock({3}, 1, 1)});
    std::vector<uint8_t> file = EncodeAnimationFile(true, true, 1, 2, many);
    auto parse = ParseAnimationFile(file, AnimationLayout::All);
    ASSERT_TRUE(parse.Fits()) << parse.Error;
    EXPECT_EQ(parse.File.Header.FrameCount, 0);
    EXPECT_EQ(parse.File.Frames.size(), 256u);
    EXPECT_TRUE(parse.File.FrameCountMatches());

    // Byte 0 is the header's count. Changing it moves no frame: the parser goes on to the end of
    // the file whatever the count says, and leaves the mismatch to FrameCountMatches.
    file[0] = 7;
    parse = ParseAnimationFile(file, AnimationLayout::All);
    ASSERT_TRUE(parse.Fits()) << parse.Error;
    EXPECT_FALSE(parse.File.FrameCountMatches());
}

TEST(AnimationFile, AnEmptyGridAndAFileThatFitsTwoLayouts) {
    // No frames, with the header: 0, time gap, wait gap.
    auto empty = DetectLayouts(std::vector<uint8_t>{0, 5, 9});
    EXPECT_EQ(empty.Fitting, std::vector<AnimationLayout>{AnimationLayout::All});
    EXPECT_TRUE(empty.Of(AnimationLayout::All).File.Frames.empty());

    // Position words 8, 0 and an 8x1 block read as bare blocks too: one
    // 9x1 block of 14 bytes, which ends with the same zero word.
    std::vector<uint8_t> file = EncodeAnimationFile(false, true, 0, 0, {{8, 0, EncodeImageBlock(Pattern(8, 1), 8, 1)}});
    auto both = DetectLayouts(file);
    EXPECT_EQ(both.Fitting, (std::vector<AnimationLayout>{AnimationLayout::Frames, AnimationLayout::None}));
    // When both fit, the layout with positions is preferred. The other parse stays available
    // through Of.
    EXPECT_EQ(both.Chosen, AnimationLayout::Frames);
    EXPECT_EQ(both.Of(AnimationLayout::None).File.Frames.at(0).Width, 9);
}

// Where a file stops making sense, and why.
TEST(AnimationFile, MalformedFilesGiveTheOffsetAndTheReason) {
    const std::vector<uint8_t> block = EncodeImageBlock({1}, 1, 1);  // 10 bytes
    auto blocks = [&block](int count) {
        std::vector<uint8_t> out;
        for (int i = 0; i < count; ++i) out.insert(out.end(), block.begin(), block.end());
        return out;
    };
    // This helper and cut take the bytes by value, so the shared originals stay whole for the
    // other cases.
    auto with = [](std::vector<uint8_t> bytes, std::initializer_list<uint8_t> more) {
        bytes.insert(bytes.end(), more);
        return bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t less) {
        bytes.resize(bytes.size() - less);
        return bytes;
    };
    std::vector<uint8_t> badZero = blocks(2);
    // The second block covers bytes 10 to 19 and its zero word bytes 18 and 19. Setting the high
    // byte makes the word 0100h, reported at the word's own offset, 18.
    badZero[19] = 0x01;
    std::vector<uint8_t> framesFile = EncodeAnimationFile(false, true, 0, 0, {{1, 2, block}, {1, 2, block}});
    // 3 bytes of header and two records of 4 + 10 bytes make 31. The second record starts at 17
    // and its block at 21, the offset expected when that block is cut short.
    std::vector<uint8_t> allFile = EncodeAnimationFile(true, true, 2, 0, {{1, 2, block}, {1, 2, block}});

    struct Malformed {
        std::string Name;
        AnimationLayout Layout;
        std::vector<uint8_t> Bytes;
        LayoutProblem Problem;
        size_t Offset;
        size_t FramesBefore;
        std::string Says;
    };
    // Three bytes are fewer than the two size words of a block, and seven fewer than position and
    // size words together. Such a rest counts as trailing bytes, while nine of a block's ten bytes
    // count as a truncated block. Size words of FFFFh mean 65536 and are refused as too large, not
    // as cut short.
    std::vector<Malformed> cases = {
        {"empty, bare blocks", AnimationLayout::None, {}, LayoutProblem::EmptyFile, 0, 0, "empty"},
        {"empty, with header", AnimationLayout::All, {}, LayoutProblem::EmptyFile, 0, 0, "empty"},
        {"shorter than the header", AnimationLayout::All, {2, 5}, LayoutProblem::TruncatedHeader, 0, 0, "2 bytes"},
        {"second block cut", AnimationLayout::None, cut(blocks(2), 1), LayoutProblem::TruncatedBlock, 10, 1,
         "offset 10"},
        {"block cut, with header", AnimationLayout::All, cut(allFile, 3), LayoutProblem::TruncatedBlock, 21, 1,
         "frame 2 at offset 21"},
        {"zero word not zero", AnimationLayout::None, badZero, LayoutProblem::BadZeroWord, 18, 1, "0100h"},
        {"trailing bytes after blocks", AnimationLayout::None, with(blocks(1), {0, 0, 0}), LayoutProblem::TrailingBytes,
         10, 1, "3 bytes at offset 10"},
        {"trailing bytes after records", AnimationLayout::Frames, with(framesFile, {1, 2, 3, 4, 5, 6, 7}),
         LayoutProblem::TrailingBytes, 28, 2, "7 bytes at offset 28"},
        {"block too large", AnimationLayout::None, with(blocks(1), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}),
         LayoutProblem::BlockTooLarge, 10, 1, "65536x65536"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.Name + " (" + formats::LayoutName(c.Layout) + "): " + Hex(c.Bytes));
        auto parse = ParseAnimationFile(c.Bytes, c.Layout);
        EXPECT_FALSE(parse.Fits());
        EXPECT_EQ(parse.Problem, c.Problem);
        EXPECT_EQ(parse.ProblemOffset, c.Offset);
        EXPECT_EQ(parse.File.Frames.size(), c.FramesBefore);
        EXPECT_NE(parse.Error.find(c.Says), std::string::npos) << parse.Error;
    }
    // With no layout fitting, there is nothing to choose.
    auto none = DetectLayouts(badZero);
    EXPECT_TRUE(none.Fitting.empty());
    EXPECT_FALSE(none.Chosen.has_value());
}

TEST(AnimationFile, DecodeFramePixelsRefusesAFrameOfOtherBytes) {
    std::vector<uint8_t> file = EncodeImageBlock(Pattern(9, 2), 9, 2);
    formats::AnimationFrame frame = ParseAnimationFile(file, AnimationLayout::None).File.Frames.at(0);
    EXPECT_TRUE(formats::DecodeFramePixels(file, frame).Ok());
    // The block has 2 x 4 x 2 + 6 = 22 bytes. Dropping the last one cuts into its zero word but
    // not into the pixels, and decoding must still refuse.
    std::vector<uint8_t> shorter(file.begin(), file.end() - 1);
    EXPECT_FALSE(formats::DecodeFramePixels(shorter, frame).Ok());
    formats::AnimationFrame moved = frame;
    // Far beyond the 22 bytes: the offset has to be checked against the size before anything is
    // read there.
    moved.BlockOffset = 1u << 30;
    EXPECT_FALSE(formats::DecodeFramePixels(file, moved).Ok());
}

TEST(AnimationFile, LayoutNames) {
    // Going from layout to name and back must give the same layout, which also means that no two
    // layouts share a name.
    for (AnimationLayout layout : formats::AllLayouts)
        EXPECT_EQ(formats::LayoutFromName(formats::LayoutName(layout)), layout);
    EXPECT_FALSE(formats::LayoutFromName("ALL").has_value());
}

}  // namespace
