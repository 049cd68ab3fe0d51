// Damaged files of every format, made by flipping bytes of good ones: each
// reader answers with a result or a message, within its bounds (the
// sanitizer build checks the bounds), and what it accepts is well-formed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/animation_file.h"
#include "formats/pcx_image.h"
#include "formats/png_image.h"
#include "formats/sheet.h"
#include "support/bytes.h"
#include "support/pcx_files.h"
#include "support/png_builder.h"
#include "support/tvr_builder.h"

namespace {

// Each test runs this many rounds from a generator with a fixed seed, so a failure comes back on
// the next run with the same standard library.
constexpr int Rounds = 400;

// A refusal passes, since damaged input may be turned down. An accepted sheet must have one pixel
// per position, each a colour number from 0 to 15. The ASSERT macros leave just this function, so
// the caller's round goes on after a failure.
void ExpectWellFormed(const formats::Result<formats::Sheet>& sheet) {
    if (!sheet.Ok()) return;
    ASSERT_EQ(sheet.Value.Pixels.size(),
              static_cast<size_t>(sheet.Value.Width) * static_cast<size_t>(sheet.Value.Height));
    for (uint8_t p : sheet.Value.Pixels) ASSERT_LT(p, 16);
}

// Flips one to four bytes; or cuts the file; or both.
std::vector<uint8_t> Damage(std::vector<uint8_t> bytes, std::mt19937& random, size_t from = 0) {
    // The distribution below needs from <= size - 1, and for an empty vector size - 1 would wrap
    // round to a huge number.
    if (bytes.size() <= from) return bytes;
    std::uniform_int_distribution<size_t> position(from, bytes.size() - 1);
    int flips = std::uniform_int_distribution<int>(1, 4)(random);
    // Positions may repeat and the new value may equal the old one, so a round can leave the bytes
    // as they were.
    for (int i = 0; i < flips; ++i) bytes[position(random)] = static_cast<uint8_t>(random());
    // About one round in four also cuts the file. The new length lies between from and size - 1,
    // so the first from bytes stay and at least one byte goes.
    if (random() % 4 == 0) bytes.resize(position(random));
    return bytes;
}

TEST(HostileInput, Png) {
    std::mt19937 random(1234);
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<std::array<uint8_t, 3>> plte(16, {0, 0, 0});
    std::vector<uint16_t> indices(33 * 7);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i % 16);
    seeds.push_back(png_builder::EncodePng({33, 7, 4, 3, indices, plte}));
    seeds.push_back(png_builder::EncodePng({9, 5, 16, 6, std::vector<uint16_t>(9 * 5 * 4, 0xAAAA)}));
    seeds.push_back(png_builder::EncodePng({12, 3, 1, 0, std::vector<uint16_t>(36, 1)}));
    for (int round = 0; round < Rounds; ++round) {
        // Three seeds against two kinds of damage: the pair repeats every six rounds, so each seed
        // meets both kinds. With an even number of seeds, each would meet just one.
        const std::vector<uint8_t>& seed = seeds[static_cast<size_t>(round) % seeds.size()];
        std::vector<uint8_t> bytes;
        if (round % 2 == 0) {
            // The first 8 bytes are the PNG signature; left whole, they let the damage reach the
            // code behind that check.
            bytes = Damage(seed, random, 8);
        } else {
            // Damage inside a chunk, its CRC made to fit, so the damage
            // reaches the decoder.
            auto chunks = png_builder::SplitChunks(seed);
            auto& chunk = chunks[random() % chunks.size()];
            // A chunk may hold no data, as the closing IEND does; the modulo would then divide by
            // zero, so that round goes on undamaged.
            if (!chunk.Data.empty()) chunk.Data[random() % chunk.Data.size()] = static_cast<uint8_t>(random());
            bytes = png_builder::JoinChunks(chunks);
        }
        formats::PngReadResult png = formats::ReadPng(bytes);
        if (png.Ok() && !png.Image.Indexed) {
            EXPECT_EQ(png.Image.Rgba.size(), static_cast<size_t>(png.Image.Width) * png.Image.Height * 4);
        }
        if (png.Ok() && png.Image.Indexed) {
            EXPECT_EQ(png.Image.Indices.size(), static_cast<size_t>(png.Image.Width) * png.Image.Height);
        }
        if (!png.Ok()) {
            EXPECT_FALSE(png.Error.empty());
        }
        ExpectWellFormed(formats::ReadPngSheet(bytes));
        (void)formats::ReadPalette16(bytes);
    }
}

TEST(HostileInput, Pcx) {
    std::mt19937 random(99);
    const std::vector<uint8_t> seed = formats::WritePcx16(pcx_files::PatternSheet(37, 9)).Value;
    for (int round = 0; round < Rounds; ++round) {
        // Damage starts at byte 0 here, so the header's fields are hit as well as the runs.
        std::vector<uint8_t> bytes = Damage(seed, random);
        formats::PcxReadResult pcx = formats::ReadPcx(bytes);
        if (!pcx.Ok()) {
            EXPECT_FALSE(pcx.Error.empty());
        }
        ExpectWellFormed(formats::ReadSheet(bytes));
        (void)formats::ReadPalette16(bytes);
    }
}

TEST(HostileInput, AnimationFile) {
    std::mt19937 random(7);
    std::vector<tvr_builder::Frame> frames;
    // Four frames 9 pixels wide and 1 to 4 high, each of a single colour: 0, 5, 10 and 15.
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> pixels(static_cast<size_t>(9 * (i + 1)), static_cast<uint8_t>(i * 5 % 16));
        frames.push_back({static_cast<int16_t>(i * 100), -3, tvr_builder::EncodeImageBlock(pixels, 9, i + 1)});
    }
    const std::vector<std::vector<uint8_t>> seeds = {tvr_builder::EncodeAnimationFile(true, true, 1, 2, frames),
                                                     tvr_builder::EncodeAnimationFile(false, true, 1, 2, frames),
                                                     tvr_builder::EncodeAnimationFile(false, false, 1, 2, frames)};
    for (int round = 0; round < Rounds; ++round) {
        std::vector<uint8_t> bytes = Damage(seeds[static_cast<size_t>(round) % 3], random);
        formats::LayoutDetection detection = formats::DetectLayouts(bytes);
        // Every layout's parse is checked, not just one that fits the file.
        for (formats::AnimationLayout layout : formats::AllLayouts) {
            const formats::LayoutParse& parse = detection.Of(layout);
            EXPECT_EQ(parse.Fits(), parse.Error.empty());
            if (!parse.Fits()) {
                // An offset equal to the size is allowed: it marks a problem at the very end, such
                // as data that stops too early.
                EXPECT_LE(parse.ProblemOffset, bytes.size());
            }
            // This runs for parses that do not fit too, so any frame a failed parse still lists
            // must decode in full.
            for (const formats::AnimationFrame& frame : parse.File.Frames) {
                auto pixels = formats::DecodeFramePixels(bytes, frame);
                ASSERT_TRUE(pixels.Ok()) << pixels.Error;
                EXPECT_EQ(pixels.Value.size(), static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height));
            }
        }
    }
}

}  // namespace
