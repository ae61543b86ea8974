// The scale benchmarks' operands: random limbs from a fixed stream, and
// their bigints and GMP values (see scale.h). Apart from the benchmarks'
// main, so that bench/peak_memory makes the same operands.
#include <cstddef>
#include <utility>

#include "scale.h"

namespace scale {

namespace {

// splitmix64: a fixed, portable stream, so every run times the same values.
uint64_t nextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

std::vector<uint32_t> randomLimbs(int64_t count, uint64_t seed) {
  std::vector<uint32_t> limbs(static_cast<size_t>(count));
  for (uint32_t& limb : limbs) limb = static_cast<uint32_t>(nextRandom(seed) >> 32);
  while (limbs.back() == 0) limbs.back() = static_cast<uint32_t>(nextRandom(seed) >> 32);
  return limbs;
}

bigints::BigInt toBigInt(const std::vector<uint32_t>& limbs) {
  bigints::LimbVector magnitude;
  magnitude.resizeForOverwrite(limbs.size());
  for (size_t i = 0; i < limbs.size(); ++i) magnitude.data()[i] = limbs[i];
  return bigints::BigInt(std::move(magnitude), false);
}

Mpz::Mpz(const std::vector<uint32_t>& limbs) : Mpz() {
  mpz_import(value_, limbs.size(), -1, sizeof(uint32_t), 0, 0, limbs.data());
}

bool same(const bigints::BigInt& a, const Mpz& b) {
  Mpz copy;
  mpz_import(copy.get(), a.limbs.size(), -1, sizeof(uint32_t), 0, 0, a.limbs.data());
  if (a.negative) mpz_neg(copy.get(), copy.get());
  return mpz_cmp(copy.get(), b.get()) == 0;
}

}  // namespace scale
