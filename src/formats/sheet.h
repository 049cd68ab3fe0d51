// A sprite sheet as the conversion takes it: colour numbers 0-15 and the 16
// colours they stand for, made from a PNG or PCX picture.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/png_image.h"
#include "formats/types.h"

namespace formats {

// The screen the frames are taken from; no sheet is larger.
inline constexpr int MaxSheetWidth = 640;
inline constexpr int MaxSheetHeight = 480;

// The refusal of a picture larger than that, in the same words for every
// format.
std::string SheetTooLarge(int width, int height);

struct Sheet {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // colour numbers 0-15, Width x Height, row-major
    Palette16 Palette{};          // 8 bits a channel

    uint8_t At(int x, int y) const {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
};

// A decoded PNG as a sheet:
// - an indexed picture whose pixels use entries 0-15 only: the entry is the
//   colour number and the sheet's palette is the PLTE (entries it lacks are
//   black);
// - any other picture, an indexed one using a higher entry included: each
//   pixel's colour must be one of the palette's 16 (the first such number
//   when two entries are equal) and the sheet's palette is that palette. A
//   fully transparent pixel is colour 0; a partly transparent one, like a
//   colour outside the palette, is refused with its colour and position.
Result<Sheet> SheetFromPngImage(const PngImage& image, const Palette16& palette = StandardVgaPalette);

// ReadPng at most 640x480, then SheetFromPngImage.
Result<Sheet> ReadPngSheet(std::span<const uint8_t> bytes, const Palette16& palette = StandardVgaPalette);

enum class PictureKind { Png, Pcx, Unknown };

// Told apart by content: the PNG signature, or the PCX identifying byte 0Ah.
PictureKind DetectPictureKind(std::span<const uint8_t> bytes);

// A PNG through ReadPngSheet, a PCX through ReadPcx (which takes its
// colours from its own header; palette plays no part).
Result<Sheet> ReadSheet(std::span<const uint8_t> bytes, const Palette16& palette = StandardVgaPalette);

// The first 16 palette entries of a picture, for a palette named on the
// command line: a PCX's header palette or, for an 8-bit PCX, the start of
// the 256-colour palette at its end; a PNG's PLTE when it is indexed.
// Entries a short palette lacks are black.
Result<Palette16> ReadPalette16(std::span<const uint8_t> bytes);

}  // namespace formats
