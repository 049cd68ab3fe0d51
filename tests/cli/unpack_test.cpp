// make_tvr unpack: frames back on a sheet, the settings that convert it
// back, and the round trip through convert's conversion.
#include <gtest/gtest.h>

#include <random>

#include "cli/convert_core.h"
#include "cli/unpack.h"
#include "formats/pcx_image.h"
#include "support/screen_grid.h"
#include "support/tvr_builder.h"

namespace {

using tvr_builder::EncodeAnimationFile;
using tvr_builder::EncodeImageBlock;
using tvr_builder::Frame;

// The tests' own form of the settings record. The defaults describe a single 1x1 frame at the
// sheet's origin with no headers and no gaps. The order of the fields must stay as it is, since
// GridAndSettingsOfTheSheet fills them by position.
struct Settings {
    int XStart = 0, YStart = 0, XSize = 1, YSize = 1, XCoord = 0, YCoord = 0, XNumber = 1, YNumber = 1;
    int AllHeader = 0, Header = 0, TimeGap = 0, WaitGap = 0;
};

// Lays the settings out in 29 bytes: the name's length, room for eight characters of name, eight
// words from byte 9 to 24, then four single bytes. A name longer than eight would run into XStart;
// a shorter one leaves zeros behind it.
std::vector<uint8_t> SettingsBytes(const std::string& name, const Settings& s) {
    std::vector<uint8_t> bytes(29, 0);
    bytes[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + 1);
    const int words[] = {s.XStart, s.YStart, s.XSize, s.YSize, s.XCoord, s.YCoord, s.XNumber, s.YNumber};
    for (int i = 0; i < 8; ++i) {
        // Low byte first, in two's complement: a coordinate of -18, FFEE in hexadecimal, is stored
        // as EE FF.
        bytes[9 + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        bytes[10 + 2 * i] = static_cast<uint8_t>((words[i] >> 8) & 0xFF);
    }
    bytes[25] = static_cast<uint8_t>(s.AllHeader);
    bytes[26] = static_cast<uint8_t>(s.Header);
    bytes[27] = static_cast<uint8_t>(s.TimeGap);
    bytes[28] = static_cast<uint8_t>(s.WaitGap);
    return bytes;
}

std::string Describe(const Settings& s) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "origin %d,%d frame %dx%d grid %dx%d position %d,%d headers all=%d frames=%d gaps %d,%d", s.XStart,
                  s.YStart, s.XSize, s.YSize, s.XNumber, s.YNumber, s.XCoord, s.YCoord, s.AllHeader, s.Header,
                  s.TimeGap, s.WaitGap);
    return text;
}

// make_tvr convert's conversion, in this process: the settings as
// make_tvr.cfg holds them, a PCX or PNG sheet. Gives the animation file.
std::vector<uint8_t> Convert(const std::vector<uint8_t>& picture, const std::vector<uint8_t>& settings) {
    // The record starts zeroed before the settings are applied. EXPECT is used below because
    // ASSERT cannot stand in a function that returns a value, so after a failure the result is
    // still returned and the caller has to check it.
    ConversionSettingsRecord record{};
    ApplySettingsImage(settings, record);
    formats::Result<std::vector<uint8_t>> file = ConvertToBytes(record, picture);
    EXPECT_TRUE(file) << file.Error;
    return file.Value;
}

formats::Sheet RandomSheet(std::mt19937& random, int width, int height) {
    formats::Sheet sheet;
    sheet.Width = width;
    sheet.Height = height;
    // Clearing the low two bits leaves six, as many as the VGA's colour registers hold: B7 becomes
    // B4 in hexadecimal. SheetPixelsComeBackOverTheFramesArea demands this palette back exactly.
    for (formats::Rgb& color : sheet.Palette)
        color = {static_cast<uint8_t>(random() & 0xFC), static_cast<uint8_t>(random() & 0xFC),
                 static_cast<uint8_t>(random() & 0xFC)};
    sheet.Pixels.resize(static_cast<size_t>(width * height));
    for (uint8_t& pixel : sheet.Pixels) pixel = static_cast<uint8_t>(random() % 16);
    return sheet;
}

