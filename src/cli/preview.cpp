/*
 * Writes an animation file as a looping GIF or WebP. AddPreviewCommand binds the command line to a
 * PreviewOptions, and RunPreview hands that to Preview, which settles the format, checks the
 * names, reads the animation and the palette, and has PreviewPicture lay the frames out on one
 * canvas. The picture is then encoded in memory and goes out through CommandOutputs. The order
 * matters: refusals that need only names come before the inputs are read, and writing comes after
 * decoding and encoding have succeeded.
 */
#include "cli/preview.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "cli/option_kinds.h"
#include "cli/option_values.h"
#include "cli/output_level.h"
#include "cli/outputs.h"
#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"

namespace {

// No wider than a screen of the PC when the scale is left to us.
constexpr int DefaultPreviewWidth = 640;

// "hero.GIF" gives gif, while "out.d/hero" has its last dot before the last slash, so the dot
// belongs to a directory and there is no extension.
std::optional<formats::PictureFormat> FormatByExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return formats::PictureFormatFromName(extension);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "make_tvr: %s\nTry 'make_tvr preview --help' for more information.\n", message.c_str());
    return 2;
}

std::string Size(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

int Preview(const PreviewOptions& options, const OutputLevel& level) {
    const Stopwatch stopwatch;
    const std::string shownOutput = PrintableText(options.Output);
    const bool toStandardOutput = options.Output == "-";
    std::optional<formats::PictureFormat> format;
    if (!options.Format.empty()) {
        // The --format option admits only gif and webp, and the uses of *format below rely on
        // that.
        format = formats::PictureFormatFromName(options.Format);
    } else if (toStandardOutput) {
        return UsageError(
            "preview: -o - writes the picture to standard output; name its format with --format gif|webp");
    } else {
        format = FormatByExtension(options.Output);
        if (!format)
            return UsageError(shownOutput +
                              ": the picture's name must end in .gif or .webp (or give --format gif|webp)");
    }
    // A device or FIFO counts as a stream too: it exists already and is not replaced, so the
    // checks on an existing file pass it by.
    const bool asStream = toStandardOutput || HostPathIsStream(options.Output);
    if (asStream && RefuseBinaryToTerminal(options.Output, options.Force, "a picture")) return 1;

    // Nothing is read while the output is not ours to write.
    if (!asStream && !options.Force && HostPathExists(options.Output))
        return CommandFailure(shownOutput + ": already exists; give -f (--force) to replace it");
    if (!asStream && SameHostFile(options.Output, options.File))
        return CommandFailure(shownOutput + ": is the animation file itself; name another output with -o");
    // All tags are 0, so no pair is exempt by tag; the animation and the palette may still be one
    // regular file, but neither may be the output.
    std::vector<CommandFile> files = {{"the animation file", options.File, false, 0},
                                      {"the picture (-o)", options.Output, true, 0}};
    if (!options.Palette.empty()) files.push_back({"the palette (--palette)", options.Palette, false, 0});
    if (std::optional<std::string> clash = FindClash(files)) return CommandFailure(*clash);
    // This refusal does not look at -f, so force cannot write through a link whose target is
    // missing.
    if (!toStandardOutput && HostPathIsDanglingLink(options.Output))
        return CommandFailure(shownOutput + ": " + HostErrorText(ELOOP));

    formats::Result<AnimationInput> input = ReadAnimationInput(options.File, std::nullopt);
    if (!input) return CommandFailure(input.Error);
    formats::Result<formats::Palette16> palette = ReadPaletteOption(options.Palette);
    if (!palette) return CommandFailure(palette.Error);
    // The option's range of 0 to 15 means the narrowing of the background loses nothing.
    formats::Result<formats::AnimatedPicture> picture =
        PreviewPicture(input.Value, palette.Value, options.Positions, options.Scale,
                       static_cast<uint8_t>(options.Background), *format, options.Fps);
    if (!picture) return CommandFailure(PrintableText(options.File) + ": " + picture.Error);
    formats::Result<std::vector<uint8_t>> encoded = formats::EncodeAnimatedPicture(picture.Value, *format);
    if (!encoded) return CommandFailure(PrintableText(options.File) + ": " + encoded.Error);

    const std::vector<uint8_t>& bytes = encoded.Value;
    // Without -f the name must still be free when the file is put in place.
    CommandOutputs outputs;
    outputs.Add(options.Output, bytes, options.Force);
    if (std::optional<CommandOutputs::Failure> failure = outputs.Write()) {
        // The earlier existence check can be overtaken while the picture is made; a name taken
        // since then ends here with the same message.
        if (failure->Error == EEXIST)
            return CommandFailure(shownOutput + ": already exists; give -f (--force) to replace it");
        return CommandFailure((toStandardOutput ? std::string("standard output") : shownOutput) +
                              ": cannot write it: " + OutputErrorText(failure->Error));
    }
    const formats::AnimatedPicture& shownPicture = picture.Value;
    Detail(level, "preview: " + PrintableText(options.File) + ": " + std::to_string(shownPicture.Frames.size()) +
                      " frames as " + formats::PictureFormatName(*format) + " of " +
                      Size(shownPicture.Width, shownPicture.Height) + " at scale " + std::to_string(shownPicture.Scale) +
                      ", " + std::to_string(options.Fps) + " frames a second" +
                      (options.Positions ? ", at their positions" : ", centred"));
    Detail(level, "wrote " + (toStandardOutput ? std::string("standard output") : shownOutput) + ": " +
                      std::to_string(bytes.size()) + " bytes, in " + stopwatch.Elapsed());
    // The closing line goes to standard output, so it is left out for streams, where it could land
    // in the picture's own bytes.
    if (!asStream && !level.Quiet) {
        const formats::AnimatedPicture& p = picture.Value;
        const size_t frames = p.Frames.size();
        std::printf("make_tvr: wrote %s: %zu %s of %s pixels at scale %d, %zu %s\n", shownOutput.c_str(), frames,
                    frames == 1 ? "frame" : "frames", Size(p.Width, p.Height).c_str(), p.Scale, bytes.size(),
                    bytes.size() == 1 ? "byte" : "bytes");
        // A buffered write may fail only at the flush, so it is checked here; by then the picture
        // is already in place, although the command reports failure.
        if (std::fflush(stdout) != 0) return CommandFailure("cannot write to standard output");
    }
    return 0;
}

}  // namespace

