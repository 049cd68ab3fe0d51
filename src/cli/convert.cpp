/*
 * Carries out the convert subcommand: CLI11 fills a ConvertOptions, and Convert makes from it one
 * animation file and, if asked, a saved settings file. The same readers see most option texts
 * twice, first in the validators during parsing and again when the values are stored, so the
 * second pass does not look at their results. The settings build up in layers: zero, the settings
 * file, the options, and last the grid really taken. Path clashes and existing outputs are refused
 * before the picture is read, and the outputs are handed over together at the end.
 */
#include "cli/convert.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "cli/convert_core.h"
#include "cli/option_values.h"
#include "cli/option_kinds.h"
#include "cli/output_level.h"
#include "cli/outputs.h"
#include "formats/frame_grid.h"
#include "formats/sheet.h"
#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"
#include "program/settings/field_editor.h"
#include "program/settings/settings_file.h"

namespace {

// No sheet is near this; a larger file is refused before it is read.
constexpr size_t MaxPictureBytes = size_t{64} << 20;

// value is written only on success. The cast keeps the low 16 bits, so a number of 65535, should
// the reader give it, is stored as -1.
bool ReadWord(const std::string& text, int16_t& value, std::string& why) {
    int32_t number = 0;
    if (!ReadSettingNumber(text, -32768, 32767, 0xFFFF, number, why)) return false;
    value = static_cast<int16_t>(number);
    return true;
}

// value is written only on success, as in ReadWord; here the cast keeps the low 8 bits.
bool ReadGap(const std::string& text, uint8_t& value, std::string& why) {
    int32_t number = 0;
    if (!ReadSettingNumber(text, 0, 255, 0xFF, number, why)) return false;
    value = static_cast<uint8_t>(number);
    return true;
}

// Two numbers around a separator: "X,Y" or "WxH".
bool ReadPair(const std::string& text, const char* separators, const char* shape, int16_t& first, int16_t& second,
              std::string& why) {
    // The split is at the first separator found, and the rest goes whole to the second number:
    // "32x48" gives "32" and "48", while "1,2,3" gives "1" and "2,3".
    size_t at = text.find_first_of(separators);
    if (at == std::string::npos) {
        why = "'" + text + "' is not of the form " + shape;
        return false;
    }
    // The second number is read only if the first was good. If the second then fails, first has
    // already been changed, so a caller must not use the pair after a false result.
    return ReadWord(text.substr(0, at), first, why) && ReadWord(text.substr(at + 1), second, why);
}

// CLI11 validators over the readers above: an empty string when the text is
// valid, else why not (CLI11 puts the option's name in front).
CLI::Validator PairValidator(const char* separators, const char* shape) {
    // The lambda keeps the two pointers, not copies of the text, so both strings must live as long
    // as the validator. The callers pass literals or texts of the settings table.
    return CLI::Validator(
        [separators, shape](std::string& text) {
            // The numbers are dropped here: the validator only judges the text, and the values are
            // read from it again after parsing.
            int16_t a = 0, b = 0;
            std::string why;
            return ReadPair(text, separators, shape, a, b, why) ? std::string() : why;
        },
        "");
}

CLI::Validator SpacingValidator() {
    return CLI::Validator(
        [](std::string& text) {
            int16_t a = 0, b = 0;
            std::string why;
            if (!ReadPair(text, ",", "X,Y", a, b, why)) return why;
            // ReadPair takes numbers down to -32768, so the sign has to be tested apart: "0,0"
            // passes and "-1,0" is refused.
            return a < 0 || b < 0 ? std::string("the spacing cannot be negative") : std::string();
        },
        "");
}

CLI::Validator GapValidator() {
    return CLI::Validator(
        [](std::string& text) {
            uint8_t gap = 0;
            std::string why;
            return ReadGap(text, gap, why) ? std::string() : why;
        },
        "");
}

CLI::Validator GridValidator() {
    return CLI::Validator(
        [](std::string& text) {
            // Let through as a word. ApplyOverrides then leaves the grid alone, and Convert passes
            // the wish on as rules.Fill.
            if (text == "fill") return std::string();
            int16_t a = 0, b = 0;
            std::string why;
            return ReadPair(text, "xX", "COLSxROWS (or fill)", a, b, why) ? std::string() : why;
        },
        "");
}

// The characters a DOS file name may hold besides letters and digits.
constexpr std::string_view DosNameMarks = "!#$%&'()-@^_`{}~";

CLI::Validator NameValidator() {
    return CLI::Validator(
        [](std::string& text) {
            // The empty name must be refused here, since ApplyOverrides takes an empty value to
            // mean that the option was not given.
            if (text.empty() || text.size() > FileNameCapacity) return std::string("a name has 1 to 8 characters");
            // Read as unsigned char because isalnum is undefined for negative values, which bytes
            // above 127 would be where char is signed.
            for (unsigned char c : text)
                if (!std::isalnum(c) && DosNameMarks.find(static_cast<char>(c)) == std::string_view::npos)
                    return "'" + PrintableText(std::string(1, static_cast<char>(c))) +
                           "' cannot be part of a DOS file name (letters, digits and " + std::string(DosNameMarks) +
                           "; no path: run convert in the folder, or name the picture)";
            return std::string();
        },
        "");
}


// A file name as it goes to standard error: control bytes shown as \xNN,
// so a name cannot send the terminal escape sequences.
std::string Shown(const std::string& path) { return PrintableText(path); }

// Gives the exit code 1, so that a step of Convert can report and leave in one statement.
int Fail(const std::string& file, const std::string& what) {
    std::fprintf(stderr, "make_tvr: %s: %s\n", Shown(file).c_str(), what.c_str());
    return 1;
}

std::string ErrnoWords(int error) {
    // EFBIG stands for the size limit passed to ReadHostFile. The settings file has a limit and a
    // message of its own, so Convert handles its EFBIG before coming here.
    if (error == EFBIG) return "too large for a sprite sheet";
    return HostErrorText(error);
}

// The picture's path with its extension replaced by .tvr.
std::string BesidePicture(const std::string& picture) {
    if (picture == "-") return "-";  // read from standard input, written to standard output
    size_t slash = picture.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = picture.rfind('.');
    // A dot counts only within the last path component and not as its first character.
    // "sheets/hero.png" gives "sheets/hero.tvr", but "a.b/hero" gives "a.b/hero.tvr" and ".hero"
    // gives ".hero.tvr".
    if (dot == std::string::npos || dot <= start) return picture + ".tvr";
    return picture.substr(0, dot) + ".tvr";
}

// A name as the interactive program's files find it: letter case ignored,
// an existing spelling kept.
std::string DosPath(const std::string& name) {
    std::string path;
    ResolveDosName(name, path);
    return path;
}

// The separators of an option's pair: "X,Y" is read at its comma, "WxH"
// at its x.
const char* PairSeparators(const char* form) { return std::strchr(form, ',') != nullptr ? "," : "xX"; }

// The option's value of a field, empty when the option was not given.
const std::string& GivenValue(const ConvertOptions& o, const SettingField& field) {
    // Static, so that a reference to it can still be returned when the map has no entry.
    static const std::string none;
    auto given = o.Settings.find(field.Option);
    return given == o.Settings.end() ? none : given->second;
}

// Relies on the validators having accepted the texts: why is filled but not looked at, and the
// readers' results are ignored. Fields whose option was not given keep what the settings file or
// the zero record put there.
void ApplyOverrides(const ConvertOptions& o, ConversionSettingsRecord& s) {
    std::string why;
    // Counted by index because an option with two values stores the second in the field of the
    // next table entry. Such pairs must therefore stay neighbours in SettingFields.
    for (size_t i = 0; i < std::size(SettingFields); ++i) {
        const SettingField& field = SettingFields[i];
        const std::string& value = GivenValue(o, field);
        // An option's first field sets its others too.
        if (value.empty() || *field.OptionHelp == '\0') continue;
        if (std::string_view(field.Option) == "--grid" && value == "fill") continue;  // worked out from the picture
        switch (field.Type) {
            case SettingType::Name:
                StoreFileName(s, value);
                break;
            case SettingType::Number:
                // Both numbers go straight into the record: "32x48" puts 32 in this field's word
                // and 48 in the next entry's.
                ReadPair(value, PairSeparators(field.OptionForm), field.OptionForm, s.*field.Word,
                         s.*SettingFields[i + 1].Word, why);
                break;
            case SettingType::Switch:
                // As the menu sets them: with the file header on, ENABLE
                // HEADER is too.
                s.*field.Byte = value == "all" ? 1 : 0;
                // Together with the byte above, "all" gives 1 and 1, "frames" gives 0 and 1, and
                // "none" gives 0 and 0.
                s.*SettingFields[i + 1].Byte = value == "none" ? 0 : 1;
                break;
            case SettingType::Gap:
                ReadGap(value, s.*field.Byte, why);
                break;
        }
    }
}

formats::ColorRule ColorRuleNamed(const std::string& name) {
    if (name == "exact") return formats::ColorRule::Exact;
    if (name == "index") return formats::ColorRule::Index;
    if (name == "nearest") return formats::ColorRule::Nearest;
    // Reached with an empty name, when --colors was not given, since the option itself admits only
    // the three names above.
    return formats::ColorRule::Auto;
}

// What the reading chose that the user should hear, a line each on
// standard error.
void SayNotes(const std::string& picture, const ConvertedSheet& converted, const ConvertOptions& o,
              const OutputLevel& level) {
    auto say = [&](const std::string& line) { Note(level, Shown(picture) + ": " + line); };
    // Only a choice the user did not make is worth a note: with --colors index given, o.Colors is
    // not empty and nothing is said.
    if (converted.IsPng && converted.Taken == formats::ColorRule::Index && o.Colors.empty())
        say("its own palette differs from the 16 colours the file will be shown with, so its entries 0-15 are "
            "taken as the colour numbers (--colors index); 'make_tvr view --palette " +
            Shown(picture) + "' shows the file in its colours");
    if (converted.IsPng && converted.Taken == formats::ColorRule::Nearest) {
        const formats::NearestReport& n = converted.Nearest;
        std::string line = std::to_string(n.Moved) + " of " + std::to_string(n.Pixels) +
                           " pixels moved to the nearest palette colour";
        // With no pixel moved there is no largest move to name, so the line ends after the count.
        if (n.Moved > 0) {
            char distance[32];
            std::snprintf(distance, sizeof distance, "%.1f", n.WorstDistance);
            line += "; the largest move " + formats::HexColor(n.WorstFrom) + " to " + formats::HexColor(n.WorstTo) +
                    " (redmean distance " + distance + ")";
        }
        say(line + (o.Dither ? ", dithered" : ""));
    }
    if (converted.FillCut)
        say("--grid fill takes " + std::to_string(converted.Columns) + "x" + std::to_string(converted.Rows) +
            ": whole rows within the limit of " + std::to_string(formats::MaxFrames) + " frames");
}

}  // namespace

