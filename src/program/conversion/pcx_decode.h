// The run-length decoder of the PCX loader, which stores the decoded bytes
// into plane memory, plane line by plane line (the file's layout and its
// runs are formats/pcx_layout.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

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

inline constexpr int PcxPlaneRowStride = 80;

// The next plane line when the current one is full.
inline void AdvancePcxLine(PcxDecoder& decoder) {
    decoder.PlaneMask = static_cast<uint8_t>(decoder.PlaneMask * 2);
    if (decoder.PlaneMask == 16) {
        ++decoder.Row;
        decoder.PlaneMask = 1;
    }
    decoder.Index = 0;
}

// Where the next byte goes in plane memory. Rows from 480 on are kept in the
// plane memory below the screen: the 16-bit offset wraps inside the 64 KiB
// planes, so no store needs a bounds test.
inline uint16_t PcxStoreOffset(const PcxDecoder& decoder) {
    return static_cast<uint16_t>(decoder.Row * PcxPlaneRowStride + decoder.Index);
}

// Selects the map mask register and writes plane mask 1 to it.
void StartPcxDecode(PcxDecoder& decoder, int16_t bytesPerLine);

// Decodes a block of the picture data: every byte of the block is stored
// when it returns, each where a decoder writing the map mask before every
// single store would put it, and the map mask is left as that would leave
// it (the tests hold it to such a reference). Short stretches are found
// word-wide and the bytes reach plane memory as string stores.
void DecodePcx(PcxDecoder& decoder, std::span<const uint8_t> bytes);
