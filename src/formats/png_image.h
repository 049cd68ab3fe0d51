// PNG pictures in and out, through libspng. Bytes in, bytes out: the caller
// reads and writes the files.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "formats/types.h"

namespace formats {

// A decoded PNG. An indexed picture keeps its palette indices and its PLTE
// (with the alpha of each entry from tRNS, 255 where tRNS gives none); any
// other kind arrives as RGBA, 8 bits a channel, with tRNS colour keys made
// fully transparent and 16-bit channels cut to their high byte.
struct PngImage {
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;   // as stored: 1, 2, 4, 8 or 16
    int ColorType = 0;  // as stored: 0 grey, 2 RGB, 3 indexed, 4 grey+alpha, 6 RGBA
    bool Indexed = false;
    std::vector<uint8_t> Indices;  // Width x Height, row-major, when Indexed
    std::vector<Rgb> Palette;      // PLTE, when Indexed
    std::vector<uint8_t> Alpha;    // per PLTE entry, when Indexed
    std::vector<uint8_t> Rgba;     // Width x Height x 4, row-major, when not Indexed
};

// The largest picture ReadPng decodes; anything larger is refused after its
// header is read, before any pixel is.
struct PngLimits {
    int MaxWidth = 640;
    int MaxHeight = 480;
};

struct PngReadResult {
    PngImage Image;
    std::string Error;      // empty when the picture was decoded
    bool TooLarge = false;  // refused for its size; Image.Width and Height hold it
    bool Ok() const { return Error.empty(); }
};

// True when the bytes start with the PNG signature.
bool LooksLikePng(std::span<const uint8_t> bytes);

// Decodes a whole PNG. Corrupt or cut data is refused with a message; no
// input makes it crash or allocate without bound.
PngReadResult ReadPng(std::span<const uint8_t> bytes, PngLimits limits = {});

// The header and palette only, without the pixels: for a PNG named as a
// palette, whatever its size. Image.Indices and Image.Rgba stay empty.
PngReadResult ReadPngHeader(std::span<const uint8_t> bytes);

// An indexed PNG of 16 palette entries; indices are Width x Height colour
// numbers 0-15, row-major. bitDepth 4 or 8.
Result<std::vector<uint8_t>> WritePngIndexed(int width, int height, std::span<const uint8_t> indices,
                                             const Palette16& palette, int bitDepth = 4);

}  // namespace formats
