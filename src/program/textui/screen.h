// The text window kit's lowest layer: cells of the colour text screen, the
// kit's attribute and write position, keys with their two-call extended
// form, retrace waits and the hardware cursor.
#pragma once
#include <cstdint>
#include <string>

// Bits 0-3 foreground, 4-6 background, 7 blink.
extern uint8_t TextAttribute;
extern uint8_t WriteColumn;
extern uint8_t WriteRow;
extern uint8_t PendingScanCode;

void WaitRetrace(int16_t count);
void ClearScreen();
uint8_t GetKey();
void SetTextColor(uint8_t color);
void SetTextBackground(uint8_t color);
void SetBlink(uint8_t on);
void SetCursorPos(uint8_t column, uint8_t row);
void PutCell(uint8_t column, uint8_t row, uint8_t character);
void WriteText(const std::string& text, uint8_t lineEnd);
void Print(const std::string& text);
void ResetScreen();
void HideCursor();
void ShowCursor();

// The kit's start-up: ResetScreen.
void StartTextKit();
// Back to the state before start-up (all four values 0). For tests.
void ResetTextKit();
