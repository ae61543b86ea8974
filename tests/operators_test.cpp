// The operators, conversions, streams, hashing and literals of
// bigints/operators.h, against GMP: every arithmetic and bitwise operator on
// random values of both signs (zeros with either flag among them), with
// built-in operands on either side, the compound forms on the left operand's
// own storage and on aliased operands, conversions at the limits of int64,
// uint64 and double, comparisons at the extremes of every built-in integer
// type, and stream round trips in every combination of the flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <ranges>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::fromMpz;
using oracle::Mpz;
using oracle::Snapshot;
using namespace bigints::literals;

// The count for the long random loops. Loops that keep their values in a vector, as in the sort
// and hash tests, use smaller counts of their own.
constexpr int kCases = 4000;

BigInt bigOf(const char* text) { return oracle::big(text); }

// Runs the operation and compares the kind and the whole message of the Defect it raises. Only
// Defect is caught here: an exception of another type leaves this function and fails the test
// through gtest instead. A value the operation returns is dropped.
template <class Operation>
void expectDefect(Operation operation, const char* kind, const std::string& message) {
  try {
    operation();
    ADD_FAILURE() << "no " << kind;
  } catch (const Defect& e) {
    // The kinds are C strings, so their characters are compared and not their addresses.
    EXPECT_STREQ(e.kind(), kind);
    EXPECT_EQ(e.message(), message);
  }
}

// A zero result has a clear flag, except where the core's sum gives a zero
// with the flag set (the sum of two such zeros): checkZeroFlag = false.
void expectSame(const BigInt& actual, const Mpz& expected, const std::string& what,
                bool checkZeroFlag = true) {
  // The value and its stored form are checked apart, since a result can equal GMP's number and
  // still be stored in a form that is not normalised.
  EXPECT_TRUE(oracle::sameValue(actual, expected))
      << what << ": got " << dump(actual) << ", GMP " << expected.str();
  EXPECT_TRUE(oracle::isNormalised(actual)) << what << ": " << dump(actual);
  // GMP has a single zero without a sign, so the comparison of values cannot show a flag left on a
  // zero. It needs this test of its own.
  if (checkZeroFlag && isZero(actual)) {
    EXPECT_FALSE(actual.negative) << what << ": a zero with the flag set";
  }
}

// ----- Arithmetic operators ----------------------------------------------------

TEST(Operators, TruncatingDivisionAndRemainderMatchGmp) {
  oracle::ValueGenerator gen(0x0E1);
  for (int i = 0; i < kCases; ++i) {
    // The divisor is drawn non-zero because GMP's division by zero ends the process rather than
    // failing a test. Zero divisors have their own test below.
    BigInt a = gen.value(), b = gen.nonZeroValue();
    // Random operands seldom divide evenly. A multiple of b forces a zero remainder, also for a
    // negative dividend, where the flag of that zero has to be clear.
    if (gen.chance(8)) a = b * gen.value();  // exact multiples
    // Taken before the first operator runs, so that the check after the two divisions shows
    // whether either of them wrote to an operand.
    Snapshot sa(a), sb(b);
    Mpz q, r;
    // mpz_tdiv_qr rounds the quotient towards zero and gives the remainder the dividend's sign,
    // the rule of C++ for built-in integers: -7 / 2 is -3 with remainder -1.
    mpz_tdiv_qr(q.get(), r.get(), Mpz(a).get(), Mpz(b).get());
    std::string what = dump(a) + " / " + dump(b);
    expectSame(a / b, q, what);
    expectSame(a % b, r, what);
    EXPECT_TRUE(sa.matches(a) && sb.matches(b));
    // The identity a == (a / b) * b + a % b, with the operators themselves.
    EXPECT_TRUE(a == (a / b) * b + a % b) << what;
  }
}

// Quotients of one word decided by the operands' top bits, and their
// remainders, at the edges of that test: a quotient one below the top bits'
// estimate (the low bits of the divisor all ones, the dividend's all zeros,
// so that the estimate leaves no room), quotients at the top of a word, and
// exact multiples.
TEST(Operators, OneWordQuotientsAtTheEdgesOfTheTopBitsEstimate) {
  // Bit 127 is set, so top is exactly 128 bits long and d below is 128 + lowBits bits long,
  // whatever lowBits is.
  const BigInt top = shl(1_big, 127) + 0x1234567_big;  // a divisor's top 128 bits
  // Divisors of 4 to 36 limbs, odd and even counts: the remainder is taken
  // by one row from 12 limbs on.
  for (int64_t lowBits : {1, 31, 32, 33, 64, 100, 200, 270, 300, 1000}) {
    // The counts 31, 32 and 33 put the end of these ones just before, on and just after a limb
    // boundary, and so change how far the top bits of d are shifted within its limbs.
    BigInt allOnes = shl(1_big, lowBits) - 1_big;
    BigInt d = shl(top, lowBits) + allOnes;
    // The largest word, the word with only its high bit set, a mixed one, and a quotient far
    // smaller than a word.
    for (const BigInt& q :
         {0xFFFFFFFFFFFFFFFF_big, 0x8000000000000000_big, 0xDEADBEEF12345678_big, 3_big}) {
      // The first dividend is smaller than d * q by allOnes * q, which is above zero and far below
      // d, so its quotient is q - 1 though the top bits suggest q. The others give q with
      // remainder 0, q - 1 with remainder d - 1, and q with remainder d - 1, the two ends of the
      // remainder's range.
      for (const BigInt& n : {shl(top * q, lowBits), d * q, d * q - 1_big, d * q + d - 1_big}) {
        Mpz q0, r0;
        mpz_tdiv_qr(q0.get(), r0.get(), Mpz(n).get(), Mpz(d).get());
        std::string what = dump(n) + " / " + dump(d);
        expectSame(n / d, q0, what);
        expectSame(n % d, r0, what);
        // The remainder over the dividend's own storage, the quotient over
        // the divisor's.
        BigInt quotient = d, remainder = n;
        // The order is quotient, remainder, dividend, divisor, so both results overwrite an
        // operand that is still being read. This function floors, but n and d are positive here,
        // where flooring and truncation agree and q0 and r0 serve for both.
        division(quotient, remainder, remainder, quotient);
        expectSame(quotient, q0, what);
        expectSame(remainder, r0, what);
      }
    }
  }
}

