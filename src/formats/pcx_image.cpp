/*
 * Turns PCX bytes into a sheet of colour numbers and back. Both reading entry points go through
 * one routine that tests the header step by step, measures how far the run-length data reaches,
 * and for a full read merges four bit planes into one number per pixel. Its decoding loop and its
 * counting loop must agree on every input, so a change to one needs the same change in the other.
 * Writing runs the opposite way, from colour numbers to plane rows to runs, and shares its offsets
 * and run coding with the layout code.
 */
#include "formats/pcx_image.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "formats/little_endian.h"

namespace formats {

namespace {

// One bit from each of four planes gives colour numbers 0 to 15. The reader's pixel assembly and
// the writer's plane loop both depend on it.
constexpr int PlaneCount = 4;

// Closes the refusals for version, pixel layout and encoding; the callers put "; " in front of it.
const std::string UsableSheet = "save it as a PNG or as a 16-colour four-plane PCX";

// What a PCX of this pixel layout is, in the words an imaging tool uses.
std::string Describe(int bitsPerPixel, int planes) {
    if (bitsPerPixel == 8 && planes == 1) return "an 8-bit single-plane PCX (256 colours)";
    if (bitsPerPixel == 8 && planes == 3) return "a 24-bit true-colour PCX";
    if (bitsPerPixel == 8 && planes == 4) return "a 32-bit true-colour PCX";
    if (bitsPerPixel == 1 && planes == 1) return "a black-and-white PCX (1 bit, one plane)";
    if (bitsPerPixel == 1 && planes == 3) return "an 8-colour PCX (1 bit, three planes)";
    if (bitsPerPixel == 2 && planes == 1) return "a 4-colour PCX (2 bits, one plane)";
    if (bitsPerPixel == 4 && planes == 1) return "a 16-colour single-plane PCX (4 bits, one plane)";
    // Pairs without a name above are told by their numbers: 2 bits in 4 planes gives "a PCX of 2
    // bits per pixel in 4 planes".
    return "a PCX of " + std::to_string(bitsPerPixel) + " bits per pixel in " + std::to_string(planes) +
           (planes == 1 ? " plane" : " planes");
}

// A failed test returns at once with Error set, and later steps lean on the earlier ones, so their
// order matters. buildPicture changes how the data is measured and whether Picture is filled, not
// what is accepted.
PcxReadResult ReadOrCheckPcx(std::span<const uint8_t> bytes, bool buildPicture) {
    PcxReadResult result;
    if (bytes.empty()) {
        result.Error = "the file is empty";
        return result;
    }
    // Tested before the length, so a short file of another kind is called "not a PCX picture"
    // rather than too short. The test for an empty file must come first, as this reads byte 0.
    if (bytes[0] != PcxManufacturer) {
        result.Error = "not a PCX picture";
        return result;
    }
    // Taking the first 128 bytes below needs them to be there. A file of exactly 128 passes here
    // and, if its header is good, is refused later as ending after 0 scan lines.
    if (bytes.size() < PcxHeaderBytes) {
        result.Error =
            "too short for a PCX picture (" + std::to_string(bytes.size()) + " bytes; its header alone is 128)";
        return result;
    }
    const PcxHeader h = ParsePcxHeader(bytes.first<PcxHeaderBytes>());
    // Stored before the remaining tests, so a caller can look at the fields of a file that is
    // refused further down.
    result.Header = h;
    if (h.Version > 5 || h.Version == 1) {
        result.Error = "a PCX of unknown version " + std::to_string(h.Version) + "; " + UsableSheet;
        return result;
    }
    if (h.BitsPerPixel != 1 || h.Planes != PlaneCount) {
        result.Error = Describe(h.BitsPerPixel, h.Planes) + "; " + UsableSheet;
        return result;
    }
    if (h.Encoding != 1) {
        result.Error =
            "a PCX whose data is not run-length encoded (encoding " + std::to_string(h.Encoding) + "); " + UsableSheet;
        return result;
    }
    // The corners are inclusive, so equal ones make a picture one pixel wide or high. Reversed
    // ones must stop here: the size test below looks at the upper limit alone and would let a
    // negative width through.
    if (h.XMax < h.XMin || h.YMax < h.YMin) {
        result.Error = "a PCX whose picture window (" + std::to_string(h.XMin) + "," + std::to_string(h.YMin) + ")-(" +
                       std::to_string(h.XMax) + "," + std::to_string(h.YMax) + ") is empty";
        return result;
    }
    // Computed as int, so the 16-bit fields cannot wrap: 0 to 639 gives 640, and 0 to 65535 gives
    // 65536.
    const int width = h.XMax - h.XMin + 1;
    const int height = h.YMax - h.YMin + 1;
    if (width > MaxSheetWidth || height > MaxSheetHeight) {
        result.Error = SheetTooLarge(width, height);
        return result;
    }
    const size_t bytesPerLine = h.BytesPerLine;
    // Rounds up to whole bytes: 9 pixels need 2. Longer lines are accepted and their spare bytes
    // are skipped. Passing this test also means that bytesPerLine is at least 1, which the
    // division by lineBytes needs, and that x / 8 stays within a plane row.
    if (bytesPerLine < static_cast<size_t>(width + 7) / 8) {
        result.Error = "a PCX whose lines (" + std::to_string(bytesPerLine) + (bytesPerLine == 1 ? " byte" : " bytes") +
                       " a plane) are too short for its width of " + std::to_string(width) + " pixels";
        return result;
    }

    // Decoded bytes follow one another scan line by scan line, each holding
    // planes 0 to 3 of bytesPerLine bytes; a run may cross a plane row or a
    // scan line. A count with no byte after it, as at the end of the data,
    // stores nothing.
    const size_t lineBytes = bytesPerLine * PlaneCount;
    const size_t needed = lineBytes * static_cast<size_t>(height);
    // Grown as the data decodes: a header may promise far more than the
    // file holds.
    std::vector<uint8_t> planes;
    size_t decoded = 0;
    size_t beyond = 0;
    if (buildPicture) {
        for (size_t at = PcxHeaderBytes; at < bytes.size();) {
            const PcxRun run = NextPcxRun(bytes.data(), bytes.size(), at);
            if (!run.Complete) break;
            // decoded never passes needed, so the subtraction cannot wrap. With 10 bytes still to
            // come, a run of 63 stores 10 and adds 53 to beyond. Once the picture is full, fits is
            // 0 and the loop goes on just to count the rest.
            size_t fits = std::min<size_t>(run.Count, needed - decoded);
            planes.insert(planes.end(), fits, run.Value);
            decoded += fits;
            beyond += run.Count - fits;
        }
    } else {
        // The check only counts: what the complete runs decode to, the
        // picture's share of it and what is left over, as the loop above
        // finds them, in a few instructions a byte.
        const uint8_t* data = bytes.data();
        const size_t size = bytes.size();
        size_t total = 0;
        size_t at = PcxHeaderBytes;
        while (at < size) {
            const uint8_t byte = data[at];
            if (byte < PcxRunMarker) {
                ++total;
                ++at;
            } else {
                if (at + 1 == size) break;
                // A count of 0 (byte C0h) takes two bytes of input and adds nothing, the same as
                // inserting zero copies in the loop above.
                total += byte & PcxRunCountBits;
                at += 2;
            }
        }
        // Gives the split that the decoding loop reaches run by run: a total of 100 with 90 needed
        // is 90 decoded and 10 beyond.
        decoded = std::min(total, needed);
        beyond = total - decoded;
    }
    if (decoded < needed) {
        // Whole scan lines only; a line begun but not finished is left out. At 320 bytes a line,
        // 1000 decoded bytes count as 3 lines.
        size_t lines = decoded / lineBytes;
        result.Error = "the picture data ends after " + std::to_string(lines) + " of its " + std::to_string(height) +
                       " scan lines: the file is cut short; save the sheet again";
        return result;
    }
    result.BytesBeyondPicture = beyond;
    if (!buildPicture) return result;

    Sheet& sheet = result.Picture;
    sheet.Width = width;
    sheet.Height = height;
    sheet.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    sheet.Palette = PcxPalette(h);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        // planes holds exactly needed bytes here, as shorter data has returned above, so the last
        // line is complete.
        const uint8_t* line = planes.data() + y * lineBytes;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            // The leftmost pixel is the top bit of its byte: x = 0 reads bit 7 of byte 0, x = 10
            // reads bit 5 of byte 1.
            const auto bit = static_cast<unsigned>(7 - x % 8);
            uint8_t color = 0;
            // Plane k supplies bit k: bits 1, 0, 1, 0 from planes 0 to 3 make colour 5.
            for (size_t k = 0; k < PlaneCount; ++k)
                color = static_cast<uint8_t>(color | ((line[k * bytesPerLine + x / 8] >> bit) & 1) << k);
            sheet.Pixels[y * static_cast<size_t>(width) + x] = color;
        }
    }
    return result;
}

}  // namespace

