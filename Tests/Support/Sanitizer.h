#pragma once

// VORNALIS_ASAN is defined in builds with the address sanitizer, whose allocator keeps its own
// books: tests of the heap's figures skip there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNALIS_ASAN 1
#endif
#endif
