/*
 * Checks the text kit's basic calls against the scripted machine: clearing, colour setters, cell
 * and text output, key reading, waiting for retraces and the cursor. The calls share
 * TextAttribute, WriteColumn and WriteRow, so the tests set these first and check afterwards which
 * of them a call has moved or left alone. Output tests build the whole expected screen and compare
 * it cell by cell, which also catches a write that lands in the wrong place.
 */
#include "program/textui/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "grid.h"
#include "pc/machine/frontend.h"
#include "frontends/scripted/scripted.h"
#include "pc/machine/bios.h"

namespace {

class TextScreenTest : public testing::Test {
  protected:
    void SetUp() override {
        ScriptedPowerOn();
        ResetTextKit();
        StartTextKit();
    }
};

TEST_F(TextScreenTest, StartUpLeavesAttributeSevenHomeAndABlackScreen) {
    // The screen, the attribute and the write position all start from values other than the
    // expected ones, so a reset that skips one of them fails.
    FillScreen('x', 0x4E);
    TextAttribute = 0x9C;
    SetCursorPos(40, 12);
    ResetScreen();
    EXPECT_EQ(0x07, TextAttribute);
    EXPECT_EQ(1, WriteColumn);
    EXPECT_EQ(1, WriteRow);
    uint8_t black[TextMemorySize];
    // The cells end up with attribute 0x00 although TextAttribute is 0x07: clearing takes the
    // background, here 0, as the foreground.
    for (int offset = 0; offset < TextMemorySize; offset += 2) black[offset] = 0x20, black[offset + 1] = 0x00;
    EXPECT_EQ("", ScreenDifferences(black, TextMemory));
}

TEST_F(TextScreenTest, ClearScreenTurnsTheBackgroundIntoTheForeground) {
    struct Case {
        uint8_t attribute;
        uint8_t cleared;
    };
    // The cleared attribute is bits 4 to 6 moved down to bits 0 to 2. For 0xCE the high half is
    // 0xC, and without the blink bit that leaves 4. The background of a cleared cell is always
    // black.
    const Case cases[] = {{0x07, 0x00}, {0x7F, 0x07}, {0x1E, 0x01}, {0xCE, 0x04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "TextAttribute " << std::hex << int(c.attribute));
        FillScreen('x', 0xFF);
        TextAttribute = c.attribute;
        // ClearScreen must leave the write position alone, unlike ResetScreen, which sends it
        // home.
        SetCursorPos(7, 9);
        ClearScreen();
        uint8_t expected[TextMemorySize];
        for (int offset = 0; offset < TextMemorySize; offset += 2)
            expected[offset] = 0x20, expected[offset + 1] = c.cleared;
        EXPECT_EQ("", ScreenDifferences(expected, TextMemory));
        EXPECT_EQ(c.attribute, TextAttribute);
        EXPECT_EQ(7, WriteColumn);
        EXPECT_EQ(9, WriteRow);
    }
}

TEST_F(TextScreenTest, ColourSettersChangeOnlyTheirBitsAndIgnoreValuesOutOfRange) {
    enum Setter { Color, Background, Blink };
    struct Case {
        const char* name;
        uint8_t before;
        Setter setter;
        uint8_t value;
        uint8_t after;
    };
    // Bits 0 to 3 are the foreground, 4 to 6 the background and 7 is blink. Background 7 on 0x8F
    // keeps 0x80 and 0x0F and adds 0x70, giving 0xFF. A value too large is dropped whole and not
    // cut to its low bits: foreground 16 would otherwise turn 0x9F into 0x90.
    const Case cases[] = {
        {"foreground keeps background and blink", 0x9F, Color, 12, 0x9C},
        {"foreground 15 is the last one", 0x70, Color, 15, 0x7F},
        {"foreground 16 is ignored", 0x9F, Color, 16, 0x9F},
        {"background keeps foreground and blink", 0x8F, Background, 7, 0xFF},
        {"background 0", 0xF1, Background, 0, 0x81},
        {"background 8 is ignored", 0x1E, Background, 8, 0x1E},
        {"blink 5 counts as on", 0x1E, Blink, 5, 0x9E},
        {"blink off", 0x9E, Blink, 0, 0x1E},
        {"blink on twice", 0x9E, Blink, 1, 0x9E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextAttribute = c.before;
        if (c.setter == Color) SetTextColor(c.value);
        if (c.setter == Background) SetTextBackground(c.value);
        if (c.setter == Blink) SetBlink(c.value);
        EXPECT_EQ(c.after, TextAttribute);
    }
}

TEST_F(TextScreenTest, PutCellWritesOnlyCellsOnTheScreen) {
    struct Case {
        uint8_t column, row;
        bool onScreen;
    };
    // The values just outside each edge come first, then the four corners. By offset alone, column
    // 81 of row 5 would be column 1 of row 6, which is why the whole screen is compared.
    const Case cases[] = {{0, 5, false}, {81, 5, false}, {10, 26, false}, {10, 0, false}, {255, 255, false},
                          {1, 1, true},  {80, 25, true}, {80, 1, true},   {1, 25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PutCell at (" << int(c.column) << "," << int(c.row) << ")");
        FillScreen('.', 0x07);
        uint8_t expected[TextMemorySize];
        std::memcpy(expected, TextMemory, TextMemorySize);
        if (c.onScreen) {
            expected[TextCellOffset(c.column, c.row)] = '#';
            expected[TextCellOffset(c.column, c.row) + 1] = 0x9E;
        }
        TextAttribute = 0x9E;
        // PutCell takes its own position and must not move the one WriteText continues from.
        SetCursorPos(30, 4);
        PutCell(c.column, c.row, '#');
        EXPECT_EQ("", ScreenDifferences(expected, TextMemory));
        EXPECT_EQ(30, WriteColumn);
        EXPECT_EQ(4, WriteRow);
    }
}

TEST_F(TextScreenTest, WriteTextWrapsAtColumn80AndNeverScrolls) {
    // A cell the text is expected to reach. Characters dropped off the screen are simply not
    // listed, and the comparison then demands that nothing else changed.
    struct Written {
        int column, row;
        char character;
    };
    struct Case {
        const char* name;
        uint8_t column, row;
        const char* text;
        uint8_t lineEnd;
        std::vector<Written> written;
        uint8_t endColumn, endRow;
    };
    // Each character moves the column on, whether or not it was drawn, and a column above 80 then
    // becomes 1 on the next row. From column 85 the X is dropped and Y lands at (1,3). From 255
    // the column overflows to 0, which isn't above 80, so there is no wrap: A and B are both
    // dropped and the position ends at column 1 of the same row. The row doesn't advance from 25
    // or beyond.
    const Case cases[] = {
        {"wraps to the next row",
         78,
         3,
         "ABCDE",
         0,
         {{78, 3, 'A'}, {79, 3, 'B'}, {80, 3, 'C'}, {1, 4, 'D'}, {2, 4, 'E'}},
         3,
         4},
        {"wraps on row 25 back onto row 25",
         79,
         25,
         "WXYZ",
         0,
         {{79, 25, 'W'}, {80, 25, 'X'}, {1, 25, 'Y'}, {2, 25, 'Z'}},
         3,
         25},
        {"line end on row 25 stays on row 25", 5, 25, "ok", 1, {{5, 25, 'o'}, {6, 25, 'k'}}, 1, 25},
        {"line end after text", 70, 8, "end", 1, {{70, 8, 'e'}, {71, 8, 'n'}, {72, 8, 'd'}}, 1, 9},
        {"empty text with line end only moves", 10, 7, "", 1, {}, 1, 8},
        {"column past 80 drops, then goes on at column 1", 85, 2, "XYZ", 0, {{1, 3, 'Y'}, {2, 3, 'Z'}}, 3, 3},
        {"row 0 drops, then wraps onto row 1", 79, 0, "ABCD", 0, {{1, 1, 'C'}, {2, 1, 'D'}}, 3, 1},
        {"the column counts in 8 bits", 255, 4, "AB", 0, {}, 1, 4},
        {"row 26 drops everything and stays", 1, 26, "Hi", 1, {}, 1, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ": \"" << c.text << "\" from (" << int(c.column) << ","
                                        << int(c.row) << "), line end " << int(c.lineEnd));
        FillScreen('.', 0x07);
        uint8_t expected[TextMemorySize];
        std::memcpy(expected, TextMemory, TextMemorySize);
        for (const Written& w : c.written) {
            expected[TextCellOffset(w.column, w.row)] = static_cast<uint8_t>(w.character);
            expected[TextCellOffset(w.column, w.row) + 1] = 0x1E;
        }
        TextAttribute = 0x1E;
        SetCursorPos(c.column, c.row);
        WriteText(c.text, c.lineEnd);
        EXPECT_EQ("", ScreenDifferences(expected, TextMemory));
        EXPECT_EQ(c.endColumn, WriteColumn);
        EXPECT_EQ(c.endRow, WriteRow);
    }
}

TEST_F(TextScreenTest, PrintWritesWithoutLineEnd) {
    SetCursorPos(10, 5);
    Print("abc");
    // ScreenText takes the row first and then the columns, the reverse of SetCursorPos.
    EXPECT_EQ("abc", ScreenText(5, 10, 12));
    EXPECT_EQ(13, WriteColumn);
    EXPECT_EQ(5, WriteRow);
}

TEST_F(TextScreenTest, ExtendedKeyGivesZeroThenItsScanCodeWithoutReadingTheKeyboard) {
    // An extended key takes two calls: the first returns 0 and parks the scan code in
    // PendingScanCode, the second hands it out and clears it.
    ScriptExtendedKey(80);
    ScriptKey('A', 30);
    EXPECT_EQ(0, GetKey());
    EXPECT_EQ(80, PendingScanCode);
    // Both counts are taken between the two calls, because a key could be read from the BIOS
    // buffer or drawn from the script.
    int keysWaiting = Bios.KeyCount;
    size_t scriptLeft = ScriptedPendingEvents();
    EXPECT_EQ(80, GetKey());
    EXPECT_EQ(0, PendingScanCode);
    EXPECT_EQ(keysWaiting, Bios.KeyCount);
    EXPECT_EQ(scriptLeft, ScriptedPendingEvents());
    // A plain key comes in one call, and its scan code 30 is not kept.
    EXPECT_EQ('A', GetKey());
    EXPECT_EQ(0, PendingScanCode);
}

TEST_F(TextScreenTest, KeyWithBothCodesZeroLeavesNothingPending) {
    // A PendingScanCode of 0 means nothing is pending, so a scan code of 0 can't be handed out by
    // a second call.
    ScriptKey(0, 0);
    EXPECT_EQ(0, GetKey());
    EXPECT_EQ(0, PendingScanCode);
    // The next call waits for a key of its own, and the script has none.
    EXPECT_THROW(GetKey(), ScriptExhausted);
}

TEST_F(TextScreenTest, WaitRetraceCountsStartsOfRetraces) {
    // Retraces start at multiples of P and last for L.
    constexpr int64_t P = RetracePeriodNs;
    constexpr int64_t L = RetraceLengthNs;
    struct Case {
        const char* name;
        int64_t start;
        int16_t count;
        int64_t end;
    };
    // A retrace already running doesn't count, not even at the instant it starts: from 5 * P the
    // wait ends at 6 * P. Three frames from 5 * P + 2 * L pass the starts at 6 * P and 7 * P and
    // end at 8 * P.
    const Case cases[] = {
        {"called during a retrace, the next one counts", 5 * P + L / 2, 1, 6 * P},
        {"called as a retrace starts, the next one counts", 5 * P, 1, 6 * P},
        {"called between retraces", 5 * P + L + 10, 1, 6 * P},
        {"three frames", 5 * P + 2 * L, 3, 8 * P},
        {"count 0 returns at once", 5 * P + 2 * L, 0, 5 * P + 2 * L},
        {"negative count returns at once", 5 * P + L / 2, -4, 5 * P + L / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ": count " << c.count << " from " << c.start << " ns");
        // Powering on again also empties the list of snapshots, which the last check counts from
        // zero.
        ScriptedPowerOn();
        ScriptedSetTime(c.start);
        WaitRetrace(c.count);
        EXPECT_EQ(c.end, ScriptedTime());
        // The scripted machine records one snapshot for each retrace waited for. A negative count
        // is turned into 0 first, as the cast would make it a huge number.
        EXPECT_EQ(static_cast<size_t>(c.count > 0 ? c.count : 0), ScriptedSnapshots().size());
    }
}

TEST_F(TextScreenTest, CursorIsSwitchedOffAndOnThroughTheBios) {
    HideCursor();
    // Bit 5 of the cursor's start line switches the cursor off. The 0x13 expected after ShowCursor
    // has that bit clear.
    EXPECT_EQ(0x20, Bios.CursorStart);
    EXPECT_FALSE(BiosCursorVisible());
    ShowCursor();
    EXPECT_EQ(2, Bios.CursorRow);
    EXPECT_EQ(1, Bios.CursorColumn);
    EXPECT_EQ(0x13, Bios.CursorStart);
    EXPECT_EQ(0x14, Bios.CursorEnd);
    EXPECT_TRUE(BiosCursorVisible());
}

}  // namespace
