#include "program/conversion/png_loader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"

std::string ReadPngSheetFile(const std::string& name, formats::Sheet& sheet) {
    DosFile file;
    if (OpenExisting(name.substr(0, 255), file) != 0) return "cannot be opened";
    int32_t size = FileSize(file);
    if (size > MaxPngFileBytes) {
        CloseFile(file);
        return "too large for a sprite sheet (" + std::to_string(size) + " bytes)";
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size < 0 ? 0 : size));
    BlockRead(file, bytes.data(), bytes.size());
    CloseFile(file);
    formats::Result<formats::Sheet> read = formats::ReadPngSheet(bytes);
    if (!read) return read.Error;
    sheet = std::move(read.Value);
    return "";
}

void PaintSheet(const formats::Sheet& sheet) {
    LoadColorRegisters(sheet.Palette);
    // Row by row, each plane's bytes made eight pixels at a time from the
    // row and stored as one string: the planes, the map mask and the change
    // count end as byte-by-byte stores, plane after plane, leave them.
    PortOut(SequencerIndexPort, MapMaskIndex);
    // A sheet is at most 640 pixels wide (formats' check): a row of the screen.
    const int bytesPerRow = std::min((sheet.Width + 7) / 8, 80);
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
                // Bit `plane` of each byte gathered into one byte, pixel 0 in its high bit.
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
