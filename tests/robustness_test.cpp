// Robustness: values outside the normalised form, requests too large for any
// machine, and the extreme machine integers.
//
// The fields of a BigInt are public, so a caller can build a value with a
// zero limb on top, with no limbs, or a zero of several limbs. Every
// operation must then either give the right value or raise a defect, never
// read or write out of bounds; the sanitizer build of this suite is what
// proves the last part. The right value is the one the limbs denote, as GMP
// reads them.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// The reference value of a BigInt, read limb by limb.
using Ref = oracle::Mpz;

std::string valueText(const BigInt& a) { return Ref(a).str(); }

BigInt raw(std::vector<uint32_t> limbs, bool negative = false) {
  BigInt a;
  a.limbs.resize(limbs.size());
  for (std::size_t i = 0; i < limbs.size(); ++i) a.limbs[i] = limbs[i];
  a.negative = negative;
  return a;
}

std::string describe(const BigInt& a) {
  std::string s = a.negative ? "-[" : "[";
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    s += (i ? ", " : "") + std::to_string(a.limbs.data()[i]);
  }
  return s + "]";
}

bool sameRepresentation(const BigInt& a, const BigInt& b) {
  return a.limbs == b.limbs && a.negative == b.negative;
}

// Values a caller can build by hand that no operation of the library makes.
std::vector<BigInt> oddValues() {
  return {raw({5, 0}),          raw({5, 0}, true), raw({1, 2, 0}),   raw({1, 2, 0}, true),
          raw({0xFFFFFFFF, 0}), raw({}),           raw({}, true),    raw({0}, true),
          raw({0, 0}),          raw({0, 0}, true), raw({7, 0, 0, 0})};
}

// Normalised partners for the odd values, of one, two and three limbs.
std::vector<BigInt> partners() {
  return {initBigInt(int32_t{7}), initBigInt(int32_t{-7}), initBigInt(int64_t{(1LL << 40) + 3}),
          -shl(initBigInt(int32_t{5}), 70), initBigInt(uint32_t{0})};
}

// Every pair with at least one odd operand, both ways round.
std::vector<std::pair<BigInt, BigInt>> oddPairs() {
  std::vector<std::pair<BigInt, BigInt>> pairs;
  for (const BigInt& odd : oddValues()) {
    for (const BigInt& other : partners()) {
      pairs.emplace_back(odd, other);
      pairs.emplace_back(other, odd);
    }
    for (const BigInt& other : oddValues()) pairs.emplace_back(odd, other);
  }
  return pairs;
}

using Binary = std::function<BigInt(const BigInt&, const BigInt&)>;
using RefBinary = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);

// Runs op on every odd pair: the value must match, or, where allowed, the
// operation may stop with an AssertionDefect (the borrow checks of
// subtraction); the operands must be unchanged either way.
void checkBinary(const char* name, const Binary& op, RefBinary ref, bool assertionAllowed) {
  for (const auto& [x, y] : oddPairs()) {
    SCOPED_TRACE(std::string(name) + " of " + describe(x) + " and " + describe(y));
    BigInt x0 = x, y0 = y;
    Ref want;
    ref(want.get(), Ref(x).get(), Ref(y).get());
    try {
      BigInt got = op(x, y);
      EXPECT_EQ(valueText(got), want.str());
    } catch (const AssertionDefect& defect) {
      EXPECT_TRUE(assertionAllowed) << defect.what();
    }
    EXPECT_TRUE(sameRepresentation(x, x0));
    EXPECT_TRUE(sameRepresentation(y, y0));
  }
}

TEST(NonNormalised, AdditionAndSubtractionGiveTheValueOrAnAssertionDefect) {
  checkBinary(
      "+", [](const BigInt& x, const BigInt& y) { return x + y; }, mpz_add, true);
  checkBinary(
      "-", [](const BigInt& x, const BigInt& y) { return x - y; }, mpz_sub, true);
}

// The case the subtraction assertions exist for: the zero limb on top of 5
// makes it look longer than 7, so the kernel borrows out of the top.
TEST(NonNormalised, SubtractionBelowAZeroTopLimbIsCaughtByItsAssertion) {
  BigInt result;
  EXPECT_THROW(unsignedSubtraction(result, raw({5, 0}), initBigInt(int32_t{7})), AssertionDefect);
  EXPECT_THROW(subtractionInt(result, raw({5, 0}), 7), AssertionDefect);
}

TEST(NonNormalised, MultiplicationAndGcdGiveTheValue) {
  checkBinary(
      "*", [](const BigInt& x, const BigInt& y) { return x * y; }, mpz_mul, false);
  checkBinary(
      "gcd", [](const BigInt& x, const BigInt& y) { return gcd(x, y); }, mpz_gcd, false);
}

