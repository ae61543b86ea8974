// The build without a task engine: every range runs in the calling thread,
// in order.
#include "bigints/magnitude/tasks.h"

namespace bigints::magnitude::tasks {

bool haveEngine() noexcept { return false; }

void runRanges(std::size_t count, std::size_t grain, RangeBody body, void* context) {
  for (std::size_t begin = 0; begin < count; begin += grain) {
    body(context, begin, count - begin < grain ? count : begin + grain);
  }
}

}  // namespace bigints::magnitude::tasks
