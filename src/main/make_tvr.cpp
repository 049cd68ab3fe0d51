// make_tvr: with no arguments the interactive program, exactly as it always
// was; with arguments the command line.
#include <cstdio>

#include "program/driver.h"
#include "cli/command_line.h"
#include "frontends/terminal/terminal.h"
#ifdef MAKE_TVR_WINDOW
#include "frontends/window/window_frontend.h"
#endif

int main(int argc, char** argv) {
    if (argc > 1) {
        CommandLineOutcome outcome = RunCommandLine(argc, argv);
        switch (outcome.Interactive) {
            case InteractiveRequest::None:
                return outcome.ExitCode;
            case InteractiveRequest::Window:
#ifdef MAKE_TVR_WINDOW
                PowerOnWindow();
                RunProgram();
#else
                std::fprintf(stderr, "make_tvr: this build has no window of its own (it was built without SDL2)\n");
                return 1;
#endif
            case InteractiveRequest::Terminal:
                break;
        }
    }
    PowerOn();
    RunProgram();
}
