// Standard output for the example programs: a result that cannot be written
// is a failure, which the program reports, while a reader that stopped
// reading early (a closed pipe, as in `factorial 100000 | head -c 10`) is
// not.
#ifndef EXAMPLES_FINISH_OUTPUT_H
#define EXAMPLES_FINISH_OUTPUT_H

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

namespace examples {

// Call first in main: a write to a pipe whose reader has gone then fails
// with EPIPE instead of ending the program with SIGPIPE.
inline void ignoreClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

// Call last in main, and return what it returns: 0 when everything written
// to std::cout reached its destination or a closed pipe; else, after one
// line on standard error naming the error, 1.
// errno is the one the failed write left, also when that write came before
// this flush (a stream stops writing at its first failure).
inline int finishOutput(const char* program) {
  std::cout.flush();
  int error = errno;
  if (std::cout.good() || error == EPIPE) return 0;
  std::cerr << program << ": cannot write to standard output: "
            << (error != 0 ? std::strerror(error) : "write error") << '\n';
  return 1;
}

}  // namespace examples

#endif  // EXAMPLES_FINISH_OUTPUT_H