// CLI11 keeps references to the fields of options and fills them during parsing, so options must
// outlive app. Preview relies on the checks attached here for its ranges.
CLI::App* AddPreviewCommand(CLI::App& app, PreviewOptions& options) {
    CLI::App* command = app.add_subcommand(
        "preview", "Write an animation file as an animated GIF or WebP that loops forever, frames in order");
    command->footer(
        "The format follows the -o file's extension (.gif, .webp) unless --format names it; -o - writes to\n"
        "standard output and needs --format. A GIF counts time in hundredths of a second: each frame shows\n"
        "for round(100 / fps) of them. Exit codes: 0 done, 1 failed, 2 usage.\n"
        "\n"
        "Examples:\n"
        "  make_tvr preview hero.tvr -o hero.gif\n"
        "  make_tvr preview hero.tvr -o hero.webp --palette hero.png --scale 4 --fps 12\n"
        "  make_tvr preview hero.tvr -o - --format gif --positions > hero.gif");
    command->add_option("FILE", options.File, "The animation file")
        ->required()
        ->check(Names(FileKind::Animation))
        ->check(NonEmptyFile())
        ->type_name("");
    command->add_option("-o,--output", options.Output, "The picture to write: a .gif or .webp file, or -")
        ->required()
        ->check(Names(FileKind::Preview))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    OneOf(command->add_option("--format", options.Format, "gif or webp, whatever the -o file's extension"),
          {"gif", "webp"});
    command
        ->add_option("--palette", options.Palette,
                     "A PCX or PNG picture whose first 16 palette entries colour the frames (default: the standard "
                     "VGA palette)")
        ->check(Names(FileKind::Sheet))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    // MenuNumber rewrites the text before the range test, so $A counts as 10 and $46 as 70, the
    // highest rate allowed.
    command->add_option("--fps", options.Fps, "Frames a second, 1-70 (default 10)")
        ->transform(MenuNumber())
        ->check(CLI::Range(1, MaxPlayerFps).description(""))
        ->type_name("N");
    command
        ->add_option("--scale", options.Scale,
                     "Each pixel as N x N (default: the largest that keeps the picture within 640 pixels wide)")
        ->transform(MenuNumber())
        ->check(CLI::Range(1, formats::MaxPictureSide).description(""))
        ->type_name("N");
    command->add_option("--background", options.Background, "The colour number, 0-15, where no frame is (default 0)")
        ->transform(MenuNumber())
        ->check(CLI::Range(0, 15).description(""))
        ->type_name("N");
    command->add_flag("--positions", options.Positions,
                      "Place each frame at its position words, as the engine does, on a canvas that holds them all "
                      "(default: centred on a canvas of the largest frame)");
    command->add_flag("-f,--force", options.Force,
                      "Replace an existing picture; write to standard output even when it is a terminal");
    return command;
}

