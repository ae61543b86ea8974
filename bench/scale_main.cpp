// The scale benchmarks' registration and main: see scale.h.
#include <cstdlib>
#include <string>
#include <utility>

#include "scale.h"

namespace scale {

namespace {

constexpr int64_t kDefaultMaxLimbs = 100'000;
constexpr int64_t kLargestLimbs = 10'000'000;

int64_t maxLimbs() {
  const char* text = std::getenv("BIGINTS_SCALE_MAX_LIMBS");
  if (text == nullptr) return kDefaultMaxLimbs;
  int64_t bound = std::strtoll(text, nullptr, 10);
  // Text without leading digits parses as 0, so it gets the default just as zero and negative
  // values do. A smaller positive bound is honoured: 500 stops the sizes at 300.
  if (bound <= 0) return kDefaultMaxLimbs;
  return bound < kLargestLimbs ? bound : kLargestLimbs;
}

}  // namespace

std::vector<int64_t> sizes() {
  std::vector<int64_t> result;
  int64_t bound = maxLimbs();
  for (int64_t power = 10; power <= bound; power *= 10) {
    result.push_back(power);
    // The tripled size needs its own check: a bound of 1000 gives 10, 30, 100, 300, 1000 and
    // leaves out 3000.
    if (3 * power <= bound) result.push_back(3 * power);
  }
  return result;
}

bool registerPair(const std::string& operation, Side bigintsSide, Side gmpSide) {
  const std::pair<const char*, Side> sides[] = {{"bigints", std::move(bigintsSide)},
                                                {"gmp", std::move(gmpSide)}};
  for (int64_t limbs : sizes()) {
    for (const auto& side : sides) {
      std::string name = "scale/" + operation + "/" + side.first + "/" + std::to_string(limbs);
      Side run = side.second;
      // The lambda runs only after this function has returned and sides is gone, so it captures
      // its own copies of run and limbs.
      benchmark::RegisterBenchmark(name.c_str(), [run, limbs](benchmark::State& state) {
        run(state, limbs);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}

}  // namespace scale

// --threads=N: the library's cap on its threads (bigints::setMaxThreads);
// by default the library's own default.
void takeThreadCount(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("--threads=", 0) == 0) {
      bigints::setMaxThreads(static_cast<unsigned>(std::stoul(argument.substr(10))));
    } else {
      // Kept arguments slide down over removed ones; kept never passes i, so no unread entry is
      // overwritten.
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

int main(int argc, char** argv) {
  // Must come before the check for unrecognized arguments, which would otherwise reject --threads
  // and end the run with 1.
  takeThreadCount(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
