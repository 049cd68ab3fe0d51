// Key codes as the program reads them: the character code of an ordinary
// key, or the PC scan code of an extended key, whose GetKey gave 0 first.
#pragma once
#include <cstdint>

#include "program/textui/screen.h"

inline constexpr uint8_t BackspaceKey = 8;
inline constexpr uint8_t EnterKey = 13;
inline constexpr uint8_t EscKey = 27;

// Scan codes of the PC keyboard.
inline constexpr uint8_t UpScanCode = 72;
inline constexpr uint8_t DownScanCode = 80;
inline constexpr uint8_t LeftScanCode = 75;
inline constexpr uint8_t RightScanCode = 77;
inline constexpr uint8_t F1ScanCode = 59;
inline constexpr uint8_t HomeScanCode = 71;
inline constexpr uint8_t EndScanCode = 79;

// One whole key: GetKey, and for an extended key GetKey again, which gives
// its scan code at once. Nothing is left pending.
struct KeyPress {
    uint8_t Code;   // the character, or the scan code when Extended
    bool Extended;  // cursor and function keys and the like
};

inline KeyPress ReadKeyPress() {
    uint8_t code = GetKey();
    if (code == 0) return KeyPress{GetKey(), true};
    return KeyPress{code, false};
}

// The same as one byte, for callers that take any key alike.
inline uint8_t ReadKeyCode() { return ReadKeyPress().Code; }
