/*
 * Unpacks the PCX header into fields, turns its colour map into a palette and codes single runs,
 * so that reader and writer agree on the layout.
 */
#include "formats/pcx_layout.h"

#include <cstring>

#include "formats/little_endian.h"

namespace formats {

// The span's fixed size leaves no length to test. Values are copied as stored, and judging them is
// the caller's part.
PcxHeader ParsePcxHeader(std::span<const uint8_t, PcxHeaderBytes> bytes) {
    const uint8_t* b = bytes.data();
    PcxHeader h{};
    h.Manufacturer = b[PcxManufacturerAt];
    h.Version = b[PcxVersionAt];
    h.Encoding = b[PcxEncodingAt];
    h.BitsPerPixel = b[PcxBitsPerPixelAt];
    h.XMin = ReadLittleEndian16(b + PcxWindowAt);
    h.YMin = ReadLittleEndian16(b + PcxWindowAt + 2);
    h.XMax = ReadLittleEndian16(b + PcxWindowAt + 4);
    h.YMax = ReadLittleEndian16(b + PcxWindowAt + 6);
    h.HorizontalDpi = ReadLittleEndian16(b + PcxDpiAt);
    h.VerticalDpi = ReadLittleEndian16(b + PcxDpiAt + 2);
    std::memcpy(h.ColorMap, b + PcxColorMapAt, PcxColorMapBytes);
    h.Reserved = b[PcxReservedAt];
    h.Planes = b[PcxPlanesAt];
    h.BytesPerLine = ReadLittleEndian16(b + PcxBytesPerLineAt);
    h.PaletteInfo = ReadLittleEndian16(b + PcxPaletteInfoAt);
    h.ScreenWidth = ReadLittleEndian16(b + PcxScreenSizeAt);
    h.ScreenHeight = ReadLittleEndian16(b + PcxScreenSizeAt + 2);
    std::memcpy(h.Filler, b + PcxFillerAt, PcxFillerBytes);
    return h;
}

Palette16 PcxPalette(const PcxHeader& header) {
    Palette16 palette{};
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = Rgb{header.ColorMap[3 * i], header.ColorMap[3 * i + 1], header.ColorMap[3 * i + 2]};
    return palette;
}

// One 41h is written as 41, one C5h as C1 C5, five 41h as C5 41. The count must stay within 63: 64
// would merge into the marker bits and read back as 0.
void AppendPcxRun(std::vector<uint8_t>& out, uint8_t value, int count) {
    if (count > 1 || value >= PcxRunMarker) out.push_back(static_cast<uint8_t>(PcxRunMarker | count));
    out.push_back(value);
}

}  // namespace formats
