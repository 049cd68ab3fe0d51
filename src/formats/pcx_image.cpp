#include "formats/pcx_image.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace formats {

namespace {

static_assert(offsetof(PcxHeader, ColorMap) == 16);
static_assert(offsetof(PcxHeader, Planes) == 65);
static_assert(offsetof(PcxHeader, BytesPerLine) == 66);

constexpr uint8_t PcxManufacturer = 0x0A;
constexpr uint8_t RunFlag = 0xC0;
constexpr uint8_t RunCountBits = 0x3F;
constexpr int PlaneCount = 4;
constexpr int MaxRun = 63;

uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutWord(std::vector<uint8_t>& out, size_t at, unsigned value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

const std::string UsableSheet = "save it as a PNG or as a 16-colour four-plane PCX";

// What a PCX of this pixel layout is, in the words an imaging tool uses.
std::string Describe(int bitsPerPixel, int planes) {
    if (bitsPerPixel == 8 && planes == 1) return "an 8-bit single-plane PCX (256 colours)";
    if (bitsPerPixel == 8 && planes == 3) return "a 24-bit true-colour PCX";
    if (bitsPerPixel == 8 && planes == 4) return "a 32-bit true-colour PCX";
    if (bitsPerPixel == 1 && planes == 1) return "a black-and-white PCX (1 bit, one plane)";
    if (bitsPerPixel == 1 && planes == 3) return "an 8-colour PCX (1 bit, three planes)";
    if (bitsPerPixel == 2 && planes == 1) return "a 4-colour PCX (2 bits, one plane)";
    if (bitsPerPixel == 4 && planes == 1) return "a 16-colour single-plane PCX (4 bits, one plane)";
    return "a PCX of " + std::to_string(bitsPerPixel) + " bits per pixel in " + std::to_string(planes) +
           (planes == 1 ? " plane" : " planes");
}

}  // namespace

PcxHeader ParsePcxHeader(std::span<const uint8_t, PcxHeaderBytes> bytes) {
    PcxHeader h{};
    h.Manufacturer = bytes[0];
    h.Version = bytes[1];
    h.Encoding = bytes[2];
    h.BitsPerPixel = bytes[3];
    h.XMin = Word(bytes, 4);
    h.YMin = Word(bytes, 6);
    h.XMax = Word(bytes, 8);
    h.YMax = Word(bytes, 10);
    h.HorizontalDpi = Word(bytes, 12);
    h.VerticalDpi = Word(bytes, 14);
    for (size_t i = 0; i < 48; ++i) h.ColorMap[i] = bytes[16 + i];
    h.Reserved = bytes[64];
    h.Planes = bytes[65];
    h.BytesPerLine = Word(bytes, 66);
    h.PaletteInfo = Word(bytes, 68);
    h.ScreenWidth = Word(bytes, 70);
    h.ScreenHeight = Word(bytes, 72);
    for (size_t i = 0; i < 54; ++i) h.Filler[i] = bytes[74 + i];
    return h;
}

namespace {

PcxReadResult ReadOrCheckPcx(std::span<const uint8_t> bytes, bool buildPicture) {
    PcxReadResult result;
    if (bytes.empty()) {
        result.Error = "the file is empty";
        return result;
    }
    if (bytes[0] != PcxManufacturer) {
        result.Error = "not a PCX picture";
        return result;
    }
    if (bytes.size() < PcxHeaderBytes) {
        result.Error =
            "too short for a PCX picture (" + std::to_string(bytes.size()) + " bytes; its header alone is 128)";
        return result;
    }
    const PcxHeader h = ParsePcxHeader(bytes.first<PcxHeaderBytes>());
    result.Header = h;
    if (h.Version > 5 || h.Version == 1) {
        result.Error = "a PCX of unknown version " + std::to_string(h.Version) + "; " + UsableSheet;
        return result;
    }
    if (h.BitsPerPixel != 1 || h.Planes != PlaneCount) {
        result.Error = Describe(h.BitsPerPixel, h.Planes) + "; " + UsableSheet;
        return result;
    }
    if (h.Encoding != 1) {
        result.Error =
            "a PCX whose data is not run-length encoded (encoding " + std::to_string(h.Encoding) + "); " + UsableSheet;
        return result;
    }
    if (h.XMax < h.XMin || h.YMax < h.YMin) {
        result.Error = "a PCX whose picture window (" + std::to_string(h.XMin) + "," + std::to_string(h.YMin) + ")-(" +
                       std::to_string(h.XMax) + "," + std::to_string(h.YMax) + ") is empty";
        return result;
    }
    const int width = h.XMax - h.XMin + 1;
    const int height = h.YMax - h.YMin + 1;
    if (width > MaxSheetWidth || height > MaxSheetHeight) {
        result.Error = SheetTooLarge(width, height);
        return result;
    }
    const size_t bytesPerLine = h.BytesPerLine;
    if (bytesPerLine < static_cast<size_t>(width + 7) / 8) {
        result.Error = "a PCX whose lines (" + std::to_string(bytesPerLine) + (bytesPerLine == 1 ? " byte" : " bytes") +
                       " a plane) are too short for its width of " + std::to_string(width) + " pixels";
        return result;
    }

    // Decoded bytes follow one another scan line by scan line, each holding
    // planes 0 to 3 of bytesPerLine bytes; a run may cross a plane row or a
    // scan line. A count with no byte after it, as at the end of the data,
    // stores nothing.
    const size_t lineBytes = bytesPerLine * PlaneCount;
    const size_t needed = lineBytes * static_cast<size_t>(height);
    // Grown as the data decodes: a header may promise far more than the
    // file holds.
    std::vector<uint8_t> planes;
    size_t decoded = 0;
    size_t beyond = 0;
    for (size_t at = PcxHeaderBytes; at < bytes.size();) {
        uint8_t value = bytes[at++];
        size_t count = 1;
        if (value >= RunFlag) {
            if (at == bytes.size()) break;
            count = value & RunCountBits;
            value = bytes[at++];
        }
        size_t fits = std::min(count, needed - decoded);
        if (buildPicture) planes.insert(planes.end(), fits, value);
        decoded += fits;
        beyond += count - fits;
    }
    if (decoded < needed) {
        size_t lines = decoded / lineBytes;
        result.Error = "the picture data ends after " + std::to_string(lines) + " of its " + std::to_string(height) +
                       " scan lines: the file is cut short; save the sheet again";
        return result;
    }
    result.BytesBeyondPicture = beyond;
    if (!buildPicture) return result;

    Sheet& sheet = result.Picture;
    sheet.Width = width;
    sheet.Height = height;
    sheet.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < 16; ++i)
        sheet.Palette[i] = Rgb{h.ColorMap[3 * i], h.ColorMap[3 * i + 1], h.ColorMap[3 * i + 2]};
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t* line = planes.data() + y * lineBytes;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            const auto bit = static_cast<unsigned>(7 - x % 8);
            uint8_t color = 0;
            for (size_t k = 0; k < PlaneCount; ++k)
                color = static_cast<uint8_t>(color | ((line[k * bytesPerLine + x / 8] >> bit) & 1) << k);
            sheet.Pixels[y * static_cast<size_t>(width) + x] = color;
        }
    }
    return result;
}

}  // namespace

