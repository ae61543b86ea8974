// Every in-place form with its result one of its operands, against GMP: the
// result must be what a separate result variable would get, as GMP's own
// functions give. The shapes that matter are those where the result's
// storage must grow (a sum or product longer than its block, a result that
// starts inline and ends on the heap) and those where it shrinks.
#include <gtest/gtest.h>

#include <bigints/bigints.h>
#include <bigints/operators.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::Mpz;

// Operand lengths: inline, a full inline block, just past it, a block
// boundary (32, 64 limbs) and long ones that take the products for long
// operands.
const std::size_t kLengths[] = {1, 2, 5, 15, 16, 17, 31, 32, 33, 64, 65, 130};

BigInt randomValue(std::mt19937_64& rng, std::size_t limbs) {
  BigInt value;
  value.limbs.resize(limbs);
  for (uint32_t& limb : value.limbs) limb = static_cast<uint32_t>(rng());
  if (value.limbs.data()[limbs - 1] == 0) value.limbs.data()[limbs - 1] = 1;
  value.negative = (rng() & 1) != 0;
  return value;
}

// A two-operand form and GMP's answer for it.
struct Form {
  const char* name;
  std::function<void(BigInt&, const BigInt&, const BigInt&)> run;
  std::function<Mpz(const Mpz&, const Mpz&)> expected;
};

Mpz gmpAbs(const Mpz& a) {
  Mpz r;
  mpz_abs(r.get(), a.get());
  return r;
}
Mpz gmpSub(const Mpz& a, const Mpz& b) {
  Mpz r;
  mpz_sub(r.get(), a.get(), b.get());
  return r;
}

const Form kForms[] = {
    {"addition", [](BigInt& r, const BigInt& x, const BigInt& y) { addition(r, x, y); },
     [](const Mpz& x, const Mpz& y) { return oracle::sum(x, y); }},
    {"subtraction", [](BigInt& r, const BigInt& x, const BigInt& y) { subtraction(r, x, y); },
     gmpSub},
    {"unsignedAddition",
     [](BigInt& r, const BigInt& x, const BigInt& y) { unsignedAddition(r, x, y); },
     [](const Mpz& x, const Mpz& y) { return oracle::sum(gmpAbs(x), gmpAbs(y)); }},
    {"unsignedSubtraction",
     [](BigInt& r, const BigInt& x, const BigInt& y) { unsignedSubtraction(r, x, y); },
     [](const Mpz& x, const Mpz& y) { return gmpSub(gmpAbs(x), gmpAbs(y)); }},
    {"multiplication", [](BigInt& r, const BigInt& x, const BigInt& y) { multiplication(r, x, y); },
     [](const Mpz& x, const Mpz& y) { return oracle::product(x, y); }},
    {"unsignedMultiplication",
     [](BigInt& r, const BigInt& x, const BigInt& y) {
       unsignedMultiplication(r, x, y);
       r.negative = false;  // the form leaves the flag alone
     },
     [](const Mpz& x, const Mpz& y) { return gmpAbs(oracle::product(x, y)); }},
};

std::string describe(const char* form, const char* pattern, std::size_t lx, std::size_t ly) {
  return std::string(form) + pattern + " with " + std::to_string(lx) + " and " +
         std::to_string(ly) + " limbs";
}

TEST(Aliasing, TwoOperandFormsWithTheResultAnOperand) {
  std::mt19937_64 rng(0xA11A5);
  for (const Form& form : kForms) {
    for (std::size_t lx : kLengths) {
      for (std::size_t ly : kLengths) {
        BigInt x = randomValue(rng, lx), y = randomValue(rng, ly);
        Mpz mx(x), my(y);
        BigInt r = x;
        form.run(r, r, y);
        EXPECT_TRUE(oracle::sameValue(r, form.expected(mx, my)) && oracle::isNormalised(r))
            << describe(form.name, "(r, r, y)", lx, ly);
        r = y;
        form.run(r, x, r);
        EXPECT_TRUE(oracle::sameValue(r, form.expected(mx, my)) && oracle::isNormalised(r))
            << describe(form.name, "(r, x, r)", lx, ly);
      }
      BigInt x = randomValue(rng, lx);
      Mpz mx(x);
      BigInt r = x;
      form.run(r, r, r);
      EXPECT_TRUE(oracle::sameValue(r, form.expected(mx, mx)) && oracle::isNormalised(r))
          << describe(form.name, "(r, r, r)", lx, lx);
    }
  }
}

