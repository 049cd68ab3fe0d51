/*
 * Registers the convert subcommand and binds its FILE argument to the caller's options, which must
 * outlive the parse.
 */
#include "commands/convert.h"

#include <cstdio>

CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& options) {
    CLI::App* command = app.add_subcommand("convert", "(not built yet)");
    command->add_option("FILE", options.File, "The file");
    return command;
}

int RunConvert(const ConvertOptions& /*options*/) {
    std::fprintf(stderr, "make_tvr: convert is not built yet\n");
    return 1;
}
