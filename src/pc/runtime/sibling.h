// The front ends of the main binary. The terminal's libraries (ncurses,
// chafa, GLib) and the window's (SDL, and X11, Wayland and sound with it)
// would be loaded at every start, costing more than a whole conversion on
// the command line; so make_tvr links neither, and a command that needs one
// runs again, with the same arguments and the same process, in the sibling
// binary that holds it: make_tvr-terminal or make_tvr-window.
#pragma once

// Replaces this process with the sibling binary of that name, in the same
// folder, given this process's own arguments; ends with a message and exit
// code 1 when it cannot be started.
[[noreturn]] void RunSibling(const char* binaryName);
