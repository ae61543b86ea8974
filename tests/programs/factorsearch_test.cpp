// The factor search: Option, the polynomial g, and pollardRho on the cases
// whose factors and iteration counts are known. This executable compiles the
// search with its iteration counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bigints/bigints.h"
#include "src/factorbench/option.h"
#include "src/factorbench/pollard_rho.h"

namespace factorbench {

int64_t searchIterations = 0;

namespace {

using bigints::BigInt;
using bigints::initBigInt;

BigInt number(const char* digits) { return initBigInt(digits); }

TEST(Option, SomeHoldsTheValueAndNoneNothing) {
  Option present = some(initBigInt(int64_t{97}));
  EXPECT_TRUE(isSome(present));
  EXPECT_FALSE(isNone(present));
  EXPECT_EQ(bigints::toString(get(present)), "97");
  EXPECT_EQ(&get(present), &present.value);  // lent, not copied

  Option absent = none();
  EXPECT_TRUE(isNone(absent));
  EXPECT_FALSE(isSome(absent));
  EXPECT_TRUE(absent.value.limbs.empty());
  EXPECT_FALSE(absent.value.negative);
}

TEST(Option, GetOfNoneRaisesUnpackDefect) {
  try {
    get(none());
    FAIL() << "no defect raised";
  } catch (const bigints::UnpackDefect& defect) {
    EXPECT_STREQ(defect.what(), "Can't obtain a value from a `none`");
    EXPECT_STREQ(defect.kind(), "UnpackDefect");
  }
}

TEST(G, IsXSquaredPlusOneModuloN) {
  EXPECT_EQ(bigints::toString(g(initBigInt(int64_t{2}), initBigInt(int64_t{8051}))), "5");
  EXPECT_EQ(bigints::toString(g(initBigInt(int64_t{5}), initBigInt(int64_t{8051}))), "26");
  BigInt n = number("263874509189222622136769101");
  EXPECT_EQ(bigints::toString(g(n - initBigInt(int64_t{1}), n)), "2");  // (-1)^2 + 1
}

struct Search {
  const char* n;
  std::optional<const char*> factor;
  int64_t iterations;
};

void PrintTo(const Search& s, std::ostream* out) { *out << "n = " << s.n; }

class PollardRho : public ::testing::TestWithParam<Search> {};

TEST_P(PollardRho, FindsTheKnownResultInTheKnownNumberOfIterations) {
  const Search& s = GetParam();
  searchIterations = 0;
  Option result = pollardRho(number(s.n));
  EXPECT_EQ(searchIterations, s.iterations);
  ASSERT_EQ(isSome(result), s.factor.has_value());
  if (s.factor) {
    EXPECT_EQ(bigints::toString(get(result)), *s.factor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    KnownCases, PollardRho,
    ::testing::Values(Search{"263874509189222622136769101", "976043389537", 40686},
                      Search{"8051", "97", 3}, Search{"10", "2", 2},
                      Search{"21", std::nullopt, 1},   // x and y meet at 5: gcd(0, 21) = 21
                      Search{"101", std::nullopt, 9},  // a prime
                      // 1 and -1 have no non-trivial divisor, and their
                      // sequences never meet.
                      Search{"1", std::nullopt, 0}, Search{"-1", std::nullopt, 0},
                      // The gcd is |n| for a negative n, the trivial factor,
                      // which is no factor.
                      Search{"-21", std::nullopt, 1}, Search{"-8051", "97", 3}),
    [](const auto& test) {
      std::string digits = test.param.n;
      if (digits[0] == '-') return "nMinus" + digits.substr(1);
      return "n" + digits;
    });

TEST(PollardRhoOfZero, RaisesDivisionByZeroFromTheFirstRemainder) {
  searchIterations = 0;
  try {
    pollardRho(initBigInt(int64_t{0}));
    FAIL() << "no defect raised";
  } catch (const bigints::DivByZeroDefect& defect) {
    EXPECT_STREQ(defect.what(), "division by zero");
  }
  EXPECT_EQ(searchIterations, 1);
}

}  // namespace
}  // namespace factorbench