PcxReadResult ReadPcx(std::span<const uint8_t> bytes) { return ReadOrCheckPcx(bytes, true); }

// Here Ok() says that the data reaches the last line; Picture stays as it was constructed.
PcxReadResult CheckPcx(std::span<const uint8_t> bytes) { return ReadOrCheckPcx(bytes, false); }

Result<std::vector<uint8_t>> WritePcx16(const Sheet& sheet) {
    using R = Result<std::vector<uint8_t>>;
    // The upper limit is what the header's 16-bit words can hold.
    if (sheet.Width < 1 || sheet.Height < 1 || sheet.Width > 0xFFFF || sheet.Height > 0xFFFF)
        return R::Failure("a PCX picture cannot be " + std::to_string(sheet.Width) + "x" +
                          std::to_string(sheet.Height) + " pixels");
    const auto width = static_cast<size_t>(sheet.Width);
    const auto height = static_cast<size_t>(sheet.Height);
    // The pixel loop indexes by y * width + x without further checks, so the size must match
    // exactly.
    if (sheet.Pixels.size() != width * height) return R::Failure("the sheet's pixels do not fill its size");
    // Even, as the format asks; the bits past the width stay 0.
    const size_t bytesPerLine = ((width + 7) / 8 + 1) / 2 * 2;

    // Zeroed, so the fields not set below, such as the window's origin and the filler, are 0. The
    // coded rows are appended behind these 128 bytes.
    std::vector<uint8_t> out(PcxHeaderBytes, 0);
    auto putWord = [&out](size_t at, size_t value) {
        WriteLittleEndian16(out.data() + at, static_cast<uint16_t>(value));
    };
    out[PcxManufacturerAt] = PcxManufacturer;
    out[PcxVersionAt] = 5;       // version 5: with a colour map
    out[PcxEncodingAt] = 1;      // run-length encoding
    out[PcxBitsPerPixelAt] = 1;  // per plane
    // The window's last column and row are inclusive: a width of 320 is stored as 319.
    putWord(PcxWindowAt + 4, width - 1);
    putWord(PcxWindowAt + 6, height - 1);
    putWord(PcxDpiAt, 72);
    putWord(PcxDpiAt + 2, 72);
    for (size_t i = 0; i < 16; ++i) {
        out[PcxColorMapAt + 3 * i] = sheet.Palette[i].R;
        out[PcxColorMapAt + 3 * i + 1] = sheet.Palette[i].G;
        out[PcxColorMapAt + 3 * i + 2] = sheet.Palette[i].B;
    }
    out[PcxPlanesAt] = PlaneCount;
    putWord(PcxBytesPerLineAt, bytesPerLine);
    putWord(PcxPaletteInfoAt, 1);  // colour palette
    putWord(PcxScreenSizeAt, 640);
    putWord(PcxScreenSizeAt + 2, 480);

    // One buffer serves all plane rows. It is cleared before each, because the bits are merely
    // ORed in.
    std::vector<uint8_t> row(bytesPerLine);
    for (size_t y = 0; y < height; ++y) {
        for (size_t k = 0; k < PlaneCount; ++k) {
            std::fill(row.begin(), row.end(), 0);
            for (size_t x = 0; x < width; ++x) {
                uint8_t color = sheet.Pixels[y * width + x];
                if (color > 15)
                    return R::Failure("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") has colour number " +
                                      std::to_string(color) + "; a sheet has colours 0-15");
                // Colour 5 at x = 10 sets 20h in byte 1 of the rows for planes 0 and 2.
                if (color >> k & 1) row[x / 8] = static_cast<uint8_t>(row[x / 8] | 0x80 >> (x % 8));
            }
            // Runs stay within the plane row, as most readers expect.
            for (size_t i = 0; i < bytesPerLine;) {
                // The run stops at 63, the most a count's six bits can hold, so 80 equal bytes
                // become runs of 63 and 17.
                size_t run = 1;
                while (i + run < bytesPerLine && run < PcxLongestRun && row[i + run] == row[i]) ++run;
                AppendPcxRun(out, row[i], static_cast<int>(run));
                i += run;
            }
        }
    }
    return R::Success(std::move(out));
}

}  // namespace formats
