// make_tvr preview in this process: the GIF and WebP it writes, read back by
// Pillow, hold the file's frames in order, centred or at their positions,
// at the scale, over the background, in the colours of --palette; and the
// command line's answers to what it must refuse.
#include <gtest/gtest.h>

#include <random>

#include "cli/command_line.h"
#include "cli/preview.h"
#include "formats/png_image.h"
#include "support/command_line_run.h"
#include "support/pillow_reader.h"
#include "support/screen_grid.h"
#include "support/tvr_builder.h"

namespace {

using tvr_builder::EncodeAnimationFile;
using tvr_builder::EncodeImageBlock;

// make_tvr preview with these arguments, in this process.
CommandRun Preview(std::vector<std::string> arguments) {
    // The subcommand's name goes in front, so callers list only what follows it. The vector is
    // taken by value, which leaves the tests' own argument tables unchanged.
    arguments.insert(arguments.begin(), "preview");
    return RunMakeTvr(std::move(arguments));
}

// A frame of random colour numbers, known here before it goes in a block.
struct TestFrame {
    int16_t X = 0, Y = 0;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
};

// Fills width * height pixels row by row. The generator comes by reference, so the next frame
// draws on from where this one stopped. The C++ standard fixes the numbers mt19937 gives for a
// seed, so a plain remainder yields the same pixels on every library.
TestFrame RandomFrame(std::mt19937& random, int16_t x, int16_t y, int width, int height) {
    TestFrame frame{x, y, width, height, {}};
    for (int i = 0; i < width * height; ++i) frame.Pixels.push_back(static_cast<uint8_t>(random() % 16));
    return frame;
}

// Header and positions are chosen separately, and the frames' X and Y are handed over in either
// case. The two zeros are the gaps, which play no part in these tests.
std::vector<uint8_t> AnimationFile(bool header, bool positions, const std::vector<TestFrame>& frames) {
    std::vector<tvr_builder::Frame> blocks;
    for (const TestFrame& f : frames) blocks.push_back({f.X, f.Y, EncodeImageBlock(f.Pixels, f.Width, f.Height)});
    return EncodeAnimationFile(header, positions, 0, 0, blocks);
}

// 16 colours that all differ, none of them the standard ones.
formats::Palette16 OddPalette() {
    formats::Palette16 palette{};
    // Red falls by 15 a step, from 255 at entry 0 to 30 at entry 15, so no two entries can be
    // equal whatever green and blue do. Entry 4, the background of the first test, is 195, 58, 57:
    // 255 - 60, 28 + 30 and 313 % 256.
    for (int i = 0; i < 16; ++i)
        palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(255 - 15 * i), static_cast<uint8_t>(7 * i + 30),
                                           static_cast<uint8_t>((77 * i + 5) % 256)};
    return palette;
}

// Where each frame's top left lies on the canvas, and the canvas.
struct Placement {
    int Width = 0, Height = 0;
    std::vector<std::pair<int, int>> Corners;
};

// Reads path with Pillow and checks it shows the frames at their corners,
// each pixel scale x scale, the rest the background, every frame delayMs.
void ExpectPreview(const std::string& python, const std::string& path, const std::vector<TestFrame>& frames,
                   const Placement& at, int scale, uint8_t background, const formats::Palette16& palette, int delayMs) {
    SCOPED_TRACE(path);
    std::string error;
    // A failed ASSERT leaves this helper but not the calling test, which goes on to the next
    // picture format. Sizes and frame count are settled before the loops because the indexing
    // below relies on them.
    std::optional<pillow_reader::DecodedPicture> decoded = pillow_reader::ReadWithPillow(python, path, error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->Width, at.Width * scale);
    ASSERT_EQ(decoded->Height, at.Height * scale);
    EXPECT_EQ(decoded->Loop, 0);
    ASSERT_EQ(decoded->Frames.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        EXPECT_EQ(decoded->Frames[k].DurationMs, delayMs);
        const TestFrame& f = frames[k];
        for (int y = 0; y < decoded->Height; ++y)
            for (int x = 0; x < decoded->Width; ++x) {
                // Back from the scaled canvas to the frame's own pixel. Dividing comes before
                // subtracting because C++ division rounds toward zero: at scale 2 and corner 1,
                // canvas x 1 gives 1 / 2 - 1 = -1, outside the frame, while (1 - 2) / 2 would give
                // 0 and count it as the first column.
                const int fx = x / scale - at.Corners[k].first, fy = y / scale - at.Corners[k].second;
                const bool inside = fx >= 0 && fy >= 0 && fx < f.Width && fy < f.Height;
                const uint8_t want = inside ? f.Pixels[static_cast<size_t>(fy * f.Width + fx)] : background;
                const formats::Rgb have = decoded->Frames[k].Pixels[static_cast<size_t>(y * decoded->Width + x)];
                // Compared as text so that a failure prints readable colours. ASSERT stops at the
                // first wrong pixel, where a 640x384 picture could otherwise report 245760 of
                // them.
                ASSERT_EQ(formats::HexColor(have), formats::HexColor(palette[want])) << "pixel " << x << "," << y;
            }
    }
}

