#include "cli/subcommands.h"

void AddSubcommands(CLI::App& app, Subcommands& subcommands) {
    subcommands.ConvertCommand = AddConvertCommand(app, subcommands.Convert);
    subcommands.InfoCommand = AddInfoCommand(app, subcommands.Info);
    subcommands.ViewCommand = AddViewCommand(app, subcommands.View);
    subcommands.UnpackCommand = AddUnpackCommand(app, subcommands.Unpack);
    subcommands.PreviewCommand = AddPreviewCommand(app, subcommands.Preview);
}

Display DisplayNeeded(const Subcommands& subcommands, bool window) {
    if (subcommands.ViewCommand->parsed()) return window ? Display::Window : Display::Terminal;
    return Display::None;
}

int RunSubcommand(const Subcommands& subcommands, void (*powerOn)()) {
    if (subcommands.ConvertCommand->parsed()) return RunConvert(subcommands.Convert);
    if (subcommands.InfoCommand->parsed()) return RunInfo(subcommands.Info);
    if (subcommands.ViewCommand->parsed()) return RunView(subcommands.View, powerOn);
    if (subcommands.UnpackCommand->parsed()) return RunUnpack(subcommands.Unpack);
    if (subcommands.PreviewCommand->parsed()) return RunPreview(subcommands.Preview);
    return 2;
}
