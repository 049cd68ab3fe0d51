/*
 * Registers the info subcommand, whose FILE argument is parsed straight into the caller's options,
 * so these must outlive parsing.
 */
#include "commands/info.h"

#include <cstdio>

CLI::App* AddInfoCommand(CLI::App& app, InfoOptions& options) {
    CLI::App* command = app.add_subcommand("info", "(not built yet)");
    command->add_option("FILE", options.File, "The file");
    return command;
}

int RunInfo(const InfoOptions& /*options*/) {
    std::fprintf(stderr, "make_tvr: info is not built yet\n");
    return 1;
}
