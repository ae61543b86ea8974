// Tests of division: the sign table of floored division, the dispatch
// (zero dividend, shorter dividend, one-limb divisor, long division), the
// windows that need the estimate correction and the add-back, the
// normalisation shifts 0 and 31 (at these sizes all on the word fast path),
// and outputs that are the same variables as the inputs. The word-level
// shapes of the long division have a file of their own,
// division_schoolbook_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::big;
using oracle::dump;
using oracle::Limbs;
using oracle::limbsOf;
using oracle::Mpz;

using oracle::i64;

struct Floored {
  BigInt n, d, q, r;
};

void expectDivision(const Floored& c) {
  BigInt q = i64(-999), r = big("0x77777777 77777777 77777777");
  division(q, r, c.n, c.d);
  EXPECT_TRUE(q == c.q) << dump(c.n) << " / " << dump(c.d) << ": q = " << dump(q);
  EXPECT_TRUE(r == c.r) << dump(c.n) << " / " << dump(c.d) << ": r = " << dump(r);
  EXPECT_TRUE(oracle::isNormalised(q) && oracle::isNormalised(r)) << dump(q) << " " << dump(r);
  BigInt m = mod(c.n, c.d);
  EXPECT_TRUE(m == c.r) << dump(c.n) << " mod " << dump(c.d) << " = " << dump(m);
  if (isZero(r)) {
    EXPECT_FALSE(r.negative) << "a zero remainder is never negative";
  }
  if (isZero(m)) {
    EXPECT_FALSE(m.negative);
  }
}

TEST(Division, FollowsTheFlooredSignTable) {
  const Floored cases[] = {
      {i64(7), i64(2), i64(3), i64(1)},    {i64(-7), i64(2), i64(-4), i64(1)},
      {i64(7), i64(-2), i64(-4), i64(-1)}, {i64(-7), i64(-2), i64(3), i64(-1)},
      {i64(6), i64(-3), i64(-2), i64(0)},  {i64(-6), i64(3), i64(-2), i64(0)},
      {i64(3), i64(5), i64(0), i64(3)},    {i64(-3), i64(5), i64(-1), i64(2)},
      {i64(3), i64(-5), i64(-1), i64(-2)}, {i64(-3), i64(-5), i64(0), i64(-3)},
      {i64(-6), i64(-3), i64(2), i64(0)},  {i64(6), i64(3), i64(2), i64(0)},
  };
  for (const auto& c : cases) expectDivision(c);
}

TEST(Division, OfZeroIsZeroForEveryDivisor) {
  const BigInt flaggedZero = BigInt(LimbVector(0), true);
  for (const BigInt& n : {zero, flaggedZero}) {
    for (const BigInt& d : {i64(7), i64(-7), big("0x5 00000000 00000000"), big("-0x5 00000000")}) {
      expectDivision({n, d, zero, zero});
    }
  }
}

TEST(Division, HandsAShorterDividendBackAsTheRemainder) {
  BigInt twoTo40 = oracle::powerOfTwo(40);
  expectDivision({i64(3), twoTo40, zero, i64(3)});
  expectDivision({i64(-3), twoTo40, i64(-1), twoTo40 - i64(3)});
  expectDivision({i64(3), -twoTo40, i64(-1), i64(3) - twoTo40});
  expectDivision({i64(-3), -twoTo40, zero, i64(-3)});
}

// The cases the long division is most likely to get wrong, each with a
// quotient and remainder worked out by hand.
TEST(Division, LongDivisionWindows) {
  BigInt two63 = oracle::powerOfTwo(63), two64 = oracle::powerOfTwo(64);
  BigInt two95 = oracle::powerOfTwo(95), two127 = oracle::powerOfTwo(127);
  BigInt two32 = oracle::powerOfTwo(32);
  const Floored cases[] = {
      // equal limb counts, dividend smaller: one digit, and it is 0
      {two63 + one, two63 + i64(2), zero, two63 + one},
      // one-limb divisor
      {two64, i64(10), big("1844674407370955161"), i64(6)},
      // top bit of the divisor already set: shift 0
      {two64, two63 + one, one, two63 - one},
      {-two64, two63 + one, i64(-2), i64(2)},
      // top limb 1: shift 31
      {two64, two32 + one, two32 - one, one},
      {-two64, two32 + one, -two32, two32},
      // the estimate is one too large after correction: add-back
      {two127 - two95, two95 + one, two32 - i64(2), two95 - two32 + i64(2)},
      // a window whose top two limbs equal the divisor's: estimate 2^32,
      // lowered by the correction
      {two127, two95 + one, two32 - one, two95 - two32 + one},
      // exact: the remainder is a zero without a sign
      {i64(-6), i64(3), i64(-2), zero},
      {-(two95 * (two63 + one)), two63 + one, -two95, zero},
  };
  for (const auto& c : cases) expectDivision(c);
}

