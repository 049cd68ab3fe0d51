/*
 * Checks how a TextWindow record is filled and how DrawWindow turns it into characters and
 * attributes. InitWindow comes first in each test, because it puts options and lines back to
 * defaults; setters or direct field changes follow, then DrawWindow. Results are read from
 * TextMemory, mostly as grids one cell larger than the window, so that spills show too. Several
 * tests also check that drawing puts TextAttribute back.
 */
#include "program/textui/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "grid.h"
#include "pc/machine/frontend.h"
#include "frontends/scripted/scripted.h"
#include "program/textui/screen.h"

namespace {

class TextWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ScriptedPowerOn();
        ResetTextKit();
        StartTextKit();
    }
};

TEST_F(TextWindowTest, OpeningEffectGrowsThreeRectanglesEachHeldForThreeFrames) {
    FillScreen('.', 0x07);
    uint8_t before[TextMemorySize];
    std::memcpy(before, TextMemory, TextMemorySize);
    TextWindow window{};
    InitWindow(23, 6, 56, 23, 15, 1, 16, window);
    // This has to follow InitWindow, which switches the effect off.
    EnableExplode(window);
    DrawWindow(window);

    struct Rectangle {
        int left, top, right, bottom;
    };
    // The centre is column (23 + 56) / 2 = 39 and row (6 + 23) / 2 = 14. Each step grows by 4
    // columns and 2 rows on every side, so the first one spans 39 - 4 to 39 + 4 and 14 - 2 to 14 +
    // 2.
    const Rectangle steps[] = {{35, 12, 43, 16}, {31, 10, 47, 18}, {27, 8, 51, 20}};
    const std::vector<ScreenSnapshot>& snapshots = ScriptedSnapshots();
    // Three rectangles for three retraces each. It must be an assertion that stops the test, since
    // snapshots[0] and back() below need entries.
    ASSERT_EQ(9u, snapshots.size());
    for (size_t i = 0; i < snapshots.size(); ++i) {
        // Snapshots 0 to 2 belong to the first rectangle, 3 to 5 to the second and 6 to 8 to the
        // third.
        const Rectangle& r = steps[i / 3];
        SCOPED_TRACE(testing::Message() << "retrace " << i + 1 << ": columns " << r.left << "-" << r.right << " x rows "
                                        << r.top << "-" << r.bottom);
        uint8_t expected[TextMemorySize];
        // Starting from the old screen shows that nothing outside the current rectangle has been
        // drawn yet, the frame included.
        std::memcpy(expected, before, TextMemorySize);
        for (int row = r.top; row <= r.bottom; ++row)
            for (int column = r.left; column <= r.right; ++column) {
                expected[TextCellOffset(column, row)] = 0x20;
                expected[TextCellOffset(column, row) + 1] = 0x1F;
            }
        EXPECT_EQ("", ScreenDifferences(expected, snapshots[i].Cells));
        // The snapshots are exactly one period apart, so no retrace is missed between two
        // rectangles.
        EXPECT_EQ(snapshots[0].Time + static_cast<int64_t>(i) * RetracePeriodNs, snapshots[i].Time);
    }
    // The window itself (empty lines: all separators) comes after the last
    // wait, with no wait of its own.
    EXPECT_EQ(snapshots.back().Time, ScriptedTime());
    // Only two opposite corners are checked, each with a strip of the old screen beside it. The
    // window's outer column is blank and the frame starts one column further in.
    ExpectGrid(TextMemory, 22, 6, {". ┌", ". ├"}, {".WW", ".WW"}, {{'.', 0x07}, {'W', 0x1F}});
    ExpectGrid(TextMemory, 55, 22, {"┤ .", "┘ .", "..."}, {"WW.", "WW.", "..."}, {{'.', 0x07}, {'W', 0x1F}});
}

