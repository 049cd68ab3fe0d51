// Whole runs of the program under the scripted front end: keys in; the
// screen, the exit code and the files out.
#include <gtest/gtest.h>
#include <spng.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/pcx_image.h"
#include "formats/png_image.h"
#include "pc/runtime/runtime.h"
#include "support/png_builder.h"
#include "program/driver.h"
#include "support/conversion_fixture.h"
#include "support/screen_grid.h"

using namespace conversion_fixture;

namespace {

const std::vector<uint8_t> HeroSettings = {4, 'H', 'E', 'R', 'O', 0, 0, 0, 0, 0, 0, 0, 0, 16, 0,
                                           8, 0,   160, 0,   100, 0, 2, 0, 1, 0, 1, 1, 5, 0};

// A 640x480 picture whose bytes differ from plane to plane and row to row.
std::vector<uint8_t> HeroPicture() {
    std::vector<uint8_t> decoded;
    for (int row = 0; row < 480; ++row)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < 80; ++b) decoded.push_back(static_cast<uint8_t>(row + b + plane * 40));
    return formats::WritePcx16(pcx_files::SheetOfPlaneLines(640, 480, decoded)).Value;
}

// Leaves the title screen, walks the bar down to the convert item (it stops
// at the last line) and chooses it.
void ScriptToConvert() {
    ScriptKey('x');
    for (int i = 0; i < 20; ++i) ScriptExtendedKey(80);
    ScriptKey(13);
}

int RunWholeProgram() {
    return RunScripted([] { RunProgram(); });
}

std::string Repeat(const std::string& hex, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + hex;
    return text;
}

bool ScreenIsBlank07() {
    for (int row = 1; row <= 25; ++row)
        if (ScreenText(row) != std::string(80, ' ') || ScreenAttributes(row) != Repeat("07", 80)) return false;
    return true;
}

struct DriverTest : ::testing::Test {
    ScratchDirectory Scratch;
    void SetUp() override {
        StartMachine(false);
        WriteWholeFile("make_tvr.cfg", HeroSettings);
    }
};

}  // namespace

TEST_F(DriverTest, ConvertsTheHeroGridAndEndsInBlankTextMode) {
    WriteWholeFile("HERO.PCX", HeroPicture());
    ScriptToConvert();
    ScriptKey('a');
    ScriptExtendedKey(72);  // an arrow moves on by exactly one frame

    EXPECT_EQ(RunWholeProgram(), 0);
    std::vector<uint8_t> file = ReadWholeFile("HERO.tvr");
    ASSERT_EQ(file.size(), 151u);
    EXPECT_EQ(Hex({file.begin(), file.begin() + 11}), "02 05 00 B8 00 88 00 0F 00 07 00");
    EXPECT_EQ(Hex({file.begin() + 77, file.begin() + 85}), "B8 00 88 00 0F 00 07 00");
    EXPECT_EQ(ReadWholeFile("make_tvr.cfg"), HeroSettings);
    EXPECT_EQ(ScriptedPendingEvents(), 0u);
    EXPECT_EQ(ScriptedBellCount(), 1);
    EXPECT_EQ(Vga.VideoMode, TextMode);
    EXPECT_TRUE(ScreenIsBlank07());
    // Said on standard output once the terminal is back.
    EXPECT_EQ(OwedOutputText(), "make_tvr: wrote HERO.tvr: 2 frames of 16x8 pixels, 151 bytes\n");
    EXPECT_EQ(OwedConsoleText(), "");
}

// Only a file written is reported: every other end says nothing.
TEST_F(DriverTest, OnlyAWrittenFileIsReported) {
    WriteWholeFile("HERO.PCX", HeroPicture());
    ScriptKey('x');
    ScriptKey(27);  // Esc in the menu
    EXPECT_EQ(RunWholeProgram(), 0);
    EXPECT_EQ(OwedOutputText(), "");

    StartMachine(false);
    WriteWholeFile("HERO.tvr", {1, 2, 3});
    ScriptToConvert();
    ScriptKey(27);  // Esc at the warning
    EXPECT_EQ(RunWholeProgram(), 0);
    EXPECT_EQ(OwedOutputText(), "");
}

