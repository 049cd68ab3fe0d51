/*
 * Turns PNG and PCX bytes, or an already decoded PNG, into colour numbers 0-15 with their palette,
 * and takes a 16-colour palette out of such a picture. DetectPictureKind picks the format from the
 * first bytes; PNG data then goes through ReadPngSheet to SheetFromPngImage, which checks size and
 * buffers and decides between reading entries and reading colours. Reading by colour ends in
 * SheetByColor, which relies on those checks and on Pixels being sized already. Refusals travel
 * back as Result messages, the figures of a nearest match in ColorReading.
 */
#include "formats/sheet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "formats/palette_match.h"
#include "formats/pcx_image.h"

namespace formats {

namespace {

// One marker byte and 256 entries of 3 bytes: 1 + 768.
constexpr size_t Pcx256PaletteBytes = 769;  // the 0Ch marker and 256 entries
constexpr uint8_t Pcx256PaletteMarker = 0x0C;

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about "(" + a
// temporary string, which stopped the Release build of the benchmarks.
std::string Position(size_t x, size_t y) {
    // Counted from 0, column first: the third pixel of the top row is (2,0).
    std::string text = "(";
    text += std::to_string(x);
    text += ',';
    text += std::to_string(y);
    text += ')';
    return text;
}

// The colour number of color in palette, or -1.
int ColorNumber(const Palette16& palette, Rgb color) {
    // Searched upwards, so of two equal entries the lower number wins.
    for (int i = 0; i < 16; ++i)
        if (palette[static_cast<size_t>(i)] == color) return i;
    return -1;
}

std::string PartlyTransparent(Rgb color, uint8_t alpha, size_t x, size_t y) {
    return "pixel " + Position(x, y) + " is partly transparent (" + HexColor(color) + " at alpha " +
           std::to_string(alpha) + "); a sheet's pixels are opaque or fully transparent";
}

// One pixel of a PNG as its colour: an indexed one through its entry.
struct PngPixel {
    Rgb Color;
    uint8_t Alpha;
    int Entry;  // -1 when not indexed
};

// The caller has checked that i lies within Indices or Rgba. An entry beyond Alpha is opaque,
// since a PNG may give alpha for just its first entries. An entry beyond Palette comes back black,
// with its number in Entry so that SheetByColor can refuse it.
PngPixel PixelAt(const PngImage& image, size_t i) {
    if (image.Indexed) {
        uint8_t index = image.Indices[i];
        Rgb color = index < image.Palette.size() ? image.Palette[index] : Rgb{};
        uint8_t alpha = index < image.Alpha.size() ? image.Alpha[index] : 255;
        return {color, alpha, index};
    }
    const uint8_t* p = image.Rgba.data() + 4 * i;
    return {Rgb{p[0], p[1], p[2]}, p[3], -1};
}

// A plain cast would wrap: 260 would become 4, a bright channel turned dark.
uint8_t Clamped(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Every pixel by its colour (Exact or Nearest), each distinct colour matched
// once.
Result<Sheet> SheetByColor(const PngImage& image, const Palette16& palette, ColorChoice choice, Sheet sheet,
                           ColorReading& reading) {
    using R = Result<Sheet>;
    const auto width = static_cast<size_t>(image.Width);
    const auto height = static_cast<size_t>(image.Height);
    // Auto that gets this far is handled and reported as Exact; Index has been settled by
    // SheetFromPngImage.
    const bool nearest = choice.Rule == ColorRule::Nearest;
    const bool dither = nearest && choice.Dither;
    sheet.Palette = palette;
    reading.Taken = nearest ? ColorRule::Nearest : ColorRule::Exact;
    PaletteMatcher matcher(palette);

    size_t off = 0;  // pixels not of a palette colour
    size_t firstOff = 0;
    uint32_t worst = 0;
    // Floyd-Steinberg: the error still to be added to this row and the next,
    // in sixteenths, one pixel of margin on each side.
    std::vector<int> errorRow, errorNext;
    if (dither) {
        // Three ints a pixel, pixel x starting at (x + 1) * 3. The margins let the first pixel
        // write to its lower left and the last one to its right without a bounds test.
        errorRow.assign((width + 2) * 3, 0);
        errorNext.assign((width + 2) * 3, 0);
    }
    // Without dithering a pixel's outcome follows from its entry or colour
    // alone, so a pixel like the one before it (a sheet is mostly runs of
    // one colour) takes that one's number and counts as off the palette if
    // it did; the counts and the worst colour come out as pixel by pixel.
    bool haveLast = false;
    uint32_t lastKey = 0;
    uint8_t lastNumber = 0;
    bool lastOff = false;
    // Held here: a store through a byte pointer could otherwise be any of them.
    const uint8_t* const indices = image.Indexed ? image.Indices.data() : nullptr;
    const uint8_t* const rgba = image.Indexed ? nullptr : image.Rgba.data();
    uint8_t* const numbers = sheet.Pixels.data();
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const size_t i = y * width + x;
            if (!dither) {
                // The key is the entry number, or all four bytes of the pixel, so equal colours
                // with different alpha stay apart. It is compared for equality alone, so byte
                // order does not matter.
                uint32_t key = 0;
                if (indices != nullptr)
                    key = indices[i];
                else
                    std::memcpy(&key, rgba + 4 * i, 4);
                if (haveLast && key == lastKey) {
                    numbers[i] = lastNumber;
                    off += lastOff ? 1 : 0;
                    continue;
                }
                // lastKey now names this pixel while lastNumber and lastOff still describe an
                // earlier one. The three may not be used together until a branch below has stored
                // the outcome.
                haveLast = false;
                lastKey = key;
            }
            const size_t offBefore = off;
            const PngPixel pixel = PixelAt(image, i);
            // Tested before alpha and colour, because the black that PixelAt gives for a lacking
            // entry could otherwise pass as a palette colour. Entry 5 of a palette of 4 is refused
            // here.
            if (pixel.Entry >= static_cast<int>(image.Palette.size()) && image.Indexed)
                return R::Failure("pixel " + Position(x, y) + " uses palette entry " + std::to_string(pixel.Entry) +
                                  " of a palette of " + std::to_string(image.Palette.size()));
            // Comes before the colour match, so whatever colour lies under a transparent pixel
            // never counts as off the palette. When dithering, the error carried to this pixel
            // ends here and none is passed on.
            if (pixel.Alpha == 0) {
                sheet.Pixels[i] = 0;
                haveLast = !dither;
                lastNumber = 0;
                lastOff = false;
                continue;
            }
            if (pixel.Alpha != 255) return R::Failure(PartlyTransparent(pixel.Color, pixel.Alpha, x, y));
            // Exact does not stop at the first foreign colour: it goes on counting so that the
            // message can tell how many there are. The number stored for such a pixel is
            // provisional, as the sheet is dropped when off is not 0.
            if (!nearest) {
                PaletteMatch match = matcher.Match(pixel.Color);
                // The increment runs just for a mismatch, and firstOff is set by the first one
                // alone. A repeated pixel skipped above cannot be the first, since its run began
                // here.
                if (match.Distance2 != 0 && off++ == 0) firstOff = i;
                sheet.Pixels[i] = match.Number;
                haveLast = true;
                lastNumber = match.Number;
                lastOff = off != offBefore;
                continue;
            }
            Rgb wanted = pixel.Color;
            // The error gathered for this pixel by its left neighbour and the row above. It is
            // divided by 16 only now, so small shares add up before the division cuts towards
            // zero: a carried 105 adds 6.
            int* carried = dither ? &errorRow[(x + 1) * 3] : nullptr;
            if (dither)
                wanted = {Clamped(wanted.R + carried[0] / 16), Clamped(wanted.G + carried[1] / 16),
                          Clamped(wanted.B + carried[2] / 16)};
            PaletteMatch match = matcher.Match(wanted);
            const Rgb chosen = palette[match.Number];
            sheet.Pixels[i] = match.Number;
            // Compared with the picture's own colour, not with wanted: a palette colour that
            // carried error pushes to another number counts as moved too.
            if (!(chosen == pixel.Color)) {
                ++off;
                uint32_t moved = RedmeanDistance2(pixel.Color, chosen);
                // The first moved pixel is recorded whatever its distance; after that only a
                // greater one replaces it, so the earliest of equals stays.
                if (off == 1 || moved > worst) {
                    worst = moved;
                    reading.Nearest.WorstFrom = pixel.Color;
                    reading.Nearest.WorstTo = chosen;
                }
            }
            haveLast = !dither;
            lastNumber = match.Number;
            lastOff = off != offBefore;
            if (dither) {
                // Measured from the clamped colour, so what clamping cut off is not passed on. The
                // shares 7, 3, 5 and 1 make 16, the whole error: wanted 100 against chosen 85
                // leaves 15, of which 105 sixteenths go right. Shares that land in a margin are
                // never read.
                const int error[3] = {wanted.R - chosen.R, wanted.G - chosen.G, wanted.B - chosen.B};
                for (size_t c = 0; c < 3; ++c) {
                    errorRow[(x + 2) * 3 + c] += error[c] * 7;
                    errorNext[x * 3 + c] += error[c] * 3;
                    errorNext[(x + 1) * 3 + c] += error[c] * 5;
                    errorNext[(x + 2) * 3 + c] += error[c];
                }
            }
        }
        if (dither) {
            // The next row's errors become the current ones. The other buffer must be cleared
            // because the shares are added with +=, and it still holds the finished row.
            errorRow.swap(errorNext);
            std::fill(errorNext.begin(), errorNext.end(), 0);
        }
    }
    // Pixels off the palette are no failure here, just figures for the report. If none moved, both
    // worst colours are still the black that ColorReading starts with.
    if (nearest) {
        reading.Nearest.Moved = off;
        reading.Nearest.Pixels = width * height;
        reading.Nearest.WorstDistance = RedmeanDistance(reading.Nearest.WorstFrom, reading.Nearest.WorstTo);
        return R::Success(std::move(sheet));
    }
    if (off == 0) return R::Success(std::move(sheet));
    // Only the index of the first foreign pixel was kept, so its colour and nearest match are
    // worked out again. In a picture 640 wide, index 1285 is pixel (5,2).
    const PngPixel pixel = PixelAt(image, firstOff);
    const PaletteMatch match = matcher.Match(pixel.Color);
    std::string entry = pixel.Entry >= 0 ? " (palette entry " + std::to_string(pixel.Entry) + ")" : "";
    return R::Failure("pixel " + Position(firstOff % width, firstOff / width) + " has the colour " +
                      HexColor(pixel.Color) + entry + ", which is not one of the sheet's 16 palette colours (the nearest is " +
                      std::to_string(match.Number) + ", " + HexColor(palette[match.Number]) + "); " +
                      std::to_string(off) + " of " + std::to_string(width * height) +
                      " pixels are off the palette: draw with those colours, name the palette drawn with "
                      "(--palette), or take the nearest colours (--colors nearest)");
}

}  // namespace

