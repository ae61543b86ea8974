// A process-wide count of heap allocations, kept by replacements of
// operator new and of the C allocator's entry points (alloc_counter.cpp).
//
// Under the address sanitizer the sanitizer owns the allocator, so nothing is
// replaced there and kCounting is false: the count then stays at zero and
// means nothing.
#ifndef BIGINTS_BENCH_ALLOC_COUNTER_H
#define BIGINTS_BENCH_ALLOC_COUNTER_H

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define BIGINTS_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define BIGINTS_BENCH_SANITIZED 1
#endif
#endif

namespace benchalloc {

#ifdef BIGINTS_BENCH_SANITIZED
inline constexpr bool kCounting = false;
#else
inline constexpr bool kCounting = true;
#endif

// Allocations (operator new of any form, malloc, calloc, realloc and the
// aligned forms) made by the process so far. Releases are not counted.
int64_t count() noexcept;

}  // namespace benchalloc

#endif  // BIGINTS_BENCH_ALLOC_COUNTER_H
