/*
 * Describes an animation file on standard output, as text for people or as one JSON object.
 * RunInfo reads the file through ReadAnimationInput, hands the result to InfoText or InfoJson, and
 * writes the finished string in one go, so a file that cannot be read leaves nothing on standard
 * output. AddInfoCommand only binds the options, which therefore have to outlive the parsing of
 * the command line.
 */
#include "cli/info.h"

#include <charconv>
#include <cstdio>

#include "cli/option_kinds.h"
#include "cli/option_values.h"
#include "formats/animation_file.h"
#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"

namespace {

// No default case, so a compiler can warn when a new layout is left out; the empty string after
// the switch serves values outside the enumeration.
const char* LayoutWords(formats::AnimationLayout layout) {
    switch (layout) {
        case formats::AnimationLayout::All:
            return "three-byte header, position words and block per frame";
        case formats::AnimationLayout::Frames:
            return "position words and block per frame";
        case formats::AnimationLayout::None:
            return "blocks only";
    }
    return "";
}

}  // namespace

CLI::App* AddInfoCommand(CLI::App& app, InfoOptions& options) {
    CLI::App* command = app.add_subcommand("info", "Tell what an animation file holds: its layout, header and frames");
    command->footer(
        "Examples:\n"
        "  make_tvr info hero.tvr                      layout, header, one line per frame\n"
        "  make_tvr info --json hero.tvr | jq .frames  the same as one JSON object\n"
        "  make_tvr info --layout none hero.tvr        read it as blocks only");
    command->add_option("FILE", options.File, "The animation file (- for standard input)")
        ->required()
        ->check(Names(FileKind::Animation))
        ->check(NonEmptyFile())
        ->type_name("");
    command->add_flag("--json", options.Json, "Print one JSON object instead of text");
    // These names are what RunInfo later passes to LayoutFromName, so the two have to agree.
    OneOf(command->add_option("--layout", options.Layout,
                              "Read the file in this layout only: all (header, position words), frames (position "
                              "words), none (blocks only)"),
          {"all", "frames", "none"});
    return command;
}

std::string InfoText(const std::string& path, const AnimationInput& input) {
    const formats::AnimationFile& file = input.File;
    std::string text =
        PrintableText(path) + ": layout " + formats::LayoutName(file.Layout) + " (" + LayoutWords(file.Layout) + ")\n";
    // Two other layouts, say frames and none, are joined as "in layout frames and none".
    if (!input.OthersFitting.empty()) {
        text += "  the file also reads as a sequence of frames in layout";
        for (size_t i = 0; i < input.OthersFitting.size(); ++i)
            text += std::string(i == 0 ? " " : " and ") + formats::LayoutName(input.OthersFitting[i]);
        text += "; the one with the most structure is taken (--layout chooses)\n";
    }
    if (file.HasHeader) {
        // The stored count wraps: a file of 300 frames carries 44 here, and the true number
        // follows on the "frames:" line.
        text += "header: " + std::to_string(file.Header.FrameCount) + " frames (the count modulo 256), TIME GAP " +
                std::to_string(file.Header.TimeGap) + ", WAIT GAP " + std::to_string(file.Header.WaitGap) + "\n";
        if (!file.FrameCountMatches())
            text +=
                "  the header's count does not match the " + std::to_string(file.Frames.size()) + " frames present\n";
    }
    text += "frames: " + std::to_string(file.Frames.size()) + "\n";
    // An empty file ends with "frames: 0" and gets no table heading.
    if (file.Frames.empty()) return text;
    bool positions = file.Layout != formats::AnimationLayout::None;
    char line[96];
    // The widths 7, 9, 6 and 6 are repeated in the row format below; change both together or the
    // columns drift apart.
    std::snprintf(line, sizeof line, "%7s %9s %6s %6s", "frame", "offset", "width", "height");
    text += line;
    // Each heading takes seven characters, as " %6d" does in the rows.
    text += positions ? "      x      y\n" : "\n";
    for (size_t k = 0; k < file.Frames.size(); ++k) {
        const formats::AnimationFrame& frame = file.Frames[k];
        // Frames are numbered from 1 here, while the JSON array has no numbers: frame 1 is
        // .frames[0] there.
        std::snprintf(line, sizeof line, "%7zu %9zu %6d %6d", k + 1, frame.Offset, frame.Width, frame.Height);
        text += line;
        if (positions) {
            std::snprintf(line, sizeof line, " %6d %6d", frame.X, frame.Y);
            text += line;
        }
        text += "\n";
    }
    return text;
}

// Written as it goes, a frame at a time: a thousand frames as a tree of
// JSON values cost more than reading the file. The text is what a JSON
// library writes compactly: no spaces, keys in this order. The layout's
// name is a plain word and every value an integer, so nothing needs escaping.
std::string InfoJson(const AnimationInput& input) {
    const formats::AnimationFile& file = input.File;
    std::string json;
    // An estimate to spare reallocations, not a limit: a frame with a six-digit offset, two-digit
    // sizes and three-digit positions takes 57 characters with its comma.
    json.reserve(64 + file.Frames.size() * 64);
    auto number = [&json](long long value) {
        // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run
        // out of room and its error code is not looked at. to_chars adds no terminator, hence the
        // append up to end.
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        json.append(digits, end);
    };
    json += "{\"layout\":\"";
    json += formats::LayoutName(file.Layout);
    json += "\",\"header\":";
    if (file.HasHeader) {
        json += "{\"frames\":";
        // The count as stored in the header, which can differ from the length of the frames array.
        number(file.Header.FrameCount);
        json += ",\"time_gap\":";
        number(file.Header.TimeGap);
        json += ",\"wait_gap\":";
        number(file.Header.WaitGap);
        json += "}";
    } else {
        // The key is written either way, so a reader can test for null.
        json += "null";
    }
    json += ",\"frames\":[";
    for (size_t k = 0; k < file.Frames.size(); ++k) {
        const formats::AnimationFrame& frame = file.Frames[k];
        json += k == 0 ? "{\"offset\":" : ",{\"offset\":";
        number(static_cast<long long>(frame.Offset));
        json += ",\"width\":";
        number(frame.Width);
        json += ",\"height\":";
        number(frame.Height);
        // Decided frame by frame, whereas the text table goes by the file's layout; without a
        // position both keys are left out.
        if (frame.HasPosition) {
            json += ",\"x\":";
            number(frame.X);
            json += ",\"y\":";
            number(frame.Y);
        }
        json += "}";
    }
    // A file with no header and no frames in layout none gives
    // {"layout":"none","header":null,"frames":[]} and a line end.
    json += "]}\n";
    return json;
}

int RunInfo(const InfoOptions& options) {
    // Left unset without --layout, which leaves the choice to ReadAnimationInput.
    std::optional<formats::AnimationLayout> layout;
    if (!options.Layout.empty()) layout = formats::LayoutFromName(options.Layout);
    formats::Result<AnimationInput> input = ReadAnimationInput(options.File, layout);
    if (!input) return CommandFailure(input.Error);
    std::string out = options.Json ? InfoJson(input.Value) : InfoText(options.File, input.Value);
    // A view of out, not a copy, so out has to stay unchanged until the write is done.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    int error = WriteHostStream("-", bytes);
    // Closing can still bring up a write error held back by buffering, so it counts as failure
    // too. It is skipped after a failed write, which keeps the first error as the one reported.
    if (error == 0) error = CloseStandardOutput();
    return error == 0 ? 0 : CommandFailure("standard output: cannot write: " + HostErrorText(error));
}
