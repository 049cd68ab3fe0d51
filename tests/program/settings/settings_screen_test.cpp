/*
 * Plays whole sessions of the settings screen from key scripts and checks the screen, the record
 * and the file they leave. A session takes one key on the title screen and then menu keys. Esc in
 * the menu ends it with exit code 0 and saves nothing, item 16 writes the file and returns, seen
 * as -1, and a Ctrl-Break gives 255. Each run first needs a ScratchDirectory, then
 * PowerOnForSettings, then a settings file if the case wants one, and last the keys.
 */
#include "program/settings/settings_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "frontends/scripted/scripted.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/runtime/runtime.h"
#include "program/settings/session.h"
#include "support/screen_grid.h"

namespace {

// Answers the title screen's wait, so that the keys after it reach the menu.
const std::string TitleKey = " ";

// Rows of the menu window, columns 23-56, as drawn (double frame, label
// from column 26, value from column 46).
std::string MenuRow(const std::string& label, const std::string& value) {
    // A row is 34 cells, which works out only with a label of 17 characters and a value of 8, both
    // padded by the caller.
    return " \xBA " + label + "   " + value + " \xBA ";
}
// Corner, 30 bars and corner between two blanks: the same 34 cells as MenuRow.
std::string MenuEdge(char left, char right) { return std::string(" ") + left + std::string(30, '\xCD') + right + " "; }
const std::string Separator = MenuEdge('\xCC', '\xB9');

// The window's top edge is row 6, so item 1 stands in row 7.
std::string ValueCells(const uint8_t* cells, int item) { return CellsText(cells, 6 + item, 46, 53); }

// Finds the item whose ten cells, the value and one cell on either side, are all in the bar's
// colour 3F. Returns 0 when there is no bar and -1 when there are two or one starts in column 45
// but is incomplete, so a bar left behind by a move fails the test.
int BarItem() {
    int found = 0;
    for (int item = 1; item <= 16; ++item) {
        if (CellsAttributes(TextMemory, 6 + item, 45, 54) == Runs("3F*10")) {
            if (found != 0) return -1;
            found = item;
        } else if (CellAttribute(45, 6 + item) == 0x3F) {
            return -1;
        }
    }
    return found;
}

TEST(SettingsScreen, TitleScreen) {
    ScratchDirectory scratch;
    PowerOnForSettings();
    // Holds the keys back for three retraces so that the title screen is captured before a key
    // ends it.
    ScriptDelayRetraces(3);
    ScriptKeys(TitleKey + Esc);
    ASSERT_EQ(RunSettingsSession(), 0);
    // The second retrace shows the signature's first step, colour 0.
    ASSERT_GE(ScriptedSnapshots().size(), 2u);
    const uint8_t* title = ScriptedSnapshots()[1].Cells;

    // The runs follow the words: 5 cells for ENTER, 9 for "-Continue", 3 for ESC, 7 for "-Cancel",
    // and 8 for the name at the right. They add up to 80.
    ExpectGrid(title, 25, 1, 80, {"  ENTER-Continue  ESC-Cancel" + std::string(42, ' ') + "make_tvr  "},
               {Runs("71*2 74*5 70*9 71*2 74*3 70*7 71*42 7A*8 71*2")});
    // Columns 16 and 64 belong to the backdrop, which shows that the box's blank margin ends
    // exactly there.
    ExpectGrid(title, 2, 16, 64,
               {"\xB0 \xDA" + std::string(43, '\xC4') + "\xBF \xB0",
                "\xB0 \xB3 DWX Advanture Making Tool :: Tavrel Maker \xB3 \xB0",
                "\xB0 \xC0" + std::string(43, '\xC4') + "\xD9 \xB0"},
               {Runs("01 70*47 01"), Runs("01 70*47 01"), Runs("01 70*47 01")});
    ExpectGrid(
        title, 8, 19, 60,
        {"\xB0 \xDA" + std::string(36, '\xC4') + "\xBF \xB0", "\xB0 \xB3 Sprite sheet to TVR animation tool \xB3 \xB0",
         "\xB0 \xB3          grab every frame          \xB3 \xB0", "\xB0 \xC0" + std::string(36, '\xC4') + "\xD9 \xB0"},
        {Runs("01 70*40 01"), Runs("01 70*40 01"), Runs("01 70*3 7A*20 70*17 01"), Runs("01 70*40 01")});
    // Rows above, between and below the two boxes, where the backdrop must be untouched.
    for (int row : {1, 5, 6, 7, 12, 18, 24}) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(CellsText(title, row, 1, 16), std::string(16, '\xB0'));
        EXPECT_EQ(CellsText(title, row, 65, 80), std::string(16, '\xB0'));
        EXPECT_EQ(CellsAttributes(title, row, 1, 80), Runs("01*80"));
    }
}

