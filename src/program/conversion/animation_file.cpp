#include "program/conversion/animation_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "program/conversion/frame_capture.h"
#include "formats/little_endian.h"
#include "pc/runtime/runtime.h"
#include "program/settings/settings_file.h"

namespace {

// The file's pieces are gathered and go out in writes of up to
// OutputChunkSize bytes: a piece per system call made a 1000-frame file
// thousands of them. The bytes and their order are the same. They go to the
// file being written or, for AnimationFileBytes, straight to memory.
constexpr size_t OutputChunkSize = 65536;
struct OutputChunkState {
    uint8_t Bytes[OutputChunkSize];
    size_t Count;
    uint64_t Total;  // bytes of the whole file so far
    DosFile* File;
    std::vector<uint8_t>* Memory;
};
// Zeroed by the loader, not by code at start-up; its pages are touched only
// by a run that writes a file.
constinit OutputChunkState Output{};

void Emit(const uint8_t* bytes, size_t count) {
    if (Output.Memory != nullptr)
        Output.Memory->insert(Output.Memory->end(), bytes, bytes + count);
    else
        BlockWrite(*Output.File, bytes, count);
}

void SendOutput() {
    if (Output.Count > 0) Emit(Output.Bytes, Output.Count);
    Output.Count = 0;
}

void WritePiece(const uint8_t* bytes, size_t count) {
    Output.Total += count;
    // Memory reserved for the whole file takes each piece where it goes:
    // gathering it first would only copy it twice.
    if (Output.Memory != nullptr) {
        Output.Memory->insert(Output.Memory->end(), bytes, bytes + count);
        return;
    }
    if (Output.Count + count > OutputChunkSize) SendOutput();
    if (count >= OutputChunkSize) {
        Emit(bytes, count);
        return;
    }
    std::memcpy(Output.Bytes + Output.Count, bytes, count);
    Output.Count += count;
}

void WriteWord(int32_t value) {
    uint8_t bytes[2];
    WriteLittleEndian16(bytes, static_cast<uint16_t>(value));
    WritePiece(bytes, 2);
}

// The optional header, then per frame the optional position words and the
// block, to wherever Output sends them.
void WriteAnimationRecords() {
    const ConversionSettingsRecord& s = ConversionSettings;
    // A write that failed in an earlier run ended the program with pieces
    // still gathered.
    Output.Count = 0;
    Output.Total = 0;
    if (s.EnableAllHeader != 0) {
        auto count = static_cast<uint8_t>((LastFrame + 1) & 0xFF);
        WritePiece(&count, 1);
        WritePiece(&s.TimeGap, 1);
        WritePiece(&s.WaitGap, 1);
    }
    bool positions = s.EnableAllHeader != 0 || s.EnableHeader != 0;
    // Integer division truncates toward zero: -3 / 2 is -1.
    int32_t x = s.XCoord - s.XSize / 2 + 32;
    int32_t y = s.YCoord - s.YSize / 2 + 40;
    for (int k = 0; k <= LastFrame; ++k) {
        if (positions) {
            WriteWord(x);
            WriteWord(y);
        }
        WritePiece(FrameTable[k], BlockSize);
    }
    SendOutput();
}

}  // namespace

void WriteAnimationFile() {
    std::string name = FileName() + ".tvr";
    DosFile file;
    int code = CreateFile(name, file);
    if (code != 0) RunError(code, "cannot create " + name);
    Output.File = &file;
    Output.Memory = nullptr;
    WriteAnimationRecords();
    Output.File = nullptr;
    CloseFile(file);
    OweOutputText(WrittenReport(file.Path, LastFrame + 1, LastFrame >= 0 ? FrameTable[0] : nullptr, Output.Total));
}

std::vector<uint8_t> AnimationFileBytes() {
    const ConversionSettingsRecord& s = ConversionSettings;
    size_t frames = static_cast<size_t>(LastFrame + 1);
    size_t record = BlockSize + (s.EnableAllHeader != 0 || s.EnableHeader != 0 ? 4 : 0);
    std::vector<uint8_t> bytes;
    // Once, not doubling as it grows: the file can be as large as the frames.
    bytes.reserve((s.EnableAllHeader != 0 ? 3 : 0) + frames * record);
    Output.File = nullptr;
    Output.Memory = &bytes;
    WriteAnimationRecords();
    Output.Memory = nullptr;
    return bytes;
}

void ResetAnimationFile() {
    Output.Count = 0;
    Output.Total = 0;
    Output.File = nullptr;
    Output.Memory = nullptr;
}

std::string WrittenReport(const std::string& path, int frames, const uint8_t* firstBlock, uint64_t fileBytes) {
    std::string line = "make_tvr: wrote " + path + ": " + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
    // Every block has the size of the first; its header holds width - 1
    // and height - 1.
    if (firstBlock != nullptr)
        line += " of " + std::to_string(ReadLittleEndian16(firstBlock) + 1) + "x" +
                std::to_string(ReadLittleEndian16(firstBlock + 2) + 1) + " pixels";
    return line + ", " + std::to_string(fileBytes) + (fileBytes == 1 ? " byte\n" : " bytes\n");
}
