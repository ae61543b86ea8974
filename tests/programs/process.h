// Runs a program as a child process with a chosen standard output and
// collects what it wrote and how it ended.
#ifndef TESTS_PROGRAMS_PROCESS_H
#define TESTS_PROGRAMS_PROCESS_H

#include <cstddef>
#include <string>
#include <vector>

namespace programs_test {

enum class Output {
  kCaptured,    // a file the test reads afterwards
  kClosed,      // descriptor 1 closed
  kFullDevice,  // /dev/full: every write fails with ENOSPC
  kBrokenPipe,  // a pipe whose reading end is already closed
};

struct Outcome {
  std::string out;
  std::string err;
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;       // the terminating signal, 0 after an exit
};

// addressSpace, when not 0, is the child's limit of address space in bytes
// (RLIMIT_AS).
Outcome runProgram(const std::string& path, const std::vector<std::string>& arguments,
                   Output output = Output::kCaptured, std::size_t addressSpace = 0);

// The lines of a text, each without its line feed; a missing final line feed
// is reported as a last line "<no line feed>".
std::vector<std::string> linesOf(const std::string& text);

}  // namespace programs_test

#endif  // TESTS_PROGRAMS_PROCESS_H
