// make_tvr in a web page: called by the page (web/app.js) in a fresh module
// for each run, with no arguments for the interactive program on the
// canvas, or with the form's command line. Each run ends with std::exit: a
// main that returns after the program has slept would report 0 whatever
// it returned.
#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"
#include "frontends/browser/browser_frontend.h"
#include "frontends/terminal/terminal.h"
#include "program/driver.h"

// view shows its file on the display this binary has: the canvas.
void PowerOn() { BrowserPowerOn(); }

int main(int argc, char** argv) {
    if (argc > 1) {
        CommandLineOutcome outcome = RunCommandLine(argc, argv);
        if (outcome.Interactive == InteractiveRequest::Window) {
            std::fprintf(stderr, "make_tvr: in the browser the program runs in the page (no --window)\n");
            std::exit(2);
        }
        if (outcome.Interactive == InteractiveRequest::None) std::exit(outcome.ExitCode);
    }
    BrowserPowerOn();
    RunProgram();
    std::exit(0);
}
