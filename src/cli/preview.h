// make_tvr preview: an animation file as an animated GIF or WebP that loops
// forever, for a browser, a chat or a README.
#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/animation_input.h"
#include "cli/output_level.h"
#include "cli/view.h"
#include "formats/animated_picture.h"

struct PreviewOptions {
    std::string File;
    std::string Output;  // "-": standard output, which needs Format
    std::string Format;  // gif, webp; empty: by Output's extension
    std::string Palette;
    int Fps = ViewOptions{}.Fps;  // as view plays it
    std::optional<int> Scale;     // empty: the largest that stays within 640 pixels wide
    int Background = 0;
    bool Positions = false;
    bool Force = false;
};

CLI::App* AddPreviewCommand(CLI::App& app, PreviewOptions& options);
// level: --quiet drops the closing line, --verbose adds the settings and the time.
int RunPreview(const PreviewOptions& options, const OutputLevel& level = {});

// The frames of a file read by ReadAnimationInput, in order, on one canvas:
// centred on a canvas of the largest frame, or with positions each at its
// position words on a canvas that just holds them all (refused when the file
// has none). The delays are those of format at fps.
formats::Result<formats::AnimatedPicture> PreviewPicture(const AnimationInput& input, const formats::Palette16& palette,
                                                         bool positions, std::optional<int> scale, uint8_t background,
                                                         formats::PictureFormat format, int fps);
