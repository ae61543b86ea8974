// A value destroyed at program exit returns its heap block to the allocator.
//
// The program's one large value is a namespace-scope value built during
// static initialisation, without freeing any block, and destroyed at exit,
// after the main thread's thread-exit destructors have run. The global
// allocation functions count the blocks alive; the checker, constructed
// before the value and so destroyed after it, fails the run if any block is
// still alive then, which is what a block kept in a thread's cache for good
// would be.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bigints/bigints.h"

namespace {

std::atomic<long> liveBlocks{0};

struct ExitChecker {
  ~ExitChecker() {
    long live = liveBlocks.load();
    if (live != 0) {
      std::fprintf(stderr, "%ld block(s) still allocated after the value was destroyed\n", live);
      _exit(1);
    }
  }
};

const ExitChecker checker;
// 2^2000 needs 63 limbs, more than a value holds inline.
const bigints::BigInt large = bigints::shl(bigints::initBigInt(int64_t{1}), 2000);

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++liveBlocks;
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  --liveBlocks;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

int main() { return large.limbs.size() == 63 ? 0 : 1; }
