// The value type: limb storage, construction from machine integers, the two
// constants, and normalisation.
//
// Invariant kept by every constructor here: at least one limb and a non-zero
// top limb, or the single limb 0 for zero, with a clear flag. Storage for up
// to LimbVector::kInlineLimbs limbs lives inside the value, so small numbers
// are built, copied and moved without the heap.
#include <sys/sysinfo.h>

#include <algorithm>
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
  unsigned __int128 bytes =
      (static_cast<unsigned __int128>(info.totalram) + info.totalswap) * info.mem_unit;
  return static_cast<std::size_t>(std::min<unsigned __int128>(bytes / sizeof(uint32_t), kMaxLimbs));
}

std::size_t maxLimbs() {
  static const std::size_t limit = memoryLimbs();
  return limit;
}

}  // namespace

// Geometric growth keeps repeated appends linear; keep = false skips copying
// the old words when the caller overwrites them all.
void LimbVector::grow(std::size_t n, bool keep) {
  std::size_t limit = maxLimbs();
  if (n > limit) throw std::bad_alloc();
  std::size_t newCapacity = capacity_ <= limit / 2 ? capacity_ * 2 : limit;
  if (newCapacity < n) newCapacity = n;
  auto* fresh = static_cast<uint32_t*>(::operator new(newCapacity * sizeof(uint32_t)));
  if (keep && size_ != 0) std::memcpy(fresh, data_, size_ * sizeof(uint32_t));
  release();
  data_ = fresh;
  capacity_ = newCapacity;
}

const BigInt zero = initBigInt(uint32_t{0});
const BigInt one = initBigInt(uint32_t{1});

}  // namespace bigints
