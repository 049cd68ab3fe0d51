/*
 * Lays the frames of an animation file out on one sheet and derives the settings for converting
 * that sheet back. RunUnpack first refuses bad names, clashing paths and existing outputs, then
 * reads the input and palette, and has UnpackFrames build the pixels, the encoded settings and the
 * notes in memory. Only after the picture is encoded too does anything go to CommandOutputs, so a
 * failure up to that point leaves the disk untouched. UnpackFrames does no file access of its own.
 */
#include "cli/unpack.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "cli/option_kinds.h"
#include "cli/option_values.h"
#include "cli/output_level.h"
#include "cli/outputs.h"
#include "formats/frame_grid.h"
#include "formats/pcx_image.h"
#include "formats/png_image.h"
#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"
#include "program/settings/settings_file.h"

namespace {

enum class SheetFormat { Pcx, Png, Unknown };

std::string Lower(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can have in a non-ASCII name.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

SheetFormat FormatByExtension(const std::string& path) {
    std::string lower = Lower(path);
    auto endsWith = [&](const char* suffix) {
        size_t n = std::strlen(suffix);
        // The strict comparison means that a path consisting of nothing but ".png" does not count
        // as having the extension.
        return lower.size() > n && lower.compare(lower.size() - n, n, suffix) == 0;
    };
    if (endsWith(".pcx")) return SheetFormat::Pcx;
    if (endsWith(".png")) return SheetFormat::Png;
    return SheetFormat::Unknown;
}

// The file name without its folder and extension.
std::string Stem(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    // Only the last ending goes, so "hero.v2.png" gives "hero.v2"; a leading dot belongs to the
    // name, so ".hero" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The settings unpack recovers; the rest of the record stays zero.
struct SettingsFields {
    std::string Name;
    int XSize = 0, YSize = 0, XCoord = 0, YCoord = 0, XNumber = 0, YNumber = 0;
    bool AllHeader = false, Header = false;
    uint8_t TimeGap = 0, WaitGap = 0;
};

// Narrows the plain ints to the record's 16-bit fields. Cell sizes come from a sheet already held
// to the size limit, and the coordinates were wrapped to 16 bits before they get here.
std::array<uint8_t, UnpackedSettingsBytes> EncodeSettings(const SettingsFields& s) {
    ConversionSettingsRecord record{};
    StoreFileName(record, s.Name);
    record.XSize = static_cast<int16_t>(s.XSize);
    record.YSize = static_cast<int16_t>(s.YSize);
    record.XCoord = static_cast<int16_t>(s.XCoord);
    record.YCoord = static_cast<int16_t>(s.YCoord);
    record.XNumber = static_cast<int16_t>(s.XNumber);
    record.YNumber = static_cast<int16_t>(s.YNumber);
    record.EnableAllHeader = s.AllHeader ? 1 : 0;
    record.EnableHeader = s.Header ? 1 : 0;
    record.TimeGap = s.TimeGap;
    record.WaitGap = s.WaitGap;
    return SettingsImage(record);
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

// Works in three steps: choose the grid, copy the decoded frames into its cells, then derive the
// settings from the grid and the file's header. A frame that cannot be decoded fails the whole
// call, while settings that cannot reproduce the file exactly only add a note.
formats::Result<UnpackedSheet> UnpackFrames(const AnimationInput& input, std::optional<int> columns,
                                            const formats::Palette16& palette, const std::string& name,
                                            bool forConfig) {
    using R = formats::Result<UnpackedSheet>;
    const std::vector<formats::AnimationFrame>& frames = input.File.Frames;
    const int count = static_cast<int>(frames.size());
    if (count == 0) return R::Failure("the file holds no frames to lay out");
    UnpackedSheet out;
    // The cell takes the largest width and the largest height separately, so frames of 32x10 and
    // 8x24 give a cell of 32x24 that neither of them fills.
    for (const formats::AnimationFrame& frame : frames) {
        out.CellWidth = std::max(out.CellWidth, frame.Width);
        out.CellHeight = std::max(out.CellHeight, frame.Height);
    }
    const int cellWidth = out.CellWidth, cellHeight = out.CellHeight;
    // The hint about --columns is left out when the caller gave a column count, since that count
    // is then what made the sheet too large or could not help.
    auto tooLarge = [&](int sheetWidth, int sheetHeight) {
        return R::Failure("the sheet of " + std::to_string(count) + " frames of " + Size(cellWidth, cellHeight) +
                          " would be " + Size(sheetWidth, sheetHeight) + ", larger than 640x480" +
                          (columns ? "" : "; try --columns"));
    };
    const int fitting = formats::MaxSheetWidth / cellWidth;
    // Not even one frame fits across, so the size reported is that of a single cell. Leaving here
    // also keeps the chosen column count from being 0, which the divisions below could not take.
    if (fitting == 0) return tooLarge(cellWidth, cellHeight);
    int chosen = 0;
    if (columns) {
        // A given count is used as it is, even above the number of frames; the cells to the right
        // then stay empty.
        chosen = *columns;
    } else {
        // No more columns than frames: 3 frames of 32 pixels get 3 columns, although 20 would fit
        // in 640.
        chosen = std::min(count, fitting);
        if (forConfig && count % chosen != 0) {
            // A grid the settings can name must hold exactly the frames.
            int divisor = chosen;
            while (count % divisor != 0) --divisor;
            // 14 frames of 64x48 start at 10 columns and step down to 7, giving 2 full rows. 13
            // frames step down to 1, but 13 rows of 48 make 624, above 480, so the 10 columns stay
            // and the empty cells are reported in a note further down.
            if ((count / divisor) * cellHeight <= formats::MaxSheetHeight) chosen = divisor;
        }
    }
    out.Columns = chosen;
    // Rounds up so that a partly filled last row counts: 14 frames in 10 columns give (14 + 9) /
    // 10 = 2.
    out.Rows = (count + chosen - 1) / chosen;
    const long sheetWidth = static_cast<long>(chosen) * cellWidth;
    const long sheetHeight = static_cast<long>(out.Rows) * cellHeight;
    if (sheetWidth > formats::MaxSheetWidth || sheetHeight > formats::MaxSheetHeight)
        return tooLarge(static_cast<int>(std::min<long>(sheetWidth, 1 << 30)), static_cast<int>(sheetHeight));

    formats::Sheet& sheet = out.Sheet;
    sheet.Width = static_cast<int>(sheetWidth);
    sheet.Height = static_cast<int>(sheetHeight);
    sheet.Palette = palette;
    // One byte a pixel, all set to palette entry 0 first; that is what shows in empty cells and
    // around frames smaller than the cell.
    sheet.Pixels.assign(static_cast<size_t>(sheet.Width) * static_cast<size_t>(sheet.Height), 0);
    for (int k = 0; k < count; ++k) {
        const formats::AnimationFrame& frame = frames[static_cast<size_t>(k)];
        formats::Result<std::vector<uint8_t>> pixels = formats::DecodeFramePixels(input.Bytes, frame);
        if (!pixels) return R::Failure(pixels.Error);
        // Frame 5 in a grid of 4 columns with 32x24 cells lands at column 1, row 1, so left is 32
        // and top is 24.
        const int left = (k % chosen) * cellWidth, top = (k / chosen) * cellHeight;
        // Copied line by line because the two strides differ: frame.Width in the source,
        // sheet.Width in the sheet. A smaller frame sits in the top left corner of its cell.
        for (int y = 0; y < frame.Height; ++y)
            std::copy_n(pixels.Value.begin() + static_cast<ptrdiff_t>(y) * frame.Width, frame.Width,
                        sheet.Pixels.begin() + static_cast<ptrdiff_t>(top + y) * sheet.Width + left);
    }

    SettingsFields settings;
    settings.Name = name;
    settings.XSize = cellWidth;
    settings.YSize = cellHeight;
    settings.XNumber = out.Columns;
    settings.YNumber = out.Rows;
    const formats::AnimationFile& file = input.File;
    // At most one of the two flags is set; a file of layout None leaves both false.
    settings.AllHeader = file.Layout == formats::AnimationLayout::All;
    settings.Header = file.Layout == formats::AnimationLayout::Frames;
    settings.TimeGap = file.Header.TimeGap;
    settings.WaitGap = file.Header.WaitGap;
    // The full name still goes into the settings fields, and the shortening happens when the
    // record is filled. An empty name gets the note as well.
    if (name.size() > 8 || name.empty())
        out.Notes.push_back("the name \"" + PrintableText(name) + "\" is not 1-8 characters; the settings keep \"" +
                            PrintableText(name.substr(0, 8)) + "\"");
    // For example, 7 frames in 4 columns make a 4x2 grid of 8 cells, and converting that back
    // would yield an eighth, blank frame.
    if (out.Columns * out.Rows != count)
        out.Notes.push_back("the grid " + std::to_string(out.Columns) + "x" + std::to_string(out.Rows) + " holds " +
                            std::to_string(out.Columns * out.Rows) + " frames, the file " + std::to_string(count) +
                            ": converting the sheet back takes the empty cells too");
    // The capture's own limits, which the settings are converted under.
    const std::string beyond =
        formats::GridLimitRefusal({0, 0, cellWidth, cellHeight, out.Columns, out.Rows, 0, 0});
    // An empty text means that no limit is exceeded. Otherwise the sheet is still produced, since
    // it is usable as a picture without the settings.
    if (forConfig && !beyond.empty()) out.Notes.push_back("the settings cannot convert the sheet back: " + beyond);
    bool unequal = std::any_of(frames.begin(), frames.end(), [&](const formats::AnimationFrame& f) {
        return f.Width != cellWidth || f.Height != cellHeight;
    });
    if (unequal)
        out.Notes.push_back("the frames are of unequal size; converting the sheet back gives frames of " +
                            Size(cellWidth, cellHeight));
    // With layout None both coordinates stay 0 and no note is made about them.
    if (file.Layout != formats::AnimationLayout::None) {
        // The writer puts X = XCoord - XSize div 2 + 32 in every frame, so
        // one XCoord answers only when every frame has the same words.
        bool same = std::all_of(frames.begin(), frames.end(), [&](const formats::AnimationFrame& f) {
            // Taking the first frame is valid because an empty file was refused at the start.
            return f.X == frames.front().X && f.Y == frames.front().Y;
        });
        if (same) {
            // C++ division truncates toward zero like the writer's div; the
            // words wrap at 16 bits as the writer's arithmetic does.
            settings.XCoord = static_cast<int16_t>(frames.front().X + cellWidth / 2 - 32);
            // The vertical offset is 40 instead of 32: Y = 100 with cells 24 high gives 100 + 12 -
            // 40 = 72, and the writer's way round, 72 - 12 + 40, is 100 again.
            settings.YCoord = static_cast<int16_t>(frames.front().Y + cellHeight / 2 - 40);
        } else {
            out.Notes.push_back(
                "the frames' position words differ, so no X COORD and Y COORD give them all; "
                "both are left 0");
        }
    }
    // Encoding comes last because the coordinates are filled in only just above.
    out.Settings = EncodeSettings(settings);
    return R::Success(std::move(out));
}

// The options object is bound by reference and filled during parsing, so it must outlive the
// parser. The empty descriptions and type names keep the validators' own wording out of the help.
CLI::App* AddUnpackCommand(CLI::App& app, UnpackOptions& options) {
    CLI::App* command =
        app.add_subcommand("unpack", "Lay an animation file's frames back out as a sprite sheet (PCX or PNG)");
    command->footer(
        "Examples:\n"
        "  make_tvr unpack hero.tvr -o hero-again.png\n"
        "  make_tvr unpack hero.tvr -o hero-again.pcx --palette hero.pcx --columns 4\n"
        "  make_tvr unpack hero.tvr -o hero-again.png --config-out hero-again.cfg   and back:\n"
        "    make_tvr convert hero-again.png --config hero-again.cfg -o hero-again.tvr");
    command->add_option("FILE", options.File, "The animation file (- for standard input)")
        ->required()
        ->check(Names(FileKind::Animation))
        ->check(NonEmptyFile())
        ->type_name("");
    command->add_option("-o,--output", options.Sheet, "The sheet to write: a .pcx or .png file (- for a PNG on standard output)")
        ->required()
        ->check(Names(FileKind::Sheet))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    // The transform runs before the range check, so the range is tested on the number MenuNumber
    // hands on.
    command->add_option("--columns", options.Columns, "Frames to a row (default: as many as fit in 640 pixels)")
        ->transform(MenuNumber())
        ->check(CLI::Range(1, 640).description(""))
        ->type_name("N");
    command
        ->add_option("--palette", options.Palette,
                     "A PCX or PNG picture whose first 16 palette entries colour the sheet (default: the standard "
                     "VGA palette)")
        ->check(Names(FileKind::Sheet))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    command
        ->add_option("--config-out", options.ConfigOut,
                     "Also write the 29-byte settings (as make_tvr.cfg holds them) that convert the sheet back")
        ->check(Names(FileKind::Any))
        ->check(NonEmptyFile())
        ->type_name("FILE");
    command->add_flag("-f,--force", options.Force, "Replace files that exist");
    return command;
}

int RunUnpack(const UnpackOptions& options, const OutputLevel& level) {
    const Stopwatch stopwatch;
    // Standard output has no extension to go by, so it is fixed to PNG.
    SheetFormat format = options.Sheet == "-" ? SheetFormat::Png : FormatByExtension(options.Sheet);
    if (format == SheetFormat::Unknown) {
        std::fprintf(stderr, "make_tvr: %s: the sheet's name must end in .pcx or .png\n",
                     PrintableText(options.Sheet).c_str());
        return 2;
    }
    // Nothing is read while an output is one of the inputs or the other
    // output, or is not ours to write.
    std::vector<CommandFile> files = {{"the animation file", options.File, false, 0},
                                      {"the sheet (-o)", options.Sheet, true, 0}};
    // Optional files join the list only when given; an unset path is an empty string and names no
    // file to compare.
    if (!options.Palette.empty()) files.push_back({"the palette (--palette)", options.Palette, false, 0});
    if (!options.ConfigOut.empty()) files.push_back({"the settings (--config-out)", options.ConfigOut, true, 0});
    if (std::optional<std::string> clash = FindClash(files)) return CommandFailure(*clash);
    if (RefuseBinaryToTerminal(options.Sheet, options.Force, "a sheet")) return 1;
    for (const std::string* path : {&options.Sheet, &options.ConfigOut}) {
        // Neither an unset --config-out nor standard output is a path that could be looked up on
        // disk.
        if (path->empty() || *path == "-") continue;
        // A link that leads nowhere is refused even with -f, before the test for existing files.
        if (HostPathIsDanglingLink(*path))
            return CommandFailure(PrintableText(*path) + ": " + HostErrorText(ELOOP));
        // Streams are exempt, so an output that is a stream needs no -f even though its path
        // exists.
        if (!options.Force && HostPathExists(*path) && !HostPathIsStream(*path))
            return CommandFailure(PrintableText(*path) + ": already exists; -f replaces it");
    }

    formats::Result<AnimationInput> input = ReadAnimationInput(options.File, std::nullopt);
    if (!input) return CommandFailure(input.Error);
    formats::Result<formats::Palette16> palette = ReadPaletteOption(options.Palette);
    if (!palette) return CommandFailure(palette.Error);
    // The sheet's stem becomes the name in the settings: "out/hero-again.png" gives "hero-again",
    // which at 10 characters is cut to "hero-aga" with a note. Asking for --config-out is also
    // what makes the grid prefer a divisor of the frame count.
    formats::Result<UnpackedSheet> unpacked =
        UnpackFrames(input.Value, options.Columns, palette.Value, Stem(options.Sheet), !options.ConfigOut.empty());
    if (!unpacked) return CommandFailure(PrintableText(options.File) + ": " + unpacked.Error);
    const UnpackedSheet& result = unpacked.Value;

    formats::Result<std::vector<uint8_t>> encoded =
        format == SheetFormat::Pcx ? formats::WritePcx16(result.Sheet)
                                   : formats::WritePngIndexed(result.Sheet.Width, result.Sheet.Height,
                                                              result.Sheet.Pixels, result.Sheet.Palette);
    if (!encoded) return CommandFailure(ShownOutput(options.Sheet) + ": " + encoded.Error);

    // Both files made before either is put in place: all or nothing.
    const size_t sheetBytes = encoded.Value.size();
    CommandOutputs outputs;
    // The sheet is added first, so a failure with Index 0 means the sheet and any other the
    // settings. The move gives the encoded bytes away, which is why their size was saved
    // beforehand.
    outputs.Add(options.Sheet, std::move(encoded.Value), options.Force);
    if (!options.ConfigOut.empty())
        outputs.Add(options.ConfigOut, std::vector<uint8_t>(result.Settings.begin(), result.Settings.end()),
                    options.Force);
    if (std::optional<CommandOutputs::Failure> failure = outputs.Write()) {
        const std::string& path = failure->Index == 0 ? options.Sheet : options.ConfigOut;
        // The earlier check does not rule this out: a file can appear while the input is being
        // read and encoded. It gets the same message as there.
        if (failure->Error == EEXIST)
            return CommandFailure(ShownOutput(path) + ": already exists; -f replaces it");
        return CommandFailure(ShownOutput(path) + ": cannot write it: " + OutputErrorText(failure->Error));
    }
    // The notes concern converting back, so they are shown only when the settings were written.
    if (!options.ConfigOut.empty())
        for (const std::string& note : result.Notes) Note(level, ShownOutput(options.ConfigOut) + ": " + note);
    Detail(level, "unpack: " + PrintableText(options.File) + ": layout " + formats::LayoutName(input.Value.File.Layout) +
                      ", " + std::to_string(input.Value.File.Frames.size()) + " frames on a grid of " +
                      std::to_string(result.Columns) + "x" + std::to_string(result.Rows) + " cells of " +
                      Size(result.CellWidth, result.CellHeight));
    Detail(level, "wrote " + ShownOutput(options.Sheet) + ": " + Size(result.Sheet.Width, result.Sheet.Height) + ", " +
                      std::to_string(sheetBytes) + " bytes, in " + stopwatch.Elapsed());
    return 0;
}
