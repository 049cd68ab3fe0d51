// A highlight bar over the selectable lines of a drawn window.
#pragma once
#include <cstdint>

#include "program/textui/window.h"

// The chosen line (1 to LineCount), or 0 for Esc or Enter on a line that
// cannot be chosen.
int16_t RunMenu(uint8_t start, TextWindow& window);
