// sizeInBase against the exact digit count (the length of toString) and
// GMP's mpz_sizeinbase: exact for the bases 2^k, otherwise exact or one
// too large, on random values, on the powers of each base and their
// neighbours, where an estimate from the bit length is closest to wrong,
// and on zero and negative values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::Mpz;

int64_t exactDigits(const BigInt& a, int64_t base) {
  return static_cast<int64_t>(toString(abs(a), base).size());
}

void expectEstimate(const BigInt& a, int64_t base) {
  int64_t size = sizeInBase(a, base);
  int64_t exact = exactDigits(a, base);
  bool powerOfTwo = (base & (base - 1)) == 0;
  EXPECT_TRUE(size == exact || (!powerOfTwo && size == exact + 1))
      << dump(a) << " base " << base << ": " << size << " for " << exact << " digits";
  // GMP's estimate has the same contract; both are never below the count.
  auto gmpSize = static_cast<int64_t>(mpz_sizeinbase(Mpz(a).get(), static_cast<int>(base)));
  EXPECT_LE(gmpSize - size, 1) << dump(a) << " base " << base;
  EXPECT_LE(size - gmpSize, 1) << dump(a) << " base " << base;
}

TEST(SizeInBase, ExactOrOneTooLargeOnRandomValues) {
  oracle::ValueGenerator gen(0x5B, 40);
  for (int i = 0; i < 300; ++i) {
    BigInt a = gen.value();
    for (int64_t base = 2; base <= 36; ++base) expectEstimate(a, base);
  }
}

TEST(SizeInBase, PowersOfTheBaseAndTheirNeighbours) {
  for (int64_t base = 2; base <= 36; ++base) {
    BigInt power = 1;
    for (int k = 0; k < 200; ++k) {
      for (const BigInt& a : {power - 1, power, power + 1, -power}) expectEstimate(a, base);
      power *= base;
    }
  }
}

TEST(SizeInBase, ZeroSignsAndBases) {
  EXPECT_EQ(sizeInBase(0, 10), 1);
  EXPECT_EQ(sizeInBase(-zero, 2), 1);
  EXPECT_EQ(sizeInBase(-255, 16), 2);
  EXPECT_EQ(sizeInBase(shl(1, 1000), 2), 1001);
  EXPECT_EQ(sizeInBase(shl(1, 1000), 32), 201);
  for (int64_t base : {int64_t{0}, int64_t{1}, int64_t{37}, int64_t{-10}}) {
    try {
      (void)sizeInBase(5, base);
      ADD_FAILURE() << "base " << base;
    } catch (const IndexDefect& e) {
      EXPECT_EQ(e.message(), "index " + std::to_string(base) + " not in 2 .. 36");
    }
  }
}

}  // namespace
}  // namespace bigints
