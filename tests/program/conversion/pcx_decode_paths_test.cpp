// The loader decodes short stretches word-wide, stages its bytes and stores
// them a plane line at a time, block by block; every picture must still end
// in the planes exactly as the plain byte-by-byte decoder leaves it.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <span>

#include "program/conversion/pcx_decode_plain.h"
#include "pc/runtime/runtime.h"
#include "support/conversion_fixture.h"
#include "support/screen_grid.h"

namespace {

using namespace conversion_fixture;

struct Planes {
    std::vector<uint8_t> Bytes[PlaneCount];
    uint8_t MapMask = 1;
    uint32_t Stores = 0;
};

// The plain decoder over the whole data at once, from the planes before:
// the reference. The machine is left as it was found.
Planes DecodeByteByByte(const std::vector<uint8_t>& data, int16_t bytesPerLine, const Planes& before) {
    Planes found;
    for (int p = 0; p < PlaneCount; ++p) found.Bytes[p].assign(Vga.Planes[p], Vga.Planes[p] + PlaneSize);
    VgaState registers = Vga;

    for (int p = 0; p < PlaneCount; ++p) std::memcpy(Vga.Planes[p], before.Bytes[p].data(), PlaneSize);
    PcxDecoder decoder;
    StartPcxDecode(decoder, bytesPerLine);
    DecodePcxPlain(decoder, data);
    Planes planes;
    for (int p = 0; p < PlaneCount; ++p) planes.Bytes[p].assign(Vga.Planes[p], Vga.Planes[p] + PlaneSize);
    planes.MapMask = Vga.MapMask;
    planes.Stores = Vga.ChangeCount - registers.ChangeCount;

    Vga = registers;
    for (int p = 0; p < PlaneCount; ++p) std::memcpy(Vga.Planes[p], found.Bytes[p].data(), PlaneSize);
    return planes;
}

uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// length data bytes of tokens: a literal below C0h, a run of one, a short
// run, a long run, or a run of nothing (C0h), in the given proportions.
struct Mix {
    int Literal, RunOfOne, ShortRun, LongRun, Empty;
};

std::vector<uint8_t> Tokens(uint32_t seed, size_t length, const Mix& mix) {
    std::vector<uint8_t> data;
    uint32_t state = seed;
    int total = mix.Literal + mix.RunOfOne + mix.ShortRun + mix.LongRun + mix.Empty;
    while (data.size() < length) {
        uint32_t r = Next(state);
        int pick = static_cast<int>(r % static_cast<uint32_t>(total));
        auto value = static_cast<uint8_t>(r >> 24);
        if ((pick -= mix.Literal) < 0) {
            data.push_back(value % 0xC0);
            continue;
        }
        int count;
        if ((pick -= mix.RunOfOne) < 0)
            count = 1;
        else if ((pick -= mix.ShortRun) < 0)
            count = 2 + static_cast<int>((r >> 8) % 15);
        else if ((pick -= mix.LongRun) < 0)
            count = 17 + static_cast<int>((r >> 8) % 47);
        else
            count = 0;
        data.push_back(static_cast<uint8_t>(0xC0 | count));
        data.push_back(value);
    }
    return data;
}

struct DecodeCase {
    std::string Name;
    int16_t BytesPerLine;
    std::vector<uint8_t> Data;
};

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    const Mix noise{3, 1, 0, 0, 0}, counted{0, 1, 0, 0, 0}, mixed{4, 4, 2, 1, 1}, runs{1, 1, 3, 3, 1};
    const struct {
        const char* Name;
        Mix Tokens;
    } mixes[] = {{"noise", noise}, {"runs of one only", counted}, {"every kind", mixed}, {"mostly runs", runs}};
    const int16_t lines[] = {80, 84, 40, 1, 0, -1};
    uint32_t seed = 1;
    for (const auto& mix : mixes) {
        for (int16_t bytesPerLine : lines) {
            // Sizes around the 10000-byte blocks and the 64-byte chunks.
            for (size_t length : {size_t{63}, size_t{130}, size_t{9999}, size_t{20001}, size_t{34567}}) {
                cases.push_back({std::string(mix.Name) + ", " + std::to_string(bytesPerLine) + " bytes per line, " +
                                     std::to_string(length) + " bytes",
                                 bytesPerLine, Tokens(seed++, length, mix.Tokens)});
            }
        }
    }
    // A count byte as the last byte of a block and of the data, and a run of
    // one whose value starts the second block.
    std::vector<uint8_t> literals(9999, 0x21);
    std::vector<uint8_t> lastOfBlock = literals;
    lastOfBlock.insert(lastOfBlock.end(), {0xC1, 0xC7, 0x05});
    std::vector<uint8_t> lastOfData = Tokens(99, 3000, noise);
    lastOfData.push_back(0xC1);
    cases.push_back({"a run of one across the block end", 80, lastOfBlock});
    cases.push_back({"a count byte ends the data", 80, lastOfData});
    // Enough rows to wrap past the end of the 64 KiB planes.
    cases.push_back({"rows past the planes' end", 80, Tokens(7, 30000, {0, 0, 0, 1, 0})});
    return cases;
}

