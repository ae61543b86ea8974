// The replaced allocation functions of failing_allocator.h. A countdown per
// thread picks the failing request, so that other threads of the test
// allocate as usual; the count of live blocks is shared by every thread.
#include "support/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local int64_t countdown = 0;  // 0: unarmed
// Disarming leaves this set, so a test can disarm first and ask afterwards; only arming again
// clears it.
thread_local bool requestFailed = false;
// Atomic because a block may be freed by another thread than the one that allocated it. Relaxed
// order is enough for a plain count that publishes no other memory.
std::atomic<int64_t> live{0};

// True when this request is the one to fail.
bool failsNow() noexcept {
  if (countdown == 0) return false;
  // Armed with 3, two requests take the count to 2 and 1 and succeed; the third reaches 0 and
  // fails. As 0 also means unarmed, later requests succeed again.
  if (--countdown != 0) return false;
  requestFailed = true;
  return true;
}

void* allocate(std::size_t size, std::size_t alignment) noexcept {
  // Decided before anything is allocated, so a request made to fail leaves the live count
  // unchanged.
  if (failsNow()) return nullptr;
  // malloc(0) may return null, which the callers would take for a failure.
  if (size == 0) size = 1;
  void* block = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    block = std::malloc(size);
  } else {
    // aligned_alloc wants a multiple of the alignment: 100 bytes at alignment 64 become 128.
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    block = std::aligned_alloc(alignment, rounded);
  }
  if (block != nullptr) live.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  void* block = allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void deallocate(void* block) noexcept {
  // Deleting null is legal and was never counted, so it must not lower the count.
  if (block == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  // free accepts blocks from both malloc and aligned_alloc, so every form of delete can end here,
  // whatever size or alignment it is given.
  std::free(block);
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace failing_allocator {

void failRequest(int64_t k) noexcept {
  countdown = k;
  requestFailed = false;
}
void disarm() noexcept { countdown = 0; }
bool failed() noexcept { return requestFailed; }
int64_t liveBlocks() noexcept { return live.load(std::memory_order_relaxed); }

}  // namespace failing_allocator

void* operator new(std::size_t size) { return allocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<std::size_t>(a));
}
// The nothrow forms call allocate directly and pass its null on; an exception leaving a noexcept
// function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}

void operator delete(void* block) noexcept { deallocate(block); }
void operator delete[](void* block) noexcept { deallocate(block); }
void operator delete(void* block, std::size_t) noexcept { deallocate(block); }
void operator delete[](void* block, std::size_t) noexcept { deallocate(block); }
void operator delete(void* block, std::align_val_t) noexcept { deallocate(block); }
void operator delete[](void* block, std::align_val_t) noexcept { deallocate(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { deallocate(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { deallocate(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { deallocate(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { deallocate(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  deallocate(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  deallocate(block);
}
