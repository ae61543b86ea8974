// The number theory under failed allocations: each function is run with
// the k-th allocation failing, for k = 1, 2, ... until a run completes.
// Every failed run must throw std::bad_alloc and leave the operands as they
// were; the completed run must give the result of a run without failures,
// which shows that the thread's cache of blocks stayed consistent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace {

// The allocation that fails, counted down from the arming; 0 is disarmed.
thread_local long allocationsUntilFailure = 0;

}  // namespace

// g++ cannot see that these deletes free what the new above allocated.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using bigints::BigInt;
using bigints::oracle::Snapshot;
using namespace bigints::literals;

// The failure points tried: every one of the first 64 allocations, then
// steps of a sixteenth, which keeps the runs of the longer functions few.
long nextFailurePoint(long k) { return k < 64 ? k + 1 : k + k / 16; }

// The result of f as text, whatever its type.
std::string text(const BigInt& x) { return bigints::toString(x, 16); }
std::string text(const std::optional<BigInt>& x) { return x ? text(*x) : "none"; }
std::string text(const bigints::ExtendedGcd& r) {
  return text(r.g) + " " + text(r.s) + " " + text(r.t);
}
std::string text(const bigints::RootRemainder& r) { return text(r.root) + " " + text(r.remainder); }
std::string text(const bigints::FactorRemoval& r) {
  return text(r.quotient) + " " + std::to_string(r.multiplicity);
}
std::string text(bool b) { return b ? "true" : "false"; }
std::string text(int i) { return std::to_string(i); }

template <class F>
void expectSafeUnderFailures(const char* name, const std::vector<const BigInt*>& operands, F f) {
  std::string expected = text(f());
  std::vector<Snapshot> before;
  for (const BigInt* x : operands) before.emplace_back(*x);
  for (long k = 1;; k = nextFailurePoint(k)) {
    allocationsUntilFailure = k;
    try {
      std::string got = text(f());
      allocationsUntilFailure = 0;
      EXPECT_EQ(got, expected) << name << " after failing allocation " << k - 1 << " and before";
      EXPECT_GT(k, 1) << name << " allocated nothing: the test shows nothing";
      return;
    } catch (const std::bad_alloc&) {
      allocationsUntilFailure = 0;
    }
    for (std::size_t i = 0; i < operands.size(); ++i) {
      EXPECT_TRUE(before[i].matches(*operands[i])) << name << ": operand " << i << " changed";
    }
  }
}

TEST(NumberTheoryUnderFailedAllocations, OperandsKeepTheirValues) {
  bigints::oracle::ValueGenerator gen(0xa110c);
  BigInt a = gen.magnitude(24), b = gen.magnitude(21) | 1, c = -gen.magnitude(18);
  BigInt product = a * b;
  expectSafeUnderFailures("gcdExt", {&a, &b}, [&] { return bigints::gcdExt(a, c); });
  expectSafeUnderFailures("invMod", {&a, &b}, [&] { return bigints::invMod(a, b); });
  // The symbol works in one scratch block, on the heap only past a few
  // hundred limbs.
  BigInt longA = gen.magnitude(300), longOdd = gen.magnitude(290) | 1;
  expectSafeUnderFailures("jacobi", {&longA, &longOdd},
                          [&] { return bigints::jacobi(longA, longOdd); });
  expectSafeUnderFailures("divExact", {&product, &b},
                          [&] { return bigints::divExact(product, b); });
  expectSafeUnderFailures("ceilMod", {&a, &c}, [&] { return bigints::ceilMod(a, c); });
  expectSafeUnderFailures("removeFactor", {&product},
                          [&] { return bigints::removeFactor(product * product, b); });
  expectSafeUnderFailures("sqrtRem", {&product}, [&] { return bigints::sqrtRem(product); });
  // A root past the stack buffer: its buffer and its long divisions allocate.
  BigInt longValue = gen.magnitude(600);
  expectSafeUnderFailures("isqrt", {&longValue}, [&] { return bigints::isqrt(longValue); });
  expectSafeUnderFailures("root", {&product}, [&] { return bigints::root(product, 7); });
  expectSafeUnderFailures("rootRem", {&product}, [&] { return bigints::rootRem(-product, 3); });
  expectSafeUnderFailures("isPerfectPower", {&product},
                          [&] { return bigints::isPerfectPower(product * product * product); });
  expectSafeUnderFailures("nextPrime", {&a}, [&] { return bigints::nextPrime(a); });
  expectSafeUnderFailures("modSqrt", {&a},
                          [&] { return bigints::modSqrt(a, (1_big << 1279) - 1); });
  expectSafeUnderFailures("factorial", {}, [] { return bigints::factorial(2000); });
  expectSafeUnderFailures("binomial", {}, [] { return bigints::binomial(3000, 1234); });
  expectSafeUnderFailures("binomial", {}, [] { return bigints::binomial(3000, 40); });
  expectSafeUnderFailures("binomial", {}, [] { return bigints::binomial(100000, 300); });
  expectSafeUnderFailures("fibonacci", {}, [] { return bigints::fibonacci(20000); });
  expectSafeUnderFailures("fibonacci", {}, [] { return bigints::fibonacci(20001); });
  expectSafeUnderFailures("lucas", {}, [] { return bigints::lucas(20001); });
  expectSafeUnderFailures("lucas", {}, [] { return bigints::lucas(20000); });
  expectSafeUnderFailures("lucas", {}, [] { return bigints::lucas(92 << 8); });
}

TEST(NumberTheoryUnderFailedAllocations, TheHalfGcdPath) {
  bigints::oracle::ValueGenerator gen(0xa110d);
  // Past the half-gcd threshold of the lowered thresholds (12 limbs); in
  // the library's own build a long Lehmer path.
  BigInt a = gen.magnitude(60), b = gen.magnitude(60);
  expectSafeUnderFailures("gcdExt", {&a, &b}, [&] { return bigints::gcdExt(a, b); });
}

}  // namespace
