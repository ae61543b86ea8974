// Tests of the long division in 64-bit words, against GMP: the operand
// shapes that random values almost never produce at word level. Divisors
// whose top word needs the largest shift (top word 1) or none (top bit
// set); windows whose top words equal the divisor's, where the digit
// estimate would be 2^64; the add-back, which random words take about once
// in 2^63 digits and which is built here on purpose; odd limb counts, where
// the top word is half a limb pair; dividends one below a multiple of the
// divisor; and dividends as long as the divisor, one limb longer, twice and
// three times as long.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::Mpz;
using oracle::product;
using oracle::shifted;
using oracle::sum;
using oracle::twoTo;

// division and mod of n by d in all four sign combinations, each against
// mpz_fdiv_qr, and the results normalised.
void expectMatchesGmp(const BigInt& n, const BigInt& d, const std::string& label) {
  EXPECT_EQ(oracle::flooredDivisionMismatches(n, d), "") << label;
}

// The top limb of a divisor of `limbs` limbs, by the shift it needs when
// the limbs are read as words: the top word is the top limb alone for an
// odd count, the top limb and the one below it for an even count.
enum class Top { kRandom, kOne, kHighBit };

BigInt divisorOf(oracle::ValueGenerator& gen, std::size_t limbs, Top top) {
  BigInt d = gen.magnitude(limbs);
  uint32_t* w = d.limbs.data();
  if (top == Top::kOne) w[limbs - 1] = 1;
  if (top == Top::kHighBit) w[limbs - 1] |= 0x80000000u;
  return d;
}

const char* nameOf(Top top) {
  return top == Top::kOne ? "top limb 1" : top == Top::kHighBit ? "top bit set" : "random top";
}

// Divisor lengths around the word boundaries and the sizes of use, each
// with dividends of the same length, one limb longer, and about twice and
// three times as long; random dividends and ones just below a multiple.
TEST(WideDivision, MatchesGmpOverTheOperandShapes) {
  oracle::ValueGenerator gen(0x776964656469760AULL);
  const std::size_t divisorLimbs[] = {2, 3, 4, 5, 8, 9, 33, 64};
  for (std::size_t dn : divisorLimbs) {
    for (Top top : {Top::kRandom, Top::kOne, Top::kHighBit}) {
      for (std::size_t nn : {dn, dn + 1, 2 * dn, 2 * dn + 1, 3 * dn, 3 * dn + 1, dn + 9}) {
        for (int round = 0; round < 4; ++round) {
          BigInt d = divisorOf(gen, dn, top);
          BigInt n = gen.magnitude(nn);
          if (round == 1 && nn > dn) n = d * gen.magnitude(nn - dn) - one;
          if (round == 2 && nn > dn) n = d * gen.magnitude(nn - dn);
          std::string label = std::to_string(nn) + " by " + std::to_string(dn) + " limbs, " +
                              nameOf(top) + ", round " + std::to_string(round);
          expectMatchesGmp(n, d, label);
        }
      }
    }
  }
}

const Mpz kOne(1), kMinusOne(-1);

// Windows whose top word equals the divisor's: the estimate from the top
// two words would be 2^64 or more and starts at 2^64 - 1. 2^(64t + j) by
// 2^(64t - 1) + 1 reaches one after a first digit of 0 (itself an add-back),
// for divisors of t words; the neighbours of such dividends, all-ones
// dividends and divisors whose second word is also set come with it.
TEST(WideDivision, EstimateOfTwoToThe64) {
  for (std::size_t words : {2u, 3u, 4u, 5u, 9u, 17u}) {
    std::size_t top = 64 * words - 1;
    const Mpz divisors[] = {sum(twoTo(top), kOne), sum(twoTo(top + 1), kMinusOne),
                            sum(sum(twoTo(top), twoTo(top - 64)), kOne),
                            sum(twoTo(top - 32), kOne)};
    for (const Mpz& d : divisors) {
      for (std::size_t extra : {64u, 65u, 128u, 200u}) {
        std::string label = std::to_string(words) + " words, 2^" + std::to_string(top + extra);
        const Mpz dividends[] = {twoTo(top + extra), sum(twoTo(top + extra), kMinusOne),
                                 sum(twoTo(top + extra), kOne), product(d, twoTo(extra)),
                                 sum(product(d, twoTo(extra)), kMinusOne)};
        for (const Mpz& n : dividends) {
          expectMatchesGmp(oracle::fromMpz(n), oracle::fromMpz(d), label);
        }
      }
    }
  }
}

