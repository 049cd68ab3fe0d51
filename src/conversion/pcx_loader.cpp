#include "conversion/pcx_loader.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/runtime.h"
#include "platform/vga.h"

namespace {

constexpr int PlaneRowStride = 80;
constexpr int ColorMapOffset = 16;
constexpr int BytesPerLineOffset = 66;
constexpr uint8_t CountFlag = 0xC0;
constexpr uint8_t CountBits = 0x3F;

// The byte reader of one LoadPcx call.
struct PcxReaderState {
    DosFile File;
    uint8_t* Buffer;
    uint16_t Position;  // next buffer byte to hand out
    int32_t Remaining;  // data bytes not yet loaded; the last block's length once it is in
    bool LastBlock;
};
PcxReaderState Reader{};

void LoadStep() {
    if (Reader.Remaining > PcxBufferSize) {
        BlockRead(Reader.File, Reader.Buffer, PcxBufferSize);
        Reader.Remaining -= PcxBufferSize;
    } else {
        // A size below the header (a device, or a file cut meanwhile) leaves
        // nothing to read rather than a negative length.
        if (Reader.Remaining < 0) Reader.Remaining = 0;
        BlockRead(Reader.File, Reader.Buffer, static_cast<size_t>(Reader.Remaining));
        Reader.LastBlock = true;
    }
    Reader.Position = 0;
}

bool DataRemains() { return !(Reader.LastBlock && Reader.Position >= Reader.Remaining); }

void NextPcxByte(uint8_t& value) {
    value = Reader.Buffer[Reader.Position];
    ++Reader.Position;
    if (Reader.Position == PcxBufferSize && !Reader.LastBlock) LoadStep();
}

}  // namespace

void LoadPcx(const std::string& name) {
    // Strings hold at most 255 characters.
    if (OpenExisting(name.substr(0, 255), Reader.File) != 0) {
        ConsoleWrite("\a\r\n");
        return;
    }
    Reader.Remaining = FileSize(Reader.File);

    uint8_t header[PcxHeaderSize];
    BlockRead(Reader.File, header, PcxHeaderSize);
    Reader.Remaining -= PcxHeaderSize;

    PortOut(DacWriteIndexPort, 0);
    for (int i = 0; i < 16; ++i) {
        SetPalette(i, i);
        for (int component = 0; component < 3; ++component)
            PortOut(DacDataPort, static_cast<uint8_t>(header[ColorMapOffset + 3 * i + component] >> 2));
    }

    int16_t index = 0;
    uint16_t row = 0;
    uint8_t planeMask = 1;
    auto bytesPerLine = static_cast<int16_t>(header[BytesPerLineOffset] | (header[BytesPerLineOffset + 1] << 8));
    PortOut(SequencerIndexPort, MapMaskIndex);
    PortOut(SequencerDataPort, planeMask);

    Reader.Buffer = static_cast<uint8_t*>(HeapAllocate(PcxBufferSize));
    Reader.LastBlock = false;
    LoadStep();

    while (DataRemains()) {
        uint8_t value;
        NextPcxByte(value);
        int count = 1;
        if (value >= CountFlag) {
            // A count byte that ends the data has no value to repeat: it
            // stores nothing.
            if (!DataRemains()) break;
            count = value & CountBits;
            NextPcxByte(value);
        }
        for (; count > 0; --count) {
            if (index >= bytesPerLine) {
                planeMask = static_cast<uint8_t>(planeMask * 2);
                if (planeMask == 16) {
                    ++row;
                    planeMask = 1;
                }
                index = 0;
            }
            PortOut(SequencerDataPort, planeMask);
            // Rows from 480 on are kept in the plane memory below the screen:
            // the 16-bit offset wraps inside the 64 KiB planes, so no store
            // needs a bounds test.
            VideoStore(static_cast<uint16_t>(row * PlaneRowStride + index), value);
            ++index;
        }
    }

    CloseFile(Reader.File);
    HeapRelease(Reader.Buffer);
    Reader.Buffer = nullptr;
}

void ResetPcxLoader() {
    if (Reader.File.Handle >= 0) CloseFile(Reader.File);
    HeapRelease(Reader.Buffer);
    Reader = PcxReaderState{};
}
