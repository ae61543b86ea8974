// Scale benchmarks of conversion to and from text beside GMP, in bases 10,
// 36 and 16, from 10 limbs up: "scale/tostring<base>/<bigints|gmp>/<limbs>"
// and "scale/parse<base>/<bigints|gmp>/<limbs>", limbs counting the 32-bit
// limbs of the value. Sizes go up in steps of about sqrt(10) to 10^5 limbs,
// and to BIGINTS_SCALE_MAX_LIMBS when that environment variable is larger.
//
// Both libraries convert the same random value (fixed seed, top limb not
// zero); both parse the same text, the value's digits in that base. bigints
// is timed through toString and initBigInt, which return a new string or
// value; GMP writes into a buffer allocated once and reads into a variable
// allocated once.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bigints/bigints.h"

namespace {

using bigints::BigInt;

uint64_t nextRandom(uint64_t& state) {  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A value of exactly limbs limbs, held by both libraries.
struct TextOperand {
  TextOperand(int64_t limbs, int base) {
    uint64_t seed = 0x7E47u + static_cast<uint64_t>(limbs);
    bigints::LimbVector magnitude;
    for (int64_t i = 0; i < limbs; ++i) {
      magnitude.push_back(static_cast<uint32_t>(nextRandom(seed) >> 32));
    }
    if (magnitude.data()[limbs - 1] == 0) magnitude.data()[limbs - 1] = 1;
    value = BigInt(std::move(magnitude), false);
    mpz_init(gmpValue);
    mpz_import(gmpValue, static_cast<size_t>(limbs), -1, sizeof(uint32_t), 0, 0,
               value.limbs.data());
    char* digits = mpz_get_str(nullptr, base, gmpValue);  // the faster of the two at 10^6 limbs
    text = digits;
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(digits, text.size() + 1);
  }
  TextOperand(const TextOperand&) = delete;
  TextOperand& operator=(const TextOperand&) = delete;
  ~TextOperand() { mpz_clear(gmpValue); }

  BigInt value;
  mpz_t gmpValue;
  std::string text;
};

void toStringBigints(benchmark::State& state, int base) {
  TextOperand o(state.range(0), base);
  for (auto _ : state) {
    std::string text = bigints::toString(o.value, base);
    benchmark::DoNotOptimize(text.data());
  }
}

void toStringGmp(benchmark::State& state, int base) {
  TextOperand o(state.range(0), base);
  std::vector<char> buffer(mpz_sizeinbase(o.gmpValue, base) + 2);
  for (auto _ : state) {
    mpz_get_str(buffer.data(), base, o.gmpValue);
    benchmark::DoNotOptimize(buffer.data());
  }
}

void parseBigints(benchmark::State& state, int base) {
  TextOperand o(state.range(0), base);
  for (auto _ : state) {
    BigInt value = bigints::initBigInt(o.text, base);
    benchmark::DoNotOptimize(value.limbs.data());
  }
}

void parseGmp(benchmark::State& state, int base) {
  TextOperand o(state.range(0), base);
  mpz_t value;
  mpz_init2(value, 32 * static_cast<mp_bitcnt_t>(state.range(0)) + 64);
  for (auto _ : state) {
    mpz_set_str(value, o.text.c_str(), base);
    benchmark::DoNotOptimize(value);
  }
  mpz_clear(value);
}

int64_t maxLimbs() {
  const char* text = std::getenv("BIGINTS_SCALE_MAX_LIMBS");
  int64_t requested = text != nullptr ? std::atoll(text) : 0;
  return requested > 100000 ? requested : 100000;
}

// scale/<operation><base>/<library>/<limbs> for limbs = 10, 30, 100, 300,
// ... up to maxLimbs(); the benchmark's argument adds the "/<limbs>".
void registerPair(const std::string& operation, int base, void (*ours)(benchmark::State&, int),
                  void (*theirs)(benchmark::State&, int)) {
  std::vector<int64_t> sizes;
  for (int64_t limbs = 10; limbs <= maxLimbs(); limbs *= 10) {
    sizes.push_back(limbs);
    if (3 * limbs <= maxLimbs()) sizes.push_back(3 * limbs);
  }
  for (int64_t limbs : sizes) {
    for (int library = 0; library < 2; ++library) {
      std::string name =
          "scale/" + operation + std::to_string(base) + (library == 0 ? "/bigints" : "/gmp");
      benchmark::RegisterBenchmark(name.c_str(), library == 0 ? ours : theirs, base)
          ->Arg(limbs)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  for (int base : {10, 36, 16}) {
    registerPair("tostring", base, toStringBigints, toStringGmp);
    registerPair("parse", base, parseBigints, parseGmp);
  }
  return true;
}();

}  // namespace
