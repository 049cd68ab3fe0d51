#include "pc/machine/vga.h"

#include <cstring>

#include "pc/machine/frontend.h"
#include "pc/machine/machine_internal.h"
#include "pc/machine/text_memory.h"

VgaState Vga;

namespace {

// Each plane an object of its own, so that a checker sees any overrun;
// static, so that they start as zero pages the process has not touched.
uint8_t Plane0[PlaneSize], Plane1[PlaneSize], Plane2[PlaneSize], Plane3[PlaneSize];
uint8_t* const PlaneStorage[PlaneCount] = {Plane0, Plane1, Plane2, Plane3};
bool PlanesPoweredOn = false;

// The planes hold only zeros while the change count stays where it was when
// they were cleared (every store counts): the mode set that follows a
// power-on clears nothing again, and the first power-on finds them zero, so
// a picture touches only the pages of the planes it covers.
struct PlanesClearState {
    bool Known;
    uint32_t At;
};
PlanesClearState PlanesClear;

void ClearPlanes() {
    if (PlanesClear.Known && PlanesClear.At == Vga.ChangeCount) return;
    for (int p = 0; p < PlaneCount; ++p) std::memset(Vga.Planes[p], 0, PlaneSize);
}

struct RetraceWatch {
    bool HaveRead;
    bool LastBit;
    int64_t LastReadTime;
};
RetraceWatch Watch;

// The 64 colours the BIOS loads into the first colour registers for the
// 16-colour modes: bits 0-2 blue, green, red at 2/3, bits 3-5 at 1/3.
void LoadDefaultColorRegisters() {
    for (int v = 0; v < 64; ++v) {
        uint8_t blue = ((v & 1) ? 0x2A : 0) + ((v & 8) ? 0x15 : 0);
        uint8_t green = ((v & 2) ? 0x2A : 0) + ((v & 16) ? 0x15 : 0);
        uint8_t red = ((v & 4) ? 0x2A : 0) + ((v & 32) ? 0x15 : 0);
        Vga.ColorRegisters[v][0] = red;
        Vga.ColorRegisters[v][1] = green;
        Vga.ColorRegisters[v][2] = blue;
    }
    for (int v = 64; v < ColorRegisterCount; ++v) {
        Vga.ColorRegisters[v][0] = Vga.ColorRegisters[v][1] = Vga.ColorRegisters[v][2] = 0;
    }
}

void LoadDefaultPalette() {
    static const uint8_t defaults[PaletteRegisterCount] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    std::memcpy(Vga.PaletteRegisters, defaults, sizeof defaults);
}

uint8_t ReadInputStatus() {
    const FrontEnd& frontEnd = ActiveFrontEnd();
    NoteRetracePoll();
    int64_t now = frontEnd.Now();
    bool bit = InRetrace(now);
    // A program polls this register in a loop; rather than let it spin, a
    // read that could only see the same value again sleeps until the signal
    // changes. One that comes after an edge has passed answers at once.
    if (Watch.HaveRead && bit == Watch.LastBit && NextRetraceEdge(Watch.LastReadTime) > now) {
        int64_t edge = NextRetraceEdge(now);
        frontEnd.Present();
        while (frontEnd.Now() < edge) frontEnd.Wait(edge);
        now = frontEnd.Now();
        // A wait for the start of a retrace ends in it, even when the wake
        // comes after the short pulse: a late wake must not cost a frame.
        bit = InRetrace(now) || InRetrace(edge);
    }
    Watch.HaveRead = true;
    Watch.LastBit = bit;
    Watch.LastReadTime = now;
    return bit ? RetraceBit : 0;
}

}  // namespace

void PortOut(uint16_t port, uint8_t value) {
    switch (port) {
        case SequencerIndexPort:
            Vga.SequencerIndex = value;
            break;
        case SequencerDataPort:
            if (Vga.SequencerIndex == MapMaskIndex) Vga.MapMask = value & 0x0F;
            break;
        case DacWriteIndexPort:
            Vga.DacWriteIndex = value;
            Vga.DacComponent = 0;
            break;
        case DacDataPort:
            Vga.ColorRegisters[Vga.DacWriteIndex][Vga.DacComponent] = value & 0x3F;
            if (++Vga.DacComponent == 3) {
                Vga.DacComponent = 0;
                ++Vga.DacWriteIndex;  // wraps at 256 like the hardware
            }
            ++Vga.ChangeCount;
            break;
        default:
            break;
    }
}

uint8_t PortIn(uint16_t port) {
    switch (port) {
        case InputStatusPort:
            return ReadInputStatus();
        case SequencerIndexPort:
            return Vga.SequencerIndex;
        case SequencerDataPort:
            return Vga.SequencerIndex == MapMaskIndex ? Vga.MapMask : 0;
        case DacWriteIndexPort:
            return Vga.DacWriteIndex;
        default:
            return 0xFF;
    }
}

void SetVideoMode(uint8_t mode) {
    Vga.VideoMode = mode;
    bool cleared = false;
    if (mode == GraphicsMode) {
        ClearPlanes();
        cleared = true;
        LoadDefaultColorRegisters();
        LoadDefaultPalette();
        Vga.MapMask = 0x0F;
    } else {
        ClearTextMemory();
    }
    ++Vga.ChangeCount;
    if (cleared) PlanesClear = {true, Vga.ChangeCount};
}

uint8_t ScreenPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= 640 || y >= 480) return 0;
    uint16_t offset = static_cast<uint16_t>(y * 80 + x / 8);
    int shift = 7 - (x & 7);
    uint8_t color = 0;
    for (int p = 0; p < PlaneCount; ++p) color |= ((Vga.Planes[p][offset] >> shift) & 1) << p;
    return color;
}

void DisplayedColor(uint8_t colorIndex, uint8_t rgb[3]) {
    uint8_t reg = Vga.PaletteRegisters[colorIndex & 0x0F] & 0x3F;
    for (int c = 0; c < 3; ++c) {
        uint8_t v = Vga.ColorRegisters[reg][c] & 0x3F;
        rgb[c] = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
}

void ResetVga() {
    // A power-on clears what an earlier run in this process left, whatever
    // wrote it.
    for (int p = 0; p < PlaneCount; ++p) {
        Vga.Planes[p] = PlaneStorage[p];
        if (PlanesPoweredOn) std::memset(Vga.Planes[p], 0, PlaneSize);
    }
    PlanesPoweredOn = true;
    Vga.SequencerIndex = 0;
    Vga.MapMask = 0x0F;
    Vga.DacWriteIndex = 0;
    Vga.DacComponent = 0;
    LoadDefaultColorRegisters();
    LoadDefaultPalette();
    Vga.VideoMode = TextMode;
    Vga.ChangeCount = 0;
    PlanesClear = {true, 0};
    Watch = RetraceWatch{};
    ClearTextMemory();
}
