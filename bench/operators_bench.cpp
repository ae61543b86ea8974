// Benchmarks of bigints/operators.h and bigints/numeric.h beside GMP.
//
// Names are BM_<operation>/<side>/<size>:
// - compound forms at 1 to 32 limbs: x += y, x -= y and x *= y
//   ("compound"), the value forms x = x + y, ... ("value") and GMP's
//   in-place calls ("gmp"). Every iteration first sets x to the same value
//   (a copy into x's storage, mpz_set for GMP), so each side does the same
//   work on the same operands;
// - powMod at 1024, 2048 and 4096 bits (size in bits), a random odd
//   modulus of that size, a base below it and an exponent of the same size,
//   beside mpz_powm;
// - isqrt at 10^2 to 10^5 limbs (size in 32-bit limbs of the operand)
//   beside mpz_sqrt;
// - isProbablePrime at 1024 bits beside mpz_probab_prime_p(n, 1), on a
//   prime (the whole test runs) and on a product of two 512-bit primes
//   (the first test ends it).
// Operands come from a fixed seed, so every run times the same values.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace {

using bigints::BigInt;

// splitmix64: a fixed, portable stream.
uint64_t nextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A value of exactly `bits` bits (its top bit set), from a seed that the
// callers derive from the operand's size.
BigInt randomValue(int64_t bits, int64_t seed) {
  auto state = static_cast<uint64_t>(seed);
  bigints::LimbVector limbs;
  for (int64_t i = 0; i < (bits + 31) / 32; ++i) {
    limbs.push_back(static_cast<uint32_t>(nextRandom(state) >> 32));
  }
  BigInt a(std::move(limbs), false);
  a = a & ((bigints::one << bits) - 1);
  a = a | (bigints::one << (bits - 1));
  return a;
}

// An mpz holding the same value.
class Mpz {
 public:
  explicit Mpz(const BigInt& a) {
    mpz_init(z_);
    mpz_import(z_, a.limbs.size(), -1, sizeof(uint32_t), 0, 0, a.limbs.data());
  }
  Mpz() { mpz_init(z_); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(z_); }
  mpz_ptr get() { return z_; }

 private:
  mpz_t z_;
};

// ----- Compound forms ------------------------------------------------------

enum class Operation { kAdd, kSub, kMul };

template <Operation op>
void compound(benchmark::State& state) {
  int64_t limbs = state.range(0);
  BigInt a = randomValue(32 * limbs, 1 + limbs), b = randomValue(32 * limbs - 5, 2 + limbs);
  BigInt x = a * a;  // room for every result
  for (auto _ : state) {
    x = a;
    if constexpr (op == Operation::kAdd) x += b;
    if constexpr (op == Operation::kSub) x -= b;
    if constexpr (op == Operation::kMul) x *= b;
    benchmark::DoNotOptimize(x);
  }
}

template <Operation op>
void value(benchmark::State& state) {
  int64_t limbs = state.range(0);
  BigInt a = randomValue(32 * limbs, 1 + limbs), b = randomValue(32 * limbs - 5, 2 + limbs);
  BigInt x = a * a;
  for (auto _ : state) {
    x = a;
    if constexpr (op == Operation::kAdd) x = x + b;
    if constexpr (op == Operation::kSub) x = x - b;
    if constexpr (op == Operation::kMul) x = x * b;
    benchmark::DoNotOptimize(x);
  }
}

template <Operation op>
void gmp(benchmark::State& state) {
  int64_t limbs = state.range(0);
  Mpz a(randomValue(32 * limbs, 1 + limbs)), b(randomValue(32 * limbs - 5, 2 + limbs)), x;
  mpz_mul(x.get(), a.get(), a.get());
  for (auto _ : state) {
    mpz_set(x.get(), a.get());
    if constexpr (op == Operation::kAdd) mpz_add(x.get(), x.get(), b.get());
    if constexpr (op == Operation::kSub) mpz_sub(x.get(), x.get(), b.get());
    if constexpr (op == Operation::kMul) mpz_mul(x.get(), x.get(), b.get());
    benchmark::DoNotOptimize(x.get());
  }
}

void compoundSizes(benchmark::internal::Benchmark* b) {
  for (int64_t limbs : {1, 2, 3, 4, 8, 16, 32}) b->Arg(limbs);
}

