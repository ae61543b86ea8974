// Scale benchmarks of multiplication: balanced products (n by n limbs),
// squares (a value times itself) and unbalanced products (n by n/10); and
// the mid sizes, 8 to 3000 limbs, where the schoolbook rows, Karatsuba and
// Toom-3 take over from each other, in the value form (mul_mid, square_mid)
// and in place into a result that already has the capacity
// (mul_mid_inplace, square_mid_inplace), as GMP's are; and uneven products
// of n by 0.55n limbs (mul_uneven_mid), the shape of a 15000-bit by
// 8192-bit product (469 by 256 limbs).
#include <cstdint>
#include <string>
#include <utility>

#include "scale.h"

namespace {

using bigints::BigInt;

// Times x·y for operands of xLimbs and yLimbs limbs; square when yLimbs is 0.
void bigintsProduct(benchmark::State& state, int64_t xLimbs, int64_t yLimbs) {
  auto xs = scale::randomLimbs(xLimbs, 1000 + static_cast<uint64_t>(xLimbs));
  auto ys = yLimbs == 0 ? xs : scale::randomLimbs(yLimbs, 2000 + static_cast<uint64_t>(yLimbs));
  BigInt x = scale::toBigInt(xs), y = scale::toBigInt(ys);
  const BigInt& second = yLimbs == 0 ? x : y;
  scale::Mpz zx(xs), zy(ys), expected;
  mpz_mul(expected.get(), zx.get(), zy.get());
  if (!scale::same(x * second, expected)) return state.SkipWithError("bigints and GMP disagree");
  for (auto _ : state) {
    BigInt r = x * second;
    benchmark::DoNotOptimize(r);
  }
}

void gmpProduct(benchmark::State& state, int64_t xLimbs, int64_t yLimbs) {
  auto xs = scale::randomLimbs(xLimbs, 1000 + static_cast<uint64_t>(xLimbs));
  auto ys = yLimbs == 0 ? xs : scale::randomLimbs(yLimbs, 2000 + static_cast<uint64_t>(yLimbs));
  scale::Mpz zx(xs), zy(ys), result;
  mpz_srcptr second = yLimbs == 0 ? zx.get() : zy.get();
  mpz_realloc2(result.get(),
               32 * static_cast<mp_bitcnt_t>(xLimbs + static_cast<int64_t>(ys.size()) + 2));
  for (auto _ : state) {
    mpz_mul(result.get(), zx.get(), second);
    benchmark::DoNotOptimize(result.get());
    benchmark::ClobberMemory();
  }
}

// Times bigints::multiplication(result, x, y) into a result made once, its
// capacity kept from one product to the next; square when yLimbs is 0.
void bigintsProductInPlace(benchmark::State& state, int64_t xLimbs, int64_t yLimbs) {
  auto xs = scale::randomLimbs(xLimbs, 1000 + static_cast<uint64_t>(xLimbs));
  auto ys = yLimbs == 0 ? xs : scale::randomLimbs(yLimbs, 2000 + static_cast<uint64_t>(yLimbs));
  BigInt x = scale::toBigInt(xs), y = scale::toBigInt(ys);
  const BigInt& second = yLimbs == 0 ? x : y;
  scale::Mpz zx(xs), zy(ys), expected;
  mpz_mul(expected.get(), zx.get(), zy.get());
  BigInt result;
  bigints::multiplication(result, x, second);
  if (!scale::same(result, expected)) return state.SkipWithError("bigints and GMP disagree");
  for (auto _ : state) {
    bigints::multiplication(result, x, second);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
}

// The mid sizes: each bigints row beside a GMP row, back to back.
bool registerMidSizes(const std::string& operation, scale::Side bigintsSide, scale::Side gmpSide) {
  for (int64_t limbs : {8, 16, 32, 64, 128, 256, 469, 512, 1000, 3000}) {
    for (const auto& side : {std::pair{"bigints", bigintsSide}, std::pair{"gmp", gmpSide}}) {
      std::string name = "scale/" + operation + "/" + side.first + "/" + std::to_string(limbs);
      scale::Side run = side.second;
      benchmark::RegisterBenchmark(name.c_str(), [run, limbs](benchmark::State& state) {
        run(state, limbs);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}

int64_t tenth(int64_t limbs) { return limbs / 10 > 0 ? limbs / 10 : 1; }

const bool kRegistered =
    scale::registerPair(
        "mul", [](benchmark::State& s, int64_t n) { bigintsProduct(s, n, n); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, n); }) &&
    scale::registerPair(
        "square", [](benchmark::State& s, int64_t n) { bigintsProduct(s, n, 0); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, 0); }) &&
    scale::registerPair(
        "mul_unbalanced", [](benchmark::State& s, int64_t n) { bigintsProduct(s, n, tenth(n)); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, tenth(n)); }) &&
    registerMidSizes(
        "mul_mid", [](benchmark::State& s, int64_t n) { bigintsProduct(s, n, n); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, n); }) &&
    registerMidSizes(
        "mul_mid_inplace", [](benchmark::State& s, int64_t n) { bigintsProductInPlace(s, n, n); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, n); }) &&
    registerMidSizes(
        "square_mid", [](benchmark::State& s, int64_t n) { bigintsProduct(s, n, 0); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, 0); }) &&
    registerMidSizes(
        "mul_uneven_mid",
        [](benchmark::State& s, int64_t n) { bigintsProduct(s, n, n * 256 / 469); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, n * 256 / 469); }) &&
    registerMidSizes(
        "square_mid_inplace",
        [](benchmark::State& s, int64_t n) { bigintsProductInPlace(s, n, 0); },
        [](benchmark::State& s, int64_t n) { gmpProduct(s, n, 0); });

}  // namespace
