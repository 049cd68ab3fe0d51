// What an option's value is, said once in the definition for the help and
// for the shell completions generated from it (tools/make_completions.cpp):
// the kind of file it names, or the words it takes.
#pragma once
#include <CLI/CLI.hpp>
#include <vector>
#include <string>
#include <string_view>

// The kind rides on the option as a validator that accepts every value, so
// the completions offer only the files that fit; the table in the .cpp is
// the one place that says which.
enum class FileKind {
    Sheet,      // a sprite sheet or palette picture: .pcx or .png
    Animation,  // an animation file: .tvr
    Preview,    // an animated picture: .gif or .webp
    Any,        // settings files and the like: any name
};

// The kind as a validator: name "file:" and the extensions, lower case,
// separated by commas ("file:pcx,png"; "file:" for any file).
CLI::Validator Names(FileKind kind);

// The extensions a validator's name lists, when it is such a name (true),
// lower case and without the dot; empty for any file.
bool FileKindExtensions(std::string_view validatorName, std::vector<std::string>& extensions);

// The option takes one of values: checked as CLI11's IsMember (whose
// description, "{a,b}", the completions read), shown as "a|b" in the help.
CLI::Option* OneOf(CLI::Option* option, const std::vector<std::string>& values);
