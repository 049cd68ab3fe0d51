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

// How a PNG's pixels become colour numbers.
enum class ColorRule {
    Auto,     // Exact, but an indexed PNG of entries 0-15 whose colours are not all palette colours by Index
    Exact,    // each pixel's colour is one of the palette's and gets its number (the lower one on a tie)
    Index,    // an indexed PNG's entries 0-15 are the colour numbers, whatever their colours
    Nearest,  // each pixel gets the palette colour nearest by RedmeanDistance (palette_match.h)
};

struct ColorChoice {
    ColorRule Rule = ColorRule::Auto;
    bool Dither = false;  // with Nearest: Floyd-Steinberg error diffusion
};

// What Nearest did: how many of the sheet's pixels were not palette colours,
// and the one that moved furthest.
struct NearestReport {
    size_t Moved = 0;
    size_t Pixels = 0;
    Rgb WorstFrom{}, WorstTo{};
    double WorstDistance = 0;  // RedmeanDistance (WorstFrom, WorstTo)
};

// How a PNG's colours were read.
struct ColorReading {
    ColorRule Taken = ColorRule::Exact;  // Exact, Index or Nearest
    NearestReport Nearest;               // when Taken is Nearest
};

struct Sheet {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // colour numbers 0-15, Width x Height, row-major
    Palette16 Palette{};          // 8 bits a channel

    uint8_t At(int x, int y) const {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
};

// A decoded PNG as a sheet, its colours read by choice:
// - Exact: each opaque pixel's colour must be one of the palette's 16 and
//   gets that colour's number, so an indexed PNG's entries may be in any
//   order; the sheet's palette is palette;
// - Auto: Exact, unless the PNG is indexed and the entries its pixels use
//   lie within 0-15 but are not all palette colours: then Index (reading,
//   when given, says which);
// - Index: an indexed PNG's entries 0-15 are the colour numbers and the
//   sheet's palette is its PLTE (entries it lacks are black);
// - Nearest: each opaque pixel gets the nearest palette colour, with the
//   error diffused (Floyd-Steinberg) when asked; reading reports the moves.
// A fully transparent pixel is colour 0; a partly transparent one is
// refused, as is a colour outside the palette under Exact (naming the first
// pixel, its colour, the nearest palette colour and how many pixels are
// off).
Result<Sheet> SheetFromPngImage(const PngImage& image, const Palette16& palette = StandardVgaPalette,
                                ColorChoice choice = {}, ColorReading* reading = nullptr);

// ReadPng at most 640x480, then SheetFromPngImage.
Result<Sheet> ReadPngSheet(std::span<const uint8_t> bytes, const Palette16& palette = StandardVgaPalette,
                           ColorChoice choice = {}, ColorReading* reading = nullptr);

enum class PictureKind { Png, Pcx, Unknown };

// Told apart by content: the PNG signature, or the PCX identifying byte 0Ah.
PictureKind DetectPictureKind(std::span<const uint8_t> bytes);

// A PNG through ReadPngSheet, a PCX through ReadPcx (which takes its
// colours from its own header; palette plays no part).
Result<Sheet> ReadSheet(std::span<const uint8_t> bytes, const Palette16& palette = StandardVgaPalette,
                        ColorChoice choice = {});

// The first 16 palette entries of a picture, for a palette named on the
// command line: a PCX's header palette or, for an 8-bit PCX, the start of
// the 256-colour palette at its end; a PNG's PLTE when it is indexed.
// Entries a short palette lacks are black.
Result<Palette16> ReadPalette16(std::span<const uint8_t> bytes);

}  // namespace formats
