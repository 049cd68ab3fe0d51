// make_tvr convert in this process: the file it writes against the one the
// interactive program writes under the scripted front end, PNG sheets of
// every kind against the PCX sheet of the same pixels, and the command
// line's answers to values and files it must refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "program/driver.h"
#include "cli/command_line.h"
#include "cli/convert_core.h"
#include "formats/pcx_image.h"
#include "formats/png_image.h"
#include "support/command_line_run.h"
#include "support/conversion_fixture.h"
#include "support/png_builder.h"
#include "support/screen_grid.h"
#include "support/test_sheet.h"

using namespace conversion_fixture;

namespace {

struct Grid {
    int16_t XStart, YStart, XSize, YSize, XCoord, YCoord, XNumber, YNumber;
    uint8_t AllHeader, Header, TimeGap, WaitGap;
};

ConversionSettingsRecord Record(const std::string& name, const Grid& g) {
    ConversionSettingsRecord s{};
    s.FileNameLength = static_cast<uint8_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i) s.FileNameChars[i] = static_cast<uint8_t>(name[i]);
    s.XStart = g.XStart;
    s.YStart = g.YStart;
    s.XSize = g.XSize;
    s.YSize = g.YSize;
    s.XCoord = g.XCoord;
    s.YCoord = g.YCoord;
    s.XNumber = g.XNumber;
    s.YNumber = g.YNumber;
    s.EnableAllHeader = g.AllHeader;
    s.EnableHeader = g.Header;
    s.TimeGap = g.TimeGap;
    s.WaitGap = g.WaitGap;
    return s;
}

std::vector<uint8_t> Image(const ConversionSettingsRecord& s) {
    auto image = SettingsImage(s);
    return {image.begin(), image.end()};
}

// A picture whose bytes differ from plane to plane and row to row, so a
// swapped plane or a shifted row shows. bytesPerLine above 80 spills each
// plane row into the next screen row, as the loader stores it.
std::vector<uint8_t> Picture(uint16_t bytesPerLine, int width, int height) {
    std::vector<uint8_t> decoded;
    for (int row = 0; row < height; ++row)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < bytesPerLine; ++b)
                decoded.push_back(static_cast<uint8_t>(row * 3 + b * 5 + plane * 71));
    return Concat(pcx_files::Header(width, height, bytesPerLine), pcx_files::EncodeAcrossRows(decoded));
}

// make_tvr with these arguments, in this process: never the interactive
// program, nothing handed over.
CommandRun MakeTvr(std::vector<std::string> arguments) {
    CommandRun run = RunMakeTvr(std::move(arguments));
    EXPECT_FALSE(run.Outcome.RunProgram);
    EXPECT_EQ(run.Outcome.HandOver, Display::None);
    return run;
}

int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::string Described(const std::vector<std::string>& arguments) {
    std::string text = "make_tvr";
    for (const std::string& a : arguments) text += " " + a;
    return text;
}

// The interactive program from the title screen to the end of the
// capture: a key for the title, the bar to CONVERT TAVREL, a key a frame.
int RunInteractive(int frames) {
    StartMachine(false);
    ScriptKey('x');
    for (int i = 0; i < 20; ++i) ScriptExtendedKey(80);
    ScriptKey(13);
    for (int i = 0; i < frames; ++i) ScriptKey('k');
    return RunScripted([] { RunProgram(); });
}

int FrameCount(const Grid& g) { return g.XNumber > 0 && g.YNumber > 0 ? g.XNumber * g.YNumber : 0; }

struct BothPathsCase {
    const char* Name;
    Grid Settings;
    uint16_t BytesPerLine;
    int Width, Height;
};

