// The animated GIF and WebP encoders, read back by Pillow: the frames'
// pixels exactly at the scale, over the background, in the palette's
// colours; the delays each format keeps; loop count 0.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "formats/animated_picture.h"
#include "support/pillow_reader.h"
#include "support/screen_grid.h"

namespace {

using formats::AnimatedPicture;
using formats::PictureFormat;
using formats::PictureFrame;

// 16 colours that all differ, none of them the standard ones.
formats::Palette16 OddPalette() {
    formats::Palette16 palette{};
    for (int i = 0; i < 16; ++i)
        palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(17 * i + 3), static_cast<uint8_t>(250 - 13 * i),
                                           static_cast<uint8_t>((91 * i + 40) % 256)};
    return palette;
}

PictureFrame RandomFrame(std::mt19937& random, int x, int y, int width, int height, int delayMs) {
    PictureFrame frame{x, y, width, height, {}, delayMs};
    for (int i = 0; i < width * height; ++i) frame.Pixels.push_back(static_cast<uint8_t>(random() % 16));
    return frame;
}

// What the viewer must show of frame at (x, y) of the scaled picture,
// worked out here pixel by pixel.
uint8_t Expected(const AnimatedPicture& picture, const PictureFrame& frame, int x, int y) {
    const int cx = x / picture.Scale - frame.X, cy = y / picture.Scale - frame.Y;
    if (cx < 0 || cy < 0 || cx >= frame.Width || cy >= frame.Height) return picture.Background;
    return frame.Pixels[static_cast<size_t>(cy * frame.Width + cx)];
}

void ExpectDecodesTo(const std::string& python, const std::string& path, const AnimatedPicture& picture,
                     const std::vector<int>& delaysMs) {
    std::string error;
    std::optional<pillow_reader::DecodedPicture> decoded = pillow_reader::ReadWithPillow(python, path, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->Width, picture.Width * picture.Scale);
    EXPECT_EQ(decoded->Height, picture.Height * picture.Scale);
    EXPECT_EQ(decoded->Loop, 0);
    ASSERT_EQ(decoded->Frames.size(), picture.Frames.size());
    for (size_t k = 0; k < picture.Frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        const pillow_reader::DecodedFrame& got = decoded->Frames[k];
        EXPECT_EQ(got.DurationMs, delaysMs[k]);
        for (int y = 0; y < decoded->Height; ++y)
            for (int x = 0; x < decoded->Width; ++x) {
                const formats::Rgb want = picture.Palette[Expected(picture, picture.Frames[k], x, y)];
                const formats::Rgb have = got.Pixels[static_cast<size_t>(y * decoded->Width + x)];
                ASSERT_EQ(formats::HexColor(have), formats::HexColor(want)) << "pixel " << x << "," << y;
            }
    }
}

