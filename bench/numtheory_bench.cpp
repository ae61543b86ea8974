// The number theory of bigints/numeric.h beside GMP's twin of each
// function, on the same operands.
//
// Names are BM_<function>/<bigints|gmp>/<size>; the size is in 32-bit limbs
// of each operand, except for nextPrime (bits) and the combinatorial
// numbers (their argument n). Operands are random from a fixed seed
// (scale_operands.cpp), so every run times the same values:
// - gcdExt and invMod on two operands of n limbs (an odd modulus);
// - jacobi, legendre and kronecker of an n-limb value by an n-limb odd
//   value (twice it for kronecker);
// - isqrt, sqrtRem, root(x, 3), rootRem(x, 5) and isPerfectPower of an n-limb
//   value, isPerfectSquare of the square of an n/2-limb value;
// - divExact of the product of two n/2-limb values by one of them;
// - nextPrime after a random value of the given bits;
// - factorial, doubleFactorial, primorial, binomial(n, n/2), binomial(n,
//   50), binomial(n, n/1000), fibonacci and lucas of n.
// bigints returns values; GMP writes into a variable made once.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "scale.h"

namespace {

using bigints::BigInt;
using scale::Mpz;

using Side = std::function<void(benchmark::State&)>;

struct Operand {
  Operand(int64_t size, uint64_t seed) : limbs(scale::randomLimbs(size, seed)) {}
  std::vector<uint32_t> limbs;
  BigInt value() const { return scale::toBigInt(limbs); }
};

BigInt fromMpz(const Mpz& m) {
  std::vector<uint32_t> limbs((mpz_sizeinbase(m.get(), 2) + 31) / 32);
  mpz_export(limbs.data(), nullptr, -1, sizeof(uint32_t), 0, 0, m.get());
  return scale::toBigInt(limbs);
}

void toMpz(Mpz& m, const BigInt& a) {
  mpz_import(m.get(), a.limbs.size(), -1, sizeof(uint32_t), 0, 0, a.limbs.data());
}

void pair(const std::string& function, int64_t size, Side ours, Side theirs) {
  std::string suffix = "/" + std::to_string(size);
  benchmark::RegisterBenchmark(("BM_" + function + "/bigints" + suffix).c_str(), ours)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_" + function + "/gmp" + suffix).c_str(), theirs)
      ->Unit(benchmark::kMicrosecond);
}

// ----- Two operands of n limbs -----------------------------------------------------

using Binary = std::function<void(const BigInt&, const BigInt&)>;
using BinaryGmp = std::function<void(mpz_ptr, mpz_srcptr, mpz_srcptr)>;

// a of n limbs, b of n limbs made odd, or twice that for even.
void binaryPair(const std::string& function, int64_t n, bool evenB, Binary ours, BinaryGmp theirs) {
  auto operands = [n, evenB] {
    BigInt a = Operand(n, 101 + static_cast<uint64_t>(n)).value();
    BigInt b = Operand(n, 202 + static_cast<uint64_t>(n)).value() | 1;
    if (evenB) b = b << 1;
    return std::pair{a, b};
  };
  pair(
      function, n,
      [operands, ours](benchmark::State& state) {
        auto [a, b] = operands();
        for (auto _ : state) ours(a, b);
      },
      [operands, theirs](benchmark::State& state) {
        auto [a, b] = operands();
        Mpz x, y, r;
        toMpz(x, a);
        toMpz(y, b);
        for (auto _ : state) {
          theirs(r.get(), x.get(), y.get());
          benchmark::DoNotOptimize(r.get());
        }
      });
}

void registerGcdAndSymbols() {
  for (int64_t n : {4, 16, 128, 1000, 10000, 100000}) {
    binaryPair(
        "gcdExt", n, false,
        [](const BigInt& a, const BigInt& b) { benchmark::DoNotOptimize(bigints::gcdExt(a, b)); },
        [](mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
          static Mpz s, t;
          mpz_gcdext(r, s.get(), t.get(), a, b);
        });
    binaryPair(
        "invMod", n, false,
        [](const BigInt& a, const BigInt& b) { benchmark::DoNotOptimize(bigints::invMod(a, b)); },
        [](mpz_ptr r, mpz_srcptr a, mpz_srcptr b) { mpz_invert(r, a, b); });
  }
  for (int64_t n : {1, 4, 16, 128, 1000}) {
    binaryPair(
        "jacobi", n, false,
        [](const BigInt& a, const BigInt& b) { benchmark::DoNotOptimize(bigints::jacobi(a, b)); },
        [](mpz_ptr r, mpz_srcptr a, mpz_srcptr b) { mpz_set_si(r, mpz_jacobi(a, b)); });
    binaryPair(
        "legendre", n, false,
        [](const BigInt& a, const BigInt& b) { benchmark::DoNotOptimize(bigints::legendre(a, b)); },
        [](mpz_ptr r, mpz_srcptr a, mpz_srcptr b) { mpz_set_si(r, mpz_legendre(a, b)); });
    binaryPair(
        "kronecker", n, true,
        [](const BigInt& a, const BigInt& b) {
          benchmark::DoNotOptimize(bigints::kronecker(a, b));
        },
        [](mpz_ptr r, mpz_srcptr a, mpz_srcptr b) { mpz_set_si(r, mpz_kronecker(a, b)); });
  }
  for (int64_t n : {4, 16, 128, 1000, 10000, 100000}) {
    // The product of two n/2-limb values by one of them.
    auto operands = [n] {
      BigInt q = Operand(n / 2, 303 + static_cast<uint64_t>(n)).value();
      BigInt d = Operand(n / 2, 404 + static_cast<uint64_t>(n)).value();
      return std::pair{q * d, d};
    };
    pair(
        "divExact", n,
        [operands](benchmark::State& state) {
          auto [a, d] = operands();
          for (auto _ : state) benchmark::DoNotOptimize(bigints::divExact(a, d));
        },
        [operands](benchmark::State& state) {
          auto [a, d] = operands();
          Mpz x, y, r;
          toMpz(x, a);
          toMpz(y, d);
          for (auto _ : state) {
            mpz_divexact(r.get(), x.get(), y.get());
            benchmark::DoNotOptimize(r.get());
          }
        });
  }
}

// ----- Roots ---------------------------------------------------------------------------

using Unary = std::function<void(const BigInt&)>;
using UnaryGmp = std::function<void(mpz_ptr, mpz_srcptr)>;

void unaryPair(const std::string& function, int64_t n, bool square, Unary ours, UnaryGmp theirs) {
  auto operand = [n, square] {
    if (!square) return Operand(n, 505 + static_cast<uint64_t>(n)).value();
    BigInt r = Operand(std::max<int64_t>(1, n / 2), 606 + static_cast<uint64_t>(n)).value();
    return r * r;
  };
  pair(
      function, n,
      [operand, ours](benchmark::State& state) {
        BigInt x = operand();
        for (auto _ : state) ours(x);
      },
      [operand, theirs](benchmark::State& state) {
        Mpz x, r;
        toMpz(x, operand());
        for (auto _ : state) {
          theirs(r.get(), x.get());
          benchmark::DoNotOptimize(r.get());
        }
      });
}

void registerRoots() {
  for (int64_t n :
       {1, 2, 3, 4, 8, 16, 64, 256, 384, 512, 1000, 4096, 10000, 36000, 100000, 1000000}) {
    unaryPair(
        "isqrt", n, false, [](const BigInt& x) { benchmark::DoNotOptimize(bigints::isqrt(x)); },
        [](mpz_ptr r, mpz_srcptr x) { mpz_sqrt(r, x); });
  }
  for (int64_t n : {4, 16, 128, 1000, 10000}) {
    unaryPair(
        "sqrtRem", n, false, [](const BigInt& x) { benchmark::DoNotOptimize(bigints::sqrtRem(x)); },
        [](mpz_ptr r, mpz_srcptr x) {
          static Mpz rest;
          mpz_sqrtrem(r, rest.get(), x);
        });
    unaryPair(
        "root3", n, false, [](const BigInt& x) { benchmark::DoNotOptimize(bigints::root(x, 3)); },
        [](mpz_ptr r, mpz_srcptr x) { mpz_root(r, x, 3); });
    unaryPair(
        "rootRem5", n, false,
        [](const BigInt& x) { benchmark::DoNotOptimize(bigints::rootRem(x, 5)); },
        [](mpz_ptr r, mpz_srcptr x) {
          static Mpz rest;
          mpz_rootrem(r, rest.get(), x, 5);
        });
    unaryPair(
        "isPerfectSquare", n, true,
        [](const BigInt& x) { benchmark::DoNotOptimize(bigints::isPerfectSquare(x)); },
        [](mpz_ptr r, mpz_srcptr x) { mpz_set_si(r, mpz_perfect_square_p(x)); });
    unaryPair(
        "isPerfectPower", n, false,
        [](const BigInt& x) { benchmark::DoNotOptimize(bigints::isPerfectPower(x)); },
        [](mpz_ptr r, mpz_srcptr x) { mpz_set_si(r, mpz_perfect_power_p(x)); });
  }
}

// ----- Primes and combinatorial numbers ---------------------------------------------------

void registerPrimes() {
  for (int64_t bits : {256, 1024}) {
    auto operand = [bits] { return Operand(bits / 32, 707 + static_cast<uint64_t>(bits)).value(); };
    pair(
        "nextPrime", bits,
        [operand](benchmark::State& state) {
          BigInt x = operand();
          for (auto _ : state) benchmark::DoNotOptimize(bigints::nextPrime(x));
        },
        [operand](benchmark::State& state) {
          Mpz x, r;
          toMpz(x, operand());
          for (auto _ : state) {
            mpz_nextprime(r.get(), x.get());
            benchmark::DoNotOptimize(r.get());
          }
        });
  }
}

using Counting = std::function<BigInt(uint64_t)>;
using CountingGmp = std::function<void(mpz_ptr, unsigned long)>;

void countingPair(const std::string& function, int64_t n, Counting ours, CountingGmp theirs) {
  pair(
      function, n,
      [n, ours](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(ours(static_cast<uint64_t>(n)));
      },
      [n, theirs](benchmark::State& state) {
        Mpz r;
        for (auto _ : state) {
          theirs(r.get(), static_cast<unsigned long>(n));
          benchmark::DoNotOptimize(r.get());
        }
      });
}

void registerCombinatorics() {
  for (int64_t n : {10000, 100000, 1000000}) {
    countingPair("factorial", n, bigints::factorial, mpz_fac_ui);
    countingPair("doubleFactorial", n, bigints::doubleFactorial, mpz_2fac_ui);
    countingPair("primorial", n, bigints::primorial, mpz_primorial_ui);
    countingPair(
        "binomial", n, [](uint64_t m) { return bigints::binomial(m, m / 2); },
        [](mpz_ptr r, unsigned long m) { mpz_bin_uiui(r, m, m / 2); });
    countingPair(
        "binomialSmallK", n, [](uint64_t m) { return bigints::binomial(m, 50); },
        [](mpz_ptr r, unsigned long m) { mpz_bin_uiui(r, m, 50); });
    countingPair(
        "binomialShortRange", n, [](uint64_t m) { return bigints::binomial(m, m / 1000); },
        [](mpz_ptr r, unsigned long m) { mpz_bin_uiui(r, m, m / 1000); });
    countingPair("lucas", n, bigints::lucas, mpz_lucnum_ui);
  }
  for (int64_t n : {10000, 100000, 1000000, 10000000}) {
    countingPair("fibonacci", n, bigints::fibonacci, mpz_fib_ui);
  }
}

// The one use of fromMpz keeps the helper honest: GMP's next prime is ours.
[[maybe_unused]] bool sameNextPrime() {
  Mpz x, r;
  toMpz(x, Operand(8, 1).value());
  mpz_nextprime(r.get(), x.get());
  return fromMpz(r) == bigints::nextPrime(Operand(8, 1).value());
}

}  // namespace

int main(int argc, char** argv) {
  if (!sameNextPrime()) return 1;
  registerGcdAndSymbols();
  registerRoots();
  registerPrimes();
  registerCombinatorics();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
