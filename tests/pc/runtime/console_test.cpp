// The console's teletype output, the Ctrl-Break stop, and key waits under
// the scripted front end.
#include "pc/runtime/console.h"

#include <gtest/gtest.h>

#include "frontends/scripted/scripted.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"
#include "support/screen_grid.h"

namespace {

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
        Seen = AtStop{0, -1, ""};
        SetExitProcedure(RecordStop);
    }
};

// Ctrl-Break ends the program the moment the front end hands it over, in
// the wait that took it: the keys before it are thrown away, "^C" is written
// at the cursor and owed to standard error.
TEST_F(ConsoleTest, BreakStopsInTheWaitThatTakesIt) {
    ScriptText("ab");
    ScriptBreak();
    ScriptKey('c');
    int code = RunScripted([] {
        GotoXY(3, 1);
        KeyPressed();
        ADD_FAILURE() << "the program went on after the break";
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(Seen.Runs, 1);
    EXPECT_EQ(Seen.KeysBuffered, 0);
    EXPECT_EQ(Seen.RowOne, "  ^C      ");
    EXPECT_EQ(Bios.CursorRow, 1);
    EXPECT_EQ(Bios.CursorColumn, 0);
    EXPECT_EQ(OwedConsoleText(), "^C\n");
    EXPECT_EQ(ScriptedPendingEvents(), 1u);  // 'c' was never read
}

TEST_F(ConsoleTest, BreakDuringAKeyWaitEndsTheWait) {
    ScriptKey('x');
    ScriptDelayRetraces(3);
    ScriptBreak();
    int code = RunScripted([] {
        EXPECT_EQ(BiosReadKey().Character, 'x');
        BiosReadKey();
        ADD_FAILURE() << "the key wait returned after the break";
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(Seen.Runs, 1);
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
        TextMemory[0] = 'K';
        StartConsole();
        EXPECT_EQ(Vga.VideoMode, c.Switched ? TextMode : c.Mode);
        EXPECT_EQ(TextMemory[0], c.Switched ? ' ' : 'K');
    }
}

TEST_F(ConsoleTest, KeyWaitOnAnEmptyScriptFailsInsteadOfHanging) {
    EXPECT_THROW(BiosReadKey(), ScriptExhausted);
    ScriptedPowerOn();
    ScriptKey('q');
    EXPECT_EQ(BiosReadKey().Character, 'q');
    EXPECT_THROW(BiosReadKey(), ScriptExhausted);
}

}  // namespace
