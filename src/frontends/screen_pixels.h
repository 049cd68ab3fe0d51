// The PC's screen as pixels, for the front ends that draw it (the window, the
// browser's canvas): drawn from the emulated machine into 32-bit pixels
// (0xAARRGGBB), the text page through the font in the 16 PC colours, or the
// 640x480 planes through the palette and colour registers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "frontends/change_tracker.h"
#include "frontends/psf_font.h"

inline constexpr int TextScreenWidth = 640;   // 80 cells of 8 pixels
inline constexpr int TextScreenHeight = 400;  // 25 cells of 16 pixels
inline constexpr int GraphicsScreenWidth = 640;
inline constexpr int GraphicsScreenHeight = 480;

// The 16 colours of the text screen: the colour registers the BIOS loads
// for the palette of the text mode.
extern const uint32_t TextColors[16];

// The hardware cursor as drawn: a block of scan lines in the cursor's cell,
// in the cell's foreground colour.
struct CursorLook {
    bool Shown;
    int Row, Column;          // 0-based
    int FirstLine, LastLine;  // scan lines 0-15 of the cell
};

// The display's blink: the cursor is on 8 frames of every 16, blinking
// characters (attribute bit 7) show their foreground 16 frames of every 32.
struct BlinkPhase {
    bool CursorOn;
    bool TextOn;
    bool operator==(const BlinkPhase&) const = default;
};
BlinkPhase BlinkPhaseAt(int64_t now);
// The next time after now at which either half of the phase changes.
int64_t NextBlinkChange(int64_t now);

// The cursor as the BIOS state and the phase say. A shape outside the
// 16-line cell shows as the usual underline (lines 14-15).
CursorLook CursorFromBios(const BlinkPhase& phase);

// Whether any cell would look different in the other text blink phase.
bool TextHasBlink(const uint8_t* textMemory);

// One cell (0-based row and column) of the page into its place in pixels.
void DrawTextCell(const PcFont& font, const uint8_t* textMemory, const CursorLook& cursor, bool textBlinkOn, int row,
                  int column, uint32_t* pixels);

// The 80x25 page into TextScreenWidth x TextScreenHeight pixels.
void DrawTextScreen(const PcFont& font, const uint8_t* textMemory, const CursorLook& cursor, bool textBlinkOn,
                    uint32_t* pixels);

// The graphics screen into GraphicsScreenWidth x GraphicsScreenHeight pixels.
void DrawGraphicsScreen(uint32_t* pixels);
// Only the rectangle of it from (left, top), width x height pixels (inside
// the screen), at its place in those pixels.
void DrawGraphicsArea(int left, int top, int width, int height, uint32_t* pixels);

// The colours of a line of text beside the screen: dark on light grey, as
// a status bar.
inline constexpr uint8_t TextLineAttribute = 0x70;

// A line of words through the font: columns cells of GlyphWidth x
// GlyphHeight pixels in the attribute's colours, into pixels of
// columns * GlyphWidth a row; the text cut or padded with blanks to fit.
void DrawTextLine(const PcFont& font, const std::string& text, int columns, uint8_t attribute, uint32_t* pixels);

// What a front end's text pixels were last drawn with.
struct TextPixelsShown {
    bool BlinkOn = false;   // the blink phase they were drawn in
    bool HasBlink = false;  // whether any of their cells blinks
    CursorLook Cursor{};    // the cursor as drawn in them
};

// Brings text pixels up to the machine at the time now: the cells the
// tracker says changed, the blinking ones when the blink turned, and the
// cells the cursor left and entered; drawn(cell) hears of each cell
// redrawn (0-based, row by row). Gives whether anything was redrawn.
bool RedrawTextChanges(ChangeTracker& changes, const PcFont& font, int64_t now, TextPixelsShown& shown,
                       uint32_t* pixels, const std::function<void(int cell)>& drawn);