PcxReadResult ReadPcx(std::span<const uint8_t> bytes) { return ReadOrCheckPcx(bytes, true); }

PcxReadResult CheckPcx(std::span<const uint8_t> bytes) { return ReadOrCheckPcx(bytes, false); }

std::array<std::array<uint8_t, 3>, 16> VgaColorRegisters(const Palette16& palette) {
    std::array<std::array<uint8_t, 3>, 16> registers{};
    for (size_t i = 0; i < 16; ++i)
        registers[i] = {static_cast<uint8_t>(palette[i].R >> 2), static_cast<uint8_t>(palette[i].G >> 2),
                        static_cast<uint8_t>(palette[i].B >> 2)};
    return registers;
}

Result<std::vector<uint8_t>> WritePcx16(const Sheet& sheet) {
    using R = Result<std::vector<uint8_t>>;
    if (sheet.Width < 1 || sheet.Height < 1 || sheet.Width > 0xFFFF || sheet.Height > 0xFFFF)
        return R::Failure("a PCX picture cannot be " + std::to_string(sheet.Width) + "x" +
                          std::to_string(sheet.Height) + " pixels");
    const auto width = static_cast<size_t>(sheet.Width);
    const auto height = static_cast<size_t>(sheet.Height);
    if (sheet.Pixels.size() != width * height) return R::Failure("the sheet's pixels do not fill its size");
    // Even, as the format asks; the bits past the width stay 0.
    const size_t bytesPerLine = ((width + 7) / 8 + 1) / 2 * 2;

    std::vector<uint8_t> out(PcxHeaderBytes, 0);
    out[0] = PcxManufacturer;
    out[1] = 5;  // version 5: with a colour map
    out[2] = 1;  // run-length encoding
    out[3] = 1;  // bits per pixel per plane
    PutWord(out, 8, static_cast<unsigned>(width - 1));
    PutWord(out, 10, static_cast<unsigned>(height - 1));
    PutWord(out, 12, 72);
    PutWord(out, 14, 72);
    for (size_t i = 0; i < 16; ++i) {
        out[16 + 3 * i] = sheet.Palette[i].R;
        out[17 + 3 * i] = sheet.Palette[i].G;
        out[18 + 3 * i] = sheet.Palette[i].B;
    }
    out[65] = PlaneCount;
    PutWord(out, 66, static_cast<unsigned>(bytesPerLine));
    PutWord(out, 68, 1);  // colour palette
    PutWord(out, 70, 640);
    PutWord(out, 72, 480);

    std::vector<uint8_t> row(bytesPerLine);
    for (size_t y = 0; y < height; ++y) {
        for (size_t k = 0; k < PlaneCount; ++k) {
            std::fill(row.begin(), row.end(), 0);
            for (size_t x = 0; x < width; ++x) {
                uint8_t color = sheet.Pixels[y * width + x];
                if (color > 15)
                    return R::Failure("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") has colour number " +
                                      std::to_string(color) + "; a sheet has colours 0-15");
                if (color >> k & 1) row[x / 8] = static_cast<uint8_t>(row[x / 8] | 0x80 >> (x % 8));
            }
            // Runs stay within the plane row, as most readers expect.
            for (size_t i = 0; i < bytesPerLine;) {
                size_t run = 1;
                while (i + run < bytesPerLine && run < MaxRun && row[i + run] == row[i]) ++run;
                if (run > 1 || row[i] >= RunFlag) out.push_back(static_cast<uint8_t>(RunFlag | run));
                out.push_back(row[i]);
                i += run;
            }
        }
    }
    return R::Success(std::move(out));
}

}  // namespace formats