std::string SheetTooLarge(int width, int height) {
    return "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels; a sheet may be at most 640x480";
}

Result<Sheet> SheetFromPngImage(const PngImage& image, const Palette16& palette, ColorChoice choice,
                                ColorReading* readingOut) {
    using R = Result<Sheet>;
    ColorReading ignored;
    ColorReading& reading = readingOut != nullptr ? *readingOut : ignored;
    // Cleared before any check, so a report the caller uses again holds nothing of an earlier
    // picture, even after a refusal.
    reading = ColorReading{};
    if (image.Width < 1 || image.Height < 1) return R::Failure("the picture has no pixels");
    // Done before the product below, which keeps count at 307200 or less.
    if (image.Width > MaxSheetWidth || image.Height > MaxSheetHeight)
        return R::Failure(SheetTooLarge(image.Width, image.Height));
    const auto width = static_cast<size_t>(image.Width);
    const auto height = static_cast<size_t>(image.Height);
    const size_t count = width * height;
    Sheet sheet;
    sheet.Width = image.Width;
    sheet.Height = image.Height;
    sheet.Pixels.resize(count);

    if (image.Indexed) {
        if (image.Indices.size() != count) return R::Failure("the picture's pixels are missing");
        std::array<bool, 256> used{};
        // count itself stands for no entry above 15.
        size_t firstHigh = count;
        for (size_t i = 0; i < count; ++i) {
            used[image.Indices[i]] = true;
            if (image.Indices[i] >= 16 && firstHigh == count) firstHigh = i;
        }
        bool byIndex = choice.Rule == ColorRule::Index;
        // An entry above 15 rules out Index under Auto, so such a picture is read by colour.
        if (choice.Rule == ColorRule::Auto && firstHigh == count) {
            // Entries that are all palette colours (or fully transparent) are
            // read by colour; any other such palette is the artist's own.
            for (size_t e = 0; e < 16 && !byIndex; ++e) {
                if (!used[e]) continue;
                uint8_t alpha = e < image.Alpha.size() ? image.Alpha[e] : 255;
                if (alpha == 0) continue;
                // One used entry that is partly transparent, lacking or foreign settles it, and
                // the loop ends. With the standard palette, a used entry 3 of #AA5500 fits and its
                // pixels become 6; were it #123456, they would stay 3.
                byIndex = alpha != 255 || e >= image.Palette.size() || ColorNumber(palette, image.Palette[e]) < 0;
            }
        }
        if (byIndex) {
            // Reached only when Index was asked for, as Auto has already ruled this out.
            if (firstHigh != count)
                return R::Failure("pixel " + Position(firstHigh % width, firstHigh / width) + " uses palette entry " +
                                  std::to_string(image.Indices[firstHigh]) +
                                  "; read by index (--colors index), a sheet's entries are 0-15");
            for (size_t i = 0; i < 16 && i < image.Palette.size(); ++i) sheet.Palette[i] = image.Palette[i];
            sheet.Pixels = image.Indices;
            reading.Taken = ColorRule::Index;
            return R::Success(std::move(sheet));
        }
    } else if (image.Rgba.size() != count * 4) {
        return R::Failure("the picture's pixels are missing");
    } else if (choice.Rule == ColorRule::Index) {
        return R::Failure(std::string("a PNG without a palette (") +
                          (image.ColorType == 0 || image.ColorType == 4 ? "grey" : "true colour") +
                          ") has no entries to read by index (--colors index); read it by colour");
    }
    return SheetByColor(image, palette, choice, std::move(sheet), reading);
}

