/*
 * Turns graphics calls into bit operations on four planes of 80 bytes a row, where a pixel's
 * colour number is spread one bit to a plane. InitGraph switches the video mode and sets up the
 * shared Graphics state; drawing before that stops the program. Rectangle writes Vga.Planes
 * directly, while PutImage goes through the sequencer ports and VideoStore. GetImage settles the
 * rectangle and hands it to ReadImageBlock, which cuts out plane rows with SourceOf and
 * CopyPlaneRow. CloseGraph returns to the earlier mode.
 */
#include "pc/graphics/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/machine/frontend.h"
#include "formats/little_endian.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"

namespace {

constexpr int GraphicsOk = 0;
constexpr int GraphicsNotDetected = -2;

struct GraphicsState {
    bool Active;
    // Mode found by the InitGraph that switched graphics on; CloseGraph sets it again.
    uint8_t ModeBefore;
    int Result;
    uint8_t Color;
    GraphicsFocus Outline;
};
GraphicsState Graphics{false, TextMode, GraphicsOk, 15, {false, 0, 0, 0, 0, false, 0}};

[[noreturn]] void NotInitialized() {
    SayLastWords("BGI Error: Graphics not initialized (use InitGraph)");
    Halt(ExitGraphicsStop);
}

void RequireGraphics() {
    if (!Graphics.Active) NotInitialized();
}

// Copy-mode pixel in the drawing colour, clipped to the whole-screen viewport.
void PlotPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return;
    // Pixel (10, 2) gives offset 2 * 80 + 1 = 161 and bit 0x20.
    auto offset = static_cast<uint16_t>(y * 80 + x / 8);
    auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
    // Planes whose colour bit is 0 are cleared, or the old pixel's bits would mix into the new
    // colour.
    for (int p = 0; p < PlaneCount; ++p) {
        if (Graphics.Color & (1 << p))
            Vga.Planes[p][offset] |= bit;
        else
            Vga.Planes[p][offset] &= static_cast<uint8_t>(~bit);
    }
}

// The pixels PlotPixel would set one by one, a byte of eight at a time.
void HorizontalLine(int xa, int xb, int y) {
    if (y < 0 || y >= ScreenHeight) return;
    int from = std::max(std::min(xa, xb), 0);
    int to = std::min(std::max(xa, xb), ScreenWidth - 1);
    if (from > to) return;
    const int rowStart = y * 80;
    const int firstByte = from / 8, lastByte = to / 8;
    for (int b = firstByte; b <= lastByte; ++b) {
        auto mask = static_cast<uint8_t>(0xFF);
        // From 3 to 12 the first byte's mask is 0x1F and the last's 0xF8. When both ends share a
        // byte the two cuts combine: 2 to 5 gives 0x3F & 0xFC = 0x3C.
        if (b == firstByte) mask = static_cast<uint8_t>(mask & (0xFF >> (from & 7)));
        if (b == lastByte) mask = static_cast<uint8_t>(mask & (0xFF << (7 - (to & 7))));
        const auto offset = static_cast<uint16_t>(rowStart + b);
        for (int p = 0; p < PlaneCount; ++p) {
            if (Graphics.Color & (1 << p))
                Vga.Planes[p][offset] |= mask;
            else
                Vga.Planes[p][offset] &= static_cast<uint8_t>(~mask);
        }
    }
}

void VerticalLine(int x, int ya, int yb) {
    if (x < 0 || x >= ScreenWidth) return;
    int from = std::max(std::min(ya, yb), 0);
    int to = std::min(std::max(ya, yb), ScreenHeight - 1);
    for (int y = from; y <= to; ++y) PlotPixel(x, y);
}

// Where one plane row of a block comes from, the same for every row and
// plane: output byte i holds the eight pixels from left + 8i, which are
// row byte first + i shifted left by shift and the next byte's top bits.
// Bytes From to To - 1 need no test for the row's ends.
struct RowSource {
    int32_t First;
    int Shift;
    int32_t From, To;
};

