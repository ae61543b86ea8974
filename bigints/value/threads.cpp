// The process-wide cap on the threads of the long operations.
#include "bigints/bigints.h"
#include "bigints/magnitude/tasks.h"

namespace bigints {

void setMaxThreads(unsigned n) noexcept { magnitude::tasks::setLimit(n); }

unsigned maxThreads() noexcept { return magnitude::tasks::threads(); }

}  // namespace bigints
