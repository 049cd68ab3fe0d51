// The PC keys every front end gives the BIOS: a named key (arrows, function
// keys, ...) or a typed character becomes the (character, scan code) pair a
// US PC keyboard gives for it, so that each front end delivers the same keys.
#pragma once
#include <cstdint>

enum class NamedKey : uint8_t {
    None,  // a key the PC keyboard has no counterpart for
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Enter,  // keypad Enter
    Backspace,
    BackTab,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// What a key means for the PC.
struct PcKeyEvent {
    enum Kind : uint8_t { Key, Break } Type;
    uint8_t Character;
    uint8_t ScanCode;
};

// False for NamedKey::None.
bool PcKeyForNamed(NamedKey key, PcKeyEvent& out);

// A typed character (Unicode; control characters as themselves, Ctrl-C as
// Ctrl-Break): ASCII with its key's scan code, anything else by its code page
// 437 code with scan code 0. False when the PC has no such character.
bool PcKeyForCharacter(char32_t c, PcKeyEvent& out);

// Alt with a letter, a digit, '-' or '='; false for every other character.
bool PcAltKey(char32_t c, PcKeyEvent& out);
