/*
 * Registers the subcommands on one parser and afterwards runs whichever was parsed. AddSubcommands
 * has to come first: it fills the CLI::App pointers that the other functions follow without a null
 * test. Each command gets its own options struct inside the same Subcommands object, so that
 * object must stay in place from registration until the run is over.
 */
#include "cli/subcommands.h"

#include <cstdio>
#include <new>

void AddSubcommands(CLI::App& app, Subcommands& subcommands) {
    subcommands.ConvertCommand = AddConvertCommand(app, subcommands.Convert);
    subcommands.InfoCommand = AddInfoCommand(app, subcommands.Info);
    subcommands.ViewCommand = AddViewCommand(app, subcommands.View);
    subcommands.UnpackCommand = AddUnpackCommand(app, subcommands.Unpack);
    subcommands.PreviewCommand = AddPreviewCommand(app, subcommands.Preview);
}

// The window flag counts only together with view; any other command gives None even when it is
// set.
Display DisplayNeeded(const Subcommands& subcommands, bool window) {
    if (subcommands.ViewCommand->parsed()) return window ? Display::Window : Display::Terminal;
    return Display::None;
}

namespace {

int Dispatch(const Subcommands& subcommands, void (*powerOn)(), const OutputLevel& level) {
    if (subcommands.ConvertCommand->parsed()) return RunConvert(subcommands.Convert, level);
    if (subcommands.InfoCommand->parsed()) return RunInfo(subcommands.Info);
    if (subcommands.ViewCommand->parsed()) return RunView(subcommands.View, powerOn);
    if (subcommands.UnpackCommand->parsed()) return RunUnpack(subcommands.Unpack, level);
    if (subcommands.PreviewCommand->parsed()) return RunPreview(subcommands.Preview, level);
    // Reached when no subcommand was parsed.
    return 2;
}

}  // namespace

int RunSubcommand(const Subcommands& subcommands, void (*powerOn)(), const OutputLevel& level) {
    // Memory running out in any subcommand is one line and exit 1, not an
    // abort (the interactive player, once started, ends in the runtime's 203).
    try {
        return Dispatch(subcommands, powerOn, level);
    } catch (const std::bad_alloc&) {
        // The exception does not say which command ran out, so the parsed one is looked up again
        // for its name.
        for (const CLI::App* command : {subcommands.ConvertCommand, subcommands.InfoCommand, subcommands.ViewCommand,
                                        subcommands.UnpackCommand, subcommands.PreviewCommand})
            if (command->parsed()) std::fprintf(stderr, "make_tvr: %s: out of memory\n", command->get_name().c_str());
        return 1;
    }
}