// A canvas of 7x5 at scale 3 over background 9: a frame that covers it, one
// cut off at the top left and one at the bottom right, one that leaves most
// of it bare. Every colour number appears; no two frames in a row are alike.
TEST(AnimatedPicture, PillowReadsBackTheFramesDelaysAndLoop) {
    const std::string python = pillow_reader::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << pillow_reader::PillowMissing;
    ScratchDirectory dir;
    std::mt19937 random(2024);
    AnimatedPicture picture;
    picture.Width = 7;
    picture.Height = 5;
    picture.Scale = 3;
    picture.Background = 9;
    picture.Palette = OddPalette();
    picture.Frames = {RandomFrame(random, 0, 0, 7, 5, 123), RandomFrame(random, -2, -1, 4, 4, 40),
                      RandomFrame(random, 5, 3, 6, 6, 1005), RandomFrame(random, 3, 2, 1, 1, 7)};
    for (int i = 0; i < 16; ++i) picture.Frames[0].Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);

    struct Case {
        PictureFormat Format;
        const char* Name;
        std::vector<int> DelaysMs;  // as the viewer reads them
    };
    const Case cases[] = {
        // Hundredths of a second, to the nearest.
        {PictureFormat::Gif, "out.gif", {120, 40, 1010, 10}},
        {PictureFormat::Webp, "out.webp", {123, 40, 1005, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        formats::Result<std::vector<uint8_t>> bytes = formats::EncodeAnimatedPicture(picture, c.Format);
        ASSERT_TRUE(bytes) << bytes.Error;
        WriteWholeFile(c.Name, bytes.Value);
        ExpectDecodesTo(python, c.Name, picture, c.DelaysMs);
    }
}

// The GIF's global colour table holds exactly the 16 colours, and the loop
// extension is NETSCAPE2.0's: what Pillow does not tell.
TEST(AnimatedPicture, GifHasSixteenColourTableAndNetscapeLoop) {
    AnimatedPicture picture{2, 1, 1, 0, OddPalette(), {{0, 0, 2, 1, {3, 15}, 100}, {0, 0, 2, 1, {15, 3}, 100}}};
    formats::Result<std::vector<uint8_t>> gif = formats::EncodeAnimatedPicture(picture, PictureFormat::Gif);
    ASSERT_TRUE(gif) << gif.Error;
    const std::vector<uint8_t>& b = gif.Value;
    ASSERT_GT(b.size(), 13u + 48u + 19u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF89a");
    EXPECT_EQ(b[10] & 0x87, 0x83) << "a global table of 2^(3+1) entries";
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(b[13 + 3 * i], picture.Palette[i].R) << i;
        EXPECT_EQ(b[14 + 3 * i], picture.Palette[i].G) << i;
        EXPECT_EQ(b[15 + 3 * i], picture.Palette[i].B) << i;
    }
    const std::vector<uint8_t> loop = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                       'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    EXPECT_TRUE(std::equal(loop.begin(), loop.end(), b.begin() + 13 + 48));
}

TEST(AnimatedPicture, FrameDelaysOfEachFormat) {
    // GIF: round(100 / fps) hundredths, the same for every frame.
    const std::pair<int, int> gif[] = {{1, 1000}, {3, 330}, {8, 130}, {10, 100}, {12, 80}, {70, 10}};
    for (auto [fps, ms] : gif)
        EXPECT_EQ(formats::FrameDelaysMs(PictureFormat::Gif, 3, fps), std::vector<int>(3, ms)) << fps << " fps";
    // WebP: frame k starts at round(k x 1000 / fps) ms, so a second of
    // frames lasts a second and no frame is more than a millisecond off.
    EXPECT_EQ(formats::FrameDelaysMs(PictureFormat::Webp, 4, 3), (std::vector<int>{333, 334, 333, 333}));
    for (int fps = 1; fps <= 70; ++fps) {
        std::vector<int> delays = formats::FrameDelaysMs(PictureFormat::Webp, static_cast<size_t>(2 * fps), fps);
        EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), 2000) << fps << " fps";
        for (int d : delays) EXPECT_LE(std::abs(d * fps - 1000), fps) << fps << " fps";
    }
}

TEST(AnimatedPicture, RefusesWhatCannotBeEncoded) {
    const PictureFrame one{0, 0, 1, 1, {1}, 100};
    struct Case {
        const char* Name;
        AnimatedPicture Picture;
        const char* Says;
    };
    const Case cases[] = {
        {"wider than WebP allows", {16384, 1, 1, 0, {}, {one}}, "16384x1 pixels, larger than a preview can be"},
        {"scaled past the side", {100, 1, 164, 0, {}, {one}}, "16400x164"},
        {"more pixels than a frame may take", {4097, 4096, 1, 0, {}, {one}}, "4097x4096"},
        {"no frames", {1, 1, 1, 0, {}, {}}, "no frames"},
        {"pixels that do not fill the frame", {1, 1, 1, 0, {}, {{0, 0, 2, 1, {1}, 100}}}, "frame 1"},
        {"a colour number past 15", {1, 1, 1, 0, {}, {one, {0, 0, 1, 1, {16}, 100}}}, "frame 2: a colour number"},
        {"a background past 15", {1, 1, 1, 16, {}, {one}}, "background"},
    };
    for (const Case& c : cases)
        for (PictureFormat format : {PictureFormat::Gif, PictureFormat::Webp}) {
            SCOPED_TRACE(std::string(c.Name) + ", " + formats::PictureFormatName(format));
            formats::Result<std::vector<uint8_t>> bytes = formats::EncodeAnimatedPicture(c.Picture, format);
            ASSERT_FALSE(bytes);
            EXPECT_NE(bytes.Error.find(c.Says), std::string::npos) << bytes.Error;
        }
}

}  // namespace
