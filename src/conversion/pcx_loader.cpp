#include "conversion/pcx_loader.h"

#include <cstdint>

#include "conversion/pcx_decode.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/vga.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"

namespace {

// The byte reader of one LoadPcx call.
struct PcxReaderState {
    DosFile File;
    uint8_t* Buffer;
    int32_t Remaining;  // data bytes not yet loaded; the last block's length once it is in
    bool LastBlock;
};
PcxReaderState Reader{};

// Loads the next block; gives the number of its bytes.
int32_t LoadStep() {
    if (Reader.Remaining > PcxBufferSize) {
        BlockRead(Reader.File, Reader.Buffer, PcxBufferSize);
        Reader.Remaining -= PcxBufferSize;
        return PcxBufferSize;
    }
    // A size below the header (a device, or a file cut meanwhile) leaves
    // nothing to read rather than a negative length.
    if (Reader.Remaining < 0) Reader.Remaining = 0;
    BlockRead(Reader.File, Reader.Buffer, static_cast<size_t>(Reader.Remaining));
    Reader.LastBlock = true;
    return Reader.Remaining;
}

}  // namespace

void LoadPcx(const std::string& name) {
    // Strings hold at most 255 characters.
    if (OpenExisting(name.substr(0, 255), Reader.File) != 0) {
        ConsoleWrite("\a\r\n");
        return;
    }
    Reader.Remaining = FileSize(Reader.File);

    uint8_t headerBytes[PcxHeaderSize];
    BlockRead(Reader.File, headerBytes, PcxHeaderSize);
    Reader.Remaining -= PcxHeaderSize;
    PcxFileHeader header = ReadPcxHeader(headerBytes);

    PortOut(DacWriteIndexPort, 0);
    for (int i = 0; i < 16; ++i) {
        SetPalette(i, i);
        for (int component = 0; component < 3; ++component)
            PortOut(DacDataPort, static_cast<uint8_t>(header.ColorMap[3 * i + component] >> 2));
    }

    // A local, not module state: a store into plane memory may change any
    // global as far as the compiler knows, which would load and store the
    // decoder's fields again around every byte.
    PcxDecoder decoder;
    StartPcxDecode(decoder, PcxBytesPerLine(header));

    Reader.Buffer = static_cast<uint8_t*>(HeapAllocate(PcxBufferSize));
    Reader.LastBlock = false;
    // Each block is stored whole before the next is read, so a read that
    // fails finds every earlier byte in plane memory.
    while (!Reader.LastBlock) {
        int32_t length = LoadStep();
        DecodePcx(decoder, {Reader.Buffer, static_cast<size_t>(length)});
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