TEST_F(TextWindowTest, OverwriteWarningGeometry) {
    FillScreen('.', 0x1F);
    // A colour the window doesn't use, so the check after drawing proves that it was put back.
    TextAttribute = 0x5A;
    TextWindow window{};
    InitWindow(19, 14, 60, 17, 15, 4, 2, window);
    SetLine(1, "The animation file exists.", window);
    SetLine(2, "Enter overwrites it, Esc stops.", window);
    EnableShadow(window);
    DrawWindow(window);
    // The shadow is two columns wide and one row high and is set off from the corner: columns 61
    // and 62 from row 15 on, and row 18 from column 21 to 62. It turns 0x1F into 0x07.
    ExpectGrid(TextMemory, 18, 13,
               {
                   "..............................................",
                   ". ┌──────────────────────────────────────┐ ...",
                   ". │ The animation file exists.           │ ...",
                   ". │ Enter overwrites it, Esc stops.      │ ...",
                   ". └──────────────────────────────────────┘ ...",
                   "..............................................",
                   "..............................................",
               },
               {
                   "..............................................",
                   ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW...",
                   ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWss.",
                   ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWss.",
                   ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWss.",
                   "...ssssssssssssssssssssssssssssssssssssssssss.",
                   "..............................................",
               },
               {{'.', 0x1F}, {'W', 0x4F}, {'s', 0x07}});
    EXPECT_EQ(0x5A, TextAttribute);
    // The write position stays just after the last line printed.
    EXPECT_EQ(22 + 31, WriteColumn);
    EXPECT_EQ(16, WriteRow);
}

TEST_F(TextWindowTest, MessageBoxCentresItsTextAndReturnsWithoutAKey) {
    FillScreen('.', 0x1F);
    TextAttribute = 0x5A;
    MessageBox(17, "PICTURE NOT FOUND!");  // the script holds no key: a wait would throw
    // The 18 characters start at column (80 - 18) / 2 = 31, so the window begins three columns
    // before that, at 28, and ends at 51. The row given is the text's own, with the frame on rows
    // 16 and 18.
    ExpectGrid(TextMemory, 27, 15,
               {
                   "............................",
                   ". ┌────────────────────┐ ...",
                   ". │ PICTURE NOT FOUND! │ ...",
                   ". └────────────────────┘ ...",
                   "............................",
                   "............................",
               },
               {
                   "............................",
                   ".WWWWWWWWWWWWWWWWWWWWWWWW...",
                   ".WWWWWWWWWWWWWWWWWWWWWWWWss.",
                   ".WWWWWWWWWWWWWWWWWWWWWWWWss.",
                   "...ssssssssssssssssssssssss.",
                   "............................",
               },
               {{'.', 0x1F}, {'W', 0x4F}, {'s', 0x07}});
    EXPECT_EQ(0x5A, TextAttribute);
}

TEST_F(TextWindowTest, ShadowDarkensAttributesAndKeepsCharacters) {
    struct Case {
        uint8_t before, after;
    };
    // The background turns black. A foreground above 8 loses 8, so 0x1F gives 0x07; 7 becomes 8,
    // so 0x17 gives 0x08; and 8 becomes 0. Blink stays with the first two, as in 0x9E to 0x86 and
    // 0xF7 to 0x88, but goes when the foreground was 8: 0x98 gives 0x00.
    const Case cases[] = {{0x1F, 0x07}, {0x17, 0x08}, {0x78, 0x00}, {0x9E, 0x86},
                          {0x01, 0x01}, {0xF7, 0x88}, {0x98, 0x00}, {0x8F, 0x87}};
    struct Cell {
        int column, row;
        bool shadowed;
    };
    // Window (10,5)-(20,8): one cell at each end of both shadow strips, and
    // the cells just beyond them.
    const Cell cells[] = {{12, 9, true},  {22, 9, true},  {21, 6, true},  {22, 8, true},  {11, 9, false},
                          {23, 9, false}, {21, 5, false}, {23, 6, false}, {12, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(c.before));
        // The screen has to be filled anew for each case, since a shadow is worked out from the
        // cell below it: drawn twice, 0x1F would become 0x07 and then 0x08.
        FillScreen('x', c.before);
        TextWindow window{};
        InitWindow(10, 5, 20, 8, 15, 1, 2, window);
        EnableShadow(window);
        DrawWindow(window);
        for (const Cell& cell : cells) {
            SCOPED_TRACE(testing::Message() << "cell (" << std::dec << cell.column << "," << cell.row << ")");
            EXPECT_EQ('x', CellCharacter(cell.column, cell.row));
            EXPECT_EQ(cell.shadowed ? c.after : c.before, CellAttribute(cell.column, cell.row));
        }
    }
}

