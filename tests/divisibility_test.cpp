// sign, divExact, ceilDivision, ceilMod, isDivisible, isCongruent and
// removeFactor against GMP (mpz_sgn, mpz_divexact, mpz_cdiv_qr,
// mpz_divisible_p, mpz_congruent_p, mpz_remove).
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bigints/magnitude/thresholds.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace {

using bigints::BigInt;
using bigints::oracle::Mpz;
using namespace bigints::literals;

// Gives 30 values: each of the 15 texts and its negation, so zero comes twice, once as -0. The
// larger ones sit either side of 2^32, 2^63 and 2^64, and the hex text is 2^128 + 1, whose inner
// limbs are all zero.
std::vector<BigInt> edgeValues() {
  std::vector<BigInt> values;
  for (const char* text : {"0", "1", "2", "3", "5", "7", "8", "16", "4294967295", "4294967296",
                           "9223372036854775807", "9223372036854775808", "18446744073709551615",
                           "18446744073709551616", "0x1 00000000 00000000 00000000 00000001"}) {
    BigInt v = bigints::oracle::big(text);
    values.push_back(v);
    values.push_back(-v);
  }
  return values;
}

// GMP does the printing, so both sides of a comparison are formatted by the same code.
std::string text(const BigInt& a) { return Mpz(a).str(); }

TEST(Sign, OfEachKindOfValue) {
  EXPECT_EQ(bigints::sign(0_big), 0);
  EXPECT_EQ(bigints::sign(-0_big), 0);  // a zero with the flag set
  EXPECT_EQ(bigints::sign(5_big), 1);
  EXPECT_EQ(bigints::sign(-(1_big << 300)), -1);
}

TEST(DivExact, ProductsOfEveryLengthAgainstGmp) {
  bigints::oracle::ValueGenerator gen(0xd17e);
  std::size_t t = bigints::magnitude::kExactDivisionLimbs;
  // The list serves for quotient and divisor alike, so lengths at and either side of the threshold
  // t meet short partners as well as long ones.
  std::vector<std::size_t> sizes{1, 2, 3, 4, 7, 16, 33, t - 1, t, t + 1, 2 * t + 5};
  for (std::size_t qn : sizes) {
    for (std::size_t dn : sizes) {
      // Bounds the running time: pairs whose limb counts multiply to more than 2,000,000 run only
      // where kSmall is set.
      if (qn * dn > 2'000'000 && !bigints::magnitude::kSmall) continue;
      for (int i = 0; i < 3; ++i) {
        BigInt q = gen.magnitude(qn), d = gen.magnitude(dn);
        // A shift of 37 is one whole 32-bit limb and 5 bits more, so both a zero low limb and a
        // partial shift have to be dealt with.
        if (i == 1) d = d << 37;  // trailing zeros in the divisor
        if (i == 2) q = -q;
        // mpz_divexact is defined only for exact multiples, so the dividend is built as a product.
        BigInt a = q * d;
        Mpz expected, ma(a), md(d);
        mpz_divexact(expected.get(), ma.get(), md.get());
        BigInt r = bigints::divExact(a, d);
        EXPECT_EQ(text(r), expected.str()) << qn << " by " << dn << " limbs";
        EXPECT_TRUE(bigints::oracle::isNormalised(r));
        EXPECT_EQ(text(bigints::divExact(a, -d)), text(-r));
      }
    }
  }
}

// Long quotients, found from both ends, whose words near the junction of
// the two halves are all zeros or all ones: there the top half's quotient
// of truncated operands is one too large, and Hensel's overlapping word
// must correct it.
TEST(DivExact, QuotientsFromBothEndsAcrossRunsOfZerosAndOnes) {
  bigints::oracle::ValueGenerator gen(0xb1d1);
  std::size_t b = bigints::magnitude::kExactBidirectionalLimbs;
  for (std::size_t qn : {b - 1, b, b + 1, 3 * b}) {
    for (std::size_t dn : {std::size_t{2}, b / 2, b, 3 * b}) {
      // The divisor starts odd, so its trailing zero bits are none or, on the coin's toss, exactly
      // 19.
      BigInt d = gen.magnitude(dn) | 1;
      if (gen.coin()) d = d << 19;
      // The junction moves from the middle of the quotient to about four fifths of its length: for
      // qn = 100 it takes limbs 50, 53 and so on to 80.
      for (std::size_t junction = qn / 2; junction <= qn - qn / 5; junction += 3) {
        auto bits = static_cast<int64_t>(32 * junction);
        BigInt high = gen.magnitude(qn - junction + 1);
        // The first quotient has its low `junction` limbs all zeros. The second equals (high <<
        // bits) + 2^bits - 1, the same high part over limbs that are all ones.
        for (const BigInt& q : {high << bits, ((high + 1) << bits) - 1}) {
          Mpz expected, ma(q * d), md(d);
          mpz_divexact(expected.get(), ma.get(), md.get());
          EXPECT_EQ(text(bigints::divExact(q * d, d)), expected.str())
              << qn << " by " << dn << " limbs, junction at limb " << junction;
        }
      }
    }
  }
}

// Quotients of D or D + 1 bits, D a multiple of 64, whose top word (0 or
// 1) the operands' top bits decide: q at and around 2^D, where those bits
// are equal or differ by one, by divisors of every shape of top word.
TEST(DivExact, QuotientsWhoseTopWordIsOneBit) {
  bigints::oracle::ValueGenerator gen(0x70b1);
  for (int64_t D : {64, 128, 192, 256, 448, 512, 576}) {
    BigInt power = 1_big << D;
    // For D = 128, power - 1 fills two 64-bit words, while power needs a third that holds just 1.
    // The last entry, 2^127 + 12345, has D bits again with its top bit set.
    std::vector<BigInt> quotients{
        power - 1,           power, power + 1, power + (power >> 1), power + (1_big << (D - 1)) - 1,
        (power >> 1) + 12345};
    // The random offset has one limb fewer than D / 32, so it stays below 2^(D - 32): added, it
    // leaves the top bit at D; subtracted, it borrows from it.
    quotients.push_back(power + gen.magnitude(static_cast<std::size_t>(D / 32) - 1));
    quotients.push_back(power - gen.magnitude(static_cast<std::size_t>(D / 32) - 1));
    for (int64_t dBits : {33, 63, 64, 65, 100, 128, 256, 300}) {
      // The remainder cuts the random value to at most dBits bits, then the two ORs set the top
      // bit, which fixes the length at exactly dBits, and the lowest, which makes it odd.
      BigInt d = (gen.magnitude(static_cast<std::size_t>(dBits / 32) + 1) % (1_big << dBits)) |
                 (1_big << (dBits - 1)) | 1;
      // Besides d itself: d with 37 trailing zeros, and a sparse divisor with only its top and
      // lowest bits set, such as 2^64 + 1 for dBits = 65.
      for (const BigInt& divisor : {d, d << 37, (1_big << (dBits - 1)) + 1}) {
        for (const BigInt& q : quotients) {
          Mpz expected, ma(q * divisor), md(divisor);
          mpz_divexact(expected.get(), ma.get(), md.get());
          EXPECT_EQ(text(bigints::divExact(q * divisor, divisor)), expected.str())
              << text(q) << " by " << text(divisor);
        }
      }
    }
  }
}

TEST(DivExact, EdgeValues) {
  std::vector<BigInt> values = edgeValues();
  for (const BigInt& q : values) {
    for (const BigInt& d : values) {
      if (bigints::isZero(d)) continue;
      BigInt r = bigints::divExact(q * d, d);
      EXPECT_EQ(r, q) << text(q) << " " << text(d);
      // A zero quotient must not keep a sign flag, as 0 divided by -5 might leave behind.
      if (bigints::isZero(r)) {
        EXPECT_FALSE(r.negative);
      }
    }
  }
  EXPECT_THROW((void)bigints::divExact(5_big, 0_big), bigints::DivByZeroDefect);
  // Not a multiple: some value, no fault.
  (void)bigints::divExact((1_big << 200) + 1, 3_big << 40);
}

TEST(CeilDivision, AgainstGmpOnEdgeValues) {
  std::vector<BigInt> values = edgeValues();
  bigints::oracle::ValueGenerator gen(0xce11);
  for (int i = 0; i < 20; ++i) values.push_back(gen.value());
  for (const BigInt& n : values) {
    for (const BigInt& d : values) {
      // GMP traps on a zero divisor; the exception for that case is checked in the next test.
      if (bigints::isZero(d)) continue;
      Mpz q, r, mn(n), md(d);
      mpz_cdiv_qr(q.get(), r.get(), mn.get(), md.get());
      BigInt bq, br;
      bigints::ceilDivision(bq, br, n, d);
      std::string what = text(n) + " / " + text(d);
      EXPECT_EQ(text(bq), q.str()) << what;
      EXPECT_EQ(text(br), r.str()) << what;
      EXPECT_EQ(text(bigints::ceilMod(n, d)), r.str()) << what;
      if (bigints::isZero(br)) {
        EXPECT_FALSE(br.negative) << what;
      }
    }
  }
}

// The quotient rounds up, so a nonzero remainder has the sign opposite to the divisor's: -7 / 2 =
// -3.5 gives -3, and -7 - (-3)·2 = -1.
TEST(CeilDivision, TableOfSignsAndAliasedOutputs) {
  struct Case {
    int n, d, q, r;
  } cases[] = {{7, 2, 4, -1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 4, 1}, {6, 3, 2, 0}};
  for (const Case& c : cases) {
    BigInt n = bigints::initBigInt(c.n), d = bigints::initBigInt(c.d);
    // Both operands must be fully used before either output is written: for 7 / 2, n becomes 4 and
    // d becomes -1. The messages below therefore print c.n and c.d.
    bigints::ceilDivision(n, d, n, d);  // outputs are the inputs
    EXPECT_EQ(n, c.q) << c.n << " / " << c.d;
    EXPECT_EQ(d, c.r) << c.n << " / " << c.d;
  }
  BigInt q = 3_big, r = 4_big;
  // The zero divisor must be detected before the outputs are written, so q and r keep 3 and 4.
  EXPECT_THROW(bigints::ceilDivision(q, r, 1_big, 0_big), bigints::DivByZeroDefect);
  EXPECT_EQ(q, 3);  // untouched
  EXPECT_EQ(r, 4);
  EXPECT_THROW((void)bigints::ceilMod(1_big, 0_big), bigints::DivByZeroDefect);
}

TEST(IsDivisibleAndIsCongruent, AgainstGmp) {
  std::vector<BigInt> values = edgeValues();
  bigints::oracle::ValueGenerator gen(0xd1f);
  for (int i = 0; i < 10; ++i) {
    BigInt d = gen.nonZeroValue();
    values.push_back(d);
    // A multiple of d, so that large random pairs also give true answers.
    values.push_back(d * gen.value());
  }
  for (const BigInt& a : values) {
    // Zero divisors stay in here, since GMP defines both questions for them: only 0 is divisible
    // by 0, and numbers are congruent modulo 0 only when equal.
    for (const BigInt& d : values) {
      Mpz ma(a), md(d);
      EXPECT_EQ(bigints::isDivisible(a, d), mpz_divisible_p(ma.get(), md.get()) != 0)
          << text(a) << " by " << text(d);
      // The first two are always congruent to a; a + 1 is so only when d is 1 or -1, and 0 exactly
      // when d divides a.
      for (const BigInt& c : {a + d, a - 2 * d, a + 1, 0_big}) {
        Mpz mc(c);
        EXPECT_EQ(bigints::isCongruent(a, c, d), mpz_congruent_p(ma.get(), mc.get(), md.get()) != 0)
            << text(a) << " = " << text(c) << " mod " << text(d);
      }
    }
  }
}

TEST(RemoveFactor, AgainstGmp) {
  // Negative factors make the quotient's sign depend on the multiplicity: -40 without -2 is 5
  // after three removals. Factors of 1 and -1 could be removed without end, so GMP's answer sets
  // the rule.
  std::vector<BigInt> factors = {
      2_big,           -2_big, 3_big, -3_big, 4_big, 6_big, 10_big, 1_big << 32, (1_big << 64) + 1,
      -1000000007_big, 1_big,  -1_big};
  bigints::oracle::ValueGenerator gen(0x4e3);
  for (const BigInt& f : factors) {
    for (uint64_t k : {0u, 1u, 2u, 3u, 7u, 31u, 64u, 100u}) {
      for (BigInt rest : {1_big, -1_big, 5_big, gen.value(), -7_big}) {
        if (bigints::isZero(rest)) continue;
        BigInt a = bigints::pow(f, k) * rest;
        Mpz q, ma(a), mf(f);
        // The expected count comes from GMP and not from k, because `rest` may itself contain the
        // factor.
        mp_bitcnt_t expected = mpz_remove(q.get(), ma.get(), mf.get());
        bigints::FactorRemoval r = bigints::removeFactor(a, f);
        std::string what = text(a) + " without " + text(f);
        EXPECT_EQ(r.multiplicity, expected) << what;
        EXPECT_EQ(text(r.quotient), q.str()) << what;
      }
    }
  }
  // Every power of 3 divides 0, so the result is fixed by convention: multiplicity 0 and quotient
  // 0.
  EXPECT_EQ(bigints::removeFactor(0_big, 3_big).multiplicity, 0u);
  EXPECT_TRUE(bigints::isZero(bigints::removeFactor(0_big, 3_big).quotient));
  EXPECT_THROW((void)bigints::removeFactor(5_big, 0_big), bigints::DivByZeroDefect);
}

}  // namespace
