// nextPrime and prevPrime against GMP's mpz_nextprime (and, below, the
// primes found by walking down with isProbablePrime).
#include <gmp.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace {

using bigints::BigInt;
using bigints::oracle::Mpz;
using namespace bigints::literals;

std::string text(const BigInt& a) { return Mpz(a).str(); }

// Checks prevPrime without a GMP counterpart: p must be a prime below x, and GMP must find no
// prime between p and x. For x = 10, p = 7 passes because 11 follows it, while 5 would fail
// because 7 follows it.
void expectNeighbours(const BigInt& x) {
  Mpz next, mx(x);
  mpz_nextprime(next.get(), mx.get());
  BigInt n = bigints::nextPrime(x);
  EXPECT_EQ(text(n), next.str()) << "nextPrime(" << mx.str() << ")";
  // 2 and anything lower have no prime beneath them, and prevPrime throws there.
  if (x > 2) {
    BigInt p = bigints::prevPrime(x);
    EXPECT_TRUE(p < x && bigints::isProbablePrime(p)) << mx.str();
    // p is the greatest: the next prime after p is at least x.
    Mpz after, mp(p);
    mpz_nextprime(after.get(), mp.get());
    EXPECT_GE(mpz_cmp(after.get(), mx.get()), 0) << "prevPrime(" << mx.str() << ") = " << mp.str();
  }
}

TEST(NextPrime, EverySmallValue) {
  for (int v = -5; v < 2000; ++v) expectNeighbours(bigints::initBigInt(v));
}

TEST(NextPrime, ValuesNearPowersOfTwoAndLimbEdges) {
  for (int64_t bits : {16, 31, 32, 33, 63, 64, 65, 127, 128, 200, 521, 1024}) {
    BigInt p = 1_big << bits;
    // At 16 bits these are 65533, 65535, 65536 and 65537. The last is itself prime, so both
    // searches must step past it, to 65521 and 65539.
    for (const BigInt& v : {p - 3, p - 1, p, p + 1}) expectNeighbours(v);
  }
}

TEST(NextPrime, RandomValues) {
  bigints::oracle::ValueGenerator gen(0x9713);
  for (std::size_t limbs : {1u, 2u, 3u, 5u, 10u, 20u}) {
    for (int i = 0; i < 5; ++i) expectNeighbours(gen.magnitude(limbs));
  }
}

TEST(NextPrime, APrimeIsNotItsOwnNeighbour) {
  // 2^127 - 1 is a Mersenne prime, so a search that tested its own argument first would return m
  // and fail both strict comparisons.
  BigInt m = (1_big << 127) - 1;
  EXPECT_GT(bigints::nextPrime(m), m);
  EXPECT_LT(bigints::prevPrime(m), m);
  EXPECT_EQ(bigints::nextPrime(2_big), 3);
  EXPECT_EQ(bigints::prevPrime(3_big), 2);
  EXPECT_EQ(bigints::prevPrime(4_big), 3);
}

TEST(PrevPrime, NoPrimeBelowTwo) {
  for (BigInt x : {2_big, 1_big, 0_big, -10_big}) {
    EXPECT_THROW((void)bigints::prevPrime(x), std::domain_error) << x;
  }
}

}  // namespace
