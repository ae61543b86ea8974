// Internal to the runtime: the state behind systemCanBack.
#ifndef BIGINTS_RUNTIME_MEMORY_H
#define BIGINTS_RUNTIME_MEMORY_H

namespace runtime::detail {

// Finds the process's memory cgroup once, at start-up, so that a large
// request later reads two small files and parses nothing else.
void prepareMemoryCheck() noexcept;

}  // namespace runtime::detail

#endif  // BIGINTS_RUNTIME_MEMORY_H