// The options are bound to o by reference and CLI11 writes into it while parsing, so o must
// outlive the parse. Nothing is converted here; that waits for RunConvert.
CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& o) {
    CLI::App* command = app.add_subcommand("convert", "Convert a sprite sheet (PCX or PNG) without the menu");
    command->footer(
        "The settings start from --config, else make_tvr.cfg in the current directory, else zero; the\n"
        "options override them. Numbers as in the menu: decimal, or hexadecimal after $. The file is\n"
        "byte for byte the one the interactive conversion writes. Exit codes: 0 done, 1 failed, 2 usage.\n"
        "\n"
        "Examples:\n"
        "  make_tvr convert                          NAME.PCX of make_tvr.cfg to NAME.tvr, as the menu would\n"
        "  make_tvr convert sheets/hero.png --frame 32x48 --grid 4x2 --header all --position 160,100\n"
        "  make_tvr convert hero.pcx --config hero.cfg -o anim/hero.tvr -f");
    command
        ->add_option("PICTURE", o.Picture,
                     "The sheet, a .pcx or .png file (told apart by content); default NAME.PCX of the settings")
        ->check(Names(FileKind::Sheet))
        ->check(NonEmptyFile())
        ->type_name("");
    command->add_option("--config", o.Config, "Settings file to start from (default make_tvr.cfg, if present)")
        ->check(Names(FileKind::Any))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    // An option for each first field of the table's options.
    for (const SettingField& field : SettingFields) {
        if (*field.OptionHelp == '\0') continue;
        // Indexing the map creates the entry, and the option is bound to that very string. The
        // entry must therefore stay in place until parsing is over. An option not given leaves it
        // empty, which ApplyOverrides relies on.
        CLI::Option* option = command->add_option(field.Option, o.Settings[field.Option], field.OptionHelp);
        option->type_name(field.OptionForm);
        switch (field.Type) {
            case SettingType::Name:
                option->check(NameValidator());
                break;
            case SettingType::Number:
                // The one pair option that also takes a word, so it needs its own validator, and
                // its type name replaces the one set above.
                if (std::string_view(field.Option) == "--grid") {
                    option->check(GridValidator())->type_name("COLSxROWS|fill");
                    option->description(std::string(field.OptionHelp) +
                                        "; fill: as many whole frames as fit from the origin");
                } else {
                    option->check(PairValidator(PairSeparators(field.OptionForm), field.OptionForm));
                }
                break;
            case SettingType::Switch:
                OneOf(option, {"all", "frames", "none"});
                break;
            case SettingType::Gap:
                option->check(GapValidator());
                break;
        }
    }
    command->add_option("--spacing", o.Spacing, "Pixels between neighbouring frames (default 0,0)")
        ->check(SpacingValidator())
        ->type_name("X,Y");
    command
        ->add_option("--palette", o.Palette,
                     "A PCX or PNG whose first 16 palette entries are the colours of a PNG sheet "
                     "(default the standard VGA colours)")
        ->check(Names(FileKind::Sheet))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    // No default is stored: an empty o.Colors is how ColorRuleNamed comes to Auto and how SayNotes
    // knows that the rule was not asked for.
    OneOf(command->add_option(
              "--colors", o.Colors,
              "How a PNG's colours become colour numbers. exact: each must be a palette colour (the default, but an "
              "indexed PNG in colours of its own is read by index, with a note); index: an indexed PNG's entries "
              "0-15 are the numbers; nearest: the nearest palette colour (redmean distance)"),
          {"exact", "index", "nearest"});
    // The parser accepts this flag alone; Convert then refuses it with exit code 2 unless the
    // colours are "nearest".
    command->add_flag("--dither", o.Dither, "With --colors nearest: Floyd-Steinberg error diffusion");
    command->add_flag("--allow-outside", o.AllowOutside,
                      "Take frames reaching past the picture as the menu does (black beyond it)");
    command
        ->add_option("-o,--output", o.Output,
                     "The animation file (default the picture's name with .tvr; - for standard output)")
        ->check(Names(FileKind::Animation))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    command->add_flag("-f,--force", o.Force,
                      "Replace an existing animation file; write to standard output even when it is a terminal");
    command->add_flag("--save-config", o.SaveConfig, "Write the resulting settings to the settings file");
    return command;
}

