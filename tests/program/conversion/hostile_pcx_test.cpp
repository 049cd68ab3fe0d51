// Hostile pictures: every row is a file made here and the exact outcome it
// must give. The expected planes come from the decoded byte stream each row
// is built from: decoded byte j lands in plane row n(j) at index i(j), where
// n = j / bytes-per-line and i = j % bytes-per-line for a positive length,
// and n = j + 1, i = 0 for a length of 0 or less (every store starts a new
// plane row); plane row n is plane n % 4 of screen row n / 4. Each decoded
// byte is exactly one store, so the work a file costs is bounded by what it
// decodes to, and a byte that decodes to nothing costs nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/runtime/runtime.h"
#include "support/conversion_fixture.h"
#include "support/screen_grid.h"

namespace {

using namespace conversion_fixture;

// A file's picture data together with the bytes it decodes to.
struct PictureData {
    std::vector<uint8_t> File;
    std::vector<uint8_t> Decoded;

    PictureData& Literals(size_t count, uint8_t (*value)(size_t)) {
        for (size_t k = 0; k < count; ++k) {
            uint8_t v = value(Decoded.size());
            File.push_back(v);
            Decoded.push_back(v);
        }
        return *this;
    }
    PictureData& Byte(uint8_t value) {  // below C0h: itself
        File.push_back(value);
        Decoded.push_back(value);
        return *this;
    }
    PictureData& Run(int count, uint8_t value) {
        File.push_back(static_cast<uint8_t>(0xC0 | count));
        File.push_back(value);
        Decoded.insert(Decoded.end(), static_cast<size_t>(count), value);
        return *this;
    }
    // count decoded bytes as runs of 63 (the last one shorter), each run's
    // value taken from where it starts.
    PictureData& Runs(size_t count, uint8_t (*value)(size_t)) {
        while (count > 0) {
            int run = count < 63 ? static_cast<int>(count) : 63;
            Run(run, value(Decoded.size()));
            count -= static_cast<size_t>(run);
        }
        return *this;
    }
    // Bytes that decode to nothing.
    PictureData& Silent(const std::vector<uint8_t>& bytes) {
        File.insert(File.end(), bytes.begin(), bytes.end());
        return *this;
    }
};

// Decoded values that differ from their neighbours and from the fill.
uint8_t Literal(size_t j) { return static_cast<uint8_t>(0x21 + (j * 13 + j / 97) % 0x9E); }  // below C0h
uint8_t AnyValue(size_t j) { return static_cast<uint8_t>(j * 29 + j / 63 + 5); }

uint8_t FillByte(int plane, int offset) { return static_cast<uint8_t>(offset * 11 + plane * 0x47 + (offset >> 9)); }

struct HostileCase {
    std::string Name;
    std::vector<uint8_t> File;
    int ExitCode;                  // -1: LoadPcx returned
    int16_t BytesPerLine;          // how the decoded bytes are laid out
    std::vector<uint8_t> Decoded;  // what the data decodes to
};

std::vector<uint8_t> Header(int16_t bytesPerLine) {
    return pcx_files::Header(640, 480, static_cast<uint16_t>(bytesPerLine));
}

HostileCase Picture(const std::string& name, int16_t bytesPerLine, const PictureData& data,
                    std::vector<uint8_t> header = {}) {
    if (header.empty()) header = Header(bytesPerLine);
    return {name, Concat(header, data.File), -1, bytesPerLine, data.Decoded};
}

HostileCase Truncated(size_t size) {
    std::vector<uint8_t> file = Header(80);
    file.resize(size);
    return {std::to_string(size) + " bytes: error 100 at the header", file, 100, 0, {}};
}

std::vector<HostileCase> HostileCases() {
    // A 256-colour picture's header: 8 bits per pixel, one plane, 640 bytes
    // per line; the loader trusts the line length and the colour map only.
    std::vector<uint8_t> eightBit = Header(640);
    eightBit[3] = 8;
    eightBit[65] = 1;
    // The 256-colour palette block after the data: 0Ch, then 768 bytes.
    // Entries below 255 hold 10h 20h 30h and decode as literals; entry 255
    // is FFh FFh FFh: a run of 63 FFh, then a count byte that ends the file.
    PictureData palette = PictureData().Literals(90, Literal).Byte(0x0C);
    for (int k = 0; k < 255; ++k) palette.Byte(0x10).Byte(0x20).Byte(0x30);
    palette.Run(63, 0xFF).Silent({0xFF});

    std::vector<uint8_t> onlyC0(5001, 0xC0);  // pairs of count 0, then a count that ends the file

    return {
        Truncated(0),
        Truncated(1),
        Truncated(127),
        Picture("exactly 128 bytes: colours, nothing stored", 80, PictureData()),
        Picture("bytes per line 0", 0, PictureData().Literals(9, Literal)),
        Picture("bytes per line 1", 1, PictureData().Runs(203, AnyValue).Literals(7, Literal)),
        Picture("bytes per line 13 (odd), runs across plane rows", 13, PictureData().Runs(13 * 4 * 9 + 5, AnyValue)),
        Picture("bytes per line 79, all 480 scan lines", 79, PictureData().Runs(79 * 4 * 480, AnyValue)),
        Picture("bytes per line 81: each row's last byte spills into the next", 81,
                PictureData().Runs(81 * 4 * 480, AnyValue)),
        Picture("bytes per line 200", 200, PictureData().Runs(200 * 4 * 30 + 17, AnyValue)),
        Picture("bytes per line 32767", 32767, PictureData().Runs(32767 * 5 + 100, AnyValue)),
        Picture("bytes per line -1", -1, PictureData().Literals(9, Literal).Runs(70, AnyValue)),
        Picture("bytes per line -32768", -32768, PictureData().Runs(130, AnyValue).Literals(3, Literal)),
        Picture("nothing but C0h", 80, PictureData().Silent(onlyC0)),
        Picture("a count byte ends the data", 80, PictureData().Literals(5, Literal).Silent({0xC9})),
        Picture("C0h runs between stores", 3, PictureData().Literals(2, Literal).Silent({0xC0, 0x77}).Run(5, 0x99)),
        // 480 scan lines and 3 plane rows more, in runs that cross plane
        // row ends and the end of the last scan line.
        Picture("runs across plane rows and the last scan line", 80, PictureData().Runs(80 * (4 * 480 + 3), AnyValue)),
        // 600 KB of runs of 63: about 19 million stores, the screen written
        // over many times as the 16-bit offset wraps inside the planes.
        Picture("600 KB of long runs", 80, PictureData().Runs(size_t{63} * 300000, AnyValue)),
        Picture("data of exactly 10000 bytes", 80, PictureData().Literals(10000, Literal)),
        Picture("data of 10001 bytes", 80, PictureData().Literals(10001, Literal)),
        Picture("data of 20000 bytes", 80, PictureData().Literals(20000, Literal)),
        Picture("a header of another kind: 8 bits, 1 plane", 640,
                PictureData().Runs(640 * 7 + 11, AnyValue).Literals(300, Literal), eightBit),
        Picture("a 256-colour palette block after the data", 80, palette),
    };
}

// Plane and offset of decoded byte j, by the rule at the top.
void Place(int16_t bytesPerLine, size_t j, int& plane, uint16_t& offset) {
    size_t planeRow = bytesPerLine > 0 ? j / static_cast<size_t>(bytesPerLine) : j + 1;
    size_t index = bytesPerLine > 0 ? j % static_cast<size_t>(bytesPerLine) : 0;
    plane = static_cast<int>(planeRow % 4);
    offset = static_cast<uint16_t>((planeRow / 4) * 80 + index);
}

TEST(HostilePcxTest, EveryPictureDecodesToExactlyWhatItsBytesSay) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.Name + " (" + std::to_string(c.File.size()) + " bytes)");
        ScratchDirectory scratch;
        StartMachine();
        for (int p = 0; p < PlaneCount; ++p)
            for (int i = 0; i < PlaneSize; ++i) Vga.Planes[p][i] = FillByte(p, i);
        uint8_t colorsBefore[ColorRegisterCount][3];
        std::memcpy(colorsBefore, Vga.ColorRegisters, sizeof colorsBefore);
        uint8_t paletteBefore[PaletteRegisterCount];
        std::memcpy(paletteBefore, Vga.PaletteRegisters, sizeof paletteBefore);
        WriteWholeFile("HOSTILE.PCX", c.File);
        uint32_t changesBefore = Vga.ChangeCount;

        EXPECT_EQ(RunScripted([] { LoadPcx("HOSTILE.PCX"); }), c.ExitCode);

        std::vector<std::vector<uint8_t>> want(PlaneCount, std::vector<uint8_t>(PlaneSize));
        for (int p = 0; p < PlaneCount; ++p)
            for (int i = 0; i < PlaneSize; ++i) want[p][i] = FillByte(p, i);
        for (size_t j = 0; j < c.Decoded.size(); ++j) {
            int plane;
            uint16_t offset;
            Place(c.BytesPerLine, j, plane, offset);
            want[plane][offset] = c.Decoded[j];
        }
        int wrong = 0;
        for (int p = 0; p < PlaneCount; ++p)
            for (int i = 0; i < PlaneSize; ++i)
                if (Vga.Planes[p][i] != want[p][i] && wrong++ < 5)
                    ADD_FAILURE() << "plane " << p << " offset " << i << ": " << int(Vga.Planes[p][i]) << ", want "
                                  << int(want[p][i]);
        EXPECT_EQ(wrong, 0) << "plane bytes wrong";

        bool colorsSet = c.ExitCode == -1;
        for (int r = 0; r < ColorRegisterCount; ++r)
            for (int k = 0; k < 3; ++k) {
                uint8_t expected = colorsBefore[r][k];
                if (colorsSet && r < 16) expected = static_cast<uint8_t>(c.File[16 + 3 * r + k] >> 2);
                EXPECT_EQ(Vga.ColorRegisters[r][k], expected) << "colour register " << r << " component " << k;
            }
        for (int i = 0; i < PaletteRegisterCount; ++i)
            EXPECT_EQ(Vga.PaletteRegisters[i], colorsSet ? i : paletteBefore[i]) << "palette register " << i;
        // The plane mask stays on the plane of the last store.
        uint8_t mask = c.ExitCode == -1 ? 1 : 0x0F;
        if (!c.Decoded.empty()) {
            int plane;
            uint16_t offset;
            Place(c.BytesPerLine, c.Decoded.size() - 1, plane, offset);
            mask = static_cast<uint8_t>(1 << plane);
        }
        EXPECT_EQ(Vga.MapMask, mask);
        // One store per decoded byte, plus 48 colour bytes and 16 palette
        // registers: nothing is done more often than the data says.
        EXPECT_EQ(Vga.ChangeCount - changesBefore, colorsSet ? 64 + c.Decoded.size() : 0);
        EXPECT_EQ(HeapInUse(), 0u) << "the read buffer is given back";
    }
}

}  // namespace
