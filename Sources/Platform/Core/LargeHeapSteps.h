#pragma once

#include <cstddef>

// While one lives, the heap grows in large steps. Each growth changes the process's address
// space, and meanwhile the page faults of every other thread wait: two recognisers loading side
// by side (160 MB together) hold each other up when the heap grows page by page. Only pages
// written to become resident, but a large step also keeps that much freed memory at the top of a
// heap, so the usual steps come back when the last one goes (the next frees return the rest).
//
// With `room`, the calling thread's heap is first made that large, for what the thread is about
// to allocate. Memory a heap grows into during an allocation is handed out uncleared, and
// pocketsphinx reads much of its cleared memory before writing it: each such page then faults
// twice, the second time interrupting every other running thread of the process to flush its
// address translations. Made beforehand, the room is cleared as it is handed out instead.
class LargeHeapSteps {
public:
    explicit LargeHeapSteps(std::size_t room = 0);
    ~LargeHeapSteps();
    LargeHeapSteps(const LargeHeapSteps &) = delete;
    LargeHeapSteps &operator=(const LargeHeapSteps &) = delete;
    LargeHeapSteps(LargeHeapSteps &&) = delete;
    LargeHeapSteps &operator=(LargeHeapSteps &&) = delete;
};
