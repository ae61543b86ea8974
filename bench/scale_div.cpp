// Scale benchmarks of the remainder beside GMP, for the scale harness: mod
// of a 2n-limb dividend by an n-limb divisor ("scale/mod_2n_n/...") and of
// an n-limb dividend by an n/2-limb divisor ("scale/mod_n_halfn/..."),
// named by n, the operand size in 32-bit limbs, from 10 limbs up in steps
// of about the square root of 10. Sizes above 10^5 limbs are registered
// only when the environment variable BIGINTS_SCALE_MAX_LIMBS allows them.
//
// Operands are random, with a non-zero top limb, from a fixed seed. bigints
// is timed through mod, which returns a fresh remainder, once checked
// against GMP; GMP through mpz_mod into a result variable made once,
// outside the loop.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bigints/bigints.h"

namespace {

using bigints::BigInt;

constexpr int64_t kScaleSizes[] = {10,    30,    100,    300,    1000,   3000,
                                   10000, 30000, 100000, 300000, 1000000};
constexpr int64_t kDefaultMaxLimbs = 100000;

int64_t maxLimbs() {
  const char* text = std::getenv("BIGINTS_SCALE_MAX_LIMBS");
  if (text == nullptr || *text == '\0') return kDefaultMaxLimbs;
  return std::strtoll(text, nullptr, 10);
}

// splitmix64: a fixed, portable stream.
uint64_t nextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::vector<uint32_t> randomLimbs(int64_t count, uint64_t seed) {
  std::vector<uint32_t> limbs(static_cast<std::size_t>(count));
  for (uint32_t& limb : limbs) limb = static_cast<uint32_t>(nextRandom(seed) >> 32);
  while (limbs.back() == 0) limbs.back() = static_cast<uint32_t>(nextRandom(seed) >> 32);
  return limbs;
}

BigInt toBigInt(const std::vector<uint32_t>& limbs) {
  bigints::LimbVector magnitude;
  magnitude.resize(limbs.size());
  std::copy(limbs.begin(), limbs.end(), magnitude.data());
  return BigInt(std::move(magnitude), false);
}

void toMpz(mpz_t out, const std::vector<uint32_t>& limbs) {
  mpz_init(out);
  mpz_import(out, limbs.size(), -1, sizeof(uint32_t), 0, 0, limbs.data());
}

// Whether the bigints value r is the GMP value z.
bool same(const BigInt& r, mpz_srcptr z) {
  mpz_t value;
  mpz_init(value);
  mpz_import(value, r.limbs.size(), -1, sizeof(uint32_t), 0, 0, r.limbs.data());
  bool equal = mpz_cmp(value, z) == 0;
  mpz_clear(value);
  return equal;
}

void modBigints(benchmark::State& state, int64_t dividendLimbs, int64_t divisorLimbs) {
  auto as = randomLimbs(dividendLimbs, 1), bs = randomLimbs(divisorLimbs, 2);
  BigInt a = toBigInt(as), b = toBigInt(bs);
  mpz_t za, zb, expected;
  toMpz(za, as);
  toMpz(zb, bs);
  mpz_init(expected);
  mpz_mod(expected, za, zb);
  bool agree = same(mod(a, b), expected);
  mpz_clear(za);
  mpz_clear(zb);
  mpz_clear(expected);
  if (!agree) return state.SkipWithError("bigints and GMP disagree");
  for (auto _ : state) {
    BigInt r = mod(a, b);
    benchmark::DoNotOptimize(r.limbs.data());
  }
}

void modGmp(benchmark::State& state, int64_t dividendLimbs, int64_t divisorLimbs) {
  mpz_t a, b, r;
  toMpz(a, randomLimbs(dividendLimbs, 1));
  toMpz(b, randomLimbs(divisorLimbs, 2));
  mpz_init2(r, static_cast<mp_bitcnt_t>(64 * divisorLimbs + 64));
  for (auto _ : state) {
    mpz_mod(r, a, b);
    benchmark::DoNotOptimize(r->_mp_d);
  }
  mpz_clear(a);
  mpz_clear(b);
  mpz_clear(r);
}

// One benchmark per library, shape and size: 2n by n, and n by n/2.
struct Registration {
  Registration() {
    int64_t limit = maxLimbs();
    for (int64_t n : kScaleSizes) {
      if (n > limit) break;
      for (bool halved : {false, true}) {
        int64_t dividend = halved ? n : 2 * n, divisor = halved ? n / 2 : n;
        std::string shape = halved ? "scale/mod_n_halfn/" : "scale/mod_2n_n/";
        // Appended rather than "/" + std::to_string(n): g++ -O3 takes the
        // inlined concatenation for an overlapping copy (a false -Wrestrict).
        std::string size = "/";
        size += std::to_string(n);
        benchmark::RegisterBenchmark((shape + "bigints" + size).c_str(), modBigints, dividend,
                                     divisor)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((shape + "gmp" + size).c_str(), modGmp, dividend, divisor)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
};
const Registration registration;

}  // namespace
