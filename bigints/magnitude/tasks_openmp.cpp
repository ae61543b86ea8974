// The task engine on OpenMP, kept for comparison with oneTBB (see
// docs/benchmarks.md). Each range is a loop iteration of a parallel region
// of threads() threads; a region inside a region runs in its thread, as
// OpenMP's nesting is off by default. No exception may leave a region, so
// the first one a range throws is kept, the ranges not yet begun are
// skipped, and it is thrown again to the caller once the region ends.
#include <omp.h>

#include <atomic>
#include <exception>

#include "bigints/magnitude/tasks.h"

namespace bigints::magnitude::tasks {

bool haveEngine() noexcept { return true; }

void runRanges(std::size_t count, std::size_t grain, RangeBody body, void* context) {
  auto ranges = static_cast<long long>((count + grain - 1) / grain);
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
#pragma omp parallel for schedule(dynamic, 1) num_threads(static_cast <int>(threads()))
  for (long long i = 0; i < ranges; ++i) {
    if (failed.load(std::memory_order_relaxed)) continue;
    try {
      std::size_t begin = static_cast<std::size_t>(i) * grain;
      body(context, begin, count - begin < grain ? count : begin + grain);
    } catch (...) {
#pragma omp critical(bigints_task_failure)
      if (!failure) failure = std::current_exception();
      failed.store(true, std::memory_order_relaxed);
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace bigints::magnitude::tasks
