// The emulated BIOS: the keyboard buffer of (character, scan code) pairs and
// the cursor shape and position the video service keeps.
#pragma once
#include <cstdint>

inline constexpr int KeyBufferCapacity = 15;

struct BiosKey {
    uint8_t Character;
    uint8_t ScanCode;
};

struct BiosState {
    BiosKey Keys[KeyBufferCapacity];
    int KeyHead;
    int KeyCount;
    uint8_t CursorStart;  // bit 5 set: cursor off
    uint8_t CursorEnd;
    uint8_t CursorRow;     // 0-based
    uint8_t CursorColumn;  // 0-based
};

extern BiosState Bios;

// Keyboard service 01h and 00h. Both present the screen and take terminal
// input first; a poll that keeps finding nothing sleeps instead of spinning.
bool BiosKeyAvailable();
BiosKey BiosReadKey();

// Puts a key into the buffer; false when the buffer is full. For front ends.
bool BiosPushKey(uint8_t character, uint8_t scanCode);
bool BiosKeyBufferFull();
void BiosFlushKeys();

// Video service 01h (cursor shape) and 02h (cursor position, page 0).
void BiosSetCursorShape(uint8_t startLine, uint8_t endLine);
void BiosSetCursorPosition(uint8_t row, uint8_t column);
bool BiosCursorVisible();

// Video service 0Eh, the teletype: in text mode the character lands at the
// cursor and the cursor moves on (scrolling at the bottom); nothing is drawn
// in graphics mode, but the cursor still moves. Code 7 rings the bell, 13
// and 10 move the cursor, 8 moves it back.
void BiosTeletype(char c);

void ResetBios();
