/*
 * Turns a failed parse into the text the user sees, with a suggestion where a known name is close.
 * UsageErrorText finds the scope the parse had reached, gathers the option or subcommand names
 * valid there, and lets NearestName rank them by EditDistance. Errors other than leftover words
 * keep the parser's own message. Both kinds end with the help hint.
 */
#include "cli/suggestion.h"

#include <algorithm>

// Edits between a and b, two neighbouring letters swapped counting as one
// edit (the commonest slip of the fingers: --frmae).
size_t EditDistance(std::string_view a, std::string_view b) {
    // Three rows of the distance table are enough: row is the line for i - 1 letters of a, before
    // the one for i - 2, and next the one being filled.
    std::vector<size_t> before(b.size() + 1), row(b.size() + 1), next(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap goes back two rows and two columns: for "ab" and "ba", before[0] + 1 gives 1
            // where plain substitutions give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                next[j] = std::min(next[j], before[j - 2] + 1);
        }
        std::swap(before, row);
        std::swap(row, next);
    }
    return row[b.size()];
}

std::string NearestName(const std::string& word, const std::vector<std::string>& candidates) {
    // Leading dashes count in the length: "--frmae" has 7 characters and is allowed 1 edit; from 8
    // characters on it is 2.
    const size_t allowed = std::clamp<size_t>(word.size() / 4, 1, 2);
    std::string best;
    // Starting one above the limit lets the strict comparison below reject names that are too far
    // and keep the first of a tie.
    size_t bestDistance = allowed + 1;
    for (const std::string& candidate : candidates) {
        size_t d = EditDistance(word, candidate);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

namespace {

// The subcommand the parse had reached, else the program.
CLI::App* Scope(CLI::App& app) {
    // Without a filter CLI11 returns just the subcommands that were parsed.
    std::vector<CLI::App*> named = app.get_subcommands();
    return named.empty() ? &app : named.back();
}

std::vector<std::string> OptionNames(const CLI::App& scope) {
    std::vector<std::string> names;
    for (const CLI::Option* option : scope.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    // Options of the program itself are taken after a subcommand too.
    if (scope.get_parent() != nullptr)
        for (const std::string& name : OptionNames(*scope.get_parent())) names.push_back(name);
    return names;
}

std::vector<std::string> SubcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    // The filter that accepts everything is needed here, since the mistyped word means that the
    // wanted subcommand was not parsed.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

}  // namespace

std::string UsageErrorText(const CLI::ParseError& error, CLI::App& app) {
    CLI::App* scope = Scope(app);
    const std::string place = scope == &app ? "make_tvr" : "make_tvr " + scope->get_name();
    std::string text;
    std::vector<std::string> extras = app.remaining();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !extras.empty()) {
        const std::string& word = extras.front();
        std::string what;
        std::string nearest;
        if (word.size() > 1 && word[0] == '-') {
            // "--frames=2" is the option "--frames".
            std::string name = word.substr(0, word.find('='));
            what = "unknown option '" + name + "'";
            nearest = NearestName(name, OptionNames(*scope));
        } else if (scope == &app) {
            what = "unknown subcommand '" + word + "'";
            nearest = NearestName(word, SubcommandNames(app));
        } else {
            // A stray word after a subcommand gets no suggestion, as there is no list of names to
            // hold it against.
            what = "unexpected argument '" + word + "'";
        }
        text = "make_tvr: " + (scope == &app ? std::string() : scope->get_name() + ": ") + what;
        if (!nearest.empty()) text += "; did you mean '" + nearest + "'?";
        text += "\n";
    } else {
        text = "make_tvr: " + std::string(error.what()) + "\n";
    }
    return text + "Try '" + place + " --help' for more information.\n";
}
