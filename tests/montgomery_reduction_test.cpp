// powMod against GMP on moduli at each threshold of the Montgomery
// products (face/montgomery.cpp): the unrolled squares of 4 to 8 words,
// the reduction by rows below kRedcByProductsWords, by two long products
// from there, with q·m modulo
// B^(2h) - 1 by halves from kRedcSplitWrapWords and modulo B^N - 1 by the
// transform from kRedcWrapWords, the quotient's low product split from
// kLowProductWords and whole from kTransformWords. The sizes come from the
// thresholds of the library this test is linked with, so the twin against
// the lowered thresholds runs every path on short moduli. The moduli are
// random, all ones (2^k - 1) and 2^k + 1, odd and even (odd·2^j, the odd
// part at the threshold).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bigints/magnitude/thresholds.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::Mpz;

std::vector<std::size_t> wordSizesAtThresholds() {
  // The short squares of 4 to 8 words, and the thresholds.
  std::vector<std::size_t> sizes = {3, 4, 5, 6, 7, 8, 9};
  for (std::size_t t :
       {magnitude::kRedcByProductsWords, magnitude::kRedcWrapWords, magnitude::kLowProductWords,
        2 * magnitude::kLowProductWords, magnitude::kTransformWords}) {
    for (std::size_t n : {t - 1, t, t + 1}) sizes.push_back(n);
  }
  return sizes;
}

TEST(MontgomeryReduction, PowersAtEveryThresholdMatchGmp) {
  oracle::ValueGenerator gen(0xA7, 128);
  for (std::size_t words : wordSizesAtThresholds()) {
    auto bits = static_cast<int64_t>(64 * words);
    BigInt random = gen.magnitude(2 * words);
    random.limbs.data()[0] |= 1;
    for (const BigInt& odd : {random, shl(one, bits) - one, shl(one, bits - 32) + one}) {
      for (int64_t twos : {0, 1, 70}) {
        BigInt modulus = shl(odd, twos);
        BigInt base = gen.magnitude(2 * words + 1);
        BigInt exponent = gen.magnitude(1 + gen.below(3));
        Mpz expected;
        mpz_powm(expected.get(), Mpz(base).get(), Mpz(exponent).get(), Mpz(modulus).get());
        EXPECT_TRUE(oracle::sameValue(powMod(base, exponent, modulus), expected))
            << words << " words, 2^" << twos << ", " << dump(exponent);
      }
    }
  }
}

}  // namespace
}  // namespace bigints
