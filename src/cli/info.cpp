#include "cli/info.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "formats/animation_file.h"
#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"

namespace {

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
    command->add_option("FILE", options.File, "The animation file (- for standard input)")->required();
    command->add_flag("--json", options.Json, "Print one JSON object instead of text");
    command
        ->add_option("--layout", options.Layout,
                     "Read the file in this layout only: all (header, position words), frames (position words), "
                     "none (blocks only)")
        ->check(CLI::IsMember({"all", "frames", "none"}));
    return command;
}

std::string InfoText(const std::string& path, const AnimationInput& input) {
    const formats::AnimationFile& file = input.File;
    std::string text =
        PrintableText(path) + ": layout " + formats::LayoutName(file.Layout) + " (" + LayoutWords(file.Layout) + ")\n";
    if (!input.OthersFitting.empty()) {
        text += "  the file also reads as a sequence of frames in layout";
        for (size_t i = 0; i < input.OthersFitting.size(); ++i)
            text += std::string(i == 0 ? " " : " and ") + formats::LayoutName(input.OthersFitting[i]);
        text += "; the one with the most structure is taken (--layout chooses)\n";
    }
    if (file.HasHeader) {
        text += "header: " + std::to_string(file.Header.FrameCount) + " frames (the count modulo 256), TIME GAP " +
                std::to_string(file.Header.TimeGap) + ", WAIT GAP " + std::to_string(file.Header.WaitGap) + "\n";
        if (!file.FrameCountMatches())
            text +=
                "  the header's count does not match the " + std::to_string(file.Frames.size()) + " frames present\n";
    }
    text += "frames: " + std::to_string(file.Frames.size()) + "\n";
    if (file.Frames.empty()) return text;
    bool positions = file.Layout != formats::AnimationLayout::None;
    char line[96];
    std::snprintf(line, sizeof line, "%7s %9s %6s %6s", "frame", "offset", "width", "height");
    text += line;
    text += positions ? "      x      y\n" : "\n";
    for (size_t k = 0; k < file.Frames.size(); ++k) {
        const formats::AnimationFrame& frame = file.Frames[k];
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

std::string InfoJson(const AnimationInput& input) {
    const formats::AnimationFile& file = input.File;
    nlohmann::ordered_json json;
    json["layout"] = formats::LayoutName(file.Layout);
    if (file.HasHeader)
        json["header"] = {
            {"frames", file.Header.FrameCount}, {"time_gap", file.Header.TimeGap}, {"wait_gap", file.Header.WaitGap}};
    else
        json["header"] = nullptr;
    json["frames"] = nlohmann::ordered_json::array();
    for (const formats::AnimationFrame& frame : file.Frames) {
        nlohmann::ordered_json entry = {{"offset", frame.Offset}, {"width", frame.Width}, {"height", frame.Height}};
        if (frame.HasPosition) {
            entry["x"] = frame.X;
            entry["y"] = frame.Y;
        }
        json["frames"].push_back(std::move(entry));
    }
    return json.dump() + "\n";
}

int RunInfo(const InfoOptions& options) {
    std::optional<formats::AnimationLayout> layout;
    if (!options.Layout.empty()) layout = formats::LayoutFromName(options.Layout);
    formats::Result<AnimationInput> input = ReadAnimationInput(options.File, layout);
    if (!input) return CommandFailure(input.Error);
    std::string out = options.Json ? InfoJson(input.Value) : InfoText(options.File, input.Value);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    int error = WriteHostStream("-", bytes);
    if (error == 0) error = CloseStandardOutput();
    return error == 0 ? 0 : CommandFailure("standard output: cannot write: " + HostErrorText(error));
}
