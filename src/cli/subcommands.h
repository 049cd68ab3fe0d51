// The subcommands: each adds its options to the command line and runs when
// it is the one named.
#pragma once
#include <CLI/CLI.hpp>

#include "cli/convert.h"
#include "cli/displays.h"
#include "cli/info.h"
#include "cli/output_level.h"
#include "cli/preview.h"
#include "cli/unpack.h"
#include "cli/view.h"

struct Subcommands {
    ConvertOptions Convert;
    InfoOptions Info;
    ViewOptions View;
    UnpackOptions Unpack;
    PreviewOptions Preview;
    CLI::App* ConvertCommand = nullptr;
    CLI::App* InfoCommand = nullptr;
    CLI::App* ViewCommand = nullptr;
    CLI::App* UnpackCommand = nullptr;
    CLI::App* PreviewCommand = nullptr;
};

void AddSubcommands(CLI::App& app, Subcommands& subcommands);
// The display the subcommand that was parsed runs on (view: the terminal,
// or with --window the window), None for those that show nothing.
Display DisplayNeeded(const Subcommands& subcommands, bool window);
// Runs the subcommand that was parsed, on the display powerOn attaches
// where it needs one, saying what level asks besides; gives the exit code.
int RunSubcommand(const Subcommands& subcommands, void (*powerOn)(), const OutputLevel& level = {});
