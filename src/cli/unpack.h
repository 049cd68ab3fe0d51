// make_tvr unpack: an animation file's frames laid back out as a sprite
// sheet, and the settings that convert that sheet back.
#pragma once
#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/animation_input.h"
#include "cli/output_level.h"
#include "formats/sheet.h"

struct UnpackOptions {
    std::string File;
    std::string Sheet;  // "-": standard output, as a PNG
    std::optional<int> Columns;
    std::string Palette;
    std::string ConfigOut;
    bool Force = false;
};

CLI::App* AddUnpackCommand(CLI::App& app, UnpackOptions& options);
// level: the notes (--quiet) and what it says besides (--verbose).
int RunUnpack(const UnpackOptions& options, const OutputLevel& level = {});

inline constexpr size_t UnpackedSettingsBytes = 29;  // as make_tvr.cfg

struct UnpackedSheet {
    formats::Sheet Sheet;
    int CellWidth = 0, CellHeight = 0;  // the grid's cell: the largest frame
    int Columns = 0, Rows = 0;
    // The settings that convert the sheet back, as make_tvr.cfg holds them.
    std::array<uint8_t, UnpackedSettingsBytes> Settings{};
    // What the user should know about those settings (each a sentence).
    std::vector<std::string> Notes;
};

// Lays the frames out left to right and top to bottom, columns to a row
// (default: as many as fit in 640 pixels; with forConfig, the most of those
// that divide the frame count, so that the settings give back exactly the
// file's frames). name is the settings' FileName (cut to 8 characters).
// Refused when the sheet would not fit in 640x480 or there are no frames.
formats::Result<UnpackedSheet> UnpackFrames(const AnimationInput& input, std::optional<int> columns,
                                            const formats::Palette16& palette, const std::string& name, bool forConfig);
