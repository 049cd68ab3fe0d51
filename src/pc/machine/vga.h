// The emulated VGA: four 64 KiB planes addressed by a 16-bit offset, the map
// mask, the colour (DAC) registers, the 16 palette registers, the video mode
// and the input status register with its vertical retrace bit.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

inline constexpr int PlaneSize = 65536;
inline constexpr int PlaneCount = 4;
inline constexpr int ColorRegisterCount = 256;
inline constexpr int PaletteRegisterCount = 16;

inline constexpr uint16_t SequencerIndexPort = 0x3C4;
inline constexpr uint16_t SequencerDataPort = 0x3C5;
inline constexpr uint16_t DacWriteIndexPort = 0x3C8;
inline constexpr uint16_t DacDataPort = 0x3C9;
inline constexpr uint16_t InputStatusPort = 0x3DA;
inline constexpr uint8_t MapMaskIndex = 2;
inline constexpr uint8_t RetraceBit = 0x08;

inline constexpr uint8_t TextMode = 0x03;
inline constexpr uint8_t GraphicsMode = 0x12;

struct VgaState {
    uint8_t* Planes[PlaneCount];  // each PlaneSize bytes, an object of its own
    uint8_t SequencerIndex;
    uint8_t MapMask;
    uint8_t ColorRegisters[ColorRegisterCount][3];  // red, green, blue, 6 bits each
    uint8_t DacWriteIndex;
    uint8_t DacComponent;  // 0 red, 1 green, 2 blue of the triple being written
    uint8_t PaletteRegisters[PaletteRegisterCount];
    uint8_t VideoMode;
    uint32_t ChangeCount;  // bumped by every store, so a front end can skip idle redraws
};

extern VgaState Vga;

// Port I/O as the program does it. Unknown ports are ignored (reads give FFh).
void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// A store at segment A000h: the byte goes into every plane enabled in the
// map mask. The 16-bit offset keeps every store inside the planes.
inline void VideoStore(uint16_t offset, uint8_t value) {
    uint8_t mask = Vga.MapMask;
    if (mask & 1) Vga.Planes[0][offset] = value;
    if (mask & 2) Vga.Planes[1][offset] = value;
    if (mask & 4) Vga.Planes[2][offset] = value;
    if (mask & 8) Vga.Planes[3][offset] = value;
    ++Vga.ChangeCount;
}

// A string store at segment A000h (rep movsb): bytes[k] goes to offset + k,
// the offset wrapping at 64 KiB, in every plane enabled in the map mask. The
// planes and ChangeCount end as count VideoStores would leave them, at the
// cost of one copy per plane.
inline void VideoStoreString(uint16_t offset, const uint8_t* bytes, int count) {
    if (count <= 0) return;
    Vga.ChangeCount += static_cast<uint32_t>(count);
    if (count > PlaneSize) {
        // Only the last 64 KiB survive; the earlier bytes are overwritten.
        bytes += count - PlaneSize;
        offset = static_cast<uint16_t>(offset + (count - PlaneSize));
        count = PlaneSize;
    }
    int first = std::min(count, PlaneSize - offset);
    uint8_t mask = Vga.MapMask;
    for (int p = 0; p < PlaneCount; ++p) {
        if (!(mask & (1 << p))) continue;
        std::memcpy(Vga.Planes[p] + offset, bytes, static_cast<size_t>(first));
        std::memcpy(Vga.Planes[p], bytes + first, static_cast<size_t>(count - first));
    }
}

inline uint8_t PlaneByte(int plane, uint16_t offset) { return Vga.Planes[plane & 3][offset]; }

// The BIOS mode set: mode 3 blanks text memory (07h), mode 12h clears the
// planes and loads the default palette and colour registers.
void SetVideoMode(uint8_t mode);

// Colour index (0-15) of a pixel of the 640x480 screen, and its displayed
// colour as 8-bit red, green, blue through palette and colour registers.
uint8_t ScreenPixel(int x, int y);
void DisplayedColor(uint8_t colorIndex, uint8_t rgb[3]);

// Resets the VGA to power-on state (text mode, planes zero). For tests.
void ResetVga();
