// Child processes for the programs' tests: fork, set up descriptors 1 and 2,
// exec, wait. Standard error and a captured standard output go to unlinked
// temporary files, so a child that writes a lot never blocks on a pipe.
#include "tests/programs/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace programs_test {

namespace {

// The caller owns the returned descriptor; readAll closes it.
int temporaryFile() {
  char name[] = "/tmp/programs-test-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // The open descriptor keeps the data reachable after the name is gone, and the system frees the
  // storage once the last copy closes.
  unlink(name);
  return fd;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[65536];
  // The child wrote through a duplicate that shares this file offset, so without the rewind
  // reading would start after its output.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Runs in the child between fork and exec.
void prepareOutput(Output output, int outFile, int pipeWriteEnd) {
  switch (output) {
    case Output::kCaptured: dup2(outFile, STDOUT_FILENO); break;
    case Output::kClosed: close(STDOUT_FILENO); break;
    case Output::kFullDevice: {
      int full = open("/dev/full", O_WRONLY);
      dup2(full, STDOUT_FILENO);
      break;
    }
    case Output::kBrokenPipe: dup2(pipeWriteEnd, STDOUT_FILENO); break;
  }
}

}  // namespace

Outcome runProgram(const std::string& path, const std::vector<std::string>& arguments,
                   Output output, std::size_t addressSpace) {
  // Created in every mode; unless the output is kCaptured nothing is directed here, and
  // outcome.out stays empty.
  int outFile = temporaryFile();
  int errFile = temporaryFile();
  int pipeEnds[2] = {-1, -1};
  if (output == Output::kBrokenPipe) {
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    // Closed before the fork, so the child inherits no reading end that would keep the pipe alive.
    close(pipeEnds[0]);  // no reader, ever
  }
  // The pointers borrow from path and arguments, which outlive the exec. execv needs the closing
  // null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    prepareOutput(output, outFile, pipeEnds[1]);
    dup2(errFile, STDERR_FILENO);
    // Set in the child alone, so the tests keep their own limit; it survives the exec and binds
    // the loader too.
    if (addressSpace != 0) {
      rlimit limit{addressSpace, addressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(path.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream flushing copied from
    // the test process.
    _exit(127);
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  int status = 0;
  // Repeats a wait interrupted by a signal. The files are read only after the child has ended.
  while (waitpid(child, &status, 0) < 0) {
  }
  Outcome outcome;
  outcome.out = readAll(outFile);
  outcome.err = readAll(errFile);
  // Only one branch applies, and the other field keeps its default: exit 0 gives exitStatus 0 and
  // signal 0, a kill by SIGSEGV gives -1 and 11.
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// "a\nb" gives "a", "b" and the marker; "a\n\n" gives "a" and an empty line; an empty text gives
// no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      lines.push_back("<no line feed>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace programs_test