Result<Sheet> ReadPngSheet(std::span<const uint8_t> bytes, const Palette16& palette, ColorChoice choice,
                           ColorReading* reading) {
    PngReadResult png = ReadPng(bytes, PngLimits{MaxSheetWidth, MaxSheetHeight});
    // Asked before Ok so that an oversized PNG gets the same wording as SheetFromPngImage gives.
    if (png.TooLarge) return Result<Sheet>::Failure(SheetTooLarge(png.Image.Width, png.Image.Height));
    if (!png.Ok()) return Result<Sheet>::Failure(png.Error);
    return SheetFromPngImage(png.Image, palette, choice, reading);
}

PictureKind DetectPictureKind(std::span<const uint8_t> bytes) {
    if (LooksLikePng(bytes)) return PictureKind::Png;
    // One byte is weak evidence, so the PNG signature is tried first and ReadPcx may still refuse
    // the file.
    if (!bytes.empty() && bytes[0] == 0x0A) return PictureKind::Pcx;
    return PictureKind::Unknown;
}

Result<Sheet> ReadSheet(std::span<const uint8_t> bytes, const Palette16& palette, ColorChoice choice) {
    switch (DetectPictureKind(bytes)) {
        case PictureKind::Png:
            return ReadPngSheet(bytes, palette, choice);
        case PictureKind::Pcx: {
            PcxReadResult pcx = ReadPcx(bytes);
            if (!pcx.Ok()) return Result<Sheet>::Failure(pcx.Error);
            return Result<Sheet>::Success(std::move(pcx.Picture));
        }
        case PictureKind::Unknown:
            break;
    }
    return Result<Sheet>::Failure(bytes.empty() ? "the file is empty" : "neither a PNG nor a PCX picture");
}

