/*
 * Loads a file named on the command line and settles in which layout it is an animation file, or
 * gives an error that starts with the path in printable form. Either the one layout asked for is
 * parsed, or all are tried and the detection's choice is taken. When no layout fits, the bytes are
 * tested as a picture before the layout error is given, so a sheet named by mistake gets a hint to
 * convert it.
 */
#include "cli/animation_input.h"

#include <cstdio>
#include <span>
#include <string>

#include "formats/pcx_image.h"
#include "formats/sheet.h"
#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"
#include "program/conversion/frame_capture.h"

static_assert(formats::MaxAnimationFrames == FrameTableSlots, "a file holds as many frames as the program takes");

namespace {

// A sheet named where an animation file belongs, said as such: a PNG by its
// signature, a PCX when no layout reads the file and its header is one.
std::string PictureNamed(const std::string& path, std::span<const uint8_t> bytes) {
    formats::PictureKind kind = formats::DetectPictureKind(bytes);
    if (kind == formats::PictureKind::Unknown) return "";
    // The detected kind alone does not settle a PCX: CheckPcx must accept it too, else the empty
    // text sends the caller on to its layout error.
    if (kind == formats::PictureKind::Pcx && !formats::CheckPcx(bytes).Ok()) return "";
    const std::string shown = PrintableText(path);
    return shown + ": not an animation file but a " + (kind == formats::PictureKind::Png ? "PNG" : "PCX") +
           " picture; make one of it with 'make_tvr convert " + shown + " --frame WxH --grid COLSxROWS'";
}

}  // namespace

formats::Result<AnimationInput> ReadAnimationInput(const std::string& path,
                                                   std::optional<formats::AnimationLayout> layout) {
    using R = formats::Result<AnimationInput>;
    AnimationInput input;
    if (int error = ReadHostFile(path, input.Bytes, formats::MaxAnimationFileBytes); error != 0)
        return R::Failure(PrintableText(path) + ": cannot read it: " + HostErrorText(error));
    // Tested ahead of the layouts, so a PNG is refused even when a layout was asked for. A PCX is
    // looked for only after the layouts have failed.
    if (formats::LooksLikePng(input.Bytes)) return R::Failure(PictureNamed(path, input.Bytes));
    if (layout) {
        formats::LayoutParse parse = formats::ParseAnimationFile(input.Bytes, *layout);
        if (!parse.Fits()) {
            if (std::string picture = PictureNamed(path, input.Bytes); !picture.empty()) return R::Failure(picture);
            return R::Failure(PrintableText(path) + ": not an animation file in layout " +
                              formats::LayoutName(*layout) + ": " + parse.Error);
        }
        input.File = std::move(parse.File);
        return R::Success(std::move(input));
    }
    input.Detection = formats::DetectLayouts(input.Bytes);
    if (!input.Detection.Chosen) {
        if (std::string picture = PictureNamed(path, input.Bytes); !picture.empty()) return R::Failure(picture);
        // Where the file stops making sense: in the layout that read furthest
        // (the one with more structure on a tie).
        const formats::LayoutParse* furthest = nullptr;
        formats::AnimationLayout furthestLayout = formats::AnimationLayout::All;
        for (formats::AnimationLayout candidate : formats::AllLayouts) {
            const formats::LayoutParse& parse = input.Detection.Of(candidate);
            // The first candidate is taken whatever its offset, so furthest is set before it is
            // used below. The strict comparison keeps the earlier entry of AllLayouts on a tie,
            // which makes that list's order matter.
            if (furthest == nullptr || parse.ProblemOffset > furthest->ProblemOffset) {
                furthest = &parse;
                furthestLayout = candidate;
            }
        }
        return R::Failure(PrintableText(path) + ": not an animation file in any layout; read furthest as " +
                          formats::LayoutName(furthestLayout) + ", " + furthest->Error);
    }
    // Copied, not moved, because Detection goes to the caller as well.
    input.File = input.Detection.Of(*input.Detection.Chosen).File;
    for (formats::AnimationLayout other : input.Detection.Fitting)
        if (other != *input.Detection.Chosen) input.OthersFitting.push_back(other);
    return R::Success(std::move(input));
}

formats::Result<formats::Palette16> ReadPaletteOption(const std::string& path) {
    using R = formats::Result<formats::Palette16>;
    if (path.empty()) return R::Success(formats::StandardVgaPalette);
    std::vector<uint8_t> bytes;
    if (int error = ReadHostFile(path, bytes); error != 0)
        return R::Failure(PrintableText(path) + ": cannot read it: " + HostErrorText(error));
    formats::Result<formats::Palette16> palette = formats::ReadPalette16(bytes);
    if (!palette) return R::Failure(PrintableText(path) + ": " + palette.Error);
    return palette;
}

// The fixed result lets a command print and leave in one return statement.
int CommandFailure(const std::string& message) {
    std::fprintf(stderr, "make_tvr: %s\n", message.c_str());
    return 1;
}