// Lays the frames out on one canvas measured in unscaled pixels; Scale is only recorded in the
// picture. Fails on a file without frames, on positions asked of frames that have none, and on the
// first frame that cannot be decoded, and then returns no partial picture.
formats::Result<formats::AnimatedPicture> PreviewPicture(const AnimationInput& input, const formats::Palette16& palette,
                                                         bool positions, std::optional<int> scale, uint8_t background,
                                                         formats::PictureFormat format, int fps) {
    using R = formats::Result<formats::AnimatedPicture>;
    const std::vector<formats::AnimationFrame>& frames = input.File.Frames;
    if (frames.empty()) return R::Failure("the file holds no frames to show");
    if (positions && !frames.front().HasPosition)
        return R::Failure(std::string("its frames carry no position words (layout ") +
                          formats::LayoutName(input.File.Layout) + "), so --positions has nothing to place them by");

    // The canvas, in the engine's pixels: the largest frame, or the box
    // around every frame at its position.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    // The extremes start reversed so that the first frame replaces all four. A 20x10 frame at -5,0
    // and a 16x16 one at 10,4 give left -5, top 0, right 26 and bottom 20, a canvas of 31x20.
    // Without positions every frame starts at 0,0, so right and bottom become the largest width
    // and height, perhaps from different frames.
    for (const formats::AnimationFrame& f : frames) {
        const int64_t x = positions ? f.X : 0, y = positions ? f.Y : 0;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + f.Width);
        bottom = std::max(bottom, y + f.Height);
    }
    formats::AnimatedPicture picture;
    picture.Width = static_cast<int>(right - left);
    picture.Height = static_cast<int>(bottom - top);
    // A canvas 31 wide gets 640 / 31 = 20, or 620 pixels across; one wider than 640 divides to 0
    // and is held at 1.
    picture.Scale = scale.value_or(std::max(1, DefaultPreviewWidth / picture.Width));
    picture.Background = background;
    picture.Palette = palette;
    const std::vector<int> delays = formats::FrameDelaysMs(format, frames.size(), fps);
    picture.Frames.reserve(frames.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        const formats::AnimationFrame& f = frames[k];
        formats::Result<std::vector<uint8_t>> pixels = formats::DecodeFramePixels(input.Bytes, f);
        if (!pixels) return R::Failure(pixels.Error);
        formats::PictureFrame frame;
        frame.Width = f.Width;
        frame.Height = f.Height;
        // Taking off left and top moves the box's corner to 0,0, so in the example above the
        // frames land at x 0 and 15. Centred, an odd spare pixel falls on the right: a width of 15
        // in 32 starts at 8.
        frame.X = positions ? static_cast<int>(f.X - left) : (picture.Width - f.Width) / 2;
        frame.Y = positions ? static_cast<int>(f.Y - top) : (picture.Height - f.Height) / 2;
        frame.Pixels = std::move(pixels.Value);
        frame.DelayMs = delays[k];
        picture.Frames.push_back(std::move(frame));
    }
    return R::Success(std::move(picture));
}

// The pictures are built in memory, so allocation can fail at many points in Preview. Only that
// exception is caught here; unwinding has by then run the CommandOutputs destructor, which
// abandons files not yet in place.
int RunPreview(const PreviewOptions& options, const OutputLevel& level) {
    try {
        return Preview(options, level);
    } catch (const std::bad_alloc&) {
        return CommandFailure("preview: out of memory");
    }
}
