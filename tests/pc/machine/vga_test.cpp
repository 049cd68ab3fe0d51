// The VGA ports, mode sets and the retrace clock.
#include "pc/machine/vga.h"

#include <gtest/gtest.h>

#include "pc/machine/frontend.h"
#include "frontends/scripted/scripted.h"
#include "pc/machine/text_memory.h"

namespace {

struct VgaTest : ::testing::Test {
    void SetUp() override { ScriptedPowerOn(); }
};

TEST_F(VgaTest, MapMaskSelectsThePlanesAStoreReaches) {
    // Only the low four bits of the value count: F3h reaches planes 0 and 1, just as 03h would.
    const struct {
        uint8_t Written;  // value sent to 3C5h
        uint8_t Planes;   // planes that must receive the store
    } cases[] = {{0x00, 0x0}, {0x01, 0x1}, {0x02, 0x2}, {0x04, 0x4}, {0x08, 0x8},
                 {0x05, 0x5}, {0x0A, 0xA}, {0x0F, 0xF}, {0xF3, 0x3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << int(c.Written));
        // The unselected planes are expected to hold 0, so the A5h bytes of the case before must
        // be gone first.
        ResetVga();
        PortOut(SequencerIndexPort, MapMaskIndex);
        PortOut(SequencerDataPort, c.Written);
        VideoStore(0x1234, 0xA5);
        for (int p = 0; p < PlaneCount; ++p) {
            // Bit p of the mask stands for plane p: 05h puts the byte in planes 0 and 2 and leaves
            // 1 and 3 at 0.
            EXPECT_EQ(PlaneByte(p, 0x1234), (c.Planes >> p) & 1 ? 0xA5 : 0x00) << "plane " << p;
            EXPECT_EQ(PlaneByte(p, 0x1233), 0);
            EXPECT_EQ(PlaneByte(p, 0x1235), 0);
        }
    }
}

TEST_F(VgaTest, SequencerDataGoesToTheMapMaskOnlyAtIndexTwo) {
    PortOut(SequencerIndexPort, MapMaskIndex);
    PortOut(SequencerDataPort, 0x04);
    // If the 0Fh sent at index 1 reached the map mask too, the store below would also land in
    // plane 0.
    PortOut(SequencerIndexPort, 1);
    PortOut(SequencerDataPort, 0x0F);  // another sequencer register
    VideoStore(0, 0x77);
    EXPECT_EQ(Vga.MapMask, 0x04);
    EXPECT_EQ(PlaneByte(2, 0), 0x77);
    EXPECT_EQ(PlaneByte(0, 0), 0);
}

TEST_F(VgaTest, ColorRegistersTakeSixBitTriplesAndAdvance) {
    PortOut(DacWriteIndexPort, 5);
    // Nine values fill registers 5, 6 and 7. The top two bits of each are dropped, so FFh and 7Fh
    // both read back as 3Fh and 80h as 0.
    const uint8_t values[] = {0xFF, 0x80, 0x03, 0x3F, 0x20, 0x00, 0x01, 0x02, 0x7F};
    for (uint8_t v : values) PortOut(DacDataPort, v);
    const uint8_t expected[3][3] = {{0x3F, 0x00, 0x03}, {0x3F, 0x20, 0x00}, {0x01, 0x02, 0x3F}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Vga.ColorRegisters[5 + r][c], expected[r][c]) << r << "," << c;
    }
    EXPECT_EQ(PortIn(DacWriteIndexPort), 8);

    // A new start index begins a new triple; a partial one stays partial.
    PortOut(DacWriteIndexPort, 10);
    PortOut(DacDataPort, 0x11);
    PortOut(DacWriteIndexPort, 255);
    // The first three values complete register 255; the fourth starts the triple of register 0.
    for (uint8_t v : {0x21, 0x22, 0x23, 0x31}) PortOut(DacDataPort, v);
    EXPECT_EQ(Vga.ColorRegisters[10][0], 0x11);
    EXPECT_EQ(Vga.ColorRegisters[11][0], 0x00);
    EXPECT_EQ(Vga.ColorRegisters[255][2], 0x23);
    EXPECT_EQ(Vga.ColorRegisters[0][0], 0x31);  // the index wraps after 255
}