// The add-back windows again at several sizes, where the multiply-and-
// subtract borrow runs through more limbs; checked against GMP.
TEST(Division, AddBackAcrossSizes) {
  for (std::size_t extra : {0u, 1u, 3u, 7u}) {
    BigInt d = oracle::powerOfTwo(95 + 32 * extra) + one;
    for (const BigInt& n :
         {oracle::powerOfTwo(127 + 32 * extra) - oracle::powerOfTwo(95 + 32 * extra),
          oracle::powerOfTwo(127 + 64 * extra), d * d - one, d * (d - one)}) {
      BigInt q, r;
      division(q, r, n, d);
      Mpz wq, wr;
      mpz_fdiv_qr(wq.get(), wr.get(), Mpz(n).get(), Mpz(d).get());
      EXPECT_TRUE(oracle::sameValue(q, wq)) << dump(n) << " / " << dump(d) << " q " << dump(q);
      EXPECT_TRUE(oracle::sameValue(r, wr)) << dump(n) << " / " << dump(d) << " r " << dump(r);
    }
  }
}

TEST(Bits, CountsTheSignificantBitsOfALimb) {
  const std::pair<uint32_t, int64_t> cases[] = {
      {0, 0},  {1, 1},  {2, 2},           {3, 2},           {31, 5},          {32, 6},
      {63, 6}, {64, 7}, {0x7FFFFFFF, 31}, {0x80000000, 32}, {0xFFFFFFFF, 32}, {1u << 20, 21},
  };
  for (auto [word, expected] : cases) EXPECT_EQ(bits(word), expected) << word;
}

TEST(Reset, MakesAPositiveOneLimbZeroInTheSameStorage) {
  BigInt a = -oracle::powerOfTwo(400);
  const uint32_t* storage = a.limbs.data();
  reset(a);
  EXPECT_EQ(limbsOf(a), Limbs{0});
  EXPECT_FALSE(a.negative);
  EXPECT_EQ(a.limbs.data(), storage);
  BigInt empty;
  reset(empty);
  EXPECT_EQ(limbsOf(empty), Limbs{0});
}

TEST(UnsignedDivRem, OneLimbLeavesTheQuotientsFlagAlone) {
  BigInt q = i64(-1);  // flag set on entry
  uint32_t r = 0;
  unsignedDivRem(q, r, big("-0x1 00000000 00000000"), 10);
  EXPECT_TRUE(q.negative);
  EXPECT_EQ(limbsOf(q), (Limbs{0x99999999, 0x19999999}));
  EXPECT_EQ(r, 6u);

  BigInt p;  // flag clear on entry
  unsignedDivRem(p, r, i64(-7), 7);
  EXPECT_FALSE(p.negative);
  EXPECT_EQ(limbsOf(p), Limbs{1});
  EXPECT_EQ(r, 0u);
}

TEST(UnsignedDivRem, AZeroDivisorRaisesBeforeTheOutputsAreTouched) {
  const BigInt dividends[] = {i64(0), i64(5), big("0x1 00000000 00000000 00000000")};
  for (const BigInt& n : dividends) {
    BigInt q = i64(-9);
    uint32_t word = 4;
    EXPECT_THROW(unsignedDivRem(q, word, n, 0), DivByZeroDefect) << dump(n);
    EXPECT_TRUE(q == -9);
    EXPECT_EQ(word, 4u);
    for (const BigInt& d : {zero, oracle::fromLimbs({0}, true)}) {
      BigInt r = i64(3);
      EXPECT_THROW(unsignedDivRem(q, r, n, d), DivByZeroDefect) << dump(n);
      EXPECT_TRUE(q == -9);
      EXPECT_TRUE(r == 3);
    }
  }
  try {
    BigInt q;
    uint32_t r;
    unsignedDivRem(q, r, i64(1), 0);
  } catch (const DivByZeroDefect& e) {
    EXPECT_EQ(e.message(), "division by zero");
  }
}

