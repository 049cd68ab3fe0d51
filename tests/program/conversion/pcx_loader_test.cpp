/*
 * Runs LoadPcx on a simulated VGA machine and compares the planes, colour registers, palette
 * registers and map mask with what the file should produce. The planes start out holding a pattern
 * that depends on position; the expected planes are that same pattern with a list of stores laid
 * over it, so bytes that should stay untouched are checked too. Vga and Bios are global, so the
 * machine is started afresh for each picture, and snapshots are taken after that start and before
 * the load.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "pc/machine/bios.h"
#include "pc/runtime/runtime.h"
#include "support/conversion_fixture.h"
#include "support/screen_grid.h"

namespace {

using namespace conversion_fixture;

// count bytes of value stored from offset on (wrapping at 64 KiB) into the
// planes of mask.
struct Store {
    // Bit p selects plane p, as in the map mask: 8 means plane 3 alone.
    uint8_t Mask;
    uint16_t Offset;
    int Count;
    uint8_t Value;
};

struct PcxCase {
    std::string Name;
    std::vector<uint8_t> File;
    int ExitCode;  // -1: LoadPcx returned
    // False means the load stops before the colour map: the colour and palette registers must then
    // keep their old values.
    bool ColorsSet;
    std::vector<Store> Stores;  // in the order they happen; later ones win
    uint8_t MapMask;            // after the call
    // Passed to StartMachine. When false, the colour registers are still loaded but the palette
    // registers must stay as they were.
    bool Graphics = true;
};

// What the planes hold before the picture arrives: every byte different
// from its neighbours, so a store in the wrong place shows.
uint8_t FillByte(int plane, int offset) { return static_cast<uint8_t>(offset * 7 + plane * 0x35 + (offset >> 8)); }

// Channel k (red, green, blue) of entry r of the header's colour map.
uint8_t ColorMapByte(int r, int k) {
    const formats::Rgb c = pcx_files::TestPalette()[static_cast<size_t>(r)];
    return k == 0 ? c.R : k == 1 ? c.G : c.B;
}

// Writes the plane arrays directly, so the map mask plays no part and stays as StartMachine left
// it.
void FillPlanes() {
    for (int p = 0; p < PlaneCount; ++p)
        for (int i = 0; i < PlaneSize; ++i) Vga.Planes[p][i] = FillByte(p, i);
}

// Plane row n of a picture is plane n % 4 of scan line n / 4.
uint8_t RunValue(int n) { return static_cast<uint8_t>(n * 37 + 11); }
// Stays within 1 to BFh, so a byte can never be taken for a count byte: n = 190 gives BFh and n =
// 191 starts again at 1.
uint8_t LiteralValue(int n) { return static_cast<uint8_t>(1 + n % 0xBF); }

// planeRows whole plane rows of bytesPerLine bytes, plane row n all
// RunValue(n), coded as runs.
std::vector<uint8_t> RunRows(int bytesPerLine, int planeRows) {
    std::vector<uint8_t> data;
    for (int n = 0; n < planeRows; ++n) {
        // The low six bits of a count byte hold at most 63, so longer rows are split: 80 bytes
        // become FFh (63) and D1h (17), both followed by the same value.
        for (int left = bytesPerLine; left > 0; left -= 63) {
            data.push_back(static_cast<uint8_t>(0xC0 | (left < 63 ? left : 63)));
            data.push_back(RunValue(n));
        }
    }
    return data;
}

// The same with LiteralValue(n), every byte on its own (all below C0h).
std::vector<uint8_t> LiteralRows(int bytesPerLine, int planeRows) {
    std::vector<uint8_t> data;
    for (int n = 0; n < planeRows; ++n) data.insert(data.end(), static_cast<size_t>(bytesPerLine), LiteralValue(n));
    return data;
}

std::vector<Store> RowStores(int bytesPerLine, int planeRows, uint8_t (*value)(int)) {
    std::vector<Store> stores;
    for (int n = 0; n < planeRows; ++n)
        stores.push_back(
            {static_cast<uint8_t>(1 << (n % 4)), static_cast<uint16_t>((n / 4) * 80), bytesPerLine, value(n)});
    return stores;
}

// The stores of b go last, so they win where the two lists overlap.
std::vector<Store> Plus(std::vector<Store> a, const std::vector<Store>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<PcxCase> PcxCases() {
    auto header = [](uint16_t bytesPerLine) { return pcx_files::Header(640, 480, bytesPerLine); };
    // 125 rows of 80 literals make exactly 10000 bytes. One byte fewer leaves room for a count
    // byte to be the 10000th, with its value falling into the next block.
    std::vector<uint8_t> full10000 = LiteralRows(80, 125);
    std::vector<uint8_t> short9999(full10000.begin(), full10000.end() - 1);
    std::vector<Store> stores9999 = Plus(RowStores(80, 124, LiteralValue), {{1, 31 * 80, 79, LiteralValue(124)}});
    const std::vector<Store> zeroLineStores = {{2, 0, 1, 0x01},  {4, 0, 1, 0x02},  {8, 0, 1, 0x03},
                                               {1, 80, 1, 0x04}, {2, 80, 1, 0x05}, {4, 80, 1, 0x06}};
    const std::vector<uint8_t> zeroLineData = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    std::vector<uint8_t> shortHeader = header(80);
    shortHeader.resize(100);

    // The expected map mask is that of the plane stored to last. For C5h 0Fh at 3 bytes per line,
    // two literals are already in plane 0; the run of five puts one byte there, three in plane 1
    // and one in plane 2, where 09h follows, so the mask ends at 4.
    return {
        {"exactly 128 bytes: colours, no stores", header(80), -1, true, {}, 1},
        {"fewer than 128 bytes: error 100 before the colours", shortHeader, 100, false, {}, 0x0F},
        {"640x480 at 80 bytes per line fills the screen", Concat(header(80), RunRows(80, 1920)), -1, true,
         RowStores(80, 1920, RunValue), 8},
        {"40 bytes per line fills left halves", Concat(header(40), RunRows(40, 8)), -1, true,
         RowStores(40, 8, RunValue), 8},
        {"84 bytes per line spill into the next row", Concat(header(84), RunRows(84, 12)), -1, true,
         RowStores(84, 12, RunValue), 8},
        {"0 bytes per line: a new plane row before every store", Concat(header(0), zeroLineData), -1, true,
         zeroLineStores, 4},
        {"bytes per line FFFFh (-1)", Concat(header(0xFFFF), zeroLineData), -1, true, zeroLineStores, 4},
        {"bytes per line 8000h (-32768)", Concat(header(0x8000), zeroLineData), -1, true, zeroLineStores, 4},
        {"C0h and its value store nothing",
         Concat(header(4), {0x11, 0xC0, 0x22, 0x33}),
         -1,
         true,
         {{1, 0, 1, 0x11}, {1, 1, 1, 0x33}},
         1},
        {"C5h 0Fh runs across a plane row end",
         Concat(header(3), {0x01, 0x02, 0xC5, 0x0F, 0x09}),
         -1,
         true,
         {{1, 0, 1, 0x01}, {1, 1, 1, 0x02}, {1, 2, 1, 0x0F}, {2, 0, 3, 0x0F}, {4, 0, 1, 0x0F}, {4, 1, 1, 0x09}},
         4},
        {"a count byte that ends the data stores nothing",
         Concat(header(4), {0x11, 0xC5}),
         -1,
         true,
         {{1, 0, 1, 0x11}},
         1},
        {"data of exactly 10000 bytes", Concat(header(80), full10000), -1, true, RowStores(80, 125, LiteralValue), 1},
        {"data of 10001 bytes: a block of 10000 and one of 1", Concat(Concat(header(80), full10000), {0x5A}), -1, true,
         Plus(RowStores(80, 125, LiteralValue), {{2, 31 * 80, 1, 0x5A}}), 2},
        {"a count byte ending the first block, its value in the second",
         Concat(Concat(header(80), short9999), {0xC3, 0x2A}), -1, true,
         Plus(stores9999, {{1, 31 * 80 + 79, 1, 0x2A}, {2, 31 * 80, 2, 0x2A}}), 2},
        {"a count byte as the 10000th and last data byte", Concat(Concat(header(80), short9999), {0xC3}), -1, true,
         stores9999, 1},
        // 820 scan lines reach offset 65600: rows past the screen wrap
        // within the planes.
        {"rows beyond 480 stay in the 64 KiB planes", Concat(header(80), RunRows(80, 821 * 4)), -1, true,
         RowStores(80, 821 * 4, RunValue), 8},
        {"outside graphics mode: ports and stores, no palette",
         Concat(header(4), {0x11, 0x22}),
         -1,
         true,
         {{1, 0, 1, 0x11}, {1, 1, 1, 0x22}},
         1,
         false},
    };
}

TEST(PcxLoaderTest, DecodesThePictureIntoThePlanesAndLoadsItsColours) {
    for (const PcxCase& c : PcxCases()) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine(c.Graphics);
        FillPlanes();
        // The palette registers are compared with this copy, the colour registers with the array
        // below.
        VgaState before = Vga;
        uint8_t colorsBefore[ColorRegisterCount][3];
        std::memcpy(colorsBefore, Vga.ColorRegisters, sizeof colorsBefore);
        WriteWholeFile("PIC.PCX", c.File);

        EXPECT_EQ(RunScripted([] { LoadPcx("PIC.PCX"); }), c.ExitCode);

        std::vector<std::vector<uint8_t>> want(PlaneCount, std::vector<uint8_t>(PlaneSize));
        for (int p = 0; p < PlaneCount; ++p)
            for (int i = 0; i < PlaneSize; ++i) want[p][i] = FillByte(p, i);
        // Applied in list order, so later stores replace earlier ones. The cast wraps the sum: a
        // row of 80 bytes at offset 65520 puts its first 16 bytes at the end of the plane and the
        // other 64 at offsets 0 to 63.
        for (const Store& s : c.Stores)
            for (int p = 0; p < PlaneCount; ++p)
                if (s.Mask & (1 << p))
                    for (int i = 0; i < s.Count; ++i) want[p][static_cast<uint16_t>(s.Offset + i)] = s.Value;
        int wrong = 0;
        for (int p = 0; p < PlaneCount; ++p) {
            for (int i = 0; i < PlaneSize; ++i) {
                if (Vga.Planes[p][i] == want[p][i]) continue;
                // Prints the first five mismatches over all planes together; the rest are just
                // counted, as a misplaced row could otherwise flood the output.
                if (wrong++ < 5)
                    ADD_FAILURE() << "plane " << p << " offset " << i << ": " << int(Vga.Planes[p][i]) << ", want "
                                  << int(want[p][i]);
            }
        }
        EXPECT_EQ(wrong, 0) << "plane bytes wrong";

        for (int r = 0; r < ColorRegisterCount; ++r) {
            for (int k = 0; k < 3; ++k) {
                uint8_t expected = colorsBefore[r][k];
                // The colour map holds 8 bits per channel and the registers 6. Registers from 16
                // up must keep their old values even after a successful load.
                if (c.ColorsSet && r < 16) expected = static_cast<uint8_t>(ColorMapByte(r, k) >> 2);
                EXPECT_EQ(Vga.ColorRegisters[r][k], expected) << "colour register " << r << " component " << k;
            }
        }
        if (c.ColorsSet) {
            // FFh, 80h, 03h lose their two low bits.
            EXPECT_EQ(Vga.ColorRegisters[0][0], 0x3F);
            // Fixed numbers, so a mistake shared by ColorMapByte and the loader would still show.
            EXPECT_EQ(Vga.ColorRegisters[0][1], 0x20);
            EXPECT_EQ(Vga.ColorRegisters[0][2], 0x00);
            // The write index moves on after the third component of a register, so sixteen full
            // entries written from register 0 leave it at 16.
            EXPECT_EQ(Vga.DacWriteIndex, 16);
        }
        for (int i = 0; i < PaletteRegisterCount; ++i) {
            // In graphics mode palette register i must select colour i, so that pixel values reach
            // the sixteen registers just loaded.
            uint8_t expected = c.ColorsSet && c.Graphics ? static_cast<uint8_t>(i) : before.PaletteRegisters[i];
            EXPECT_EQ(Vga.PaletteRegisters[i], expected) << "palette register " << i;
        }
        EXPECT_EQ(Vga.MapMask, c.MapMask);
        if (c.ColorsSet) {
            EXPECT_EQ(Vga.SequencerIndex, MapMaskIndex);
        }
    }
}

struct UnopenableCase {
    std::string Name;
    // Runs inside the scratch directory before the snapshots; it leaves PIC.PCX in the state under
    // test, or does nothing for the missing file.
    void (*Make)();
};

TEST(PcxLoaderTest, APictureThatCannotBeOpenedRingsTheBellAndChangesNothing) {
    const UnopenableCase cases[] = {
        {"missing", [] {}},
        {"read-only",
         [] {
             // The picture itself is valid and is written before the mode changes, so the
             // permission is the one reason left to refuse it.
             WriteWholeFile("PIC.PCX", Concat(pcx_files::Header(640, 480, 4), {0x11, 0x22}));
             chmod("PIC.PCX", 0444);
         }},
        {"a directory", [] { mkdir("PIC.PCX", 0755); }},
        // A reader of a FIFO would wait for ever.
        {"a FIFO", [] { mkfifo("PIC.PCX", 0644); }},
    };
    for (const UnopenableCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine();
        FillPlanes();
        c.Make();
        VgaState before = Vga;
        uint8_t colorsBefore[ColorRegisterCount][3];
        std::memcpy(colorsBefore, Vga.ColorRegisters, sizeof colorsBefore);
        uint8_t rowBefore = Bios.CursorRow;

        // Here LoadPcx returns to its caller, unlike with a short header, which ends the program
        // with code 100.
        EXPECT_EQ(RunScripted([] { LoadPcx("PIC.PCX"); }), -1);

        EXPECT_EQ(ScriptedBellCount(), 1);
        // One row down and back to column 0, as after a line end; this relies on the cursor
        // starting above the last row, where the screen would scroll instead.
        EXPECT_EQ(Bios.CursorRow, rowBefore + 1);
        EXPECT_EQ(Bios.CursorColumn, 0);
        EXPECT_EQ(std::memcmp(colorsBefore, Vga.ColorRegisters, sizeof colorsBefore), 0);
        EXPECT_EQ(std::memcmp(before.PaletteRegisters, Vga.PaletteRegisters, PaletteRegisterCount), 0);
        EXPECT_EQ(Vga.MapMask, before.MapMask);
        // Adds one for each byte that differs from the fill pattern.
        int changed = 0;
        for (int p = 0; p < PlaneCount; ++p)
            for (int i = 0; i < PlaneSize; ++i) changed += Vga.Planes[p][i] != FillByte(p, i);
        EXPECT_EQ(changed, 0);
    }
}

// A device reports size 0 yet reads on for ever: the header arrives, and
// the data length below zero reads as none.
TEST(PcxLoaderTest, ASizeBelowTheHeaderReadsNoData) {
    ScratchDirectory scratch;
    StartMachine();
    FillPlanes();
    // Asserted because without the link the file would be missing, and LoadPcx returns for that as
    // well.
    ASSERT_EQ(symlink("/dev/zero", "PIC.PCX"), 0);

    EXPECT_EQ(RunScripted([] { LoadPcx("PIC.PCX"); }), -1);

    // The header read from the device is all zeros, so the sixteen colours must be black; the OR
    // checks three components at once.
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(Vga.ColorRegisters[r][0] | Vga.ColorRegisters[r][1] | Vga.ColorRegisters[r][2], 0) << r;
    int changed = 0;
    for (int p = 0; p < PlaneCount; ++p)
        for (int i = 0; i < PlaneSize; ++i) changed += Vga.Planes[p][i] != FillByte(p, i);
    EXPECT_EQ(changed, 0);
    // The same mask as for a file of just 128 bytes: plane 0 is selected even though nothing is
    // stored.
    EXPECT_EQ(Vga.MapMask, 1);
}

}  // namespace