// Quotients alone of divisors from 64 limbs, whose low digits come from
// the operands' top limbs: across the shapes, with divisors whose low limbs
// are all ones and dividends n = q·d + r at the ends of r's range, where the
// truncated operands overestimate the digits or leave a remainder below
// them and the long division must decide.
TEST(Operators, QuotientsAloneMatchTheDivisionAtEveryShape) {
  oracle::ValueGenerator gen(0x0E2);
  // A local pair of sizes, not the enum of the same name in the operand shapes header. The pairs
  // include quotients much shorter than the divisor, one a single limb longer (128 and 129) and
  // one more than twice as long (131 and 300).
  struct Shape {
    std::size_t divisorLimbs, quotientLimbs;
  } shapes[] = {{64, 8},  {64, 32},   {100, 20},  {100, 51},
                {128, 8}, {128, 129}, {131, 300}, {200, 150}};
  for (const Shape& shape : shapes) {
    for (bool lowOnes : {false, true}) {
      BigInt d = gen.magnitude(shape.divisorLimbs);
      // Sets the low bits and leaves the top 40 as drawn: for 64 limbs, 2008 of the 2048 bits
      // become ones. A divisor cut to its top limbs is then as far below its true value as it can
      // be.
      if (lowOnes) d = d | (shl(1_big, 32 * static_cast<int64_t>(shape.divisorLimbs) - 40) - 1_big);
      BigInt q = gen.magnitude(shape.quotientLimbs);
      // A remainder has to stay below d for q to remain the quotient. The random one is therefore
      // drawn one limb shorter than the divisor.
      for (const BigInt& r : {0_big, 1_big, d - 1_big, gen.magnitude(shape.divisorLimbs - 1)}) {
        // Truncation makes the quotient of the negated dividend exactly -q. Flooring would give -q
        // - 1 for a non-zero r, so the negative case tells the two apart.
        for (const BigInt& n : {q * d + r, -(q * d + r)}) {
          Mpz q0;
          mpz_tdiv_q(q0.get(), Mpz(n).get(), Mpz(d).get());
          std::string what =
              std::to_string(shape.divisorLimbs) + " limbs, " + dump(n) + " / " + dump(d);
          expectSame(n / d, q0, what);
          // The compound form gets a copy of its own, as n is still needed unchanged for the
          // messages and d for the next dividend.
          BigInt compound = n;
          compound /= d;
          expectSame(compound, q0, what);
        }
      }
    }
  }
}

