// Tasks for the cores: the one place where the library's algorithms meet
// the task engine the build was configured with (oneTBB, or OpenMP for
// comparison), or none, in which case every call runs its work in the
// calling thread, in order.
//
// Work is cut into tasks only where an algorithm asks for it, above its
// own threshold (thresholds.h); below them nothing here is called. The
// tasks of one call must be independent of each other: they may run in any
// order, on any thread, at once. An exception thrown by a task (the library
// throws only std::bad_alloc from them) stops the tasks not yet begun and
// reaches the caller of forRange or forEach, once the tasks that had begun
// have ended, so that the caller's objects are still there to be released.
// Calls nest: a task may cut its own work into tasks.
#ifndef BIGINTS_MAGNITUDE_TASKS_H
#define BIGINTS_MAGNITUDE_TASKS_H

#include <cstddef>
#include <type_traits>

namespace bigints::magnitude::tasks {

// The threads a parallel step may use: the process-wide setting of
// setMaxThreads, or 1 in a build without the task engine.
unsigned threads() noexcept;
// The setting itself (0 restores the default, the machine's hardware
// threads), and whether this build has a task engine.
void setLimit(unsigned n) noexcept;
unsigned limit() noexcept;
bool haveEngine() noexcept;

// Whether work of `size`, of which `least` is the threshold, is to be cut
// into tasks now.
inline bool worthCutting(std::size_t size, std::size_t least) noexcept {
  return size >= least && threads() > 1;
}

// body(context, begin, end) for ranges that tile [0, count), each of at
// most `grain` indices (grain >= 1).
using RangeBody = void (*)(void* context, std::size_t begin, std::size_t end);
void runRanges(std::size_t count, std::size_t grain, RangeBody body, void* context);

// f(begin, end) over ranges of at most grain that tile [0, count).
template <class F>
void forRange(std::size_t count, std::size_t grain, F&& f) {
  using Body = std::remove_reference_t<F>;
  runRanges(
      count, grain,
      [](void* context, std::size_t begin, std::size_t end) {
        (*static_cast<Body*>(context))(begin, end);
      },
      const_cast<void*>(static_cast<const void*>(&f)));
}

// f(i) for every i < count, each a task.
template <class F>
void forEach(std::size_t count, F&& f) {
  forRange(count, 1, [&f](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) f(i);
  });
}

}  // namespace bigints::magnitude::tasks

#endif  // BIGINTS_MAGNITUDE_TASKS_H
