// LoadPcx over arbitrary file contents, into planes that are separate heap
// allocations (an overrun is seen). The outcome is checked against a decode
// of the whole input at once: decoded byte j goes to plane row
// j / bytes-per-line (or j + 1 for a length of 0 or less), which is plane
// n % 4 of screen row n / 4; the store count must equal the decoded length.
#include <cstring>
#include <vector>

#include "conversion/pcx_loader.h"
#include "fuzz_support.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/frontends/scripted/scripted.h"
#include "platform/machine/vga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory();
    ScriptedPowerOn();
    ResetPcxLoader();
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    WriteScratchFile("FUZZ.PCX", data, size);
    uint32_t changesBefore = Vga.ChangeCount;

    int code = RunScripted([] { LoadPcx("fuzz.pcx"); });

    static std::vector<uint8_t> want[PlaneCount];
    for (auto& plane : want) plane.assign(PlaneSize, 0);
    size_t decoded = 0;
    if (size < PcxHeaderSize) {
        FUZZ_CHECK(code == DiskReadError);
        FUZZ_CHECK(Vga.ChangeCount == changesBefore);
    } else {
        FUZZ_CHECK(code == -1);
        auto bytesPerLine = static_cast<int16_t>(data[66] | (data[67] << 8));
        size_t i = PcxHeaderSize;
        while (i < size) {
            uint8_t value = data[i++];
            int count = 1;
            if (value >= 0xC0) {
                if (i == size) break;
                count = value & 0x3F;
                value = data[i++];
            }
            for (; count > 0; --count, ++decoded) {
                size_t planeRow = bytesPerLine > 0 ? decoded / static_cast<size_t>(bytesPerLine) : decoded + 1;
                size_t index = bytesPerLine > 0 ? decoded % static_cast<size_t>(bytesPerLine) : 0;
                want[planeRow % 4][static_cast<uint16_t>((planeRow / 4) * 80 + index)] = value;
            }
        }
        for (int r = 0; r < 16; ++r)
            for (int k = 0; k < 3; ++k) FUZZ_CHECK(Vga.ColorRegisters[r][k] == data[16 + 3 * r + k] >> 2);
        FUZZ_CHECK(Vga.ChangeCount - changesBefore == 64 + decoded);
    }
    for (int p = 0; p < PlaneCount; ++p) FUZZ_CHECK(std::memcmp(Vga.Planes[p], want[p].data(), PlaneSize) == 0);
    FUZZ_CHECK(HeapInUse() == 0);
    LeaveScratchDirectory();
    return 0;
}
