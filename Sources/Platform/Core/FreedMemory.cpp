#include "Platform/Core/FreedMemory.h"

#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

void FreedMemory::release()
{
    malloc_trim(0);
}

void FreedMemory::configureHeap()
{
    // The main thread's, one for each of the history's four readers at launch (with fewer they
    // wait for each other's allocations and the list comes twice as late), and one more; the
    // recognisers' threads take the readers' arenas once they are gone.
    constexpr int kArenas = 6;
    mallopt(M_ARENA_MAX, kArenas);
    // Each growth of a heap changes the process's address space, and meanwhile every other
    // thread's page faults wait: two recognisers loading side by side (160 MB together) grow in
    // 64 MB steps instead of page by page. Only pages written to become resident, and release()
    // returns the unused top as before.
    constexpr int kTopPad = 64 << 20;
    mallopt(M_TOP_PAD, kTopPad);
}

void FreedMemory::releaseInBackground()
{
    // Trimming a large heap takes a few milliseconds and holds each arena's lock meanwhile.
    (void)QtConcurrent::run([] { release(); });
}