TEST_F(TextWindowTest, FrameStylesAndUnframedWindows) {
    // The style and the framed flag are separate inputs, and either of them can leave the window
    // without a frame.
    struct Case {
        const char* name;
        uint8_t style;
        uint8_t framed;
        std::vector<std::string> text;
        std::vector<std::string> shades;
    };
    const std::vector<std::string> plainText = {
        "................", ".              .", ".   One        .", ".              .",
        ".   Two        .", ".              .", "................",
    };
    const std::vector<std::string> plainShades = {
        "................", ".WWWWWWWWWWWWWW.", ".WWWWWWWWWWWWWW.", ".WWWWWWWWWWWWWW.",
        ".WWWWWWWWWWWWWW.", ".WWWWWWWWWWWWWW.", "................",
    };
    // F marks the frame's own colour, which the separator takes as well. The blank column outside
    // the frame keeps the window's colour.
    const std::vector<std::string> framedShades = {
        "................", ".WFFFFFFFFFFFFW.", ".WFWWWWWWWWWWFW.", ".WFFFFFFFFFFFFW.",
        ".WFWWWWWWWWWWFW.", ".WFFFFFFFFFFFFW.", "................",
    };
    const Case cases[] = {
        {"single line",
         0,
         1,
         {"................", ". ┌──────────┐ .", ". │ One      │ .", ". ├──────────┤ .", ". │ Two      │ .",
          ". └──────────┘ .", "................"},
         framedShades},
        {"double line",
         1,
         1,
         {"................", ". ╔══════════╗ .", ". ║ One      ║ .", ". ╠══════════╣ .", ". ║ Two      ║ .",
          ". ╚══════════╝ .", "................"},
         framedShades},
        {"style 2 draws no frame", 2, 1, plainText, plainShades},
        {"not framed", 0, 0, plainText, plainShades},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillScreen('.', 0x07);
        TextWindow window{};
        InitWindow(3, 2, 16, 6, 14, 1, 3, window);
        SetLine(1, "One", window);
        SetLine(3, "Two", window);
        SetFrameStyle(c.style, window);
        // Set by hand after InitWindow, which would put both fields back. Foreground 12 on the
        // unchanged background 1 gives the 0x1C of the legend, apart from the text's 0x1E.
        window.Framed = c.framed;
        window.FrameForeground = 12;
        DrawWindow(window);
        ExpectGrid(TextMemory, 2, 1, c.text, c.shades, {{'.', 0x07}, {'W', 0x1E}, {'F', 0x1C}});
    }
}

