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
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <optional>

#include "bigints/magnitude/tasks.h"

namespace bigints::tasks {

namespace {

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

}  // namespace

bool haveEngine() noexcept { return true; }

void runRanges(std::size_t count, std::size_t grain, RangeBody body, void* context) {
  auto loop = [&] {
    oneapi::tbb::parallel_for(
        oneapi::tbb::blocked_range<std::size_t>(0, count, grain),
        [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
          body(context, range.begin(), range.end());
        },
        oneapi::tbb::simple_partitioner());
  };
  // A task that cuts its own work is in an arena already: it goes on
  // there.
  if (oneapi::tbb::this_task_arena::current_thread_index() !=
      oneapi::tbb::task_arena::not_initialized) {
    loop();
    return;
  }
  arenaFor(threads()).execute(loop);
}

}  // namespace bigints::tasks