TEST(UnsignedDivRem, GeneralFormDividesTheMagnitudes) {
  BigInt q, r;
  unsignedDivRem(q, r, i64(-7), i64(2));
  EXPECT_EQ(limbsOf(q), Limbs{3});
  EXPECT_EQ(limbsOf(r), Limbs{1});
  unsignedDivRem(q, r, i64(3), i64(-0x100000000));
  EXPECT_EQ(limbsOf(q), Limbs{0});
  EXPECT_EQ(limbsOf(r), Limbs{3});
  unsignedDivRem(q, r, big("-0x5 00000000 00000007"), big("0x1 00000000"));
  EXPECT_EQ(limbsOf(q), (Limbs{0, 5}));
  EXPECT_EQ(limbsOf(r), Limbs{7});
}

// An output that is the same variable as an input. Each pattern runs over
// values that take every path: zero, shorter dividend, one-limb divisor,
// long division with and without a heap-sized dividend.
struct AliasCase {
  const char* n;
  const char* d;
};
const AliasCase kAliasValues[] = {
    {"0", "7"},
    {"-3", "0x1 00000000 00000000"},
    {"-0x1 00000000 00000000 00000005", "10"},
    {"0x80000000 00000000 00000000 00000000", "-0x80000000 00000000 00000001"},
    {"-0xffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff "
     "ffffffff ffffffff",
     "0x1 00000000 00000000 00000001"},
    {"0x1234 5678 9abc def0", "0x1234 5678 9abc def0"},
};

using DivisionCall = std::function<void(BigInt& n, BigInt& d, BigInt& q, BigInt& r)>;

void expectAliasSafe(const char* pattern, const DivisionCall& call, bool floored) {
  for (const auto& values : kAliasValues) {
    BigInt n = big(values.n), d = big(values.d);
    Mpz wq, wr;
    if (floored) {
      mpz_fdiv_qr(wq.get(), wr.get(), Mpz(n).get(), Mpz(d).get());
    } else {
      Mpz an(n), ad(d);
      mpz_abs(an.get(), an.get());
      mpz_abs(ad.get(), ad.get());
      mpz_tdiv_qr(wq.get(), wr.get(), an.get(), ad.get());
    }
    BigInt q, r;
    call(n, d, q, r);
    // The unsigned form leaves flags without meaning: compare magnitudes.
    EXPECT_TRUE(floored ? oracle::sameValue(q, wq) : Mpz(abs(q)) == wq)
        << pattern << " " << values.n << " / " << values.d << ": q = " << dump(q);
    EXPECT_TRUE(floored ? oracle::sameValue(r, wr) : Mpz(abs(r)) == wr)
        << pattern << " " << values.n << " / " << values.d << ": r = " << dump(r);
    EXPECT_TRUE(oracle::isNormalised(q) && oracle::isNormalised(r)) << pattern;
  }
}

using Divide = void (*)(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d);

// Every way the two outputs can be input variables, for one division form:
// the call writes into the aliased variables, then the results are copied
// out to q and r for checking.
void expectEveryAliasSafe(Divide divide, bool floored) {
  struct Pattern {
    const char* name;
    void (*run)(Divide divide, BigInt& n, BigInt& d, BigInt& q, BigInt& r);
  };
  static constexpr Pattern kPatterns[] = {
      {"q is n",
       [](Divide f, BigInt& n, BigInt& d, BigInt& q, BigInt& r) {
         f(n, r, n, d);
         q = n;
       }},
      {"r is n",
       [](Divide f, BigInt& n, BigInt& d, BigInt& q, BigInt& r) {
         f(q, n, n, d);
         r = n;
       }},
      {"q is d",
       [](Divide f, BigInt& n, BigInt& d, BigInt& q, BigInt& r) {
         f(d, r, n, d);
         q = d;
       }},
      {"r is d",
       [](Divide f, BigInt& n, BigInt& d, BigInt& q, BigInt& r) {
         f(q, d, n, d);
         r = d;
       }},
      {"q is n, r is d",
       [](Divide f, BigInt& n, BigInt& d, BigInt& q, BigInt& r) {
         f(n, d, n, d);
         q = n;
         r = d;
       }},
      {"q is d, r is n",
       [](Divide f, BigInt& n, BigInt& d, BigInt& q, BigInt& r) {
         f(d, n, n, d);
         q = d;
         r = n;
       }},
  };
  for (const Pattern& pattern : kPatterns) {
    expectAliasSafe(
        pattern.name,
        [&](BigInt& n, BigInt& d, BigInt& q, BigInt& r) { pattern.run(divide, n, d, q, r); },
        floored);
  }
}

TEST(Division, OutputsMayBeTheInputVariables) { expectEveryAliasSafe(division, true); }