TEST(PcxDecodePathsTest, PlanesEndAsByteByByteStoresLeaveThem) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine();
        Planes before;
        for (int p = 0; p < PlaneCount; ++p) {
            before.Bytes[p].resize(PlaneSize);
            for (int i = 0; i < PlaneSize; ++i) {
                before.Bytes[p][i] = static_cast<uint8_t>(i * 7 + p * 0x35 + (i >> 8));
                Vga.Planes[p][i] = before.Bytes[p][i];
            }
        }
        WriteWholeFile("PIC.PCX", Concat(pcx_files::Header(640, 480, static_cast<uint16_t>(c.BytesPerLine)), c.Data));
        uint32_t changesBefore = Vga.ChangeCount;

        ASSERT_EQ(RunScripted([] { LoadPcx("PIC.PCX"); }), -1);

        Planes want = DecodeByteByByte(c.Data, c.BytesPerLine, before);
        for (int p = 0; p < PlaneCount; ++p) {
            int wrong = 0;
            for (int i = 0; i < PlaneSize; ++i) {
                if (Vga.Planes[p][i] == want.Bytes[p][i]) continue;
                if (wrong++ < 3)
                    ADD_FAILURE() << "plane " << p << " offset " << i << ": " << int(Vga.Planes[p][i]) << ", want "
                                  << int(want.Bytes[p][i]);
            }
            EXPECT_EQ(wrong, 0) << "plane " << p;
        }
        EXPECT_EQ(Vga.MapMask, want.MapMask);
        // 48 colour register writes and 16 palette registers besides the
        // stores: a front end sees as many changes as before.
        EXPECT_EQ(Vga.ChangeCount - changesBefore, want.Stores + 64);
        EXPECT_EQ(HeapInUse(), 0u);
    }
}

// Both decoders take the data in blocks of any length: a count byte at a
// block's end finds its value at the start of the next.
TEST(PcxDecodePathsTest, BlockEndsChangeNothing) {
    const std::vector<uint8_t> data = Tokens(5, 3000, {4, 4, 2, 1, 1});
    for (bool fast : {false, true}) {
        for (size_t blockLength : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{97}}) {
            SCOPED_TRACE(std::string(fast ? "fast" : "plain") + ", blocks of " + std::to_string(blockLength));
            StartMachine();
            Planes zero;
            for (auto& plane : zero.Bytes) plane.assign(PlaneSize, 0);
            Planes want = DecodeByteByByte(data, 80, zero);
            uint32_t changesBefore = Vga.ChangeCount;
            PcxDecoder decoder;
            StartPcxDecode(decoder, 80);
            std::span<const uint8_t> rest(data);
            while (!rest.empty()) {
                auto block = rest.first(std::min(blockLength, rest.size()));
                fast ? DecodePcx(decoder, block) : DecodePcxPlain(decoder, block);
                rest = rest.subspan(block.size());
            }
            for (int p = 0; p < PlaneCount; ++p)
                EXPECT_EQ(0, std::memcmp(Vga.Planes[p], want.Bytes[p].data(), PlaneSize)) << "plane " << p;
            EXPECT_EQ(Vga.MapMask, want.MapMask);
            EXPECT_EQ(Vga.ChangeCount - changesBefore, want.Stores);
        }
    }
}

}  // namespace