TEST(SettingsScreen, SignatureCyclesOneColourPerRetrace) {
    ScratchDirectory scratch;
    PowerOnForSettings();
    // More than two rounds of the 16 colours, so the step from the last colour back to the first
    // is seen twice.
    const int retraces = 40;
    ScriptDelayRetraces(retraces);
    ScriptKeys(TitleKey + Esc);
    ASSERT_EQ(RunSettingsSession(), 0);

    // The title's retraces, then the menu's opening effect: three steps of
    // three frames each.
    const auto& shots = ScriptedSnapshots();
    ASSERT_EQ(shots.size(), static_cast<size_t>(retraces + 9));
    // Snapshot i shows step i - 1: 70 at i = 1, 7F at i = 16, and 70 again at i = 17.
    for (int i = 0; i < retraces; ++i) {
        SCOPED_TRACE("retrace " + std::to_string(i + 1));
        // The first is taken before the first step is printed.
        int attribute = i == 0 ? 0x7A : 0x70 | ((i - 1) % 16);
        EXPECT_EQ(CellsText(shots[i].Cells, 10, 43, 47), "frame");
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", attribute);
        EXPECT_EQ(CellsAttributes(shots[i].Cells, 10, 43, 47), Runs(std::string(hex) + "*5"));
        // Only the word "frame" cycles; the cells to its left keep 7A.
        EXPECT_EQ(CellsAttributes(shots[i].Cells, 10, 23, 42), Runs("7A*20"));
    }

    // Shot is an index into the snapshots; the four edges are 1-based columns and rows, inclusive.
    struct Step {
        int Shot, Left, Top, Right, Bottom;
    };
    // The window grows by 4 columns and 2 rows on every side per step. Each step lasts three
    // frames, of which the first is examined.
    for (const Step& step :
         {Step{retraces, 35, 12, 43, 16}, Step{retraces + 3, 31, 10, 47, 18}, Step{retraces + 6, 27, 8, 51, 20}}) {
        SCOPED_TRACE("opening step at snapshot " + std::to_string(step.Shot));
        const uint8_t* cells = shots[static_cast<size_t>(step.Shot)].Cells;
        EXPECT_EQ(CellsAttributes(cells, step.Top, step.Left, step.Right),
                  Runs("17*" + std::to_string(step.Right - step.Left + 1)));
        EXPECT_EQ(CellsText(cells, step.Bottom, step.Left, step.Right), std::string(step.Right - step.Left + 1, ' '));
        // The cells just outside the window must not be in its colour, or a window drawn too large
        // would pass.
        EXPECT_NE(CellsAttributes(cells, step.Top - 1, step.Left, step.Left), "17");
        EXPECT_NE(CellsAttributes(cells, step.Top, step.Left - 1, step.Left - 1), "17");
        EXPECT_NE(CellsAttributes(cells, step.Bottom, step.Right + 1, step.Right + 1), "17");
    }
}