int sign(int64_t r) { return (r > 0) - (r < 0); }

TEST(NonNormalised, ComparisonsOrderByValue) {
  for (const auto& [x, y] : oddPairs()) {
    SCOPED_TRACE("cmp of " + describe(x) + " and " + describe(y));
    int want = sign(mpz_cmp(Ref(x).get(), Ref(y).get()));
    EXPECT_EQ(sign(cmp(x, y)), want);
    EXPECT_EQ(x == y, want == 0);
    EXPECT_EQ(x < y, want < 0);
    for (int32_t k : {0, 5, -5, 7, std::numeric_limits<int32_t>::min()}) {
      int wantK = sign(mpz_cmp_si(Ref(x).get(), k));
      EXPECT_EQ(sign(cmp(x, k)), wantK) << "k = " << k;
      EXPECT_EQ(sign(cmp(k, x)), -wantK) << "k = " << k;
      EXPECT_EQ(x == k, wantK == 0) << "k = " << k;
    }
  }
}

TEST(NonNormalised, DivisionGivesTheFloorOrDivByZero) {
  for (const auto& [n, d] : oddPairs()) {
    SCOPED_TRACE("division of " + describe(n) + " by " + describe(d));
    BigInt n0 = n, d0 = d;
    Ref wantQ, wantR, rd(d);
    BigInt q, r;
    if (mpz_sgn(rd.get()) == 0) {
      EXPECT_THROW(division(q, r, n, d), DivByZeroDefect);
      EXPECT_THROW((void)mod(n, d), DivByZeroDefect);
    } else {
      mpz_fdiv_qr(wantQ.get(), wantR.get(), Ref(n).get(), rd.get());
      division(q, r, n, d);
      EXPECT_EQ(valueText(q), wantQ.str());
      EXPECT_EQ(valueText(r), wantR.str());
      EXPECT_EQ(valueText(mod(n, d)), wantR.str());
    }
    EXPECT_TRUE(sameRepresentation(n, n0));
    EXPECT_TRUE(sameRepresentation(d, d0));
  }
}

TEST(NonNormalised, ShiftsGiveTheFloorAndANormalisedResult) {
  for (const BigInt& x : oddValues()) {
    for (int64_t y : std::vector<int64_t>{0, 1, 31, 32, 33, 64, 95, 1000, kInt64Max}) {
      SCOPED_TRACE("shift of " + describe(x) + " by " + std::to_string(y));
      BigInt x0 = x;
      Ref wantR;
      mpz_fdiv_q_2exp(wantR.get(), Ref(x).get(), static_cast<mp_bitcnt_t>(y));
      BigInt right = shr(x, y);
      EXPECT_EQ(valueText(right), wantR.str());
      EXPECT_TRUE(right.limbs.size() == 1 || right.limbs.back() != 0) << describe(right);
      if (y <= 1000 || mpz_sgn(Ref(x).get()) == 0) {
        Ref wantL;
        mpz_mul_2exp(wantL.get(), Ref(x).get(), static_cast<mp_bitcnt_t>(y));
        BigInt left = shl(x, y);
        EXPECT_EQ(valueText(left), wantL.str());
        EXPECT_TRUE(left.limbs.size() == 1 || left.limbs.back() != 0) << describe(left);
      }
      EXPECT_TRUE(sameRepresentation(x, x0));
    }
  }
}

TEST(NonNormalised, TextIsTheValuesText) {
  for (const BigInt& x : oddValues()) {
    BigInt x0 = x;
    Ref ref(x);
    for (int64_t base : {2, 8, 10, 16, 32, 36}) {
      EXPECT_EQ(toString(x, base), ref.str(static_cast<int>(base))) << describe(x);
    }
    // A zero is "0" in any base, also when it has several limbs.
    if (mpz_sgn(ref.get()) == 0) {
      EXPECT_EQ(toString(x, 37), "0") << describe(x);
    } else {
      EXPECT_THROW((void)toString(x, 37), IndexDefect) << describe(x);
    }
    EXPECT_TRUE(sameRepresentation(x, x0));
  }
}

TEST(NonNormalised, DecGivesTheValueOrAnAssertionDefect) {
  for (const BigInt& x : oddValues()) {
    for (int64_t amount : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{5}, int64_t{1} << 40,
                           kInt64Min, kInt64Max}) {
      SCOPED_TRACE("dec of " + describe(x) + " by " + std::to_string(amount));
      Ref want(x), k;
      mpz_set_si(k.get(), amount);
      mpz_sub(want.get(), want.get(), k.get());
      BigInt value = x;
      try {
        dec(value, amount);
        EXPECT_EQ(valueText(value), want.str());
      } catch (const AssertionDefect&) {
      }
    }
  }
}