TEST_F(TextWindowTest, SeparatorsAndDisabledLinesWithBlinkSetAround) {
    struct Case {
        const char* name;
        bool setDisabledColor;
        uint8_t disabledAttribute;
    };
    // The disabled colour is a foreground only and goes on the window's background 1. InitWindow
    // leaves it at 0, which gives 0x10, black on blue.
    const Case cases[] = {{"disabled colour 8", true, 0x18}, {"default disabled colour is black", false, 0x10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillScreen('.', 0x07);
        // Blink is set in 0x9E, yet the window is expected in 0x1E: drawing switches blink off,
        // then restores the old attribute at the end.
        TextAttribute = 0x9E;
        TextWindow window{};
        InitWindow(3, 2, 16, 7, 14, 1, 4, window);
        SetLine(1, "Alpha", window);
        EnableLine(2, window);  // an empty line stays a separator anyway
        SetLine(3, "Beta", window);
        DisableLine(3, window);
        SetLine(4, "Gamma", window);
        if (c.setDisabledColor) SetDisabledColor(8, window);
        DrawWindow(window);
        // Only the four cells of "Beta" take the disabled colour; the blanks around it on the row
        // do not.
        ExpectGrid(TextMemory, 3, 2,
                   {
                       " ┌──────────┐ ",
                       " │ Alpha    │ ",
                       " ├──────────┤ ",
                       " │ Beta     │ ",
                       " │ Gamma    │ ",
                       " └──────────┘ ",
                   },
                   {
                       "WWWWWWWWWWWWWW",
                       "WWWWWWWWWWWWWW",
                       "WWWWWWWWWWWWWW",
                       "WWWddddWWWWWWW",
                       "WWWWWWWWWWWWWW",
                       "WWWWWWWWWWWWWW",
                   },
                   {{'W', 0x1E}, {'d', c.disabledAttribute}});
        EXPECT_EQ(0x9E, TextAttribute);
        EXPECT_EQ(1, window.Selectable[1]);
        EXPECT_EQ(0, window.Selectable[2]);
        EXPECT_EQ(0, window.Selectable[3]);
        EXPECT_EQ(1, window.Selectable[4]);
    }
}

TEST_F(TextWindowTest, ColoursOutOfRangeKeepThoseOfTheAttributeWithoutBlink) {
    FillScreen('.', 0x07);
    TextAttribute = 0xCA;
    TextWindow window{};
    // Foreground 16 and background 9 are both out of range, so the setters ignore them and the
    // window takes 0xA and 4 from TextAttribute. With blink off, 0xCA becomes 0x4A.
    InitWindow(3, 2, 16, 4, 16, 9, 1, window);
    SetLine(1, "Text", window);
    DrawWindow(window);
    ExpectGrid(TextMemory, 3, 2, {" ┌──", " │ T"}, {"WWWW", "WWWW"}, {{'W', 0x4A}});
    EXPECT_EQ(0xCA, TextAttribute);
}

TEST_F(TextWindowTest, InitWindowSetsDefaultsAndKeepsEntriesAboveTheLineCount) {
    TextWindow window{};
    // The record is first filled with values unlike the defaults, so that the second InitWindow
    // has something to undo in each field checked.
    InitWindow(1, 1, 30, 8, 7, 1, 6, window);
    for (int j = 1; j <= 6; ++j) SetLine(static_cast<uint8_t>(j), "old " + std::to_string(j), window);
    DisableLine(2, window);
    DisableLine(5, window);
    SetDisabledColor(9, window);
    EnableShadow(window);
    EnableExplode(window);
    SetFrameStyle(1, window);
    window.Framed = 0;

    // The count drops from 6 to 3, so entries 1 to 3 are reset and 4 to 6 are left as they were.
    InitWindow(2, 3, 40, 7, 14, 2, 3, window);
    EXPECT_EQ(2, window.X1);
    EXPECT_EQ(3, window.Y1);
    EXPECT_EQ(40, window.X2);
    EXPECT_EQ(7, window.Y2);
    EXPECT_EQ(3, window.LineCount);
    EXPECT_EQ(14, window.Foreground);
    EXPECT_EQ(2, window.Background);
    EXPECT_EQ(0, window.DisabledColor);
    EXPECT_EQ(1, window.Framed);
    EXPECT_EQ(0, window.Shadow);
    EXPECT_EQ(0, window.Explode);
    EXPECT_EQ(0, window.FrameStyle);
    // The frame starts out in the window's own colours, so a different one must be set after
    // InitWindow.
    EXPECT_EQ(14, window.FrameForeground);
    EXPECT_EQ(2, window.FrameBackground);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ("", window.Lines[j]) << "line " << j;
        EXPECT_EQ(1, window.Selectable[j]) << "line " << j;
    }
    EXPECT_EQ("old 4", window.Lines[4]);
    EXPECT_EQ("old 5", window.Lines[5]);
    // The flag cleared by DisableLine(5) survives along with the text.
    EXPECT_EQ(0, window.Selectable[5]);

    // A count above 20 is cut to 20, the last line index the setters accept.
    InitWindow(1, 1, 40, 22, 7, 1, 25, window);
    EXPECT_EQ(20, window.LineCount);
}

