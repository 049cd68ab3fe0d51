// The graphics library on the emulated VGA: 640x480 in 16 colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/types.h"

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

void InitGraph(int16_t& driver, int16_t& mode, const std::string& path);
void SetPalette(int index, int color);
// Colour i shows colour register i, and the 16 registers hold palette's
// colours (formats::VgaColorRegisters): how the picture loader, the command
// line's sheets and the player put their colours on the screen.
void LoadColorRegisters(const formats::Palette16& palette);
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
// Puts an image block (the GetImage layout) on the screen with its top left
// corner at (x, y), in copy mode, clipped to the screen. Only blocks whose
// size words agree with count bytes are drawn; others draw nothing. Stops
// like ImageSize outside graphics mode.
void PutImage(int x, int y, const uint8_t* block, size_t count);
void CloseGraph();
int GraphResult();
bool GraphicsActive();

// The area a front end should keep in view: the last rectangle drawn, or an
// area the program names. Fill asks for the area as large as the display
// allows (a picture to look at) rather than just large enough to follow an
// outline over the screen: enlarged by the largest whole number that fits,
// or by Scale when the program asks for one and it fits.
struct GraphicsFocus {
    bool Valid;
    int X1, Y1, X2, Y2;
    bool Fill = false;
    int Scale = 0;  // with Fill: the whole-number scale asked for, 0 for the largest
    bool operator==(const GraphicsFocus&) const = default;
};
GraphicsFocus LastOutline();
// Names the area to show as large as the display allows (scale: as
// GraphicsFocus says), until the next outline or InitGraph.
void SetGraphicsFocus(int x1, int y1, int x2, int y2, int scale = 0);

void ResetGraphics();
