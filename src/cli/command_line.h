// make_tvr with arguments: the subcommands for build scripts and the
// interactive program's options.
#pragma once
#include <CLI/CLI.hpp>

#include "cli/displays.h"
#include "cli/output_level.h"
#include "cli/subcommands.h"

struct CommandLineOutcome {
    // The machine is on, with the display asked for: run the interactive
    // program.
    bool RunProgram = false;
    // The display asked for (by the interactive program or view) is not in
    // this binary: nothing was opened or read, and the same arguments are
    // for a binary that has it.
    Display HandOver = Display::None;
    int ExitCode = 0;  // when neither of the above
};

// Where the parsed command line goes.
struct CommandLineValues {
    bool Window = false;
    OutputLevel Level;
    Subcommands Commands;
};

// The whole definition: make_tvr's own options and every subcommand's,
// bound to values. The shell completions are generated from it
// (tools/make_completions.cpp), so an option added here is completed too.
void DefineCommandLine(CLI::App& app, CommandLineValues& values);

// Parses the arguments and runs the subcommand they name. Usage errors give
// exit code 2, failures 1, --help and --version 0. Whether a display is
// needed, and which, is decided from the arguments alone, before any file
// is opened.
CommandLineOutcome RunCommandLine(int argc, char** argv, const Displays& displays);

// A binary built without the window says so: exit code 1.
int NoWindowInThisBuild();