TEST(Operators, TruncationTableBesideTheFlooredForms) {
  struct Case {
    // The expected truncated pair, then the floored pair. The two differ only where the signs
    // differ and the division leaves a remainder: -7 by 2 is -3 with remainder -1 truncated, and
    // -4 with remainder 1 floored.
    int64_t n, d, q, r, floorQ, floorR;
  };
  const Case cases[] = {{7, 2, 3, 1, 3, 1},         {-7, 2, -3, -1, -4, 1}, {7, -2, -3, 1, -4, -1},
                        {-7, -2, 3, -1, 3, -1},     {6, -3, -2, 0, -2, 0},  {-6, 3, -2, 0, -2, 0},
                        {3, 5, 0, 3, 0, 3},         {-3, 5, 0, -3, -1, 2},  {0, -5, 0, 0, 0, 0},
                        {INT64_MIN, -1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    BigInt n = initBigInt(c.n), d = initBigInt(c.d);
    // The quotient of INT64_MIN by -1 is 2^63, which the int64_t columns cannot hold. The zeros in
    // that row are placeholders, so the case is checked here and must skip the comparisons below,
    // whose expected values would be wrong.
    if (c.n == INT64_MIN) {
      EXPECT_TRUE(n / d == bigOf("9223372036854775808"));
      EXPECT_TRUE(n % d == 0);
      continue;
    }
    EXPECT_TRUE(n / d == c.q) << c.n << " / " << c.d;
    EXPECT_TRUE(n % d == c.r) << c.n << " % " << c.d;
    // The same row with a built-in integer as the divisor and then as the dividend, which must
    // agree with the form that takes two BigInts.
    EXPECT_TRUE(n / c.d == c.q && c.n / d == c.q && n % c.d == c.r && c.n % d == c.r);
    BigInt q, r;
    // division and mod round down, unlike the operators / and %. A non-zero remainder here takes
    // the divisor's sign: 7 by -2 leaves -1, where 7 % -2 is 1.
    division(q, r, n, d);
    EXPECT_TRUE(q == c.floorQ && r == c.floorR) << c.n << " division " << c.d;
    EXPECT_TRUE(mod(n, d) == c.floorR);
  }
}

// The zero divisor comes as a BigInt, as a zero made by negation and as a built-in integer, in the
// value and the compound forms. Each must raise the same defect with the same text.
TEST(Operators, ZeroDivisorRaisesDivByZero) {
  BigInt a = initBigInt(5);
  BigInt flaggedZero = -zero;
  expectDefect([&] { return a / zero; }, "DivByZeroDefect", "division by zero");
  expectDefect([&] { return a % flaggedZero; }, "DivByZeroDefect", "division by zero");
  expectDefect([&] { return a / 0; }, "DivByZeroDefect", "division by zero");
  expectDefect([&] { return 7 % zero; }, "DivByZeroDefect", "division by zero");
  expectDefect([&] { a /= 0u; }, "DivByZeroDefect", "division by zero");
  expectDefect([&] { a %= zero; }, "DivByZeroDefect", "division by zero");
  BigInt z = zero;
  const BigInt& sameZ = z;  // the same variable on both sides
  // Both calls need z to be zero, so the second one also depends on the first having left z as it
  // was when it raised the defect.
  expectDefect([&] { z /= sameZ; }, "DivByZeroDefect", "division by zero");
  expectDefect([&] { z %= sameZ; }, "DivByZeroDefect", "division by zero");
  EXPECT_TRUE(a == 5);  // left as it was
}

TEST(Operators, MixedOperandsOnEitherSideMatchGmp) {
  oracle::ValueGenerator gen(0x0E2);
  for (int i = 0; i < kCases; ++i) {
    BigInt a = gen.value();
    int64_t k = gen.int64();
    Mpz ma(a), mk;
    // GMP's setter takes a long, so the cast keeps the whole of k only where long has 64 bits.
    mpz_set_si(mk.get(), static_cast<long>(k));
    Mpz sum, difference, reversed, product;
    mpz_add(sum.get(), ma.get(), mk.get());
    mpz_sub(difference.get(), ma.get(), mk.get());
    // Subtraction does not commute, so k - a has an expected value of its own, while the sum and
    // the product serve for both orders.
    mpz_sub(reversed.get(), mk.get(), ma.get());
    mpz_mul(product.get(), ma.get(), mk.get());
    std::string what = dump(a) + " and " + std::to_string(k);
    // The sums and differences are let off the flag check, because a may be a zero with the flag
    // set and k may be zero too. The products below are not: a zero product must come out with a
    // clear flag.
    expectSame(a + k, sum, what, false);
    expectSame(k + a, sum, what, false);
    expectSame(a - k, difference, what, false);
    expectSame(k - a, reversed, what, false);
    expectSame(a * k, product, what);
    expectSame(k * a, product, what);
    // k and a are each the divisor in one direction only, so the two guards are separate: a zero k
    // still leaves k / a to be checked, and the reverse.
    if (k != 0) {
      Mpz q, r;
      mpz_tdiv_qr(q.get(), r.get(), ma.get(), mk.get());
      expectSame(a / k, q, what);
      expectSame(a % k, r, what);
    }
    if (!isZero(a)) {
      Mpz q, r;
      mpz_tdiv_qr(q.get(), r.get(), mk.get(), ma.get());
      expectSame(k / a, q, what);
      expectSame(k % a, r, what);
    }
  }
  // The widest unsigned operands, which no signed 64-bit type holds.
  BigInt a = initBigInt(-1);
  // Read as a signed number, UINT64_MAX would be -1 and this sum -2. The right answer is 2^64 - 1
  // - 1, or 18446744073709551614.
  EXPECT_TRUE(a + UINT64_MAX == bigOf("18446744073709551614"));
  EXPECT_TRUE(UINT64_MAX * a == bigOf("-18446744073709551615"));
  EXPECT_TRUE(a - std::size_t{1} == -2);
}

// Each compound form against its value form, on a copy of the left operand
// whose storage is large enough: the result must land in that storage.
TEST(Operators, CompoundFormsMatchAndReuseTheLeftOperandsStorage) {
  oracle::ValueGenerator gen(0x0E3);
  for (int i = 0; i < kCases; ++i) {
    BigInt a = gen.value(), b = gen.value();
    Mpz ma(a), mb(b);
    std::string what = dump(a) + " op= " + dump(b);
    // Makes a copy of a with room for 2 * (|a| + |b|) + 2 limbs, more than the longest result, a
    // product of |a| + |b| limbs. With 3 and 5 limbs that is room for 18 against a need of at most
    // 8, so a result that lands elsewhere did not have to move.
    auto roomy = [&] {
      BigInt x = a;
      x.limbs.reserve(2 * (a.limbs.size() + b.limbs.size()) + 2);
      return x;
    };
    // One row per operator, pairing it with its GMP counterpart. The lambdas capture nothing, so
    // they convert to plain function pointers, and the GMP functions listed share one signature.
    struct Form {
      const char* name;
      void (*apply)(BigInt&, const BigInt&);
      void (*oracle)(mpz_ptr, mpz_srcptr, mpz_srcptr);
      bool needsNonZero;
      bool sum;  // a zero result may keep the flag, as in the value forms
    };
    const Form forms[] = {
        {"+=", [](BigInt& x, const BigInt& y) { x += y; }, mpz_add, false, true},
        {"-=", [](BigInt& x, const BigInt& y) { x -= y; }, mpz_sub, false, true},
        {"*=", [](BigInt& x, const BigInt& y) { x *= y; }, mpz_mul, false, false},
        {"/=", [](BigInt& x, const BigInt& y) { x /= y; }, mpz_tdiv_q, true, false},
        {"%=", [](BigInt& x, const BigInt& y) { x %= y; }, mpz_tdiv_r, true, false},
        {"&=", [](BigInt& x, const BigInt& y) { x &= y; }, mpz_and, false, false},
        {"|=", [](BigInt& x, const BigInt& y) { x |= y; }, mpz_ior, false, false},
        {"^=", [](BigInt& x, const BigInt& y) { x ^= y; }, mpz_xor, false, false},
    };
    for (const Form& form : forms) {
      // A zero b rules out only the two division rows. The remaining operators still run with it,
      // and the next pass of the outer loop draws new operands.
      if (form.needsNonZero && isZero(b)) continue;
      Mpz expected;
      form.oracle(expected.get(), ma.get(), mb.get());
      BigInt x = roomy();
      // Read from x after roomy has returned, since the reserve inside it may itself move the
      // limbs. From here on the address has to stay the same.
      const uint32_t* storage = x.limbs.data();
      Snapshot sb(b);
      form.apply(x, b);
      expectSame(x, expected, what + " (" + form.name + ")", !form.sum);
      EXPECT_EQ(x.limbs.data(), storage) << what << " (" << form.name << ") moved the storage";
      EXPECT_TRUE(sb.matches(b));
      // The same variable on both sides.
      if (form.needsNonZero && isZero(a)) continue;
      Mpz self;
      form.oracle(self.get(), ma.get(), ma.get());
      // A plain copy without the extra room, so only the value is checked here and not the
      // address. The operator reads its right operand while writing the same variable: -= and ^=
      // must give zero, and /= must give one.
      BigInt y = a;
      form.apply(y, y);
      expectSame(y, self, dump(a) + " " + form.name + " itself", !form.sum);
    }
  }
}

// Follows x through (2^40 + 3) * 2^50 - 7 and its square, a number of 181 bits or 6 limbs. The
// address must hold through the whole chain, so no step may move the limbs to other storage, the
// squaring of x by itself included.
TEST(Operators, CompoundFormsOfSmallValuesStayInline) {
  BigInt x = initBigInt(int64_t{1} << 40);
  const uint32_t* storage = x.limbs.data();
  x += initBigInt(3);
  x *= initBigInt(int64_t{1} << 50);
  x -= 7;
  x *= x;
  EXPECT_EQ(x.limbs.data(), storage);
  // 0x10000000003 is 2^40 + 3, so GMP starts after the first addition. The shift by 50 stands for
  // the multiplication by 2^50.
  Mpz expected = Mpz::fromText("0x10000000003");
  mpz_mul_2exp(expected.get(), expected.get(), 50);
  mpz_sub_ui(expected.get(), expected.get(), 7);
  mpz_mul(expected.get(), expected.get(), expected.get());
  expectSame(x, expected, "chain");
}

TEST(Operators, IncrementAndDecrementAcrossZeroAndLimbBoundaries) {
  // The values sit where a step of one changes the sign or the number of limbs: 0xffffffff grows
  // to two limbs on ++, 0x100000000 shrinks to one on --, and the negative powers shrink on ++
  // because their magnitude falls.
  const char* texts[] = {"-1",
                         "0",
                         "1",
                         "0xffffffff",
                         "0x100000000",
                         "-0x100000000",
                         "0xffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                         "-0x10000000000000000000000000000000000000000000000000000000000000000"};
  for (const char* text : texts) {
    BigInt a = bigOf(text);
    Mpz m(a), up, down;
    mpz_add_ui(up.get(), m.get(), 1);
    mpz_sub_ui(down.get(), m.get(), 1);
    BigInt x = a;
    // The flag of a zero is checked here, so ++ from -1 and -- from 1 must both end at a zero with
    // a clear flag.
    expectSame(++x, up, std::string("++") + text);
    x = a;
    // The postfix form returns the value from before the step. Comparing old with a shows that the
    // returned copy does not share the change.
    BigInt old = x++;
    expectSame(x, up, std::string(text) + "++");
    EXPECT_TRUE(old == a);
    x = a;
    expectSame(--x, down, std::string("--") + text);
    x = a;
    old = x--;
    expectSame(x, down, std::string(text) + "--");
    EXPECT_TRUE(old == a);
  }
  // A step that chose between adding and subtracting by the flag alone would go wrong on a zero
  // with the flag set. From such a zero, ++ must give 1 and -- must give -1, as from a plain zero.
  BigInt flagged = -zero;
  ++flagged;
  EXPECT_TRUE(flagged == 1);
  flagged = -zero;
  --flagged;
  EXPECT_TRUE(flagged == -1);
}

// ----- Shifts and bitwise operators --------------------------------------------

TEST(Operators, ShiftsMatchGmpAndFloor) {
  oracle::ValueGenerator gen(0x0E4);
  for (int i = 0; i < kCases; ++i) {
    BigInt a = gen.value();
    auto count = static_cast<int64_t>(gen.below(200));
    Mpz left, right;
    mpz_mul_2exp(left.get(), Mpz(a).get(), static_cast<mp_bitcnt_t>(count));
    // The right shift rounds down, so the expected value comes from GMP's floor division.
    // Truncation would differ for negative values that lose set bits.
    mpz_fdiv_q_2exp(right.get(), Mpz(a).get(), static_cast<mp_bitcnt_t>(count));
    std::string what = dump(a) + " by " + std::to_string(count);
    // A shift keeps the flag, as shl and shr do, also on a zero.
    expectSame(a << count, left, what, false);
    expectSame(a >> count, right, what, false);
    BigInt x = a;
    // A shift by up to 199 bits adds at most 7 limbs, 6 whole ones and one for the carried bits,
    // so 8 more are enough for <<= to stay in place.
    x.limbs.reserve(a.limbs.size() + 8);  // room for every result
    const uint32_t* storage = x.limbs.data();
    x <<= count;
    expectSame(x, left, what + " (<<=)", false);
    if (!isZero(a)) {
      EXPECT_EQ(x.limbs.data(), storage) << what << " (<<=) moved the storage";
    }
    // The address taken before <<= is still the one compared below, so the check on >>= also needs
    // this assignment to keep x in the buffer it has.
    x = a;
    x >>= count;
    expectSame(x, right, what + " (>>=)", false);
    // The address is checked only if some limb outlives the shift. For three limbs, a count of 95
    // drops two of them and is checked, while 96 drops all three, leaves 0 or -1, and is not.
    if (static_cast<std::size_t>(count / 32) < a.limbs.size() && !isZero(a)) {
      EXPECT_EQ(x.limbs.data(), storage) << what << " (>>=) moved the storage";
    }
  }
  // -5 / 2 is -2.5, which rounds down to -3. Once the bits have all been shifted out, a negative
  // value settles at -1 and a positive one at 0.
  EXPECT_TRUE((initBigInt(-5) >> 1) == -3);
  EXPECT_TRUE((initBigInt(-5) >> 1000) == -1);
  EXPECT_TRUE((initBigInt(5) >> 1000) == 0);
}

TEST(Operators, NegativeShiftCountRaisesTheRangeDefectOfShl) {
  // The allowed range ends at the largest int64_t, so among int64_t counts only the negative ones
  // fall outside it. The text is the same for both directions, for the compound forms and for shl
  // itself.
  const std::string message = "value out of range: -1 notin 0 .. 9223372036854775807";
  BigInt a = initBigInt(5);
  expectDefect([&] { return a << -1; }, "RangeDefect", message);
  expectDefect([&] { return a >> -1; }, "RangeDefect", message);
  expectDefect([&] { a <<= -1; }, "RangeDefect", message);
  expectDefect([&] { a >>= -1; }, "RangeDefect", message);
  expectDefect([&] { return shl(a, -1); }, "RangeDefect", message);
}

TEST(Operators, BitwiseOperatorsActOnTwosComplementAsGmpDoes) {
  oracle::ValueGenerator gen(0x0E5);
  for (int i = 0; i < kCases; ++i) {
    BigInt a = gen.value(), b = gen.value();
    Mpz ma(a), mb(b), conjunction, disjunction, exclusive, complement;
    mpz_and(conjunction.get(), ma.get(), mb.get());
    mpz_ior(disjunction.get(), ma.get(), mb.get());
    mpz_xor(exclusive.get(), ma.get(), mb.get());
    // In two's complement the complement of a is -a - 1. The loop checks this against GMP and
    // again as an identity between the library's own operators.
    mpz_com(complement.get(), ma.get());
    std::string what = dump(a) + ", " + dump(b);
    expectSame(a & b, conjunction, what + " &");
    expectSame(a | b, disjunction, what + " |");
    expectSame(a ^ b, exclusive, what + " ^");
    expectSame(~a, complement, what + " ~");
    EXPECT_TRUE(~a == -a - 1);
  }
  // A negative number acts as if it had ones without end on the left. -1 & 0xFF keeps the low
  // eight of them, and -256, which ends in eight zeros, becomes -16 when 0xF0 fills in the upper
  // four.
  EXPECT_TRUE((initBigInt(-1) & 0xFF) == 0xFF);
  EXPECT_TRUE((0xF0 | initBigInt(-256)) == -16);
  // The unsigned operand must be extended with zeros, so the result keeps the ones above bit 31
  // and is -2^32. Extended by its sign it would equal -1, and the result would be 0.
  EXPECT_TRUE((initBigInt(-1) ^ 0xFFFFFFFFu) == bigOf("-0x100000000"));
  EXPECT_TRUE(~(-zero) == -1);
}

// ----- Conversions -------------------------------------------------------------

// A call with each of these types must pick one overload, with the value.
template <class T>
concept Constructible = requires(T v) {
  { initBigInt(v) } -> std::same_as<BigInt>;
};
// An ambiguous call makes the concept false, so a missing or doubled overload stops the build
// here. The fixed-width names stand beside the basic types because int64_t may be long on one
// platform and long long on another.
static_assert(Constructible<int> && Constructible<long> && Constructible<long long> &&
              Constructible<unsigned> && Constructible<unsigned long> &&
              Constructible<unsigned long long> && Constructible<std::size_t> &&
              Constructible<int64_t> && Constructible<uint64_t> && Constructible<short> &&
              Constructible<unsigned char> && Constructible<char> && Constructible<double> &&
              Constructible<float> && Constructible<bool>);

// Checks the ends of T's range with 0 and 1. The expected value goes through decimal text, so it
// depends neither on the overload under test nor on a GMP setter that takes only a long. For
// unsigned types min is 0, and that case simply runs twice.
template <class T>
void expectExactConstruction() {
  using Limits = std::numeric_limits<T>;
  for (T v : {Limits::min(), T{0}, T{1}, Limits::max()}) {
    Mpz expected = Mpz::fromText(std::to_string(v).c_str(), 10);
    expectSame(initBigInt(v), expected, std::to_string(v));
  }
}

TEST(Conversions, InitBigIntOfEveryIntegerTypeIsExact) {
  expectExactConstruction<signed char>();
  expectExactConstruction<unsigned char>();
  expectExactConstruction<short>();
  expectExactConstruction<unsigned short>();
  expectExactConstruction<int>();
  expectExactConstruction<unsigned>();
  expectExactConstruction<long>();
  expectExactConstruction<unsigned long>();
  expectExactConstruction<long long>();
  expectExactConstruction<unsigned long long>();
}

TEST(Conversions, MachineIntegersAtTheirLimits) {
  struct Case {
    const char* text;
    bool fitsInt64, fitsUint64;
  };
  // Values at each limit and one past it: -2^63 fits int64 and -2^63 - 1 does not, 2^63 - 1 fits
  // both types, 2^63 fits only uint64, and 2^64 fits neither.
  const Case cases[] = {{"0", true, true},
                        {"-0x8000000000000000", true, false},
                        {"-0x8000000000000001", false, false},
                        {"0x7fffffffffffffff", true, true},
                        {"0x8000000000000000", false, true},
                        {"0xffffffffffffffff", false, true},
                        {"0x10000000000000000", false, false},
                        {"-1", true, false},
                        {"-0x10000000000000000", false, false}};
  for (const Case& c : cases) {
    BigInt a = bigOf(c.text);
    Mpz m(a);
    EXPECT_EQ(fitsInt64(a), c.fitsInt64) << c.text;
    EXPECT_EQ(fitsUint64(a), c.fitsUint64) << c.text;
    if (c.fitsInt64) {
      // mpz_get_si is exact only for values that fit a long, which is why it is asked only under
      // fitsInt64. The unsigned value is checked by converting it back instead.
      EXPECT_EQ(toInt64(a), mpz_get_si(m.get())) << c.text;
    } else {
      expectDefect([&] { return toInt64(a); }, "OverflowDefect", "over- or underflow");
    }
    if (c.fitsUint64) {
      EXPECT_EQ(initBigInt(toUint64(a)), a) << c.text;
    } else {
      expectDefect([&] { return toUint64(a); }, "OverflowDefect", "over- or underflow");
    }
  }
  // A zero with the flag set is still zero, so a test that refuses unsigned conversion by the flag
  // alone would wrongly reject it.
  EXPECT_TRUE(fitsInt64(-zero) && fitsUint64(-zero) && toUint64(-zero) == 0);
}

// toDouble(a) is the nearest double, ties to even: no double lies closer,
// and at a tie the significand is even.
void expectNearestDouble(const BigInt& a) {
  double d = toDouble(a);
  Mpz exact(a);
  std::string what = dump(a);
  // An infinite result has no neighbours to measure against, so it is judged by the limit 2^1024 -
  // 2^970. The largest double is 2^1024 - 2^971, and half its last unit is 2^970. The limit itself
  // is a tie that goes to infinity, hence "at least" in the comparison.
  if (std::isinf(d)) {
    // Beyond the largest double by at least half its last unit.
    Mpz limit = Mpz::fromText("0x1");
    mpz_mul_2exp(limit.get(), limit.get(), 1024);
    Mpz half = Mpz::fromText("0x1");
    mpz_mul_2exp(half.get(), half.get(), 970);
    mpz_sub(limit.get(), limit.get(), half.get());
    Mpz magnitude;
    mpz_abs(magnitude.get(), exact.get());
    EXPECT_GE(mpz_cmp(magnitude.get(), limit.get()), 0) << what;
    EXPECT_EQ(d < 0, a.negative) << what;
    return;
  }
  // The distance is taken in GMP integers, because a subtraction in doubles would round away the
  // very difference being measured.
  auto distance = [&](double candidate) {
    Mpz c, diff;
    mpz_set_d(c.get(), candidate);
    mpz_sub(diff.get(), exact.get(), c.get());
    mpz_abs(diff.get(), diff.get());
    return diff;
  };
  Mpz here = distance(d);
  // If neither adjacent double is closer, none is. Below 2^52 the neighbours are not whole numbers
  // and mpz_set_d cuts them to integers, perhaps to d itself, which then counts as a tie. The
  // check for evenness still holds there, since whole numbers below 2^52 have an even 53-bit
  // significand.
  for (double neighbour : {std::nextafter(d, INFINITY), std::nextafter(d, -INFINITY)}) {
    // GMP has no infinity to convert, so past the largest double only the inner neighbour is
    // compared.
    if (std::isinf(neighbour)) continue;
    Mpz there = distance(neighbour);
    int order = mpz_cmp(here.get(), there.get());
    EXPECT_LE(order, 0) << what << " gave " << d;
    if (order == 0) {
      int exponent;
      // frexp gives a fraction from 0.5 up to 1 in magnitude, and scaling it by 2^53 turns it into
      // the whole 53-bit significand. Its remainder by 2 is 0 exactly when the last bit is clear.
      double fraction = std::frexp(d, &exponent);
      EXPECT_EQ(std::fmod(std::ldexp(fraction, 53), 2.0), 0.0) << what << ": tie not to even";
    }
  }
}

TEST(Conversions, ToDoubleRoundsToNearestEven) {
  const char* texts[] = {"0",
                         "1",
                         "-1",
                         "0x1fffffffffffff",
                         "0x20000000000000",
                         "0x20000000000001",  // 2^53 + 1: a tie, to even
                         "0x20000000000003",  // a tie, up to even
                         "0x7fffffffffffffff",
                         "0x8000000000000000",
                         "0xffffffffffffffff",
                         "0x10000000000000000",
                         "0x1fffffffffffffc00",
                         "0x1fffffffffffffc01",
                         "0x1fffffffffffffbff",
                         "-0x1fffffffffffffc00"};
  for (const char* text : texts) expectNearestDouble(bigOf(text));
  // Around 2^1024: the largest double, the halfway point and beyond.
  for (int delta : {-1, 0, 1}) {
    Mpz m = Mpz::fromText("0x1");
    mpz_mul_2exp(m.get(), m.get(), 1024);
    Mpz half = Mpz::fromText("0x1");
    mpz_mul_2exp(half.get(), half.get(), 970);
    mpz_sub(m.get(), m.get(), half.get());
    if (delta < 0) mpz_sub_ui(m.get(), m.get(), 1);
    if (delta > 0) mpz_add_ui(m.get(), m.get(), 1);
    expectNearestDouble(fromMpz(m));
  }
  EXPECT_EQ(toDouble(oracle::powerOfTwo(1024)), INFINITY);
  EXPECT_EQ(toDouble(-oracle::powerOfTwo(2000)), -INFINITY);
  EXPECT_EQ(toDouble(oracle::powerOfTwo(1023)), std::ldexp(1.0, 1023));
  oracle::ValueGenerator gen(0x0E6, 40);
  for (int i = 0; i < kCases; ++i) expectNearestDouble(gen.value());
}

TEST(Conversions, InitBigIntOfDoubleTruncatesLikeGmp) {
  // The list holds fractions that truncate to zero from both sides, so -0.999 and -0.0 must give a
  // zero with a clear flag. Beside them stand values around 2^53, where doubles stop holding every
  // integer, the powers 2^63 and 2^64, and the largest finite doubles.
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           -0.999,
                           1.5,
                           -2.5,
                           0x1p53 - 1,
                           0x1p53,
                           0x1p53 + 2,
                           0x1p63,
                           -0x1p63,
                           0x1p64,
                           0x1.fffffffffffffp1023,
                           -0x1.fffffffffffffp1023,
                           1e300,
                           123456.789};
  for (double v : values) {
    Mpz expected;
    mpz_set_d(expected.get(), v);
    expectSame(initBigInt(v), expected, std::to_string(v));
  }
  // NaN and the infinities have no integer value. They raise std::domain_error, not a Defect, so
  // expectDefect would not catch them.
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_THROW(initBigInt(bad), std::domain_error);
  }
  // A double survives the round trip through BigInt.
  EXPECT_EQ(toDouble(initBigInt(0x1.fffffffffffffp1023)), 0x1.fffffffffffffp1023);
}

