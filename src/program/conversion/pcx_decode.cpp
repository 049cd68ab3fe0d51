#include "program/conversion/pcx_decode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/pcx_layout.h"
#include "pc/machine/vga.h"

namespace {

constexpr uint8_t CountFlag = formats::PcxRunMarker;
constexpr uint8_t CountBits = formats::PcxRunCountBits;

// File bytes the word-wide path looks at in one go. Short copies move whole
// pieces, so they read and write up to PcxCopyPiece bytes behind what they
// need.
constexpr int CopyPiece = PcxCopyPiece;
constexpr int ChunkSize = 64;
// The longest run the word-wide path takes, and so the most bytes it makes
// of one chunk: a run for every two file bytes.
constexpr int MaxShortRun = CopyPiece;
constexpr int MaxChunkOutput = ChunkSize / 2 * MaxShortRun;
static_assert(MaxChunkOutput >= CountBits, "the stage has room for the longest run too");

// Puts the staged bytes where byte-by-byte stores would, one string store
// per plane line they cover. Nothing looks at the planes in between (the
// loader neither waits nor presents), so the planes end exactly as
// byte-by-byte stores leave them.
void StoreStaged(PcxDecoder& decoder) {
    const uint8_t* bytes = decoder.Stage;
    int left = decoder.Staged;
    while (left > 0) {
        if (decoder.Index >= decoder.BytesPerLine) {
            AdvancePcxLine(decoder);
            // The mask changes only here, so it is written only here: it
            // holds the line's plane at every store all the same.
            PortOut(SequencerDataPort, decoder.PlaneMask);
        }
        int count = std::min(left, std::max(decoder.BytesPerLine - decoder.Index, 1));
        VideoStoreString(PcxStoreOffset(decoder), bytes, count);
        decoder.Index = static_cast<int16_t>(decoder.Index + count);
        bytes += count;
        left -= count;
    }
    decoder.Staged = 0;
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
// behind those are written too); gives the file bytes taken. It stops before
// a run longer than MaxShortRun and before a count byte whose value lies
// beyond the chunk: the byte-by-byte path takes over there.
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

void StartPcxDecode(PcxDecoder& decoder, int16_t bytesPerLine) {
    decoder.BytesPerLine = bytesPerLine;
    decoder.Row = 0;
    decoder.Index = 0;
    decoder.PlaneMask = 1;
    decoder.PendingCount = -1;
    decoder.Staged = 0;
    decoder.Declined = false;
    PortOut(SequencerIndexPort, MapMaskIndex);
    PortOut(SequencerDataPort, decoder.PlaneMask);
}

void DecodePcx(PcxDecoder& decoder, std::span<const uint8_t> bytes) {
    const uint8_t* in = bytes.data();
    const size_t end = bytes.size();
    size_t at = 0;
    // The hot state in locals: every byte stored into the stage may alias
    // any field as far as the compiler knows, which would reload them
    // around each store.
    uint8_t* const stage = decoder.Stage;
    int staged = decoder.Staged;
    bool declined = decoder.Declined;
    // Where the word-wide path may be tried again.
    size_t wordWideFrom = 0;
    auto stageRun = [&](uint8_t value, int count) {
        if (count == 1) {
            stage[staged++] = value;
        } else {
            std::memset(stage + staged, value, static_cast<size_t>(count));
            staged += count;
        }
    };
    if (decoder.PendingCount >= 0 && at < end) {
        stageRun(in[at++], decoder.PendingCount);
        decoder.PendingCount = -1;
    }
    while (at < end) {
        // Room for a whole chunk's bytes, or for the longest run.
        if (staged > PcxStageSize - MaxChunkOutput) {
            decoder.Staged = staged;
            StoreStaged(decoder);
            staged = 0;
        }
        if (at >= wordWideFrom && end - at >= size_t{ChunkSize + CopyPiece}) {
            int produced = 0;
            int taken = DecodeShortRuns(in + at, stage + staged, produced);
            if (taken > 0) {
                at += taken;
                staged += produced;
                declined = false;
                continue;
            }
            // The chunk starts with another run, which goes byte by byte;
            // twice in a row, and the next chunk's length of the file goes
            // byte by byte too, as it seems to hold mostly such runs.
            if (declined) wordWideFrom = at + ChunkSize;
            declined = true;
        }
        const formats::PcxRun run = formats::NextPcxRun(in, end, at);
        if (!run.Complete) {
            decoder.PendingCount = run.Count;
            break;
        }
        stageRun(run.Value, run.Count);
    }
    decoder.Declined = declined;
    decoder.Staged = staged;
    StoreStaged(decoder);
}
