// The half-gcd reductions of long operands against GMP. The recursion runs
// through its internal entry with lowered thresholds, so that operands of a
// few to a few hundred limbs take every path of it (the base steps, both
// halves, the middle and final steps, division steps for large quotients),
// and through gcd itself at the library's own thresholds, just below, at and
// above them, and on long operands. The shapes: random, consecutive
// Fibonacci numbers (every quotient 1, the longest runs), a large common
// factor, exact multiples, powers of two times odd parts, all ones, zero
// limbs inside, equal values and zero; every pair in both orders and with
// all four sign combinations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::fromMpz;
using oracle::Mpz;
using oracle::plus;
using oracle::product;
using oracle::shifted;
using oracle::twoTo;

using Pair = std::pair<Mpz, Mpz>;

struct Thresholds {
  std::size_t gcdLimbs, baseLimbs;
};

// From splitting at every size down to one limb to the library's own.
constexpr Thresholds kThresholds[] = {
    {1, 1}, {2, 3}, {4, 4}, {6, 9}, {12, 16}, {magnitude::kGcdLimbs, magnitude::kBaseLimbs}};
constexpr Thresholds kLibrary = kThresholds[std::size(kThresholds) - 1];

Mpz fibonacci(unsigned long k) {
  Mpz f;
  mpz_fib_ui(f.get(), k);
  return f;
}
// 2^bits - 1.
Mpz allOnes(unsigned long bits) { return plus(twoTo(bits), -1); }

class GcdLarge : public ::testing::Test {
 protected:
  Mpz magnitude(std::size_t limbs) { return Mpz(gen_.magnitude(limbs)); }
  // Uniform limbs, no shapes: the operands the recursion sees most.
  Mpz uniform(std::size_t limbs) {
    Mpz r;
    mpz_urandomb(r.get(), state_, 32 * limbs);
    mpz_setbit(r.get(), 32 * limbs - 1);
    return r;
  }

  // gcd(±a, ±b) and gcd(±b, ±a) by the internal entry with the given
  // thresholds, and by gcd itself, all equal GMP's, normalised and not
  // negative.
  void expectAgreement(const Pair& pair, const Thresholds& at, const std::string& family,
                       int signCombinations = 4) {
    Mpz want;
    mpz_gcd(want.get(), pair.first.get(), pair.second.get());
    for (int signs = 0; signs < signCombinations; ++signs) {
      BigInt a = fromMpz(pair.first), b = fromMpz(pair.second);
      a.negative = (signs & 1) != 0 && !isZero(a);
      b.negative = (signs & 2) != 0 && !isZero(b);
      oracle::Snapshot keepA(a), keepB(b);
      for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        LimbVector limbs;
        magnitude::gcdByHalfGcd(limbs, magnitude::of(*x), magnitude::of(*y), at.gcdLimbs,
                                at.baseLimbs);
        BigInt g(std::move(limbs), false);
        ASSERT_TRUE(oracle::sameValue(g, want) && !g.negative && oracle::isNormalised(g))
            << family << " at thresholds " << at.gcdLimbs << "/" << at.baseLimbs << ": "
            << x->limbs.size() << " and " << y->limbs.size() << " limbs";
        if (signs == 0) {
          BigInt h = gcd(*x, *y);
          ASSERT_TRUE(oracle::sameValue(h, want) && !h.negative && oracle::isNormalised(h))
              << family << " by gcd: " << x->limbs.size() << " and " << y->limbs.size() << " limbs";
        }
      }
      ASSERT_TRUE(keepA.matches(a) && keepB.matches(b)) << family;
    }
  }
  void expectAgreement(const std::vector<Pair>& pairs, const std::string& family) {
    for (const Thresholds& at : kThresholds) {
      for (const Pair& pair : pairs) expectAgreement(pair, at, family);
    }
  }

  void SetUp() override {
    gmp_randinit_mt(state_);
    gmp_randseed_ui(state_, 0x6CD1A26E);
  }
  void TearDown() override { gmp_randclear(state_); }

  oracle::ValueGenerator gen_{0x6CD1A26E};
  gmp_randstate_t state_;
};

