// gcdExt, invMod, the Jacobi, Legendre and Kronecker symbols and modSqrt
// against GMP (mpz_gcdext, mpz_invert, mpz_jacobi, mpz_legendre,
// mpz_kronecker), on tables of edge cases and on random operands of every
// length up to past the half-gcd threshold.
#include <gmp.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bigints/magnitude/thresholds.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace {

using bigints::BigInt;
using bigints::oracle::fromMpz;
using bigints::oracle::Mpz;
using namespace bigints::literals;

// Edge operands: zeros, ones, powers of two and their neighbours, the
// edges of the built-in integer types.
std::vector<BigInt> edgeValues() {
  std::vector<BigInt> values;
  for (const char* text : {"0",
                           "1",
                           "2",
                           "3",
                           "4",
                           "6",
                           "7",
                           "8",
                           "12",
                           "2147483647",
                           "2147483648",
                           "4294967295",
                           "4294967296",
                           "9223372036854775807",
                           "9223372036854775808",
                           "18446744073709551615",
                           "18446744073709551616",
                           "340282366920938463463374607431768211455",
                           "340282366920938463463374607431768211456",
                           "1000000007",
                           "170141183460469231731687303715884105727"}) {
    // Both signs enter, so 21 texts give 42 operands. The text "0" yields both zero and its
    // negation, which lets the callers see how a negated zero is handled.
    BigInt v = bigints::oracle::big(text);
    values.push_back(v);
    values.push_back(-v);
  }
  return values;
}

// Operand lengths in limbs: a fixed set, then lengths around the half-gcd threshold g. With g = 12
// the second loop adds 11, 12, 13, 27 and 60. Lengths above 3000 are kept only when kSmall is set,
// which bounds the running time when the threshold is large.
std::vector<std::size_t> lengths() {
  std::size_t g = bigints::magnitude::kGcdLimbs;
  std::vector<std::size_t> result{1, 2, 3, 4, 5, 8, 17, 40};
  for (std::size_t n : {g - 1, g, g + 1, 2 * g + 3, 5 * g}) {
    if (n <= 3000 || bigints::magnitude::kSmall) result.push_back(n);
  }
  return result;
}

// Compares the cofactors digit for digit, not just the identity a·s + b·t = g. Many pairs satisfy
// that identity, so gcdExt must choose the very pair mpz_gcdext chooses; a change that returns
// another valid pair fails here.
void expectGcdExt(const BigInt& a, const BigInt& b) {
  Mpz g, s, t, ma(a), mb(b);
  mpz_gcdext(g.get(), s.get(), t.get(), ma.get(), mb.get());
  bigints::ExtendedGcd r = bigints::gcdExt(a, b);
  std::string what = "gcdExt(" + ma.str(16) + ", " + mb.str(16) + ")";
  EXPECT_EQ(Mpz(r.g).str(16), g.str(16)) << what;
  EXPECT_EQ(Mpz(r.s).str(16), s.str(16)) << what;
  EXPECT_EQ(Mpz(r.t).str(16), t.str(16)) << what;
  for (const BigInt* v : {&r.g, &r.s, &r.t}) {
    EXPECT_TRUE(bigints::oracle::isNormalised(*v)) << what;
    // GMP has no negative zero, so the text comparison above cannot reveal a sign left on a zero
    // result.
    if (bigints::isZero(*v)) {
      EXPECT_FALSE(v->negative) << what;
    }
  }
}

void expectInvMod(const BigInt& a, const BigInt& m) {
  // GMP leaves a zero modulus undefined, so such pairs are skipped here; ZeroModulusRaises covers
  // that case.
  if (bigints::isZero(m)) return;
  Mpz inverse, ma(a), mm(m);
  bool exists = mpz_invert(inverse.get(), ma.get(), mm.get()) != 0;
  std::optional<BigInt> r = bigints::invMod(a, m);
  std::string what = "invMod(" + ma.str(16) + ", " + mm.str(16) + ")";
  // Modulo 1 or -1 every integer is congruent to 0, so the inverse must be present and equal to 0.
  // GMP's return value is not consulted for this case.
  if (mpz_cmpabs_ui(mm.get(), 1) == 0) {
    ASSERT_TRUE(r.has_value()) << what;
    EXPECT_TRUE(bigints::isZero(*r)) << what;
    return;
  }
  // The assertion leaves this helper on a mismatch, so the dereference below cannot meet an empty
  // optional.
  ASSERT_EQ(r.has_value(), exists) << what;
  if (exists) {
    EXPECT_EQ(Mpz(*r).str(16), inverse.str(16)) << what;
  }
}

