// make_tvr in a web page: called by the page (web/app.js) in a fresh module
// for each run, with no arguments for the interactive program on the
// canvas, or with the form's command line; view plays on the canvas too.
// Each run ends with std::exit: a main that returns after the program has
// slept would report 0 whatever it returned.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"
#include "frontends/browser/browser_frontend.h"
#include "program/driver.h"

int main(int argc, char** argv) {
    // Emscripten starts with a umask of 0777, which would give the files the
    // program writes no permissions at all.
    umask(022);
    // The canvas is the page's one display: the terminal's place.
    CommandLineOutcome outcome = RunCommandLine(argc, argv, Displays{.Terminal = BrowserPowerOn});
    if (outcome.HandOver != Display::None) {
        std::fprintf(stderr, "make_tvr: in the browser there is no --window: the page's canvas is the display\n");
        std::exit(1);
    }
    if (outcome.RunProgram) RunProgram();
    std::exit(outcome.ExitCode);
}
