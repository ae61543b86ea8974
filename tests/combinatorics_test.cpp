// factorial, doubleFactorial, primorial, binomial, fibonacci and lucas
// against GMP (mpz_fac_ui, mpz_2fac_ui, mpz_primorial_ui, mpz_bin_uiui,
// mpz_fib_ui, mpz_lucnum_ui).
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace {

using bigints::BigInt;
using bigints::oracle::Mpz;

std::string text(const BigInt& a) { return Mpz(a).str(16); }

template <class Ours, class Theirs>
void expectSame(const char* name, uint64_t n, Ours ours, Theirs theirs) {
  Mpz expected;
  theirs(expected.get(), static_cast<unsigned long>(n));
  BigInt value = ours(n);
  EXPECT_EQ(text(value), expected.str(16)) << name << "(" << n << ")";
  EXPECT_TRUE(bigints::oracle::isNormalised(value)) << name << "(" << n << ")";
}

// Every small argument, then sizes up to where the long products take over.
const uint64_t kArguments[] = {0,   1,    2,   3,    4,    5,     6,     7,     8,     9,
                               10,  20,   31,  32,   33,   63,    64,    65,    100,   127,
                               128, 1000, 999, 4096, 4097, 10007, 30000, 65535, 65536, 100001};

TEST(Combinatorics, FactorialsAndPrimorials) {
  for (uint64_t n : kArguments) {
    expectSame("factorial", n, bigints::factorial, mpz_fac_ui);
    expectSame("doubleFactorial", n, bigints::doubleFactorial, mpz_2fac_ui);
    expectSame("primorial", n, bigints::primorial, mpz_primorial_ui);
  }
  for (uint64_t n = 0; n < 300; ++n) {
    expectSame("factorial", n, bigints::factorial, mpz_fac_ui);
    expectSame("doubleFactorial", n, bigints::doubleFactorial, mpz_2fac_ui);
    expectSame("primorial", n, bigints::primorial, mpz_primorial_ui);
  }
}

// Past the table of primes (2^17) the primes come from a sieve by segments
// of 2^15 odd numbers, starting at 3, 3 + 2^16, ...: arguments on both
// sides of segment starts, and a long run.
TEST(Combinatorics, PrimesPastTheTable) {
  for (uint64_t n :
       {uint64_t{131072}, uint64_t{131073}, uint64_t{131074}, uint64_t{131075}, uint64_t{131077},
        uint64_t{196610}, uint64_t{196611}, uint64_t{196613}, uint64_t{1000003}}) {
    expectSame("primorial", n, bigints::primorial, mpz_primorial_ui);
  }
  expectSame("factorial", 262147, bigints::factorial, mpz_fac_ui);
  expectSame("doubleFactorial", 262147, bigints::doubleFactorial, mpz_2fac_ui);
}

TEST(Combinatorics, FibonacciAndLucas) {
  for (uint64_t n = 0; n < 400; ++n) {
    expectSame("fibonacci", n, bigints::fibonacci, mpz_fib_ui);
    expectSame("lucas", n, bigints::lucas, mpz_lucnum_ui);
  }
  for (uint64_t n : kArguments) {
    expectSame("fibonacci", n, bigints::fibonacci, mpz_fib_ui);
    expectSame("lucas", n, bigints::lucas, mpz_lucnum_ui);
  }
  expectSame("fibonacci", 1000003, bigints::fibonacci, mpz_fib_ui);
}

// The doubling starts from the word table at the argument's leading bits
// and ends on a product for fibonacci, on squares for the even lucas
// numbers: the table's edges (F(93) and L(92) are the last that fit a
// word), leading bits just inside and outside it, odd parts on either side
// of it followed by many doublings, and all-ones arguments.
TEST(Combinatorics, FibonacciAndLucasDoublingShapes) {
  std::vector<uint64_t> arguments;
  for (uint64_t lead : {uint64_t{46}, uint64_t{47}, uint64_t{91}, uint64_t{92}, uint64_t{93},
                        uint64_t{94}, uint64_t{95}, uint64_t{185}, uint64_t{187}}) {
    for (int shift : {0, 1, 2, 7, 12}) {
      arguments.push_back(lead << shift);
      arguments.push_back((lead << shift) + 1);
    }
  }
  for (int bits : {8, 13, 17}) arguments.push_back((uint64_t{1} << bits) - 1);
  for (uint64_t n : arguments) {
    expectSame("fibonacci", n, bigints::fibonacci, mpz_fib_ui);
    expectSame("lucas", n, bigints::lucas, mpz_lucnum_ui);
  }
}

TEST(Combinatorics, Binomials) {
  for (uint64_t n = 0; n < 70; ++n) {
    for (uint64_t k = 0; k <= n + 2; ++k) {
      Mpz expected;
      mpz_bin_uiui(expected.get(), n, k);
      EXPECT_EQ(text(bigints::binomial(n, k)), expected.str(16)) << n << " choose " << k;
    }
  }
  // k on both sides of the running product's limit (128), where its
  // denominators' words fill, and of the short range's bound n/128; n on
  // both sides of the prime table's end (2^17) and of a word.
  for (uint64_t n : {uint64_t{1000}, uint64_t{10007}, uint64_t{100000}, uint64_t{131071},
                     uint64_t{131072}, uint64_t{300000}, uint64_t{4294967295}, uint64_t{4294967296},
                     uint64_t{1000000000000}, ~uint64_t{0}}) {
    for (uint64_t k : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{17}, uint64_t{64},
                       uint64_t{65}, uint64_t{100}, uint64_t{127}, uint64_t{128}, uint64_t{129},
                       uint64_t{1000}, n / 128 - 1, n / 128, n / 3, n / 2, n - 5, n - 1, n}) {
      if (std::min(k, n - k) > 1000 && n > 1000000) continue;
      Mpz expected;
      mpz_bin_uiui(expected.get(), n, k);
      EXPECT_EQ(text(bigints::binomial(n, k)), expected.str(16)) << n << " choose " << k;
    }
  }
}

TEST(Combinatorics, ArgumentsNoMemoryHoldsRaiseBadAlloc) {
  EXPECT_THROW((void)bigints::factorial(uint64_t{1} << 62), std::bad_alloc);
  EXPECT_THROW((void)bigints::doubleFactorial(~uint64_t{0}), std::bad_alloc);
  EXPECT_THROW((void)bigints::primorial(~uint64_t{0}), std::bad_alloc);
  EXPECT_THROW((void)bigints::fibonacci(~uint64_t{0}), std::bad_alloc);
  EXPECT_THROW((void)bigints::lucas(uint64_t{1} << 50), std::bad_alloc);
  EXPECT_THROW((void)bigints::binomial(~uint64_t{0}, uint64_t{1} << 62), std::bad_alloc);
  // A short range of a long one, too long all the same.
  EXPECT_THROW((void)bigints::binomial(~uint64_t{0}, uint64_t{1} << 39), std::bad_alloc);
}

}  // namespace
