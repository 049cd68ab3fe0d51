// make_tvr convert: one sheet to one animation file, without the menu.
#pragma once
#include <CLI/CLI.hpp>
#include <map>
#include <string>

#include "cli/output_level.h"

// The options as given, empty when not given; the values are checked while
// the command line is parsed (a usage error names the option, and an empty
// value is refused there too), so RunConvert finds them valid.
struct ConvertOptions {
    std::string Picture;  // empty: the one the settings name
    std::string Config;   // empty: make_tvr.cfg in the current directory
    // The settings' options (--name, --origin, ...: the options of the
    // table of settings, SettingFields), by option name.
    std::map<std::string, std::string> Settings;
    std::string Spacing;  // X,Y
    std::string Palette;
    std::string Output;  // empty: beside the picture; "-": standard output
    std::string Colors;  // exact, index, nearest; empty: by the picture
    bool Dither = false;
    bool AllowOutside = false;
    bool Force = false;
    bool SaveConfig = false;
};

CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& options);

// Runs the conversion in this process: 0 done, 1 failed (a line on standard
// error), 2 nothing to convert. level: what it says besides (--verbose).
int RunConvert(const ConvertOptions& options, const OutputLevel& level = {});
