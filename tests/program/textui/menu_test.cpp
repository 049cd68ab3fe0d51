/*
 * Runs RunMenu on windows drawn into TextMemory and checks the line it returns, the TextAttribute
 * it leaves and the colours of the cells its bar has crossed. The order within a test matters:
 * fill the screen, draw the window, queue the keys, then call RunMenu, which takes its keys from
 * that script. Colours are compared as letters through a legend, so a moved bar can be read off a
 * string.
 */
#include "program/textui/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "grid.h"
#include "frontends/scripted/scripted.h"
#include "program/textui/screen.h"
#include "program/textui/window.h"

namespace {

// Character 0 marks an extended key, which is then told apart by its scan code alone, as with Up
// and Down.
struct Key {
    uint8_t Character, ScanCode;
};
constexpr Key Up{0, 72}, Down{0, 80}, Left{0, 75}, Enter{13, 28}, Esc{27, 1};
constexpr Key LetterH{'H', 35}, LetterP{'P', 25}, LetterX{'x', 45};
// These scan codes equal the character codes of Esc and Enter. The cases below expect the menu to
// treat them alike, as an extended key's scan code is judged by the same values as a plain
// character.
constexpr Key ExtendedEsc{0, 27}, ExtendedEnter{0, 13};

// Set before each run of the table. It differs from the 0x10 a repaint of the bar leaves behind,
// so the value afterwards tells whether an arrow key repainted anything.
constexpr uint8_t AttributeBefore = 0x4E;

class MenuTest : public testing::Test {
  protected:
    void SetUp() override {
        ScriptedPowerOn();
        ResetTextKit();
        StartTextKit();
    }
};

// The settings menu's shape: 16 lines, 10 and 15 empty, 13 and 14 disabled.
// Every text fills the inner width, so a line's colour shows in any column
// the bar covers.
void DrawSixteenLineWindow(TextWindow& window, const std::vector<int>& alsoDisabled) {
    // Rows 6 to 23 hold the 16 lines and the two frame rows, which puts line j on row 6 + j.
    InitWindow(23, 6, 56, 23, 15, 1, 16, window);
    SetDisabledColor(8, window);
    for (int j = 1; j <= 16; ++j) {
        // A line left empty is drawn as a separator and can't be chosen.
        if (j == 10 || j == 15) continue;
        std::string text = "Line " + std::to_string(j);
        SetLine(static_cast<uint8_t>(j), text + std::string(29 - text.size(), '.'), window);
    }
    // Lines must be disabled before DrawWindow, since the disabled colour is put on the screen
    // while drawing.
    DisableLine(13, window);
    DisableLine(14, window);
    for (int j : alsoDisabled) DisableLine(static_cast<uint8_t>(j), window);
    DrawWindow(window);
}

// Background 1 with foreground 15 is a line as drawn, with 8 a disabled one. The bar is 0x3F. A
// line it has left gets 0x17 and not its old 0x1F, so the bar's path stays visible.
const Legend MenuLegend = {{'.', 0x1F}, {'d', 0x18}, {'#', 0x3F}, {'-', 0x17}};

// Attributes of columns 23-56 on the bar's row.
const char* const FullBar = "..##############################..";
// The bar runs from X1 + 2 to X2 - 2. With X1 at 43 that is 45 to 54, while X2 still gives the
// right end.
const char* const ValueBar = "......................##########..";

TEST_F(MenuTest, BarMovesOverSelectableLinesAndChooses) {
    // One run of the menu. The result and barLine are separate because Esc, or Enter on a line
    // that can't be chosen, returns 0 while the bar stays where it was.
    struct Case {
        const char* name;
        uint8_t start;
        std::vector<Key> keys;
        std::vector<int> alsoDisabled;  // before drawing
        std::vector<int> enabledAfter;  // after drawing
        uint8_t movedX1;                // 0: X1 stays
        int result;
        int barLine;
        uint8_t attribute;
        // Column 50 of lines 1-16: '#' bar, '-' left by the bar, '.' and 'd'
        // as drawn.
        const char* column50;
        const char* barRow;
    };
    const Case cases[] = {
        {"Down from 9 skips the separator", 9, {Down, Enter}, {}, {}, 0, 11, 11, 0x10, "........-.#.dd..", FullBar},
        {"Down from 12 skips disabled lines and a separator",
         12,
         {Down, Enter},
         {},
         {},
         0,
         16,
         16,
         0x10,
         "...........-dd.#",
         FullBar},
        {"Up from 16", 16, {Up, Enter}, {}, {}, 0, 12, 12, 0x10, "...........#dd.-", FullBar},
        {"Up from 11", 11, {Up, Enter}, {}, {}, 0, 9, 9, 0x10, "........#.-.dd..", FullBar},
        {"start 0 is line 1", 0, {Enter}, {}, {}, 0, 1, 1, AttributeBefore, "#...........dd..", FullBar},
        {"start above the line count is line 1",
         200,
         {Enter},
         {},
         {},
         0,
         1,
         1,
         AttributeBefore,
         "#...........dd..",
         FullBar},
        {"start on a disabled line goes down to a selectable one",
         13,
         {Enter},
         {},
         {},
         0,
         16,
         16,
         AttributeBefore,
         "............dd.#",
         FullBar},
        {"start on the last line", 16, {Enter}, {}, {}, 0, 16, 16, AttributeBefore, "............dd.#", FullBar},
        {"nothing selectable from start on: line 1, and Enter there gives 0",
         14,
         {Enter},
         {1, 16},
         {},
         0,
         0,
         1,
         AttributeBefore,
         "#...........dd.d",
         FullBar},
        {"Up on line 1 changes nothing", 1, {Up, Enter}, {}, {}, 0, 1, 1, AttributeBefore, "#...........dd..", FullBar},
        {"Down on the last line changes nothing",
         16,
         {Down, Enter},
         {},
         {},
         0,
         16,
         16,
         AttributeBefore,
         "............dd.#",
         FullBar},
        {"Down on the last selectable line repaints it and stays",
         12,
         {Down, Enter},
         {16},
         {},
         0,
         12,
         12,
         0x10,
         "...........#dd.d",
         FullBar},
        {"Up on the first selectable line repaints it and stays",
         2,
         {Up, Enter},
         {1},
         {},
         0,
         2,
         2,
         0x10,
         "d#..........dd..",
         FullBar},
        {"H and P move like Up and Down",
         5,
         {LetterP, LetterP, LetterH, Enter},
         {},
         {},
         0,
         6,
         6,
         0x10,
         "....-#-.....dd..",
         FullBar},
        {"Esc gives 0 and leaves the bar", 3, {Down, Esc}, {}, {}, 0, 0, 4, 0x10, "..-#........dd..", FullBar},
        {"an extended key with scan code 27 is Esc",
         3,
         {ExtendedEsc},
         {},
         {},
         0,
         0,
         3,
         AttributeBefore,
         "..#.........dd..",
         FullBar},
        {"an extended key with scan code 13 is Enter",
         3,
         {ExtendedEnter},
         {},
         {},
         0,
         3,
         3,
         AttributeBefore,
         "..#.........dd..",
         FullBar},
        {"other keys are ignored",
         3,
         {Left, LetterX, Enter},
         {},
         {},
         0,
         3,
         3,
         AttributeBefore,
         "..#.........dd..",
         FullBar},
        {"a separator enabled after drawing still cannot be chosen",
         10,
         {Enter},
         {},
         {10},
         0,
         11,
         11,
         AttributeBefore,
         "..........#.dd..",
         FullBar},
        {"X1 moved to 43 limits the bar to columns 45-54",
         2,
         {Down, Enter},
         {},
         {},
         43,
         3,
         3,
         0x10,
         ".-#.........dd..",
         ValueBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " (start " << int(c.start) << ", " << c.keys.size() << " keys)");
        // Each case gets a freshly started machine, so one that fails with keys left over doesn't
        // disturb the next.
        ScriptedPowerOn();
        FillScreen('.', 0x07);
        TextWindow window{};
        DrawSixteenLineWindow(window, c.alsoDisabled);
        for (int j : c.enabledAfter) EnableLine(static_cast<uint8_t>(j), window);
        // Moved only after drawing: the window stays in place on the screen and just the bar gets
        // narrower.
        if (c.movedX1 != 0) window.X1 = c.movedX1;
        for (const Key& key : c.keys) ScriptKey(key.Character, key.ScanCode);
        TextAttribute = AttributeBefore;

        EXPECT_EQ(c.result, RunMenu(c.start, window));
        EXPECT_EQ(c.attribute, TextAttribute);
        // An empty script shows that the menu read each queued key and did not return early.
        EXPECT_EQ(0u, ScriptedPendingEvents());
        std::string column50;
        // Column 50 lies inside both the full and the narrow bar, so one column serves all cases.
        for (int j = 1; j <= 16; ++j) column50 += ShadeRow(TextMemory, 6 + j, 50, 50, MenuLegend);
        EXPECT_EQ(c.column50, column50);
        EXPECT_EQ(c.barRow, ShadeRow(TextMemory, 6 + c.barLine, 23, 56, MenuLegend));
    }
}

TEST_F(MenuTest, BarRepaintsOnlyAttributesBetweenTheFrameEdges) {
    FillScreen('.', 0x07);
    TextWindow window{};
    InitWindow(3, 2, 16, 5, 7, 1, 2, window);
    SetLine(1, "One", window);
    SetLine(2, "Two", window);
    DrawWindow(window);
    ScriptKey(Down.Character, Down.ScanCode);
    ScriptKey(Enter.Character, Enter.ScanCode);
    EXPECT_EQ(2, RunMenu(1, window));
    ExpectGrid(TextMemory, 3, 2,
               {
                   " ┌──────────┐ ",
                   " │ One      │ ",
                   " │ Two      │ ",
                   " └──────────┘ ",
               },
               {
                   "WWWWWWWWWWWWWW",
                   "WWWWWWWWWWWWWW",
                   "WW##########WW",
                   "WWWWWWWWWWWWWW",
               },
               {{'W', 0x17}, {'#', 0x3F}});
    EXPECT_EQ(0x10, TextAttribute);
}

TEST_F(MenuTest, LinesBeyondTheCountAreNeverChosen) {
    // A record reused from a bigger window still says line 1 is selectable.
    FillScreen('.', 0x07);
    TextWindow window{};
    InitWindow(3, 2, 16, 5, 15, 1, 2, window);
    SetLine(1, "Old", window);
    // InitWindow resets only entries 1 to the line count. A count of 0 resets none, so "Old" and
    // its flag survive.
    InitWindow(3, 2, 16, 3, 15, 1, 0, window);
    DrawWindow(window);
    ScriptKey(Down.Character, Down.ScanCode);
    ScriptKey(Enter.Character, Enter.ScanCode);
    EXPECT_EQ(0, RunMenu(1, window));
}

TEST_F(MenuTest, BarOffTheScreenTouchesNothing) {
    FillScreen('.', 0x07);
    TextWindow window{};
    // The bar would span columns 72 to 88, of which only those up to 80 exist.
    InitWindow(70, 20, 90, 24, 15, 1, 3, window);
    SetLine(1, "a", window);
    SetLine(2, "b", window);
    SetLine(3, "c", window);
    DrawWindow(window);
    uint8_t before[TextMemorySize];
    // Copied after drawing, so the comparison at the end sees the bar's changes and not the
    // window's.
    std::memcpy(before, TextMemory, TextMemorySize);
    ScriptKey(Down.Character, Down.ScanCode);
    ScriptKey(Enter.Character, Enter.ScanCode);
    EXPECT_EQ(2, RunMenu(1, window));
    // Only columns 72-80 of rows 21 and 22 change; a bar by offset alone
    // would run on into columns 1-8 of the rows below.
    uint8_t expected[TextMemorySize];
    std::memcpy(expected, before, TextMemorySize);
    for (int column = 72; column <= 80; ++column) {
        expected[TextCellOffset(column, 21) + 1] = 0x17;
        expected[TextCellOffset(column, 22) + 1] = 0x3F;
    }
    EXPECT_EQ("", ScreenDifferences(expected, TextMemory));
}

}  // namespace
