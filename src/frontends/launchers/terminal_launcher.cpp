// PowerOn in a binary without the terminal front end. Its own object file:
// a binary that links the real terminal front end first never pulls it in.
#include "pc/runtime/sibling.h"
#include "frontends/terminal/terminal.h"

void PowerOn() { RunSibling("make_tvr-terminal"); }
