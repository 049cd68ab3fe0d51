// make_tvr: with no arguments the interactive program, exactly as it always
// was; with arguments the command line.
#include <cstdio>

#include "app/driver.h"
#include "commands/command_line.h"
#include "platform/frontend.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        CommandLineOutcome outcome = RunCommandLine(argc, argv);
        switch (outcome.Interactive) {
            case InteractiveRequest::None:
                return outcome.ExitCode;
            case InteractiveRequest::Window:
                // The window front end attaches here once it is built.
                std::fprintf(stderr, "make_tvr: this build has no window of its own\n");
                return 1;
            case InteractiveRequest::Terminal:
                break;
        }
    }
    PowerOn();
    RunProgram();
}
