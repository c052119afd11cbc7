#include "Platform/Core/LargeHeapSteps.h"

#include <malloc.h>

#include <mutex>

namespace {

constexpr int kLargeStep = 64 << 20;
constexpr int kUsualStep = 128 << 10; // glibc's own

struct Holders {
    std::mutex lock;
    int count = 0;
};

Holders &holders()
{
    static Holders shared;
    return shared;
}

} // namespace

LargeHeapSteps::LargeHeapSteps()
{
    Holders &all = holders();
    const std::lock_guard locker(all.lock);
    if (all.count++ == 0)
        mallopt(M_TOP_PAD, kLargeStep);
}

LargeHeapSteps::~LargeHeapSteps()
{
    Holders &all = holders();
    const std::lock_guard locker(all.lock);
    if (--all.count == 0)
        mallopt(M_TOP_PAD, kUsualStep);
}
