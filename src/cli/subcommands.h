// The subcommands: each adds its options to the command line and runs when
// it is the one named.
#pragma once
#include <CLI/CLI.hpp>

#include "cli/convert.h"
#include "cli/info.h"
#include "cli/output_level.h"
#include "cli/unpack.h"
#include "cli/view.h"

struct Subcommands {
    ConvertOptions Convert;
    InfoOptions Info;
    ViewOptions View;
    UnpackOptions Unpack;
    CLI::App* ConvertCommand = nullptr;
    CLI::App* InfoCommand = nullptr;
    CLI::App* ViewCommand = nullptr;
    CLI::App* UnpackCommand = nullptr;
};

void AddSubcommands(CLI::App& app, Subcommands& subcommands);
// Runs the subcommand that was parsed; gives the exit code.
int RunSubcommand(const CLI::App& app, const Subcommands& subcommands, bool window, const OutputLevel& level);
