// Scale benchmarks of the remainder beside GMP, for the scale harness: mod
// of a 2n-limb dividend by an n-limb divisor ("scale/mod_2n_n/...") and of
// an n-limb dividend by an n/2-limb divisor ("scale/mod_n_halfn/..."),
// named by n, the operand size in 32-bit limbs, at the sizes of the scale
// harness (scale.h).
//
// Operands are random, with a non-zero top limb, from a fixed seed. bigints
// is timed through mod, which returns a fresh remainder, once checked
// against GMP; GMP through mpz_mod into a result variable made once,
// outside the loop.
#include <cstdint>

#include "scale.h"

namespace {

using bigints::BigInt;

void modBigints(benchmark::State& state, int64_t dividendLimbs, int64_t divisorLimbs) {
  auto as = scale::randomLimbs(dividendLimbs, 1), bs = scale::randomLimbs(divisorLimbs, 2);
  BigInt a = scale::toBigInt(as), b = scale::toBigInt(bs);
  scale::Mpz za(as), zb(bs), expected;
  mpz_mod(expected.get(), za.get(), zb.get());
  if (!scale::same(mod(a, b), expected)) return state.SkipWithError("bigints and GMP disagree");
  for (auto _ : state) {
    BigInt r = mod(a, b);
    benchmark::DoNotOptimize(r.limbs.data());
  }
}

void modGmp(benchmark::State& state, int64_t dividendLimbs, int64_t divisorLimbs) {
  scale::Mpz a(scale::randomLimbs(dividendLimbs, 1)), b(scale::randomLimbs(divisorLimbs, 2)), r;
  mpz_realloc2(r.get(), static_cast<mp_bitcnt_t>(64 * divisorLimbs + 64));
  for (auto _ : state) {
    mpz_mod(r.get(), a.get(), b.get());
    benchmark::DoNotOptimize(r.get()->_mp_d);
  }
}

const bool kRegistered =
    scale::registerPair(
        "mod_2n_n", [](benchmark::State& s, int64_t n) { modBigints(s, 2 * n, n); },
        [](benchmark::State& s, int64_t n) { modGmp(s, 2 * n, n); }) &&
    scale::registerPair(
        "mod_n_halfn", [](benchmark::State& s, int64_t n) { modBigints(s, n, n / 2); },
        [](benchmark::State& s, int64_t n) { modGmp(s, n, n / 2); });

}  // namespace