TEST_F(DriverTest, MissingPictureShowsTheNoticeThenEndsAfterOneKey) {
    ScriptToConvert();
    // With no key left, the wait for the notice's key is where the run stops.
    EXPECT_THROW(RunWholeProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(17, 28, 51), " \xB3 HERO.PCX not found \xB3 ");
    EXPECT_EQ(ScreenAttributes(17, 28, 51), Repeat("4F", 24));
    EXPECT_FALSE(FileIsThere("HERO.tvr"));

    StartMachine(false);
    ScriptToConvert();
    ScriptExtendedKey(59);  // the notice's key, an extended one
    EXPECT_EQ(RunWholeProgram(), 0);
    EXPECT_TRUE(ScreenIsBlank07());
    EXPECT_FALSE(FileIsThere("HERO.tvr"));
    EXPECT_EQ(ReadWholeFile("make_tvr.cfg"), HeroSettings);
}

TEST_F(DriverTest, EmptyNameLooksForDotPcx) {
    std::vector<uint8_t> settings = HeroSettings;
    settings[0] = 0;
    WriteWholeFile("make_tvr.cfg", settings);
    ScriptToConvert();
    EXPECT_THROW(RunWholeProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(17, 33, 46), ".PCX not found");
}

TEST_F(DriverTest, ReadOnlyPictureCountsAsMissing) {
    WriteWholeFile("HERO.PCX", HeroPicture());
    chmod("HERO.PCX", 0444);
    ScriptToConvert();
    EXPECT_THROW(RunWholeProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(17, 31, 48), "HERO.PCX not found");
}

TEST_F(DriverTest, OverwriteWarningIsPaintedOverTheSettingsScreen) {
    WriteWholeFile("HERO.PCX", HeroPicture());
    WriteWholeFile("hero.TVR", {1, 2, 3});
    ScriptToConvert();
    EXPECT_THROW(RunWholeProgram(), ScriptExhausted);
    // Frame corners on columns 20 and 59, the lines from column 22, line 2
    // light green on red, the shadow two columns right and one row down.
    EXPECT_EQ(ScreenText(14, 19, 60), " \xDA" + std::string(38, '\xC4') + "\xBF ");
    EXPECT_EQ(ScreenText(15, 19, 60), " \xB3 WARNING : HERO.TVR already exist     \xB3 ");
    EXPECT_EQ(ScreenText(16, 19, 60), " \xB3     Esc] abort  Other] overwrite     \xB3 ");
    EXPECT_EQ(ScreenAttributes(16, 19, 60), Repeat("4F", 3) + " " + Repeat("4A", 32) + " " + Repeat("4F", 7));
    // Row 18 lies over the menu's line 12: grey-on-blue cells darken to 08h,
    // its dark grey "TRUE " to 00h; the blue-on-black shading keeps 01h.
    EXPECT_EQ(ScreenAttributes(18, 21, 62), Repeat("01", 2) + " " + Repeat("08", 23) + " " + Repeat("00", 5) + " " +
                                                Repeat("08", 6) + " " + Repeat("01", 6));
    for (int row = 15; row <= 17; ++row) EXPECT_EQ(ScreenAttributes(row, 61, 62), "01 01") << row;
}

struct WarningAnswer {
    const char* Name;
    uint8_t Character;
    uint8_t ScanCode;
    bool Overwrites;
};

