// The value type: limb storage, construction from machine integers, the two
// constants, and normalisation.
//
// Invariant kept by every constructor here: at least one limb and a non-zero
// top limb, or the single limb 0 for zero, with a clear flag. Storage for up
// to LimbVector::kInlineLimbs limbs lives inside the value, so small numbers
// are built, copied and moved without the heap.
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <new>

#include "bigints/bigints.h"

namespace bigints {

namespace {

// Bit counts are int64 throughout the library (trailing zeros, bit lengths,
// shift counts), so a value holds at most as many limbs as keep 32 bits per
// limb within int64: no count derived from a limb count can overflow.
constexpr std::size_t kMaxLimbs =
    static_cast<std::size_t>(std::numeric_limits<int64_t>::max()) / 32;

// The memory the machine could ever give, RAM plus swap, in limbs. A request
// beyond it cannot be met, and asking for it anyway is unsound: an allocator
// that hands out address space lazily (overcommitting kernels, sanitizer
// allocators) may grant it, and filling the limbs then ends the process in
// the kernel's out-of-memory killer instead of with std::bad_alloc. Read
// once; kMaxLimbs when the kernel does not say.
std::size_t memoryLimbs() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return kMaxLimbs;
  uint64_t units = uint64_t{info.totalram} + uint64_t{info.totalswap};
  uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  // Past 2^64 bytes, or past kMaxLimbs, kMaxLimbs is the bound.
  if (units < info.totalram || units > UINT64_MAX / unit) return kMaxLimbs;
  return static_cast<std::size_t>(std::min<uint64_t>(units * unit / sizeof(uint32_t), kMaxLimbs));
}

std::size_t maxLimbs() {
  static const std::size_t limit = memoryLimbs();
  return limit;
}

}  // namespace

// ---------------------------------------------------------------------------
// Heap blocks
// ---------------------------------------------------------------------------
//
// A value above the inline block lives in a heap block, and a program that
// computes with such values frees one block for every result it makes:
// x = x + y releases the old x as the new one arrives. Each thread keeps the
// blocks it frees, a few of each size, and takes its next block from them,
// which costs a few instructions where the allocator costs dozens. So that
// freed blocks fit later requests, capacities up to kLargestCachedLimbs are
// powers of two, and at most kBlocksPerSize blocks of each size are kept.
//
// Larger blocks have the size asked for. Up to kLargeBlocks of them, each of
// at most kLargestKeptLimbs limbs, are kept too, and a request takes the
// smallest kept block that holds it without doubling it. Handed back to the
// allocator one by one, they would make it return the top of its heap to
// the system and ask for it again on every iteration of a loop whose values
// have a few thousand limbs: a system call and fresh zeroed pages each time.
// A request that no kept block fits frees the kept blocks smaller than it
// first, so that the allocator can join them for it, and a thread keeps at
// most 1 MiB of large blocks. Kept blocks still fragment the heap a little:
// bench/peak_memory's operations at 10^6 limbs peak 1 to 4 per cent higher
// with blocks of up to 256 KiB kept, and up to 8 per cent with 1 MiB, so
// loops over values longer than 65,536 limbs still hand their blocks back.
// A thread's blocks are freed when the thread ends.
//
// Under the address sanitizer every block goes straight back, so that a use
// of freed limbs is still caught.

#if defined(__SANITIZE_ADDRESS__)
#define BIGINTS_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIGINTS_BLOCK_CACHE 0
#endif
#endif
#ifndef BIGINTS_BLOCK_CACHE
#define BIGINTS_BLOCK_CACHE 1
#endif

