// The process-wide cap on the library's threads. The engine reads it at
// every parallel step; a change takes effect from the next step on.
#include <atomic>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

#include "bigints/magnitude/tasks.h"

namespace bigints::magnitude::tasks {

namespace {

// The hardware threads the process may run on: on Linux the CPUs of its
// affinity mask, as the engine's own pool counts them, so that a program
// pinned to one core does not cut its products into tasks for cores it
// cannot use. Counted once, at the first long operation.
unsigned countHardwareThreads() noexcept {
#if defined(__linux__)
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
    int n = CPU_COUNT(&cpus);
    if (n > 0) return static_cast<unsigned>(n);
  }
#endif
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

unsigned hardwareThreads() noexcept {
  static const unsigned n = countHardwareThreads();
  return n;
}

std::atomic<unsigned> setting{0};  // 0: the default

}  // namespace

void setLimit(unsigned n) noexcept { setting.store(n, std::memory_order_relaxed); }

unsigned limit() noexcept {
  unsigned n = setting.load(std::memory_order_relaxed);
  return n == 0 ? hardwareThreads() : n;
}

unsigned threads() noexcept { return haveEngine() ? limit() : 1; }

}  // namespace bigints::magnitude::tasks
