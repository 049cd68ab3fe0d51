#include "cli/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/subcommands.h"
#include "cli/suggestion.h"
#include "pc/runtime/runtime.h"
#include "version.h"

namespace {

constexpr const char* Description =
    "make_tvr turns a 16-colour sprite sheet (a grid of equal frames on a 640x480 picture) into a .TVR\n"
    "animation file. Without a subcommand it runs the interactive program in the terminal.";

constexpr const char* Examples =
    "Examples:\n"
    "  make_tvr                                   the interactive program, on NAME.PCX of make_tvr.cfg\n"
    "  make_tvr convert hero.png --frame 32x48 --grid 4x2 --header all\n"
    "  make_tvr info hero.tvr\n"
    "'make_tvr SUBCOMMAND --help' tells each one's options; 'man make_tvr' the whole of it.";

// --quiet and --verbose, on make_tvr itself (the interactive program) and
// on the subcommands that say more than their result.
void AddOutputLevel(CLI::App& command, OutputLevel& level) {
    command.add_flag("-q,--quiet", level.Quiet, "Say nothing but errors: no closing line, no notes");
    command.add_flag("-v,--verbose", level.Verbose, "Also tell the settings used and the time taken (on standard error)");
}

bool AsksFor(const char* argument, const char* shortName, const char* longName) {
    return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

// The help text CLI11 would print for `make_tvr --help` or `make_tvr SUBCOMMAND
// --help`, or null for any other arguments. CLI11 answers help by throwing,
// and the first exception of a process costs more than the rest of the
// answer; these two forms, all anyone types, are answered without.
const CLI::App* HelpAskedOf(const CLI::App& app, int argc, char** argv) {
    if (argc == 2 && AsksFor(argv[1], "-h", "--help")) return &app;
    if (argc != 3 || !AsksFor(argv[2], "-h", "--help")) return nullptr;
    for (const CLI::App* subcommand : app.get_subcommands({}))
        if (subcommand->check_name(argv[1])) return subcommand;
    return nullptr;
}

}  // namespace

void DefineCommandLine(CLI::App& app, CommandLineValues& values) {
    app.description(Description);
    app.name("make_tvr");
    app.footer(Examples);
    app.set_version_flag("-V,--version", std::string("make_tvr ") + MakeTvrVersion);
    app.add_flag("--window", values.Window, "Run the interactive program (or view) in a window of its own");
    app.add_flag("-q,--quiet", values.Level.Quiet, "No closing line after the interactive program, no notes");
    app.require_subcommand(0, 1);
    app.fallthrough();
    AddSubcommands(app, values.Commands);
    AddOutputLevel(*values.Commands.ConvertCommand, values.Level);
    AddOutputLevel(*values.Commands.UnpackCommand, values.Level);
    AddOutputLevel(*values.Commands.PreviewCommand, values.Level);
}

CommandLineOutcome RunCommandLine(int argc, char** argv, const Displays& displays) {
    // Before the options are even set up, and without CLI11's exception.
    if (argc == 2 && AsksFor(argv[1], "-V", "--version")) {
        std::printf("make_tvr %s\n", MakeTvrVersion);
        return {.ExitCode = 0};
    }
    CLI::App app;
    CommandLineValues values;
    DefineCommandLine(app, values);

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
        std::fputs(UsageErrorText(e, app).c_str(), stderr);
        return {.ExitCode = 2};
    }
    if (values.Level.Quiet && values.Level.Verbose) {
        std::fprintf(stderr, "make_tvr: --quiet and --verbose ask for opposite things; give one\n");
        return {.ExitCode = 2};
    }
    // Before the machine is on: a hand-over parses the same arguments again.
    SetQuietOutput(values.Level.Quiet);
    const Subcommands& subcommands = values.Commands;
    const bool window = values.Window;
    bool interactive = app.get_subcommands().empty();
    Display display = interactive ? (window ? Display::Window : Display::Terminal) : DisplayNeeded(subcommands, window);
    void (*powerOn)() = PowerOnFor(displays, display);
    if (display != Display::None && powerOn == nullptr) return {.HandOver = display};
    if (interactive) {
        powerOn();
        return {.RunProgram = true};
    }
    return {.ExitCode = RunSubcommand(subcommands, powerOn, values.Level)};
}

int NoWindowInThisBuild() {
    std::fprintf(stderr, "make_tvr: this build has no window of its own (it was built without SDL2)\n");
    return 1;
}