// Reads the file to learn its size, so it must be called after the picture is written. The size
// text is that of the unscaled canvas.
std::string WroteLine(const std::string& path, size_t frames, const std::string& size, int scale) {
    return "make_tvr: wrote " + path + ": " + std::to_string(frames) + " frames of " + size + " pixels at scale " +
           std::to_string(scale) + ", " + std::to_string(ReadWholeFile(path).size()) + " bytes\n";
}

// Frames of unequal size, centred on a canvas of the largest (5x4): the
// position words the file has play no part.
TEST(Preview, CentresFramesAtTheScaleInThePalettesColours) {
    const std::string python = pillow_reader::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << pillow_reader::PillowMissing;
    ScratchDirectory dir;
    std::mt19937 random(31);
    const std::vector<TestFrame> frames = {RandomFrame(random, 100, -7, 3, 2), RandomFrame(random, 0, 0, 5, 1),
                                           RandomFrame(random, -40, 9, 2, 4)};
    WriteWholeFile("film.tvr", AnimationFile(false, true, frames));
    const formats::Palette16 palette = OddPalette();
    WriteWholeFile("sheet.png", formats::WritePngIndexed(1, 1, std::vector<uint8_t>{0}, palette).Value);
    // 3x2 in 5x4 leaves 2 and 2, so its corner is 1,1. 5x1 leaves 0 and 3, and 2x4 leaves 3 and 0:
    // the odd 3 is halved downward to 1, which puts the spare pixel below or to the right.
    const Placement centred{5, 4, {{1, 1}, {0, 1}, {1, 0}}};
    for (const char* out : {"film.gif", "film.webp"}) {
        CommandRun run = Preview(
            {"film.tvr", "-o", out, "--scale", "2", "--background", "4", "--fps", "25", "--palette", "sheet.png"});
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_EQ(run.Stderr, "");
        EXPECT_EQ(run.Stdout, WroteLine(out, 3, "5x4", 2));
        ExpectPreview(python, out, frames, centred, 2, 4, palette, 40);
    }
}

// Each frame's top left at its position words, negative ones too, on the
// box around them all (x -5 to 5, y 8 to 14); by default as large as fits
// 640 pixels across, in the standard colours, at view's 10 frames a second.
TEST(Preview, PositionsPlaceFramesAsTheEngineDoes) {
    const std::string python = pillow_reader::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << pillow_reader::PillowMissing;
    ScratchDirectory dir;
    std::mt19937 random(32);
    const std::vector<TestFrame> frames = {RandomFrame(random, -5, 10, 4, 3), RandomFrame(random, 3, 12, 2, 2),
                                           RandomFrame(random, 0, 8, 1, 1)};
    WriteWholeFile("film.tvr", AnimationFile(true, true, frames));
    // One past their last pixel, the frames end at x -1, 5 and 1, so the box is 5 - (-5) = 10
    // wide; they end at y 13, 14 and 9, and from a top of 8 that makes it 6 high. A corner is the
    // position less -5,8: 3,12 becomes 8,4.
    const Placement positioned{10, 6, {{0, 2}, {8, 4}, {5, 0}}};
    for (const char* out : {"film.gif", "film.webp"}) {
        CommandRun run = Preview({"film.tvr", "-o", out, "--positions"});
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_EQ(run.Stdout, WroteLine(out, 3, "10x6", 64));
        // No scale, background or rate was given: 640 / 10 gives 64, the background is colour 0,
        // and at 10 frames a second a frame lasts 100 ms.
        ExpectPreview(python, out, frames, positioned, 64, 0, formats::StandardVgaPalette, 100);
    }
}

