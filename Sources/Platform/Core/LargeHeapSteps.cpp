#include "Platform/Core/LargeHeapSteps.h"

#include "Platform/Core/FreedMemory.h"

#include <malloc.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr int kLargeStep = 64 << 20;
constexpr int kUsualStep = 128 << 10; // glibc's own
// Blocks larger than glibc's threshold get mappings of their own rather than heap: the room's
// blocks are made under a raised one. Setting the step stops glibc moving its threshold by
// itself, so its default is what comes back.
constexpr int kRoomThreshold = 32 << 20;
constexpr int kUsualThreshold = 128 << 10;
constexpr std::size_t kRoomBlock = 16 << 20;

struct Holders {
    std::mutex lock;
    int count = 0;
};

Holders &holders()
{
    static Holders shared;
    return shared;
}

// Blocks allocated and freed at once: the heap grows around them and, with the large step held,
// keeps them as free room. Untouched, they cost no memory until used.
void makeRoom(std::size_t room)
{
    mallopt(M_MMAP_THRESHOLD, kRoomThreshold);
    std::vector<void *> blocks;
    blocks.reserve(room / kRoomBlock + 1);
    for (std::size_t made = 0; made < room; made += kRoomBlock) {
        void *block = std::malloc(kRoomBlock);
        if (!block)
            break;
        asm volatile("" : : "r"(block) : "memory"); // an allocation nothing uses may be left out
        blocks.push_back(block);
    }
    for (void *block : blocks)
        std::free(block);
    mallopt(M_MMAP_THRESHOLD, kUsualThreshold);
}

} // namespace

LargeHeapSteps::LargeHeapSteps(std::size_t room)
{
    Holders &all = holders();
    const std::lock_guard locker(all.lock);
    if (all.count++ == 0)
        mallopt(M_TOP_PAD, kLargeStep);
    if (room > 0)
        makeRoom(room);
}

LargeHeapSteps::~LargeHeapSteps()
{
    Holders &all = holders();
    const std::lock_guard locker(all.lock);
    if (--all.count == 0) {
        mallopt(M_TOP_PAD, kUsualStep);
        // What the loads freed stays in the heaps, beside the room they left unused.
        FreedMemory::releaseInBackground();
    }
}
