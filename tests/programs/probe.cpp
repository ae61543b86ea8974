// A test-only program that ends the way its argument names: a defect of each
// kind raised inside the library, each handled signal, exhausted memory,
// runaway nesting, and chains long enough for the report to leave calls out.
// The tests run it as a process and read its standard error and status.
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "bigints/bigints.h"
#include "src/factorbench/option.h"
#include "src/factorbench/pollard_rho.h"
#include "src/runtime/defect_report.h"
#include "src/runtime/runtime.h"

namespace {

using bigints::BigInt;
using bigints::initBigInt;

// Each case sits in a procedure of its own, so the report shows one known
// call between main and the library.
[[gnu::noinline]] void textInBase37() { bigints::toString(initBigInt(int64_t{5}), 37); }
[[gnu::noinline]] void remainderByZero() { bigints::mod(initBigInt(int64_t{5}), bigints::zero); }
[[gnu::noinline]] void shiftByMinusOne() { bigints::shl(bigints::one, -1); }
// The library checks no signed machine arithmetic that normalised operands
// can overflow, so its raiser is called directly.
[[gnu::noinline]] void overflow() { bigints::raiseOverflowDefect(); }
[[gnu::noinline]] void subtractFromUnnormalised() {
  BigInt unnormalised(bigints::LimbVector(5, 0), false);  // 5 with a zero limb on top
  BigInt difference = unnormalised - initBigInt(int64_t{7});
}
[[gnu::noinline]] void unpackNone() { factorbench::get(factorbench::none()); }
[[gnu::noinline]] void searchZero() { factorbench::pollardRho(initBigInt(int64_t{0})); }
[[gnu::noinline]] void parseMalformed() { initBigInt("12x"); }
[[gnu::noinline]] void shiftBeyondMemory() { bigints::shl(bigints::one, int64_t{1} << 62); }

[[gnu::noinline]] int nullTarget() {
  int* volatile pointer = nullptr;
  return *pointer;
}

// Unguarded: only the stack's end stops it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
[[gnu::noinline]] int recurseWithoutLimit(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return recurseWithoutLimit(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

// Guarded like the programs' procedures; raises at the bottom when asked.
[[gnu::noinline]] int nest(int depth, int bottom) {
  runtime::CallDepthGuard guard;
  if (depth == bottom) {
    bigints::mod(bigints::one, bigints::zero);
    return 0;
  }
  return nest(depth + 1, bottom) + 1;
}

// The result is printed so that the call stays a call, not a tail jump.
// Kept out of line like the cases above: once inlined into main, the
// optimiser may merge the tails of several cases, and the merged call then
// belongs to no case in the debug information.
[[gnu::noinline]] void raiseSigint() { std::printf("%d\n", raise(SIGINT)); }
[[gnu::noinline]] void raiseSigsegv() { std::printf("%d\n", raise(SIGSEGV)); }
[[gnu::noinline]] void raiseSigabrt() { std::printf("%d\n", raise(SIGABRT)); }
[[gnu::noinline]] void raiseSigfpe() { std::printf("%d\n", raise(SIGFPE)); }
[[gnu::noinline]] void raiseSigill() { std::printf("%d\n", raise(SIGILL)); }
[[gnu::noinline]] void readThroughNull() { std::printf("%d\n", nullTarget()); }
[[gnu::noinline]] void overflowTheStack() { std::printf("%d\n", recurseWithoutLimit(0)); }
// The callers print what nest returns, so that they stay in the chain rather
// than handing their frame over in a tail call.
[[gnu::noinline]] void nestWithoutEnd() { std::printf("%d\n", nest(1, 1 << 30)); }
// 200 nested calls between the caller and the library's raise: main,
// nestAndRaise, 200 nests and the library's frames, more than a report lists.
[[gnu::noinline]] void nestAndRaise() { std::printf("%d\n", nest(1, 200)); }
// 125 nests: with main, nestFully and mod, the 128 calls a report lists in
// full.
[[gnu::noinline]] void nestFully() { std::printf("%d\n", nest(1, 125)); }

struct Case {
  const char* name;
  void (*run)();
};

const Case kCases[] = {
    {"index", textInBase37},
    {"divbyzero", remainderByZero},
    {"range", shiftByMinusOne},
    {"overflow", overflow},
    {"assertion", subtractFromUnnormalised},
    {"unpack", unpackNone},
    {"search-zero", searchZero},
    {"invalid-argument", parseMalformed},
    {"out-of-memory", shiftBeyondMemory},
    {"sigint", raiseSigint},
    {"sigsegv", raiseSigsegv},
    {"sigabrt", raiseSigabrt},
    {"sigfpe", raiseSigfpe},
    {"sigill", raiseSigill},
    {"null-read", readThroughNull},
    {"stack-overflow", overflowTheStack},
    {"nesting-limit", nestWithoutEnd},
    {"long-chain", nestAndRaise},
    {"full-chain", nestFully},
};

}  // namespace

int main(int argc, char** argv) {
  runtime::startUp(argc, argv);
  runtime::installDefectReporting();
  try {
    std::string_view chosen = argc > 1 ? argv[1] : "";
    for (const Case& c : kCases) {
      if (chosen == c.name) c.run();
    }
    std::fprintf(stderr, "probe: no case named \"%s\"\n", argv[argc > 1 ? 1 : 0]);
    return 2;
  } catch (const bigints::Defect& defect) {
    runtime::reportUnhandled(defect.what(), defect.kind());
  } catch (...) {
    runtime::reportCurrentException();
  }
}
