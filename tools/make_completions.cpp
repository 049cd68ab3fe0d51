// Writes make_tvr's shell completions from its command-line definition
// (DefineCommandLine), so that they offer exactly the subcommands and
// options make_tvr parses:
//   make_completions bash|zsh|fish [FILE]   the script for that shell
//   make_completions options         one line per option: "COMMAND OPTION"
//                                    (COMMAND "make_tvr" for its own), for
//                                    the check of the man page's synopsis
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/option_kinds.h"

namespace {

// What the script writers need to know of one option or positional, filled in by ModelOf. The
// writers look at Choices before IsFile; when neither is set, the value is typed by hand and
// nothing is offered for it.
struct OptionModel {
    std::vector<std::string> Names;  // "-o", "--output"; a positional's name
    std::string Metavar;             // FILE, N, X,Y ...
    std::string Help;
    bool TakesValue = false;
    std::vector<std::string> Choices;  // the words it takes, if only those
    bool IsFile = false;
    std::vector<std::string> Extensions;  // of a file; empty: any file
};

// One command with its options and positionals kept apart. Model puts the entry with the empty
// name first, and Bash and Zsh rely on that when they take commands.front().
struct CommandModel {
    std::string Name;  // empty: make_tvr itself
    std::string Help;
    std::vector<OptionModel> Options;
    std::vector<OptionModel> Positionals;
};

// "{all,frames,none}", the description of CLI11's IsMember, as its words.
bool ReadChoices(const std::string& description, std::vector<std::string>& words) {
    // Text without the braces leaves words as it was, so a later validator of another kind does
    // not wipe out choices already found.
    if (description.size() < 2 || description.front() != '{' || description.back() != '}') return false;
    words.clear();
    std::stringstream list(description.substr(1, description.size() - 2));
    std::string word;
    while (std::getline(list, word, ',')) words.push_back(word);
    return true;
}

// Flattens one CLI11 option into plain data, so that the writers for the shells need not touch the
// parser's types.
OptionModel ModelOf(CLI::Option& option) {
    OptionModel model;
    // An option that has both dashed names and a positional name counts as an option here;
    // CommandOf sorts by the same test, and the two must agree.
    if (option.get_positional() && !option.nonpositional()) {
        model.Names.push_back(option.get_name(true, false));
        model.TakesValue = true;
    } else {
        // CLI11 keeps the names without their dashes, so they are put back here; FishOption strips
        // them again.
        for (const std::string& name : option.get_snames()) model.Names.push_back("-" + name);
        for (const std::string& name : option.get_lnames()) model.Names.push_back("--" + name);
        // A plain flag has a size or an expected count of 0 and so takes no value.
        model.TakesValue = option.get_expected_max() != 0 && option.get_type_size() != 0;
    }
    model.Help = option.get_description();
    // The help text ends up inside single lines of the scripts, which a line break would split.
    for (char& c : model.Help)
        if (c == '\n') c = ' ';
    model.Metavar = option.get_option_text();
    // The validators are walked by index until CLI11 throws OptionNotFound past the last one,
    // which is the normal end of this loop.
    for (int i = 0;; ++i) {
        CLI::Validator* validator = nullptr;
        try {
            validator = option.get_validator(i);
        } catch (const CLI::OptionNotFound&) {
            break;
        }
        // A validator's name can mark the value as a file and supply its extensions, while its
        // description can hold the list of choices.
        if (FileKindExtensions(validator->get_name(), model.Extensions)) model.IsFile = true;
        ReadChoices(validator->get_description(), model.Choices);
    }
    if (model.Metavar.empty()) model.Metavar = option.get_type_name();
    // CLI11 appends validator descriptions to the type name after a colon, as in
    // "TEXT:{all,none}". That is no use as a short label, so VALUE stands in for it.
    if (model.Metavar.empty() || model.Metavar.find(':') != std::string::npos) model.Metavar = "VALUE";
    return model;
}

// Keeps the order in which the options were defined; for positionals it matters, because
// ZshArgumentWords numbers them by it.
CommandModel CommandOf(CLI::App& app, const std::string& name) {
    CommandModel model;
    model.Name = name;
    model.Help = app.get_description();
    for (CLI::Option* option : app.get_options()) {
        OptionModel entry = ModelOf(*option);
        if (option->get_positional() && !option->nonpositional())
            model.Positionals.push_back(entry);
        else
            model.Options.push_back(entry);
    }
    return model;
}

std::vector<CommandModel> Model(CLI::App& app) {
    std::vector<CommandModel> commands{CommandOf(app, "")};
    // Given a filter, get_subcommands goes through the defined subcommands; without one it would
    // list just those parsed, and nothing is parsed here. Subcommands of subcommands are not
    // visited.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        commands.push_back(CommandOf(*command, command->get_name()));
    return commands;
}

// Puts the separator between words only: "-o" and "--output" with "|" give "-o|--output", and an
// empty list gives an empty string.
std::string Join(const std::vector<std::string>& words, const char* separator) {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : separator) + word;
    return joined;
}

