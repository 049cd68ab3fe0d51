// make_tvr info: what an animation file holds, as text or JSON.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

#include "cli/animation_input.h"

struct InfoOptions {
    std::string File;
    bool Json = false;
    std::string Layout;  // empty: worked out
};

CLI::App* AddInfoCommand(CLI::App& app, InfoOptions& options);
int RunInfo(const InfoOptions& options);

// The description of a file read by ReadAnimationInput.
std::string InfoText(const std::string& path, const AnimationInput& input);
std::string InfoJson(const AnimationInput& input);
