// make_tvr convert with sheets as artists save them: grids checked against
// the picture, colours read by colour, and the answers to what is mistyped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The quotes make an empty argument visible in a failure's trace, where it would otherwise look
// like a missing one.
std::string Described(const std::vector<std::string>& arguments) {
    std::string text = "make_tvr";
    for (const std::string& a : arguments) text += " '" + a + "'";
    return text;
}

// A failed result is reported but does not stop the test, as gtest's ASSERT macros cannot be used
// in a function that returns a value. The caller then goes on with whatever Value holds.
std::vector<uint8_t> Bytes(const formats::Result<std::vector<uint8_t>>& result) {
    EXPECT_TRUE(result.Ok()) << result.Error;
    return result.Value;
}


// Stores each pixel's colour in place of its number, so a converter can get the numbers back only
// by matching colours. The samples are held as 16-bit values although the image depth is 8.
std::vector<uint8_t> RgbPng(const formats::Sheet& sheet) {
    std::vector<uint16_t> samples;
    for (uint8_t number : sheet.Pixels) {
        formats::Rgb c = sheet.Palette[number];
        samples.insert(samples.end(), {c.R, c.G, c.B});
    }
    return png_builder::EncodePng(png_builder::PngRecipe(static_cast<uint32_t>(sheet.Width),
                                                         static_cast<uint32_t>(sheet.Height), 8,
                                                         SPNG_COLOR_TYPE_TRUECOLOR, samples));
}

// The sheet as an indexed PNG whose entry i holds colour order[i].
std::vector<uint8_t> ReorderedPng(const formats::Sheet& sheet, const std::vector<int>& order, uint8_t bitDepth) {
    // The inverse of order: with order[0] = 15, entryOf[15] is 0, so a pixel of colour 15 is
    // stored as index 0. The picture looks the same while its indices change. A colour absent from
    // order would also fall on index 0, so callers pass all sixteen.
    std::vector<int> entryOf(16, 0);
    std::vector<std::array<uint8_t, 3>> plte;
    for (size_t i = 0; i < order.size(); ++i) {
        entryOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
        formats::Rgb c = sheet.Palette[static_cast<size_t>(order[i])];
        plte.push_back({c.R, c.G, c.B});
    }
    std::vector<uint16_t> indices;
    for (uint8_t number : sheet.Pixels) indices.push_back(static_cast<uint16_t>(entryOf[number]));
    return png_builder::EncodePng(png_builder::PngRecipe(static_cast<uint32_t>(sheet.Width),
                                                         static_cast<uint32_t>(sheet.Height), bitDepth,
                                                         SPNG_COLOR_TYPE_INDEXED, indices, plte));
}

// Sixteen-pixel frames in 4 columns and 3 rows cover 64x48 exactly, the size of the sheets
// converted with it, so the grid itself raises no complaint.
const std::vector<std::string> SheetGrid = {"--frame", "16x16", "--grid", "4x3", "--header", "all", "-f"};

// Takes the first list by value, so appending to it leaves a shared list such as SheetGrid
// unchanged.
std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

}  // namespace

