/*
 * Registers the unpack subcommand; CLI11 keeps a reference to the caller's File string, so it must
 * outlive parsing.
 */
#include "commands/unpack.h"

#include <cstdio>

CLI::App* AddUnpackCommand(CLI::App& app, UnpackOptions& options) {
    CLI::App* command = app.add_subcommand("unpack", "(not built yet)");
    command->add_option("FILE", options.File, "The file");
    return command;
}

int RunUnpack(const UnpackOptions& /*options*/) {
    std::fprintf(stderr, "make_tvr: unpack is not built yet\n");
    return 1;
}
