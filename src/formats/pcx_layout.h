// The PCX file's layout, written once for every reader and writer of it: the
// command line's checking reader and its writer (pcx_image), and the
// program's loader, which paints the same bytes into plane memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/types.h"

namespace formats {

// The 128-byte header; its words are little-endian.
inline constexpr size_t PcxHeaderBytes = 128;
inline constexpr size_t PcxManufacturerAt = 0;
inline constexpr size_t PcxVersionAt = 1;
inline constexpr size_t PcxEncodingAt = 2;
inline constexpr size_t PcxBitsPerPixelAt = 3;
inline constexpr size_t PcxWindowAt = 4;  // XMin, YMin, XMax, YMax
inline constexpr size_t PcxDpiAt = 12;    // horizontal, vertical
inline constexpr size_t PcxColorMapAt = 16;
inline constexpr size_t PcxColorMapBytes = 48;
inline constexpr size_t PcxReservedAt = 64;
inline constexpr size_t PcxPlanesAt = 65;
inline constexpr size_t PcxBytesPerLineAt = 66;
inline constexpr size_t PcxPaletteInfoAt = 68;
inline constexpr size_t PcxScreenSizeAt = 70;  // width, height
inline constexpr size_t PcxFillerAt = 74;
inline constexpr size_t PcxFillerBytes = PcxHeaderBytes - PcxFillerAt;

inline constexpr uint8_t PcxManufacturer = 0x0A;

// The header's fields.
struct PcxHeader {
    uint8_t Manufacturer;             // 0Ah
    uint8_t Version;                  // 0, 2, 3, 4 or 5
    uint8_t Encoding;                 // 1: run-length
    uint8_t BitsPerPixel;             // per plane
    uint16_t XMin, YMin, XMax, YMax;  // the picture's window, inclusive
    uint16_t HorizontalDpi, VerticalDpi;
    uint8_t ColorMap[PcxColorMapBytes];  // 16 entries of red, green, blue
    uint8_t Reserved;
    uint8_t Planes;
    // Of one plane of one scan line. The program's loader reads it as a
    // signed word: 0 or less ends a plane line after every byte.
    uint16_t BytesPerLine;
    uint16_t PaletteInfo;  // 1 colour, 2 grey
    uint16_t ScreenWidth, ScreenHeight;
    uint8_t Filler[PcxFillerBytes];
};

// Reads the header fields from the first 128 bytes (which must be there).
PcxHeader ParsePcxHeader(std::span<const uint8_t, PcxHeaderBytes> bytes);

// The header's colour map as 16 colours.
Palette16 PcxPalette(const PcxHeader& header);

// The data's run-length coding: a byte with both top bits set counts the
// byte after it (0 to 63 times); any other byte stands for itself.
inline constexpr uint8_t PcxRunMarker = 0xC0;
inline constexpr uint8_t PcxRunCountBits = 0x3F;
inline constexpr int PcxLongestRun = 63;

struct PcxRun {
    uint8_t Value;
    uint8_t Count;  // 0 to 63
    // False when a count byte is the last byte: its value is not there yet
    // (the next block of the data, or nothing at the end).
    bool Complete;
};

// The run that starts at data[at], at < size; at is moved past it. Reads
// nothing at or beyond size.
inline PcxRun NextPcxRun(const uint8_t* data, size_t size, size_t& at) {
    const uint8_t byte = data[at++];
    if (byte < PcxRunMarker) return PcxRun{byte, 1, true};
    const auto count = static_cast<uint8_t>(byte & PcxRunCountBits);
    if (at == size) return PcxRun{0, count, false};
    return PcxRun{data[at++], count, true};
}

// Appends count (1 to 63) copies of value, coded as writers code them: a
// single byte below C0h stands for itself, anything else is a counted run.
void AppendPcxRun(std::vector<uint8_t>& out, uint8_t value, int count);

}  // namespace formats
