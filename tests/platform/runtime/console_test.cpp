// The console's teletype output, the Ctrl-Break stop, and key waits under
// the scripted front end.
#include "platform/runtime/console.h"

#include <gtest/gtest.h>

#include "platform/machine/bios.h"
#include "platform/runtime/runtime.h"
#include "platform/frontends/scripted/scripted.h"
#include "platform/machine/text_memory.h"
#include "platform/machine/vga.h"
#include "support/screen_grid.h"

namespace {

// Feeds scripted keys, delays and breaks to console code, mostly under RunScripted, which returns
// the stop's code, or -1 when the body ends without one. RecordStop sits in the termination slot
// and copies the key count and the start of row one into Seen, so the checks see the machine as it
// was at the stop. The fixture powers on, resets Seen and fills the slot before each test, so Runs
// tells whether a stop happened.
struct AtStop {
    int Runs;
    int KeysBuffered;
    std::string RowOne;
};
AtStop Seen;

void RecordStop() {
    ++Seen.Runs;
    Seen.KeysBuffered = Bios.KeyCount;
    Seen.RowOne = ScreenText(1, 1, 10);
}

struct ConsoleTest : ::testing::Test {
    void SetUp() override {
        ScriptedPowerOn();
        // The -1 cannot be mistaken for an empty key buffer, so a later 0 must come from
        // RecordStop.
        Seen = AtStop{0, -1, ""};
        SetExitProcedure(RecordStop);
    }
};

TEST_F(ConsoleTest, BreakIsActedOnAfterTheNextOutput) {
    ScriptText("ab");
    ScriptBreak();
    int code = RunScripted([] {
        ASSERT_TRUE(KeyPressed());  // delivers the keys and the break
        EXPECT_TRUE(ConsoleBreakPending());
        EXPECT_EQ(Bios.KeyCount, 3);  // a, b and the break's 0/0
        ConsoleWrite("hello");
        ADD_FAILURE() << "the program went on after the break";
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(Seen.Runs, 1);
    // The three buffered keys are gone before the slot runs.
    EXPECT_EQ(Seen.KeysBuffered, 0);
    EXPECT_EQ(Seen.RowOne, "hello^C   ");
    EXPECT_EQ(Bios.CursorRow, 1);
    EXPECT_EQ(Bios.CursorColumn, 0);
    EXPECT_EQ(OwedConsoleText(), "^C\n");
}

TEST_F(ConsoleTest, EmptyWriteAlsoActsOnTheBreak) {
    ScriptBreak();
    EXPECT_EQ(RunScripted([] {
                  KeyPressed();
                  // Column 5 counted from 1, so the ^C follows four blanks.
                  GotoXY(5, 1);
                  ConsoleWrite("");
              }),
              255);
    EXPECT_EQ(Seen.Runs, 1);
    EXPECT_EQ(Seen.RowOne, "    ^C    ");
}

TEST_F(ConsoleTest, BreakDuringAKeyWaitArrivesAsKeyZeroZero) {
    ScriptBreak();
    // Keeps x back, so the break's 0/0 key is read first and the second read has to wait.
    ScriptDelayRetraces(3);
    ScriptKey('x');
    BiosKey first = BiosReadKey();
    EXPECT_EQ(first.Character, 0);
    EXPECT_EQ(first.ScanCode, 0);
    EXPECT_TRUE(ConsoleBreakPending());  // noted, not yet acted on
    BiosKey second = BiosReadKey();      // waits for the further key
    EXPECT_EQ(second.Character, 'x');
    EXPECT_EQ(Seen.Runs, 0);
}

TEST_F(ConsoleTest, OutputWithoutBreakGoesOn) {
    EXPECT_EQ(RunScripted([] { ConsoleWrite("\a\r\n"); }), -1);
    EXPECT_EQ(ScriptedBellCount(), 1);
    EXPECT_EQ(Bios.CursorRow, 1);
    EXPECT_EQ(Seen.Runs, 0);
}

TEST_F(ConsoleTest, StartUpSwitchesOnlyAGraphicsDisplayToText) {
    const struct {
        uint8_t Mode;
        bool Switched;
    } cases[] = {{0x00, false}, {0x03, false}, {0x07, false}, {0x04, true}, {0x12, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        ScriptedPowerOn();
        Vga.VideoMode = c.Mode;
        // A marker in the first cell: switching modes blanks it, while a display already in text
        // keeps it.
        TextMemory[0] = 'K';
        StartConsole();
        EXPECT_EQ(Vga.VideoMode, c.Switched ? TextMode : c.Mode);
        EXPECT_EQ(TextMemory[0], c.Switched ? ' ' : 'K');
    }
}

TEST_F(ConsoleTest, KeyWaitOnAnEmptyScriptFailsInsteadOfHanging) {
    EXPECT_THROW(BiosReadKey(), ScriptExhausted);
    // A new power-on makes the script usable again after it ran dry; its one key serves one read
    // and the next throws.
    ScriptedPowerOn();
    ScriptKey('q');
    EXPECT_EQ(BiosReadKey().Character, 'q');
    EXPECT_THROW(BiosReadKey(), ScriptExhausted);
}

}  // namespace
