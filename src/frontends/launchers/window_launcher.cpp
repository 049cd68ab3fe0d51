// PowerOnWindow in a binary without the window front end. Its own object
// file: a binary that links the real window front end first never pulls it in.
#include "pc/runtime/sibling.h"
#include "frontends/window/window_frontend.h"

void PowerOnWindow() { RunSibling("make_tvr-window"); }