// The add-back. Take a normalised divisor of t >= 3 words, D·2^(64(t-2)) +
// L, with D its top two words and a rest L > 0, and a digit q. The window
// q·D·2^(64(t-2)) gives q from its top three words against D, exactly, so
// the estimate and its correction stop at q; yet q·L > 0 makes q times the
// divisor exceed the window, the true digit is q - 1, and the step must add
// the divisor back. Odd limb counts are the same construction shifted down
// by 32 bits (L then a multiple of 2^32), which the normalisation undoes.
// The window is put at the top of the dividend and a few words further
// down, with random words below it.
TEST(WideDivision, AddBack) {
  oracle::ValueGenerator gen(0x6164646261636bULL);
  for (std::size_t dn : {5u, 6u, 7u, 8u, 9u, 17u, 33u, 64u}) {
    std::size_t t = (dn + 1) / 2;
    long normalisingShift = dn % 2 == 1 ? 32 : 0;
    for (int round = 0; round < 6; ++round) {
      BigInt topWords = gen.magnitude(4);
      topWords.limbs.data()[3] |= 0x80000000u;
      Mpz rest = shifted(Mpz(gen.magnitude(2 * (t - 2) - (dn % 2))), normalisingShift);
      Mpz dnorm = sum(shifted(Mpz(topWords), 64 * static_cast<long>(t - 2)), rest);
      Mpz window =
          product(Mpz(gen.magnitude(2)), shifted(Mpz(topWords), 64 * static_cast<long>(t - 2)));
      for (long below : {0, 64, 192}) {
        Mpz n =
            sum(shifted(window, below - normalisingShift),
                below == 0 ? Mpz() : Mpz(gen.magnitude(static_cast<std::size_t>(below / 32) - 1)));
        std::string label = std::to_string(dn) + "-limb divisor, round " + std::to_string(round) +
                            ", " + std::to_string(below) + " bits below";
        expectMatchesGmp(oracle::fromMpz(n), oracle::fromMpz(shifted(dnorm, -normalisingShift)),
                         label);
      }
    }
  }
}

// The cases worked out by hand: a window at the add-back and one at the
// 2^64 estimate, with the quotient and remainder that show each digit.
TEST(WideDivision, HandWorkedWordDigits) {
  BigInt d = oracle::big("0x8000000000000000 0000000000000000 0000000000000001");  // 2^191 + 1
  struct Case {
    const char *n, *q, *r;
  };
  const Case cases[] = {
      // 2^255 - 2^191: the estimate 2^64 - 1 is one too large, q = 2^64 - 2
      {"0x7fffffffffffffff 8000000000000000 0000000000000000 0000000000000000",
       "0xfffffffffffffffe", "0x7fffffffffffffff ffffffffffffffff 0000000000000002"},
      // 2^255: the second window's top word equals the divisor's; q = 2^64 - 1
      {"0x8000000000000000 0000000000000000 0000000000000000 0000000000000000",
       "0xffffffffffffffff", "0x7fffffffffffffff ffffffffffffffff 0000000000000001"},
  };
  for (const Case& c : cases) {
    BigInt q, r;
    BigInt n = oracle::big(c.n);
    division(q, r, n, d);
    EXPECT_TRUE(q == oracle::big(c.q)) << c.n << ": q = " << dump(q);
    EXPECT_TRUE(r == oracle::big(c.r)) << c.n << ": r = " << dump(r);
    expectMatchesGmp(n, d, std::string("hand-worked ") + c.n);
  }
}

}  // namespace
}  // namespace bigints
