#include "Platform/Core/FreedMemory.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <malloc.h>

void FreedMemory::release()
{
    malloc_trim(0);
}

void FreedMemory::limitArenas()
{
    // One for each thread that allocates at launch: the main thread, the window system's event
    // reader and the thread pool's threads, which read the history and load the dictionaries.
    // With fewer, the main thread shares its arena with a reader and shows the window about 50 ms
    // later with a long history. The recognisers' threads take these arenas once the pool is idle.
    const int arenas = std::max(6, QThread::idealThreadCount() + 2);
    mallopt(M_ARENA_MAX, arenas);
}

void FreedMemory::releaseInBackground()
{
    // Trimming a large heap takes a few milliseconds and holds each arena's lock meanwhile.
    (void)QtConcurrent::run([] { release(); });
}
