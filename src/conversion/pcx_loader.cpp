#include "conversion/pcx_loader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/runtime/console.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/machine/vga.h"

namespace {

constexpr int PlaneRowStride = 80;
constexpr int ColorMapOffset = 16;
constexpr int BytesPerLineOffset = 66;
constexpr uint8_t CountFlag = 0xC0;
constexpr uint8_t CountBits = 0x3F;

// File bytes the word-wide path looks at in one go, and the decoded bytes
// staged before they go to plane memory.
// Short copies move whole 16-byte pieces, so they read and write up to that
// much more behind what they need.
constexpr int CopyPiece = 16;
constexpr int ChunkSize = 64;
constexpr int StageSize = 2048;
// The longest run the word-wide path takes, and so the most bytes it makes
// of one chunk: a run for every two file bytes.
constexpr int MaxShortRun = CopyPiece;
constexpr int MaxChunkOutput = ChunkSize / 2 * MaxShortRun;

// The byte reader of one LoadPcx call: from the file, or from memory for
// LoadPcxBytes.
struct PcxReaderState {
    DosFile File;
    const uint8_t* Memory;  // the whole file when painting from memory
    size_t MemorySize;
    size_t MemoryAt;
    uint8_t* Buffer;
    int32_t Remaining;  // data bytes not yet loaded; the last block's length once it is in
    bool LastBlock;
};
PcxReaderState Reader{};

// Where decoding stands in the read buffer. LoadPcx keeps it and the painter
// in locals: module state would be loaded and stored again around every
// byte, since a store into plane memory may change any global as far as the
// compiler knows.
struct PcxCursor {
    int32_t Position;      // next buffer byte to hand out
    int32_t End;           // buffer bytes that hold data
    int32_t WordWideFrom;  // where the word-wide path may be tried again
};

// Decoded bytes are staged and reach plane memory as string stores, one per
// plane line they cover, when the stage fills, before the next block is read
// and when the data ends. Nothing looks at the planes in between (the loader
// neither waits nor presents), and a read that fails finds every earlier
// byte stored, so the planes end exactly as byte-by-byte stores leave them.
struct PcxPainter {
    uint16_t Row;
    int16_t Index;  // next byte of the plane line
    uint8_t PlaneMask;
    int16_t BytesPerLine;
    int Staged;
};

// A read of exactly count bytes, or the error stop as a short file read.
void ReadExactly(void* buffer, size_t count) {
    if (Reader.Memory == nullptr) {
        BlockRead(Reader.File, buffer, count);
        return;
    }
    size_t left = Reader.MemorySize - Reader.MemoryAt;
    if (count > left)
        RunError(DiskReadError,
                 "the picture ended after " + std::to_string(left) + " of " + std::to_string(count) + " bytes");
    if (count > 0) std::memcpy(buffer, Reader.Memory + Reader.MemoryAt, count);
    Reader.MemoryAt += count;
}

// Loads the next block; gives the number of its bytes.
int32_t LoadStep() {
    if (Reader.Remaining > PcxBufferSize) {
        ReadExactly(Reader.Buffer, PcxBufferSize);
        Reader.Remaining -= PcxBufferSize;
        return PcxBufferSize;
    }
    // A size below the header (a device, or a file cut meanwhile) leaves
    // nothing to read rather than a negative length.
    if (Reader.Remaining < 0) Reader.Remaining = 0;
    ReadExactly(Reader.Buffer, static_cast<size_t>(Reader.Remaining));
    Reader.LastBlock = true;
    return Reader.Remaining;
}

// Puts the staged bytes where byte-by-byte stores would: a plane line ends
// after BytesPerLine bytes (after every byte when that is 0 or less), then
// the next plane follows, after plane 3 the next row.
void StoreStaged(PcxPainter& painter, const uint8_t* stage) {
    const uint8_t* bytes = stage;
    int left = painter.Staged;
    while (left > 0) {
        if (painter.Index >= painter.BytesPerLine) {
            painter.PlaneMask = static_cast<uint8_t>(painter.PlaneMask * 2);
            if (painter.PlaneMask == 16) {
                ++painter.Row;
                painter.PlaneMask = 1;
            }
            painter.Index = 0;
            // The mask changes only here, so it is written only here: it
            // holds the line's plane at every store all the same.
            PortOut(SequencerDataPort, painter.PlaneMask);
        }
        int count = std::min(left, std::max(painter.BytesPerLine - painter.Index, 1));
        // Rows from 480 on are kept in the plane memory below the screen: the
        // 16-bit offset wraps inside the 64 KiB planes, so no store needs a
        // bounds test.
        VideoStoreString(static_cast<uint16_t>(painter.Row * PlaneRowStride + painter.Index), bytes, count);
        painter.Index = static_cast<int16_t>(painter.Index + count);
        bytes += count;
        left -= count;
    }
    painter.Staged = 0;
}

// Moves the cursor on to the next block once this one is used up.
inline void RefillWhenDrained(PcxCursor& cursor, PcxPainter& painter, const uint8_t* stage) {
    if (cursor.Position != cursor.End || Reader.LastBlock) return;
    StoreStaged(painter, stage);
    cursor.End = LoadStep();
    cursor.Position = 0;
    cursor.WordWideFrom = 0;
}

bool DataRemains(const PcxCursor& cursor) { return cursor.Position < cursor.End; }

inline uint8_t NextPcxByte(const uint8_t* buffer, PcxCursor& cursor, PcxPainter& painter, const uint8_t* stage) {
    uint8_t value = buffer[cursor.Position];
    ++cursor.Position;
    RefillWhenDrained(cursor, painter, stage);
    return value;
}

// count bytes (at most ChunkSize), in whole pieces: up to CopyPiece bytes
// behind either end are read or written too. The first piece goes whatever
// the count, so that the usual short stretch takes no branch.
inline void CopyShort(uint8_t* to, const uint8_t* from, int count) {
    std::memcpy(to, from, CopyPiece);
    for (int i = CopyPiece; i < count; i += CopyPiece) std::memcpy(to + i, from + i, CopyPiece);
}

// CopyPiece copies of value.
inline void FillShort(uint8_t* to, uint8_t value) {
    uint64_t eight = value * 0x0101010101010101ULL;
    std::memcpy(to, &eight, 8);
    std::memcpy(to + 8, &eight, 8);
}

// Bit j of counts for byte j of the chunk at in when it is a count byte
// (C0h and more), of shortRuns when it is one of a run the word-wide path
// takes (C0h to C0h + MaxShortRun), of runsOfOne when it is C1h.
inline void ClassifyChunk(const uint8_t* in, uint64_t& counts, uint64_t& shortRuns, uint64_t& runsOfOne) {
    counts = 0;
    shortRuns = 0;
    runsOfOne = 0;
#if defined(__SSE2__)
    const __m128i countFlag = _mm_set1_epi8(static_cast<char>(CountFlag));
    const __m128i longest = _mm_set1_epi8(MaxShortRun);
    const __m128i one = _mm_set1_epi8(1);
    for (int k = 0; k < ChunkSize / 16; ++k) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * k));
        // Bits 7 and 6 both set; a 16-bit shift moves bit 6 to bit 7 within
        // each byte.
        auto high = static_cast<uint16_t>(_mm_movemask_epi8(_mm_and_si128(bytes, _mm_slli_epi16(bytes, 1))));
        __m128i over = _mm_sub_epi8(bytes, countFlag);  // the count, for count bytes
        auto small = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(over, longest), over)));
        auto single = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, one)));
        counts |= uint64_t{high} << (16 * k);
        shortRuns |= uint64_t{static_cast<uint16_t>(high & small)} << (16 * k);
        runsOfOne |= uint64_t{static_cast<uint16_t>(high & single)} << (16 * k);
    }