// The picks depend on one another in this order, which holds the grid within 640x480: the frame's
// size, then how many fit, then the origin in what is left. A width of 50 allows 12 columns;
// twelve take 600 pixels and leave an XStart from 0 to 40. The caps of 12 and 6 hold a film to 72
// frames.
Settings RandomSettings(std::mt19937& random) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Settings s;
    s.XSize = pick(1, 64);
    s.YSize = pick(1, 64);
    s.XNumber = pick(1, std::min(12, 640 / s.XSize));
    s.YNumber = pick(1, std::min(6, 480 / s.YSize));
    s.XStart = pick(0, 640 - s.XNumber * s.XSize);
    s.YStart = pick(0, 480 - s.YNumber * s.YSize);
    s.XCoord = pick(-32768, 32767);
    // About one trial in four draws Y from the whole range of a signed word, as X is drawn; the
    // others stay near the screen. The extremes make the position arithmetic wrap.
    s.YCoord = pick(0, 3) == 0 ? pick(-32768, 32767) : pick(-100, 700);
    switch (pick(0, 3)) {
        case 0:
            s.AllHeader = 1;
            break;
        case 1:
            s.AllHeader = 1;
            s.Header = 1;
            break;
        case 2:
            s.Header = pick(1, 255);
            break;
        default:
            break;
    }
    s.TimeGap = pick(0, 255);
    s.WaitGap = pick(0, 255);
    return s;
}

// convert, then unpack --config-out, then convert with those settings:
// the same animation file, through a PCX and a PNG sheet alike.
TEST(Unpack, RoundTripGivesTheSameFileByteForByte) {
    ScratchDirectory dir;
    std::mt19937 random(1515);
    for (int trial = 0; trial < 250; ++trial) {
        Settings s = RandomSettings(random);
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + Describe(s));
        formats::Sheet original = RandomSheet(random, s.XStart + s.XNumber * s.XSize + random() % 5,
                                              s.YStart + s.YNumber * s.YSize + random() % 5);
        // The few extra pixels can carry the sheet past the screen, 638 + 4 = 642 for one, so it
        // is cut back to 640x480. The buffer must follow, or its length would no longer be width
        // times height. Rows shift within it, which does no harm to random pixels.
        original.Width = std::min(original.Width, 640);
        original.Height = std::min(original.Height, 480);
        original.Pixels.resize(static_cast<size_t>(original.Width * original.Height));
        std::vector<uint8_t> first = Convert(formats::WritePcx16(original).Value, SettingsBytes("FIRST", s));
        // Convert gives back its value even after an error, so an empty one ends the trial here
        // instead of being compared with another empty one later.
        ASSERT_FALSE(first.empty());
        WriteWholeFile("film.tvr", first);
        for (const char* sheetName : {"again.pcx", "again.png"}) {
            SCOPED_TRACE(sheetName);
            // No columns are given, so unpack lays out a grid of its own, which may differ from
            // the first. That is why the animation files are compared and not the settings.
            UnpackOptions options;
            options.File = "film.tvr";
            options.Sheet = sheetName;
            options.ConfigOut = "again.cfg";
            // The same sheet names are written again in the next trial, and RunUnpack refuses a
            // sheet that exists unless forced.
            options.Force = true;
            ASSERT_EQ(RunUnpack(options), 0);
            std::vector<uint8_t> settings = ReadWholeFile("again.cfg");
            ASSERT_EQ(settings.size(), 29u);
            EXPECT_EQ(std::string(settings.begin() + 1, settings.begin() + 1 + settings[0]), "again");
            std::vector<uint8_t> second = Convert(ReadWholeFile(sheetName), settings);
            ASSERT_EQ(second, first);
        }
    }
}