namespace {

constexpr std::size_t kSmallestCachedLimbs = 2 * LimbVector::kInlineLimbs;
constexpr int kCachedSizes = 8;  // 32, 64, ..., 4096 limbs
constexpr std::size_t kLargestCachedLimbs = kSmallestCachedLimbs << (kCachedSizes - 1);
constexpr int kBlocksPerSize = 4;
constexpr int kLargeBlocks = 4;
constexpr std::size_t kLargestKeptLimbs = std::size_t{1} << 16;  // 256 KiB

// Every heap block of up to kLargestCachedLimbs limbs has one of the cached
// sizes (grow rounds them so); this is its index among them.
int cachedSizeIndex(std::size_t capacity) {
  return std::countr_zero(capacity) - std::countr_zero(kSmallestCachedLimbs);
}

// A freed block holds the link to the next one of its size.
struct FreeBlock {
  FreeBlock* next;
};

enum class CacheState : unsigned char { kUnused, kInUse, kDrained };

// Constant-initialised and trivially destructible, so that a thread reaches
// it without a guard; the thread-exit drain is a separate object.
struct BlockCache {
  FreeBlock* first[kCachedSizes];
  int count[kCachedSizes];
  // The kept large blocks: large[i] holds largeCapacity[i] limbs, or is null.
  uint32_t* large[kLargeBlocks];
  std::size_t largeCapacity[kLargeBlocks];
  CacheState state;
};
thread_local BlockCache blockCache = {};

void freeLargeBlock(int i) noexcept {
  ::operator delete(blockCache.large[i]);
  blockCache.large[i] = nullptr;
  blockCache.largeCapacity[i] = 0;
}

void drainBlockCache() noexcept {
  for (int i = 0; i < kCachedSizes; ++i) {
    while (FreeBlock* block = blockCache.first[i]) {
      blockCache.first[i] = block->next;
      ::operator delete(block);
    }
    blockCache.count[i] = 0;
  }
  for (int i = 0; i < kLargeBlocks; ++i) {
    if (blockCache.large[i] != nullptr) freeLargeBlock(i);
  }
}

// A kept large block of capacity in [capacity, 2·capacity), the smallest
// there is, with its capacity in `capacity`; else null, after freeing the
// kept blocks too small for the request.
uint32_t* takeLargeBlock(std::size_t& capacity) noexcept {
  int best = -1;
  for (int i = 0; i < kLargeBlocks; ++i) {
    std::size_t c = blockCache.largeCapacity[i];
    if (c >= capacity && c / 2 < capacity && (best < 0 || c < blockCache.largeCapacity[best])) {
      best = i;
    }
  }
  if (best < 0) {
    for (int i = 0; i < kLargeBlocks; ++i) {
      if (blockCache.large[i] != nullptr && blockCache.largeCapacity[i] < capacity) {
        freeLargeBlock(i);
      }
    }
    return nullptr;
  }
  uint32_t* block = blockCache.large[best];
  capacity = blockCache.largeCapacity[best];
  blockCache.large[best] = nullptr;
  blockCache.largeCapacity[best] = 0;
  return block;
}

// Keeps a large block in a free slot, or in place of the smallest kept
// block when that is smaller; false when the block is not kept.
bool keepLargeBlock(uint32_t* block, std::size_t capacity) noexcept {
  if (capacity > kLargestKeptLimbs) return false;
  int slot = 0;
  for (int i = 1; i < kLargeBlocks; ++i) {
    if (blockCache.largeCapacity[i] < blockCache.largeCapacity[slot]) slot = i;
  }
  if (blockCache.large[slot] != nullptr) {
    if (blockCache.largeCapacity[slot] >= capacity) return false;
    freeLargeBlock(slot);
  }
  blockCache.large[slot] = block;
  blockCache.largeCapacity[slot] = capacity;
  return true;
}

struct BlockCacheDrain {
  ~BlockCacheDrain() {
    drainBlockCache();
    blockCache.state = CacheState::kDrained;  // blocks freed after this go to the allocator
  }
};

bool isMainThread() noexcept { return gettid() == getpid(); }

// The main thread's drain, an exit handler. A thread's exit destructors run
// before the destructors of namespace-scope values, so a drain of the main
// thread registered as one would come too early: a value destroyed after it
// would find the cache in use and leave its block there for good. An exit
// handler instead runs in turn with those destructors: values made before
// the first block was kept are destroyed after it, when their blocks go
// straight to the allocator; the others before it, into the cache it then
// drains. Run on another thread (which called exit), it leaves the main
// thread's cache alone.
void drainMainThreadCache() noexcept {
  if (!isMainThread()) return;
  drainBlockCache();
  blockCache.state = CacheState::kDrained;
}

// The first block a thread keeps registers the drain at its exit; once the
// drain has run, nothing is kept any more. Registered then and not from a
// static initialiser, so that a program that never keeps a block never asks
// for the registration's memory (which, failing before main, would end the
// process), and a registration that fails leaves the thread uncached.
[[gnu::noinline]] bool startCaching() {
  if (blockCache.state == CacheState::kDrained) return false;
  if (isMainThread()) {
    if (std::atexit(drainMainThreadCache) != 0) return false;
  } else {
    static thread_local BlockCacheDrain drain;
    static_cast<void>(drain);
  }
  blockCache.state = CacheState::kInUse;
  return true;
}

// A block of at least `capacity` limbs; capacity becomes its size.
uint32_t* takeBlock(std::size_t& capacity) {
  if (BIGINTS_BLOCK_CACHE && capacity <= kLargestCachedLimbs) {
    int index = cachedSizeIndex(capacity);
    if (FreeBlock* block = blockCache.first[index]) {
      blockCache.first[index] = block->next;
      --blockCache.count[index];
      return reinterpret_cast<uint32_t*>(block);
    }
  } else if (BIGINTS_BLOCK_CACHE) {
    if (uint32_t* block = takeLargeBlock(capacity)) return block;
  }
  return static_cast<uint32_t*>(::operator new(capacity * sizeof(uint32_t)));
}

// The capacity to allocate for at least n limbs after the current one:
// double it (geometric growth keeps repeated appends linear), at least n,
// and up to kLargestCachedLimbs rounded up to a power of two. Every machine
// has room for that many limbs, so only larger requests meet the limit.
[[gnu::noinline]] std::size_t largeCapacity(std::size_t current, std::size_t n) {
  std::size_t limit = maxLimbs();
  if (n > limit) throw std::bad_alloc();
  return std::max(n, current <= limit / 2 ? current * 2 : limit);
}

inline std::size_t grownCapacity(std::size_t current, std::size_t n) {
  std::size_t wanted = std::max(n, 2 * current);
  if (wanted <= kLargestCachedLimbs) return std::bit_ceil(wanted);
  return largeCapacity(current, n);
}

}  // namespace

