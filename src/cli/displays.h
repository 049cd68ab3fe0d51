// The displays a binary has, filled in by its main: the interactive program
// and view run on the one the arguments ask for. The command line knows
// nothing of the front ends behind them.
#pragma once

enum class Display { None, Terminal, Window };

struct Displays {
    // Each resets the machine and attaches its front end, or ends the
    // process with a message when it cannot (no terminal, no display); null
    // where this binary has none.
    void (*Terminal)() = nullptr;
    void (*Window)() = nullptr;
};

// The power-on of that display in this binary, null when it has none.
inline void (*PowerOnFor(const Displays& displays, Display display))() {
    switch (display) {
        case Display::Terminal:
            return displays.Terminal;
        case Display::Window:
            return displays.Window;
        case Display::None:
            break;
    }
    return nullptr;
}