constexpr int32_t PlaneRowBytes = ScreenWidth / 8;

RowSource SourceOf(int32_t left, int32_t count) {
    RowSource source{};
    // Division rounds towards zero, so a negative left is lowered first to round down: -3 gives
    // First -1 and Shift 5, where plain division would give a shift of -3.
    source.First = (left >= 0 ? left : left - 7) / 8;
    source.Shift = static_cast<int>(left - source.First * 8);
    source.From = std::clamp<int32_t>(-source.First, 0, count);
    // A shifted byte also needs its right neighbour, so the range ends one earlier: First 70,
    // Shift 3 and count 20 give To 9, and bytes 9 to 19 take the tested path. The lower bound From
    // keeps the range from turning negative when the block lies wholly off the screen.
    source.To = std::clamp<int32_t>(PlaneRowBytes - source.First - (source.Shift ? 1 : 0), source.From, count);
    return source;
}

// Whole bytes shifted out of the plane row, pixels outside the screen
// reading as 0.
void CopyPlaneRow(const uint8_t* row, const RowSource& source, int32_t count, uint8_t* out) {
    const int shift = source.Shift;
    auto at = [row](int32_t index) -> uint8_t { return index >= 0 && index < PlaneRowBytes ? row[index] : 0; };
    auto edge = [&](int32_t i) {
        int32_t index = source.First + i;
        return static_cast<uint8_t>(at(index) << shift | (shift ? at(index + 1) >> (8 - shift) : 0));
    };
    for (int32_t i = 0; i < source.From; ++i) out[i] = edge(i);
    const uint8_t* bytes = row + source.First;
    if (shift == 0 && source.To - source.From >= 16) {
        std::memcpy(out + source.From, bytes + source.From, static_cast<size_t>(source.To - source.From));
    } else if (shift == 0) {
        for (int32_t i = source.From; i < source.To; ++i) out[i] = bytes[i];  // a frame's few bytes: no call
    } else {
        for (int32_t i = source.From; i < source.To; ++i)
            out[i] = static_cast<uint8_t>(bytes[i] << shift | bytes[i + 1] >> (8 - shift));
    }
    for (int32_t i = source.To; i < count; ++i) out[i] = edge(i);
}

}  // namespace

uint32_t ImageBytes(int32_t width, int32_t height) {
    // Two size words and the closing zero word make the 6: 16 x 10 pixels take 4 * 2 * 10 + 6 = 86
    // bytes.
    return 4u * static_cast<uint32_t>((width + 7) / 8) * static_cast<uint32_t>(height) + 6u;
}

void InitGraph(int16_t& driver, int16_t& mode, const std::string& /*path*/) {
    // On failure mode, the video mode and Active stay as they were, so a caller has to look at
    // driver or GraphResult.
    if (!ActiveFrontEnd().CanShowGraphics()) {
        Graphics.Result = GraphicsNotDetected;
        driver = GraphicsNotDetected;
        return;
    }
    driver = 9;  // VGA
    mode = 2;    // 640x480 16 colours
    // A repeated InitGraph must keep the first mode, or CloseGraph would go back to graphics mode.
    if (!Graphics.Active) Graphics.ModeBefore = Vga.VideoMode;
    // The mode set also reloads the default palette and colour registers, so a program's own
    // colours have to be loaded after it.
    SetVideoMode(GraphicsMode);
    Graphics.Active = true;
    Graphics.Result = GraphicsOk;
    Graphics.Color = 15;
    Graphics.Outline = GraphicsFocus{false, 0, 0, 0, 0, false, 0};
}

void SetPalette(int index, int color) {
    if (!Graphics.Active || index < 0 || index >= PaletteRegisterCount || color < 0) return;
    Vga.PaletteRegisters[index] = static_cast<uint8_t>(color & 0x3F);
    ++Vga.ChangeCount;
}

