// A string store at A000h must leave the planes and the change count as the
// same number of single stores would.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frontends/scripted/scripted.h"
#include "pc/machine/vga.h"

namespace {

TEST(VideoStoreStringTest, EndsAsSingleStoresWould) {
    const struct {
        const char* Name;
        uint8_t Mask;
        uint16_t Offset;
        int Count;
    } cases[] = {
        {"one plane", 0x02, 100, 80}, {"all planes", 0x0F, 0, 200},
        {"no plane", 0x00, 5, 10},    {"two planes, across the 64 KiB end", 0x09, 65500, 100},
        {"nothing", 0x0F, 7, 0},      {"more than a plane holds", 0x04, 30000, 65536 + 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> bytes(static_cast<size_t>(c.Count));
        // The i >> 9 term keeps bytes 65536 apart from being equal: byte 0 is 1, byte 65536 is
        // 129. In the longest case the last 300 bytes overwrite the first 300, and a wrong order
        // would show.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 9) + 1);

        ScriptedPowerOn();
        PortOut(SequencerIndexPort, MapMaskIndex);
        PortOut(SequencerDataPort, c.Mask);
        // The offset wraps at 16 bits: from 65500, byte 36 goes to offset 0 and byte 99 to 63.
        for (int i = 0; i < c.Count; ++i)
            VideoStore(static_cast<uint16_t>(c.Offset + i), bytes[static_cast<size_t>(i)]);
        // The planes are copied because the second run works on the same Vga.
        std::vector<std::vector<uint8_t>> want;
        for (int p = 0; p < PlaneCount; ++p) want.emplace_back(Vga.Planes[p], Vga.Planes[p] + PlaneSize);
        uint32_t wantChanges = Vga.ChangeCount;

        // Both runs must start from the same state, since the change counts are compared as
        // totals, not as differences.
        ScriptedPowerOn();
        PortOut(SequencerIndexPort, MapMaskIndex);
        PortOut(SequencerDataPort, c.Mask);
        VideoStoreString(c.Offset, bytes.data(), c.Count);
        for (int p = 0; p < PlaneCount; ++p)
            EXPECT_TRUE(std::equal(want[p].begin(), want[p].end(), Vga.Planes[p])) << "plane " << p;
        EXPECT_EQ(Vga.ChangeCount, wantChanges);
    }
}

}  // namespace