// Sizes around and between the lowered thresholds, up to a few hundred limbs.
constexpr std::size_t kSizes[] = {1, 2, 3, 4, 5, 7, 8, 11, 12, 13, 16, 17, 24, 33, 64, 100, 257};

TEST_F(GcdLarge, RandomOperandsOfEqualAndNearLengths) {
  std::vector<Pair> pairs;
  for (std::size_t n : kSizes) {
    pairs.emplace_back(uniform(n), uniform(n));
    pairs.emplace_back(uniform(n), uniform(n + 1));
    pairs.emplace_back(magnitude(n), magnitude(n));
  }
  expectAgreement(pairs, "random");
}

TEST_F(GcdLarge, OperandsOfVeryDifferentLengths) {
  std::vector<Pair> pairs;
  for (std::size_t n : {3u, 13u, 40u, 200u}) {
    pairs.emplace_back(uniform(n), uniform(2 * n));
    pairs.emplace_back(uniform(n), uniform(5 * n + 3));
  }
  expectAgreement(pairs, "uneven");
}

TEST_F(GcdLarge, ConsecutiveFibonacciNumbers) {
  std::vector<Pair> pairs;
  // About 0.69 bits per index: up to some 300 limbs.
  for (unsigned long k : {100ul, 300ul, 301ul, 1000ul, 2500ul, 7000ul, 14000ul}) {
    pairs.emplace_back(fibonacci(k + 1), fibonacci(k));
    pairs.emplace_back(fibonacci(k + 2), fibonacci(k));  // quotients 2, then 1
  }
  expectAgreement(pairs, "fibonacci");
}

// The pair whose Euclid quotients are `quotients`, from the top, ending on
// (last, next): large quotients among them make the recursion take division
// steps wherever they fall.
Pair withQuotients(const std::vector<Mpz>& quotients, const Mpz& last, const Mpz& next) {
  Mpz x = last, y = next;
  for (std::size_t i = quotients.size(); i-- > 0;) {
    Mpz t;
    mpz_mul(t.get(), quotients[i].get(), x.get());
    mpz_add(t.get(), t.get(), y.get());
    y = x;
    x = t;
  }
  return {x, y};
}

TEST_F(GcdLarge, LargeQuotientsAnywhereInTheSequence) {
  std::vector<Pair> pairs;
  for (std::size_t steps : {40u, 300u, 2000u}) {
    for (std::size_t where : {std::size_t{0}, steps / 4, steps / 2, steps - 1}) {
      for (std::size_t bigLimbs : {2u, 9u, 40u}) {
        std::vector<Mpz> quotients;
        for (std::size_t i = 0; i < steps; ++i) {
          quotients.push_back(i == where ? uniform(bigLimbs)
                                         : Mpz(1 + static_cast<long>(gen_.below(4))));
        }
        pairs.push_back(withQuotients(quotients, uniform(3), uniform(2)));
      }
    }
  }
  expectAgreement(pairs, "large quotients");
}

TEST_F(GcdLarge, LargeCommonFactors) {
  std::vector<Pair> pairs;
  for (std::size_t n : {4u, 16u, 60u, 150u}) {
    Mpz g = uniform(n);
    pairs.emplace_back(product(g, uniform(n / 2 + 1)), product(g, uniform(n / 2 + 1)));
    pairs.emplace_back(product(g, uniform(3)), product(g, uniform(n)));
    pairs.emplace_back(product(g, fibonacci(64 * n)), product(g, fibonacci(64 * n + 1)));
  }
  expectAgreement(pairs, "common factor");
}

TEST_F(GcdLarge, ExactMultiplesAndEqualValues) {
  std::vector<Pair> pairs;
  for (std::size_t n : {5u, 20u, 90u, 200u}) {
    Mpz b = uniform(n);
    pairs.emplace_back(product(b, uniform(1)), b);
    pairs.emplace_back(product(b, uniform(n)), b);
    pairs.emplace_back(b, b);
    pairs.emplace_back(b, Mpz(0));
  }
  expectAgreement(pairs, "multiple");
}