TEST(UnsignedDivRem, OutputsMayBeTheInputVariables) {
  expectEveryAliasSafe(static_cast<Divide>(unsignedDivRem), false);
}

TEST(UnsignedDivRem, OneLimbQuotientMayBeTheDividend) {
  BigInt n =
      big("0x1 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
  Mpz expected;
  uint32_t r = 0;
  unsignedDivRem(n, r, n, 1000000007u);
  uint32_t wr = static_cast<uint32_t>(
      mpz_tdiv_q_ui(expected.get(), Mpz(oracle::powerOfTwo(288)).get(), 1000000007u));
  EXPECT_TRUE(oracle::sameValue(n, expected)) << dump(n);
  EXPECT_EQ(r, wr);
}

// The quotient by one limb against GMP at lengths across both of the kernel's forms (the
// reciprocal's chain and the remainder chain), for every kind of divisor: 1, 2, small odd and
// even, top bit set, 2^32 - 1; into a separate quotient, into the dividend itself, and the
// remainder alone.
TEST(UnsignedDivRem, OneLimbQuotientsAtEveryLengthMatchTheOracle) {
  oracle::ValueGenerator gen(2020);
  for (std::size_t n = 1; n <= 420; n += n < 48 ? 1 : 29) {
    BigInt a = gen.magnitude(n);
    Mpz wide(a);
    for (uint32_t k : {1u, 2u, 9u, 10u, 1000000007u, 0x80000000u, 0xC0FFEE17u, 0xFFFFFFFFu}) {
      Mpz want;
      auto wantRemainder = static_cast<uint32_t>(mpz_tdiv_q_ui(want.get(), wide.get(), k));
      BigInt q, aliased = a;
      uint32_t r = 0, aliasedRemainder = 0;
      unsignedDivRem(q, r, a, k);
      unsignedDivRem(aliased, aliasedRemainder, aliased, k);
      EXPECT_TRUE(oracle::sameValue(q, want)) << n << " limbs by " << k;
      EXPECT_TRUE(oracle::isNormalised(q)) << n << " limbs by " << k;
      EXPECT_EQ(r, wantRemainder) << n << " limbs by " << k;
      EXPECT_TRUE(oracle::sameValue(aliased, want)) << n << " limbs by " << k << " (in place)";
      EXPECT_EQ(aliasedRemainder, wantRemainder) << n << " limbs by " << k << " (in place)";
      // The remainder alone, which takes its own form of the kernel.
      EXPECT_EQ(mod(a, initBigInt(k)), initBigInt(wantRemainder)) << n << " limbs by " << k;
    }
  }
}

// The remainder alone by a divisor of two limbs, which takes the remainder chain from a few
// dozen dividend limbs, against GMP at lengths across that bound: divisors at 2^32, top bit set
// and 2^64 - 1, both signs of each operand, floored (mod), truncated (%) and in place (%=).
TEST(Division, RemaindersByTwoLimbDivisorsMatchTheOracle) {
  oracle::ValueGenerator gen(2121);
  const BigInt divisors[] = {big("0x1 00000000"), big("0x80000000 00000001"),
                             big("0xC0FFEE17 C0FFEE17"), big("0xFFFFFFFF FFFFFFFF")};
  for (std::size_t n = 2; n <= 200; n += n < 72 ? 1 : 31) {
    BigInt magnitude = gen.magnitude(n);
    for (const BigInt& divisor : divisors) {
      for (int signs = 0; signs < 4; ++signs) {
        BigInt a = signs & 1 ? -magnitude : magnitude, d = signs & 2 ? -divisor : divisor;
        Mpz floored, truncated;
        mpz_fdiv_r(floored.get(), Mpz(a).get(), Mpz(d).get());
        mpz_tdiv_r(truncated.get(), Mpz(a).get(), Mpz(d).get());
        BigInt inPlace = a;
        inPlace %= d;
        std::string what = std::to_string(n) + " limbs, signs " + std::to_string(signs);
        EXPECT_TRUE(oracle::sameValue(mod(a, d), floored)) << what;
        EXPECT_TRUE(oracle::sameValue(a % d, truncated)) << what;
        EXPECT_TRUE(oracle::sameValue(inPlace, truncated)) << what << " (in place)";
        EXPECT_TRUE(oracle::isNormalised(inPlace)) << what;
      }
    }
  }
}

// The long division's working limbs live on the stack up to a dividend of
// about 1,600 limbs with its divisor, and in one heap block beyond; the
// digits and the remainder go straight to the outputs, or the quotient not
// at all for mod. Sizes on both sides of that bound, odd and even divisor
// lengths (the multiply-and-subtract takes limbs in pairs), divisors whose
// top limb needs no shift, and dividends one below a multiple, whose digit
// steps need the most correction.
TEST(Division, LongDivisionsAcrossTheWorkingBlockSize) {
  struct Shape {
    std::size_t n, d;
  };
  const Shape shapes[] = {{9, 5},      {16, 8},     {64, 32},    {65, 33},    {200, 7},
                          {1024, 512}, {1025, 513}, {1100, 520}, {2000, 999}, {1601, 2}};
  oracle::ValueGenerator gen(0x6c6f6e67646976ULL);
  for (const Shape& shape : shapes) {
    for (int round = 0; round < 3; ++round) {
      BigInt d = gen.magnitude(shape.d);
      if (round == 1) d.limbs.data()[shape.d - 1] |= 0x80000000u;
      BigInt n = round == 2 ? d * gen.magnitude(shape.n - shape.d) - one : gen.magnitude(shape.n);
      if (round == 0) n = -n;
      Mpz wq, wr;
      mpz_fdiv_qr(wq.get(), wr.get(), Mpz(n).get(), Mpz(d).get());
      BigInt q, r;
      division(q, r, n, d);
      EXPECT_TRUE(oracle::sameValue(q, wq)) << shape.n << " / " << shape.d << " round " << round;
      EXPECT_TRUE(oracle::sameValue(r, wr)) << shape.n << " / " << shape.d << " round " << round;
      EXPECT_TRUE(oracle::isNormalised(q) && oracle::isNormalised(r));
      BigInt m = mod(n, d);
      EXPECT_TRUE(oracle::sameValue(m, wr)) << shape.n << " mod " << shape.d;
      // The outputs may be the dividend's variable.
      BigInt nq = n, nr = n, other;
      division(nq, other, nq, d);
      EXPECT_TRUE(oracle::sameValue(nq, wq)) << shape.n << " / " << shape.d;
      division(other, nr, nr, d);
      EXPECT_TRUE(oracle::sameValue(nr, wr)) << shape.n << " / " << shape.d;
    }
  }
}

// Dividends of three to eight limbs by divisors of three and four: the
// words of the short division, one to three digits by a two-word divisor,
// with the divisor's top bit at every position of its top word (shifts 0 to
// 63) and dividends whose windows start at the divisor's top words (the
// largest digit estimate) or one below a multiple. Both mod and the
// quotient-and-remainder form run on these words; checked against GMP.
TEST(Division, ShortDividendsByTwoWordDivisors) {
  oracle::ValueGenerator gen(0x73686f7274ULL);
  for (std::size_t dl = 3; dl <= 4; ++dl) {
    for (int top = 0; top < 32; top += 3) {
      for (std::size_t nl = dl; nl <= 8; ++nl) {
        for (int round = 0; round < 4; ++round) {
          BigInt d = gen.magnitude(dl);
          d.limbs.data()[dl - 1] = (d.limbs.data()[dl - 1] >> top) | (0x80000000u >> top);
          BigInt n = gen.magnitude(nl);
          if (round == 1 && nl > dl) {  // the window's top limbs are the divisor's
            for (std::size_t i = 0; i < dl; ++i) n.limbs.data()[nl - dl + i] = d.limbs.data()[i];
            normalize(n);
          } else if (round == 2 && nl > dl) {
            n = d * gen.magnitude(nl - dl) - one;
          } else if (round == 3) {
            for (uint32_t& limb : n.limbs) limb = 0xFFFFFFFFu;
          }
          Mpz wq, wr;
          mpz_fdiv_qr(wq.get(), wr.get(), Mpz(n).get(), Mpz(d).get());
          BigInt m = mod(n, d), q, r;
          division(q, r, n, d);
          EXPECT_TRUE(oracle::sameValue(m, wr))
              << dump(n) << " mod " << dump(d) << " = " << dump(m);
          EXPECT_TRUE(oracle::sameValue(q, wq)) << dump(n) << " / " << dump(d) << " = " << dump(q);
          EXPECT_TRUE(oracle::sameValue(r, wr)) << dump(n) << " / " << dump(d) << " r " << dump(r);
          EXPECT_TRUE(oracle::isNormalised(m) && oracle::isNormalised(q) &&
                      oracle::isNormalised(r));
        }
      }
    }
  }
}

}  // namespace
}  // namespace bigints
