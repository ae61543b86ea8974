// Standard output, the CPU clock and the text form of a double.
//
// Output errors are ignored on purpose: the programs' results go to standard
// output, and a reader that went away or a full device must not turn a
// finished run into a failure (SIGPIPE is ignored at start-up for the same
// reason).
#include <time.h>

#include <cstdio>

#include "src/runtime/runtime.h"

namespace runtime {

void echoBinSafe(std::initializer_list<std::string_view> texts) {
  flockfile(stdout);
  for (std::string_view text : texts) std::fwrite(text.data(), text.size(), 1, stdout);
  std::fwrite("\n", 1, 1, stdout);
  std::fflush(stdout);
  funlockfile(stdout);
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