TEST(SettingsScreen, FirstStartWithoutFile) {
    ScratchDirectory scratch;
    PowerOnForSettings();
    ScriptKeys(TitleKey + Esc);
    EXPECT_EQ(RunSettingsSession(), 0);
    EXPECT_FALSE(FileIsThere(SettingsFileName));

    // Padded to the eight cells of the value column.
    const std::string zero = "0       ";
    // Row 7 carries the bar in columns 45 to 54. In the rows of items 13 and 14 only column 46 is
    // grey: greying covers the digit, not the padding after it.
    ExpectGrid(
        TextMemory, 6, 23, 56,
        {MenuEdge('\xC9', '\xBB'), MenuRow("FILE NAME(*.PCX) ", "        "), MenuRow("X START          ", zero),
         MenuRow("Y START          ", zero), MenuRow("X SIZE           ", zero), MenuRow("Y SIZE           ", zero),
         MenuRow("X COORD          ", zero), MenuRow("Y COORD          ", zero), MenuRow("X NUMBER         ", zero),
         MenuRow("Y NUMBER         ", zero), Separator, MenuRow("ENABLE ALL HEADER", "FALSE   "),
         MenuRow("ENABLE HEADER    ", "FALSE   "), MenuRow("TIME GAP         ", zero),
         MenuRow("WAIT GAP         ", zero), Separator, MenuRow("CONVERT TAVREL   ", "EXCUTION"),
         MenuEdge('\xC8', '\xBC')},
        {Runs("17*34"), Runs("17*22 3F*10 17*2"), Runs("17*34"), Runs("17*34"), Runs("17*34"), Runs("17*34"),
         Runs("17*34"), Runs("17*34"), Runs("17*34"), Runs("17*34"), Runs("17*34"), Runs("17*34"), Runs("17*34"),
         Runs("17*23 18 17*10"), Runs("17*23 18 17*10"), Runs("17*34"), Runs("17*34"), Runs("17*34")});
    // The credits window's outer columns stay beside the menu.
    ExpectGrid(TextMemory, 8, 20, 22, {" \xDA\xC4", " \xB3 ", " \xB3 ", " \xC0\xC4"},
               {Runs("70*3"), Runs("70*3"), Runs("70*3"), Runs("70*3")});
    // Columns 57 to 59, just right of the menu, which ends at column 56.
    ExpectGrid(TextMemory, 8, 57, 59, {"\xC4\xBF ", " \xB3 ", " \xB3 ", "\xC4\xD9 "},
               {Runs("70*3"), Runs("70*3"), Runs("70*3"), Runs("70*3")});
}

struct BarCase {
    const char* Name;
    // The key that leaves the title screen. Inside this struct the member hides the constant of
    // the same name, which the table below still uses.
    std::string TitleKey;
    std::string Keys;
    int Item;
};

// Each session ends with Esc, which leaves the bar where it was.
TEST(SettingsScreen, BarMovesOverSelectableItems) {
    // Without a settings file the header switches are off and items 13 and 14 are greyed. From
    // item 1, eight Downs reach 9, the ninth passes separator 10 to 11, the tenth reaches 12 and
    // the eleventh lands on 16. Further Downs stay there, as the list does not wrap.
    const BarCase cases[] = {
        {"starts on item 1", TitleKey, "", 1},
        {"an arrow on the title screen does not move it", Down, "", 1},
        {"down to item 9", TitleKey, Times(8, Down), 9},
        {"down skips separator 10", TitleKey, Times(9, Down), 11},
        {"down to item 12", TitleKey, Times(10, Down), 12},
        {"down skips greyed 13 and 14 and separator 15", TitleKey, Times(11, Down), 16},
        {"down stops on the last item", TitleKey, Times(20, Down), 16},
        {"up from 16 to 12", TitleKey, Times(11, Down) + Up, 12},
        {"up from 11 to 9", TitleKey, Times(9, Down) + Up, 9},
        {"up stops on item 1", TitleKey, Up + Up, 1},
        {"back on the item just edited", TitleKey, Times(4, Down) + Enter + "12" + Enter, 5},
        {"back on the name after its edit", TitleKey, Down + Up + Enter + "AB" + Enter, 1},
        {"back on the switch just toggled", TitleKey, Times(10, Down) + Enter, 12},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        PowerOnForSettings();
        ScriptKeys(c.TitleKey + c.Keys + Esc);
        EXPECT_EQ(RunSettingsSession(), 0);
        EXPECT_EQ(BarItem(), c.Item);
        // No key may be left over; otherwise the session ended before the Esc and the bar's place
        // proves nothing.
        EXPECT_EQ(Bios.KeyCount + ScriptedPendingEvents(), 0u);
    }
}