// ----- Comparison --------------------------------------------------------------

static_assert(std::totally_ordered<BigInt>);

// Compares a BigInt with a T on either side, at and around the ends of T's range, through <=> and
// the operators derived from it.
template <class T>
void expectOrderAtTheExtremes() {
  using Limits = std::numeric_limits<T>;
  // The casts undo the promotion to int of the narrow types, so that the list has one type and the
  // comparisons really see a T.
  for (T v : {Limits::min(), static_cast<T>(Limits::min() + 1), T{0},
              static_cast<T>(Limits::max() - 1), Limits::max()}) {
    BigInt exact = initBigInt(std::string_view(std::to_string(v)));
    // At the ends of the range these two lie outside T. For unsigned long long, above is 2^64 at
    // the maximum, so a comparison that narrowed the BigInt to T would see 0 and get the order
    // wrong.
    BigInt below = exact - 1, above = exact + 1;
    std::string what = std::to_string(v);
    EXPECT_TRUE((exact <=> v) == std::strong_ordering::equal) << what;
    EXPECT_TRUE((v <=> exact) == std::strong_ordering::equal) << what;
    EXPECT_TRUE(below < v && below <= v && !(below >= v) && below != v) << what;
    EXPECT_TRUE(above > v && above >= v && !(above <= v) && above != v) << what;
    EXPECT_TRUE(v > below && v >= below && v < above && v <= above && v != above) << what;
    EXPECT_TRUE(exact == v && v == exact && !(exact != v) && exact >= v && exact <= v) << what;
  }
}

