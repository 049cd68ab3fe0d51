// make_tvr view.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

// Carries the parsed FILE text; the window choice is passed separately.
struct ViewOptions {
    std::string File;
};

CLI::App* AddViewCommand(CLI::App& app, ViewOptions& options);
int RunView(const ViewOptions& options, bool window);
