// The task engine on oneTBB. The library's tasks run in an arena of its
// own, whose concurrency is the cap of setMaxThreads, so that a program's
// own use of oneTBB keeps its settings and the library's tasks keep the
// cap. Every caller thread enters the same arena: when several threads of
// a program multiply at once, their tasks share the arena's threads
// instead of each bringing as many again, and a caller that finds every
// slot of the arena taken waits while the arena's threads run its work.
//
// The arena is made when first needed and made again when the cap
// changes; a thread that is inside the old one keeps it until its call
// returns (a shared pointer holds it).
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <memory>
#include <mutex>

#include "bigints/magnitude/tasks.h"

namespace bigints::tasks {

namespace {

struct Arena {
  unsigned threads = 0;
  std::shared_ptr<oneapi::tbb::task_arena> arena;
};

std::mutex arenaMutex;
Arena current;  // guarded by arenaMutex

// The arena for n threads.
std::shared_ptr<oneapi::tbb::task_arena> arenaFor(unsigned n) {
  std::lock_guard<std::mutex> lock(arenaMutex);
  if (current.threads != n || !current.arena) {
    current.arena = std::make_shared<oneapi::tbb::task_arena>(static_cast<int>(n));
    current.threads = n;
  }
  return current.arena;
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
  // A task that cuts its own work is in the arena already, and execute
  // then runs the loop where it is.
  arenaFor(threads())->execute(loop);
}

}  // namespace bigints::tasks
