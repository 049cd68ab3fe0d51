/*
 * Declares the view command and plays an animation file on the graphics screen. RunView reads and
 * checks the file and palette while errors can still go out as ordinary text, then calls powerOn,
 * opens graphics mode and hands the player a film made by FilmOf. From powerOn onward the function
 * ends through Halt and does not return an exit code.
 */
#include "cli/view.h"

#include <cstdio>

#include "cli/option_kinds.h"
#include "cli/option_values.h"
#include "cli/outputs.h"
#include "pc/graphics/graphics.h"
#include "pc/runtime/runtime.h"

CLI::App* AddViewCommand(CLI::App& app, ViewOptions& options) {
    CLI::App* command = app.add_subcommand("view",
                                           "Play an animation file in the terminal (or with --window in a window): "
                                           "space pauses, Left/Right step, Home/End, q quits");
    command->footer(
        "Examples:\n"
        "  make_tvr view hero.tvr\n"
        "  make_tvr view hero.tvr --palette hero.pcx --fps 12   in the sheet's colours\n"
        "  make_tvr view hero.tvr --scale 2                     each pixel 2x2, not as large as fits\n"
        "  make_tvr --window view hero.tvr                      in a window of its own");
    command->add_option("FILE", options.File, "The animation file (- for standard input)")
        ->required()
        ->check(Names(FileKind::Animation))
        ->check(NonEmptyFile())
        ->type_name("");
    command
        ->add_option("--palette", options.Palette,
                     "A PCX or PNG picture whose first 16 palette entries colour the frames (default: the "
                     "standard VGA palette)")
        ->check(Names(FileKind::Sheet))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    // The upper limit is the player's own constant, so the help text has to be changed along with
    // it.
    command->add_option("--fps", options.Fps, "Frames a second, 1-70 (default 10)")
        ->transform(MenuNumber())
        ->check(CLI::Range(1, MaxPlayerFps).description(""))
        ->type_name("N");
    command
        ->add_option("--scale", options.Scale,
                     "Each pixel NxN (window pixels, or terminal columns and half rows), 1-64 (default: the "
                     "largest that fits; a scale that does not fit gives that too)")
        ->check(CLI::Range(1, MaxPlayerScale).description(""))
        ->type_name("N");
    return command;
}

// The frames are not copied: each PlayerFrame points into input.Bytes at its block's offset. The
// input must therefore stay alive and its byte vector unchanged for as long as the film is in use.
// Scale is left for the caller to set.
PlayerFilm FilmOf(const AnimationInput& input, const formats::Palette16& palette, int fps) {
    PlayerFilm film{};
    film.Fps = fps;
    for (const formats::AnimationFrame& frame : input.File.Frames)
        film.Frames.push_back(PlayerFrame{input.Bytes.data() + frame.BlockOffset, frame.BlockSize, frame.Width,
                                          frame.Height, frame.HasPosition, frame.X, frame.Y});
    film.Colors = palette;
    return film;
}

int RunView(const ViewOptions& options, void (*powerOn)()) {
    const CommandFile files[] = {{"the animation file", options.File, false, 0},
                                 {"the palette (--palette)", options.Palette, false, 0}};
    // With no palette there is only one file, and so nothing for it to clash with.
    if (!options.Palette.empty())
        if (std::optional<std::string> clash = FindClash(files)) return CommandFailure(*clash);
    formats::Result<AnimationInput> input = ReadAnimationInput(options.File, std::nullopt);
    if (!input) return CommandFailure(input.Error);
    // Refused here so that the display is not switched on for a film without frames.
    if (input.Value.File.Frames.empty())
        return CommandFailure(PrintableText(options.File) + ": the file holds no frames to show");
    formats::Result<formats::Palette16> palette = ReadPaletteOption(options.Palette);
    if (!palette) return CommandFailure(palette.Error);
    // Comes after the last check that reports through CommandFailure, so those messages are
    // printed before the display is taken over.
    powerOn();
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    if (GraphResult() != 0) {
        OweConsoleText("make_tvr: the display cannot show the graphics screen\n");
        Halt(1);
    }
    // The film borrows from input, a local of this function that lives on until playback has
    // finished.
    PlayerFilm film = FilmOf(input.Value, palette.Value, options.Fps);
    film.Scale = options.Scale;
    // The film has to be handed over before PlayAnimation runs; graphics mode is closed only after
    // that returns.
    StartPlayer(film);
    PlayAnimation();
    CloseGraph();
    Halt(0);
}
