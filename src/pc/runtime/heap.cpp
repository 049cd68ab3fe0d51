// Heap blocks within a budget, and memory running out anywhere ending in
// the error stop with 203.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>

#include "pc/runtime/runtime.h"
#include "pc/runtime/runtime_internal.h"

namespace {

// Live heap blocks and their sizes, so the budget can be kept and a reset
// can give everything back. Never destroyed: blocks live until the process
// ends (the capture never releases its own), and must stay reachable then.
struct HeapState {
    std::unordered_map<void*, size_t> Blocks;
    size_t InUse = 0;
    size_t Limit = DefaultHeapLimit;
    size_t SinceProbe = 0;  // taken from the host since its headroom was last seen
};
HeapState& Heap = *new HeapState;

// What the machine itself needs beyond the program's blocks: the front
// end's drawing, the library calls and the stack growing into fresh pages.
// A block that would leave less address space than this is refused like
// one that cannot be had, so memory running out ends in the error stop
// with 203 rather than in a crash wherever the next allocation or stack
// page happens to fall.
constexpr size_t HostHeadroom = size_t{4} << 20;

bool HostHasHeadroom() { return HostHasRoom(HostHeadroom); }

// Given back when memory has run out, so that the stop itself (its
// messages, the terminal's restore) has some to work with.
constexpr size_t StopReserve = size_t{256} << 10;
void* Reserve = nullptr;

void OnMemoryExhausted() {
    std::free(Reserve);
    Reserve = nullptr;
    // A second failure during the stop throws as usual instead of coming
    // back here.
    std::set_new_handler(nullptr);
    RunError(HeapOverflow, "out of memory");
}

}  // namespace

void* HeapAllocate(size_t size) {
    void* block = size <= Heap.Limit - Heap.InUse ? std::malloc(size ? size : 1) : nullptr;
    // A probe costs two system calls, and a capture asks for a block per
    // frame: the headroom is looked at again only once what was taken since
    // (the blocks and their bookkeeping) could have used a quarter of it.
    constexpr size_t Bookkeeping = 64;
    if (block) Heap.SinceProbe += size + Bookkeeping;
    if (block && Heap.SinceProbe > HostHeadroom / 4) {
        if (HostHasHeadroom()) {
            Heap.SinceProbe = 0;
        } else {
            std::free(block);
            block = nullptr;
        }
    }
    if (!block) RunError(HeapOverflow, "out of memory (" + std::to_string(size) + " bytes asked)");
    Heap.Blocks.emplace(block, size);
    Heap.InUse += size;
    return block;
}

void HeapRelease(void* block) {
    if (block == nullptr) return;  // an empty slot, as most of a reset's are
    auto found = Heap.Blocks.find(block);
    if (found == Heap.Blocks.end()) return;  // not a live heap block: nothing to give back
    Heap.InUse -= found->second;
    Heap.Blocks.erase(found);
    std::free(block);
}

bool HostHasRoom(size_t bytes) {
    void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    munmap(probe, bytes);
    return true;
}

void SetHeapLimit(size_t bytes) { Heap.Limit = std::max(bytes, Heap.InUse); }
size_t HeapInUse() { return Heap.InUse; }

void StopWhenMemoryRunsOut() {
    if (!Reserve) Reserve = std::malloc(StopReserve);
    std::set_new_handler(OnMemoryExhausted);
}

void ResetHeap() {
    for (auto& [block, size] : Heap.Blocks) std::free(block);
    Heap.Blocks.clear();
    Heap.InUse = 0;
    Heap.SinceProbe = 0;
    Heap.Limit = DefaultHeapLimit;
}
