/*
 * Turns a PNG or PCX held in memory into the bytes of an animation file by running the conversion
 * engine in this process. ConvertSheet refuses unusable pictures and grids first, then powers the
 * machine on, resets the program, paints the picture, captures the frames and collects the bytes.
 * The engine works on globals such as ConversionSettings and FrameSpacing, so these steps depend
 * on their order and two conversions cannot overlap. An engine stop arrives as a HeadlessStop
 * exception and leaves as an ordinary failure with its reason in words.
 */
#include "cli/convert_core.h"

#include <new>
#include <string>

#include "program/conversion/animation_file.h"
#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "program/conversion/png_loader.h"
#include "program/program_reset.h"
#include "formats/frame_grid.h"
#include "formats/pcx_image.h"
#include "formats/sheet.h"
#include "frontends/headless/headless.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"

namespace {

using BytesResult = formats::Result<std::vector<uint8_t>>;

// The way forward from a grid the command line's rule refuses.
const char* FitHint(const formats::FrameGrid& grid) {
    // The size is tested first, so a grid lacking both size and counts is told about the size.
    if (grid.XSize < 1 || grid.YSize < 1) return " (give --frame WxH)";
    if (formats::GridFrameCount(grid) == 0) return " (give --grid COLSxROWS, or --grid fill)";
    return " (--allow-outside takes it as the menu does, black beyond the picture)";
}

// Values are matched by position, so their order has to follow FrameGrid's own members.
formats::FrameGrid GridOf(const ConversionSettingsRecord& s, ConvertSpacing spacing) {
    return {s.XStart, s.YStart, s.XSize, s.YSize, s.XNumber, s.YNumber, spacing.X, spacing.Y};
}

// The engine's own last words, without the runtime's "Runtime error" line.
std::string EngineStopReason(int code) {
    // For example, "Runtime error 5", "no room", "more" on three lines gives "no room". Without a
    // line break the text is kept whole, even when it starts with "Runtime error ".
    const std::string& owed = OwedConsoleText();
    size_t lineEnd = owed.find('\n');
    std::string detail;
    if (lineEnd != std::string::npos && owed.compare(0, 14, "Runtime error ") == 0)
        detail = owed.substr(lineEnd + 1);
    else
        detail = owed;
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    // One line only, since the reason ends up within a one-line message.
    size_t nextLine = detail.find('\n');
    if (nextLine != std::string::npos) detail.resize(nextLine);
    if (!detail.empty()) return detail;
    if (code == HeapOverflow) return "out of memory";
    return "the conversion stopped with code " + std::to_string(code);
}

}  // namespace

formats::Result<ConvertedSheet> ConvertSheet(const ConversionSettingsRecord& requested,
                                             std::span<const uint8_t> picture, const ConvertRules& rules) {
    using R = formats::Result<ConvertedSheet>;
    ConvertedSheet out;
    // A copy, because Fill replaces the two counts below.
    ConversionSettingsRecord settings = requested;
    // What is read first, before the machine starts.
    formats::Sheet sheet;
    int width = 0, height = 0;
    formats::PictureKind kind = formats::DetectPictureKind(picture);
    if (kind == formats::PictureKind::Unknown)
        return R::Failure(picture.empty() ? "the file is empty" : "neither a PNG nor a PCX picture");
    if (kind == formats::PictureKind::Pcx) {
        // The engine's own loader paints it; this only refuses what it would
        // take on trust.
        formats::PcxReadResult pcx = formats::CheckPcx(picture);
        if (!pcx.Ok()) return R::Failure(pcx.Error);
        // Both limits are inclusive: XMin 0 and XMax 319 make 320 pixels.
        width = pcx.Header.XMax - pcx.Header.XMin + 1;
        height = pcx.Header.YMax - pcx.Header.YMin + 1;
    } else {
        formats::ColorReading reading;
        formats::Result<formats::Sheet> png = formats::ReadPngSheet(picture, rules.Palette, rules.Colors, &reading);
        if (!png) return R::Failure(png.Error);
        sheet = std::move(png.Value);
        width = sheet.Width;
        height = sheet.Height;
        out.IsPng = true;
        out.Taken = reading.Taken;
        out.Nearest = reading.Nearest;
    }
    formats::FrameGrid grid = GridOf(settings, rules.Spacing);
    if (rules.Fill) {
        formats::FrameGrid filled = formats::FillGrid(grid, width, height);
        // Whole rows are dropped to stay within the limit: 30 columns by 40 rows are 1200 frames,
        // so 1000 / 30 leaves 33 rows, 990 frames.
        if (formats::GridFrameCount(filled) > formats::MaxFrames) {
            filled.Rows = formats::MaxFrames / filled.Columns;
            out.FillCut = true;
        }
        // The counts go to both places: the checks below read the grid, the engine reads the
        // settings.
        grid.Columns = filled.Columns;
        grid.Rows = filled.Rows;
        settings.XNumber = static_cast<int16_t>(grid.Columns);
        settings.YNumber = static_cast<int16_t>(grid.Rows);
    }
    out.Columns = settings.XNumber;
    out.Rows = settings.YNumber;
    // The limits hold for every caller; the fit is asked only under CheckFit, and only its
    // refusals get a hint.
    std::string problem = formats::GridLimitRefusal(grid);
    if (problem.empty() && rules.CheckFit) {
        problem = formats::GridFitRefusal(grid, width, height, rules.AllowOutside);
        if (!problem.empty()) problem += FitHint(grid);
    }
    if (!problem.empty()) return R::Failure(problem);

    // The settings are stored after the reset, so that it cannot undo them.
    HeadlessPowerOn();
    ResetProgram();
    ConversionSettings = settings;
    R result;
    try {
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
        if (kind == formats::PictureKind::Pcx)
            LoadPcxBytes(picture);
        else
            PaintSheet(sheet);
        FrameSpacing = {rules.Spacing.X, rules.Spacing.Y};
        CaptureFrames();
        out.Bytes = AnimationFileBytes();
        result = R::Success(std::move(out));
    } catch (const HeadlessStop& stop) {
        result = R::Failure(EngineStopReason(stop.ExitCode));
    } catch (const std::bad_alloc&) {
        // The file's bytes beside the frames they come from.
        result = R::Failure("out of memory");
    }
    // The frames are not needed once their bytes are out.
    ResetPcxLoader();
    // Reached after success and after both caught failures alike; the result already owns its
    // bytes.
    ResetFrameCapture();
    return result;
}

BytesResult ConvertToBytes(const ConversionSettingsRecord& settings, std::span<const uint8_t> picture,
                           ConvertSpacing spacing, const formats::Palette16& palette) {
    ConvertRules rules;
    rules.Spacing = spacing;
    rules.Palette = palette;
    // The grid need not fit the picture here, but the frame limits still apply.
    rules.CheckFit = false;
    formats::Result<ConvertedSheet> converted = ConvertSheet(settings, picture, rules);
    if (!converted) return BytesResult::Failure(converted.Error);
    return BytesResult::Success(std::move(converted.Value.Bytes));
}
