// Typing a short text, or a number, into a one-line field of the text screen.
#pragma once
#include <cstdint>
#include <string>

#include "program/textui/window.h"

// What a number entry gives when its text is not a number. An entry whose
// value has these low 16 bits (55537, $D8F1) cannot be told from it.
inline constexpr int16_t NoEntryValue = -9999;

// Lets the user type up to maximumLength characters from (column, row),
// between two pointer markers. The characters 32 to 126 are typed; Backspace
// and Left remove the last one; other keys are ignored. Ends on Enter, on Esc
// (which gives an empty text) or as soon as the field is full. Afterwards the
// cursor is hidden, the markers are blank and the text colour is 14.
std::string EditField(int16_t column, int16_t row, int16_t maximumLength);

// An 8-character field over the value of a settings item of the menu window
// (whose X1 already points at the value column); the number typed, reduced
// to 16 bits, or NoEntryValue.
int16_t EditNumber(const TextWindow& window, int16_t item);

// The number a text stands for: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, and nothing after them.
// Accumulated on 32 bits: a decimal value beyond the signed 32-bit range
// fails, a hexadecimal one wraps. ok tells whether the text was a number.
int32_t ConvertNumber(const std::string& text, bool& ok);

// What a number entry makes of a text: the low 16 bits of its number as a
// signed value, or NoEntryValue.
int16_t NumberEntryValue(const std::string& text);
