// The graphics library on the emulated VGA: 640x480 in 16 colours.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

void InitGraph(int16_t& driver, int16_t& mode, const std::string& path);
void SetPalette(int index, int color);
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Fills block with the image of the region: width-1 and height-1 as 16-bit
// little-endian words, then per scan line planes 3, 2, 1, 0 of
// ceil(width/8) bytes each (leftmost pixel in bit 7), then a zero word.
// Corners are ordered as unsigned 16-bit numbers, except where that would
// give a block of another size than ImageSize (corners on both sides of 0):
// then the signed order is used. Exactly ImageSize bytes are written, none
// when ImageSize is 0.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* block);
// The image block of a rectangle given as signed pixels (left <= right,
// top <= bottom); pixels outside the 640x480 screen read as 0. Gives the
// bytes written, or 0 (writing nothing) when the block would exceed 65535.
uint32_t ReadImageBlock(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t* block);
// Bytes of the image block of a width x height region.
uint32_t ImageBytes(int32_t width, int32_t height);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void CloseGraph();
int GraphResult();
bool GraphicsActive();

// The outline the front end should keep in view: the last rectangle drawn.
struct GraphicsFocus {
    bool Valid;
    int X1, Y1, X2, Y2;
};
GraphicsFocus LastOutline();

void ResetGraphics();
