// The shared frame of the scale benchmarks: bigints beside GMP on random
// operands from 10 limbs up, in steps of about the square root of ten.
//
// Each bench/scale_<operation>.cpp registers its pairs through
// registerPair at static initialisation; scale_main.cpp runs them. Names are
// "scale/<operation>/<bigints|gmp>/<limbs>", limbs counting the 32-bit
// limbs of the operand n that the operation is measured at. Sizes stop at
// 10^5 limbs unless the environment variable BIGINTS_SCALE_MAX_LIMBS raises
// the bound (up to 10^7), so the default run stays short. --threads=N
// caps the library's threads (bigints::setMaxThreads).
//
// bigints is timed through its value forms, so making and releasing the
// result is part of every bigints figure; GMP works in place into a result
// variable made once, outside the loop.
#ifndef BIGINTS_BENCH_SCALE_H
#define BIGINTS_BENCH_SCALE_H

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bigints/bigints.h"

namespace scale {

// 10, 30, 100, 300, ... up to the bound (10^5, or BIGINTS_SCALE_MAX_LIMBS).
std::vector<int64_t> sizes();

// count random limbs with a non-zero top limb, from a fixed stream.
std::vector<uint32_t> randomLimbs(int64_t count, uint64_t seed);

bigints::BigInt toBigInt(const std::vector<uint32_t>& limbs);

// An owning mpz_t.
class Mpz {
 public:
  Mpz() { mpz_init(value_); }
  explicit Mpz(const std::vector<uint32_t>& limbs);
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(value_); }
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

 private:
  mpz_t value_;
};

// Whether the bigints value and the GMP value are the same number.
bool same(const bigints::BigInt& a, const Mpz& b);

// One side of a pair: times the operation at the given limb count.
using Side = std::function<void(benchmark::State&, int64_t limbs)>;

// Registers scale/<operation>/bigints/<n> and scale/<operation>/gmp/<n> for
// every n of sizes(), each pair back to back so that a drift of the
// machine's speed hits both sides alike. Returns true, so a file can call
// it from a static initialiser.
bool registerPair(const std::string& operation, Side bigintsSide, Side gmpSide);

}  // namespace scale

#endif  // BIGINTS_BENCH_SCALE_H