const BothPathsCase BothPathsCases[] = {
    {"the hero grid", {0, 0, 16, 8, 160, 100, 2, 1, 1, 0, 5, 0}, 80, 640, 480},
    {"no header, odd sizes", {3, 5, 33, 7, 0, 0, 3, 5, 0, 0, 0, 0}, 80, 640, 480},
    {"positions only, odd origin", {13, 1, 9, 13, -100, -7, 4, 3, 0, 1, 9, 9}, 80, 640, 480},
    {"frames past the right and bottom edges", {600, 470, 16, 16, 320, 240, 4, 2, 1, 1, 1, 2}, 80, 640, 480},
    {"negative origin", {-5, -3, 12, 9, 0, 100, 3, 2, 1, 0, 0, 255}, 80, 640, 480},
    {"negative frame size", {40, 40, -3, 5, 10, 10, 2, 2, 1, 0, 0, 0}, 80, 640, 480},
    {"corners wrapping past 32767", {32760, 0, 16, 8, 0, 0, 2, 1, 0, 1, 0, 0}, 80, 640, 480},
    {"no frames", {0, 0, 16, 8, 0, 0, 0, 3, 1, 0, 7, 8}, 80, 640, 480},
    {"a large frame", {1, 2, 200, 100, 5, 5, 1, 1, 1, 0, 0, 0}, 80, 640, 480},
    {"a narrow picture", {300, 0, 40, 20, 0, 0, 2, 3, 1, 0, 0, 0}, 40, 320, 200},
    {"plane rows longer than the screen's", {0, 0, 24, 24, 0, 0, 27, 3, 0, 0, 0, 0}, 82, 640, 480},
    {"a thousand frames", {0, 0, 16, 8, 0, 0, 40, 25, 1, 0, 3, 4}, 80, 640, 480},
};

}  // namespace

// The same settings and picture through the menu and a key a frame, and
// through convert: the same bytes.
TEST(ConvertBothPaths, TheFileIsTheInteractiveProgramsByteForByte) {
    for (const BothPathsCase& c : BothPathsCases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        const ConversionSettingsRecord settings = Record("HERO", c.Settings);
        WriteWholeFile("make_tvr.cfg", Image(settings));
        WriteWholeFile("HERO.PCX", Picture(c.BytesPerLine, c.Width, c.Height));

        ASSERT_EQ(RunInteractive(FrameCount(c.Settings)), 0);
        std::vector<uint8_t> interactive = ReadWholeFile("HERO.tvr");
        ASSERT_EQ(std::remove("HERO.tvr"), 0);
        // As the menu saved it (which sets ENABLE HEADER with ENABLE ALL
        // HEADER): the settings convert starts from.
        const std::vector<uint8_t> saved = ReadWholeFile("make_tvr.cfg");

        if (FrameCount(c.Settings) == 0) {
            // The engine writes a file of no frames; the command line refuses
            // the grid instead, and its conversion of it is still the same.
            CommandRun refused = MakeTvr({"convert", "-o", "cli.tvr"});
            EXPECT_EQ(refused.ExitCode, 1);
            EXPECT_NE(refused.Stderr.find("yields no frame"), std::string::npos) << refused.Stderr;
            auto engine = ConvertToBytes(settings, ReadWholeFile("HERO.PCX"));
            ASSERT_TRUE(engine.Ok()) << engine.Error;
            EXPECT_TRUE(engine.Value == interactive);
            continue;
        }
        // Frames past the picture are taken as the menu takes them only when
        // asked.
        CommandRun run = MakeTvr({"convert", "-o", "cli.tvr", "--allow-outside"});
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_EQ(run.Stderr, "");
        std::vector<uint8_t> converted = ReadWholeFile("cli.tvr");
        EXPECT_EQ(converted.size(), interactive.size());
        EXPECT_TRUE(converted == interactive) << "the files differ";
        EXPECT_FALSE(FileIsThere("HERO.tvr")) << "-o names the only file written";
        EXPECT_EQ(ReadWholeFile("make_tvr.cfg"), saved) << "convert never writes the settings unasked";
    }
}

