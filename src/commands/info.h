// make_tvr info.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

// Carries the parsed FILE text from registration to the run.
struct InfoOptions {
    std::string File;
};

CLI::App* AddInfoCommand(CLI::App& app, InfoOptions& options);
int RunInfo(const InfoOptions& options);
