// PCX pictures for the command line: a reader that checks what the
// interactive loader takes on trust, and a 16-colour four-plane writer whose
// files the interactive loader paints exactly as this reader reads them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/sheet.h"
#include "formats/types.h"

namespace formats {

// The 128-byte header, little-endian on disk.
struct PcxHeader {
    uint8_t Manufacturer;             // 0Ah
    uint8_t Version;                  // 0, 2, 3, 4 or 5
    uint8_t Encoding;                 // 1: run-length
    uint8_t BitsPerPixel;             // per plane
    uint16_t XMin, YMin, XMax, YMax;  // the picture's window, inclusive
    uint16_t HorizontalDpi, VerticalDpi;
    uint8_t ColorMap[48];  // 16 entries of red, green, blue
    uint8_t Reserved;
    uint8_t Planes;
    uint16_t BytesPerLine;  // of one plane of one scan line
    uint16_t PaletteInfo;   // 1 colour, 2 grey
    uint16_t ScreenWidth, ScreenHeight;
    uint8_t Filler[54];
};
static_assert(sizeof(PcxHeader) == 128, "the PCX header is 128 bytes on disk");

inline constexpr size_t PcxHeaderBytes = 128;

// Reads the header fields from the first 128 bytes (which must be there).
PcxHeader ParsePcxHeader(std::span<const uint8_t, PcxHeaderBytes> bytes);

struct PcxReadResult {
    Sheet Picture;
    PcxHeader Header{};
    std::string Error;  // empty when Picture holds the picture
    // Decoded bytes beyond the picture's last line (a run crossing its end,
    // or data after it). The interactive loader paints them below the
    // picture, so a caller that must match it byte for byte can tell.
    size_t BytesBeyondPicture = 0;
    bool Ok() const { return Error.empty(); }
};

// A 16-colour picture of one bit per pixel in four planes, at most 640x480,
// run-length encoded, whose data reaches its last line. Plane k of a scan
// line gives bit k of a pixel's colour number; the palette is the header's
// colour map. Anything else is refused with a message that says what the
// file is and how to get a usable sheet.
PcxReadResult ReadPcx(std::span<const uint8_t> bytes);

// The same checks and messages without building the picture: the header
// and how far the data reaches. For a caller that paints the file itself.
PcxReadResult CheckPcx(std::span<const uint8_t> bytes);

// The header's colour map as the interactive loader puts it into the VGA
// colour registers: each channel cut to its top 6 bits.
std::array<std::array<uint8_t, 3>, 16> VgaColorRegisters(const Palette16& palette);

// A version-5, run-length encoded, 16-colour four-plane PCX of the sheet,
// its colour map the sheet's palette, bytes per line even.
Result<std::vector<uint8_t>> WritePcx16(const Sheet& sheet);

}  // namespace formats
