// The process's memory as the benchmarks that measure it read it, in KiB:
// the resident set now (VmRSS of /proc/self/status; -1 where there is
// none) and its peak so far (getrusage's ru_maxrss). Linux only, as the
// benchmarks that include it.
#ifndef BIGINTS_BENCH_RESIDENT_MEMORY_H
#define BIGINTS_BENCH_RESIDENT_MEMORY_H

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

inline long residentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

inline long peakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace bench

#endif  // BIGINTS_BENCH_RESIDENT_MEMORY_H
