// make_tvr convert.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

// Carries the parsed FILE text from registration to the convert run.
struct ConvertOptions {
    std::string File;
};

CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& options);
int RunConvert(const ConvertOptions& options);
