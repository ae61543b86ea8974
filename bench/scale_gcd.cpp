// Scale benchmarks of gcd: two random operands of n limbs each, where the
// half-gcd reductions take over from Lehmer's rounds past a few thousand
// limbs.
#include <cstdint>

#include "scale.h"

namespace {

using bigints::BigInt;

uint64_t seedOf(int64_t limbs, uint64_t stream) { return stream + static_cast<uint64_t>(limbs); }

void bigintsGcd(benchmark::State& state, int64_t limbs) {
  auto xs = scale::randomLimbs(limbs, seedOf(limbs, 5000));
  auto ys = scale::randomLimbs(limbs, seedOf(limbs, 6000));
  BigInt x = scale::toBigInt(xs), y = scale::toBigInt(ys);
  scale::Mpz zx(xs), zy(ys), expected;
  mpz_gcd(expected.get(), zx.get(), zy.get());
  if (!scale::same(bigints::gcd(x, y), expected)) {
    return state.SkipWithError("bigints and GMP disagree");
  }
  for (auto _ : state) {
    BigInt g = bigints::gcd(x, y);
    benchmark::DoNotOptimize(g);
  }
}

void gmpGcd(benchmark::State& state, int64_t limbs) {
  auto xs = scale::randomLimbs(limbs, seedOf(limbs, 5000));
  auto ys = scale::randomLimbs(limbs, seedOf(limbs, 6000));
  scale::Mpz zx(xs), zy(ys), result;
  mpz_realloc2(result.get(), 32 * static_cast<mp_bitcnt_t>(limbs + 2));
  for (auto _ : state) {
    mpz_gcd(result.get(), zx.get(), zy.get());
    benchmark::DoNotOptimize(result.get());
    benchmark::ClobberMemory();
  }
}

const bool kRegistered = scale::registerPair("gcd", bigintsGcd, gmpGcd);

}  // namespace
