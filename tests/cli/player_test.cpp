// The player of make_tvr view on the scripted machine: frames on the
// screen in their colours, paced by the retrace clock, steered by keys.
#include <gtest/gtest.h>

#include "cli/player.h"
#include "support/tvr_builder.h"
#include "pc/machine/frontend.h"
#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "pc/machine/status_text.h"
#include "program/textui/key_codes.h"

namespace {

constexpr uint8_t Left = LeftScanCode, Right = RightScanCode, Home = HomeScanCode, End = EndScanCode;

uint8_t Pattern(int frame, int x, int y) { return static_cast<uint8_t>((frame * 3 + x + 2 * y) % 16); }

struct PlayerTest : ::testing::Test {
    std::vector<std::vector<uint8_t>> Blocks;
    PlayerFilm Film{};

    // count frames of width x height (the last one narrower, so the frames
    // are of unequal size).
    void SetUp() override { Make(4, 20, 6); }
    void Make(int count, int width, int height) {
        Blocks.clear();
        Film = PlayerFilm{};
        for (int k = 0; k < count; ++k) {
            int w = k == count - 1 ? width - 7 : width;
            std::vector<uint8_t> pixels;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < w; ++x) pixels.push_back(Pattern(k, x, y));
            Blocks.push_back(tvr_builder::EncodeImageBlock(pixels, w, height));
        }
        for (int k = 0; k < count; ++k)
            Film.Frames.push_back(PlayerFrame{Blocks[k].data(), Blocks[k].size(), k == count - 1 ? width - 7 : width,
                                              height, true, static_cast<int16_t>(100 + k), -5});
        Film.Fps = 10;
        for (int i = 0; i < 16; ++i) {
            Film.Colors[i].R = static_cast<uint8_t>(i * 16);
            Film.Colors[i].G = static_cast<uint8_t>(255 - i * 16);
            Film.Colors[i].B = static_cast<uint8_t>(i * 4);
        }
        ScriptedPowerOn();
        ResetPlayer();
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
        StartPlayer(Film);
    }
    testing::AssertionResult OnScreen(int frame) {
        const PlayerFrame& f = Film.Frames[static_cast<size_t>(frame)];
        for (int y = 0; y < Player.BoxHeight; ++y)
            for (int x = 0; x < Player.BoxWidth; ++x) {
                uint8_t want = x < f.Width && y < f.Height ? Pattern(frame, x, y) : 0;
                uint8_t got = ScreenPixel(Player.BoxLeft + x, Player.BoxTop + y);
                if (got != want)
                    return testing::AssertionFailure() << "frame " << frame + 1 << " pixel " << x << "," << y << " is "
                                                       << int(got) << ", not " << int(want);
            }
        return testing::AssertionSuccess();
    }
};

TEST_F(PlayerTest, AFrameGoesOnTheScreenInTheFilmsColoursWithItsStatus) {
    EXPECT_EQ(Player.BoxWidth, 20);
    EXPECT_EQ(Player.BoxLeft % 8, 0);
    EXPECT_EQ(Player.BoxTop, (480 - 6) / 2);
    for (int i = 0; i < 16; ++i) {
        uint8_t rgb[3];
        DisplayedColor(static_cast<uint8_t>(i), rgb);
        EXPECT_EQ(rgb[0] >> 2, Film.Colors[i].R >> 2) << "colour " << i;
        EXPECT_EQ(rgb[1] >> 2, Film.Colors[i].G >> 2) << "colour " << i;
    }
    ShowFrame(0);
    EXPECT_TRUE(OnScreen(0));
    // The narrower last frame leaves nothing of the one before beside it.
    ShowFrame(3);
    EXPECT_TRUE(OnScreen(3));
    EXPECT_EQ(StatusText(), "frame 4 of 4, 13x6, at 103,-5 - space pauses, q quits");
    GraphicsFocus focus = LastOutline();
    EXPECT_TRUE(focus.Valid && focus.Fill);
    EXPECT_EQ(focus.X1, Player.BoxLeft);
    EXPECT_EQ(focus.X2 - focus.X1 + 1, 20);
    EXPECT_EQ(focus.Y2 - focus.Y1 + 1, 6);
    EXPECT_EQ(focus.Scale, 0) << "as large as the display allows";
    // A scale asked for goes to the front end with the area.
    Film.Scale = 3;
    StartPlayer(Film);
    ShowFrame(1);
    focus = LastOutline();
    EXPECT_TRUE(focus.Valid && focus.Fill);
    EXPECT_EQ(focus.Scale, 3);
}

// At 10 frames a second a frame lasts 7 retraces: a second of play (and a
// retrace) shows ten more frames, and q then ends the play.
TEST_F(PlayerTest, PacedByTheRetraceClock) {
    ScriptDelayRetraces(71);
    ScriptKey('q');
    int64_t start = ScriptedTime();
    EXPECT_EQ(RunScripted([] { PlayAnimation(); }), -1);
    EXPECT_TRUE(Player.Quit);
    EXPECT_EQ(Player.FramesShown, 11);
    EXPECT_EQ(Player.Shown, 10 % 4);
    EXPECT_NEAR(static_cast<double>(ScriptedTime() - start), 71.0 * RetracePeriodNs, RetracePeriodNs);
}

TEST_F(PlayerTest, PausedItWaitsForKeysAndSteps) {
    struct Step {
        uint8_t Character, ScanCode;
        int Shown;  // after the key
        bool Paused;
    };
    const Step steps[] = {
        {' ', 0, 0, true}, {0, Right, 1, true}, {0, Right, 2, true}, {0, Left, 1, true},
        {0, End, 3, true}, {0, Right, 0, true}, {0, Left, 3, true},  {0, Home, 0, true},
    };
    ScriptKey(' ');  // at once: frame 1 stays
    for (size_t i = 1; i < std::size(steps); ++i) {
        ScriptDelayRetraces(1000);  // paused, time passes without a frame
        ScriptExtendedKey(steps[i].ScanCode);
    }
    ScriptKey(27);
    EXPECT_EQ(RunScripted([] { PlayAnimation(); }), -1);
    EXPECT_TRUE(Player.Quit);
    EXPECT_EQ(Player.Shown, 0);
    EXPECT_TRUE(OnScreen(0));
    // 1 + the seven steps; no frame came from the clock while paused.
    EXPECT_EQ(Player.FramesShown, 8);
    EXPECT_NE(StatusText().find("paused"), std::string::npos) << StatusText();
}

TEST_F(PlayerTest, WhilePlayingTheArrowsDoNothingButHomeAndEndJump) {
    ScriptKey(0, Right);
    ScriptKey(0, End);
    ScriptKey('Q');
    EXPECT_EQ(RunScripted([] { PlayAnimation(); }), -1);
    EXPECT_EQ(Player.Shown, 3);
    EXPECT_EQ(Player.FramesShown, 2);
}

// A frame larger than the screen is shown as far as the screen reaches.
TEST_F(PlayerTest, AFrameLargerThanTheScreenIsClipped) {
    Make(2, 700, 3);
    EXPECT_EQ(Player.BoxLeft, 0);
    EXPECT_EQ(Player.BoxWidth, 640);
    ShowFrame(0);
    EXPECT_TRUE(OnScreen(0));
}

}  // namespace
