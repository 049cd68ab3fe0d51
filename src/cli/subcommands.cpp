#include "cli/subcommands.h"

void AddSubcommands(CLI::App& app, Subcommands& subcommands) {
    subcommands.ConvertCommand = AddConvertCommand(app, subcommands.Convert);
    subcommands.InfoCommand = AddInfoCommand(app, subcommands.Info);
    subcommands.ViewCommand = AddViewCommand(app, subcommands.View);
    subcommands.UnpackCommand = AddUnpackCommand(app, subcommands.Unpack);
}

int RunSubcommand(const CLI::App& /*app*/, const Subcommands& subcommands, bool window, const OutputLevel& level) {
    if (subcommands.ConvertCommand->parsed()) return RunConvert(subcommands.Convert, level);
    if (subcommands.InfoCommand->parsed()) return RunInfo(subcommands.Info);
    if (subcommands.ViewCommand->parsed()) return RunView(subcommands.View, window);
    if (subcommands.UnpackCommand->parsed()) return RunUnpack(subcommands.Unpack, level);
    return 2;
}
