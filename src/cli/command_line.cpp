#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/subcommands.h"
#include "version.h"

namespace {

constexpr const char* Description =
    "make_tvr turns a 16-colour sprite sheet (a grid of equal frames on a 640x480 picture) into a .TVR\n"
    "animation file. Without a subcommand it runs the interactive program in the terminal.";

bool AsksForHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

// The help text CLI11 would print for `make_tvr --help` or `make_tvr SUBCOMMAND
// --help`, or null for any other arguments. CLI11 answers help by throwing,
// and the first exception of a process costs more than the rest of the
// answer; these two forms, all anyone types, are answered without.
const CLI::App* HelpAskedOf(const CLI::App& app, int argc, char** argv) {
    if (argc == 2 && AsksForHelp(argv[1])) return &app;
    if (argc != 3 || !AsksForHelp(argv[2])) return nullptr;
    for (const CLI::App* subcommand : app.get_subcommands({}))
        if (subcommand->check_name(argv[1])) return subcommand;
    return nullptr;
}

}  // namespace

CommandLineOutcome RunCommandLine(int argc, char** argv, const Displays& displays) {
    const std::string version = std::string("make_tvr ") + MakeTvrVersion;
    // Before the options are even set up, and without CLI11's exception.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", version.c_str());
        return {.ExitCode = 0};
    }
    CLI::App app{Description, "make_tvr"};
    app.set_version_flag("--version", version);
    bool window = false;
    app.add_flag("--window", window, "Run the interactive program (or view) in a window of its own");
    app.require_subcommand(0, 1);
    app.fallthrough();

    Subcommands subcommands;
    AddSubcommands(app, subcommands);

    if (const CLI::App* asked = HelpAskedOf(app, argc, argv)) {
        // As CLI11 words it: a subcommand's usage line names the program too.
        std::string text = asked == &app ? app.help() : asked->help(app.get_name());
        std::fwrite(text.data(), 1, text.size(), stdout);
        return {.ExitCode = 0};
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return {.ExitCode = app.exit(e)};
        std::fprintf(stderr, "make_tvr: %s\n", e.what());
        std::fprintf(stderr, "Try 'make_tvr --help' for more information.\n");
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