TEST(GcdExt, EdgeValues) {
  std::vector<BigInt> values = edgeValues();
  for (const BigInt& a : values) {
    for (const BigInt& b : values) expectGcdExt(a, b);
  }
}

TEST(GcdExt, RandomOperandsOfEveryLength) {
  bigints::oracle::ValueGenerator gen(0x6ced);
  for (std::size_t n : lengths()) {
    // For n = 40 the second lengths are 40, 39, 21 and 1: equal, nearly equal, about half, and a
    // single limb. For n = 1 all four are 1.
    for (std::size_t m : {n, n > 1 ? n - 1 : 1, n / 2 + 1, std::size_t{1}}) {
      int cases = n > 1000 ? 2 : 20;
      for (int i = 0; i < cases; ++i) {
        BigInt a = gen.magnitude(n), b = gen.magnitude(m);
        if (gen.coin()) a = -a;
        if (gen.coin()) b = -b;
        expectGcdExt(a, b);
        expectGcdExt(b, a);
      }
    }
  }
}

TEST(GcdExt, CommonFactorsAndMultiples) {
  bigints::oracle::ValueGenerator gen(0x6cee);
  for (std::size_t n : lengths()) {
    BigInt g = gen.magnitude(n / 3 + 1);
    BigInt a = g * gen.magnitude(n), b = g * gen.magnitude(n);
    expectGcdExt(a, b);
    // One operand is the gcd up to sign in these three calls, so the Euclidean steps end at once:
    // 2g and 6g have the gcd 2g, in either order.
    expectGcdExt(a * b, b);              // b divides the first
    expectGcdExt(2 * g, 4 * g + 2 * g);  // |a| = 2g
    expectGcdExt(6 * g, 2 * g);          // |b| = 2g
  }
}

TEST(GcdExt, ConsecutiveFibonacciNumbersTakeTheLongestEuclid) {
  // Consecutive Fibonacci numbers give the quotient 1 at every step but the last. F(93) is the
  // largest that fits in 64 bits, so 93 and 94 sit at the edge of the word.
  for (uint64_t n : {10u, 93u, 94u, 200u, 1000u, 5000u}) {
    expectGcdExt(bigints::fibonacci(n + 1), bigints::fibonacci(n));
    expectGcdExt(bigints::fibonacci(n), -bigints::fibonacci(n + 1));
  }
}

TEST(InvMod, EdgeValuesAndRandomOperands) {
  std::vector<BigInt> values = edgeValues();
  for (const BigInt& a : values) {
    for (const BigInt& m : values) expectInvMod(a, m);
  }
  bigints::oracle::ValueGenerator gen(0x1417);
  for (std::size_t n : lengths()) {
    int cases = n > 1000 ? 2 : 20;
    for (int i = 0; i < cases; ++i) {
      BigInt m = gen.magnitude(n);
      // About half of the values are three limbs longer than the modulus and have to be reduced.
      // Below, m | 1 makes the modulus odd, which rules out a common factor 2 and so leaves more
      // pairs with an inverse.
      expectInvMod(gen.magnitude(gen.coin() ? n : n + 3), m);
      expectInvMod(-gen.magnitude(n), m | 1);
    }
  }
}

TEST(InvMod, ZeroModulusRaises) {
  EXPECT_THROW((void)bigints::invMod(5_big, 0_big), bigints::DivByZeroDefect);
}

// ----- Residue symbols ------------------------------------------------------------