std::vector<std::string> AllNames(const std::vector<OptionModel>& options) {
    std::vector<std::string> names;
    for (const OptionModel& option : options) names.insert(names.end(), option.Names.begin(), option.Names.end());
    return names;
}

// Follows the words "completion for " on a comment line the writer has begun, so only the second
// line here brings its own "#".
constexpr const char* Generated =
    "make_tvr; generated from its command-line definition (src/cli) by\n"
    "# tools/make_completions.cpp: change the definition, not this file.\n";

// --- bash ---------------------------------------------------------------

// The completion of an option's value or of a positional, as bash lines
// that end the function.
std::string BashValue(const OptionModel& option) {
    if (!option.Choices.empty()) return "COMPREPLY=($(compgen -W '" + Join(option.Choices, " ") + "' -- \"$cur\"))";
    // The extensions travel as one quoted word, which the loop in _make_tvr_files splits at the
    // blanks; an empty word lets every file through.
    if (option.IsFile) return "_make_tvr_files \"$cur\" '" + Join(option.Extensions, " ") + "'";
    return "COMPREPLY=()";  // a number or a name, typed
}

// The script first looks for the subcommand among the words before the cursor, then runs that
// command's case arm. The arm tries the value of the previous option, then option names after a
// dash, then subcommands or the positional.
std::string Bash(const std::vector<CommandModel>& commands) {
    std::string subcommandNames;
    for (const CommandModel& command : commands)
        if (!command.Name.empty()) subcommandNames += (subcommandNames.empty() ? "" : "|") + command.Name;
    std::ostringstream out;
    out << "# bash completion for " << Generated << R"(
# Folders, and the files whose names end in one of the extensions (any
# letter case; none given: every file).
_make_tvr_files() {
    local cur=$1 extensions=$2 name lower extension
    compopt -o filenames 2>/dev/null
    COMPREPLY=()
    while IFS= read -r name; do
        if [[ -d $name || -z $extensions ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        lower=${name,,}
        for extension in $extensions; do
            if [[ $lower == *."$extension" ]]; then
                COMPREPLY+=("$name")
                break
            fi
        done
    done < <(compgen -f -- "$cur")
}

_make_tvr() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev="" command="" i
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}
    for (( i = 1; i < COMP_CWORD; i++ )); do
        case ${COMP_WORDS[i]} in
)";
    std::vector<std::string> topValueOptions;
    for (const OptionModel& option : commands.front().Options)
        if (option.TakesValue) topValueOptions.insert(topValueOptions.end(), option.Names.begin(), option.Names.end());
    // Skips the value after such an option, so that a value spelled like a subcommand is not taken
    // for one. With no such option the line is left out, since a case arm needs a pattern.
    if (!topValueOptions.empty()) out << "            " << Join(topValueOptions, "|") << ") (( i++ )) ;;\n";
    // The search stops at the first subcommand, so a later argument with the same spelling does
    // not change the choice.
    out << "            " << subcommandNames << ") command=${COMP_WORDS[i]}; break ;;\n"
        << "        esac\n    done\n    case $command in\n";
    for (const CommandModel& command : commands) {
        // The quoted empty pattern matches while no subcommand has been typed, when command is
        // still "".
        out << "        " << (command.Name.empty() ? "''" : command.Name) << ")\n";
        bool anyValue = false;
        for (const OptionModel& option : command.Options) anyValue = anyValue || option.TakesValue;
        if (anyValue) {
            // Comes before the test for a dash and returns, so a word in the place of an option's
            // value is completed as that value only.
            out << "            case $prev in\n";
            for (const OptionModel& option : command.Options)
                if (option.TakesValue)
                    out << "                " << Join(option.Names, "|") << ") " << BashValue(option)
                        << "; return ;;\n";
            out << "            esac\n";
        }
        out << "            if [[ $cur == -* ]]; then\n"
            << "                COMPREPLY=($(compgen -W '" << Join(AllNames(command.Options), " ") << "' -- \"$cur\"))\n"
            << "            else\n";
        if (command.Name.empty()) {
            std::vector<std::string> names;
            for (const CommandModel& sub : commands)
                if (!sub.Name.empty()) names.push_back(sub.Name);
            out << "                COMPREPLY=($(compgen -W '" << Join(names, " ") << "' -- \"$cur\"))\n";
        } else if (!command.Positionals.empty()) {
            // The script does not count positionals: the first one's completion serves for each
            // word that is not an option.
            out << "                " << BashValue(command.Positionals.front()) << "\n";
        } else {
            out << "                COMPREPLY=()\n";
        }
        out << "            fi ;;\n";
    }
    out << "    esac\n}\ncomplete -F _make_tvr make_tvr\n";
    return out.str();
}

