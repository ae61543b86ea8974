// Standard output, the CPU clock and the text form of a double.
//
// A line that cannot be written is a lost result, and the run fails: one
// line on standard error names the error, and the exit status is 1. A reader
// that went away (EPIPE; SIGPIPE is ignored at start-up) is no failure: it
// stopped reading early on purpose, so the run goes on and ends as usual.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/runtime/runtime.h"

namespace runtime {

namespace {

[[noreturn]] void reportLostOutput(int error) noexcept {
  static const char kPrefix[] = "Error: cannot write to standard output: ";
  const char* reason = error != 0 ? std::strerror(error) : "write error";
  std::fwrite(kPrefix, 1, sizeof kPrefix - 1, stderr);
  std::fwrite(reason, 1, std::strlen(reason), stderr);
  std::fwrite("\n", 1, 1, stderr);
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace

void echoBinSafe(std::initializer_list<std::string_view> texts) {
  flockfile(stdout);
  errno = 0;
  for (std::string_view text : texts) std::fwrite(text.data(), text.size(), 1, stdout);
  std::fwrite("\n", 1, 1, stdout);
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  int error = errno;
  if (failed) clearerr(stdout);
  funlockfile(stdout);
  if (failed && error != EPIPE) reportLostOutput(error);
}

double cpuTime() {
  // A failed read leaves the zero fill, so the reading is 0 seconds.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_nsec) / 1e9 + static_cast<double>(now.tv_sec);
}

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string toString(double x) {
  char buffer[65];
  int n = std::snprintf(buffer, sizeof buffer, "%.16g", x);
  if (n <= 0) return "nan";
  if (n >= static_cast<int>(sizeof buffer)) n = sizeof buffer - 1;
  // A locale with a decimal comma would write ','; the text is always '.'.
  bool fractionOrWord = false;
  for (int i = 0; i < n; ++i) {
    if (buffer[i] == ',') buffer[i] = '.';
    if (buffer[i] == '.' || isLetter(buffer[i])) fractionOrWord = true;
  }
  std::string text(buffer, static_cast<std::size_t>(n));
  if (!fractionOrWord) text += ".0";
  switch (buffer[n - 1]) {
    case 'n':
    case 'N':
    case 'D':
    case 'd':
    case ')': return "nan";  // every not-a-number spelling, "-nan" and "nan(...)" included
    case 'F': return buffer[0] == '-' ? "-inf" : "inf";
    default: return text;
  }
}

}  // namespace runtime
