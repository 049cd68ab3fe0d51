// make_tvr-window: make_tvr with the window front end for --window, and the
// terminal's for the rest, so that it runs whatever it is given.
#include "cli/command_line.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/window_frontend.h"
#include "program/driver.h"

int main(int argc, char** argv) {
    CommandLineOutcome outcome =
        RunCommandLine(argc, argv, Displays{.Terminal = TerminalPowerOn, .Window = WindowPowerOn});
    if (outcome.RunProgram) RunProgram();
    return outcome.ExitCode;
}
