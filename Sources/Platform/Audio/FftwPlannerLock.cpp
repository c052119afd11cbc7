/*
 * A function-local static, so it is made once, on first use, by whichever thread comes first.
 */
#include "Platform/Audio/FftwPlannerLock.h"

QMutex &fftwPlannerLock()
{
    static QMutex lock;
    return lock;
}