// Unpacked with the grid's own columns, the sheet holds the pixels of the
// sheet the file was made from over the frames' area, in its palette.
TEST(Unpack, SheetPixelsComeBackOverTheFramesArea) {
    ScratchDirectory dir;
    std::mt19937 random(77);
    for (int trial = 0; trial < 20; ++trial) {
        Settings s = RandomSettings(random);
        s.AllHeader = trial % 3 == 0;
        SCOPED_TRACE(Describe(s));
        formats::Sheet original = RandomSheet(random, 640, 480);
        WriteWholeFile("film.tvr", Convert(formats::WritePcx16(original).Value, SettingsBytes("MADE", s)));
        WriteWholeFile("palette.pcx", formats::WritePcx16(original).Value);
        for (const char* sheetName : {"back.pcx", "back.png"}) {
            // The original's column count puts the frames back in their old rows and columns; with
            // a grid of unpack's choosing the pixels need not line up. The options are filled by
            // position: file, sheet, columns, palette source, settings file (none here), force.
            UnpackOptions options{"film.tvr", sheetName, s.XNumber, "palette.pcx", "", true};
            ASSERT_EQ(RunUnpack(options), 0);
            formats::Result<formats::Sheet> back = formats::ReadSheet(ReadWholeFile(sheetName));
            ASSERT_TRUE(back) << back.Error;
            ASSERT_EQ(back.Value.Width, s.XNumber * s.XSize);
            ASSERT_EQ(back.Value.Height, s.YNumber * s.YSize);
            EXPECT_EQ(back.Value.Palette, original.Palette);
            // The unpacked sheet starts at 0,0, so the original is read with its grid origin
            // added.
            for (int y = 0; y < back.Value.Height; ++y)
                for (int x = 0; x < back.Value.Width; ++x)
                    ASSERT_EQ(back.Value.At(x, y), original.At(s.XStart + x, s.YStart + y))
                        << sheetName << " pixel " << x << "," << y;
        }
    }
}

std::vector<uint8_t> Block(int width, int height, uint8_t color) {
    return EncodeImageBlock(std::vector<uint8_t>(static_cast<size_t>(width * height), color), width, height);
}

// Writes in.tvr anew on each call, reads it back and lays out the frames without writing a sheet.
// "sheet" is the name that ends up in the settings bytes. With forConfig false the grid need not
// be one that converts back to the same frames.
formats::Result<UnpackedSheet> Unpack(const std::vector<uint8_t>& file, std::optional<int> columns,
                                      bool forConfig = true) {
    WriteWholeFile("in.tvr", file);
    formats::Result<AnimationInput> input = ReadAnimationInput("in.tvr", std::nullopt);
    EXPECT_TRUE(input) << input.Error;
    return UnpackFrames(input.Value, columns, formats::StandardVgaPalette, "sheet", forConfig);
}

bool Mentions(const UnpackedSheet& sheet, const std::string& words) {
    for (const std::string& note : sheet.Notes)
        if (note.find(words) != std::string::npos) return true;
    return false;
}

TEST(Unpack, GridAndSettingsOfTheSheet) {
    ScratchDirectory dir;
    // Six 100x10 frames: six fit in 640, a grid of 6x1.
    std::vector<Frame> six(6, Frame{200, 150, Block(100, 10, 3)});
    formats::Result<UnpackedSheet> sheet = Unpack(EncodeAnimationFile(true, true, 9, 4, six), std::nullopt);
    ASSERT_TRUE(sheet) << sheet.Error;
    EXPECT_EQ(sheet.Value.Sheet.Width, 600);
    EXPECT_EQ(sheet.Value.Sheet.Height, 10);
    // name, origin 0,0, 100x10, X COORD 200 + 50 - 32, Y COORD 150 + 5 - 40,
    // grid 6x1, all headers, gaps 9 and 4.
    EXPECT_EQ(std::vector<uint8_t>(sheet.Value.Settings.begin(), sheet.Value.Settings.end()),
              SettingsBytes("sheet", Settings{0, 0, 100, 10, 218, 115, 6, 1, 1, 0, 9, 4}));
    EXPECT_TRUE(sheet.Value.Notes.empty());

    // Seven frames of 100: six fit a row; for the settings, 7 columns do
    // not fit and 7 is prime, so one column of seven.
    std::vector<Frame> seven(7, Frame{0, 0, Block(100, 10, 3)});
    sheet = Unpack(EncodeAnimationFile(false, true, 0, 0, seven), std::nullopt);
    ASSERT_TRUE(sheet) << sheet.Error;
    EXPECT_EQ(sheet.Value.Columns, 1);
    EXPECT_EQ(sheet.Value.Rows, 7);
    EXPECT_EQ(sheet.Value.Settings[26], 1);  // position words only
    // With no settings to satisfy, empty cells are allowed: 640 / 100 gives six columns, and the
    // seventh frame opens a second row.
    sheet = Unpack(EncodeAnimationFile(false, true, 0, 0, seven), std::nullopt, false);
    EXPECT_EQ(sheet.Value.Columns, 6);
    EXPECT_EQ(sheet.Value.Rows, 2);
    // Asked for 3 columns: 3x3 holds nine, which the user is told.
    sheet = Unpack(EncodeAnimationFile(false, false, 0, 0, seven), 3);
    ASSERT_TRUE(sheet) << sheet.Error;
    EXPECT_TRUE(Mentions(sheet.Value, "holds 9 frames")) << sheet.Value.Notes.size();
    EXPECT_EQ(sheet.Value.Settings[25] + sheet.Value.Settings[26], 0);
}

