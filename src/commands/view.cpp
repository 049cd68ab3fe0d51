/*
 * Registers the view subcommand, with FILE stored in the caller's options when the command line is
 * parsed, not before.
 */
#include "commands/view.h"

#include <cstdio>

CLI::App* AddViewCommand(CLI::App& app, ViewOptions& options) {
    CLI::App* command = app.add_subcommand("view", "(not built yet)");
    command->add_option("FILE", options.File, "The file");
    return command;
}

int RunView(const ViewOptions& /*options*/, bool /*window*/) {
    std::fprintf(stderr, "make_tvr: view is not built yet\n");
    return 1;
}
