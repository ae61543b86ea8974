// Counting replacements of the allocation entry points.
//
// operator new and the C functions each count once and hand the request to
// glibc's own allocator (__libc_malloc and friends), so one allocation is
// never counted twice however it was made, and memory from either side can
// be released by the other.
#include "alloc_counter.h"

#ifndef BIGINTS_BENCH_SANITIZED

#include <cerrno>
#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

// The benchmarks are single-threaded; a plain counter keeps the replacement
// as cheap as the allocation it counts.
int64_t allocations = 0;

void* countedMalloc(size_t size) {
  ++allocations;
  return __libc_malloc(size);
}

void* countedAligned(size_t alignment, size_t size) {
  ++allocations;
  return __libc_memalign(alignment, size);
}

void* newOrThrow(size_t size) {
  void* pointer = countedMalloc(size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

void* alignedNewOrThrow(size_t size, std::align_val_t alignment) {
  void* pointer = countedAligned(static_cast<size_t>(alignment), size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

int64_t benchalloc::count() noexcept { return allocations; }

extern "C" {

void* malloc(size_t size) { return countedMalloc(size); }

void* calloc(size_t count, size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  ++allocations;
  return __libc_realloc(pointer, size);
}

void free(void* pointer) { __libc_free(pointer); }

void* memalign(size_t alignment, size_t size) { return countedAligned(alignment, size); }

void* aligned_alloc(size_t alignment, size_t size) { return countedAligned(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* pointer = countedAligned(alignment, size);
  if (pointer == nullptr) return ENOMEM;
  *result = pointer;
  return 0;
}

}  // extern "C"

void* operator new(size_t size) { return newOrThrow(size); }
void* operator new[](size_t size) { return newOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return countedMalloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return countedMalloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return alignedNewOrThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return alignedNewOrThrow(size, alignment);
}

void operator delete(void* pointer) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { __libc_free(pointer); }

#else

int64_t benchalloc::count() noexcept { return 0; }

#endif  // BIGINTS_BENCH_SANITIZED