// The settings the menu holds, given as options instead of a settings file.
TEST(ConvertBothPaths, OptionsStandInForTheSettingsFile) {
    ScratchDirectory scratch;
    const Grid grid = {-5, 7, 33, -3, 100, -20, 3, 2, 0, 1, 0, 0};
    WriteWholeFile("make_tvr.cfg", Image(Record("SHEET", grid)));
    WriteWholeFile("SHEET.PCX", Picture(80, 640, 480));
    ASSERT_EQ(RunInteractive(FrameCount(grid)), 0);
    std::vector<uint8_t> interactive = ReadWholeFile("SHEET.tvr");
    ASSERT_EQ(std::remove("make_tvr.cfg"), 0);
    ASSERT_EQ(std::rename("SHEET.PCX", "picture.pcx"), 0);

    CommandRun run = MakeTvr({"convert", "picture.pcx", "--origin", "-5,7", "--frame", "$21x-3", "--grid", "3X2",
                              "--position", "100,-$14", "--header", "frames", "--allow-outside"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(ReadWholeFile("picture.tvr") == interactive);
    EXPECT_FALSE(FileIsThere("make_tvr.cfg"));
}

// A grid the capture cannot hold is refused by both before anything is
// taken; convert says so in one line and ends with 1.
TEST(ConvertBothPaths, ImpossibleGridsAreRefusedBeforeAnythingIsTaken) {
    const Grid grids[] = {
        {0, 0, 16, 8, 0, 0, 40, 26, 1, 0, 0, 0},   // 1040 frames
        {0, 0, 640, 240, 0, 0, 1, 1, 1, 0, 0, 0},  // 76806-byte blocks
    };
    for (const Grid& grid : grids) {
        ScratchDirectory scratch;
        WriteWholeFile("make_tvr.cfg", Image(Record("HERO", grid)));
        WriteWholeFile("HERO.PCX", Picture(80, 640, 480));
        EXPECT_EQ(RunInteractive(0), GridRefusedExitCode);
        EXPECT_FALSE(FileIsThere("HERO.tvr"));
        CommandRun run = MakeTvr({"convert"});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Stderr.find("make_tvr: HERO.PCX: "), 0u) << run.Stderr;
        EXPECT_NE(run.Stderr.find(grid.XNumber == 40 ? "at most 1000" : "at most 65535"), std::string::npos)
            << run.Stderr;
        EXPECT_EQ(CountLines(run.Stderr), 1) << run.Stderr;
        EXPECT_FALSE(FileIsThere("HERO.tvr"));
    }
}

namespace {

// A palette of 16 different colours that are not the standard ones.
formats::Palette16 OddPalette() {
    formats::Palette16 palette{};
    for (size_t i = 0; i < 16; ++i)
        palette[i] = {static_cast<uint8_t>(0x11 * i + 7), static_cast<uint8_t>(0xF0 - 0x0D * i),
                      static_cast<uint8_t>(0x29 * i + 0x40)};
    return palette;
}

// The sheet as a PNG of colours (no palette), 8 bits a channel; with alpha,
// colour 0 as fully transparent pixels of another colour.
std::vector<uint8_t> TrueColorPng(const formats::Sheet& sheet, bool alpha) {
    std::vector<uint16_t> samples;
    for (uint8_t number : sheet.Pixels) {
        formats::Rgb color = alpha && number == 0 ? formats::Rgb{0x12, 0x34, 0x56} : sheet.Palette[number];
        samples.insert(samples.end(), {color.R, color.G, color.B});
        if (alpha) samples.push_back(number == 0 ? 0 : 255);
    }
    return png_builder::EncodePng(
        png_builder::PngRecipe(static_cast<uint32_t>(sheet.Width), static_cast<uint32_t>(sheet.Height), 8,
                             alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR, samples));
}

std::vector<uint8_t> Bytes(const formats::Result<std::vector<uint8_t>>& result) {
    EXPECT_TRUE(result.Ok()) << result.Error;
    return result.Value;
}

}  // namespace

// A PNG sheet and the PCX sheet of the same pixels and palette give the
// same animation file, whatever kind of PNG it is.
TEST(ConvertPng, EveryKindOfSheetGivesThePcxSheetsFile) {
    ScratchDirectory scratch;
    const formats::Sheet odd = TestSheet(203, 77, OddPalette());
    const formats::Sheet standard = TestSheet(640, 480, formats::StandardVgaPalette);
    // Grey levels that are standard colours: black, dark grey, light grey, white.
    formats::Sheet grey = standard;
    const uint8_t greys[] = {0, 8, 7, 15};
    for (uint8_t& number : grey.Pixels) number = greys[number % 4];

    std::vector<uint16_t> greySamples;
    for (uint8_t number : grey.Pixels) greySamples.push_back(standard.Palette[number].R);
    const std::vector<uint8_t> greyPng =
        png_builder::EncodePng(png_builder::PngRecipe(640, 480, 8, SPNG_COLOR_TYPE_GRAYSCALE, greySamples));

    // Indexed, but using entries past 15: the colours decide.
    std::vector<std::array<uint8_t, 3>> widePalette(40, std::array<uint8_t, 3>{1, 2, 3});
    std::vector<uint16_t> wideIndices;
    for (size_t i = 0; i < 16; ++i)
        widePalette[20 + i] = {standard.Palette[i].R, standard.Palette[i].G, standard.Palette[i].B};
    for (uint8_t number : standard.Pixels) wideIndices.push_back(static_cast<uint16_t>(20 + number));
    const std::vector<uint8_t> widePng =
        png_builder::EncodePng(png_builder::PngRecipe(640, 480, 8, SPNG_COLOR_TYPE_INDEXED, wideIndices, widePalette));

    // The palette file for a PNG of colours drawn with the odd palette.
    WriteWholeFile("odd-palette.pcx", Bytes(formats::WritePcx16(odd)));

    struct Case {
        const char* Name;
        const formats::Sheet* Sheet;
        std::vector<uint8_t> Png;
        const char* PaletteFile;
    };
    const Case cases[] = {
        {"indexed, 4 bits", &odd, Bytes(formats::WritePngIndexed(203, 77, odd.Pixels, odd.Palette, 4)), nullptr},
        {"indexed, 8 bits", &odd, Bytes(formats::WritePngIndexed(203, 77, odd.Pixels, odd.Palette, 8)), nullptr},
        {"indexed past entry 15", &standard, widePng, nullptr},
        {"RGB in the standard colours", &standard, TrueColorPng(standard, false), nullptr},
        {"RGBA, colour 0 transparent", &standard, TrueColorPng(standard, true), nullptr},
        {"grey", &grey, greyPng, nullptr},
        {"RGB in a palette named by --palette", &odd, TrueColorPng(odd, false), "odd-palette.pcx"},
    };
    const std::vector<std::string> grid = {"--origin", "3,2",      "--frame", "17x9",       "--grid",
                                           "11x8",     "--header", "all",     "--position", "50,60"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteWholeFile("sheet.pcx", Bytes(formats::WritePcx16(*c.Sheet)));
        WriteWholeFile("sheet.png", c.Png);
        std::vector<std::string> pcxArguments = {"convert", "sheet.pcx", "-f"};
        pcxArguments.insert(pcxArguments.end(), grid.begin(), grid.end());
        std::vector<std::string> pngArguments = {"convert", "sheet.png", "-f"};
        pngArguments.insert(pngArguments.end(), grid.begin(), grid.end());
        if (c.PaletteFile) pngArguments.insert(pngArguments.end(), {"--palette", c.PaletteFile});

        CommandRun pcx = MakeTvr(pcxArguments);
        ASSERT_EQ(pcx.ExitCode, 0) << pcx.Stderr;
        std::vector<uint8_t> fromPcx = ReadWholeFile("sheet.tvr");
        ASSERT_EQ(fromPcx.size(), 3u + 88 * (4 + 4 * 3 * 9 + 6));
        CommandRun png = MakeTvr(pngArguments);
        ASSERT_EQ(png.ExitCode, 0) << png.Stderr;
        EXPECT_TRUE(ReadWholeFile("sheet.tvr") == fromPcx) << "the PNG's file differs from the PCX's";
    }
}

// Frame c of row r starts at XStart + c * (XSize + X), YStart + r * (YSize
// + Y): each frame is the one a single-frame grid at that origin takes.
TEST(ConvertSpacingTest, EachFrameIsTheOneAtItsOwnOrigin) {
    const std::vector<uint8_t> picture = Picture(80, 640, 480);
    const Grid grid = {-3, 10, 13, 6, 0, 0, 3, 2, 0, 0, 0, 0};
    auto spaced = ConvertToBytes(Record("", grid), picture, {5, 2});
    ASSERT_TRUE(spaced.Ok()) << spaced.Error;
    std::vector<uint8_t> expected;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            Grid one = grid;
            one.XStart = static_cast<int16_t>(-3 + column * 18);
            one.YStart = static_cast<int16_t>(10 + row * 8);
            one.XNumber = one.YNumber = 1;
            auto frame = ConvertToBytes(Record("", one), picture);
            ASSERT_TRUE(frame.Ok()) << frame.Error;
            expected.insert(expected.end(), frame.Value.begin(), frame.Value.end());
        }
    }
    EXPECT_TRUE(spaced.Value == expected);
    // Without spacing the capture is the interactive program's again.
    auto plain = ConvertToBytes(Record("", grid), picture);
    ASSERT_TRUE(plain.Ok());
    EXPECT_EQ(plain.Value.size(), spaced.Value.size());
    EXPECT_FALSE(plain.Value == spaced.Value);
}

