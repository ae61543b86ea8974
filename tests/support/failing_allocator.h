// A replacement of the global operator new for tests: it counts the blocks
// it hands out and, when armed, makes one chosen request of the calling
// thread throw std::bad_alloc (or return null, for the nothrow forms).
//
// Linking failing_allocator.cpp into a test executable replaces every form
// of operator new and operator delete in it; unarmed, they are malloc and
// free with a count.
#ifndef BIGINTS_TESTS_FAILING_ALLOCATOR_H
#define BIGINTS_TESTS_FAILING_ALLOCATOR_H

#include <cstdint>

namespace failing_allocator {

// The k-th request of the calling thread from now on fails (k >= 1); the
// ones before it and after it succeed.
void failRequest(int64_t k) noexcept;
// No request fails any more.
void disarm() noexcept;
// True when the request chosen by failRequest has failed since.
bool failed() noexcept;
// The blocks handed out and not yet freed, by every thread.
int64_t liveBlocks() noexcept;

}  // namespace failing_allocator

#endif  // BIGINTS_TESTS_FAILING_ALLOCATOR_H
