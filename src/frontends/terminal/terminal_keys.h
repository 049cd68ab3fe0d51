// Terminal input as PC keys: what the terminal library reports (a character
// or a named key) becomes the (character, scan code) pair the BIOS gives for
// that key. No input is refused with anything but "no key"; the decoder
// holds at most one pending Esc between calls.
#pragma once
#include <cstdint>

#include "frontends/pc_keys.h"

// One report of the terminal library.
struct TerminalInput {
    bool Named;  // Key is valid, else Character
    NamedKey Key;
    char32_t Character;  // Unicode; control characters as themselves
};

// Esc followed at once by a character is how terminals send Alt with that
// character, so a lone Esc is only known when the input pauses.
struct KeyDecoder {
    bool EscapePending = false;
};

// Decodes one report; gives the number of events written to out (0 to 2).
int DecodeTerminalInput(KeyDecoder& decoder, const TerminalInput& input, PcKeyEvent out[2]);
// The input has paused: a pending Esc is a lone Esc. Gives 0 or 1 events.
int FinishTerminalInput(KeyDecoder& decoder, PcKeyEvent out[1]);

// The named key for a key code of the terminal library (ncurses' KEY_*),
// NamedKey::None for codes without a PC counterpart.
NamedKey NamedKeyFromCurses(int keyCode);
