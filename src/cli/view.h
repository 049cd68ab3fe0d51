// make_tvr view: plays an animation file on the emulated PC's screen.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

#include "cli/animation_input.h"
#include "cli/player.h"

struct ViewOptions {
    std::string File;
    std::string Palette;
    int Fps = 10;
    int Scale = 0;  // 0: the largest whole zoom that fits
};

CLI::App* AddViewCommand(CLI::App& app, ViewOptions& options);
// Reads the file and the palette, then powers the machine on with the
// display the command line chose and plays the animation on it.
int RunView(const ViewOptions& options, void (*powerOn)());

// The film of a file read by ReadAnimationInput (whose bytes it points
// into), in the palette's colours.
PlayerFilm FilmOf(const AnimationInput& input, const formats::Palette16& palette, int fps);