// --- zsh ----------------------------------------------------------------

// Text inside a single-quoted zsh word; in an _arguments word (inArguments) also
// with the characters that end its parts quoted.
std::string ZshQuoted(const std::string& text, bool inArguments = true) {
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes it'\''s.
    std::string quoted;
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else if (inArguments && (c == '[' || c == ']' || c == ':' || c == '\\'))
            quoted += std::string("\\") + c;
        else
            quoted += c;
    }
    return quoted;
}

std::string ZshAction(const OptionModel& option) {
    if (!option.Choices.empty()) return "(" + Join(option.Choices, " ") + ")";
    if (option.IsFile) {
        if (option.Extensions.empty()) return "_files";
        // One extension stands bare and several become a group, as in (a|b). The (#i) ignores
        // letter case, and (-.) keeps plain files, links to them included.
        std::string pattern = option.Extensions.size() == 1 ? option.Extensions.front()
                                                            : "(" + Join(option.Extensions, "|") + ")";
        return "_files -g \"*.(#i)" + pattern + "(-.)\"";
    }
    return " ";  // a value to type: the metavar is shown
}

// Each line written ends in a backslash that continues the _arguments call, so the caller must put
// something after the result. Both uses in Zsh do.
std::string ZshArgumentWords(const CommandModel& command, const std::string& indent) {
    std::ostringstream out;
    for (const OptionModel& option : command.Options) {
        // The names in parentheses exclude each other: once -o is typed, neither -o nor --output
        // is offered again.
        std::string exclusion = option.Names.size() > 1 ? "(" + Join(option.Names, " ") + ")" : "";
        for (const std::string& name : option.Names) {
            out << indent << "'" << exclusion << name << "[" << ZshQuoted(option.Help) << "]";
            if (option.TakesValue) out << ":" << ZshQuoted(option.Metavar) << ":" << ZshAction(option);
            out << "' \\\n";
        }
    }
    int position = 1;
    for (const OptionModel& positional : command.Positionals)
        out << indent << "'" << position++ << ":" << ZshQuoted(positional.Names.front()) << ":"
            << ZshAction(positional) << "' \\\n";
    return out.str();
}

// The outer _arguments handles make_tvr's own options and sets the state to command for the first
// word, or to argument for the rest. In the second state the words are cut down to start at the
// subcommand, so the inner _arguments counts its positionals from 1.
std::string Zsh(const std::vector<CommandModel>& commands) {
    std::ostringstream out;
    out << "#compdef make_tvr\n# zsh completion for " << Generated << R"(
_make_tvr() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -C -S \
)" << ZshArgumentWords(commands.front(), "        ")
        << "        '1: :->command' \\\n        '*:: :->argument' && ret=0\n"
        << "    case $state in\n        command)\n            local -a commands=(\n";
    // _describe splits name from help at the colon and shows the rest as it is, so only single
    // quotes need escaping here.
    for (const CommandModel& command : commands)
        if (!command.Name.empty())
            out << "                '" << command.Name << ":" << ZshQuoted(command.Help, false) << "'\n";
    out << "            )\n            _describe -t commands 'make_tvr subcommand' commands && ret=0 ;;\n"
        << "        argument)\n            curcontext=${curcontext%:*:*}:make_tvr-$line[1]:\n"
        << "            case $line[1] in\n";
    for (const CommandModel& command : commands) {
        // The options of make_tvr itself are already in the outer call.
        if (command.Name.empty()) continue;
        out << "                " << command.Name << ")\n                    _arguments -S \\\n"
            << ZshArgumentWords(command, "                        ") << "                        && ret=0 ;;\n";
    }
    // The file is the body of an autoloaded function: its first run defines the real _make_tvr,
    // and this call makes that first completion work too.
    out << "            esac ;;\n    esac\n    return ret\n}\n\n_make_tvr \"$@\"\n";
    return out.str();
}

// --- fish ---------------------------------------------------------------

