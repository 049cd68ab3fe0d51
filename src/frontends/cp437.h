// Code page 437, the PC's character set, against Unicode: the glyph each
// code shows, the code a typed character stands for, and what a terminal
// without Unicode can show instead.
#pragma once
#include <cstdint>

// The character the PC shows for a code, blanks for 0 and 255 included.
char32_t Cp437Glyph(uint8_t code);

// The code of a Unicode character, or -1 when code page 437 has none. A few
// look-alikes (Greek beta for sharp s, micro for mu, ...) count as the same.
int Cp437Code(char32_t character);

// What a terminal without Unicode shows for a code: a VT100 line-drawing
// letter (the ACS letters: 'q' horizontal line, 'l' upper left corner, 'a'
// checker board, ...) or 0 when none fits, and a plain ASCII stand-in.
struct Cp437Fallback {
    char LineDrawing;
    char Ascii;
};
Cp437Fallback Cp437FallbackFor(uint8_t code);