TEST(Comparison, EveryBuiltinIntegerTypeAtItsExtremes) {
  expectOrderAtTheExtremes<signed char>();
  expectOrderAtTheExtremes<unsigned char>();
  expectOrderAtTheExtremes<short>();
  expectOrderAtTheExtremes<unsigned short>();
  expectOrderAtTheExtremes<int>();
  expectOrderAtTheExtremes<unsigned>();
  expectOrderAtTheExtremes<long>();
  expectOrderAtTheExtremes<unsigned long>();
  expectOrderAtTheExtremes<long long>();
  expectOrderAtTheExtremes<unsigned long long>();
}

TEST(Comparison, ThreeWayMatchesGmpAndSorts) {
  oracle::ValueGenerator gen(0x0E7, 6);
  std::vector<BigInt> values;
  for (int i = 0; i < 500; ++i) values.push_back(gen.value());
  // Goes in last, so the loop compares it with the last random value, and the sort has to place it
  // among the other numbers as a zero.
  values.push_back(-zero);
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const BigInt& a = values[i];
    const BigInt& b = values[i + 1];
    int expected = mpz_cmp(Mpz(a).get(), Mpz(b).get());
    std::strong_ordering order = a <=> b;
    EXPECT_EQ(order < 0, expected < 0) << dump(a) << " <=> " << dump(b);
    EXPECT_EQ(order == 0, expected == 0) << dump(a) << " <=> " << dump(b);
    EXPECT_EQ(a > b, expected > 0);
    EXPECT_EQ(a != b, expected != 0);
  }
  std::ranges::sort(values);
  // The order is judged by GMP and not by the library's own <=>, since a wrong but consistent
  // comparison would find its own result sorted.
  EXPECT_TRUE(std::ranges::is_sorted(values, [](const BigInt& a, const BigInt& b) {
    return mpz_cmp(Mpz(a).get(), Mpz(b).get()) < 0;
  }));
  EXPECT_TRUE((zero <=> -zero) == 0);
}