#else
    for (int j = 0; j < ChunkSize; ++j) {
        counts |= uint64_t{in[j] >= CountFlag} << j;
        shortRuns |= uint64_t{in[j] >= CountFlag && (in[j] & CountBits) <= MaxShortRun} << j;
        runsOfOne |= uint64_t{in[j] == CountFlag + 1} << j;
    }
#endif
}

// A picture of many short stretches (noise, dithering) makes a byte-by-byte
// decoder mispredict the count test every few bytes. Which bytes of a chunk
// are count bytes follows from bit operations over all 64 at once instead,
// and the decoded bytes are the literal stretches between them and the runs
// they stand for. Takes up to ChunkSize bytes from in, which starts a token,
// (and the CopyPiece bytes after it are there to read) and puts the decoded
// bytes into out (up to MaxChunkOutput of them, and up to CopyPiece bytes
// behind those are written too); gives the file bytes taken. It stops before a run longer than MaxShortRun and before a count
// byte whose value lies beyond the chunk: the byte-by-byte decoder takes
// over there.
int DecodeShortRuns(const uint8_t* in, uint8_t* out, int& produced) {
    uint64_t counts, shortRuns, runsOfOne;
    ClassifyChunk(in, counts, shortRuns, runsOfOne);
    // A count byte makes the next byte its value, whatever that byte is; so
    // in a row of bytes of C0h and more, every second one is a value. The
    // values are the odd-numbered members of each such row, found with one
    // carry-propagating addition over the whole word.
    constexpr uint64_t EvenBits = 0x5555555555555555ULL;
    uint64_t follows = counts << 1;
    uint64_t oddStarts = counts & ~EvenBits & ~follows;
    uint64_t evenStartSums = oddStarts + counts;
    uint64_t values = (EvenBits ^ (evenStartSums << 1)) & follows;
    uint64_t tokens = counts & ~values;  // the count bytes that start a run

    uint64_t stops = (tokens & ~shortRuns) | (tokens & (uint64_t{1} << (ChunkSize - 1)));
    int taken = stops == 0 ? ChunkSize : std::countr_zero(stops);
    uint64_t within = taken == ChunkSize ? ~uint64_t{0} : (uint64_t{1} << taken) - 1;
    int n = 0, from = 0;
    if ((tokens & within & ~runsOfOne) == 0) {
        // Runs of one only (how writers code single bytes of C0h and more):
        // the decoded bytes are the file bytes less the count bytes.
        for (uint64_t runs = tokens & within; runs != 0; runs &= runs - 1) {
            int at = std::countr_zero(runs);
            CopyShort(out + n, in + from, at - from);
            n += at - from;
            from = at + 1;
        }
        CopyShort(out + n, in + from, taken - from);
        produced = n + taken - from;
        return taken;
    }
    for (uint64_t runs = tokens & within; runs != 0; runs &= runs - 1) {
        int at = std::countr_zero(runs);
        CopyShort(out + n, in + from, at - from);
        n += at - from;
        FillShort(out + n, in[at + 1]);
        n += in[at] & CountBits;
        from = at + 2;
    }
    CopyShort(out + n, in + from, taken - from);
    produced = n + taken - from;
    return taken;
}

}  // namespace

