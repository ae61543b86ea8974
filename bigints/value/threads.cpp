// The process-wide cap on the threads of the long operations.
#include "bigints/bigints.h"
#include "bigints/magnitude/tasks.h"

namespace bigints {

void setMaxThreads(unsigned n) noexcept { tasks::setLimit(n); }

unsigned maxThreads() noexcept { return tasks::threads(); }

}  // namespace bigints
