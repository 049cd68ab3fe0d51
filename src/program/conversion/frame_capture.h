// Cutting the painted picture into its grid of frames, held in memory until
// the animation file is written (animation_file.h).
#pragma once
#include <cstdint>
#include <string>

#include "formats/frame_grid.h"
#include "program/conversion/animation_file.h"

inline constexpr int FrameTableSlots = formats::MaxFrames;
inline constexpr uint32_t MaxBlockBytes = 65535;

// The exit code when the settings ask for more frames than the table holds
// or for frames too large for one image block: 78, the configuration-error
// code of sysexits.h, apart from every code the runtime and the graphics
// library use.
inline constexpr int GridRefusedExitCode = 78;

// The grabbed frames in capture order, row by row from the top and within a
// row from the left; each slot is a heap block of BlockSize bytes that is
// never released.
extern uint8_t* FrameTable[FrameTableSlots];
extern int16_t LastFrame;  // -1 before the first frame
extern uint16_t BlockSize;

// Pixels left between neighbouring frames of the grid: frame (row, column)
// starts at XStart + column * (XSize + X), YStart + row * (YSize + Y), in
// 16-bit arithmetic like every corner. The interactive program leaves none;
// the command line may ask for some.
struct FrameSpacingRecord {
    int16_t X;
    int16_t Y;
};
extern FrameSpacingRecord FrameSpacing;

// Grabs every frame of the grid, outlining it and waiting for one key after
// each, then rings the bell. Ends the program before grabbing anything when
// the grid needs more than FrameTableSlots frames or frames above
// MaxBlockBytes.
void CaptureFrames();

// What the user is told while a frame waits for its key: its number and the
// count, its 1-based place in the grid, and the keys.
std::string FrameStatus(int frame, int frames, int column, int row);

// Releases every block, empties the table and takes the spacing back to
// none, as the end of the process does. For tests and for a command line
// that converts again in the same process.
void ResetFrameCapture();
