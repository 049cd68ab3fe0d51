/*
 * Draws a window from a TextWindow record in layers: optional opening effect, filled rectangle,
 * frame, lines of text or separators, and last the shadow. InitWindow must fill the record first;
 * the setters then only change the record, and nothing shows until DrawWindow. The drawing helpers
 * share the kit's TextAttribute, so the frame helpers put the window's colours back when they
 * finish. Positions are computed as int and checked against the screen before they are narrowed to
 * bytes.
 */
#include "program/textui/window.h"

#include <algorithm>

#include "pc/machine/text_memory.h"
#include "program/textui/screen.h"

namespace {

constexpr size_t MaxLineLength = 255;

struct FrameCharacters {
    uint8_t TopLeft, TopRight, BottomLeft, BottomRight;
    uint8_t Vertical, Horizontal;
    uint8_t LeftJoint, RightJoint;
};

// Code page 437 box drawing: style 0 single line, style 1 double line.
constexpr FrameCharacters FrameStyles[2] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4, 0xC3, 0xB4},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD, 0xCC, 0xB9},
};

bool OnScreen(int column, int row) { return column >= 1 && column <= TextColumns && row >= 1 && row <= TextRows; }

// Direct stores into text memory. A cell off the screen is skipped by its
// position: its offset alone could land on a visible cell of another row.
void StoreCell(int column, int row, uint8_t character, uint8_t attribute) {
    if (!OnScreen(column, row)) return;
    uint16_t offset = TextCellOffset(column, row);
    PokeText(offset, character);
    PokeText(static_cast<uint16_t>(offset + 1), attribute);
}

void FillRectangle(int left, int top, int right, int bottom) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) StoreCell(column, row, 0x20, TextAttribute);
}

// Drops the background and the bright bit but keeps blink, so 0x1F (white on blue) becomes 0x07.
// Foregrounds 7 and 8 would hardly darken that way, so 7 goes to 8 and 8 to 0: 0x17 becomes 0x08.
uint8_t ShadowAttribute(uint8_t attribute) {
    switch (attribute & 0x0F) {
        case 8:
            return 0x00;
        case 7:
            return static_cast<uint8_t>((attribute & 0x80) + 0x08);
        default:
            return static_cast<uint8_t>(attribute & 0x87);
    }
}

void DarkenCell(int column, int row) {
    if (!OnScreen(column, row)) return;
    auto offset = static_cast<uint16_t>(TextCellOffset(column, row) + 1);
    // Works on what is already there, so the characters under the shadow stay. Drawing the same
    // window again darkens the same cells further: 0x1F, then 0x07, then 0x08.
    PokeText(offset, ShadowAttribute(PeekText(offset)));
}

// Frame cells go through PutCell; a position beyond a byte would wrap back
// onto the screen, so it is dropped here first.
void FrameCell(int column, int row, uint8_t character) {
    if (OnScreen(column, row)) PutCell(static_cast<uint8_t>(column), static_cast<uint8_t>(row), character);
}

// The style check also guards the index into FrameStyles, which has two entries; DrawFrame and
// DrawSeparator rely on it.
bool HasFrame(const TextWindow& window) { return window.Framed != 0 && window.FrameStyle <= 1; }

void UseWindowColors(const TextWindow& window) {
    SetTextColor(window.Foreground);
    SetTextBackground(window.Background);
}

void UseFrameColors(const TextWindow& window) {
    SetTextColor(window.FrameForeground);
    SetTextBackground(window.FrameBackground);
}

void PlayOpeningEffect(const TextWindow& window) {
    int midX = (window.X1 + window.X2) / 2;
    int midY = (window.Y1 + window.Y2) / 2;
    for (int k = 1; k <= 3; ++k) {
        // Grows from the middle in quarters. With X1 10 and X2 50 the middle is 30 and the spans
        // are 5, 10 and 15 columns; DrawWindow's own fill supplies the full size.
        int spanX = ((midX - window.X1) * k) / 4;
        int spanY = ((midY - window.Y1) * k) / 4;
        FillRectangle(midX - spanX, midY - spanY, midX + spanX, midY + spanY);
        WaitRetrace(3);
    }
}

void DrawFrame(const TextWindow& window) {
    const FrameCharacters& piece = FrameStyles[window.FrameStyle];
    int left = window.X1 + 1, right = window.X2 - 1;
    UseFrameColors(window);
    FrameCell(left, window.Y1, piece.TopLeft);
    FrameCell(right, window.Y1, piece.TopRight);
    FrameCell(left, window.Y2, piece.BottomLeft);
    FrameCell(right, window.Y2, piece.BottomRight);
    for (int row = window.Y1 + 1; row <= window.Y2 - 1; ++row) {
        FrameCell(left, row, piece.Vertical);
        FrameCell(right, row, piece.Vertical);
    }
    for (int column = left + 1; column <= right - 1; ++column) {
        FrameCell(column, window.Y1, piece.Horizontal);
        FrameCell(column, window.Y2, piece.Horizontal);
    }
    UseWindowColors(window);
}

