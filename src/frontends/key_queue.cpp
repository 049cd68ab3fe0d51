/*
 * Holds keys in arrival order until the BIOS buffer has room, and lets a waiting break overtake
 * them.
 */
#include "frontends/key_queue.h"

#include "pc/machine/bios.h"
#include "pc/runtime/console.h"

bool KeyQueueHasRoom(const KeyQueue& queue) { return queue.Keys.size() < KeyQueueLimit; }

bool KeyQueueEmpty(const KeyQueue& queue) { return queue.Keys.empty(); }

void QueueKey(KeyQueue& queue, const PcKeyEvent& key) { queue.Keys.push_back(key); }

void ClearKeyQueue(KeyQueue& queue) { queue.Keys.clear(); }

bool DeliverQueuedKeys(KeyQueue& queue, bool mayDeliver) {
    // Scanned before mayDeliver is looked at, so a break works even while keys are held back.
    for (const PcKeyEvent& key : queue.Keys)
        if (key.Type == PcKeyEvent::Break) ConsoleBreak();
    if (!mayDeliver) return false;
    bool delivered = false;
    // Room is checked before the pop, so a key that does not fit stays first in line.
    while (!queue.Keys.empty() && !BiosKeyBufferFull()) {
        PcKeyEvent key = queue.Keys.front();
        queue.Keys.pop_front();
        BiosPushKey(key.Character, key.ScanCode);
        delivered = true;
    }
    return delivered;
}
