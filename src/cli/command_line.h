// make_tvr with arguments: the subcommands for build scripts and the
// interactive program's options.
#pragma once
#include <CLI/CLI.hpp>

#include "cli/output_level.h"
#include "cli/subcommands.h"

// What the command line asks of the interactive program when it is not
// a subcommand that runs by itself.
enum class InteractiveRequest { None, Terminal, Window };

struct CommandLineOutcome {
    InteractiveRequest Interactive = InteractiveRequest::None;
    int ExitCode = 0;  // when Interactive is None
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
// exit code 2, failures 1, --help and --version 0.
CommandLineOutcome RunCommandLine(int argc, char** argv);