// Runs after DrawFrame, since its joints replace the vertical pieces on that row.
void DrawSeparator(const TextWindow& window, int row) {
    const FrameCharacters& piece = FrameStyles[window.FrameStyle];
    int left = window.X1 + 1, right = window.X2 - 1;
    UseFrameColors(window);
    FrameCell(left, row, piece.LeftJoint);
    FrameCell(right, row, piece.RightJoint);
    for (int column = left + 1; column <= right - 1; ++column) FrameCell(column, row, piece.Horizontal);
    UseWindowColors(window);
}

void DrawShadow(const TextWindow& window) {
    for (int column = window.X1 + 2; column <= window.X2 + 2; ++column) DarkenCell(column, window.Y2 + 1);
    // Stops at Y2 because the loop above already covered the corner cells, which would otherwise
    // be darkened twice.
    for (int row = window.Y1 + 1; row <= window.Y2; ++row) {
        DarkenCell(window.X2 + 1, row);
        DarkenCell(window.X2 + 2, row);
    }
}

}  // namespace

void InitWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t foreground, uint8_t background,
                uint8_t lineCount, TextWindow& window) {
    window.X1 = x1;
    window.Y1 = y1;
    window.X2 = x2;
    window.Y2 = y2;
    window.LineCount = static_cast<uint8_t>(std::min<int>(lineCount, MaxWindowLines));
    window.Foreground = foreground;
    window.Background = background;
    window.DisabledColor = 0;
    // Only lines up to LineCount are reset. Higher entries keep what the record held, and drawing
    // passes over them.
    for (int j = 1; j <= window.LineCount; ++j) {
        window.Lines[j].clear();
        window.Selectable[j] = 1;
    }
    window.Framed = 1;
    window.Shadow = 0;
    window.Explode = 0;
    window.FrameStyle = 0;
    window.FrameForeground = foreground;
    window.FrameBackground = background;
}

void SetLine(uint8_t index, const std::string& text, TextWindow& window) {
    if (index >= 1 && index <= MaxWindowLines) window.Lines[index] = text.substr(0, MaxLineLength);
}

void EnableLine(uint8_t index, TextWindow& window) {
    if (index >= 1 && index <= MaxWindowLines) window.Selectable[index] = 1;
}

void DisableLine(uint8_t index, TextWindow& window) {
    if (index >= 1 && index <= MaxWindowLines) window.Selectable[index] = 0;
}

void SetDisabledColor(uint8_t color, TextWindow& window) { window.DisabledColor = color; }
void EnableShadow(TextWindow& window) { window.Shadow = 1; }
void EnableExplode(TextWindow& window) { window.Explode = 1; }
void SetFrameStyle(uint8_t style, TextWindow& window) { window.FrameStyle = style; }

void DrawWindow(TextWindow& window) {
    uint8_t savedAttribute = TextAttribute;
    SetBlink(0);
    int lineCount = UsedLineCount(window);
    // This changes the caller's record: a line that is empty here stays unselectable even if it
    // gets text later, until EnableLine is called.
    for (int j = 1; j <= lineCount; ++j)
        if (window.Lines[j].empty()) window.Selectable[j] = 0;
    UseWindowColors(window);

    if (window.Explode != 0) PlayOpeningEffect(window);
    FillRectangle(window.X1, window.Y1, window.X2, window.Y2);
    if (HasFrame(window)) DrawFrame(window);

    for (int j = 1; j <= lineCount; ++j) {
        int row = window.Y1 + j;
        if (!window.Lines[j].empty()) {
            int column = window.X1 + 3;
            // A start beyond a byte would wrap onto the top left of the screen.
            if (column > 255 || row > 255) continue;
            SetCursorPos(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
            SetTextColor(window.Selectable[j] != 0 ? window.Foreground : window.DisabledColor);
            Print(window.Lines[j]);
        } else if (HasFrame(window)) {
            DrawSeparator(window, row);
        }
    }

    if (window.Shadow != 0) DrawShadow(window);
    // The attribute goes back to the caller's, blink included; the write position does not, and
    // stays after the last text printed.
    TextAttribute = savedAttribute;
}

void MessageBox(int16_t row, const std::string& text) {
    std::string shown = text.substr(0, MaxLineLength);
    int n = static_cast<int>(shown.size());
    TextWindow window{};
    // Text starts three columns right of X1, which centres it around column 40. For 5 characters
    // the box spans 35 to 45, with the frame at 36 and 44 and the text at 38 to 42. The single
    // line falls on the given row.
    InitWindow(static_cast<uint8_t>(37 - n / 2), static_cast<uint8_t>(row - 1), static_cast<uint8_t>(42 + n - n / 2),
               static_cast<uint8_t>(row + 1), 15, 4, 1, window);
    SetLine(1, shown, window);
    EnableShadow(window);
    DrawWindow(window);
}
