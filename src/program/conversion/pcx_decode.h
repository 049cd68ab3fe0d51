// The PCX picture format: its 128-byte header, and the run-length decoder
// that stores the decoded bytes into plane memory, plane line by plane line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int PcxHeaderSize = 128;

// The header as it lies in the file. Only the colour map and the bytes per
// line are used: the rest is trusted, not checked.
struct PcxFileHeader {
    uint8_t Manufacturer;  // 0Ah
    uint8_t Version;
    uint8_t Encoding;  // 1: run-length
    uint8_t BitsPerPixel;
    uint8_t Window[8];  // left, top, right, bottom: 16-bit little-endian
    uint8_t Resolution[4];
    uint8_t ColorMap[48];  // 16 entries of red, green, blue
    uint8_t Reserved;
    uint8_t PlaneCount;
    uint8_t BytesPerLine[2];  // of one plane of one scan line; 16-bit little-endian, signed
    uint8_t PaletteInfo[2];
    uint8_t Filler[58];
};
static_assert(sizeof(PcxFileHeader) == PcxHeaderSize);
static_assert(offsetof(PcxFileHeader, ColorMap) == 16);
static_assert(offsetof(PcxFileHeader, BytesPerLine) == 66);

PcxFileHeader ReadPcxHeader(std::span<const uint8_t, PcxHeaderSize> bytes);
int16_t PcxBytesPerLine(const PcxFileHeader& header);

// Where decoding stands between the blocks of one picture. Decoded bytes go
// to plane memory at row * 80 + index of the plane in PlaneMask: a plane line
// ends after BytesPerLine bytes (after every byte when that is 0 or less),
// then the next plane follows, after plane 3 the next row. The move to the
// next line is made before a store, so after the last byte the mask and
// index stay where that byte left them.
inline constexpr int PcxStageSize = 2048;
inline constexpr int PcxCopyPiece = 16;
struct PcxDecoder {
    int16_t BytesPerLine;
    uint16_t Row;
    int16_t Index;
    uint8_t PlaneMask;
    // A count byte that ended the last block waits for its value; -1 when
    // none does. One that ends the data stores nothing.
    int16_t PendingCount;
    // The fast path's bytes on their way to plane memory; empty between calls.
    int Staged;
    bool Declined;
    uint8_t Stage[PcxStageSize + PcxCopyPiece];
};

// Selects the map mask register and writes plane mask 1 to it.
void StartPcxDecode(PcxDecoder& decoder, int16_t bytesPerLine);

// The reference: one byte at a time, the map mask written before every store.
void DecodePcxPlain(PcxDecoder& decoder, std::span<const uint8_t> bytes);

// The same stores, plane memory and final map mask, made faster: short
// stretches are found word-wide and the bytes reach plane memory as string
// stores. Every byte of the block is stored when it returns.
void DecodePcx(PcxDecoder& decoder, std::span<const uint8_t> bytes);