// ----- Streams -----------------------------------------------------------------

std::string written(const BigInt& a, std::ios_base::fmtflags flags, std::streamsize width,
                    char fill) {
  std::ostringstream out;
  // Replaces the whole set of flags instead of adding to the defaults, so the caller decides the
  // base and the adjustment completely.
  out.flags(flags);
  out.width(width);
  out.fill(fill);
  out << a;
  // As with the built-in types, a width applies to one insertion and must be back at 0 afterwards.
  // Otherwise the next output on the stream would be padded too.
  EXPECT_EQ(out.width(), 0);
  return out.str();
}

TEST(Streams, RoundTripInEveryFlagCombination) {
  const char* texts[] = {"0",
                         "1",
                         "-1",
                         "255",
                         "-255",
                         "0x123456789abcdef0123456789",
                         "-0x8000000000000000000000000000000000000000"};
  const std::ios_base::fmtflags bases[] = {std::ios_base::dec, std::ios_base::hex,
                                           std::ios_base::oct};
  const std::ios_base::fmtflags adjustments[] = {std::ios_base::left, std::ios_base::right,
                                                 std::ios_base::internal};
  for (const char* text : texts) {
    BigInt a = bigOf(text);
    for (auto base : bases) {
      // The three low bits of options stand for showbase, showpos and uppercase, so 0 to 7 runs
      // through their eight combinations.
      for (int options = 0; options < 8; ++options) {
        std::ios_base::fmtflags flags = base;
        if ((options & 1) != 0) flags |= std::ios_base::showbase;
        if ((options & 2) != 0) flags |= std::ios_base::showpos;
        if ((options & 4) != 0) flags |= std::ios_base::uppercase;
        for (auto adjustment : adjustments) {
          for (std::streamsize width : {0, 60}) {
            // Internal padding puts the fill among the digits: zeros read back.
            char fill = adjustment == std::ios_base::internal ? '0' : ' ';
            std::string text2 = written(a, flags | adjustment, width, fill);
            EXPECT_GE(static_cast<std::streamsize>(text2.size()), width);
            // The tail shows that the reader stops after the number and leaves the rest. With left
            // adjustment the padding stands between the two, with right adjustment before the
            // number.
            std::istringstream in(text2 + " tail");
            // The base is set on the reader because text written without showbase does not tell
            // it: "377" is 255 only when read as octal.
            in.setf(base, std::ios_base::basefield);
            // 42 is none of the values in the table, so an extraction that stores nothing cannot
            // pass for a correct one.
            BigInt back = initBigInt(42);
            in >> back;
            EXPECT_FALSE(in.fail()) << '"' << text2 << '"';
            EXPECT_TRUE(back == a) << '"' << text2 << "\" read back as " << dump(back);
            std::string rest;
            in >> rest;
            EXPECT_EQ(rest, "tail") << '"' << text2 << '"';
          }
        }
      }
    }
  }
}