// Values the menu would take differently, or not at all, are usage errors
// that name the option; nothing is written.
TEST(ConvertCommandLine, BadValuesAreUsageErrorsNamingTheOption) {
    struct Case {
        std::vector<std::string> Arguments;
        const char* Says;
    };
    const Case cases[] = {
        {{"--time-gap", "256"}, "--time-gap"},
        {{"--wait-gap", "-1"}, "--wait-gap"},
        {{"--time-gap", "$100"}, "--time-gap"},
        {{"--origin", "1"}, "--origin"},
        {{"--origin", "1,x"}, "--origin"},
        {{"--origin", "1,2,3"}, "--origin"},
        {{"--frame", "16"}, "--frame"},
        {{"--frame", "16x"}, "--frame"},
        {{"--grid", "$10000x1"}, "--grid"},
        {{"--grid", "2x$100000001"}, "--grid"},
        {{"--position", "32768,0"}, "--position"},
        {{"--position", "0,-32769"}, "--position"},
        {{"--position", "-$8001,0"}, "--position"},
        {{"--name", "NINECHARS"}, "--name"},
        {{"--name", ""}, "--name"},
        {{"--header", "some"}, "--header"},
        {{"--spacing", "-1,0"}, "--spacing"},
        {{"--frame"}, "--frame"},
        {{"--bogus"}, "--bogus"},
        {{"a.pcx", "b.pcx"}, "b.pcx"},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        WriteWholeFile("HERO.PCX", Picture(80, 640, 480));
        std::vector<std::string> arguments = {"convert", "--name", "HERO", "--grid", "1x1", "--frame", "8x8"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        SCOPED_TRACE(Described(arguments));
        CommandRun run = MakeTvr(arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Stderr.find("make_tvr: "), 0u) << run.Stderr;
        std::string first = run.Stderr.substr(0, run.Stderr.find('\n'));
        EXPECT_NE(first.find(c.Says), std::string::npos) << run.Stderr;
        EXPECT_FALSE(FileIsThere("HERO.tvr"));
    }
    ScratchDirectory scratch;
    CommandRun run = MakeTvr({"convert"});
    EXPECT_EQ(run.ExitCode, 2) << "no picture and no name to find one by";
    EXPECT_NE(run.Stderr.find("no picture"), std::string::npos) << run.Stderr;
}

// Numbers as the menu reads them reach the settings as the menu stores
// them: --save-config writes the record that was converted with.
TEST(ConvertCommandLine, NumbersAreReadAsTheMenuReadsThem) {
    ScratchDirectory scratch;
    ConversionSettingsRecord old = Record("ABCDEFGH", {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 9, 9});
    WriteWholeFile("make_tvr.cfg", Image(old));
    WriteWholeFile("sheet.pcx", Picture(80, 640, 480));
    CommandRun run = MakeTvr({"convert", "sheet.pcx", "--name", "XY", "--origin", "-$10,$FFFF", "--frame", " +12x-3",
                              "--grid", "$2x1", "--position", "-32768,32767", "--header", "all", "--time-gap", "$fF",
                              "--wait-gap", "007", "--save-config", "--allow-outside"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    // The name's stale characters stay, as the menu leaves them.
    EXPECT_EQ(Hex(ReadWholeFile("make_tvr.cfg")),
              "02 58 59 43 44 45 46 47 48 F0 FF FF FF 0C 00 FD FF 00 80 FF 7F 02 00 01 00 01 01 FF 07");
    EXPECT_TRUE(FileIsThere("sheet.tvr"));
    EXPECT_FALSE(FileIsThere("XY.tvr")) << "a picture named on the command line names the output";
}

// Where the file goes: beside the picture, or where the interactive program
// writes it when the settings name the picture; an existing one only with
// -f, and then with its own spelling.
TEST(ConvertCommandLine, OutputPlaceAndReplacement) {
    ScratchDirectory scratch;
    mkdir("sheets", 0755);
    WriteWholeFile("sheets/hero.v2.pcx", Picture(80, 640, 480));
    WriteWholeFile("make_tvr.cfg", Image(Record("hero", {0, 0, 16, 8, 160, 100, 2, 1, 1, 0, 5, 0})));
    ASSERT_EQ(MakeTvr({"convert", "sheets/hero.v2.pcx"}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile("sheets/hero.v2.tvr").size(), 151u);

    // The settings' name, found in any letter case; the old file kept
    // without -f, replaced under its own spelling with it.
    ASSERT_EQ(std::rename("sheets/hero.v2.pcx", "HERO.pcx"), 0);
    WriteWholeFile("Hero.TVR", {1, 2, 3});
    CommandRun refused = MakeTvr({"convert"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Stderr, "make_tvr: Hero.TVR: already exists; give -f (--force) to replace it\n");
    EXPECT_EQ(ReadWholeFile("Hero.TVR"), (std::vector<uint8_t>{1, 2, 3}));
    chmod("Hero.TVR", 0640);
    ASSERT_EQ(MakeTvr({"convert", "--force"}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile("Hero.TVR").size(), 151u);
    EXPECT_FALSE(FileIsThere("hero.tvr"));
    struct stat info;
    ASSERT_EQ(stat("Hero.TVR", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its mode";

    // Never the picture itself.
    CommandRun itself = MakeTvr({"convert", "HERO.pcx", "-o", "HERO.pcx", "-f"});
    EXPECT_EQ(itself.ExitCode, 1);
    EXPECT_NE(itself.Stderr.find("the picture itself"), std::string::npos) << itself.Stderr;
    EXPECT_EQ(ReadWholeFile("HERO.pcx"), Picture(80, 640, 480));
}

// Pictures convert cannot use are refused in one line that names the file
// and says what is wrong; nothing is written.
TEST(ConvertCommandLine, UnusablePicturesAreRefusedInOneLine) {
    std::vector<uint8_t> eightBit = Picture(80, 640, 480);
    eightBit[3] = 8;
    eightBit[65] = 1;
    std::vector<uint8_t> cut = Picture(80, 640, 480);
    cut.resize(cut.size() / 2);
    std::vector<uint16_t> wide(641 * 3, 0);
    std::vector<uint16_t> offPalette(4 * 3 * 3, 0);
    offPalette[(1 * 4 + 2) * 3] = 0x12;
    offPalette[(1 * 4 + 2) * 3 + 1] = 0x34;
    offPalette[(1 * 4 + 2) * 3 + 2] = 0x56;
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::vector<const char*> Says;
    };
    const Case cases[] = {
        {"an 8-bit PCX", eightBit, {"8-bit", "PNG"}},
        {"a PCX cut short", cut, {"scan lines"}},
        {"a PNG too wide",
         png_builder::EncodePng(png_builder::PngRecipe(641, 1, 8, SPNG_COLOR_TYPE_TRUECOLOR, wide)),
         {"641x1"}},
        {"a colour outside the palette",
         png_builder::EncodePng(png_builder::PngRecipe(4, 3, 8, SPNG_COLOR_TYPE_TRUECOLOR, offPalette)),
         {"(2,1)", "#123456"}},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a'}, {"neither a PNG nor a PCX"}},
        {"an empty file", {}, {"empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        WriteWholeFile("in.pic", c.Bytes);
        CommandRun run = MakeTvr({"convert", "in.pic", "--frame", "2x2", "--grid", "1x1"});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Stderr.find("make_tvr: in.pic: "), 0u) << run.Stderr;
        EXPECT_EQ(CountLines(run.Stderr), 1) << run.Stderr;
        for (const char* says : c.Says) EXPECT_NE(run.Stderr.find(says), std::string::npos) << run.Stderr;
        EXPECT_FALSE(FileIsThere("in.tvr"));
    }
    ScratchDirectory scratch;
    CommandRun missing = MakeTvr({"convert", "nowhere.pcx"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Stderr, "make_tvr: nowhere.pcx: cannot read the picture: no such file or directory\n");
}