// A grid of more cells than the capture holds (1000 frames in rows of
// three: 3x334) unpacks, but the settings written beside it are said not to
// convert it back, in the capture's words.
TEST(Unpack, SettingsBeyondTheCapturesLimitsAreSaidToBe) {
    ScratchDirectory dir;
    std::vector<Frame> thousand(1000, Frame{0, 0, Block(8, 1, 5)});
    // 1000 frames at 3 a row need 334 rows, which is 1002 cells. At 24x334 pixels the sheet itself
    // fits the screen, so it is still given, with a note.
    formats::Result<UnpackedSheet> sheet = Unpack(EncodeAnimationFile(false, false, 0, 0, thousand), 3);
    ASSERT_TRUE(sheet) << sheet.Error;
    EXPECT_TRUE(Mentions(sheet.Value, "cannot convert the sheet back: the grid of 3x334 makes 1002 frames"));
    // 1000 splits exactly into grids such as 40x25, 320 by 25 pixels, so no empty cell need add to
    // the count.
    sheet = Unpack(EncodeAnimationFile(false, false, 0, 0, thousand), std::nullopt);
    ASSERT_TRUE(sheet) << sheet.Error;
    EXPECT_TRUE(sheet.Value.Notes.empty());
}

TEST(Unpack, UnequalFramesOnTheGridOfTheLargest) {
    ScratchDirectory dir;
    std::vector<Frame> frames = {{0, 0, Block(3, 2, 5)}, {0, 0, Block(5, 1, 9)}, {0, 0, Block(2, 4, 12)}};
    formats::Result<UnpackedSheet> sheet = Unpack(EncodeAnimationFile(false, true, 0, 0, frames), std::nullopt);
    ASSERT_TRUE(sheet) << sheet.Error;
    const formats::Sheet& s = sheet.Value.Sheet;
    ASSERT_EQ(s.Width, 15);
    ASSERT_EQ(s.Height, 4);
    // Each frame at the top left of its 5x4 cell, the rest colour 0.
    // Colour numbers in hexadecimal, a digit a pixel.
    const char* expected[] = {"5550099999CC000", "5550000000CC000", "0000000000CC000", "0000000000CC000"};
    for (int y = 0; y < 4; ++y) {
        std::string row;
        for (int x = 0; x < 15; ++x) row += "0123456789ABCDEF"[s.At(x, y)];
        EXPECT_EQ(row, expected[y]) << "row " << y;
    }
    EXPECT_TRUE(Mentions(sheet.Value, "unequal size"));
}

