// gcd of wide operands against GMP, on the shapes that random values of
// equal size seldom produce: large shared factors, exact multiples, equal
// values, powers of two, operands of very different lengths, values at the
// edge of the machine-word loop (2^127 and 2^128), consecutive Fibonacci
// numbers (all quotients 1, the longest Euclid runs), quotients too large
// for one word, and pairs whose leading words agree. Each family is a table
// of operand pairs built with GMP's arithmetic, so the reference never goes
// through the library; every pair is checked in both orders and with all
// four sign combinations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::fromMpz;
using oracle::Mpz;
using oracle::plus;
using oracle::product;
using oracle::shifted;
using oracle::sum;
using oracle::twoTo;

using Pair = std::pair<Mpz, Mpz>;

class GcdWide : public ::testing::Test {
 protected:
  // A positive value of exactly `limbs` limbs, in the generator's shapes.
  Mpz magnitude(std::size_t limbs) { return Mpz(gen_.magnitude(limbs)); }
  Mpz odd(std::size_t limbs) {
    Mpz x = magnitude(limbs);
    mpz_setbit(x.get(), 0);
    return x;
  }
  std::size_t limbsUpTo(std::size_t n) { return 1 + gen_.below(n); }

  // gcd(±a, ±b) and gcd(±b, ±a) all equal GMP's, are normalised and not
  // negative, and leave the operands as they were.
  void expectAgreement(const Pair& pair, const std::string& family) {
    Mpz want;
    mpz_gcd(want.get(), pair.first.get(), pair.second.get());
    for (int signs = 0; signs < 4; ++signs) {
      BigInt a = fromMpz(pair.first), b = fromMpz(pair.second);
      a.negative = (signs & 1) != 0 && !isZero(a);
      b.negative = (signs & 2) != 0 && !isZero(b);
      oracle::Snapshot keepA(a), keepB(b);
      for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        BigInt g = gcd(*x, *y);
        ASSERT_TRUE(oracle::sameValue(g, want) && !g.negative && oracle::isNormalised(g))
            << family << ": gcd(" << dump(*x) << ", " << dump(*y) << ") = " << dump(g) << ", want "
            << want.str(16);
      }
      ASSERT_TRUE(keepA.matches(a) && keepB.matches(b)) << family;
    }
  }
  void expectAgreement(const std::vector<Pair>& pairs, const std::string& family) {
    for (const Pair& pair : pairs) expectAgreement(pair, family);
  }

  oracle::ValueGenerator gen_{0x6CD'1EB3'E500'0001};
};

TEST_F(GcdWide, SharedFactorsMultiplesAndEqualValues) {
  std::vector<Pair> shared, multiples, equal;
  for (int i = 0; i < 300; ++i) {
    Mpz g = magnitude(limbsUpTo(30));
    shared.emplace_back(product(g, magnitude(limbsUpTo(30))), product(g, magnitude(limbsUpTo(30))));
    Mpz x = magnitude(limbsUpTo(40));
    multiples.emplace_back(x, product(x, magnitude(limbsUpTo(40))));
    equal.emplace_back(x, x);
  }
  expectAgreement(shared, "shared factor");
  expectAgreement(multiples, "multiple");
  expectAgreement(equal, "equal");
}

TEST_F(GcdWide, PowersOfTwoTimesOddValues) {
  std::vector<Pair> pairs;
  for (int i = 0; i < 300; ++i) {
    Mpz g = odd(limbsUpTo(10));
    auto side = [&] {
      return shifted(product(g, odd(limbsUpTo(20))), static_cast<long>(gen_.below(300)));
    };
    pairs.emplace_back(side(), side());
    pairs.emplace_back(twoTo(gen_.below(2000)), side());
  }
  expectAgreement(pairs, "powers of two");
}

