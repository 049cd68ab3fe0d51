// The keys a front end has taken from its event source (the terminal, the
// window system, a browser's events) and not yet handed to the BIOS, whose
// buffer holds only a few: every front end queues and delivers them here,
// so that the limit and Ctrl-Break's way out are the same everywhere.
#pragma once
#include <cstddef>
#include <deque>

#include "frontends/pc_keys.h"

// Keys beyond this many stay with the event source (the operating system's
// input buffer, the window system's queue) until the BIOS takes some.
inline constexpr size_t KeyQueueLimit = 4096;

struct KeyQueue {
    std::deque<PcKeyEvent> Keys;
};

// Whether the queue takes another key; at the limit the source keeps it.
bool KeyQueueHasRoom(const KeyQueue& queue);
bool KeyQueueEmpty(const KeyQueue& queue);
// Puts a key at the end; a key past the limit is kept all the same (nothing
// taken is lost), the limit only tells the source when to stop giving.
void QueueKey(KeyQueue& queue, const PcKeyEvent& key);
void ClearKeyQueue(KeyQueue& queue);

// Ctrl-Break first: when one waits anywhere in the queue, the program stops
// now (the console's break), whatever waits before it: those keys would only
// be thrown away with the buffer. Otherwise, where the front end can take
// keys (mayDeliver; the terminal holds them while it is too small to show
// the screen), hands them to the BIOS in order while its buffer has room.
// Gives whether any went.
bool DeliverQueuedKeys(KeyQueue& queue, bool mayDeliver = true);
