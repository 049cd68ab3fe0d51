/*
 * Turns the emulated display into 32-bit pixels in a buffer the caller supplies. For text, the
 * time becomes a blink phase, the phase and the BIOS state become a cursor look, and both go into
 * DrawTextCell, which the full redraw and the incremental one share. RedrawTextChanges relies on
 * the state its last successful call left in shown, so the same pixels, tracker and shown belong
 * together from call to call. Graphics take a separate path from the four VGA planes through the
 * displayed colours, with nothing remembered between calls.
 */
#include "screen_pixels.h"

#include "pc/machine/frontend.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"

const uint32_t TextColors[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {
constexpr int CursorFrames = 16;
constexpr int TextBlinkFrames = 32;

// Times before zero count as frame 0, so the remainders taken from the frame are never negative.
int64_t FrameOf(int64_t now) { return now < 0 ? 0 : now / RetracePeriodNs; }
}  // namespace

BlinkPhase BlinkPhaseAt(int64_t now) {
    int64_t frame = FrameOf(now);
    return BlinkPhase{frame % CursorFrames < CursorFrames / 2, frame % TextBlinkFrames < TextBlinkFrames / 2};
}

int64_t NextBlinkChange(int64_t now) {
    // The cursor's half period divides the text's, so the cursor's edges
    // are all the edges there are.
    int64_t frame = FrameOf(now);
    // Rounds down to a multiple of 8 frames and goes one further, so the result is always later
    // than now: frame 5 gives 8, and frame 8 gives 16.
    int64_t next = (frame / (CursorFrames / 2) + 1) * (CursorFrames / 2);
    return next * RetracePeriodNs;
}

CursorLook CursorFromBios(const BlinkPhase& phase) {
    CursorLook cursor{false, Bios.CursorRow, Bios.CursorColumn, Bios.CursorStart, Bios.CursorEnd};
    cursor.Shown = phase.CursorOn && BiosCursorVisible() && cursor.Row < TextRows && cursor.Column < TextColumns;
    // One line out of range replaces both, since half of an odd shape would be meaningless. A
    // first line greater than the last passes unchanged, and DrawTextCell then draws no cursor
    // line.
    if (cursor.FirstLine > GlyphHeight - 1 || cursor.LastLine > GlyphHeight - 1) {
        cursor.FirstLine = GlyphHeight - 2;
        cursor.LastLine = GlyphHeight - 1;
    }
    return cursor;
}

bool TextHasBlink(const uint8_t* textMemory) {
    for (int i = 1; i < TextMemorySize; i += 2) {
        uint8_t attribute = textMemory[i];
        // A cell whose foreground equals its background looks the same in both phases, so it does
        // not count: 0x91 is colour 1 on 1, while 0x9F is 15 on 1 and blinks.
        if ((attribute & 0x80) && (attribute & 0x0F) != ((attribute >> 4) & 0x07)) return true;
    }
    return false;
}

void DrawTextCell(const PcFont& font, const uint8_t* textMemory, const CursorLook& cursor, bool textBlinkOn, int row,
                  int column, uint32_t* pixels) {
    const uint8_t* cell = textMemory + (row * TextColumns + column) * 2;
    uint8_t attribute = cell[1];
    // Bit 7 is the blink flag, so the background has three bits and comes from the first eight
    // colours.
    uint32_t background = TextColors[(attribute >> 4) & 0x07];
    uint32_t foreground = TextColors[attribute & 0x0F];
    bool hidden = (attribute & 0x80) && !textBlinkOn;
    const uint8_t* glyph = font.Glyphs[cell[0]];
    bool cursorHere = cursor.Shown && cursor.Row == row && cursor.Column == column;
    for (int line = 0; line < GlyphHeight; ++line) {
        uint8_t bits = hidden ? 0 : glyph[line];
        // Comes after the hidden test, so the cursor still shows on a character whose blink is
        // off.
        if (cursorHere && line >= cursor.FirstLine && line <= cursor.LastLine) bits = 0xFF;
        uint32_t* out = pixels + (row * GlyphHeight + line) * TextScreenWidth + column * GlyphWidth;
        for (int x = 0; x < GlyphWidth; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
    }
}

void DrawTextScreen(const PcFont& font, const uint8_t* textMemory, const CursorLook& cursor, bool textBlinkOn,
                    uint32_t* pixels) {
    for (int row = 0; row < TextRows; ++row)
        for (int column = 0; column < TextColumns; ++column)
            DrawTextCell(font, textMemory, cursor, textBlinkOn, row, column, pixels);
}

void DrawGraphicsScreen(uint32_t* pixels) { DrawGraphicsArea(0, 0, GraphicsScreenWidth, GraphicsScreenHeight, pixels); }

void DrawGraphicsArea(int left, int top, int width, int height, uint32_t* pixels) {
    uint32_t colors[16];
    // The colours are looked up once per call, so a palette change appears only in the area drawn
    // after it.
    for (int i = 0; i < 16; ++i) {
        uint8_t rgb[3];
        DisplayedColor(static_cast<uint8_t>(i), rgb);
        colors[i] = 0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
    }
    const int right = left + width;  // one past the last pixel
    for (int y = top; y < top + height; ++y) {
        // Starts at the byte that holds left, which may begin before it. With left 13 and width
        // 10, bytes 1 and 2 are read, and the test on x drops pixels 8 to 12 and 23.
        for (int byte = left / 8; byte * 8 < right; ++byte) {
            uint16_t offset = static_cast<uint16_t>(y * 80 + byte);
            uint8_t p0 = Vga.Planes[0][offset], p1 = Vga.Planes[1][offset];
            uint8_t p2 = Vga.Planes[2][offset], p3 = Vga.Planes[3][offset];
            uint32_t* out = pixels + y * GraphicsScreenWidth + byte * 8;
            for (int bit = 0; bit < 8; ++bit) {
                int x = byte * 8 + bit;
                if (x < left || x >= right) continue;
                int shift = 7 - bit;
                // Each plane gives one bit of the colour number, plane 0 the lowest: bits 1, 0, 1,
                // 0 from planes 0 to 3 make colour 5.
                int index = ((p0 >> shift) & 1) | ((p1 >> shift) & 1) << 1 | ((p2 >> shift) & 1) << 2 |
                            ((p3 >> shift) & 1) << 3;
                out[bit] = colors[index];
            }
        }
    }
}

void DrawTextLine(const PcFont& font, const std::string& text, int columns, uint8_t attribute, uint32_t* pixels) {
    const uint32_t foreground = TextColors[attribute & 0x0F], background = TextColors[(attribute >> 4) & 0x07];
    const int stride = columns * GlyphWidth;
    for (int column = 0; column < columns; ++column) {
        // The cast keeps codes above 127 from becoming negative indexes where char is signed.
        uint8_t character = column < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[column]) : ' ';
        const uint8_t* glyph = font.Glyphs[character];
        for (int line = 0; line < GlyphHeight; ++line) {
            uint32_t* out = pixels + line * stride + column * GlyphWidth;
            for (int x = 0; x < GlyphWidth; ++x) out[x] = (glyph[line] & (0x80 >> x)) ? foreground : background;
        }
    }
}

bool RedrawTextChanges(ChangeTracker& changes, const PcFont& font, int64_t now, TextPixelsShown& shown,
                       uint32_t* pixels, const std::function<void(int cell)>& drawn) {
    BlinkPhase phase = BlinkPhaseAt(now);
    CursorLook cursor = CursorFromBios(phase);
    CursorShown before;
    bool cursorMoved = TakeCursorChange(
        changes, CursorShown{cursor.Shown, cursor.Row, cursor.Column, cursor.FirstLine, cursor.LastLine}, &before);
    // HasBlink describes the page as last drawn. A cell that has started to blink since then is a
    // text change and is drawn in the current phase anyway.
    bool blinkTurned = shown.HasBlink && phase.TextOn != shown.BlinkOn;
    auto draw = [&](int index) {
        DrawTextCell(font, TextMemory, cursor, phase.TextOn, index / TextColumns, index % TextColumns, pixels);
        drawn(index);
    };
    bool textChanged = TakeTextChanges(changes, draw);
    if (blinkTurned) {
        for (int index = 0; index < TextColumns * TextRows; ++index)
            if (TextMemory[index * 2 + 1] & 0x80) draw(index);
    }
    if (cursorMoved) {
        // Both places are checked because the BIOS position can lie off the page. A cell may be
        // drawn and reported twice in one call, for instance when it blinks and also holds the
        // cursor.
        for (const CursorShown& place : {before, changes.Cursor})
            if (place.Row >= 0 && place.Row < TextRows && place.Column >= 0 && place.Column < TextColumns)
                draw(place.Row * TextColumns + place.Column);
    }
    if (!textChanged && !blinkTurned && !cursorMoved) return false;
    shown.HasBlink = TextHasBlink(TextMemory);
    shown.Cursor = cursor;
    shown.BlinkOn = phase.TextOn;
    return true;
}
