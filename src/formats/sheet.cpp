#include "formats/sheet.h"

#include <string>

#include "formats/pcx_image.h"

namespace formats {

namespace {

constexpr size_t Pcx256PaletteBytes = 769;  // the 0Ch marker and 256 entries
constexpr uint8_t Pcx256PaletteMarker = 0x0C;

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about "(" + a
// temporary string, which stopped the Release build of the benchmarks.
std::string Position(size_t x, size_t y) {
    std::string text = "(";
    text += std::to_string(x);
    text += ',';
    text += std::to_string(y);
    text += ')';
    return text;
}

// The colour number of color in palette, or -1.
int ColorNumber(const Palette16& palette, Rgb color) {
    for (int i = 0; i < 16; ++i)
        if (palette[static_cast<size_t>(i)] == color) return i;
    return -1;
}

std::string OutsidePalette(Rgb color, size_t x, size_t y, const std::string& detail) {
    return "pixel " + Position(x, y) + " has the colour " + HexColor(color) + detail +
           ", which is not one of the sheet's 16 palette colours; draw with those colours only (or name the "
           "palette drawn with)";
}

}  // namespace

std::string SheetTooLarge(int width, int height) {
    return "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels; a sheet may be at most 640x480";
}

Result<Sheet> SheetFromPngImage(const PngImage& image, const Palette16& palette) {
    using R = Result<Sheet>;
    if (image.Width < 1 || image.Height < 1) return R::Failure("the picture has no pixels");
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
        bool withinSixteen = true;
        for (uint8_t index : image.Indices) withinSixteen = withinSixteen && index < 16;
        if (withinSixteen) {
            for (size_t i = 0; i < 16 && i < image.Palette.size(); ++i) sheet.Palette[i] = image.Palette[i];
            sheet.Pixels = image.Indices;
            return R::Success(std::move(sheet));
        }
        // Entries past 15 cannot be colour numbers: the pixels' colours must
        // then be palette colours, as in a true-colour picture.
        sheet.Palette = palette;
        for (size_t i = 0; i < count; ++i) {
            uint8_t index = image.Indices[i];
            if (index < image.Alpha.size() && image.Alpha[index] == 0) {
                sheet.Pixels[i] = 0;
                continue;
            }
            if (index >= image.Palette.size())
                return R::Failure("pixel " + Position(i % width, i / width) + " uses palette entry " +
                                  std::to_string(index) + " of a palette of " + std::to_string(image.Palette.size()));
            Rgb color = image.Palette[index];
            int number = ColorNumber(palette, color);
            if (index < image.Alpha.size() && image.Alpha[index] != 255)
                return R::Failure("pixel " + Position(i % width, i / width) + " is partly transparent (" +
                                  HexColor(color) + " at alpha " + std::to_string(image.Alpha[index]) +
                                  "); a sheet's pixels are opaque or fully transparent");
            if (number < 0)
                return R::Failure(
                    OutsidePalette(color, i % width, i / width, " (palette entry " + std::to_string(index) + ")"));
            sheet.Pixels[i] = static_cast<uint8_t>(number);
        }
        return R::Success(std::move(sheet));
    }

    if (image.Rgba.size() != count * 4) return R::Failure("the picture's pixels are missing");
    sheet.Palette = palette;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = image.Rgba.data() + 4 * i;
        Rgb color{p[0], p[1], p[2]};
        if (p[3] == 0) {
            sheet.Pixels[i] = 0;
            continue;
        }
        if (p[3] != 255)
            return R::Failure("pixel " + Position(i % width, i / width) + " is partly transparent (" + HexColor(color) +
                              " at alpha " + std::to_string(p[3]) +
                              "); a sheet's pixels are opaque or fully transparent");
        int number = ColorNumber(palette, color);
        if (number < 0) return R::Failure(OutsidePalette(color, i % width, i / width, ""));
        sheet.Pixels[i] = static_cast<uint8_t>(number);
    }
    return R::Success(std::move(sheet));
}

Result<Sheet> ReadPngSheet(std::span<const uint8_t> bytes, const Palette16& palette) {
    PngReadResult png = ReadPng(bytes, PngLimits{MaxSheetWidth, MaxSheetHeight});
    if (png.TooLarge) return Result<Sheet>::Failure(SheetTooLarge(png.Image.Width, png.Image.Height));
    if (!png.Ok()) return Result<Sheet>::Failure(png.Error);
    return SheetFromPngImage(png.Image, palette);
}

PictureKind DetectPictureKind(std::span<const uint8_t> bytes) {
    if (LooksLikePng(bytes)) return PictureKind::Png;
    if (!bytes.empty() && bytes[0] == 0x0A) return PictureKind::Pcx;
    return PictureKind::Unknown;
}

Result<Sheet> ReadSheet(std::span<const uint8_t> bytes, const Palette16& palette) {
    switch (DetectPictureKind(bytes)) {
        case PictureKind::Png:
            return ReadPngSheet(bytes, palette);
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
            if (bytes.size() < PcxHeaderBytes)
                return R::Failure("too short for a PCX picture (" + std::to_string(bytes.size()) +
                                  " bytes; its header alone is 128)");
            PcxHeader header = ParsePcxHeader(bytes.first<PcxHeaderBytes>());
            if (header.BitsPerPixel == 8 && header.Planes == 1) {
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
            if (header.Version == 3) return R::Failure("a PCX of version 3, which carries no palette of its own");
            return R::Success(PcxPalette(header));
        }
        case PictureKind::Unknown:
            break;
    }
    return R::Failure(bytes.empty() ? "the file is empty" : "neither a PNG nor a PCX picture");
}

}  // namespace formats