TEST(NonNormalised, QueriesReadOnlyTheLimbsThereAre) {
  EXPECT_EQ(countTrailingZeroBits(raw({})), 0);
  EXPECT_EQ(countTrailingZeroBits(raw({0, 0})), 64);
  EXPECT_EQ(countTrailingZeroBits(raw({0, 8, 0})), 35);
  EXPECT_TRUE(isZero(raw({})));
  EXPECT_FALSE(isZero(raw({0, 0})));  // the zero test looks at the form, not the value
  BigInt flagged = raw({0, 0}, true);
  normalize(flagged);
  EXPECT_TRUE(sameRepresentation(flagged, raw({0}, true)));
  EXPECT_TRUE(sameRepresentation(abs(raw({5, 0}, true)), raw({5, 0})));
}

// ----- Requests too large for any machine ------------------------------------

// Every one of these needs at least 128 GiB for the result's limbs; the
// library refuses them up front instead of touching memory it cannot have.
TEST(HugeRequests, ShlBeyondMemoryThrowsBadAlloc) {
  std::vector<int64_t> counts = {int64_t{1} << 40, (int64_t{1} << 41) + 7, int64_t{1} << 62,
                                 kInt64Max - 31, kInt64Max};
  for (const BigInt& x : {one, initBigInt(int32_t{-3}), -shl(initBigInt(int32_t{5}), 70)}) {
    for (int64_t y : counts) {
      EXPECT_THROW((void)shl(x, y), std::bad_alloc) << describe(x) << " << " << y;
    }
  }
}

TEST(HugeRequests, ShiftsThatNeedNoMemoryAnswerAtOnce) {
  for (int64_t y : {int64_t{1} << 40, int64_t{1} << 62, kInt64Max}) {
    EXPECT_TRUE(sameRepresentation(shl(zero, y), zero));
    EXPECT_EQ(valueText(shr(-shl(one, 100), y)), "-1");
    EXPECT_EQ(valueText(shr(shl(one, 100), y)), "0");
  }
}

TEST(HugeRequests, LimbCountsBeyondMemoryThrowBadAlloc) {
  for (std::size_t n : {std::size_t{1} << 35, std::size_t{1} << 58, std::size_t{1} << 62,
                        std::numeric_limits<std::size_t>::max()}) {
    LimbVector limbs;
    EXPECT_THROW(limbs.resize(n), std::bad_alloc) << n;
    EXPECT_THROW(limbs.reserve(n), std::bad_alloc) << n;
    EXPECT_EQ(limbs.size(), 0u);
  }
}

// A value of a million limbs: the bit-reading bases are linear in it.
TEST(HugeRequests, TextOfAMillionLimbs) {
  BigInt x;
  x.limbs.resize(1 << 20);
  uint32_t state = 12345;
  for (uint32_t& limb : x.limbs) limb = state = state * 1103515245u + 12345u;
  x.limbs[x.limbs.size() - 1] |= 1;
  x.negative = true;
  Ref ref(x);
  for (int64_t base : {8, 16}) EXPECT_EQ(toString(x, base), ref.str(static_cast<int>(base)));
}

// The chunked bases divide the whole value once per chunk, quadratic work, so
// the case is a few thousand limbs.
TEST(HugeRequests, DecimalTextOfThousandsOfLimbs) {
  BigInt x = shl(one, 32 * 5000) - one;
  EXPECT_EQ(toString(x, 10), Ref(x).str(10));
  dec(x, -1);
  EXPECT_EQ(toString(x, 10), Ref(x).str(10));
}

TEST(ExtremeIntegers, DecByTheInt64Limits) {
  std::vector<BigInt> values = {zero,
                                -zero,
                                one,
                                initBigInt(int32_t{-1}),
                                initBigInt(kInt64Min),
                                initBigInt(kInt64Max),
                                shl(one, 64),
                                -shl(one, 64),
                                shl(one, 63)};
  for (const BigInt& v : values) {
    for (int64_t amount : {kInt64Min, kInt64Max, kInt64Min + 1, kInt64Max - 1}) {
      Ref want(v), k;
      mpz_set_si(k.get(), amount);
      mpz_sub(want.get(), want.get(), k.get());
      BigInt value = v;
      dec(value, amount);
      EXPECT_EQ(valueText(value), want.str()) << valueText(v) << " - " << amount;
      EXPECT_TRUE(value.limbs.size() == 1 || value.limbs.back() != 0);
    }
  }
}

}  // namespace
}  // namespace bigints