TEST(Aliasing, FormsWithAWordOperand) {
  std::mt19937_64 rng(0xA11A6);
  for (std::size_t lx : kLengths) {
    for (uint32_t k : {0u, 1u, 0xFFFFFFFFu}) {
      BigInt x = randomValue(rng, lx);
      // All ones, so that a sum carries out of the top limb and grows.
      if (lx == 16 || lx == 32) std::fill(x.limbs.begin(), x.limbs.end(), 0xFFFFFFFFu);
      Mpz ax = gmpAbs(Mpz(x));
      BigInt r = x;
      unsignedAdditionInt(r, r, k);
      EXPECT_TRUE(oracle::sameValue(r, oracle::sum(ax, Mpz(static_cast<long>(k)))))
          << "unsignedAdditionInt(r, r, " << k << ") with " << lx << " limbs";
      r = x;
      unsignedSubtractionInt(r, r, k);
      EXPECT_TRUE(oracle::sameValue(r, gmpSub(ax, Mpz(static_cast<long>(k)))))
          << "unsignedSubtractionInt(r, r, " << k << ") with " << lx << " limbs";
      auto signedK = static_cast<int32_t>(k);
      r = x;
      subtractionInt(r, r, signedK);
      EXPECT_TRUE(oracle::sameValue(r, gmpSub(Mpz(x), Mpz(signedK))))
          << "subtractionInt(r, r, " << signedK << ") with " << lx << " limbs";
    }
  }
}

// The result-first shifts with the result the operand, by counts inside a
// limb, of whole limbs, and past the word paths, both ways.
TEST(Aliasing, ShiftsWithTheResultTheOperand) {
  std::mt19937_64 rng(0xA11A9);
  for (std::size_t lx : kLengths) {
    for (int64_t count : {0, 1, 13, 31, 32, 64, 127, 128, 1000}) {
      BigInt x = randomValue(rng, lx);
      Mpz mx(x), left, right;
      mpz_mul_2exp(left.get(), mx.get(), static_cast<mp_bitcnt_t>(count));
      mpz_fdiv_q_2exp(right.get(), mx.get(), static_cast<mp_bitcnt_t>(count));
      BigInt r = x;
      shiftLeft(r, r, count);
      EXPECT_TRUE(oracle::sameValue(r, left) && oracle::isNormalised(r))
          << "shiftLeft(r, r, " << count << ") with " << lx << " limbs";
      r = x;
      shiftRight(r, r, count);
      EXPECT_TRUE(oracle::sameValue(r, right) && oracle::isNormalised(r))
          << "shiftRight(r, r, " << count << ") with " << lx << " limbs";
    }
  }
}