namespace {

// From the header read on, with Reader.Remaining the size of the file.
void PaintPcx() {
    uint8_t header[PcxHeaderSize];
    ReadExactly(header, PcxHeaderSize);
    Reader.Remaining -= PcxHeaderSize;

    PortOut(DacWriteIndexPort, 0);
    for (int i = 0; i < 16; ++i) {
        SetPalette(i, i);
        for (int component = 0; component < 3; ++component)
            PortOut(DacDataPort, static_cast<uint8_t>(header[ColorMapOffset + 3 * i + component] >> 2));
    }

    auto bytesPerLine = static_cast<int16_t>(header[BytesPerLineOffset] | (header[BytesPerLineOffset + 1] << 8));
    PcxPainter painter{0, 0, 1, bytesPerLine, 0};
    uint8_t stage[StageSize + CopyPiece];
    PortOut(SequencerIndexPort, MapMaskIndex);
    PortOut(SequencerDataPort, painter.PlaneMask);

    Reader.Buffer = static_cast<uint8_t*>(HeapAllocate(PcxBufferSize));
    Reader.LastBlock = false;
    const uint8_t* buffer = Reader.Buffer;
    PcxCursor cursor{0, LoadStep(), 0};
    // Whether the word-wide path's last try took nothing.
    bool declined = false;

    while (DataRemains(cursor)) {
        // Room for a whole chunk's bytes, or for the longest run.
        if (painter.Staged > StageSize - MaxChunkOutput) StoreStaged(painter, stage);
        if (cursor.Position >= cursor.WordWideFrom && cursor.End - cursor.Position >= ChunkSize + CopyPiece) {
            int produced = 0;
            int taken = DecodeShortRuns(buffer + cursor.Position, stage + painter.Staged, produced);
            if (taken > 0) {
                cursor.Position += taken;
                painter.Staged += produced;
                declined = false;
                RefillWhenDrained(cursor, painter, stage);
                continue;
            }
            // The chunk starts with another run, which goes byte by byte;
            // twice in a row, and the next chunk's length of the file goes
            // byte by byte too, as it seems to hold mostly such runs.
            if (declined) cursor.WordWideFrom = cursor.Position + ChunkSize;
            declined = true;
        }
        uint8_t value = NextPcxByte(buffer, cursor, painter, stage);
        int count = 1;
        if (value >= CountFlag) {
            // A count byte that ends the data has no value to repeat: it
            // stores nothing.
            if (!DataRemains(cursor)) break;
            count = value & CountBits;
            value = NextPcxByte(buffer, cursor, painter, stage);
        }
        if (count == 1) {
            stage[painter.Staged++] = value;
        } else {
            std::memset(stage + painter.Staged, value, static_cast<size_t>(count));
            painter.Staged += count;
        }
    }
    StoreStaged(painter, stage);

    HeapRelease(Reader.Buffer);
    Reader.Buffer = nullptr;
}

}  // namespace

void LoadPcx(const std::string& name) {
    // Strings hold at most 255 characters.
    if (OpenExisting(name.substr(0, 255), Reader.File) != 0) {
        ConsoleWrite("\a\r\n");
        return;
    }
    Reader.Remaining = FileSize(Reader.File);
    PaintPcx();
    CloseFile(Reader.File);
}

void LoadPcxBytes(std::span<const uint8_t> file) {
    Reader.Memory = file.data();
    Reader.MemorySize = file.size();
    Reader.MemoryAt = 0;
    // As FileSize gives it.
    Reader.Remaining = file.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(file.size());
    PaintPcx();
    Reader.Memory = nullptr;
}

void ResetPcxLoader() {
    if (Reader.File.Handle >= 0) CloseFile(Reader.File);
    HeapRelease(Reader.Buffer);
    Reader = PcxReaderState{};
}
