#include "Platform/Core/FreedMemory.h"

#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

void FreedMemory::release()
{
    malloc_trim(0);
}

void FreedMemory::limitArenas()
{
    // The main thread's, one for each of the history's four readers at launch (with fewer they
    // wait for each other's allocations and the list comes twice as late), and one more; the
    // recognisers' threads take the readers' arenas once they are gone.
    constexpr int kArenas = 6;
    mallopt(M_ARENA_MAX, kArenas);
}

void FreedMemory::releaseInBackground()
{
    // Trimming a large heap takes a few milliseconds and holds each arena's lock meanwhile.
    (void)QtConcurrent::run([] { release(); });
}
