// "Did you mean": the known name nearest a mistyped one.
#pragma once
#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

// The number of single-character insertions, deletions and substitutions
// that turn one into the other (Levenshtein distance).
size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest word, when it is near enough to be a slip (at most
// one edit in four characters, two at most); empty otherwise. The first of
// equally near ones.
std::string NearestName(const std::string& word, const std::vector<std::string>& candidates);

// The usage error's lines for a parse that failed inside scope (the
// subcommand named, or the whole program): an unknown option or subcommand
// with the nearest known one, and the hint naming scope's own --help.
std::string UsageErrorText(const CLI::ParseError& error, CLI::App& app);
