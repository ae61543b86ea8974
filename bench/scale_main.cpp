// The scale benchmarks' shared helpers and main: see scale.h.
#include <cstdlib>
#include <string>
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

constexpr int64_t kDefaultMaxLimbs = 100'000;
constexpr int64_t kLargestLimbs = 1'000'000;

int64_t maxLimbs() {
  const char* text = std::getenv("BIGINTS_SCALE_MAX_LIMBS");
  if (text == nullptr) return kDefaultMaxLimbs;
  int64_t bound = std::strtoll(text, nullptr, 10);
  if (bound <= 0) return kDefaultMaxLimbs;
  return bound < kLargestLimbs ? bound : kLargestLimbs;
}

}  // namespace

std::vector<int64_t> sizes() {
  std::vector<int64_t> result;
  int64_t bound = maxLimbs();
  for (int64_t power = 10; power <= bound; power *= 10) {
    result.push_back(power);
    if (3 * power <= bound) result.push_back(3 * power);
  }
  return result;
}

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

bool registerPair(const std::string& operation, Side bigintsSide, Side gmpSide) {
  const std::pair<const char*, Side> sides[] = {{"bigints", std::move(bigintsSide)},
                                                {"gmp", std::move(gmpSide)}};
  for (int64_t limbs : sizes()) {
    for (const auto& side : sides) {
      std::string name = "scale/" + operation + "/" + side.first + "/" + std::to_string(limbs);
      Side run = side.second;
      benchmark::RegisterBenchmark(name.c_str(), [run, limbs](benchmark::State& state) {
        run(state, limbs);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}

}  // namespace scale

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