// The rare ends of releaseBlock, out of line so that its common path saves
// no registers: the first block a thread keeps, a full size class, a block
// of a size the cache does not keep.
[[gnu::noinline]] void LimbVector::releaseBlockSlowly(uint32_t* block,
                                                      std::size_t capacity) noexcept {
  if (BIGINTS_BLOCK_CACHE && capacity <= kLargestCachedLimbs) {
    int index = cachedSizeIndex(capacity);
    if (blockCache.count[index] < kBlocksPerSize && startCaching()) {
      blockCache.first[index] = new (block) FreeBlock{blockCache.first[index]};
      ++blockCache.count[index];
      return;
    }
  } else if (BIGINTS_BLOCK_CACHE && startCaching() && keepLargeBlock(block, capacity)) {
    return;
  }
  ::operator delete(block);
}

void LimbVector::releaseBlock(uint32_t* block, std::size_t capacity) noexcept {
  if (BIGINTS_BLOCK_CACHE && capacity <= kLargestCachedLimbs &&
      blockCache.state == CacheState::kInUse) {
    int index = cachedSizeIndex(capacity);
    if (blockCache.count[index] < kBlocksPerSize) {
      blockCache.first[index] = new (block) FreeBlock{blockCache.first[index]};
      ++blockCache.count[index];
      return;
    }
  }
  releaseBlockSlowly(block, capacity);
}

// keep = false skips copying the old limbs when the caller overwrites them
// all.
void LimbVector::grow(std::size_t n, bool keep) {
  std::size_t newCapacity = grownCapacity(capacity_, n);
  uint32_t* fresh = takeBlock(newCapacity);
  if (keep && size_ != 0) std::memcpy(fresh, data_, size_ * sizeof(uint32_t));
  release();
  data_ = fresh;
  capacity_ = newCapacity;
}

// Constant-initialised: usable from any static initialiser of any
// translation unit, whatever the order in which those run.
constinit const BigInt zero{detail::ConstantLimb{0}};
constinit const BigInt one{detail::ConstantLimb{1}};

}  // namespace bigints
