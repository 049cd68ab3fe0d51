#include "program/conversion/pcx_loader.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "formats/pcx_layout.h"
#include "pc/graphics/graphics.h"
#include "program/conversion/pcx_decode.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"

namespace {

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

// From the header on, with Reader.Remaining the size of the file.
void PaintPcx() {
    uint8_t headerBytes[formats::PcxHeaderBytes];
    ReadExactly(headerBytes, formats::PcxHeaderBytes);
    Reader.Remaining -= static_cast<int32_t>(formats::PcxHeaderBytes);
    const formats::PcxHeader header = formats::ParsePcxHeader(headerBytes);

    LoadColorRegisters(formats::PcxPalette(header));

    // A local, not module state: a store into plane memory may change any
    // global as far as the compiler knows, which would load and store the
    // decoder's fields again around every byte.
    PcxDecoder decoder;
    StartPcxDecode(decoder, static_cast<int16_t>(header.BytesPerLine));

    Reader.Buffer = static_cast<uint8_t*>(HeapAllocate(PcxBufferSize));
    Reader.LastBlock = false;
    // Each block is stored whole before the next is read, so a read that
    // fails finds every earlier byte in plane memory.
    while (!Reader.LastBlock) {
        int32_t length = LoadStep();
        DecodePcx(decoder, {Reader.Buffer, static_cast<size_t>(length)});
    }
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