// Where a built-in integer has the same value and the same form (decimal,
// or a non-negative value in any base), the text is the built-in's.
TEST(Streams, WriteAsTheBuiltinIntegersDo) {
  for (long long v : {0LL, 1LL, 255LL, -255LL, 1234567890123LL, LLONG_MIN, LLONG_MAX}) {
    for (auto base : {std::ios_base::dec, std::ios_base::hex, std::ios_base::oct}) {
      // In hexadecimal and octal a built-in negative number is written as its two's complement
      // bits, while a BigInt gets a minus sign, so the texts cannot agree. The last check of this
      // test shows the BigInt form.
      if (v < 0 && base != std::ios_base::dec) continue;
      for (int options = 0; options < 8; ++options) {
        std::ios_base::fmtflags flags = base;
        if ((options & 1) != 0) flags |= std::ios_base::showbase;
        // Built-in integers show a plus sign only in decimal. A BigInt shows it in the other bases
        // too, as +0xff below, so the flag is left out there.
        if ((options & 2) != 0 && base == std::ios_base::dec) flags |= std::ios_base::showpos;
        if ((options & 4) != 0) flags |= std::ios_base::uppercase;
        for (auto adjustment :
             {std::ios_base::left, std::ios_base::right, std::ios_base::internal}) {
          std::ostringstream builtin;
          builtin.flags(flags | adjustment);
          // The longest text here, LLONG_MAX in octal with its prefix, has 22 characters, so there
          // is padding in each case and the stars show where it went: before, after, or between
          // sign or prefix and digits.
          builtin.width(30);
          builtin.fill('*');
          builtin << v;
          EXPECT_EQ(written(initBigInt(v), flags | adjustment, 30, '*'), builtin.str());
        }
      }
    }
  }
  std::ostringstream out;
  out << std::hex << std::showbase << std::showpos << initBigInt(-255) << ' ' << initBigInt(255);
  EXPECT_EQ(out.str(), "-0xff +0xff");
}

