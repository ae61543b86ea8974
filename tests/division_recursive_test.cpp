// Tests of the divide-and-conquer division against GMP. Through division,
// mod and unsignedDivRem at the sizes where the library switches to it and
// either side; and through its internal entry with base cases of 2 to 7
// words, so that small operands take every path of the recursion in every
// build: the split of a block, the estimate from the top whose high word
// is 1 (the dividend's top words equal the divisor's), the add-backs, an
// odd-sized first block, long dividends in many blocks, short quotients
// and quotients of 0 and 1. Operands come in the shapes where carries,
// borrows and estimates go wrong: all ones, single bits, zero limbs inside,
// divisors whose top word is 2^64 - 1 or 2^63, and dividends at or one
// below a multiple of the divisor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "bigints/bigints.h"
#include "bigints/magnitude/division_large.h"
#include "gmp_oracle.h"
#include "operand_shapes.h"

namespace bigints {
namespace {

using oracle::Mpz;

using oracle::nameOf;
using oracle::Shape;
using oracle::shaped;

constexpr Shape kShapes[] = {Shape::kRandom,          Shape::kAllOnes,    Shape::kSingleBit,
                             Shape::kZeroLimbsInside, Shape::kTopAllOnes, Shape::kTopHighBit};

// division and mod of n by d in all four sign combinations against
// mpz_fdiv_qr, and unsignedDivRem against mpz_tdiv_qr; the results
// normalised and the operands unchanged.
void expectMatchesGmp(const BigInt& n, const BigInt& d, const std::string& label) {
  oracle::Snapshot nBefore(n), dBefore(d);
  Mpz tq, tr;
  mpz_tdiv_qr(tq.get(), tr.get(), Mpz(n).get(), Mpz(d).get());
  BigInt uq, ur;
  unsignedDivRem(uq, ur, n, d);
  EXPECT_TRUE(oracle::sameValue(uq, tq) && oracle::sameValue(ur, tr)) << label << " unsigned";
  EXPECT_TRUE(oracle::isNormalised(uq) && oracle::isNormalised(ur)) << label;
  EXPECT_EQ(oracle::flooredDivisionMismatches(n, d), "") << label;
  EXPECT_TRUE(nBefore.matches(n) && dBefore.matches(d)) << label << ": operand changed";
}

std::string describe(std::size_t nn, Shape ns, std::size_t dn, Shape ds) {
  return std::to_string(nn) + " limbs (" + nameOf(ns) + ") by " + std::to_string(dn) + " (" +
         nameOf(ds) + ")";
}

// The dividends of a divisor: in every shape, and at a multiple of it and
// one below (remainder 0 and remainder d - 1), of nn limbs about.
void expectDividendsMatch(oracle::ValueGenerator& gen, std::size_t nn, const BigInt& d, Shape ds) {
  std::size_t dn = d.limbs.size();
  for (Shape ns : kShapes) expectMatchesGmp(shaped(gen, nn, ns), d, describe(nn, ns, dn, ds));
  if (nn > dn) {
    BigInt multiple = d * gen.magnitude(nn - dn);
    expectMatchesGmp(multiple, d, "multiple: " + describe(nn, Shape::kRandom, dn, ds));
    expectMatchesGmp(multiple - one, d,
                     "below a multiple: " + describe(nn, Shape::kRandom, dn, ds));
  }
}

// The public entries where the library switches between the long division
// and the recursion: divisors and quotients just below, at and above the
// switch, and balanced and long dividends.
TEST(DivideAndConquer, AroundTheSwitchThroughTheOperators) {
  oracle::ValueGenerator gen(0x64697664616e6331ULL);
  const std::size_t d0 = magnitude::kRecursiveDivisorLimbs, q0 = magnitude::kRecursiveQuotientLimbs;
  for (std::size_t dn : {d0 - 1, d0, d0 + 1, 2 * d0 + 1}) {
    for (std::size_t quotient : {q0 - 1, q0, q0 + 1, dn, 3 * dn + 3}) {
      for (Shape ds : kShapes) {
        BigInt d = shaped(gen, dn, ds);
        expectDividendsMatch(gen, dn + quotient, d, ds);
      }
    }
  }
}

// q·d + r for a quotient and remainder from GMP, checked limb by limb.
void expectRecursionMatches(const BigInt& n, const BigInt& d, std::size_t base,
                            const std::string& label) {
  Mpz wq, wr;
  mpz_tdiv_qr(wq.get(), wr.get(), Mpz(n).get(), Mpz(d).get());
  for (std::size_t reciprocalFrom : {SIZE_MAX, std::size_t{1}}) {
    for (bool wantQuotient : {true, false}) {
      BigInt q, r;
      magnitude::divideRecursively(wantQuotient ? &q.limbs : nullptr, r.limbs, n.limbs.data(),
                                   n.limbs.size(), d.limbs.data(), d.limbs.size(), base,
                                   reciprocalFrom);
      std::string how =
          label + (reciprocalFrom == 1 ? " by reciprocal" : " base " + std::to_string(base));
      EXPECT_EQ(r.limbs.size(), d.limbs.size()) << how;
      EXPECT_TRUE(oracle::sameValue(r, wr)) << how << " remainder";
      if (wantQuotient) {
        EXPECT_EQ(q.limbs.size() % 2, 0u) << how;
        EXPECT_TRUE(oracle::sameValue(q, wq)) << how << " quotient";
      }
    }
  }
}

// The recursion itself, with base cases of 2 to 7 words, on operands of up
// to a few dozen limbs in every shape: equal lengths (quotients of 0 and
// 1), short quotients, balanced ones and long dividends.
TEST(DivideAndConquer, SmallBaseCasesTakeEveryPath) {
  oracle::ValueGenerator gen(0x6469766261736573ULL);
  for (std::size_t base : {2u, 3u, 4u, 5u, 7u}) {
    for (std::size_t dn : {2u, 3u, 4u, 5u, 8u, 9u, 15u, 16u, 17u, 31u, 40u}) {
      for (std::size_t quotient : {0u, 1u, 2u, 3u, 5u, 8u, 13u, 16u, 17u, 33u, 64u, 90u}) {
        for (Shape ds : kShapes) {
          BigInt d = shaped(gen, dn, ds);
          std::size_t nn = dn + quotient;
          for (Shape ns : kShapes) {
            expectRecursionMatches(shaped(gen, nn, ns), d, base, describe(nn, ns, dn, ds));
          }
          if (quotient > 0) {
            BigInt multiple = d * gen.magnitude(quotient);
            expectRecursionMatches(multiple, d, base,
                                   "multiple " + describe(nn, Shape::kRandom, dn, ds));
            expectRecursionMatches(multiple - one, d, base,
                                   "below a multiple " + describe(nn, Shape::kRandom, dn, ds));
          }
        }
        // Quotients of 1 and 0 at equal lengths, and a remainder of 0.
        BigInt d = shaped(gen, dn, Shape::kRandom);
        expectRecursionMatches(d, d, base, "d by itself, " + std::to_string(dn) + " limbs");
        expectRecursionMatches(d - one, d, base, "d - 1 by d, " + std::to_string(dn) + " limbs");
      }
    }
  }
}

// The top words of the dividend's windows equal to the divisor's, where the
// estimate from the top gains a high word: the divisor's top half repeated
// over the dividend, and dividends of the form D·B^j - small.
TEST(DivideAndConquer, EstimatesWithAHighWord) {
  oracle::ValueGenerator gen(0x6869676877726473ULL);
  for (std::size_t base : {2u, 3u, 4u}) {
    for (std::size_t dn : {8u, 12u, 16u, 24u, 33u}) {
      for (Shape ds : {Shape::kTopAllOnes, Shape::kTopHighBit, Shape::kRandom}) {
        BigInt d = shaped(gen, dn, ds);
        for (std::size_t quotient : {dn / 2, dn, 2 * dn + 1}) {
          // The divisor's limbs repeated from the top down, then lowered
          // a little, so each window starts as the divisor's top words.
          LimbVector limbs;
          std::size_t nn = dn + quotient;
          limbs.resize(nn);
          for (std::size_t i = 0; i < nn; ++i) {
            limbs.data()[nn - 1 - i] = d.limbs.data()[dn - 1 - i % dn];
          }
          BigInt n(std::move(limbs), false);
          std::string label = describe(nn, Shape::kRandom, dn, ds) + " repeated";
          expectRecursionMatches(n, d, base, label);
          expectRecursionMatches(n - one, d, base, label + " - 1");
          expectRecursionMatches(n - d, d, base, label + " - d");
        }
      }
    }
  }
}

// The reciprocal of divisors past the exact ones (32 words), by Newton's
// step, and the blocks it divides: long, balanced and short quotients.
TEST(DivideAndConquer, ReciprocalsByNewtonsStep) {
  oracle::ValueGenerator gen(0x6e6577746f6e7374ULL);
  for (std::size_t dn : {65u, 66u, 100u, 129u, 250u, 513u}) {
    for (std::size_t quotient : {std::size_t{1}, std::size_t{7}, dn / 2, dn, 3 * dn + 1}) {
      for (Shape ds : kShapes) {
        BigInt d = shaped(gen, dn, ds);
        std::size_t nn = dn + quotient;
        for (Shape ns : {Shape::kRandom, Shape::kAllOnes, Shape::kZeroLimbsInside}) {
          expectRecursionMatches(shaped(gen, nn, ns), d, 64, describe(nn, ns, dn, ds));
        }
        BigInt multiple = d * gen.magnitude(quotient);
        expectRecursionMatches(multiple, d, 64, "multiple " + describe(nn, Shape::kRandom, dn, ds));
        expectRecursionMatches(multiple - one, d, 64,
                               "below a multiple " + describe(nn, Shape::kRandom, dn, ds));
      }
    }
  }
}

// Newton's steps form their product modulo B^N - 1 from kWrapProductWords
// words of the reciprocal on: reciprocals of a block of h words at that
// length and either side, at the top level (h) and one level down (h/2 +
// 2), each divisor also in the shapes whose residual E is smallest.
TEST(DivideAndConquer, NewtonStepsAroundTheWrapAroundProduct) {
  oracle::ValueGenerator gen(0x7772617061726f75ULL);
  const std::size_t w = magnitude::kWrapProductWords;
  for (std::size_t h : {w - 1, w, w + 1, 2 * w - 5, 2 * w - 4, 2 * w - 3}) {
    // Two blocks of h quotient words by a divisor of 2h words.
    std::size_t dn = 4 * h, nn = 8 * h;
    for (Shape ds : {Shape::kRandom, Shape::kAllOnes, Shape::kTopHighBit, Shape::kSingleBit}) {
      BigInt d = shaped(gen, dn, ds);
      for (Shape ns : {Shape::kRandom, Shape::kAllOnes}) {
        expectRecursionMatches(shaped(gen, nn, ns), d, 64, describe(nn, ns, dn, ds));
      }
      BigInt multiple = d * gen.magnitude(nn - dn);
      expectRecursionMatches(multiple - one, d, 64,
                             "below a multiple " + describe(nn, Shape::kRandom, dn, ds));
    }
  }
}

// Sizes of real use: 10^5 limbs, balanced, halved, with a short quotient,
// and long dividends by a much shorter divisor.
TEST(DivideAndConquer, LargeOperands) {
  oracle::ValueGenerator gen(0x6c61726765646976ULL);
  struct Size {
    std::size_t nn, dn;
  };
  // Divisors and quotients from 2·kReciprocalDivisionWords limbs on go by
  // a reciprocal, and divisors from half as many limbs by a quotient three
  // times as long: the sizes either side of both switches, short quotients
  // that stay with the recursion, and quotients split in unequal blocks.
  const std::size_t r = 2 * magnitude::kReciprocalDivisionWords, h = r / 2;
  const Size sizes[] = {{100000, 50000},    {100000, 99000},      {100000, 3000},
                        {60001, 20000},     {r - 2 + 301, r - 2}, {r + 301, r},
                        {r + 1000, r + 1},  {2 * r - 4, r - 2},   {2 * r, r},
                        {2 * r + 3, r + 1}, {4 * h - 4, h - 2},   {4 * h, h},
                        {4 * h + 9, h + 2}, {3 * r + 7, r},       {5 * h - 1, h}};
  for (const Size& size : sizes) {
    for (Shape ds : {Shape::kRandom, Shape::kTopAllOnes}) {
      BigInt d = shaped(gen, size.dn, ds);
      BigInt n = shaped(gen, size.nn, Shape::kRandom);
      Mpz wq, wr;
      mpz_fdiv_qr(wq.get(), wr.get(), Mpz(n).get(), Mpz(d).get());
      BigInt q, rem;
      division(q, rem, n, d);
      std::string label = describe(size.nn, Shape::kRandom, size.dn, ds);
      EXPECT_TRUE(oracle::sameValue(q, wq)) << label << " quotient";
      EXPECT_TRUE(oracle::sameValue(rem, wr)) << label << " remainder";
      n.negative = true;
      mpz_fdiv_r(wr.get(), Mpz(n).get(), Mpz(d).get());
      EXPECT_TRUE(oracle::sameValue(mod(n, d), wr)) << label << " negative dividend, mod";
    }
  }
}

}  // namespace
}  // namespace bigints