std::string WarningAnswerName(const ::testing::TestParamInfo<WarningAnswer>& param) {
    std::string name = param.param.Name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class WarningAnswerTest : public DriverTest, public ::testing::WithParamInterface<WarningAnswer> {};

TEST_P(WarningAnswerTest, OnlyEscKeepsTheFile) {
    const WarningAnswer& answer = GetParam();
    WriteWholeFile("HERO.PCX", HeroPicture());
    const std::vector<uint8_t> old = {
        9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  9,  8, 7, 6, 5,
        4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5,  4,  3, 2, 1, 0,
        9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  9,  8, 7, 6, 5,
        4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5,  4,  3, 2, 1, 0,
        9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    WriteWholeFile("HERO.TVR", old);
    ScriptToConvert();
    ScriptKey(answer.Character, answer.ScanCode);
    if (answer.Overwrites) {
        ScriptKey('1');
        ScriptKey('2');
    }
    EXPECT_EQ(RunWholeProgram(), 0) << answer.Name;
    EXPECT_EQ(ScriptedPendingEvents(), 0u) << answer.Name;
    std::vector<uint8_t> now = ReadWholeFile("HERO.TVR");
    if (answer.Overwrites) {
        EXPECT_EQ(now.size(), 151u) << answer.Name;
        EXPECT_FALSE(FileIsThere("HERO.tvr")) << "the existing spelling is kept";
    } else {
        EXPECT_EQ(now, old) << answer.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, WarningAnswerTest,
                         ::testing::Values(WarningAnswer{"Esc", 27, 1, false}, WarningAnswer{"Enter", 13, 28, true},
                                           WarningAnswer{"Space", ' ', 57, true},
                                           WarningAnswer{"letter", 'n', 49, true},
                                           WarningAnswer{"Right arrow", 0, 77, true},
                                           WarningAnswer{"F10", 0, 68, true}),
                         WarningAnswerName);

TEST_F(DriverTest, NoGraphicsScreenEndsWithTheGraphicsStopBeforeAnyFile) {
    WriteWholeFile("HERO.PCX", HeroPicture());
    ScriptedCanShowGraphics(false);
    ScriptToConvert();
    EXPECT_EQ(RunWholeProgram(), 1);
    EXPECT_NE(OwedConsoleText().find("BGI Error: Graphics not initialized (use InitGraph)"), std::string::npos);
    EXPECT_FALSE(FileIsThere("HERO.tvr"));
    EXPECT_EQ(ScriptedPendingEvents(), 0u) << "no frame key is awaited";
}

TEST_F(DriverTest, ReadOnlyAnimationFileGivesNoWarningAndStopsInGraphicsMode) {
    WriteWholeFile("HERO.PCX", HeroPicture());
    WriteWholeFile("HERO.TVR", {1, 2, 3});
    chmod("HERO.TVR", 0444);
    ScriptToConvert();
    ScriptKey('1');  // straight to the frames: no warning takes a key
    ScriptKey('2');
    EXPECT_EQ(RunWholeProgram(), DosAccessDenied);
    EXPECT_EQ(ReadWholeFile("HERO.TVR"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Vga.VideoMode, GraphicsMode) << "the exit handler does not leave graphics mode";
    EXPECT_NE(OwedConsoleText().find("Runtime error 005 at "), std::string::npos);
}

TEST_F(DriverTest, EscInTheMenuSavesNothing) {
    ScriptKey('x');
    ScriptText("\r\x1b");  // open the name field and cancel it
    ScriptKey(27);
    EXPECT_EQ(RunWholeProgram(), 0);
    EXPECT_EQ(ReadWholeFile("make_tvr.cfg"), HeroSettings);
    EXPECT_TRUE(ScreenIsBlank07());
}

TEST_F(DriverTest, CtrlBreakDuringTheCaptureEndsAtOnceWithoutAFile) {
    WriteWholeFile("HERO.PCX", HeroPicture());
    ScriptToConvert();
    ScriptKey('1');
    ScriptDelayRetraces(500);
    ScriptBreak();  // reaches the second frame's wait
    EXPECT_EQ(RunWholeProgram(), 255);
    EXPECT_EQ(LastFrame, 1);
    EXPECT_EQ(ScriptedBellCount(), 0);
    EXPECT_FALSE(FileIsThere("HERO.tvr"));
    EXPECT_EQ(OwedConsoleText(), "^C\n");
    EXPECT_EQ(Vga.VideoMode, GraphicsMode);
}

// Without NAME.PCX the program takes NAME.PNG, read as make_tvr convert
// reads it: the bundled sample saved as an indexed PNG gives the sample's
// file, byte for byte.
TEST(DriverPngTest, TheSampleSavedAsPngGivesTheSamplesFile) {
    ScratchDirectory scratch;
    ASSERT_EQ(std::system("'" MAKE_SAMPLE_BINARY "' >/dev/null"), 0);
    auto pcx = formats::ReadPcx(ReadWholeFile("HERO.PCX"));
    ASSERT_TRUE(pcx.Ok()) << pcx.Error;
    auto png = formats::WritePngIndexed(pcx.Picture.Width, pcx.Picture.Height, pcx.Picture.Pixels,
                                        pcx.Picture.Palette);
    ASSERT_TRUE(png.Ok()) << png.Error;
    ASSERT_EQ(std::remove("HERO.PCX"), 0);
    WriteWholeFile("hero.png", png.Value);  // letter case ignored, as for every file

    StartMachine(false);
    ScriptToConvert();
    for (int i = 0; i < 8; ++i) ScriptKey('k');
    EXPECT_EQ(RunWholeProgram(), 0);
    EXPECT_TRUE(ReadWholeFile("HERO.tvr") == ReadWholeFile(SAMPLE_GOLDEN)) << "the file differs from the golden one";
    EXPECT_EQ(OwedOutputText(), "make_tvr: wrote HERO.tvr: 8 frames of 32x48 pixels, 6227 bytes\n");
}

// A PNG the conversion would refuse shows the notice with the reason; a key
// ends the program and nothing is written.
TEST(DriverPngTest, ARefusedPngShowsItsReasonAndWritesNothing) {
    std::vector<uint16_t> offPalette = {0xA8, 0, 0, 0xAA, 0, 0};
    std::vector<uint16_t> partly = {0xAA, 0, 0, 128};
    struct Case {
        const char* Name;
        std::vector<uint8_t> Png;
        std::string Says;
    };
    const Case cases[] = {
        {"a colour off the palette",
         png_builder::EncodePng(png_builder::PngRecipe(2, 1, 8, SPNG_COLOR_TYPE_TRUECOLOR, offPalette)),
         "pixel (0,0) has the colour #A80000"},
        {"partly transparent",
         png_builder::EncodePng(png_builder::PngRecipe(1, 1, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, partly)),
         "partly transparent"},
        {"damaged", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, "not a readable PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine(false);
        WriteWholeFile("make_tvr.cfg", HeroSettings);
        WriteWholeFile("HERO.PNG", c.Png);
        ScriptToConvert();
        ScriptKey('x');  // the notice's key
        EXPECT_EQ(RunWholeProgram(), 0);
        EXPECT_FALSE(FileIsThere("HERO.tvr"));
        EXPECT_EQ(OwedOutputText(), "");
        EXPECT_EQ(ScriptedPendingEvents(), 0u);
    }
    // What the notice says, before its key.
    ScratchDirectory scratch;
    StartMachine(false);
    WriteWholeFile("make_tvr.cfg", HeroSettings);
    WriteWholeFile("HERO.PNG", cases[0].Png);
    ScriptToConvert();
    EXPECT_THROW(RunWholeProgram(), ScriptExhausted);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += ScreenText(row) + "\n";
    EXPECT_NE(screen.find("HERO.PNG cannot be converted:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("pixel (0,0) has the colour #A80000"), std::string::npos) << screen;
    EXPECT_NE(screen.find("--colors nearest"), std::string::npos) << screen;
}
