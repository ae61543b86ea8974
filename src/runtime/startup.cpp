// Start-up and the fatal-signal handler.
//
// One handler serves SIGINT, SIGSEGV, SIGABRT, SIGFPE and SIGILL. It runs on
// an alternate stack, so a stack that overflowed can still be reported, and
// uses async-signal-safe calls only for its output: the chain is captured and
// formatted in static storage and written with write(2). It then restores the
// default action and raises the signal again, so the process ends by it and
// its parent sees which signal it was.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/runtime/chain.h"
#include "src/runtime/runtime.h"

namespace runtime {

namespace {

int storedArgc = 0;
char** storedArgv = nullptr;
char** storedEnvironment = nullptr;

// Room for the unwinder and for libbacktrace reading the debug information.
alignas(16) char signalStack[1 << 19];

detail::CallChain signalChain;
char signalText[1 << 16];
volatile sig_atomic_t handlingSignal = 0;

const char* signalMessage(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT: Interrupted by Ctrl-C.\n";
    case SIGSEGV: return "SIGSEGV: Illegal storage access. (Attempt to read from nil?)\n";
    case SIGABRT: return "SIGABRT: Abnormal termination.\n";
    case SIGFPE: return "SIGFPE: Arithmetic error.\n";
    case SIGILL: return "SIGILL: Illegal operation.\n";
    default: return "unexpected signal\n";
  }
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void onFatalSignal(int signal) {
  // A fault inside the report itself goes straight to the default action.
  if (!handlingSignal) {
    handlingSignal = 1;
    int savedErrno = errno;
    detail::captureChain(signalChain);
    detail::TextBuffer out{signalText, sizeof signalText};
    detail::appendChain(out, signalChain, /*withHeader=*/true);
    out.append(signalMessage(signal));
    writeAll(STDERR_FILENO, out.data, out.size);
    errno = savedErrno;
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

constexpr int kFatalSignals[] = {SIGINT, SIGSEGV, SIGABRT, SIGFPE, SIGILL};

void installFatalSignalHandler() {
  stack_t stack{};
  stack.ss_sp = signalStack;
  stack.ss_size = sizeof signalStack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_ONSTACK;
  // While one report is written, the other fatal signals wait.
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

void startUp(int argc, char** argv) {
  storedArgc = argc;
  storedArgv = argv;
  storedEnvironment = environ;
  ::signal(SIGPIPE, SIG_IGN);
  detail::prepareSymboliser();
  installFatalSignalHandler();
}

}  // namespace runtime