TEST(Jacobi, AgainstGmp) {
  std::vector<BigInt> values = edgeValues();
  bigints::oracle::ValueGenerator gen(0x1ac0);
  for (std::size_t n : {1u, 2u, 3u, 5u, 17u, 60u}) {
    for (int i = 0; i < 6; ++i) {
      values.push_back(gen.magnitude(n));
      values.push_back(-gen.magnitude(n));
    }
  }
  for (const BigInt& a : values) {
    for (const BigInt& n : values) {
      Mpz ma(a), mn(n);
      std::string what = ma.str() + " / " + mn.str();
      EXPECT_EQ(bigints::kronecker(a, n), mpz_kronecker(ma.get(), mn.get())) << what;
      // The Kronecker symbol is defined for every n, the other two here only for odd positive n.
      // Odd composites such as 2^64 - 1 reach legendre as well: GMP's mpz_legendre is the same
      // function as mpz_jacobi, so legendre must return the Jacobi symbol there and not reject the
      // modulus.
      bool oddPositive = mpz_sgn(mn.get()) > 0 && mpz_odd_p(mn.get());
      if (oddPositive) {
        EXPECT_EQ(bigints::jacobi(a, n), mpz_jacobi(ma.get(), mn.get())) << what;
        EXPECT_EQ(bigints::legendre(a, n), mpz_legendre(ma.get(), mn.get())) << what;
      } else {
        EXPECT_THROW((void)bigints::jacobi(a, n), std::domain_error) << what;
        EXPECT_THROW((void)bigints::legendre(a, n), std::domain_error) << what;
      }
    }
  }
}

// The rounds on word vectors: lengths either side of the word-pair rounds'
// threshold and long ones, moduli with a common factor (symbol 0), values
// with long runs of zero bits at the bottom (the twos stripped on the whole
// value), neighbours of Fibonacci numbers (every quotient 1) and a value
// just above the modulus.
TEST(Jacobi, LongOperandsAndShapesAgainstGmp) {
  bigints::oracle::ValueGenerator gen(0x1ac1);
  // The threshold counts words, while gen.magnitude counts 32-bit limbs, two to a 64-bit word.
  std::size_t pair = 2 * bigints::magnitude::kLehmerWordPairWords;
  std::vector<std::pair<BigInt, BigInt>> pairs;
  for (std::size_t n : {pair - 3, pair, pair + 3, std::size_t{150}, std::size_t{700}}) {
    BigInt odd = gen.magnitude(n) | 1, other = gen.magnitude(n - 1) | 1;
    pairs.emplace_back(gen.magnitude(n + 2), odd);
    pairs.emplace_back(gen.magnitude(n / 2), odd);
    pairs.emplace_back(other * gen.magnitude(3), (other * gen.magnitude(2)) | 1);
    // The shift is 197 bits: three whole words and five bits more.
    pairs.emplace_back(gen.magnitude(n / 3) << (64 * 3 + 5), odd);
    // Subtracting the modulus once leaves a value with at least 61 zero bits at the bottom.
    pairs.emplace_back((gen.magnitude(n / 2) << 61) + odd, odd);
    pairs.emplace_back(odd + 2, odd);
    // Every third Fibonacci number is even, so | 1 is needed to keep the modulus odd for jacobi.
    pairs.emplace_back(bigints::fibonacci(32 * n), bigints::fibonacci(32 * n + 1) | 1);
  }
  for (const auto& [a, n] : pairs) {
    for (const BigInt& x : {a, -a}) {
      Mpz mx(x), mn(n);
      EXPECT_EQ(bigints::jacobi(x, n), mpz_jacobi(mx.get(), mn.get()))
          << mx.str(16) << " / " << mn.str(16);
      // The factor 8 makes the modulus even, which only kronecker accepts. It contributes (x/2)³ =
      // (x/2), which is 0 for even x.
      EXPECT_EQ(bigints::kronecker(x, n << 3), mpz_kronecker(mx.get(), Mpz(n << 3).get()))
          << mx.str(16) << " / 8·" << mn.str(16);
    }
  }
}

// ----- Square roots modulo a prime ---------------------------------------------------

