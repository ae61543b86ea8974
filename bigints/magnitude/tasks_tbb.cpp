// The task engine on oneTBB. Each thread that calls into the library runs
// the library's tasks in an arena of its own, whose concurrency is the cap
// of setMaxThreads: so a caller never waits for a place in another's
// arena, a program's own use of oneTBB keeps its settings, and the
// library's tasks keep the cap. The arenas share oneTBB's one pool of
// worker threads, one fewer than the cores the process may run on: when
// several threads of a program multiply at once, the pool is divided
// among them instead of each bringing as many threads again.
//
// A thread's arena is made when it is first needed and made again when
// the cap changes; it ends with the thread.
//
// oneTBB starts its worker threads when they are first asked for, some of
// them from its other workers outside any task, and that start allocates
// (the new thread's affinity mask). An allocation failing there has no
// caller to reach: the engine ends the process. Once started, the workers
// stay; an allocation that fails in one of the library's tasks reaches the
// caller as std::bad_alloc.
//
// oneTBB's library is not built for ThreadSanitizer, which so cannot see
// that a task begins after the call that made it and ends before the call
// returns. Under the sanitizer, those two orders are told to it here, and
// nothing more: tasks of one call stay unordered among themselves, so a
// race between them is still found.
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <optional>

#include "bigints/magnitude/tasks.h"

#if defined(__SANITIZE_THREAD__)
#define BIGINTS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BIGINTS_TSAN 1
#endif
#endif

#ifdef BIGINTS_TSAN
extern "C" void __tsan_acquire(void* address);  // NOLINT(bugprone-reserved-identifier)
extern "C" void __tsan_release(void* address);  // NOLINT(bugprone-reserved-identifier)
#endif

namespace bigints::magnitude::tasks {

namespace {

// The orders of one call for ThreadSanitizer: the caller's work before the
// tasks, the tasks' before the caller's after them.
struct CallOrder {
#ifdef BIGINTS_TSAN
  char start = 0;
  char end = 0;
  void beforeTasks() { __tsan_release(&start); }
  void taskBegins() { __tsan_acquire(&start); }
  void taskEnds() { __tsan_release(&end); }
  void afterTasks() { __tsan_acquire(&end); }
#else
  void beforeTasks() {}
  void taskBegins() {}
  void taskEnds() {}
  void afterTasks() {}
#endif
};

// The calling thread's arena for the cap n.
oneapi::tbb::task_arena& arenaFor(unsigned n) {
  thread_local std::optional<oneapi::tbb::task_arena> arena;
  thread_local unsigned arenaThreads = 0;
  if (!arena || arenaThreads != n) {
    // More than the cores the process may run on would only make oneTBB
    // warn that it cannot have them.
    int cores = std::max(1, oneapi::tbb::info::default_concurrency());
    arena.emplace(std::min(static_cast<int>(n), cores));
    arenaThreads = n;
  }
  return *arena;
}

// Whether the thread is running the library's work in one of its arenas:
// the caller inside its arena's execute, or any thread inside a task. A
// thread that oneTBB has met keeps a slot in an arena of its own between
// calls, so oneTBB's slot index cannot tell it, and a call made there
// would run on all the cores, whatever the cap.
thread_local bool inLibraryArena = false;

class InLibraryArena {
 public:
  InLibraryArena() : before_(inLibraryArena) { inLibraryArena = true; }
  InLibraryArena(const InLibraryArena&) = delete;
  InLibraryArena& operator=(const InLibraryArena&) = delete;
  ~InLibraryArena() { inLibraryArena = before_; }

 private:
  bool before_;
};

}  // namespace

bool haveEngine() noexcept { return true; }

void runRanges(std::size_t count, std::size_t grain, RangeBody body, void* context) {
  CallOrder order;
  auto loop = [&] {
    InLibraryArena caller;
    order.beforeTasks();
    try {
      oneapi::tbb::parallel_for(
          oneapi::tbb::blocked_range<std::size_t>(0, count, grain),
          [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
            InLibraryArena task;
            order.taskBegins();
            try {
              body(context, range.begin(), range.end());
            } catch (...) {
              order.taskEnds();  // the exception's object, made here, is the caller's now
              throw;
            }
            order.taskEnds();
          },
          oneapi::tbb::simple_partitioner());
    } catch (...) {
      order.afterTasks();
      throw;
    }
    order.afterTasks();
  };
  // A task that cuts its own work is in the library's arena already: it
  // goes on there. Anywhere else, a program's own arena among them, the
  // work goes to the calling thread's arena, of the cap's concurrency.
  if (inLibraryArena) {
    loop();
    return;
  }
  arenaFor(threads()).execute(loop);
}

}  // namespace bigints::magnitude::tasks