void LoadColorRegisters(const formats::Palette16& palette) {
    const auto registers = formats::VgaColorRegisters(palette);
    PortOut(DacWriteIndexPort, 0);
    for (int i = 0; i < 16; ++i) {
        // The default palette sends some colours elsewhere, such as 6 to register 20. SetPalette
        // does nothing outside graphics mode, so this mapping needs InitGraph first.
        SetPalette(i, i);
        for (uint8_t component : registers[static_cast<size_t>(i)]) PortOut(DacDataPort, component);
    }
}

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    RequireGraphics();
    int32_t width = std::abs(static_cast<int32_t>(x2) - x1) + 1;
    int32_t height = std::abs(static_cast<int32_t>(y2) - y1) + 1;
    uint32_t size = ImageBytes(width, height);
    return size > 65535 ? 0 : static_cast<uint16_t>(size);
}

uint32_t ReadImageBlock(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t* block) {
    int32_t width = right - left + 1;
    int32_t height = bottom - top + 1;
    uint32_t size = ImageBytes(width, height);
    if (width < 1 || height < 1 || size > 65535) return 0;
    int32_t bytesPerPlane = (width + 7) / 8;
    uint8_t* out = block;
    WriteLittleEndian16(out, static_cast<uint16_t>(width - 1));
    WriteLittleEndian16(out + 2, static_cast<uint16_t>(height - 1));
    out += 4;
    // Clears the padding after the last pixel: width 13 gives 0xF8, and a multiple of 8 gives
    // 0xFF, which keeps the whole byte.
    uint8_t lastMask = static_cast<uint8_t>(0xFF << ((8 - width % 8) % 8));
    RowSource source = SourceOf(left, bytesPerPlane);
    if (source.Shift == 0 && source.From == 0 && source.To == bytesPerPlane && top >= 0 && bottom < ScreenHeight) {
        // Byte-aligned and on the screen, as a grid's frames mostly are:
        // each plane row is a plain copy.
        for (int32_t y = top; y <= bottom; ++y) {
            for (int plane = 3; plane >= 0; --plane) {
                const uint8_t* row = Vga.Planes[plane] + y * PlaneRowBytes + source.First;
                for (int32_t i = 0; i < bytesPerPlane; ++i) out[i] = row[i];
                out += bytesPerPlane;
                out[-1] &= lastMask;
            }
        }
        *out++ = 0;
        *out++ = 0;
        return size;
    }
    for (int32_t y = top; y <= bottom; ++y) {
        if (y < 0 || y >= ScreenHeight) {
            // Rows off the screen still take their place in the block as zeros, so later rows keep
            // their offsets.
            std::memset(out, 0, static_cast<size_t>(4 * bytesPerPlane));
            out += 4 * bytesPerPlane;
            continue;
        }
        for (int plane = 3; plane >= 0; --plane) {
            CopyPlaneRow(Vga.Planes[plane] + y * PlaneRowBytes, source, bytesPerPlane, out);
            out += bytesPerPlane;
            out[-1] &= lastMask;
        }
    }
    *out++ = 0;
    *out++ = 0;
    return size;
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* block) {
    uint32_t size = ImageSize(x1, y1, x2, y2);  // stops here outside graphics mode
    if (size == 0) return;
    auto ux1 = static_cast<uint16_t>(x1), ux2 = static_cast<uint16_t>(x2);
    auto uy1 = static_cast<uint16_t>(y1), uy2 = static_cast<uint16_t>(y2);
    int32_t left = std::min(ux1, ux2), right = std::max(ux1, ux2);
    int32_t top = std::min(uy1, uy2), bottom = std::max(uy1, uy2);
    // Corners on both sides of 0 make the unsigned order pick another
    // rectangle than the one ImageSize measured. The caller sized the block by
    // ImageSize, so when that rectangle's block differs in size, the measured
    // rectangle is grabbed instead: the block gets exactly its size.
    if (ImageBytes(right - left + 1, bottom - top + 1) != size) {
        // Corners -1 and 2 measure 4 pixels, but unsigned they are 65535 and 2, a width of 65534;
        // signed order brings back -1 to 2.
        left = std::min(x1, x2);
        right = std::max(x1, x2);
        top = std::min(y1, y2);
        bottom = std::max(y1, y2);
    }
    ReadImageBlock(left, top, right, bottom, block);
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    RequireGraphics();
    HorizontalLine(x1, x2, y1);
    VerticalLine(x2, y1, y2);
    HorizontalLine(x2, x1, y2);
    VerticalLine(x1, y2, y1);
    // Keeps the corners as given, neither ordered nor clipped, and replaces any area named through
    // SetGraphicsFocus.
    Graphics.Outline = GraphicsFocus{true, x1, y1, x2, y2, false, 0};
    // The lines write the planes without counting. Uncounted, a graphics mode set straight
    // afterwards could take the planes for still clear and leave the outline standing.
    ++Vga.ChangeCount;
}