namespace {

// The settings a conversion used, for --verbose.
std::string SettingsWords(const ConversionSettingsRecord& s, const ConvertSpacing& spacing) {
    auto pair = [](int a, const char* separator, int b) { return std::to_string(a) + separator + std::to_string(b); };
    // Turns the two bytes back into the words of the option. EnableAllHeader is tested first,
    // because EnableHeader is set along with it for "all".
    const char* header = s.EnableAllHeader != 0 ? "all" : s.EnableHeader != 0 ? "frames" : "none";
    std::string words = "settings: name " + PrintableText(RecordFileName(s)) + ", origin " + pair(s.XStart, ",", s.YStart) +
                        ", frame " + pair(s.XSize, "x", s.YSize) + ", grid " + pair(s.XNumber, "x", s.YNumber) +
                        ", position " + pair(s.XCoord, ",", s.YCoord) + ", header " + header;
    if (s.EnableAllHeader != 0)
        words += ", time gap " + std::to_string(s.TimeGap) + ", wait gap " + std::to_string(s.WaitGap);
    return words + ", spacing " + pair(spacing.X, ",", spacing.Y);
}

// Gives the exit code: 2 for a usage error found only after parsing, 1 for a failure, 0 when
// everything is written. The order matters: paths that come from the settings' name are known only
// after the settings are read and the options applied, so some checks wait until then.
int Convert(const ConvertOptions& o, const OutputLevel& level) {
    // Started first, so that the time told at the end covers the reading as well.
    const Stopwatch stopwatch;
    if (o.Dither && o.Colors != "nearest") {
        std::fprintf(stderr,
                     "make_tvr: convert: --dither goes with --colors nearest\n"
                     "Try 'make_tvr convert --help' for more information.\n");
        return 2;
    }
    // Settings: the file named, else make_tvr.cfg where the program would
    // find it, else all zero; then the options.
    ConversionSettingsRecord settings{};
    std::string configPath = o.Config.empty() ? DosPath(SettingsFileName) : o.Config;
    // A file named with --config counts as read even if it does not exist, so that its absence
    // becomes an error below. A missing make_tvr.cfg is no error.
    const bool configRead = !o.Config.empty() || HostPathExists(configPath);
    // Should no path have been found for the default name, the plain name is used for saving.
    const std::string savedPath = configPath.empty() ? SettingsFileName : configPath;

    // Nothing is read or taken while an output is one of the inputs or the
    // other output, or is not ours to write. The settings read may be
    // saved back over themselves.
    auto clash = [&](const std::string& picturePath, const std::string& outputPath) {
        // The settings read and the settings saved carry the same tag, as they may be one file;
        // the other entries have 0.
        constexpr int SettingsTag = 1;
        std::vector<CommandFile> files = {{"the picture", picturePath, false, 0},
                                          {"the animation file (-o)", outputPath, true, 0}};
        // A default settings file that does not exist is no input, so it is left out of the
        // comparison.
        if (configRead) files.push_back({"the settings (--config)", configPath, false, SettingsTag});
        if (!o.Palette.empty()) files.push_back({"the palette (--palette)", o.Palette, false, 0});
        if (o.SaveConfig) files.push_back({"the saved settings (--save-config)", savedPath, true, SettingsTag});
        std::optional<std::string> found = FindClash(files);
        if (found) std::fprintf(stderr, "make_tvr: %s\n", found->c_str());
        return found.has_value();
    };
    // With the picture named, before the settings are read too.
    if (!o.Picture.empty() && clash(o.Picture, o.Output.empty() ? BesidePicture(o.Picture) : o.Output)) return 1;
    if (configRead) {
        std::vector<uint8_t> bytes;
        // The limit is the exact length of a settings file, so a longer one comes back as EFBIG
        // and gets its own message.
        int error = ReadHostFile(configPath, bytes, SettingsFileSize);
        if (error == EFBIG)
            return Fail(configPath, "not a settings file: longer than its " + std::to_string(SettingsFileSize) +
                                        " bytes");
        if (error != 0) return Fail(configPath, "cannot read the settings: " + ErrnoWords(error));
        // Only a file named with --config must have the full length. A shorter make_tvr.cfg is
        // passed on with the bytes it has.
        if (!o.Config.empty() && bytes.size() != static_cast<size_t>(SettingsFileSize))
            return Fail(configPath, "not a settings file: " + std::to_string(bytes.size()) + " bytes, not " +
                                        std::to_string(SettingsFileSize));
        ApplySettingsImage(bytes, settings);
    }
    // After the settings file, so that the options win, and before the name is looked up below, so
    // that --name counts there.
    ApplyOverrides(o, settings);
    ConvertSpacing spacing;
    if (!o.Spacing.empty()) {
        std::string why;
        // The text has passed SpacingValidator, so the result needs no test. Without the option
        // the spacing keeps its initial value.
        ReadPair(o.Spacing, ",", "X,Y", spacing.X, spacing.Y, why);
    }

    std::string picturePath = o.Picture;
    std::string outputPath = o.Output;
    if (picturePath.empty()) {
        // With the name HERO the picture is looked up as HERO.PCX and, unless -o is given, the
        // output as HERO.tvr, both through DosPath.
        std::string name = RecordFileName(settings);
        if (name.empty()) {
            std::fprintf(stderr,
                         "make_tvr: convert: no picture: name one, or a NAME with --name or in make_tvr.cfg\n"
                         "Try 'make_tvr convert --help' for more information.\n");
            return 2;
        }
        picturePath = DosPath(name + ".PCX");
        if (outputPath.empty()) outputPath = DosPath(name + ".tvr");
    } else if (outputPath.empty()) {
        outputPath = BesidePicture(picturePath);
    }
    // Tested again even if a picture was named: the early test is skipped without one, and only
    // now are both paths final.
    if (clash(picturePath, outputPath)) return 1;
    // ELOOP is not the result of a call here; it only picks the words of the message.
    if (outputPath != "-" && HostPathIsDanglingLink(outputPath)) return Fail(outputPath, HostErrorText(ELOOP));
    if (o.SaveConfig && HostPathIsDanglingLink(savedPath)) return Fail(savedPath, HostErrorText(ELOOP));
    // Standard output or a path that is a stream is not a file to be replaced, so the test for an
    // existing file below leaves it out. The terminal test takes its place.
    const bool asStream = outputPath == "-" || HostPathIsStream(outputPath);
    if (asStream && RefuseBinaryToTerminal(outputPath, o.Force, "an animation file")) return 1;
    // Refuses early, before the palette and the picture are read. The write at the end can still
    // report EEXIST if the file has appeared in the meantime.
    if (!asStream && !o.Force && HostPathExists(outputPath))
        return Fail(outputPath, "already exists; give -f (--force) to replace it");

    formats::Palette16 palette = formats::StandardVgaPalette;
    if (!o.Palette.empty()) {
        std::vector<uint8_t> bytes;
        int error = ReadHostFile(o.Palette, bytes, MaxPictureBytes);
        if (error != 0) return Fail(o.Palette, "cannot read the palette: " + ErrnoWords(error));
        auto read = formats::ReadPalette16(bytes);
        if (!read) return Fail(o.Palette, read.Error);
        palette = read.Value;
    }

    std::vector<uint8_t> picture;
    int error = ReadHostFile(picturePath, picture, MaxPictureBytes);
    if (error != 0) return Fail(picturePath, "cannot read the picture: " + ErrnoWords(error));
    ConvertRules rules;
    rules.Spacing = spacing;
    rules.Palette = palette;
    rules.Colors = {ColorRuleNamed(o.Colors), o.Dither};
    rules.AllowOutside = o.AllowOutside;
    auto grid = o.Settings.find("--grid");
    // ApplyOverrides skipped "fill", so the record still holds the grid of the settings file or
    // zero. This flag tells ConvertSheet to work out the counts itself.
    rules.Fill = grid != o.Settings.end() && grid->second == "fill";
    auto converted = ConvertSheet(settings, picture, rules);
    if (!converted) return Fail(picturePath, converted.Error);
    SayNotes(picturePath, converted.Value, o, level);
    // The grid taken (--grid fill's), for --save-config.
    settings.XNumber = converted.Value.Columns;
    settings.YNumber = converted.Value.Rows;

    Detail(level, "convert: " + Shown(picturePath) + " (" + std::to_string(picture.size()) + " bytes), " +
                      (configRead ? "settings from " + Shown(configPath) : std::string("no settings file")));
    // Comes after the grid was stored back, so the words show the counts really taken.
    Detail(level, SettingsWords(settings, spacing));
    // Taken now, because the bytes are moved into outputs below and their size is needed for the
    // closing line.
    const size_t fileBytes = converted.Value.Bytes.size();
    // The animation file and the settings made before either is put in
    // place: all or nothing. The settings are the user's to replace.
    CommandOutputs outputs;
    // Added first, which gives it index 0; the settings follow as index 1. The failure messages
    // below tell the two apart by that number.
    outputs.Add(outputPath, std::move(converted.Value.Bytes), o.Force);
    if (o.SaveConfig) {
        // Made from the record after the options and the grid taken were stored, so a later run
        // from this file starts with the same values. The spacing is not part of the record and is
        // not saved.
        const auto image = SettingsImage(settings);
        outputs.Add(savedPath, std::vector<uint8_t>(image.begin(), image.end()), true);
    }
    if (std::optional<CommandOutputs::Failure> failure = outputs.Write()) {
        if (failure->Index == 1) return Fail(savedPath, "cannot save the settings: " + OutputErrorText(failure->Error));
        // The file was not there at the test above, so something created it while the conversion
        // ran. It gets the same message as an early refusal.
        if (failure->Error == EEXIST) return Fail(outputPath, "already exists; give -f (--force) to replace it");
        return Fail(ShownOutput(outputPath), "cannot write: " + OutputErrorText(failure->Error));
    }
    if (o.SaveConfig) Detail(level, "saved the settings to " + Shown(savedPath));
    Detail(level, "wrote " + ShownOutput(outputPath) + ": " + std::to_string(settings.XNumber * settings.YNumber) +
                      " frames, " + std::to_string(fileBytes) + " bytes, in " + stopwatch.Elapsed());
    return 0;
}

}  // namespace

// Turns a failed allocation anywhere in the conversion into a message and exit code 1. Other
// exceptions pass through to the caller.
int RunConvert(const ConvertOptions& options, const OutputLevel& level) {
    try {
        return Convert(options, level);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "make_tvr: convert: out of memory\n");
        return 1;
    }
}
