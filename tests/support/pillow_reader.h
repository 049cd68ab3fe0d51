// Reads an animated GIF or WebP back with Python's Pillow, a decoder that
// shares nothing with the encoders under test: every frame as the viewer
// shows it (composed on the canvas), its delay and the loop count.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/types.h"

namespace pillow_reader {

struct DecodedFrame {
    int DurationMs = -1;               // -1: the file gives none
    std::vector<formats::Rgb> Pixels;  // Width x Height, row-major
};

struct DecodedPicture {
    std::string Format;  // Pillow's name: GIF, WEBP
    int Width = 0, Height = 0;
    int Loop = -1;  // -1: the file gives no loop count
    std::vector<DecodedFrame> Frames;
};

// A Python that has Pillow (Debian's python3-pil is for /usr/bin/python3),
// or empty.
inline std::string PythonWithPillow() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string probe = std::string(python) + " -c 'import PIL.Image, PIL.WebPImagePlugin' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

inline constexpr const char* PillowMissing =
    "Pillow is not installed (Debian: python3-pil; ./scripts/install-deps.sh test installs it)";

// One line of the picture, then one per frame: its duration and its RGB
// bytes in hexadecimal. No single quotes: it goes inside them.
inline constexpr const char* ReadScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
frames = getattr(im, "n_frames", 1)
print(im.format, im.size[0], im.size[1], im.info.get("loop", -1), frames)
for k in range(frames):
    im.seek(k)
    im.load()
    print(im.info.get("duration", -1), im.convert("RGB").tobytes().hex())
)";

// The picture at path, or nullopt with why in error.
inline std::optional<DecodedPicture> ReadWithPillow(const std::string& python, const std::string& path,
                                                    std::string& error) {
    std::string command = python + " -c '" + ReadScript + "' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        error = "cannot start " + python;
        return std::nullopt;
    }
    std::string output;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pclose(pipe) != 0) {
        error = "Pillow could not read " + path + ": " + output.substr(0, 2000);
        return std::nullopt;
    }
    std::istringstream in(output);
    DecodedPicture picture;
    size_t count = 0;
    if (!(in >> picture.Format >> picture.Width >> picture.Height >> picture.Loop >> count)) {
        error = "unexpected output from Pillow: " + output.substr(0, 2000);
        return std::nullopt;
    }
    const size_t bytes = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 3;
    for (size_t k = 0; k < count; ++k) {
        DecodedFrame frame;
        std::string hex;
        if (!(in >> frame.DurationMs >> hex) || hex.size() != 2 * bytes) {
            error = "frame " + std::to_string(k + 1) + " of " + path + " did not come back whole";
            return std::nullopt;
        }
        for (size_t i = 0; i < bytes; i += 3) {
            auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
            auto byte = [&](size_t at) {
                return static_cast<uint8_t>(nibble(hex[2 * at]) << 4 | nibble(hex[2 * at + 1]));
            };
            frame.Pixels.push_back({byte(i), byte(i + 1), byte(i + 2)});
        }
        picture.Frames.push_back(std::move(frame));
    }
    return picture;
}

}  // namespace pillow_reader
