// The process-wide cap on the library's threads. The engine reads it at
// every parallel step; a change takes effect from the next step on.
#include <atomic>
#include <thread>

#include "bigints/magnitude/tasks.h"

namespace bigints::magnitude::tasks {

namespace {

unsigned hardwareThreads() noexcept {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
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
