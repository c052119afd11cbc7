#include "Platform/Core/FreedMemory.h"

#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

void FreedMemory::release()
{
    malloc_trim(0);
}

void FreedMemory::releaseInBackground()
{
    // Trimming a large heap takes a few milliseconds and holds each arena's lock meanwhile.
    (void)QtConcurrent::run([] { release(); });
}