TEST_F(GcdLarge, PowersOfTwoTimesOddParts) {
  std::vector<Pair> pairs;
  for (std::size_t n : {6u, 30u, 120u}) {
    Mpz odd = uniform(n);
    mpz_setbit(odd.get(), 0);
    auto bits = static_cast<long>(32 * n);
    pairs.emplace_back(shifted(odd, 37), shifted(uniform(n), 3));
    pairs.emplace_back(shifted(odd, bits + 5), shifted(odd, 64));
    pairs.emplace_back(shifted(Mpz(1), bits), shifted(Mpz(3), bits - 7));
  }
  expectAgreement(pairs, "powers of two");
}

TEST_F(GcdLarge, AllOnesAndZeroLimbsInside) {
  std::vector<Pair> pairs;
  // gcd(2^(32i) - 1, 2^(32j) - 1) = 2^(32·gcd(i, j)) - 1.
  for (auto [i, j] : {std::pair{12ul, 18ul}, {60ul, 45ul}, {128ul, 96ul}, {210ul, 211ul}}) {
    pairs.emplace_back(allOnes(32 * i), allOnes(32 * j));
  }
  for (std::size_t n : {8u, 40u, 160u}) {
    std::vector<uint32_t> limbs(n);
    for (std::size_t k = 0; k < n; ++k) limbs[k] = k % 3 == 1 ? 0 : gen_.nonZeroLimb();
    Mpz a, b = uniform(n);
    mpz_import(a.get(), n, -1, sizeof(uint32_t), 0, 0, limbs.data());
    pairs.emplace_back(a, b);
    pairs.emplace_back(a, product(b, shifted(Mpz(1), static_cast<long>(32 * n))));
  }
  expectAgreement(pairs, "all ones, zero limbs");
}

// gcd itself at its own threshold and either side of it, where the
// reductions take over from Lehmer's rounds.
TEST_F(GcdLarge, AtTheLibraryThreshold) {
  std::vector<Pair> pairs;
  for (std::size_t n : {magnitude::kGcdLimbs - 1, magnitude::kGcdLimbs, magnitude::kGcdLimbs + 1}) {
    pairs.emplace_back(uniform(n), uniform(n));
    Mpz g = uniform(n / 3);
    pairs.emplace_back(product(g, uniform(n - n / 3)), product(g, uniform(n - n / 3)));
  }
  for (const Pair& pair : pairs) expectAgreement(pair, kLibrary, "threshold");
}

// Long operands through gcd, at the library's thresholds.
TEST_F(GcdLarge, LongOperands) {
  std::vector<Pair> pairs;
  for (std::size_t n : {10'000u, 40'000u}) {
    Mpz g = uniform(n / 4);
    pairs.emplace_back(uniform(n), uniform(n));
    pairs.emplace_back(product(g, uniform(3 * n / 4)), product(g, uniform(3 * n / 4)));
  }
  pairs.emplace_back(fibonacci(1'000'001), fibonacci(1'000'000));  // about 21,700 limbs
  for (const Pair& pair : pairs) expectAgreement(pair, kLibrary, "long", 1);
}

// Part of the long run (label longrun; a case named LongRun* is registered
// only there): gcd itself on operands of up to 10^5 limbs.
TEST_F(GcdLarge, LongRunUpToTenToTheFiveLimbs) {
  std::vector<Pair> pairs;
  for (std::size_t n : {3'000u, 10'000u, 30'000u, 100'000u}) {
    Mpz g = uniform(n / 3);
    pairs.emplace_back(uniform(n), uniform(n));
    pairs.emplace_back(product(g, uniform(n - n / 3)), product(g, uniform(n - n / 3)));
    pairs.emplace_back(product(uniform(n / 2), uniform(n / 2)), shifted(uniform(n - 1), 40));
  }
  pairs.emplace_back(fibonacci(4'600'001), fibonacci(4'600'000));  // about 99,800 limbs
  for (const Pair& pair : pairs) expectAgreement(pair, kLibrary, "long run", 1);
}

}  // namespace
}  // namespace bigints
