// The page's keys (DOM KeyboardEvent.key names with their modifiers) as the
// PC keys every front end gives the BIOS.
#pragma once
#include <string_view>

#include "frontends/pc_keys.h"

// False for a key the PC has no counterpart for (a modifier alone, a media
// key); the browser then keeps its own meaning.
bool DecodeBrowserKey(std::string_view key, bool ctrl, bool alt, bool shift, PcKeyEvent& out);