TEST(Streams, MalformedInputSetsFailbitAndKeepsTheValue) {
  // Nothing at all, a sign without digits, a prefix without digits, a space after the sign and two
  // signs in a row. The stream is in hexadecimal, so "0x" is a prefix that has begun and not a
  // zero followed by other text.
  for (const char* text : {"", "   ", "-", "+", "x12", "- 5", "0x", "+-3"}) {
    std::istringstream in(text);
    in.setf(std::ios_base::hex, std::ios_base::basefield);
    BigInt a = initBigInt(42);
    in >> a;
    EXPECT_TRUE(in.fail()) << '"' << text << '"';
    // The old value must survive. This differs from the built-in integers, for which a failed
    // extraction stores zero.
    EXPECT_TRUE(a == 42) << '"' << text << '"';
  }
  // Read in turn: decimal 12 stops at the letter, "ab" is taken as a string, 99 is decimal, -077
  // in octal is -63, 0x1F is 31 by its prefix, and the final 0 meets the end of the text. That
  // last read sets eofbit but must not set failbit.
  std::istringstream in("12ab 99 -077 0x1F 0");
  BigInt a, b, c, d, e;
  in >> a;
  EXPECT_TRUE(a == 12 && !in.fail());
  std::string ab;
  in >> ab >> b >> std::oct >> c;
  EXPECT_EQ(ab, "ab");
  EXPECT_TRUE(b == 99 && c == -63);
  in.unsetf(std::ios_base::basefield);  // the prefix decides
  in >> d >> e;
  EXPECT_TRUE(d == 31 && e == 0 && !in.fail() && in.eof());
  // Far beyond 64 bits: a BigInt has no range to exceed, so the digits must be read in full.
  std::istringstream big("123456789012345678901234567890123456789");
  big >> a;
  EXPECT_TRUE(a == bigOf("123456789012345678901234567890123456789"));
}

// With the base field cleared, the prefix picks the base as it does for a
// built-in integer: 0x or 0X hexadecimal, a leading 0 octal, else decimal.
// Each text is read as a long long too; the values and what is left after
// them must agree.
TEST(Streams, InputWithTheBaseFieldClearedReadsALeadingZeroAsOctal) {
  for (const char* text : {"017", "-017", "+017", "0", "00", "007", "08", "0178", "0x1F", "0X1f",
                           "-0x10", "19", "  0123 4", "0777777777777777777777"}) {
    // Two streams over the same text with the same flags, one read by the library and one by the
    // standard library, whose behaviour is the reference.
    std::istringstream ours(text), builtin(text);
    ours.unsetf(std::ios_base::basefield);
    builtin.unsetf(std::ios_base::basefield);
    BigInt a = initBigInt(42);
    long long v = 42;
    ours >> a;
    builtin >> v;
    EXPECT_EQ(ours.fail(), builtin.fail()) << '"' << text << '"';
    if (builtin.fail()) {
      // Out of a long long's range: the reference is the octal value itself.
      EXPECT_TRUE(oracle::sameValue(a, Mpz::fromText(text))) << '"' << text << '"';
      continue;
    }
    EXPECT_TRUE(a == v) << '"' << text << "\" read as " << dump(a) << ", not " << v;
    // Whether the end was reached tells if the reader looked past the last digit, which a caller
    // testing eof would notice.
    EXPECT_EQ(ours.eof(), builtin.eof()) << '"' << text << '"';
    // The next characters are compared only while some are left: peek on a stream already at its
    // end would report no character and set failbit.
    if (!ours.eof()) {
      EXPECT_EQ(ours.peek(), builtin.peek()) << '"' << text << '"';
    }
  }
}

// ----- Hashing and literals ------------------------------------------------------

TEST(Hashing, EqualValuesHashAlike) {
  std::hash<BigInt> hash;
  // Zero can appear as a default-constructed value, with the flag set, or with extra zero limbs.
  // These compare equal, so they must hash alike, or an unordered container could miss a key it
  // holds.
  BigInt empty;
  EXPECT_EQ(hash(empty), hash(zero));
  EXPECT_EQ(hash(-zero), hash(zero));
  EXPECT_EQ(hash(oracle::fromLimbs({0, 0})), hash(zero));
  // Checks that the sign enters the hash. Without it, a number and its negation would always
  // collide.
  EXPECT_NE(hash(initBigInt(5)), hash(initBigInt(-5)));
  std::unordered_set<BigInt> set;
  oracle::ValueGenerator gen(0x0E8, 8);
  std::vector<BigInt> values;
  for (int i = 0; i < 1000; ++i) values.push_back(gen.value());
  for (const BigInt& v : values) set.insert(v);
  for (const BigInt& v : values) {
    // The copy is rebuilt from its hexadecimal text, so it has its own limbs. A hash that depended
    // on addresses or on spare capacity would differ here, and the lookup in the set would fail.
    BigInt copy = initBigInt(toString(v, 16), 16);
    EXPECT_EQ(hash(copy), hash(v));
    EXPECT_TRUE(set.contains(copy));
  }
}

TEST(Literals, BigSuffixReadsThePrefixesOfCpp) {
  EXPECT_TRUE(123456789012345678901234567890_big == bigOf("123456789012345678901234567890"));
  EXPECT_TRUE(0xDEAD'BEEF'CAFE'BABE'0123_big == bigOf("0xDEADBEEFCAFEBABE0123"));
  EXPECT_TRUE(0XFF_big == 255);
  EXPECT_TRUE(0b1011_big == 11 && 0B1_big == 1);
  // A leading 0 means octal, as in C++: 0777 is 7 * 64 + 7 * 8 + 7, or 511. The lone 0 and 00 have
  // to pass as zeros.
  EXPECT_TRUE(0777_big == 511 && 0_big == 0 && 00_big == 0);
  // The minus is not part of the literal: it is the unary operator applied to 5_big.
  EXPECT_TRUE(-5_big == -5);
  EXPECT_TRUE(1'000'000_big == 1000000);
}

// A character that is no digit is placed in the literal as written: after
// the prefix and any separators, not after what was stripped. Only floating
// literals reach the operator with such characters; the others are its text
// passed by hand.
TEST(Literals, BigSuffixPlacesAnInvalidCharacterInTheLiteralAsWritten) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Positions count from 0 and include prefix and separators: in 0x1'F.8p4 the point is the sixth
  // character, at position 5. In 09.5 the leading 0 has already chosen octal, so the 9 is reported
  // before the point is reached.
  const Case cases[] = {
      {"0x1p4", "invalid digit 'p' at position 3 for base 16"},
      {"0x1'F.8p4", "invalid character '.' at position 5 for base 16"},
      {"09.5", "invalid digit '9' at position 1 for base 8"},
      {"0b1'02", "invalid digit '2' at position 5 for base 2"},
      {"1'2e3", "invalid digit 'e' at position 3 for base 10"},
  };
  for (const Case& c : cases) {
    try {
      literals::operator""_big(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
  // The same failure through real literal syntax: the compiler takes 0x1p4 as one floating literal
  // and hands its spelling to the operator, which rejects the p when it runs.
  EXPECT_THROW(static_cast<void>(0x1p4_big), std::invalid_argument);
}
}  // namespace
}  // namespace bigints