TEST(Preview, DefaultScaleKeepsThePictureWithin640PixelsWide) {
    ScratchDirectory dir;
    // The scale is 640 / width rounded down: 100 gives 6, and 321 gives 1 where 320 still gives 2.
    // At 700 the quotient is 0, so the scale stays at its least, 1, and the picture is wider than
    // 640.
    const std::pair<int, int> cases[] = {{32, 20}, {100, 6}, {320, 2}, {321, 1}, {640, 1}, {700, 1}};
    for (auto [width, scale] : cases) {
        SCOPED_TRACE(std::to_string(width) + " pixels wide");
        WriteWholeFile("film.tvr",
                       AnimationFile(false, false,
                                     {TestFrame{0, 0, width, 1, std::vector<uint8_t>(static_cast<size_t>(width), 3)}}));
        formats::Result<AnimationInput> input = ReadAnimationInput("film.tvr", std::nullopt);
        ASSERT_TRUE(input) << input.Error;
        formats::Result<formats::AnimatedPicture> picture = PreviewPicture(
            input.Value, formats::StandardVgaPalette, false, std::nullopt, 0, formats::PictureFormat::Gif, 10);
        ASSERT_TRUE(picture) << picture.Error;
        EXPECT_EQ(picture.Value.Scale, scale);
    }
}

