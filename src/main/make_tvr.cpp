// make_tvr: the command line, with no display library of its own. The
// interactive program, view and --window go on, before anything is read,
// in the sibling binary that has their display.
#include "cli/command_line.h"
#include "pc/runtime/sibling.h"

int main(int argc, char** argv) {
    CommandLineOutcome outcome = RunCommandLine(argc, argv, Displays{});
    switch (outcome.HandOver) {
        case Display::Terminal:
            RunSibling("make_tvr-terminal", argv);
        case Display::Window:
#ifdef MAKE_TVR_WINDOW
            RunSibling("make_tvr-window", argv);
#else
            return NoWindowInThisBuild();
#endif
        case Display::None:
            break;
    }
    return outcome.ExitCode;
}
