#include "program/conversion/frame_capture.h"

#include <algorithm>
#include <string>

#include "formats/frame_grid.h"
#include "pc/graphics/graphics.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"
#include "pc/machine/status_text.h"
#include "program/settings/settings_file.h"
#include "program/textui/key_codes.h"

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

// The grid as the shared rule reads it.
formats::FrameGrid CaptureGrid() {
    const ConversionSettingsRecord& s = ConversionSettings;
    return {s.XStart, s.YStart, s.XSize, s.YSize, s.XNumber, s.YNumber, FrameSpacing.X, FrameSpacing.Y};
}

// The table has a fixed number of slots and a block a 16-bit size, so a grid
// beyond either is refused before the first grab, with the animation file
// untouched.
void RefuseImpossibleGrid() {
    std::string refusal = formats::GridLimitRefusal(CaptureGrid());
    if (!refusal.empty()) RefuseGrid(refusal + ".");
}

}  // namespace

std::string FrameStatus(int frame, int frames, int column, int row) {
    return "frame " + std::to_string(frame) + " of " + std::to_string(frames) + ", column " + std::to_string(column) +
           " row " + std::to_string(row) + ": any key takes it, Ctrl-C stops";
}

namespace {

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

}  // namespace

void CaptureFrames() {
    const ConversionSettingsRecord& s = ConversionSettings;
    BlockSize = ImageSize(1, 1, s.XSize, s.YSize);
    LastFrame = -1;
    RefuseImpossibleGrid();

    int32_t frames = formats::GridFrameCount(CaptureGrid());
    for (int row = 0; row < s.YNumber; ++row) {
        for (int column = 0; column < s.XNumber; ++column) {
            ++LastFrame;
            if (StatusTextShown()) SetStatusText(FrameStatus(LastFrame + 1, frames, column + 1, row + 1));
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
            ReadKeyCode();
        }
    }
    SetStatusText("");
    ConsoleWrite("\a\r\n");
}

void ResetFrameCapture() {
    for (uint8_t*& block : FrameTable) {
        HeapRelease(block);
        block = nullptr;
    }
    LastFrame = -1;
    BlockSize = 0;
    FrameSpacing = {0, 0};
}