TEST_F(VgaTest, ModeSetClearsItsMemory) {
    VideoStore(40000, 0xEE);  // every plane: the map mask after a power-on
    // Narrowing the mask to plane 0 makes the 0Fh expected below the work of the mode set, not a
    // leftover from power-on.
    PortOut(SequencerIndexPort, MapMaskIndex);
    PortOut(SequencerDataPort, 0x01);
    Vga.PaletteRegisters[3] = 0x2F;
    TextMemory[100] = 'X';
    TextMemory[101] = 0x1E;

    SetVideoMode(GraphicsMode);
    EXPECT_EQ(Vga.VideoMode, GraphicsMode);
    for (int p = 0; p < PlaneCount; ++p) EXPECT_EQ(PlaneByte(p, 40000), 0) << p;
    EXPECT_EQ(Vga.MapMask, 0x0F);
    EXPECT_EQ(Vga.PaletteRegisters[3], 3);
    // Register 6 holds 20, not 6, so a default palette that merely counts up would fail here.
    EXPECT_EQ(Vga.PaletteRegisters[6], 20);

    SetVideoMode(TextMode);
    EXPECT_EQ(Vga.VideoMode, TextMode);
    // A text cell is two bytes, the character and then its attribute, so a cleared screen is
    // spaces in attribute 07h.
    for (int i = 0; i < TextMemorySize; i += 2) {
        ASSERT_EQ(TextMemory[i], 0x20) << i;
        ASSERT_EQ(TextMemory[i + 1], 0x07) << i;
    }
}

TEST(RetraceClock, SignalAndEdges) {
    // A retrace fills the first L ns of every period P, its start included and its end not. Both
    // "next" answers lie strictly after Now: at P the next start is 2P. Time -1 belongs to the
    // period that began at -P, so its next edge is 0; division that rounds towards zero would
    // misplace it.
    const int64_t P = RetracePeriodNs, L = RetraceLengthNs;
    const struct {
        int64_t Now;
        bool InRetrace;
        int64_t NextEdge;
        int64_t NextStart;
    } cases[] = {
        {0, true, L, P},      {L - 1, true, L, P},     {L, false, P, P},
        {P - 1, false, P, P}, {P, true, P + L, 2 * P}, {5 * P + L, false, 6 * P, 6 * P},
        {-1, false, 0, 0},    {-P, true, -P + L, 0},   {-P - 1, false, -P, -P},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Now);
        EXPECT_EQ(InRetrace(c.Now), c.InRetrace);
        EXPECT_EQ(NextRetraceEdge(c.Now), c.NextEdge);
        EXPECT_EQ(RetraceStartAfter(c.Now), c.NextStart);
    }
}

// The usual wait: out of the retrace, then into the next one.
void WaitOneRetrace() {
    // Without this loop, a call made inside a retrace would return at once. The second wait below
    // begins at exactly P, where the signal is on, and must last until 2P.
    while (PortIn(InputStatusPort) & RetraceBit) {
    }
    while (!(PortIn(InputStatusPort) & RetraceBit)) {
    }
}

TEST_F(VgaTest, RetraceWaitEndsAtTheNextRetraceAndRecordsTheScreen) {
    TextMemory[0] = 'A';
    WaitOneRetrace();
    EXPECT_EQ(ScriptedTime(), RetracePeriodNs);
    TextMemory[0] = 'B';
    WaitOneRetrace();
    EXPECT_EQ(ScriptedTime(), 2 * RetracePeriodNs);
    const auto& shots = ScriptedSnapshots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].Time, RetracePeriodNs);
    // The first snapshot still shows 'A' although 'B' was stored later, so it keeps the screen as
    // it was at its own retrace.
    EXPECT_EQ(shots[0].Cells[0], 'A');
    EXPECT_EQ(shots[1].Cells[0], 'B');
}

}  // namespace
