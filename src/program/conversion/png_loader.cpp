#include "program/conversion/png_loader.h"

#include <cstdint>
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
    PortOut(SequencerIndexPort, MapMaskIndex);
    const int bytesPerRow = (sheet.Width + 7) / 8;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        PortOut(SequencerDataPort, static_cast<uint8_t>(1 << plane));
        for (int y = 0; y < sheet.Height; ++y) {
            for (int column = 0; column < bytesPerRow; ++column) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    int x = column * 8 + bit;
                    if (x < sheet.Width && (sheet.At(x, y) >> plane & 1)) byte |= static_cast<uint8_t>(0x80 >> bit);
                }
                VideoStore(static_cast<uint16_t>(y * 80 + column), byte);
            }
        }
    }
}