TEST_F(GcdWide, OperandsOfVeryDifferentLengths) {
  std::vector<Pair> pairs;
  const std::pair<std::size_t, std::size_t> lengths[] = {{1, 64},  {2, 64},  {4, 65}, {5, 200},
                                                         {5, 201}, {8, 300}, {33, 64}};
  for (auto [shortLimbs, longLimbs] : lengths) {
    for (int i = 0; i < 20; ++i) {
      Mpz g = magnitude(limbsUpTo(shortLimbs));
      pairs.emplace_back(product(g, magnitude(shortLimbs)), magnitude(longLimbs));
      pairs.emplace_back(g, product(g, magnitude(longLimbs)));
    }
  }
  expectAgreement(pairs, "different lengths");
}

// Values just below, at and above 2^127 and 2^128, paired with each other
// and with wider and narrower values: the hand-over between the word loop
// and the rounds on arrays.
TEST_F(GcdWide, ValuesAtTheEdgesOfTheWordLoop) {
  std::vector<Mpz> edges;
  for (unsigned long bits : {126ul, 127ul, 128ul, 129ul}) {
    for (long k : {-3L, -1L, 0L, 1L, 3L}) edges.push_back(plus(twoTo(bits), k));
  }
  edges.push_back(product(plus(twoTo(64), -1), plus(twoTo(63), 1)));
  std::vector<Pair> pairs;
  for (const Mpz& x : edges) {
    for (const Mpz& y : edges) pairs.emplace_back(x, y);
    pairs.emplace_back(x, magnitude(limbsUpTo(12)));
    pairs.emplace_back(product(x, odd(3)), product(x, odd(2)));
  }
  expectAgreement(pairs, "word-loop edges");
}

// Consecutive Fibonacci numbers, alone and times a common factor.
TEST_F(GcdWide, FibonacciNeighbours) {
  std::vector<Pair> pairs;
  Mpz f, g;
  for (unsigned long n : {140ul, 185ul, 186ul, 370ul, 1000ul, 3000ul, 6000ul}) {
    mpz_fib2_ui(f.get(), g.get(), n);  // f = F(n), g = F(n-1)
    pairs.emplace_back(f, g);
    Mpz common = magnitude(limbsUpTo(8));
    pairs.emplace_back(product(f, common), product(g, common));
    pairs.emplace_back(sum(f, g), g);  // F(n+1), F(n-1): quotients 2, then 1
  }
  expectAgreement(pairs, "Fibonacci");
}

// a = q·b + r with a quotient q of one to several words, so a step on the
// leading words cannot stand in for the division.
TEST_F(GcdWide, QuotientsWiderThanAWord) {
  std::vector<Pair> pairs;
  for (int i = 0; i < 200; ++i) {
    Mpz b = magnitude(4 + gen_.below(70));
    Mpz q = sum(magnitude(1 + gen_.below(6)), twoTo(64));
    Mpz r = gen_.coin() ? Mpz(0) : magnitude(1 + gen_.below(4));
    mpz_mod(r.get(), r.get(), b.get());
    pairs.emplace_back(sum(product(q, b), r), b);
  }
  expectAgreement(pairs, "wide quotient");
}

// Pairs whose leading 64 bits agree or nearly agree, and whose lower bits
// pull the full values apart as far as they can: all ones under all zeros.
TEST_F(GcdWide, LeadingWordsThatAgree) {
  std::vector<Pair> pairs;
  for (int i = 0; i < 200; ++i) {
    std::size_t limbs = 5 + gen_.below(80);
    Mpz top = magnitude(2);
    unsigned long low = 32 * (limbs - 2);
    Mpz ones = plus(twoTo(low), -1);
    Mpz zeros = shifted(top, static_cast<long>(low));
    Mpz nudged = shifted(plus(top, static_cast<long>(gen_.below(3))), static_cast<long>(low));
    pairs.emplace_back(sum(zeros, ones), zeros);
    pairs.emplace_back(sum(nudged, ones), sum(zeros, magnitude(limbs - 3)));
    pairs.emplace_back(magnitude(limbs), plus(zeros, 1));
  }
  expectAgreement(pairs, "agreeing leading words");
}

}  // namespace
}  // namespace bigints
