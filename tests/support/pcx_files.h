// PCX files for the tests, the fuzz targets and the benchmarks, on the one
// layout of formats/pcx_layout. A well-formed 16-colour sheet is written by
// the product's own writer (formats::WritePcx16): here are sheets and a
// palette chosen so that a swapped plane, a shifted bit or a wrong palette
// entry shows, and plane bytes turned into such a sheet. The rest is for
// the files that writer never makes: headers of any size, bit depth, plane
// count and line length, runs that cross plane rows, counted runs of one.
// Header-only and on the formats library alone, so that bench and fuzz
// include it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/little_endian.h"
#include "formats/pcx_layout.h"
#include "formats/sheet.h"
#include "formats/types.h"

namespace pcx_files {

// Neighbouring pixels differ, and so do neighbouring rows; every colour
// occurs in a sheet of 16 pixels or more.
inline uint8_t PatternColor(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 8) % 16); }

// Entries that all differ, channels with every low bit pattern; entry 0
// holds FFh, 80h and 03h.
inline formats::Palette16 TestPalette() {
    formats::Palette16 p{};
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = formats::Rgb{static_cast<uint8_t>(0x11 * i + 7), static_cast<uint8_t>(0xF0 - 0x0D * i),
                            static_cast<uint8_t>(0x29 * i + 0x40)};
    p[0] = {0xFF, 0x80, 0x03};
    return p;
}

inline formats::Sheet PatternSheet(int width, int height) {
    formats::Sheet sheet;
    sheet.Width = width;
    sheet.Height = height;
    sheet.Palette = TestPalette();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sheet.Pixels.push_back(PatternColor(x, y));
    return sheet;
}

// The sheet whose plane bytes these are: per scan line planes 0 to 3 of
// ceil(width / 8) bytes each, bit 7 the leftmost pixel, plane k bit k of
// its colour. For pictures thought of as plane bytes, through WritePcx16.
inline formats::Sheet SheetOfPlaneLines(int width, int height, const std::vector<uint8_t>& lines,
                                        const formats::Palette16& palette = TestPalette()) {
    const size_t planeBytes = (static_cast<size_t>(width) + 7) / 8;
    formats::Sheet sheet{width, height, {}, palette};
    for (size_t y = 0; y < static_cast<size_t>(height); ++y)
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            uint8_t color = 0;
            for (size_t k = 0; k < 4; ++k) {
                const size_t at = (y * 4 + k) * planeBytes + x / 8;
                const uint8_t byte = at < lines.size() ? lines[at] : 0;
                color = static_cast<uint8_t>(color | ((byte >> (7 - x % 8)) & 1) << k);
            }
            sheet.Pixels.push_back(color);
        }
    return sheet;
}

// A 128-byte header of a run-length encoded picture of the test palette,
// its window (0,0)-(width-1,height-1); by default of 16 colours in four
// planes of one bit, version 5. Every field a reader checks can be set to
// what no writer of this project writes.
inline std::vector<uint8_t> Header(int width, int height, int bytesPerLine, uint8_t bitsPerPixel = 1,
                                   uint8_t planes = 4, uint8_t version = 5) {
    using namespace formats;
    std::vector<uint8_t> h(PcxHeaderBytes, 0);
    h[PcxManufacturerAt] = PcxManufacturer;
    h[PcxVersionAt] = version;
    h[PcxEncodingAt] = 1;
    h[PcxBitsPerPixelAt] = bitsPerPixel;
    WriteLittleEndian16(h.data() + PcxWindowAt + 4, static_cast<uint16_t>(width - 1));
    WriteLittleEndian16(h.data() + PcxWindowAt + 6, static_cast<uint16_t>(height - 1));
    const Palette16 palette = TestPalette();
    for (size_t i = 0; i < palette.size(); ++i) {
        h[PcxColorMapAt + 3 * i] = palette[i].R;
        h[PcxColorMapAt + 3 * i + 1] = palette[i].G;
        h[PcxColorMapAt + 3 * i + 2] = palette[i].B;
    }
    h[PcxPlanesAt] = planes;
    WriteLittleEndian16(h.data() + PcxBytesPerLineAt, static_cast<uint16_t>(bytesPerLine));
    return h;
}

// Decoded bytes as runs of up to 63 that run on across plane rows and scan
// lines (which the format allows and the product's writer never does).
inline std::vector<uint8_t> EncodeAcrossRows(const std::vector<uint8_t>& decoded) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < decoded.size();) {
        size_t run = 1;
        while (i + run < decoded.size() && run < formats::PcxLongestRun && decoded[i + run] == decoded[i]) ++run;
        formats::AppendPcxRun(out, decoded[i], static_cast<int>(run));
        i += run;
    }
    return out;
}

// A counted run even where a writer would put the byte alone: a run of one
// of a byte below C0h, or a run of none.
inline void AppendCountedRun(std::vector<uint8_t>& out, uint8_t value, int count) {
    out.push_back(static_cast<uint8_t>(formats::PcxRunMarker | count));
    out.push_back(value);
}

// The decoded bytes of a picture: per scan line planes 0-3 of bytesPerLine
// bytes, runs of equal bytes that cross the rows' ends.
inline std::vector<uint8_t> RunnyPlaneBytes(int height, int bytesPerLine) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < height * 4 * bytesPerLine; ++i) bytes.push_back(static_cast<uint8_t>(0x35 * (i / 5) + 0xC1));
    return bytes;
}

}  // namespace pcx_files