Result<Palette16> ReadPalette16(std::span<const uint8_t> bytes) {
    using R = Result<Palette16>;
    Palette16 palette{};
    switch (DetectPictureKind(bytes)) {
        case PictureKind::Png: {
            // The header read is enough, as no pixels are needed; no sheet size limit is passed
            // here.
            PngReadResult png = ReadPngHeader(bytes);
            if (!png.Ok()) return R::Failure(png.Error);
            if (!png.Image.Indexed)
                return R::Failure(
                    "a PNG without a palette (it is " +
                    std::string(png.Image.ColorType == 0 || png.Image.ColorType == 4 ? "grey" : "true colour") +
                    "); name an indexed PNG or a PCX as the palette");
            for (size_t i = 0; i < 16 && i < png.Image.Palette.size(); ++i) palette[i] = png.Image.Palette[i];
            return R::Success(palette);
        }
        case PictureKind::Pcx: {
            // Must precede first<PcxHeaderBytes>(), which requires that many bytes.
            if (bytes.size() < PcxHeaderBytes)
                return R::Failure("too short for a PCX picture (" + std::to_string(bytes.size()) +
                                  " bytes; its header alone is 128)");
            PcxHeader header = ParsePcxHeader(bytes.first<PcxHeaderBytes>());
            if (header.BitsPerPixel == 8 && header.Planes == 1) {
                // The size test comes first because the subtraction in the second would wrap on a
                // short file. In a file of 1000 bytes the marker is at 231 and the 16 entries
                // taken are at 232 to 279.
                if (bytes.size() < PcxHeaderBytes + Pcx256PaletteBytes ||
                    bytes[bytes.size() - Pcx256PaletteBytes] != Pcx256PaletteMarker)
                    return R::Failure("an 8-bit PCX without the 256-colour palette at its end");
                const uint8_t* entries = bytes.data() + bytes.size() - Pcx256PaletteBytes + 1;
                for (size_t i = 0; i < 16; ++i)
                    palette[i] = Rgb{entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]};
                return R::Success(palette);
            }
            if (header.BitsPerPixel == 8 && header.Planes >= 3)
                return R::Failure("a true-colour PCX, which has no palette; name a 16-colour PCX or an indexed PNG");
            // Checked after the 8-bit case, whose colours come from the end of the file, so the
            // version matters only where the header palette would be used.
            if (header.Version == 3) return R::Failure("a PCX of version 3, which carries no palette of its own");
            return R::Success(PcxPalette(header));
        }
        case PictureKind::Unknown:
            break;
    }
    return R::Failure(bytes.empty() ? "the file is empty" : "neither a PNG nor a PCX picture");
}

}  // namespace formats
