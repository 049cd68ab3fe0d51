// LoadPcx over arbitrary file contents, into planes that are separate heap
// allocations (an overrun is seen). The outcome is checked against the plain
// decoder over the whole input at once: the same planes, the same final map
// mask and as many stores.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "program/program_reset.h"
#include "formats/pcx_layout.h"
#include "program/conversion/pcx_decode_plain.h"
#include "program/conversion/pcx_loader.h"
#include "fuzz_support.h"
#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory();
    ScriptedPowerOn();
    ResetProgram();
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    WriteScratchFile("FUZZ.PCX", data, size);
    uint32_t changesBefore = Vga.ChangeCount;

    int code = RunScripted([] { LoadPcx("fuzz.pcx"); });

    static std::vector<uint8_t> got[PlaneCount];
    for (int p = 0; p < PlaneCount; ++p) got[p].assign(Vga.Planes[p], Vga.Planes[p] + PlaneSize);
    if (size < formats::PcxHeaderBytes) {
        FUZZ_CHECK(code == DiskReadError);
        FUZZ_CHECK(Vga.ChangeCount == changesBefore);
        for (int p = 0; p < PlaneCount; ++p)
            FUZZ_CHECK(std::all_of(got[p].begin(), got[p].end(), [](uint8_t b) { return b == 0; }));
    } else {
        FUZZ_CHECK(code == -1);
        uint32_t loaderStores = Vga.ChangeCount - changesBefore - 64;
        uint8_t loaderMask = Vga.MapMask;
        for (int r = 0; r < 16; ++r)
            for (int k = 0; k < 3; ++k) FUZZ_CHECK(Vga.ColorRegisters[r][k] == data[16 + 3 * r + k] >> 2);

        // The reference, from the planes InitGraph cleared.
        for (int p = 0; p < PlaneCount; ++p) std::memset(Vga.Planes[p], 0, PlaneSize);
        const formats::PcxHeader header =
            formats::ParsePcxHeader(std::span<const uint8_t, formats::PcxHeaderBytes>(data, formats::PcxHeaderBytes));
        uint32_t referenceBefore = Vga.ChangeCount;
        PcxDecoder decoder;
        StartPcxDecode(decoder, static_cast<int16_t>(header.BytesPerLine));
        DecodePcxPlain(decoder, {data + formats::PcxHeaderBytes, size - formats::PcxHeaderBytes});
        FUZZ_CHECK(Vga.ChangeCount - referenceBefore == loaderStores);
        FUZZ_CHECK(Vga.MapMask == loaderMask);
        for (int p = 0; p < PlaneCount; ++p) FUZZ_CHECK(std::memcmp(Vga.Planes[p], got[p].data(), PlaneSize) == 0);
    }
    FUZZ_CHECK(HeapInUse() == 0);
    LeaveScratchDirectory();
    return 0;
}
