// SDL's keyboard reports as PC keys: the named keys by their scan codes
// (where the key sits), Ctrl and Alt with a letter by the key's meaning on
// the user's layout, and typed text by its code page 437 codes, the same
// keys the terminal front end gives.
#pragma once
#include <SDL.h>

#include <vector>

#include "frontends/pc_keys.h"

enum class WindowKeyAction {
    None,              // nothing for the PC (typed text follows as text input)
    PcKey,             // out holds the key; the text input it makes must be dropped
    ToggleFullScreen,  // Alt+Enter or F11
};

WindowKeyAction DecodeWindowKey(const SDL_Keysym& key, PcKeyEvent& out);

// The PC keys of a text input report (UTF-8); characters code page 437 has
// no code for give none.
void DecodeWindowText(const char* utf8, std::vector<PcKeyEvent>& out);
