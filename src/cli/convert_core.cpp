#include "cli/convert_core.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "program/conversion/animation_file.h"
#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "program/program_reset.h"
#include "formats/pcx_image.h"
#include "formats/sheet.h"
#include "frontends/headless/headless.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"

namespace {

using BytesResult = formats::Result<std::vector<uint8_t>>;

// The limits the capture holds to, checked here first so that a refusal is
// a message and not the engine's stop.
std::string GridProblem(const ConversionSettingsRecord& s) {
    int32_t frames = (s.XNumber > 0 && s.YNumber > 0) ? int32_t{s.XNumber} * s.YNumber : 0;
    if (frames > FrameTableSlots)
        return "the grid of " + std::to_string(s.XNumber) + "x" + std::to_string(s.YNumber) + " makes " +
               std::to_string(frames) + " frames; an animation file holds at most " + std::to_string(FrameTableSlots);
    // The block size the capture computes: ImageSize (1, 1, XSize, YSize).
    uint32_t bytes = ImageBytes(std::abs(s.XSize - 1) + 1, std::abs(s.YSize - 1) + 1);
    if (frames > 0 && bytes > MaxBlockBytes)
        return "frames of " + std::to_string(s.XSize) + "x" + std::to_string(s.YSize) + " take " +
               std::to_string(bytes) + " bytes each; a frame may take at most " + std::to_string(MaxBlockBytes);
    return "";
}

// The sheet's colours into the colour registers as the loader puts a PCX's
// there, and its colour numbers into the planes, 8 pixels a byte.
void PaintSheet(const formats::Sheet& sheet) {
    LoadColorRegisters(sheet.Palette);
    // Row by row, each plane's bytes made eight pixels at a time from the
    // row and stored as one string: the planes, the map mask and the change
    // count end as the byte-by-byte stores, plane after plane, left them.
    PortOut(SequencerIndexPort, MapMaskIndex);
    const int bytesPerRow = (sheet.Width + 7) / 8;
    uint8_t planeRows[PlaneCount][80];
    for (int y = 0; y < sheet.Height; ++y) {
        const uint8_t* row = sheet.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(sheet.Width);
        for (int column = 0; column < bytesPerRow; ++column) {
            uint8_t eight[8] = {};  // the last byte of a row may hold fewer
            const int count = std::min(8, sheet.Width - column * 8);
            if (count == 8)
                std::memcpy(eight, row + column * 8, 8);
            else
                std::memcpy(eight, row + column * 8, static_cast<size_t>(count));
            uint64_t pixels = 0;  // pixel i in byte i
            if constexpr (std::endian::native == std::endian::little)
                std::memcpy(&pixels, eight, 8);
            else
                for (int i = 7; i >= 0; --i) pixels = pixels << 8 | eight[i];
            for (int plane = 0; plane < PlaneCount; ++plane) {
                // Bit `plane` of each byte, gathered into one byte, pixel 0 in its high bit.
                const uint64_t bits = pixels >> plane & 0x0101010101010101ULL;
                planeRows[plane][column] = static_cast<uint8_t>((bits * 0x8040201008040201ULL) >> 56);
            }
        }
        for (int plane = 0; plane < PlaneCount; ++plane) {
            PortOut(SequencerDataPort, static_cast<uint8_t>(1 << plane));
            VideoStoreString(static_cast<uint16_t>(y * 80), planeRows[plane], bytesPerRow);
        }
    }
}

// The engine's own last words, without the runtime's "Runtime error" line.
std::string EngineStopReason(int code) {
    const std::string& owed = OwedConsoleText();
    size_t lineEnd = owed.find('\n');
    std::string detail;
    if (lineEnd != std::string::npos && owed.compare(0, 14, "Runtime error ") == 0)
        detail = owed.substr(lineEnd + 1);
    else
        detail = owed;
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    size_t nextLine = detail.find('\n');
    if (nextLine != std::string::npos) detail.resize(nextLine);
    if (!detail.empty()) return detail;
    if (code == HeapOverflow) return "out of memory";
    return "the conversion stopped with code " + std::to_string(code);
}

}  // namespace

BytesResult ConvertToBytes(const ConversionSettingsRecord& settings, std::span<const uint8_t> picture,
                           ConvertSpacing spacing, const formats::Palette16& palette) {
    // What is read first, before the machine starts.
    formats::Sheet sheet;
    formats::PictureKind kind = formats::DetectPictureKind(picture);
    if (kind == formats::PictureKind::Unknown)
        return BytesResult::Failure(picture.empty() ? "the file is empty" : "neither a PNG nor a PCX picture");
    if (kind == formats::PictureKind::Pcx) {
        // The engine's own loader paints it; this only refuses what it would
        // take on trust.
        formats::PcxReadResult pcx = formats::CheckPcx(picture);
        if (!pcx.Ok()) return BytesResult::Failure(pcx.Error);
    } else {
        formats::Result<formats::Sheet> png = formats::ReadPngSheet(picture, palette);
        if (!png) return BytesResult::Failure(png.Error);
        sheet = std::move(png.Value);
    }
    std::string problem = GridProblem(settings);
    if (!problem.empty()) return BytesResult::Failure(problem);

    HeadlessPowerOn();
    ResetProgram();
    ConversionSettings = settings;
    BytesResult result;
    try {
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
        if (kind == formats::PictureKind::Pcx)
            LoadPcxBytes(picture);
        else
            PaintSheet(sheet);
        FrameSpacing = {spacing.X, spacing.Y};
        CaptureFrames();
        result = BytesResult::Success(AnimationFileBytes());
    } catch (const HeadlessStop& stop) {
        result = BytesResult::Failure(EngineStopReason(stop.ExitCode));
    } catch (const std::bad_alloc&) {
        // The file's bytes beside the frames they come from.
        result = BytesResult::Failure("out of memory");
    }
    // The frames are not needed once their bytes are out.
    ResetPcxLoader();
    ResetFrameCapture();
    return result;
}
