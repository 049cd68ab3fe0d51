#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/subcommands.h"
#include "cli/suggestion.h"
#include "version.h"

namespace {

constexpr const char* Description =
    "make_tvr turns a 16-colour sprite sheet (a grid of equal frames on a 640x480 picture) into a .TVR\n"
    "animation file. Without a subcommand it runs the interactive program in the terminal.";

}  // namespace

CommandLineOutcome RunCommandLine(int argc, char** argv, const Displays& displays) {
    CLI::App app{Description, "make_tvr"};
    app.set_version_flag("--version", std::string("make_tvr ") + MakeTvrVersion);
    bool window = false;
    app.add_flag("--window", window, "Run the interactive program (or view) in a window of its own");
    app.require_subcommand(0, 1);
    app.fallthrough();

    Subcommands subcommands;
    AddSubcommands(app, subcommands);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return {.ExitCode = app.exit(e)};
        std::fputs(UsageErrorText(e, app).c_str(), stderr);
        return {.ExitCode = 2};
    }
    bool interactive = app.get_subcommands().empty();
    Display display = interactive ? (window ? Display::Window : Display::Terminal) : DisplayNeeded(subcommands, window);
    void (*powerOn)() = PowerOnFor(displays, display);
    if (display != Display::None && powerOn == nullptr) return {.HandOver = display};
    if (interactive) {
        powerOn();
        return {.RunProgram = true};
    }
    return {.ExitCode = RunSubcommand(subcommands, powerOn)};
}

int NoWindowInThisBuild() {
    std::fprintf(stderr, "make_tvr: this build has no window of its own (it was built without SDL2)\n");
    return 1;
}
