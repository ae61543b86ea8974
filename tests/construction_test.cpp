// BigInt as a C++ programmer writes it, against gmpxx doing the same.
//
// Part one is the list of constructs a user expects of an integer type:
// each must compile (this file is the compile test) and give what the same
// construct gives with mpz_class. Part two takes every built-in integer
// type through construction, assignment, initBigInt, comparison and the
// explicit conversion back, at its edges, against GMP's reading of the
// value's decimal text. tests/compile_fail holds the constructs that must
// not compile.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bigints/all.h"

// A program's own names that bigints also has: with only BigInt and the
// literals brought in, they stay the program's.
using bigints::BigInt;
using namespace bigints::literals;
const int bits = 3;
const char* const digits = "0123";
const int one = 1;

namespace {

std::string text(const BigInt& a) { return bigints::toString(a); }
std::string text(const mpz_class& a) { return a.get_str(); }

// The same construct, written for both types, gives the same value.
#define EXPECT_SAME(bigintExpression, mpzExpression) \
  EXPECT_EQ(text(bigintExpression), text(mpzExpression)) << #bigintExpression

BigInt returnsZero() { return 0; }
mpz_class returnsZeroMpz() { return 0; }

TEST(Constructs, ConstructionAndAssignmentFromIntegers) {
  BigInt a = 5;
  mpz_class ma = 5;
  EXPECT_SAME(a, ma);
  BigInt b{-5};
  mpz_class mb{-5};
  EXPECT_SAME(b, mb);
  a = -7LL;
  ma = -7L;
  EXPECT_SAME(a, ma);
  a = 42u;
  EXPECT_SAME(a, mpz_class(42u));
  EXPECT_SAME(returnsZero(), returnsZeroMpz());
  std::vector<BigInt> v = {1, 2, 3};
  std::vector<mpz_class> mv = {1, 2, 3};
  ASSERT_EQ(v.size(), mv.size());
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_SAME(v[i], mv[i]);
  std::size_t size = 12;
  BigInt fromSize = size;
  EXPECT_SAME(fromSize, mpz_class(static_cast<unsigned long>(size)));
  EXPECT_SAME(BigInt('a'), mpz_class('a'));
  EXPECT_SAME(BigInt(true), mpz_class(true));
  // Assignment into a value on the heap writes the limbs in place.
  BigInt large = BigInt(1) << 2000;
  large = -5;
  EXPECT_TRUE(large == -5 && large.limbs.size() == 1 && large.negative);
  // The fields stay public, and a value is still built from them.
  bigints::LimbVector limbs(5u, 1u);
  BigInt fromFields(std::move(limbs), true);
  EXPECT_SAME(fromFields, mpz_class("-4294967301"));
}

TEST(Constructs, ConstructionFromText) {
  BigInt a("123");
  mpz_class ma("123");
  EXPECT_SAME(a, ma);
  BigInt b("-ff", 16);
  mpz_class mb("-ff", 16);
  EXPECT_SAME(b, mb);
  // Base 0 reads the prefix, as gmpxx's does (which has no 0o and no
  // separators: its octal prefix is a bare 0).
  EXPECT_SAME(BigInt("0x1F", 0), mpz_class("0x1F", 0));
  EXPECT_SAME(BigInt("-0b101", 0), mpz_class("-0b101", 0));
  EXPECT_SAME(BigInt("0o17", 0), mpz_class("017", 0));
  EXPECT_SAME(BigInt("1'000_000", 0), mpz_class("1000000", 0));
  EXPECT_THROW(BigInt("12a"), std::invalid_argument);
}

TEST(Constructs, ConditionalsTruthAndConversions) {
  BigInt x = 9;
  mpz_class mx = 9;
  EXPECT_SAME(true ? x : 0, true ? mx : 0);
  EXPECT_SAME(false ? x : 0, false ? mx : 0);
  bool taken = false;
  if (x) taken = true;
  EXPECT_TRUE(taken);
  EXPECT_FALSE(!x);
  EXPECT_TRUE(!BigInt(0));
  EXPECT_TRUE(!-bigints::zero);  // a zero with the flag set is zero
  EXPECT_EQ(static_cast<int64_t>(x), mx.get_si());
  EXPECT_EQ(static_cast<int64_t>(-x), mpz_class(-mx).get_si());
  EXPECT_SAME(+x, +mx);
  EXPECT_SAME(+-x, +-mx);
  EXPECT_THROW((void)static_cast<int32_t>(BigInt(1) << 40), bigints::OverflowDefect);
}

TEST(Constructs, FreeFunctionsTakeIntegers) {
  BigInt x = 100;
  mpz_class mx = 100, r;
  EXPECT_SAME(bigints::mod(x, 7), mpz_class(mx % 7));
  EXPECT_SAME(bigints::mod(-x, 7), mpz_class(5));  // floored, as mpz_fdiv_r
  mpz_gcd(r.get_mpz_t(), mx.get_mpz_t(), mpz_class(4).get_mpz_t());
  EXPECT_SAME(bigints::gcd(x, 4), r);
  mpz_lcm(r.get_mpz_t(), mx.get_mpz_t(), mpz_class(7).get_mpz_t());
  EXPECT_SAME(bigints::lcm(x, 7), r);
  mpz_powm(r.get_mpz_t(), mx.get_mpz_t(), mpz_class(3).get_mpz_t(), mpz_class(7).get_mpz_t());
  EXPECT_SAME(bigints::powMod(x, 3, 7), r);
  mpz_invert(r.get_mpz_t(), mx.get_mpz_t(), mpz_class(7).get_mpz_t());
  EXPECT_SAME(bigints::invMod(x, 7).value(), r);
  EXPECT_TRUE(bigints::isProbablePrime(97));
  EXPECT_FALSE(bigints::isProbablePrime(91));
  std::mt19937 generator(7);
  BigInt random = bigints::randomBelow(generator, 100);
  EXPECT_TRUE(0 <= random && random < 100);
  BigInt q, rest;
  bigints::division(q, rest, -x, 7);
  EXPECT_TRUE(q == -15 && rest == 5);
  mpz_pow_ui(r.get_mpz_t(), mx.get_mpz_t(), 3);
  EXPECT_SAME(bigints::pow(x, 3), r);
  EXPECT_SAME(bigints::pow(x, 3u), r);
  EXPECT_SAME(bigints::pow(x, int64_t{3}), r);
}

TEST(Constructs, NegativeExponentRaisesTheDefectOfPower) {
  // Every count argument, not only pow's exponent: a negative n never wraps
  // into a count of 2^64 - 3.
  for (auto call :
       {+[] { return bigints::pow(5, -3); }, +[] { return bigints::pow(5, -3L); },
        +[] { return bigints::pow(5, int16_t{-3}); }, +[] { return bigints::factorial(-3); },
        +[] { return bigints::doubleFactorial(-3); }, +[] { return bigints::primorial(-3); },
        +[] { return bigints::binomial(-3, 2); }, +[] { return bigints::binomial(5, -3); },
        +[] { return bigints::fibonacci(-3); }, +[] { return bigints::lucas(-3LL); },
        +[] { return bigints::root(27, -3); }, +[] { return bigints::rootRem(27, -3).root; }}) {
    try {
      (void)call();
      ADD_FAILURE() << "no defect";
    } catch (const bigints::RangeDefect& e) {
      EXPECT_EQ(e.message(), "value out of range: -3 notin 0 .. 9223372036854775807");
    }
  }
#ifdef __SIZEOF_INT128__
  __extension__ using Int128 = __int128;
  EXPECT_THROW((void)bigints::pow(5, -(Int128{1} << 100)), bigints::OverflowDefect);
  EXPECT_THROW((void)bigints::pow(5, Int128{1} << 100), bigints::OverflowDefect);
  EXPECT_TRUE(bigints::pow(2, Int128{70}) == BigInt(1) << 70);
  EXPECT_THROW((void)bigints::factorial(Int128{1} << 64), bigints::OverflowDefect);
#endif
  EXPECT_TRUE(bigints::factorial(5u) == 120 && bigints::binomial(uint8_t{5}, 2L) == 10);
}

TEST(Constructs, OneHeaderGivesTheWholeType) {
  BigInt a = 1000, b = 7;
  mpz_class ma = 1000, mb = 7;
  EXPECT_EQ(a > b, ma > mb);
  EXPECT_SAME(a / b, mpz_class(ma / mb));
  a += b;
  ma += mb;
  EXPECT_SAME(a, ma);
  EXPECT_SAME(a + 1, mpz_class(ma + 1));
  EXPECT_SAME(a << 3, mpz_class(ma << 3));
  std::unordered_set<BigInt> set = {a, b, a};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(std::hash<BigInt>{}(a), std::hash<BigInt>{}(BigInt(1007)));
}

TEST(Constructs, ProgramNamesStayTheProgramsOwn) {
  BigInt a = 123_big;
  EXPECT_EQ(bits + one, 4);
  EXPECT_EQ(digits[1], '1');
  EXPECT_TRUE(a == 123);
}

TEST(Constructs, NumericLimitsDescribeAnUnboundedExactInteger) {
  using Limits = std::numeric_limits<BigInt>;
  static_assert(Limits::is_specialized && Limits::is_signed && Limits::is_integer &&
                Limits::is_exact && !Limits::is_bounded && !Limits::is_modulo &&
                Limits::radix == 2);
  static_assert(std::numeric_limits<mpz_class>::is_specialized ==
                Limits::is_specialized);  // gmpxx's says the same
  EXPECT_TRUE(Limits::min() == 0 && Limits::max() == 0);
}

// ----- Every built-in integer type at its edges ------------------------------

#ifdef __SIZEOF_INT128__
__extension__ using Int128 = __int128;
__extension__ using Uint128 = unsigned __int128;
#endif

// The decimal text of any built-in integer value, 128-bit ones included.
template <class T>
std::string decimal(T value) {
  bool negative = false;
  if constexpr (T(-1) < T(0)) negative = value < 0;
  std::string digitText;
  do {
    int digit = static_cast<int>(value % 10);
    digitText.insert(digitText.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    value = static_cast<T>(value / 10);
  } while (value != 0);
  return (negative ? "-" : "") + digitText;
}

template <class T>
std::vector<T> edgesOf() {
  using Limits = std::numeric_limits<T>;
  std::vector<T> values = {Limits::min(), Limits::max(), T(0), T(1)};
  if constexpr (T(-1) < T(0)) {
    values.push_back(T(-1));
    values.push_back(static_cast<T>(Limits::min() + 1));
  } else {
    values.push_back(static_cast<T>(Limits::max() - 1));
  }
  constexpr int kBits = static_cast<int>(sizeof(T) * 8) - (T(-1) < T(0) ? 1 : 0);
  for (int k = 1; k < kBits && !std::same_as<T, bool>; ++k) {
    T power = static_cast<T>(T(1) << k);
    values.push_back(power);
    values.push_back(static_cast<T>(power - 1));
    if constexpr (T(-1) < T(0)) values.push_back(static_cast<T>(-power));
  }
  return values;
}

template <class T>
void expectEdgesExact(const char* type) {
  for (T value : edgesOf<T>()) {
    std::string expected = mpz_class(decimal(value)).get_str();
    BigInt constructed = value;
    BigInt assigned = 17;
    assigned = value;
    EXPECT_EQ(text(constructed), expected) << type;
    EXPECT_EQ(text(assigned), expected) << type;
    EXPECT_EQ(text(bigints::initBigInt(value)), expected) << type;
    EXPECT_TRUE(constructed == value && !(constructed < value) && !(value < constructed)) << type;
    EXPECT_TRUE(constructed == assigned && constructed.negative == assigned.negative) << type;
    if (value == T(0)) {
      EXPECT_FALSE(constructed.negative) << type;
    }
    if constexpr (!std::same_as<T, bool>) {
      EXPECT_TRUE(static_cast<T>(constructed) == value) << type << " " << expected;
    }
  }
}

// The explicit conversion to T raises OverflowDefect just outside T's
// range and far outside it; inside, it is exact.
template <class T>
void expectConversionBounds(const char* type) {
  using Limits = std::numeric_limits<T>;
  BigInt below = BigInt(Limits::min()) - 1, above = BigInt(Limits::max()) + 1;
  for (const BigInt& outside : {below, above, BigInt(1) << 200, -(BigInt(1) << 200)}) {
    try {
      (void)static_cast<T>(outside);
      ADD_FAILURE() << type << ": no defect for " << outside;
    } catch (const bigints::OverflowDefect& e) {
      EXPECT_EQ(e.message(), "over- or underflow") << type;
    }
  }
  EXPECT_TRUE(static_cast<T>(BigInt(Limits::min())) == Limits::min()) << type;
  EXPECT_TRUE(static_cast<T>(-bigints::zero) == T(0)) << type;
}

template <class... T>
struct Types {};
using IntegerTypes =
    Types<signed char, unsigned char, char, short, unsigned short, int, unsigned, long,
          unsigned long, long long, unsigned long long, char8_t, char16_t, char32_t, wchar_t,
          std::size_t, std::ptrdiff_t, int64_t, uint64_t, int32_t, uint32_t
#ifdef __SIZEOF_INT128__
          ,
          Int128, Uint128
#endif
          >;

template <class... T>
void expectEdgesOfEach(Types<T...>) {
  (expectEdgesExact<T>(typeid(T).name()), ...);
}
template <class... T>
void expectConversionBoundsOfEach(Types<T...>) {
  (expectConversionBounds<T>(typeid(T).name()), ...);
}

TEST(BuiltinTypes, EveryTypeAtItsEdgesIsExact) {
  expectEdgesOfEach(IntegerTypes{});
  expectEdgesExact<bool>("bool");
}

TEST(BuiltinTypes, ConversionBackRaisesOutsideTheRange) {
  expectConversionBoundsOfEach(IntegerTypes{});
  EXPECT_TRUE(static_cast<bool>(BigInt(1) << 200));
  EXPECT_FALSE(static_cast<bool>(BigInt(0)));
}

TEST(BuiltinTypes, InitBigIntOfEveryTypeIsUnambiguous) {
  // The exact forms of the core win where they match; every other type
  // takes the template. None of these calls may be ambiguous.
  EXPECT_TRUE(bigints::initBigInt(int32_t{-5}) == -5);
  EXPECT_TRUE(bigints::initBigInt(int64_t{-5}) == -5);
  EXPECT_TRUE(bigints::initBigInt(uint32_t{5}) == 5);
  EXPECT_TRUE(bigints::initBigInt(uint64_t{5}) == 5);
  EXPECT_TRUE(bigints::initBigInt(5LL) == 5 && bigints::initBigInt(5UL) == 5);
  EXPECT_TRUE(bigints::initBigInt(std::size_t{5}) == 5 && bigints::initBigInt(short{-5}) == -5);
#ifdef __SIZEOF_INT128__
  EXPECT_EQ(text(bigints::initBigInt(std::numeric_limits<Int128>::min())),
            "-170141183460469231731687303715884105728");
  EXPECT_EQ(text(bigints::initBigInt(std::numeric_limits<Uint128>::max())),
            "340282366920938463463374607431768211455");
#endif
}

TEST(BuiltinTypes, ConstructionDoesNotAllocate) {
  static_assert(std::is_nothrow_constructible_v<BigInt, int64_t>);
#ifdef __SIZEOF_INT128__
  static_assert(std::is_nothrow_constructible_v<BigInt, Uint128>);
#endif
  static_assert(!std::is_convertible_v<BigInt, int64_t>);
  static_assert(std::is_constructible_v<int64_t, BigInt>);
  static_assert(!std::is_convertible_v<double, BigInt>);
  static_assert(!std::is_convertible_v<const char*, BigInt>);
  static_assert(std::is_constructible_v<BigInt, const char*>);
  static_assert(std::is_same_v<std::common_type_t<BigInt, int>, BigInt>);
}

}  // namespace