TEST_F(TextWindowTest, LineSettersTestTheIndexAgainstTwenty) {
    FillScreen('.', 0x07);
    TextWindow window{};
    InitWindow(3, 2, 30, 5, 15, 1, 2, window);
    SetLine(1, "shown", window);
    // Indexes 0 and 21 lie just outside 1 to 20 and are ignored.
    SetLine(0, "index 0", window);
    SetLine(21, "index 21", window);
    EnableLine(0, window);
    DisableLine(21, window);
    // The setters test against 20 and not against the window's count of 2, so this is stored but
    // not drawn.
    SetLine(15, "stored, never drawn", window);
    // Text is cut to 255 characters when it is stored.
    SetLine(2, std::string(300, 'z'), window);
    for (int j = 3; j <= 20; ++j) {
        if (j == 15) continue;
        EXPECT_EQ("", window.Lines[j]) << "line " << j;
    }
    EXPECT_EQ("", window.Lines[0]);
    EXPECT_EQ("stored, never drawn", window.Lines[15]);
    EXPECT_EQ(std::string(255, 'z'), window.Lines[2]);

    // The long text is replaced before drawing; WriteText would wrap it over the rows below, and
    // those are checked for dots.
    SetLine(2, "second", window);
    DrawWindow(window);
    EXPECT_EQ("shown", ScreenText(3, 6, 10));
    EXPECT_EQ(std::string(80, '.'), ScreenText(2 + 15));
}

TEST_F(TextWindowTest, LineCountSetAboveTwentyByHandDrawsTwentyLines) {
    TextWindow window{};
    InitWindow(1, 1, 40, 22, 15, 1, 20, window);
    for (int j = 1; j <= 20; ++j) SetLine(static_cast<uint8_t>(j), "line " + std::to_string(j), window);
    // Written straight into the field, this bypasses the limit in InitWindow, so DrawWindow has to
    // apply its own.
    window.LineCount = 30;
    DrawWindow(window);
    EXPECT_EQ("line 20", ScreenText(21, 4, 10));
    EXPECT_EQ(1, window.Framed);
    EXPECT_EQ(0, window.Shadow);
    EXPECT_EQ(0, window.Explode);
}

TEST_F(TextWindowTest, DirectWritesOffTheScreenTouchNothing) {
    struct Case {
        const char* name;
        uint8_t x1, y1, x2, y2;
        // Only cells inside this rectangle may change.
        int left, top, right, bottom;
    };
    // The allowed cells are the window and its shadow, cut to the screen. In the first case the
    // right shadow strip, columns 85 and 86, is off the screen, and the bottom one leaves columns
    // 78 to 80 of row 3. In the second the right strip reaches column 8, and the bottom strip on
    // row 27 is gone.
    const Case cases[] = {
        {"past the right edge and above the top", 76, 0, 84, 2, 76, 1, 80, 3},
        {"left of the left edge and below the bottom", 0, 22, 6, 26, 1, 22, 8, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillScreen('.', 0x1F);
        uint8_t before[TextMemorySize];
        std::memcpy(before, TextMemory, TextMemorySize);
        TextWindow window{};
        InitWindow(c.x1, c.y1, c.x2, c.y2, 15, 4, 0, window);
        EnableShadow(window);
        // With the shadow and the opening effect both on, the filling, the frame, the shadow and
        // the growing rectangles all have to respect the edges.
        EnableExplode(window);
        DrawWindow(window);
        // Put the allowed cells back: what is left must be the screen as it was.
        uint8_t restored[TextMemorySize];
        // Work goes on in a copy, so a stray write outside the allowed cells remains and shows up
        // as a difference.
        std::memcpy(restored, TextMemory, TextMemorySize);
        for (int row = c.top; row <= c.bottom; ++row)
            for (int column = c.left; column <= c.right; ++column) {
                int offset = TextCellOffset(column, row);
                restored[offset] = before[offset];
                restored[offset + 1] = before[offset + 1];
            }
        EXPECT_EQ("", ScreenDifferences(before, restored));
    }
    // The window's own cells on the screen are drawn, shadow included.
    FillScreen('.', 0x1F);
    TextWindow window{};
    // Row 0 with the top of the frame is cut off, so row 1 shows the inside, row 2 the bottom edge
    // and row 3 the shadow from column 78. This guards against clipping that drops the whole
    // window.
    InitWindow(76, 0, 84, 2, 15, 4, 0, window);
    EnableShadow(window);
    DrawWindow(window);
    ExpectGrid(TextMemory, 75, 1, {". │   ", ". └───", "......"}, {".WWWWW", ".WWWWW", "...sss"},
               {{'.', 0x1F}, {'W', 0x4F}, {'s', 0x07}});
}

}  // namespace