// The divisions with any output one of the inputs; q and r are distinct.
TEST(Aliasing, DivisionsWithAnOutputAnInput) {
  std::mt19937_64 rng(0xA11A7);
  enum Pattern { kQIsN, kRIsN, kQIsD, kRIsD };
  for (std::size_t ln : kLengths) {
    for (std::size_t ld : kLengths) {
      if (ld > ln + 2) continue;
      BigInt n = randomValue(rng, ln), d = randomValue(rng, ld);
      Mpz mn(n), md(d), fq, fr, tq, tr;
      mpz_fdiv_qr(fq.get(), fr.get(), mn.get(), md.get());
      mpz_tdiv_qr(tq.get(), tr.get(), gmpAbs(mn).get(), gmpAbs(md).get());
      for (Pattern pattern : {kQIsN, kRIsN, kQIsD, kRIsD}) {
        auto where = "pattern " + std::to_string(pattern) + ", " + std::to_string(ln) + " by " +
                     std::to_string(ld) + " limbs";
        for (bool floored : {false, true}) {
          BigInt a = n, b = d, other;
          BigInt& dividend = a;
          BigInt& divisor = b;
          BigInt& q = pattern == kQIsN ? a : pattern == kQIsD ? b : other;
          BigInt& r = pattern == kRIsN ? a : pattern == kRIsD ? b : other;
          if (floored) {
            division(q, r, dividend, divisor);
            EXPECT_TRUE(oracle::sameValue(q, fq) && oracle::sameValue(r, fr))
                << "division, " << where;
          } else {
            unsignedDivRem(q, r, dividend, divisor);
            EXPECT_TRUE(oracle::sameValue(abs(q), tq) && oracle::sameValue(abs(r), tr))
                << "unsignedDivRem, " << where;
          }
        }
      }
    }
    BigInt q = randomValue(rng, ln);
    Mpz expected = gmpAbs(Mpz(q));
    uint32_t rem = 0;
    unsignedDivRem(q, rem, q, 1000000007u);
    EXPECT_EQ(mpz_fdiv_q_ui(expected.get(), expected.get(), 1000000007u), rem);
    EXPECT_TRUE(oracle::sameValue(abs(q), expected)) << "unsignedDivRem(q, r, q, k), " << ln;
  }
}

// x op= x for every compound operator.
TEST(Aliasing, CompoundOperatorsOnThemselves) {
  struct Compound {
    const char* name;
    void (*run)(BigInt&);
    void (*expected)(mpz_ptr, mpz_srcptr);
  };
  // The right operand is x itself, through std::as_const where the compiler
  // would take x op= x for a slip.
  const Compound compounds[] = {
      {"x += x", [](BigInt& x) { x += x; }, [](mpz_ptr r, mpz_srcptr a) { mpz_add(r, a, a); }},
      {"x -= x", [](BigInt& x) { x -= std::as_const(x); },
       [](mpz_ptr r, mpz_srcptr a) { mpz_sub(r, a, a); }},
      {"x *= x", [](BigInt& x) { x *= x; }, [](mpz_ptr r, mpz_srcptr a) { mpz_mul(r, a, a); }},
      {"x /= x", [](BigInt& x) { x /= std::as_const(x); },
       [](mpz_ptr r, mpz_srcptr a) { mpz_tdiv_q(r, a, a); }},
      {"x %= x", [](BigInt& x) { x %= std::as_const(x); },
       [](mpz_ptr r, mpz_srcptr a) { mpz_tdiv_r(r, a, a); }},
      {"x &= x", [](BigInt& x) { x &= std::as_const(x); },
       [](mpz_ptr r, mpz_srcptr a) { mpz_and(r, a, a); }},
      {"x |= x", [](BigInt& x) { x |= std::as_const(x); },
       [](mpz_ptr r, mpz_srcptr a) { mpz_ior(r, a, a); }},
      {"x ^= x", [](BigInt& x) { x ^= std::as_const(x); },
       [](mpz_ptr r, mpz_srcptr a) { mpz_xor(r, a, a); }},
  };
  std::mt19937_64 rng(0xA11A8);
  for (const Compound& c : compounds) {
    for (std::size_t lx : kLengths) {
      BigInt x = randomValue(rng, lx);
      Mpz expected(x);
      c.expected(expected.get(), Mpz(x).get());
      c.run(x);
      EXPECT_TRUE(oracle::sameValue(x, expected) && oracle::isNormalised(x))
          << c.name << " with " << lx << " limbs";
    }
  }
}

}  // namespace
}  // namespace bigints