void PutImage(int x, int y, const uint8_t* block, size_t count) {
    RequireGraphics();
    if (count < 4) return;
    const int32_t width = ReadLittleEndian16(block) + 1;
    const int32_t height = ReadLittleEndian16(block + 2) + 1;
    // Checked before any pixel is read, so the loops below stay within count bytes.
    if (ImageBytes(width, height) != count) return;
    const int32_t planeBytes = (width + 7) / 8;
    // The part of the block that lands on the screen.
    const int32_t left = std::max(x, 0), right = std::min(x + width - 1, ScreenWidth - 1);
    const int32_t top = std::max(y, 0), bottom = std::min(y + height - 1, ScreenHeight - 1);
    if (left > right || top > bottom) return;
    PortOut(SequencerIndexPort, MapMaskIndex);
    for (int32_t row = top; row <= bottom; ++row) {
        // Rows cut off at the top are skipped in the block too: with y at -5, screen row 0 reads
        // block row 5.
        const uint8_t* line = block + 4 + static_cast<size_t>(row - y) * 4 * static_cast<size_t>(planeBytes);
        for (int plane = 3; plane >= 0; --plane) {
            const uint8_t* source = line + static_cast<size_t>(3 - plane) * static_cast<size_t>(planeBytes);
            PortOut(SequencerDataPort, static_cast<uint8_t>(1 << plane));
            // Each screen byte the row touches: the block's pixels under a
            // mask, the screen's own pixels beside them.
            for (int32_t screenByte = left / 8; screenByte <= right / 8; ++screenByte) {
                uint8_t bits = 0, mask = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int32_t px = screenByte * 8 + bit;
                    if (px < left || px > right) continue;
                    const int32_t sx = px - x;
                    mask |= static_cast<uint8_t>(0x80 >> bit);
                    if (source[sx / 8] & (0x80 >> (sx & 7))) bits |= static_cast<uint8_t>(0x80 >> bit);
                }
                auto offset = static_cast<uint16_t>(row * 80 + screenByte);
                // With left 3 and right 6, mask is 0x1E: those four bits come from the block and
                // the other four from the byte the plane holds.
                VideoStore(offset, static_cast<uint8_t>(bits | (PlaneByte(plane, offset) & ~mask)));
            }
        }
    }
    // Opens all four planes again, as the mode set left them; the loop ends with just plane 0
    // selected.
    PortOut(SequencerDataPort, 0x0F);
}

void CloseGraph() {
    if (!Graphics.Active) return;
    Graphics.Active = false;
    // Setting a text mode blanks text memory, so the earlier text does not come back.
    SetVideoMode(Graphics.ModeBefore);
}

int GraphResult() { return Graphics.Result; }
bool GraphicsActive() { return Graphics.Active; }
GraphicsFocus LastOutline() { return Graphics.Outline; }

void SetGraphicsFocus(int x1, int y1, int x2, int y2, int scale) {
    Graphics.Outline = GraphicsFocus{true, x1, y1, x2, y2, true, scale > 0 ? scale : 0};
}

// Resets this state alone; the video mode and planes are left to ResetVga.
void ResetGraphics() { Graphics = GraphicsState{false, TextMode, GraphicsOk, 15, {false, 0, 0, 0, 0, false, 0}}; }
