// The call chain of the failure report: capture with the toolchain's unwinder,
// symbolisation with libbacktrace, and the text of the report lines.
//
// Everything here is usable from a signal handler: capture and formatting
// touch only static storage, and libbacktrace reads the debug information
// through mmap rather than malloc (its state is created at start-up).
#ifndef BIGINTS_RUNTIME_CHAIN_H
#define BIGINTS_RUNTIME_CHAIN_H

#include <cstddef>
#include <cstdint>

namespace runtime::detail {

// The program counters of one chain, innermost first. A chain deeper than
// kInner + kOuter keeps its kInner innermost and kOuter outermost frames and
// counts the rest, which is all the report prints of a long chain.
struct CallChain {
  static constexpr std::size_t kInner = 256;
  static constexpr std::size_t kOuter = 64;
  uintptr_t inner[kInner];
  uintptr_t outer[kOuter];  // ring of the outermost frames seen so far
  std::size_t total = 0;
};

void captureChain(CallChain& chain) noexcept;

// Text accumulated in caller-owned storage; what does not fit is dropped.
struct TextBuffer {
  char* data;
  std::size_t capacity;
  std::size_t size = 0;

  void append(const char* text, std::size_t length) noexcept;
  void append(const char* text) noexcept;
  void appendDecimal(uint64_t value) noexcept;
};

// Appends one line per call of the chain, oldest first, in the report's line
// format, leaving out the frames of the C library, the C++ runtime and the
// reporting machinery. With more than 128 lines only the 31 oldest and the 96
// most recent are written, with the count of the others between them. With
// withHeader the lines follow "Traceback (most recent call last)"; a chain
// with no line left is "No stack traceback available".
void appendChain(TextBuffer& out, const CallChain& chain, bool withHeader) noexcept;

// The name of a procedure as its source spells it, without scope, parameters
// or template arguments; operators are written as their symbols. Accepts
// mangled and plain names.
void appendPlainName(TextBuffer& out, const char* name) noexcept;

// Creates the symboliser's state; called once at start-up.
void prepareSymboliser() noexcept;

}  // namespace runtime::detail

#endif  // BIGINTS_RUNTIME_CHAIN_H
