// make_tvr unpack.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

// Carries the parsed FILE text from registration to the unpack run.
struct UnpackOptions {
    std::string File;
};

CLI::App* AddUnpackCommand(CLI::App& app, UnpackOptions& options);
int RunUnpack(const UnpackOptions& options);