// A grid that yields no frame, or a frame past the picture, is refused with
// what would fit; --allow-outside takes it as the engine does, --grid fill
// takes the whole frames there are.
TEST(ConvertGridRule, RefusedOrTakenAsAsked) {
    ScratchDirectory scratch;
    WriteWholeFile("small.pcx", Bytes(formats::WritePcx16(TestSheet(320, 200))));
    WriteWholeFile("tiny.pcx", Bytes(formats::WritePcx16(TestSheet(128, 96))));
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::vector<std::string> Says;  // on standard error
    };
    // In the 320x200 picture, 320 / 32 gives 10 columns and 200 / 48 gives 4 rows, so a fifth row
    // would start at 192 and end at 239. In the 128x96 one, 16-pixel frames fill 8 columns and the
    // ninth starts at 128. That 40x25 grid makes exactly 1000 frames, so it is refused for its
    // place and not its number. With 1x1 frames, fill stops at 7 rows: 128 * 7 = 896, while 8 rows
    // would make 1024.
    const std::vector<Case> cases = {
        {{"small.pcx", "--frame", "32x48"},
         1,
         {"make_tvr: small.pcx: the grid of 0x0 yields no frame; the 320x200 picture holds 10x4 frames of 32x48 from "
          "0,0",
          "--grid fill"}},
        {{"small.pcx", "--frame", "32x48", "--grid", "-1x4"}, 1, {"the grid of -1x4 yields no frame"}},
        {{"small.pcx", "--frame", "32x48", "--grid", "10x5"},
         1,
         {"the frame at column 1, row 5 (0,192 to 31,239) reaches past the picture", "holds 10x4 frames",
          "--allow-outside"}},
        {{"tiny.pcx", "--frame", "32x48", "--grid", "1x1", "--origin", "200,0"},
         1,
         {"column 1, row 1 (200,0 to 231,47)", "holds no whole frame of 32x48 from 200,0"}},
        {{"tiny.pcx", "--frame", "16x8", "--grid", "40x25"}, 1, {"column 9, row 1 (128,0 to 143,7)"}},
        {{"small.pcx", "--grid", "2x2"}, 1, {"frames of 0x0 hold no pixels", "--frame WxH"}},
        {{"small.pcx", "--frame", "32x48", "--grid", "50x50"}, 1, {"the grid of 50x50 makes 2500 frames"}},
        {{"tiny.pcx", "--frame", "32x48", "--grid", "1x1", "--origin", "200,0", "--allow-outside"}, 0, {}},
        {{"small.pcx", "--frame", "32x48", "--grid", "fill"}, 0, {}},
        {{"small.pcx", "--frame", "32x48", "--grid", "fill", "--origin", "300,0"}, 1, {"holds no whole frame"}},
        {{"tiny.pcx", "--frame", "1x1", "--grid", "fill"}, 0, {"--grid fill takes 128x7", "1000 frames"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = With({"convert"}, c.Arguments);
        arguments = With(arguments, {"-o", "out.tvr", "-f"});
        SCOPED_TRACE(Described(arguments));
        // Removed before each run, so that the check for the file below speaks of this case and
        // not of an earlier one that succeeded.
        std::remove("out.tvr");
        CommandRun run = RunMakeTvr(arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
        for (const std::string& text : c.Says) EXPECT_NE(run.Stderr.find(text), std::string::npos) << run.Stderr;
        // A refusal or note has to fit on one line, however many texts the case looks for in it.
        EXPECT_LE(CountLines(run.Stderr), 1) << run.Stderr;
        // The output must exist exactly when the exit code is 0: a refused conversion may leave no
        // file behind.
        EXPECT_EQ(FileIsThere("out.tvr"), c.ExitCode == 0);
    }
}

// What --allow-outside and --grid fill take is the engine's conversion of
// that grid, byte for byte.
TEST(ConvertGridRule, FillAndOutsideAreTheEnginesConversion) {
    ScratchDirectory scratch;
    const std::vector<uint8_t> picture = Bytes(formats::WritePcx16(TestSheet(320, 200)));
    WriteWholeFile("small.pcx", picture);
    // The expected bytes come from calling the conversion directly with a hand-filled record, past
    // the command line. Fields not set here, such as YStart, stay 0, so it serves only grids that
    // start at the top row.
    auto engine = [&picture](int16_t xStart, int16_t columns, int16_t rows, ConvertSpacing spacing) {
        ConversionSettingsRecord s{};
        s.XStart = xStart;
        s.XSize = 32;
        s.YSize = 48;
        s.XNumber = columns;
        s.YNumber = rows;
        return Bytes(ConvertToBytes(s, picture, spacing));
    };
    ASSERT_EQ(RunMakeTvr({"convert", "small.pcx", "--frame", "32x48", "--grid", "fill", "-o", "fill.tvr"}).ExitCode, 0);
    EXPECT_TRUE(ReadWholeFile("fill.tvr") == engine(0, 10, 4, {}));
    ASSERT_EQ(RunMakeTvr({"convert", "small.pcx", "--frame", "32x48", "--grid", "fill", "--spacing", "4,2", "--origin",
                       "5,0", "-o", "spaced.tvr", "--save-config", "--config", "saved.cfg"})
                  .ExitCode,
              1)
        << "--config names a file that must be there";
    // Twenty-nine bytes make a whole settings file: 9 for the name, 16 for the words, 4 for the
    // single bytes. The same command that was refused without the file now has to succeed.
    WriteWholeFile("saved.cfg", std::vector<uint8_t>(29, 0));
    ASSERT_EQ(RunMakeTvr({"convert", "small.pcx", "--frame", "32x48", "--grid", "fill", "--spacing", "4,2", "--origin",
                       "5,0", "-o", "spaced.tvr", "--save-config", "--config", "saved.cfg"})
                  .ExitCode,
              0);
    // With gaps of 4 and 2, frames start 36 columns and 50 rows apart. From column 5 the eighth
    // frame covers 257 to 288 and a ninth would reach 324, past 319; the fourth row covers 150 to
    // 197. Hence 8 by 4.
    EXPECT_TRUE(ReadWholeFile("spaced.tvr") == engine(5, 8, 4, {4, 2}));
    // The grid saved is the one taken: 8 columns, 4 rows.
    std::vector<uint8_t> saved = ReadWholeFile("saved.cfg");
    // The low bytes of the seventh and eighth words: 9 + 6 * 2 = 21 for the columns and 23 for the
    // rows.
    EXPECT_EQ(saved[21], 8);
    EXPECT_EQ(saved[23], 4);
    // The first frame covers columns 300 to 331 and so crosses the right edge at 319; the second,
    // from 332 to 363, lies wholly outside. Rows 180 to 227 also run past the bottom at 199, so
    // one grid tries both kinds of outside frame.
    ASSERT_EQ(RunMakeTvr({"convert", "small.pcx", "--frame", "32x48", "--grid", "2x1", "--origin", "300,180",
                       "--allow-outside", "-o", "outside.tvr"})
                  .ExitCode,
              0);
    ConversionSettingsRecord s{};
    s.XStart = 300;
    s.YStart = 180;
    s.XSize = 32;
    s.YSize = 48;
    s.XNumber = 2;
    s.YNumber = 1;
    EXPECT_TRUE(ReadWholeFile("outside.tvr") == Bytes(ConvertToBytes(s, picture)));
}

// The colours of a PNG decide its colour numbers, whatever order its
// palette has; an artist's own palette is read by index with a note; near
// colours are refused, or taken with --colors nearest and one line.
TEST(ConvertColorRule, EveryPngGivesThePcxSheetsFile) {
    ScratchDirectory scratch;
    const formats::Sheet sheet = TestSheet(64, 48);
    WriteWholeFile("sheet.pcx", Bytes(formats::WritePcx16(sheet)));
    ASSERT_EQ(RunMakeTvr(With({"convert", "sheet.pcx", "-o", "pcx.tvr"}, SheetGrid)).ExitCode, 0);
    // The reference for the whole test: each accepted PNG below is compared with this file.
    const std::vector<uint8_t> fromPcx = ReadWholeFile("pcx.tvr");

    // A sheet of the same numbers drawn with colours off by a few.
    formats::Sheet near = sheet;
    // Flipping one low bit of red and one of blue moves every entry, so all 64 * 48 = 3072 pixels
    // are off. Black turns into #020001, the colour the refusal has to name for pixel (0,0).
    for (formats::Rgb& c : near.Palette) c = {static_cast<uint8_t>(c.R ^ 2), c.G, static_cast<uint8_t>(c.B ^ 1)};
    // The same numbers in an artist's own colours.
    formats::Sheet own = sheet;
    // The values stay within a byte: red runs from 3 to 243 and green from 200 down to 125. Red
    // differs in every entry, so no two colours coincide. The pixel numbers are untouched, which
    // is why reading by index still gives the PCX sheet's file.
    for (size_t i = 0; i < 16; ++i)
        own.Palette[i] = {static_cast<uint8_t>(i * 16 + 3), static_cast<uint8_t>(200 - i * 5), 77};
    const std::vector<int> reversed = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    // Like the list above, this must hold each number from 0 to 15 once, or ReorderedPng would
    // merge colours.
    const std::vector<int> scattered = {7, 0, 12, 3, 15, 9, 1, 4, 14, 10, 6, 2, 13, 11, 8, 5};

    struct Case {
        const char* Name;
        std::vector<uint8_t> Png;
        std::vector<std::string> Options;
        int ExitCode;
        std::vector<std::string> Says;  // the whole of standard error when empty: nothing
    };
    const std::vector<Case> cases = {
        {"indexed 4-bit, the palette reversed", ReorderedPng(sheet, reversed, 4), {}, 0, {}},
        {"indexed 8-bit, the palette scattered", ReorderedPng(sheet, scattered, 8), {}, 0, {}},
        {"RGB", RgbPng(sheet), {}, 0, {}},
        {"the artist's own palette: by index, with a note", Bytes(formats::WritePngIndexed(64, 48, own.Pixels, own.Palette)),
         {}, 0, {"its own palette differs", "--colors index", "make_tvr view --palette in.png"}},
        {"colours off by a few: refused", RgbPng(near), {}, 1,
         {"pixel (0,0) has the colour #020001", "the nearest is 0, #000000", "3072 of 3072 pixels are off",
          "--colors nearest"}},
        {"colours off by a few: nearest", RgbPng(near), {"--colors", "nearest"}, 0,
         {"3072 of 3072 pixels moved to the nearest palette colour", "redmean distance"}},
        {"a shuffled palette read by index is the wrong file", ReorderedPng(sheet, reversed, 4), {"--colors", "index"},
         0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteWholeFile("in.png", c.Png);
        std::remove("png.tvr");
        CommandRun run = RunMakeTvr(With(With({"convert", "in.png", "-o", "png.tvr"}, SheetGrid), c.Options));
        // This ends the test at the first wrong exit code, since the comparison below needs a file
        // from this very run; the cases after it are then not tried.
        ASSERT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
        if (c.Says.empty()) {
            EXPECT_EQ(run.Stderr, "");
        }
        for (const std::string& text : c.Says) EXPECT_NE(run.Stderr.find(text), std::string::npos) << run.Stderr;
        EXPECT_LE(CountLines(run.Stderr), 1) << run.Stderr;
        // A refused case has no output to compare.
        if (c.ExitCode != 0) continue;
        // Only the shuffled palette read by index must give a different file, so the comparison is
        // turned round for it. The test goes by the option alone: a new case with --colors index
        // would also be expected to differ, even if its palette were in order.
        const bool wrongOnPurpose = c.Options.size() == 2 && c.Options[1] == "index";
        EXPECT_EQ(ReadWholeFile("png.tvr") == fromPcx, !wrongOnPurpose);
    }
}

// An indexed PNG as a common imaging tool saves it (its own palette order)
// converts to the PCX sheet's file.
TEST(ConvertColorRule, ImageMagicksEightBitPngGivesThePcxSheetsFile) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed (Debian's imagemagick, scripts/install-deps.sh test)";
    ScratchDirectory scratch;
    const formats::Sheet sheet = TestSheet(64, 48);
    WriteWholeFile("sheet.pcx", Bytes(formats::WritePcx16(sheet)));
    WriteWholeFile("rgb.png", RgbPng(sheet));
    // The PNG8: prefix asks for a palette image, and -colors 16 caps the number of entries. Which
    // entry gets which colour is left to the tool, and that order is what the converter has to
    // cope with.
    ASSERT_EQ(std::system("convert rgb.png -colors 16 PNG8:im.png"), 0);
    auto png = formats::ReadPng(ReadWholeFile("im.png"));
    ASSERT_TRUE(png.Ok()) << png.Error;
    // If the tool had written RGB, the rest would pass without touching the palette handling this
    // test is for.
    ASSERT_TRUE(png.Image.Indexed);

    ASSERT_EQ(RunMakeTvr(With({"convert", "sheet.pcx", "-o", "pcx.tvr"}, SheetGrid)).ExitCode, 0);
    CommandRun run = RunMakeTvr(With({"convert", "im.png", "-o", "im.tvr"}, SheetGrid));
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    // Silence matters as much as the bytes: a note here would mean the colours were not recognised
    // as the program's own.
    EXPECT_EQ(run.Stderr, "");
    EXPECT_TRUE(ReadWholeFile("im.tvr") == ReadWholeFile("pcx.tvr"));
}

// Empty names, names DOS cannot hold, $ numbers, mistyped options and
// subcommands, and a picture where an animation file belongs.
TEST(CommandLineInput, UsageErrorsSayWhatWasMeant) {
    ScratchDirectory scratch;
    WriteWholeFile("sheet.pcx", Bytes(formats::WritePcx16(TestSheet(64, 48))));
    WriteWholeFile("sheet.png", RgbPng(TestSheet(64, 48)));
    // No output is named, so the result goes to sheet.tvr beside the picture. The info, unpack and
    // preview cases below read that file, hence the ASSERT.
    ASSERT_EQ(RunMakeTvr(With({"convert", "sheet.pcx"}, SheetGrid)).ExitCode, 0);
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::vector<std::string> Says;
    };
    // Exit code 2 stands for a command line that cannot be used, 1 for a file of the wrong kind, 0
    // for input that is accepted. A $ marks a hexadecimal number, so $F is 15 and $A is 10; $0 is
    // refused as a column count. For --wobble the expected text ends in a line break right after
    // the name, which shows that no suggestion follows when no option is close.
    const std::vector<Case> cases = {
        {{"convert", "sheet.pcx", "-o", ""}, 2, {"--output: an empty file name", "make_tvr convert --help"}},
        {{"convert", "sheet.pcx", "--config", ""}, 2, {"--config: an empty file name"}},
        {{"convert", "sheet.pcx", "--palette", ""}, 2, {"--palette: an empty file name"}},
        {{"convert", ""}, 2, {"an empty file name"}},
        {{"unpack", "sheet.tvr", "-o", ""}, 2, {"an empty file name", "make_tvr unpack --help"}},
        {{"info", ""}, 2, {"an empty file name", "make_tvr info --help"}},
        {{"convert", "--name", "p/x"}, 2, {"--name: '/' cannot be part of a DOS file name"}},
        {{"convert", "--name", "A B"}, 2, {"' ' cannot be part of a DOS file name"}},
        {{"convert", "--name", "HERO.PCX"}, 2, {"'.' cannot be part"}},
        {{"convert", "sheet.pcx", "--frames", "16x16"}, 2,
         {"make_tvr: convert: unknown option '--frames'; did you mean '--frame'?", "Try 'make_tvr convert --help'"}},
        {{"convert", "sheet.pcx", "--colours", "nearest"}, 2, {"did you mean '--colors'?"}},
        {{"convert", "sheet.pcx", "--frmae", "16x16"}, 2, {"did you mean '--frame'?"}},
        {{"info", "sheet.tvr", "--josn"}, 2, {"did you mean '--json'?"}},
        {{"convert", "sheet.pcx", "--wobble"}, 2, {"unknown option '--wobble'\n"}},
        {{"conver", "sheet.pcx"}, 2, {"unknown subcommand 'conver'; did you mean 'convert'?", "Try 'make_tvr --help'"}},
        {{"unpack", "sheet.tvr", "-o", "x.png", "--colums", "2"}, 2, {"did you mean '--columns'?", "make_tvr unpack --help"}},
        {{"unpack", "sheet.tvr", "-o", "x.png", "--columns", "$2"}, 0, {}},
        {{"unpack", "sheet.tvr", "-o", "y.png", "--columns", "$0"}, 2, {"--columns"}},
        {{"preview", "sheet.tvr", "-o", "p.gif", "--background", "$F", "--fps", "$A", "--scale", "$1"}, 0, {}},
        {{"preview", "sheet.tvr", "-o", ""}, 2, {"an empty file name", "make_tvr preview --help"}},
        {{"convert", "sheet.pcx", "--dither", "-f"}, 2, {"--dither goes with --colors nearest"}},
        {{"info", "sheet.pcx"}, 1, {"sheet.pcx: not an animation file but a PCX picture", "make_tvr convert sheet.pcx"}},
        {{"info", "--layout", "none", "sheet.png"}, 1, {"sheet.png: not an animation file but a PNG picture"}},
        {{"unpack", "sheet.png", "-o", "z.png"}, 1, {"but a PNG picture", "make_tvr convert sheet.png --frame WxH"}},
    };
    // The cases share one directory and run in order, so a new case must not overwrite or remove
    // sheet.tvr, sheet.pcx or sheet.png while later ones still read them. A failed check does not
    // stop the remaining cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(Described(c.Arguments));
        CommandRun run = RunMakeTvr(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
        for (const std::string& text : c.Says) EXPECT_NE(run.Stderr.find(text), std::string::npos) << run.Stderr;
    }
}
