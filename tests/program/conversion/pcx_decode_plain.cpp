/*
 * Decodes PCX data one run and one byte at a time, keeping the count of a run cut off at a block's
 * end in the decoder for the next call.
 */
#include "program/conversion/pcx_decode_plain.h"

#include "formats/pcx_layout.h"
#include "pc/machine/vga.h"

namespace {

void StorePlain(PcxDecoder& decoder, uint8_t value, int count) {
    for (; count > 0; --count) {
        if (decoder.Index >= decoder.BytesPerLine) AdvancePcxLine(decoder);
        PortOut(SequencerDataPort, decoder.PlaneMask);
        VideoStore(PcxStoreOffset(decoder), value);
        ++decoder.Index;
    }
}

}  // namespace

void DecodePcxPlain(PcxDecoder& decoder, std::span<const uint8_t> bytes) {
    size_t at = 0;
    // Zero is a real pending count: after C0h the value byte must still be consumed, though it
    // stores nothing.
    if (decoder.PendingCount >= 0 && at < bytes.size()) {
        StorePlain(decoder, bytes[at++], decoder.PendingCount);
        decoder.PendingCount = -1;
    }
    while (at < bytes.size()) {
        const formats::PcxRun run = formats::NextPcxRun(bytes.data(), bytes.size(), at);
        if (!run.Complete) {
            decoder.PendingCount = run.Count;
            break;
        }
        StorePlain(decoder, run.Value, run.Count);
    }
}
