#include "Platform/Core/FreedMemory.h"

#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

void FreedMemory::release()
{
    malloc_trim(0);
}

void FreedMemory::limitArenas()
{
    // The main arena and one more: the two decoder threads and the worker pool share them.
    constexpr int kArenas = 2;
    mallopt(M_ARENA_MAX, kArenas);
}

void FreedMemory::releaseInBackground()
{
    // Trimming a large heap takes a few milliseconds and holds each arena's lock meanwhile.
    (void)QtConcurrent::run([] { release(); });
}
