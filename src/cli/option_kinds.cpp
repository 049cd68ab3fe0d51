/*
 * Carries the kind of file an option names inside a validator's name and gets it back out. Names
 * joins the prefix and the table's text, and FileKindExtensions splits that text again, so both
 * rely on one prefix and one separator.
 */
#include "cli/option_kinds.h"

namespace {

constexpr std::string_view Prefix = "file:";

struct FileKindEntry {
    FileKind Kind;
    const char* Extensions;
};

constexpr FileKindEntry FileKinds[] = {
    {FileKind::Sheet, "pcx,png"},
    {FileKind::Animation, "tvr"},
    {FileKind::Preview, "gif,webp"},
    {FileKind::Any, ""},
};

}  // namespace

CLI::Validator Names(FileKind kind) {
    std::string name(Prefix);
    for (const FileKindEntry& entry : FileKinds)
        if (entry.Kind == kind) name += entry.Extensions;
    // No description: the help shows the option's FILE alone.
    return CLI::Validator([](const std::string&) { return std::string(); }, "", name);
}

bool FileKindExtensions(std::string_view validatorName, std::vector<std::string>& extensions) {
    if (!validatorName.starts_with(Prefix)) return false;
    extensions.clear();
    std::string_view rest = validatorName.substr(Prefix.size());
    // "file:pcx,png" leaves "pcx,png", then "png", then nothing, which yields two extensions;
    // "file:" never enters the loop, so the list is empty and the result still true.
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        extensions.emplace_back(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return true;
}

CLI::Option* OneOf(CLI::Option* option, const std::vector<std::string>& values) {
    std::string shown;
    for (const std::string& value : values) shown += (shown.empty() ? "" : "|") + value;
    return option->check(CLI::IsMember(values))->option_text(shown);
}
