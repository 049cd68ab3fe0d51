// make_tvr-terminal: make_tvr with the terminal front end, for the
// interactive program and view; --window goes on in make_tvr-window.
#include "cli/command_line.h"
#include "frontends/terminal/terminal.h"
#include "pc/runtime/sibling.h"
#include "program/driver.h"

int main(int argc, char** argv) {
    CommandLineOutcome outcome = RunCommandLine(argc, argv, Displays{.Terminal = TerminalPowerOn});
    if (outcome.HandOver == Display::Window) {
#ifdef MAKE_TVR_WINDOW
        RunSibling("make_tvr-window", argv);
#else
        return NoWindowInThisBuild();
#endif
    }
    if (outcome.RunProgram) RunProgram();
    return outcome.ExitCode;
}
