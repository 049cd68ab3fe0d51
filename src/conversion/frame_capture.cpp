#include "conversion/frame_capture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/settings_file.h"
#include "platform/runtime/console.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "textui/screen.h"

uint8_t* FrameTable[FrameTableSlots] = {};
int16_t LastFrame = -1;
uint16_t BlockSize = 0;
FrameSpacingRecord FrameSpacing = {0, 0};

namespace {

[[noreturn]] void RefuseGrid(const std::string& reason) {
    ConsoleTeletype("Cannot convert: " + reason + "\r\n");
    OweConsoleText("make_tvr: cannot convert: " + reason + "\n");
    Halt(GridRefusedExitCode);
}

// The table has a fixed number of slots and a block a 16-bit size, so a grid
// beyond either is refused before the first grab, with the animation file
// untouched.
void RefuseImpossibleGrid() {
    const ConversionSettingsRecord& s = ConversionSettings;
    int32_t frames = (s.XNumber > 0 && s.YNumber > 0) ? int32_t{s.XNumber} * s.YNumber : 0;
    if (frames > FrameTableSlots) {
        RefuseGrid("X NUMBER " + std::to_string(s.XNumber) + " times Y NUMBER " + std::to_string(s.YNumber) +
                   " makes " + std::to_string(frames) + " frames; an animation file holds at most " +
                   std::to_string(FrameTableSlots) + " frames.");
    }
    if (frames > 0 && BlockSize == 0) {
        uint32_t bytes = ImageBytes(std::abs(s.XSize - 1) + 1, std::abs(s.YSize - 1) + 1);
        RefuseGrid("X SIZE " + std::to_string(s.XSize) + " and Y SIZE " + std::to_string(s.YSize) +
                   " make frames of " + std::to_string(bytes) + " bytes; a frame may take at most " +
                   std::to_string(MaxBlockBytes) + " bytes.");
    }
}

// Grabs the frame with 16-bit corners (x1, y1)-(x2, y2) into block.
void GrabFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* block) {
    const ConversionSettingsRecord& s = ConversionSettings;
    // The frame's own rectangle: XSize by YSize pixels from (x1, y1), the
    // far corner not wrapped, so its block is exactly BlockSize bytes.
    int32_t left = std::min<int32_t>(x1, x1 + s.XSize - 1);
    int32_t right = std::max<int32_t>(x1, x1 + s.XSize - 1);
    int32_t top = std::min<int32_t>(y1, y1 + s.YSize - 1);
    int32_t bottom = std::max<int32_t>(y1, y1 + s.YSize - 1);
    auto ux1 = static_cast<uint16_t>(x1), ux2 = static_cast<uint16_t>(x2);
    auto uy1 = static_cast<uint16_t>(y1), uy2 = static_cast<uint16_t>(y2);
    // GetImage fills ImageSize of its corners, which can differ from
    // BlockSize even where the unsigned order picks the frame's own
    // rectangle: a far corner that wrapped (x2 = 33664 read as -31872).
    if (std::min(ux1, ux2) == left && std::max(ux1, ux2) == right && std::min(uy1, uy2) == top &&
        std::max(uy1, uy2) == bottom && ImageSize(x1, y1, x2, y2) == BlockSize) {
        GetImage(x1, y1, x2, y2, block);
    } else {
        // Where GetImage's unsigned ordering of the corners would pick another
        // rectangle (corners on both sides of 0), the block holds the frame's
        // own rectangle instead, pixels off the 640x480 screen read as 0.
        ReadImageBlock(left, top, right, bottom, block);
    }
}

// The file's pieces are gathered and go out in writes of up to
// OutputChunkSize bytes: a piece per system call made a 1000-frame file
// thousands of them. The bytes and their order are the same. They go to the
// file being written or, for AnimationFileBytes, to memory.
constexpr size_t OutputChunkSize = 65536;
struct OutputChunkState {
    uint8_t Bytes[OutputChunkSize];
    size_t Count;
    DosFile* File;
    std::vector<uint8_t>* Memory;
};
OutputChunkState& Output = *new OutputChunkState{};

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
    if (Output.Count + count > OutputChunkSize) SendOutput();
    if (count >= OutputChunkSize) {
        Emit(bytes, count);
        return;
    }
    std::memcpy(Output.Bytes + Output.Count, bytes, count);
    Output.Count += count;
}

void WriteWord(int32_t value) {
    auto word = static_cast<uint16_t>(value);
    uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
    WritePiece(bytes, 2);
}

// The optional header, then per frame the optional position words and the
// block.
void WriteAnimationRecords() {
    const ConversionSettingsRecord& s = ConversionSettings;
    Output.Count = 0;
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

void CaptureFrames() {
    const ConversionSettingsRecord& s = ConversionSettings;
    BlockSize = ImageSize(1, 1, s.XSize, s.YSize);
    LastFrame = -1;
    RefuseImpossibleGrid();

    for (int row = 0; row < s.YNumber; ++row) {
        for (int column = 0; column < s.XNumber; ++column) {
            ++LastFrame;
            FrameTable[LastFrame] = static_cast<uint8_t*>(HeapAllocate(BlockSize));
            // Corner arithmetic is 16-bit: every result keeps its low 16 bits.
            // Without spacing x2 is (column + 1) * XSize + XStart - 1.
            auto x1 = static_cast<int16_t>(column * (s.XSize + FrameSpacing.X) + s.XStart);
            auto y1 = static_cast<int16_t>(row * (s.YSize + FrameSpacing.Y) + s.YStart);
            auto x2 = static_cast<int16_t>(x1 + s.XSize - 1);
            auto y2 = static_cast<int16_t>(y1 + s.YSize - 1);
            GrabFrame(x1, y1, x2, y2, FrameTable[LastFrame]);
            // After the grab, so the outline is no part of the block.
            Rectangle(x1, y1, x2, y2);
            if (GetKey() == 0) GetKey();
        }
    }
    ConsoleWrite("\a\r\n");
}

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

void ResetFrameCapture() {
    for (uint8_t*& block : FrameTable) {
        HeapRelease(block);
        block = nullptr;
    }
    LastFrame = -1;
    BlockSize = 0;
    FrameSpacing = {0, 0};
    Output.Count = 0;
    Output.File = nullptr;
    Output.Memory = nullptr;
}