TEST(Unpack, PositionWithoutAnExactAnswerIsLeftZero) {
    ScratchDirectory dir;
    std::vector<Frame> frames = {{10, 20, Block(8, 8, 1)}, {11, 20, Block(8, 8, 1)}};
    formats::Result<UnpackedSheet> sheet = Unpack(EncodeAnimationFile(true, true, 0, 0, frames), std::nullopt);
    ASSERT_TRUE(sheet) << sheet.Error;
    EXPECT_TRUE(Mentions(sheet.Value, "position words differ"));
    // Bytes 17 to 20 are the X COORD and Y COORD words: 9 + 2 * 4 = 17. Both stay zero although
    // the two frames agree in Y.
    for (int i = 17; i < 21; ++i) EXPECT_EQ(sheet.Value.Settings[static_cast<size_t>(i)], 0) << i;
    // Wrapping words: X -18 of a 100-wide frame from X COORD 0.
    frames = {{-18, -32768, Block(100, 1, 1)}};
    sheet = Unpack(EncodeAnimationFile(false, true, 0, 0, frames), std::nullopt);
    ASSERT_TRUE(sheet) << sheet.Error;
    EXPECT_TRUE(sheet.Value.Notes.empty());
    EXPECT_EQ(sheet.Value.Settings[17] | sheet.Value.Settings[18] << 8, 0);
    // Half the height of 1 is 0, so Y COORD is -32768 - 40 = -32808, which wraps to 32728. Adding
    // 65536 twice keeps the left side of % positive; C++ would otherwise give a negative
    // remainder.
    EXPECT_EQ(sheet.Value.Settings[19] | sheet.Value.Settings[20] << 8, (-32768 + 0 - 40 + 65536 * 2) % 65536);
}

TEST(Unpack, RefusesSheetsLargerThanTheScreen) {
    ScratchDirectory dir;
    struct Case {
        const char* Name;
        std::vector<Frame> Frames;
        std::optional<int> Columns;
        const char* Says;
    };
    // One dimension is too large in each case and the other fits. 80 frames of 64x64 fill ten
    // columns, exactly 640, but their eight rows make 512. Eleven columns of 64 make 704.
    const Case cases[] = {
        {"a frame wider than the screen", {{0, 0, Block(700, 1, 1)}}, std::nullopt, "700x1"},
        {"too many rows", std::vector<Frame>(80, Frame{0, 0, Block(64, 64, 2)}), std::nullopt, "640x512"},
        {"too many columns asked for", std::vector<Frame>(11, Frame{0, 0, Block(64, 8, 2)}), 11, "704x8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        formats::Result<UnpackedSheet> sheet = Unpack(EncodeAnimationFile(false, false, 0, 0, c.Frames), c.Columns);
        ASSERT_FALSE(sheet);
        EXPECT_NE(sheet.Error.find("larger than 640x480"), std::string::npos) << sheet.Error;
        EXPECT_NE(sheet.Error.find(c.Says), std::string::npos) << sheet.Error;
    }
}

TEST(Unpack, CommandRefusalsLeaveFilesAlone) {
    ScratchDirectory dir;
    WriteWholeFile("in.tvr", EncodeAnimationFile(true, true, 0, 0, {{0, 0, Block(8, 8, 1)}}));
    WriteWholeFile("taken.pcx", {1, 2, 3});
    struct Case {
        UnpackOptions Options;
        int Code;
    };
    const Case cases[] = {
        {{"in.tvr", "out.bmp", std::nullopt, "", "", false}, 2},
        {{"in.tvr", "taken.pcx", std::nullopt, "", "", false}, 1},
        {{"missing.tvr", "out.pcx", std::nullopt, "", "", false}, 1},
        {{"in.tvr", "out.pcx", std::nullopt, "missing.png", "", false}, 1},
        {{"in.tvr", "no/such/folder/out.pcx", std::nullopt, "", "", false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options.File + " -> " + c.Options.Sheet);
        EXPECT_EQ(RunUnpack(c.Options), c.Code);
    }
    // Checked before the forced run, which replaces these three bytes. Two of the cases name
    // out.pcx, so neither a missing film nor a missing palette leaves a sheet behind.
    EXPECT_EQ(ReadWholeFile("taken.pcx"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(FileIsThere("out.pcx"));
    // The same film and sheet as in the refused case, now with force, which shows that the
    // existing file was the reason for the refusal.
    UnpackOptions force{"in.tvr", "taken.pcx", std::nullopt, "", "", true};
    EXPECT_EQ(RunUnpack(force), 0);
    EXPECT_TRUE(formats::ReadSheet(ReadWholeFile("taken.pcx")));
}

}  // namespace
