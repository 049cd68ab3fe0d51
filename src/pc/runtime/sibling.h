// The binaries beside one another. The terminal's libraries (ncurses, chafa,
// GLib) and the window's (SDL, and X11, Wayland and sound with it) would be
// loaded at every start, costing more than a whole conversion on the
// command line; so make_tvr links neither, and a run that needs one goes on,
// with the same arguments and the same process, in the sibling binary that
// holds it: make_tvr-terminal or make_tvr-window.
#pragma once
#include <string>

// The sibling binary of that name: in the folder of the running binary.
std::string SiblingPath(const char* binaryName);

// Replaces this process with the sibling binary of that name, given argv
// (the arguments this process was started with, null-terminated). Ends with
// a message and exit code 1 when it cannot be started, or when it is this
// very binary (a copy or link standing in for it would start itself again
// and again).
[[noreturn]] void RunSibling(const char* binaryName, char** argv);
