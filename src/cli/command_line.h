// make_tvr with arguments: the subcommands for build scripts and the
// interactive program's options.
#pragma once

// What the command line asks of the interactive program when it is not
// a subcommand that runs by itself.
enum class InteractiveRequest { None, Terminal, Window };

struct CommandLineOutcome {
    InteractiveRequest Interactive = InteractiveRequest::None;
    int ExitCode = 0;  // when Interactive is None
};

// Parses the arguments and runs the subcommand they name. Usage errors give
// exit code 2, failures 1, --help and --version 0.
CommandLineOutcome RunCommandLine(int argc, char** argv);