struct SwitchCase {
    const char* Name;
    bool HaveFile;
    // Written to the file only when HaveFile is set, but the starting point of the expected record
    // in either case.
    ConversionSettingsRecord Loaded;
    std::string Keys;
    // The values expected in the saved file, not the ones loaded.
    uint8_t AllHeader, Header, TimeGap;
    std::vector<std::string> Values;  // items 11 to 14, columns 46-53
    std::vector<std::string> Attributes;
};

ConversionSettingsRecord Switches(uint8_t allHeader, uint8_t header) {
    ConversionSettingsRecord record{};
    record.EnableAllHeader = allHeader;
    record.EnableHeader = header;
    return record;
}

// Each session ends on item 16, so the file shows what was stored and the
// value column what the last pass drew.
TEST(SettingsScreen, HeaderSwitches) {
    // Fifteen Downs reach item 16 from anywhere in the menu because the bar stops on the last
    // item; Enter there saves and ends the session.
    const std::string toItem16 = Times(15, Down) + Enter;
    // Switching item 11 on also sets item 12 to 1 and greys it, so the next Down goes from 11 to
    // 13. Switching 11 off again leaves 12 at TRUE but selectable. Any nonzero byte shows as TRUE;
    // a toggle turns it to 0 and the next one to 1, so a loaded 2 survives only untouched. A
    // loaded 1 and 0 become 1 and 1 without a key on either switch. The greyed TRUE covers five
    // cells, one more than the word.
    const SwitchCase cases[] = {
        {"item 11 on: item 12 greyed and skipped, the gaps editable",
         false,
         Switches(0, 0),
         Times(9, Down) + Enter + Down + Enter + "7" + Enter + toItem16,
         1,
         1,
         7,
         {"TRUE    ", "TRUE    ", "7       ", "0       "},
         {Runs("17*8"), Runs("18*5 17*3"), Runs("17*8"), Runs("17*8")}},
        {"item 11 twice: item 12 still TRUE, the gaps greyed",
         false,
         Switches(0, 0),
         Times(9, Down) + Enter + Enter + toItem16,
         0,
         1,
         0,
         {"FALSE   ", "TRUE    ", "0       ", "0       "},
         {Runs("17*8"), Runs("17*8"), Runs("18 17*7"), Runs("18 17*7")}},
        {"item 11 twice: item 12 selectable again",
         false,
         Switches(0, 0),
         Times(9, Down) + Enter + Enter + Down + Enter + toItem16,
         0,
         0,
         0,
         {"FALSE   ", "FALSE   ", "0       ", "0       "},
         {Runs("17*8"), Runs("17*8"), Runs("18 17*7"), Runs("18 17*7")}},
        {"item 12 once from 0",
         false,
         Switches(0, 0),
         Times(10, Down) + Enter + toItem16,
         0,
         1,
         0,
         {"FALSE   ", "TRUE    ", "0       ", "0       "},
         {Runs("17*8"), Runs("17*8"), Runs("18 17*7"), Runs("18 17*7")}},
        {"item 12 twice from 0",
         false,
         Switches(0, 0),
         Times(10, Down) + Enter + Enter + toItem16,
         0,
         0,
         0,
         {"FALSE   ", "FALSE   ", "0       ", "0       "},
         {Runs("17*8"), Runs("17*8"), Runs("18 17*7"), Runs("18 17*7")}},
        {"item 12 once from a loaded 2",
         true,
         Switches(0, 2),
         Times(10, Down) + Enter + toItem16,
         0,
         0,
         0,
         {"FALSE   ", "FALSE   ", "0       ", "0       "},
         {Runs("17*8"), Runs("17*8"), Runs("18 17*7"), Runs("18 17*7")}},
        {"item 12 twice from a loaded 2",
         true,
         Switches(0, 2),
         Times(10, Down) + Enter + Enter + toItem16,
         0,
         1,
         0,
         {"FALSE   ", "TRUE    ", "0       ", "0       "},
         {Runs("17*8"), Runs("17*8"), Runs("18 17*7"), Runs("18 17*7")}},
        {"a loaded 2 in item 12 is kept when untouched",
         true,
         Switches(0, 2),
         toItem16,
         0,
         2,
         0,
         {"FALSE   ", "TRUE    ", "0       ", "0       "},
         {Runs("17*8"), Runs("17*8"), Runs("18 17*7"), Runs("18 17*7")}},
        {"loaded all header on, header off: both TRUE, 12 skipped, saved as 1",
         true,
         Switches(1, 0),
         Times(10, Down) + Enter + "9" + Enter + toItem16,
         1,
         1,
         9,
         {"TRUE    ", "TRUE    ", "9       ", "0       "},
         {Runs("17*8"), Runs("18*5 17*3"), Runs("17*8"), Runs("17*8")}},
        {"a loaded 2 in item 11 is kept when untouched",
         true,
         Switches(2, 0),
         toItem16,
         2,
         1,
         0,
         {"TRUE    ", "TRUE    ", "0       ", "0       "},
         {Runs("17*8"), Runs("18*5 17*3"), Runs("17*8"), Runs("17*8")}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        PowerOnForSettings();
        if (c.HaveFile) WriteWholeFile(SettingsFileName, FileImage(c.Loaded));
        ScriptKeys(TitleKey + c.Keys);
        // Item 16 returns from RunSettingsScreen, hence -1 and not an exit code.
        EXPECT_EQ(RunSettingsSession(), -1);
        // Starting from the loaded record also shows that the session left the other fields alone.
        ConversionSettingsRecord expected = c.Loaded;
        expected.EnableAllHeader = c.AllHeader;
        expected.EnableHeader = c.Header;
        expected.TimeGap = c.TimeGap;
        EXPECT_EQ(ReadWholeFile(SettingsFileName), FileImage(expected));
        // Items 11 to 14 stand in rows 17 to 20.
        ExpectGrid(TextMemory, 17, 46, 53, c.Values, c.Attributes);
        EXPECT_EQ(BarItem(), 16);
    }
}

struct EntryCase {
    const char* Name;
    int Item;
    std::string Typed;
    // Applies the expected change to the base record; null means that the file must come out as it
    // went in.
    void (*Change)(ConversionSettingsRecord&);
    const char* Shown;
};

// The eight numbers and the two gaps all differ, so a value stored in or shown from the wrong
// field is noticed.
ConversionSettingsRecord EntryBase() {
    // A four-letter name over the remains of an eight-letter one.
    ConversionSettingsRecord r = MakeRecord("ABCDEFGH", 4);
    r.XStart = 11;
    r.YStart = 22;
    r.XSize = 33;
    r.YSize = 44;
    r.XCoord = 100;
    r.YCoord = 200;
    r.XNumber = 3;
    r.YNumber = 4;
    // With this switch on, items 13 and 14 can be selected, which the gap cases need.
    r.EnableAllHeader = 1;
    r.EnableHeader = 1;
    r.TimeGap = 5;
    r.WaitGap = 6;
    return r;
}

// Downs from item 1 to an item while the file header is on.
int DownsTo(int item) { return item <= 9 ? item - 1 : item == 11 ? 9 : item == 13 ? 10 : 11; }

TEST(SettingsScreen, Entries) {
    // Gaps are single bytes, so 300 keeps 300 - 256 = 44 and -1 becomes 255. The numbers are
    // 16-bit words, where 55537 equals -9999, the value that stands for no entry; both leave the
    // field alone. The two eight-character cases have no Enter, since the eighth key ends the
    // entry and an Enter would open the same field again. "XY" replaces two characters and the
    // length, leaving C to H in the file.
    const EntryCase cases[] = {
        {"negative number", 2, "-123" + Enter, [](ConversionSettingsRecord& r) { r.XStart = -123; }, "-123    "},
        {"leading blanks", 3, "  12" + Enter, [](ConversionSettingsRecord& r) { r.YStart = 12; }, "12      "},
        {"above 32767 wraps", 5, "40000" + Enter, [](ConversionSettingsRecord& r) { r.YSize = -25536; }, "-25536  "},
        {"hexadecimal", 9, "$7fff" + Enter, [](ConversionSettingsRecord& r) { r.YNumber = 32767; }, "32767   "},
        {"eight digits end at the eighth key", 2, "00000077", [](ConversionSettingsRecord& r) { r.XStart = 77; },
         "77      "},
        {"300 as time gap stores 44", 13, "300" + Enter, [](ConversionSettingsRecord& r) { r.TimeGap = 44; },
         "44      "},
        {"-1 as wait gap stores 255", 14, "-1" + Enter, [](ConversionSettingsRecord& r) { r.WaitGap = 255; },
         "255     "},
        {"-9999 changes nothing", 4, "-9999" + Enter, nullptr, "33      "},
        {"55537 changes nothing", 6, "55537" + Enter, nullptr, "100     "},
        {"-9999 as a gap changes nothing", 13, "-9999" + Enter, nullptr, "5       "},
        {"not a number changes nothing", 7, "12 34" + Enter, nullptr, "200     "},
        {"esc after typing changes nothing", 8, "5" + Esc, nullptr, "3       "},
        {"enter at once changes nothing", 8, Enter, nullptr, "3       "},
        {"short name over a longer one", 1, "XY" + Enter,
         [](ConversionSettingsRecord& r) { r.FileNameLength = 2, std::memcpy(r.FileNameChars, "XY", 2); }, "XY      "},
        {"enter keeps the name", 1, Enter, nullptr, "ABCD    "},
        {"esc keeps the name", 1, "QRSTUVW" + Esc, nullptr, "ABCD    "},
        {"eight letters are stored at the eighth key", 1, "LONGNAME",
         [](ConversionSettingsRecord& r) { r.FileNameLength = 8, std::memcpy(r.FileNameChars, "LONGNAME", 8); },
         "LONGNAME"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        PowerOnForSettings();
        const ConversionSettingsRecord base = EntryBase();
        // The session loads the file itself, so it must be in place before the run.
        WriteWholeFile(SettingsFileName, FileImage(base));
        // To the item, open it, type, then on to item 16 to save. DownsTo counts for a menu with
        // item 12 greyed: 8 Downs to item 9, 9 to item 11, 10 to item 13 and 11 to item 14.
        ScriptKeys(TitleKey + Times(DownsTo(c.Item), Down) + Enter + c.Typed + Times(15, Down) + Enter);
        EXPECT_EQ(RunSettingsSession(), -1);

        ConversionSettingsRecord expected = base;
        if (c.Change) c.Change(expected);
        EXPECT_EQ(ReadWholeFile(SettingsFileName), FileImage(expected));
        // A refused entry must also vanish from the screen: after "12 34" the column shows the old
        // 200 again.
        EXPECT_EQ(ValueCells(TextMemory, c.Item), c.Shown);
    }
}

TEST(SettingsScreen, EscAfterEditsSavesNothing) {
    ScratchDirectory scratch;
    PowerOnForSettings();
    // Longer than a settings file, with a stale name and a switch of 2.
    std::vector<uint8_t> before = FileImage(MakeRecord("OLDNAMES", 3));
    // Offset 26 is EnableHeader; a rewrite that normalised switches would change it.
    before[26] = 2;
    before.push_back(0xAA);
    before.push_back(0x55);
    WriteWholeFile(SettingsFileName, before);

    // Names item 1 NEW, steps down to item 2 and enters 77, then takes eight Downs past separator
    // 10 to item 11, toggles it and leaves with Esc.
    ScriptKeys(TitleKey + Enter + "NEW" + Enter + Down + Enter + "77" + Enter + Times(8, Down) + Enter + Esc);
    EXPECT_EQ(RunSettingsSession(), 0);
    EXPECT_EQ(ReadWholeFile(SettingsFileName), before);
    // The edits did happen; they were only not saved.
    EXPECT_EQ(FileName(), "NEW");
    // Still 0 from the file, so the 77 went into the neighbouring field and not this one.
    EXPECT_EQ(ConversionSettings.YStart, 0);
    EXPECT_EQ(ConversionSettings.XStart, 77);
    EXPECT_EQ(ConversionSettings.EnableAllHeader, 1);
}

TEST(SettingsScreen, ConvertItemAlwaysWritesTheFile) {
    {
        SCOPED_TRACE("no file before");
        ScratchDirectory scratch;
        PowerOnForSettings();
        // Eleven Downs are enough here: with the header off, items 13 and 14 are skipped along
        // with the separators.
        ScriptKeys(TitleKey + Times(11, Down) + Enter);
        EXPECT_EQ(RunSettingsSession(), -1);
        // Nothing was edited, yet the file is created, holding a record of zeros.
        EXPECT_EQ(ReadWholeFile(SettingsFileName), std::vector<uint8_t>(29, 0));
    }
    {
        SCOPED_TRACE("a longer file before");
        ScratchDirectory scratch;
        PowerOnForSettings();
        std::vector<uint8_t> image = FileImage(MakeRecord("HEROHERO", 4));
        image[25] = 0;
        // Neither 0 nor 1, so the byte comes back as 3 only if the switch is stored as loaded.
        image[26] = 3;
        std::vector<uint8_t> longer = image;
        longer.insert(longer.end(), {1, 2, 3});
        WriteWholeFile(SettingsFileName, longer);
        ScriptKeys(TitleKey + Times(11, Down) + Enter);
        EXPECT_EQ(RunSettingsSession(), -1);
        // The saved file keeps the stale HERO behind the four-letter name and loses the three
        // extra bytes.
        EXPECT_EQ(ReadWholeFile(SettingsFileName), image);
    }
}

// A Ctrl-Break stops the program in the wait that takes it: on the title
// screen, in the menu or in a field edit, with nothing saved.
TEST(SettingsScreen, CtrlBreakStopsInEveryWait) {
    // Before leads up to the wait in which the break is to arrive. The field edit must stay last,
    // because the grid check after the loop reads the screen that it leaves.
    const struct {
        const char* Name;
        std::string Before;
    } cases[] = {{"title screen", ""}, {"menu", TitleKey + Down}, {"field edit", TitleKey + Enter + "AB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        PowerOnForSettings();
        ScriptKeys(c.Before);
        // Long after the window has opened: the break comes in the key wait.
        ScriptDelayRetraces(500);
        ScriptBreak();
        // Five keys that would rename item 1 or move on if the program kept running; the count
        // below expects all of them unread.
        ScriptKeys(Enter + "ABC" + Enter);
        EXPECT_EQ(RunSettingsSession(), 255);
        // No file existed beforehand, so finding one would mean that the break had saved the
        // settings.
        EXPECT_FALSE(FileIsThere(SettingsFileName));
        EXPECT_EQ(OwedConsoleText(), "^C\n");
        EXPECT_EQ(ScriptedPendingEvents(), 5u) << "keys after the break were read";
    }
    // In the field edit "^C" lands where the cursor was, after "AB".
    ExpectGrid(TextMemory, 7, 45, 54,
               {"\x11"
                "AB^C    \x10"},
               {Runs("1A 1E*8 1A")});
}

}  // namespace
