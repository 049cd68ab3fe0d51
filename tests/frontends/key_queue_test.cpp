// The key queue the terminal and the window both deliver through: the limit
// it tells the event source, every key reaching the BIOS in order however
// small its buffer, and Ctrl-Break stopping the program ahead of all.
#include "frontends/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/scripted/scripted.h"
#include "pc/machine/bios.h"
#include "pc/runtime/runtime.h"

namespace {

PcKeyEvent Key(char c) { return PcKeyEvent{PcKeyEvent::Key, static_cast<uint8_t>(c), 0}; }
constexpr PcKeyEvent Break{PcKeyEvent::Break, 0, 0};

// What the program would read: the BIOS buffer taken out without a wait.
std::string TakeBiosBuffer() {
    std::string taken;
    while (Bios.KeyCount > 0) {
        taken += static_cast<char>(Bios.Keys[Bios.KeyHead].Character);
        Bios.KeyHead = (Bios.KeyHead + 1) % KeyBufferCapacity;
        --Bios.KeyCount;
    }
    return taken;
}

std::vector<PcKeyEvent> KeysThenBreak(int count) {
    std::vector<PcKeyEvent> keys(static_cast<size_t>(count), Key('k'));
    keys.push_back(Break);
    return keys;
}

struct KeyQueueTest : testing::Test {
    void SetUp() override { ScriptedPowerOn(); }
};

}  // namespace

TEST_F(KeyQueueTest, TellsTheSourceToStopAtTheLimitAndLosesNothingTaken) {
    KeyQueue queue;
    for (size_t i = 0; i + 1 < KeyQueueLimit; ++i) QueueKey(queue, Key('a'));
    EXPECT_TRUE(KeyQueueHasRoom(queue));
    QueueKey(queue, Key('a'));
    EXPECT_FALSE(KeyQueueHasRoom(queue));
    // A key the source had already handed over stays all the same.
    QueueKey(queue, Key('z'));
    size_t delivered = 0;
    char last = 0;
    while (!KeyQueueEmpty(queue)) {
        ASSERT_TRUE(DeliverQueuedKeys(queue));
        std::string taken = TakeBiosBuffer();
        delivered += taken.size();
        last = taken.back();
    }
    EXPECT_EQ(delivered, KeyQueueLimit + 1);
    EXPECT_EQ(last, 'z');
}

// Far more keys than the BIOS buffer holds reach it in their order, a
// buffer's worth at each delivery; a front end that cannot take keys now
// (the terminal too small to show the screen) keeps them.
TEST_F(KeyQueueTest, DeliversInOrderAsTheBufferHasRoom) {
    KeyQueue queue;
    std::string typed;
    for (int i = 0; i < 100; ++i) typed += static_cast<char>('!' + i % 90);
    for (char c : typed) QueueKey(queue, Key(c));

    EXPECT_FALSE(DeliverQueuedKeys(queue, false));
    EXPECT_EQ(Bios.KeyCount, 0);

    std::string read;
    while (!KeyQueueEmpty(queue)) {
        ASSERT_TRUE(DeliverQueuedKeys(queue));
        EXPECT_TRUE(BiosKeyBufferFull() || KeyQueueEmpty(queue));
        EXPECT_FALSE(DeliverQueuedKeys(queue)) << "a full buffer takes nothing more";
        read += TakeBiosBuffer();
    }
    EXPECT_EQ(read, typed);
    EXPECT_FALSE(DeliverQueuedKeys(queue));
}

// Wherever Ctrl-Break waits in the queue, and whether or not keys may go
// now, the program stops at the delivery (exit code 255, "^C"), and none
// of the keys queued before it reaches the program.
TEST_F(KeyQueueTest, CtrlBreakStopsFirstWhereverItWaits) {
    const struct {
        const char* Name;
        std::vector<PcKeyEvent> Keys;
        bool MayDeliver;
    } cases[] = {
        {"alone", {Break}, true},
        {"after keys", {Key('a'), Key('b'), Break}, true},
        {"between keys", {Key('a'), Break, Key('c')}, true},
        {"behind more than the buffer holds", KeysThenBreak(KeyBufferCapacity * 2), true},
        {"while keys are held", {Key('a'), Break}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptedPowerOn();
        KeyQueue queue;
        for (const PcKeyEvent& key : c.Keys) QueueKey(queue, key);
        BiosPushKey('x', 0);  // a key the program has not read yet
        int code = RunScripted([&] {
            DeliverQueuedKeys(queue, c.MayDeliver);
            ADD_FAILURE() << "the delivery went on after the break";
        });
        EXPECT_EQ(code, 255);
        EXPECT_EQ(Bios.KeyCount, 0) << "the buffer is thrown away";
        EXPECT_EQ(OwedConsoleText(), "^C\n");
    }
}