BENCHMARK(compound<Operation::kAdd>)->Name("BM_add/compound")->Apply(compoundSizes);
BENCHMARK(value<Operation::kAdd>)->Name("BM_add/value")->Apply(compoundSizes);
BENCHMARK(gmp<Operation::kAdd>)->Name("BM_add/gmp")->Apply(compoundSizes);
BENCHMARK(compound<Operation::kSub>)->Name("BM_sub/compound")->Apply(compoundSizes);
BENCHMARK(value<Operation::kSub>)->Name("BM_sub/value")->Apply(compoundSizes);
BENCHMARK(gmp<Operation::kSub>)->Name("BM_sub/gmp")->Apply(compoundSizes);
BENCHMARK(compound<Operation::kMul>)->Name("BM_mul/compound")->Apply(compoundSizes);
BENCHMARK(value<Operation::kMul>)->Name("BM_mul/value")->Apply(compoundSizes);
BENCHMARK(gmp<Operation::kMul>)->Name("BM_mul/gmp")->Apply(compoundSizes);

// ----- powMod --------------------------------------------------------------

struct PowModOperands {
  explicit PowModOperands(int64_t bits)
      : modulus(randomValue(bits, 11 + bits) | bigints::one),
        base(randomValue(bits - 1, 12 + bits)),
        exponent(randomValue(bits, 13 + bits)) {}
  BigInt modulus, base, exponent;
};

void powModBigints(benchmark::State& state) {
  PowModOperands o(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(bigints::powMod(o.base, o.exponent, o.modulus));
}

void powModGmp(benchmark::State& state) {
  PowModOperands o(state.range(0));
  Mpz m(o.modulus), b(o.base), e(o.exponent), r;
  for (auto _ : state) {
    mpz_powm(r.get(), b.get(), e.get(), m.get());
    benchmark::DoNotOptimize(r.get());
  }
}

BENCHMARK(powModBigints)
    ->Name("BM_powMod/bigints")
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(powModGmp)
    ->Name("BM_powMod/gmp")
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);

// ----- isqrt ---------------------------------------------------------------

void isqrtSizes(benchmark::internal::Benchmark* b) {
  for (int64_t limbs : {100, 300, 1000, 3000, 10000, 30000, 100000}) b->Arg(limbs);
}

void isqrtBigints(benchmark::State& state) {
  BigInt a = randomValue(32 * state.range(0), 21 + state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(bigints::isqrt(a));
}

void isqrtGmp(benchmark::State& state) {
  Mpz a(randomValue(32 * state.range(0), 21 + state.range(0))), r;
  for (auto _ : state) {
    mpz_sqrt(r.get(), a.get());
    benchmark::DoNotOptimize(r.get());
  }
}

BENCHMARK(isqrtBigints)->Name("BM_isqrt/bigints")->Apply(isqrtSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(isqrtGmp)->Name("BM_isqrt/gmp")->Apply(isqrtSizes)->Unit(benchmark::kMicrosecond);

// ----- isProbablePrime -----------------------------------------------------

// A prime of `bits` bits: GMP's next prime after a random value.
BigInt primeOf(int64_t bits, int64_t seed) {
  Mpz start(randomValue(bits, seed)), p;
  mpz_nextprime(p.get(), start.get());
  std::vector<uint32_t> limbs((mpz_sizeinbase(p.get(), 2) + 31) / 32);
  mpz_export(limbs.data(), nullptr, -1, sizeof(uint32_t), 0, 0, p.get());
  bigints::LimbVector v;
  for (uint32_t limb : limbs) v.push_back(limb);
  return BigInt(std::move(v), false);
}

BigInt primalityOperand(int64_t kind) {
  if (kind == 0) return primeOf(1024, 31);
  return primeOf(512, 32) * primeOf(512, 33);
}

void primeBigints(benchmark::State& state) {
  BigInt n = primalityOperand(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(bigints::isProbablePrime(n));
}

void primeGmp(benchmark::State& state) {
  Mpz n(primalityOperand(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(mpz_probab_prime_p(n.get(), 1));
}

BENCHMARK(primeBigints)
    ->Name("BM_isProbablePrime/bigints")
    ->ArgName("composite")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(primeGmp)
    ->Name("BM_isProbablePrime/gmp")
    ->ArgName("composite")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