std::string FishQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Inside single quotes fish treats the backslash as an escape only before a quote or
        // another backslash, so just these two are marked: it's becomes 'it\'s'.
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// Builds the tail of a complete line: "-o" and "--output" become " -s o -l output", followed by
// the value's completion and the help. It starts with a blank, so Fish appends it straight to the
// condition.
std::string FishOption(const OptionModel& option) {
    std::string words;
    for (const std::string& name : option.Names) {
        // The double dash is tested first, because a long name also starts with a single one.
        if (name.rfind("--", 0) == 0)
            words += " -l " + name.substr(2);
        else
            words += " -s " + name.substr(1);
    }
    if (option.TakesValue) {
        // Makes the value required and turns off fish's own file names, so what is offered comes
        // from -a alone.
        words += " -x";
        if (!option.Choices.empty())
            words += " -a " + FishQuoted(Join(option.Choices, " "));
        else if (option.IsFile)
            words += " -a " + FishQuoted("(__make_tvr_files " + Join(option.Extensions, " ") + ")");
    }
    return words + " -d " + FishQuoted(option.Help);
}

// Fish gets one independent complete line per fact instead of one function. The general line with
// -f turns off file names for make_tvr, so file arguments need __make_tvr_files to bring them
// back.
std::string Fish(const std::vector<CommandModel>& commands) {
    std::vector<std::string> names;
    for (const CommandModel& command : commands)
        if (!command.Name.empty()) names.push_back(command.Name);
    std::ostringstream out;
    out << "# fish completion for " << Generated << R"(
# Folders, and the files whose names end in one of the extensions given
# (any letter case; none given: every file).
function __make_tvr_files
    set -l token (commandline -ct)
    for name in $token*
        if test -d $name
            printf '%s/\n' $name
        else if test (count $argv) -eq 0; or string match -qir -- '\.('(string join '|' $argv)')$' $name
            printf '%s\n' $name
        end
    end
end

complete -c make_tvr -f
)";
    // Holds until one of the subcommands is on the line; it guards both the subcommand names and
    // make_tvr's own options. The quotes are part of the string.
    const std::string none = "'not __fish_seen_subcommand_from " + Join(names, " ") + "'";
    for (const CommandModel& command : commands) {
        std::string condition =
            command.Name.empty() ? none : "'__fish_seen_subcommand_from " + command.Name + "'";
        if (!command.Name.empty())
            out << "complete -c make_tvr -n " << none << " -a " << command.Name << " -d " << FishQuoted(command.Help)
                << "\n";
        for (const OptionModel& option : command.Options)
            out << "complete -c make_tvr -n " << condition << FishOption(option) << "\n";
        // A positional with neither choices nor a file kind gets no line, as there is nothing to
        // suggest.
        for (const OptionModel& positional : command.Positionals) {
            if (!positional.Choices.empty())
                out << "complete -c make_tvr -n " << condition << " -a " << FishQuoted(Join(positional.Choices, " "))
                    << "\n";
            else if (positional.IsFile)
                out << "complete -c make_tvr -n " << condition << " -a "
                    << FishQuoted("(__make_tvr_files " + Join(positional.Extensions, " ") + ")") << "\n";
        }
    }
    return out.str();
}

// Every spelling has its own line, so an option with the names -o and --output gives two.
std::string OptionList(const std::vector<CommandModel>& commands) {
    std::string lines;
    for (const CommandModel& command : commands)
        for (const std::string& name : AllNames(command.Options))
            lines += (command.Name.empty() ? std::string("make_tvr") : command.Name) + " " + name + "\n";
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong number of arguments leaves this empty, which matches no branch below and ends in the
    // usage message.
    const std::string what = argc == 2 || argc == 3 ? argv[1] : "";
    CLI::App app;
    CommandLineValues values;
    DefineCommandLine(app, values);
    // The parser is only defined and walked, never run on argv, so the models describe make_tvr
    // and not this tool's own arguments.
    const std::vector<CommandModel> commands = Model(app);
    std::string text;
    if (what == "bash")
        text = Bash(commands);
    else if (what == "zsh")
        text = Zsh(commands);
    else if (what == "fish")
        text = Fish(commands);
    else if (what == "options")
        text = OptionList(commands);
    else {
        std::fprintf(stderr, "usage: make_completions bash|zsh|fish|options [FILE]\n");
        return 2;
    }
    if (argc == 3) {
        // Opened only now that the text is complete, so a wrong shell name does not empty an
        // existing file.
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        file << text;
        // Flushing before the test brings out write errors such as a full disk; a file that could
        // not be opened also ends in 1.
        return file.flush() ? 0 : 1;
    }
    std::cout << text;
    return std::cout.flush() ? 0 : 1;
}