TEST(ModSqrt, SquaresHaveRootsAndNonSquaresNone) {
  // Primes with 2^e || p - 1 for e = 1 (p = 3 mod 4) up to 2^32 | p - 1.
  std::vector<BigInt> primes = {2_big,
                                3_big,
                                5_big,
                                13_big,
                                17_big,
                                97_big,
                                257_big,
                                65537_big,
                                1000000007_big,
                                998244353_big,
                                18446744069414584321_big,
                                (1_big << 127) - 1,
                                (1_big << 255) - 19};
  bigints::oracle::ValueGenerator gen(0x5a47);
  // The exponent e decides how much work a root takes: 97 - 1 = 2^5·3 and 998244353 - 1 =
  // 2^23·119, while 1000000007 has e = 1.
  for (const BigInt& p : primes) {
    for (int i = 0; i < 12; ++i) {
      // The first three operands are fixed. p - 1 stands for -1, which for odd p is a square
      // exactly when p = 1 mod 4.
      BigInt a = i == 0 ? 0_big : i == 1 ? 1_big : i == 2 ? p - 1 : bigints::mod(gen.value(), p);
      std::optional<BigInt> r = bigints::modSqrt(a, p);
      Mpz ma(a), mp(p);
      // Zero and the modulus 2 are settled before mpz_legendre is asked: the symbol of 0 is 0, not
      // 1, and it is defined only for odd primes.
      bool square = mpz_sgn(ma.get()) == 0 || mpz_cmp_ui(mp.get(), 2) == 0 ||
                    mpz_legendre(ma.get(), mp.get()) == 1;
      ASSERT_EQ(r.has_value(), square) << ma.str() << " mod " << mp.str();
      if (!r) continue;
      EXPECT_EQ(bigints::mod(*r * *r, p), bigints::mod(a, p)) << ma.str() << " mod " << mp.str();
      // The roots are r and p - r, so the smaller has 2r <= p. Equality occurs only for p = 2 with
      // r = 1.
      EXPECT_TRUE(*r >= 0 && 2 * *r <= p) << "the smaller root";
    }
  }
}

TEST(ModSqrt, NegativeOperandsAreReducedFirst) {
  EXPECT_EQ(bigints::modSqrt(-1_big, 13_big), 5_big);  // 5² = 25 = -1 mod 13
  // -2 is 5 mod 7, and the nonzero squares modulo 7 are 1, 2 and 4.
  EXPECT_EQ(bigints::modSqrt(-2_big, 7_big), std::nullopt);
}

TEST(ModSqrt, ModulusThatIsNotPrimeThrows) {
  // 4 is a square modulo anything, so the exception must come from the modulus and not from a
  // missing root. 561 is a Carmichael number, which a plain Fermat test passes for every base
  // coprime to it.
  for (BigInt p : {0_big, 1_big, -7_big, 15_big, 561_big}) {
    EXPECT_THROW((void)bigints::modSqrt(4_big, p), std::domain_error) << p;
  }
}

}  // namespace

namespace {

// The functions take built-in integers where they take a BigInt, exactly,
// at the edges of each type too.
TEST(NumberTheory, BuiltInIntegerOperands) {
  // 240·(-9) + 46·47 = -2160 + 2162 = 2.
  bigints::ExtendedGcd r = bigints::gcdExt(240, 46);
  EXPECT_EQ(r.g, 2);
  EXPECT_EQ(r.s, -9);
  EXPECT_EQ(r.t, 47);
  EXPECT_EQ(bigints::invMod(3, 7), 5);
  EXPECT_EQ(bigints::jacobi(2, 7u), 1);
  EXPECT_EQ(bigints::kronecker(-1, -7L), 1);  // (-1/-1)·(-1/7) = (-1)·(-1)
  // The quotient is 2^62. The expected value is built as 2^63 - 2^62 in BigInt, because INT64_MAX
  // + 1 would overflow the built-in type.
  EXPECT_EQ(bigints::divExact(INT64_MIN, -2), BigInt(INT64_MAX) + 1 - (BigInt(INT64_MAX) + 1) / 2);
  EXPECT_EQ(bigints::removeFactor(UINT64_MAX, 5u).multiplicity, 1u);  // 2^64 - 1 = 3·5·17·257·...
  EXPECT_TRUE(bigints::isDivisible(INT64_MIN, 1LL << 62));
  // The difference is 2^64 - 1 - (-1) = 2^64, twice the modulus; it must be formed exactly, not in
  // 64 bits.
  EXPECT_TRUE(bigints::isCongruent(UINT64_MAX, -1, 1ULL << 63));
  EXPECT_EQ(bigints::sign(INT32_MIN), -1);
  // The result is 2^32 + 15, outside the operand's own type.
  EXPECT_EQ(bigints::nextPrime(UINT32_MAX), 4294967311u);
  EXPECT_EQ(bigints::prevPrime(INT64_MAX), 9223372036854775783);
  // (2^32)² is one more than UINT64_MAX, so the floor of the root is 2^32 - 1.
  EXPECT_EQ(bigints::root(UINT64_MAX, 2), UINT32_MAX);
  EXPECT_TRUE(bigints::isPerfectPower(INT64_MIN));  // (-2)^63
  // 3² = 9 = 2 mod 7; the other root, 4, is the larger one.
  EXPECT_EQ(bigints::modSqrt(2, 7), 3);
}

}  // namespace
