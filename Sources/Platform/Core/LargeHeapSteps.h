#pragma once

// While one lives, the heap grows in large steps. Each growth changes the process's address
// space, and meanwhile the page faults of every other thread wait: two recognisers loading side
// by side (160 MB together) hold each other up when the heap grows page by page. Only pages
// written to become resident, but a large step also keeps that much freed memory at the top of a
// heap, so the usual steps come back when the last one goes (the next frees return the rest).
class LargeHeapSteps {
public:
    LargeHeapSteps();
    ~LargeHeapSteps();
    LargeHeapSteps(const LargeHeapSteps &) = delete;
    LargeHeapSteps &operator=(const LargeHeapSteps &) = delete;
    LargeHeapSteps(LargeHeapSteps &&) = delete;
    LargeHeapSteps &operator=(LargeHeapSteps &&) = delete;
};