// The extension chooses, in any letter case, unless --format names it;
// standard output takes only the picture.
TEST(Preview, FormatByExtensionOrOption) {
    ScratchDirectory dir;
    std::mt19937 random(33);
    WriteWholeFile("film.tvr",
                   AnimationFile(true, true, {RandomFrame(random, 0, 0, 8, 8), RandomFrame(random, 0, 0, 8, 8)}));
    auto isGif = [](const std::vector<uint8_t>& b) {
        return b.size() > 6 && std::string(b.begin(), b.begin() + 6) == "GIF89a";
    };
    // Bytes 4 to 7 are skipped: a RIFF file has its length there, which differs from picture to
    // picture.
    auto isWebp = [](const std::vector<uint8_t>& b) {
        return b.size() > 12 && std::string(b.begin(), b.begin() + 4) == "RIFF" &&
               std::string(b.begin() + 8, b.begin() + 12) == "WEBP";
    };
    struct Case {
        std::vector<std::string> Arguments;
        bool Gif;
    };
    const Case cases[] = {
        {{"-o", "UPPER.GIF"}, true},
        {{"-o", "film.webp"}, false},
        {{"-o", "film.bin", "--format", "gif"}, true},
        {{"-o", "named.gif", "--format", "webp"}, false},
        {{"-o", "-", "--format", "gif"}, true},
        {{"-o", "-", "--format", "webp"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"film.tvr"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const std::string& out = c.Arguments[1];
        SCOPED_TRACE(out + (c.Arguments.size() > 2 ? " --format " + c.Arguments[3] : ""));
        CommandRun run = Preview(arguments);
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        // For "-" the picture itself is on standard output, so a message printed ahead of it would
        // push the signature out of place and fail the check.
        std::vector<uint8_t> bytes =
            out == "-" ? std::vector<uint8_t>(run.Stdout.begin(), run.Stdout.end()) : ReadWholeFile(out);
        EXPECT_TRUE(c.Gif ? isGif(bytes) : isWebp(bytes));
        if (out != "-") {
            // Searching backwards from position 0 finds the text at the very start or not at all,
            // so the byte count that follows it is left open. 640 / 8 gives the scale of 80.
            EXPECT_EQ(run.Stdout.rfind("make_tvr: wrote " + out + ": 2 frames of 8x8 pixels at scale 80, ", 0), 0u)
                << run.Stdout;
        }
    }
}

TEST(Preview, RefusalsLeaveFilesAlone) {
    ScratchDirectory dir;
    std::mt19937 random(34);
    const std::vector<uint8_t> film = AnimationFile(true, true, {RandomFrame(random, 0, 0, 8, 8)});
    WriteWholeFile("film.tvr", film);
    std::vector<uint8_t> damaged = film;
    damaged[damaged.size() - 1] = 0xFF;  // where the block's zero word belongs
    WriteWholeFile("damaged.tvr", damaged);
    WriteWholeFile("blocks.tvr", AnimationFile(false, false, {RandomFrame(random, 0, 0, 8, 8)}));
    WriteWholeFile("header-only.tvr", {0, 5, 0});
    WriteWholeFile("sheet.png", formats::WritePngIndexed(1, 1, std::vector<uint8_t>{0}, OddPalette()).Value);
    WriteWholeFile("taken.gif", {1, 2, 3});
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        const char* Says;
    };
    // Code 2 goes with arguments wrong in themselves, code 1 with what shows when files are looked
    // at. Scale 2048 is in the second group because it is the 8x8 frame that makes it too large: 8
    // * 2048 = 16384. Writing over film.tvr is refused in spite of -f.
    const Case cases[] = {
        {{"film.tvr", "-o", "out.bmp"}, 2, "out.bmp: the picture's name must end in .gif or .webp"},
        {{"film.tvr", "-o", "out"}, 2, "must end in .gif or .webp"},
        {{"film.tvr", "-o", "-"}, 2, "--format gif|webp"},
        {{"film.tvr", "-o", "out.gif", "--format", "png"}, 2, "--format"},
        {{"film.tvr", "-o", "taken.gif"}, 1, "taken.gif: already exists; give -f"},
        {{"film.tvr", "-o", "out.gif", "--scale", "0"}, 2, "--scale"},
        {{"film.tvr", "-o", "out.gif", "--background", "16"}, 2, "--background"},
        {{"film.tvr", "-o", "out.gif", "--fps", "71"}, 2, "--fps"},
        {{"film.tvr"}, 2, "--output"},
        {{"sheet.png", "-o", "out.gif"}, 1, "sheet.png: not an animation file"},
        {{"damaged.tvr", "-o", "out.gif"}, 1, "damaged.tvr: not an animation file"},
        {{"missing.tvr", "-o", "out.gif"}, 1, "missing.tvr: cannot read it"},
        {{"header-only.tvr", "-o", "out.gif"}, 1, "no frames"},
        {{"blocks.tvr", "-o", "out.gif", "--positions"}, 1, "blocks.tvr: its frames carry no position words"},
        {{"film.tvr", "-o", "out.gif", "--palette", "missing.png"}, 1, "missing.png: cannot read it"},
        {{"film.tvr", "-o", "out.gif", "--scale", "2048"}, 1, "16384x16384 pixels, larger than a preview can be"},
        {{"film.tvr", "-o", "film.tvr", "--format", "gif", "-f"}, 1, "is the animation file itself"},
        {{"film.tvr", "-o", "no/such/folder/out.gif"}, 1, "cannot write it"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.Arguments) shown += " " + a;
        SCOPED_TRACE(shown);
        CommandRun run = Preview(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.Code) << run.Stderr;
        EXPECT_EQ(run.Stderr.rfind("make_tvr: ", 0), 0u) << run.Stderr;
        EXPECT_NE(run.Stderr.find(c.Says), std::string::npos) << run.Stderr;
        EXPECT_EQ(run.Stdout, "");
    }
    // Checked before the forced run, which replaces taken.gif. Many of the cases name out.gif, so
    // its absence covers them together.
    EXPECT_EQ(ReadWholeFile("taken.gif"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadWholeFile("film.tvr"), film);
    EXPECT_FALSE(FileIsThere("out.gif"));
    CommandRun forced = Preview({"film.tvr", "-o", "taken.gif", "-f"});
    EXPECT_EQ(forced.ExitCode, 0) << forced.Stderr;
    // The vector from ReadWholeFile lives until the whole expression ends, so the string has
    // copied its six bytes by then.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ReadWholeFile("taken.gif").data()), 6), "GIF89a");
}

}  // namespace
