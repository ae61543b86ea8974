// The iteration polynomial, the factor search and the reading of its result.
//
// Tests that check how many iterations a search takes compile this file into
// their own executable with FACTORBENCH_COUNT_ITERATIONS defined, and provide
// the counter; the programs' build has no counting at all.
#include "src/factorbench/pollard_rho.h"

#include <cstdint>
#include <utility>

#include "src/runtime/runtime.h"

namespace factorbench {

// The procedures of the search stay out of line in every build: the failure
// report takes the active calls from the debug information, and where the
// optimiser inlines a procedure and merges its code with that of another
// call, the merged code belongs to neither and the procedure's frame is lost.

[[gnu::noinline]] const bigints::BigInt& get(const Option& o) {
  if (isNone(o)) throw bigints::UnpackDefect("Can't obtain a value from a `none`");
  return o.value;
}

#ifdef FACTORBENCH_COUNT_ITERATIONS
extern int64_t searchIterations;
#define FACTORBENCH_ON_ITERATION ++searchIterations
#else
#define FACTORBENCH_ON_ITERATION
#endif

using bigints::BigInt;
using bigints::initBigInt;

[[gnu::noinline]] BigInt g(const BigInt& x, const BigInt& n) {
  runtime::CallDepthGuard guard;
  BigInt p = x * x;
  BigInt c = initBigInt(int64_t{1});
  BigInt s = p + c;
  return bigints::mod(s, n);
}

[[gnu::noinline]] Option pollardRho(const BigInt& n) {
  runtime::CallDepthGuard guard;
  // For n = 1 and n = -1 every x and y is 0 and every gcd is 1: the loop
  // would never end.
  if (bigints::abs(n) == initBigInt(int64_t{1})) return none();
  BigInt x = initBigInt(int64_t{2});
  BigInt y = x;
  BigInt d = initBigInt(int64_t{1});
  while (d == initBigInt(int64_t{1})) {
    FACTORBENCH_ON_ITERATION;
    x = g(x, n);
    y = g(g(y, n), n);
    d = bigints::gcd(bigints::abs(x - y), n);
  }
  // The gcd is never negative: for a negative n the trivial factor is |n|.
  if (d == bigints::abs(n)) return none();
  return some(std::move(d));
}

}  // namespace factorbench
