// The task engine under load: the time of one long product with a given
// cap on the library's threads, and of several caller threads multiplying
// at once, with the most threads the process had meanwhile. bench/engines.sh
// builds it against the library on each engine and runs them side by side.
//
// Usage: engine_bench <limbs> <threads> <callers> <rounds> [operation]
//   operation: mul (the default), div (2n by n limbs), tostring and parse
//   (base 10), isqrt (of 2n limbs)
//   prints one line per round: seconds of wall time for every caller to
//   make one product of two <limbs>-limb values, or the operation (one caller is the main
//   thread, more are threads started for the round), and the most threads the
//   process had during the round (callers and the engine's pool), sampled
//   every millisecond while there are several callers (0 for one).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace {

bigints::BigInt randomValue(std::size_t limbs, uint64_t seed) {
  bigints::BigInt x;
  x.limbs.resize(limbs);
  for (std::size_t i = 0; i < limbs; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    x.limbs[i] = static_cast<uint32_t>(seed >> 32) | (i + 1 == limbs ? 1U : 0U);
  }
  return x;
}

std::size_t processThreads() {
  auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s <limbs> <threads> <callers> <rounds> [operation]\n", argv[0]);
    return 2;
  }
  std::string operation = argc == 6 ? argv[5] : "mul";
  auto limbs = static_cast<std::size_t>(std::atol(argv[1]));
  bigints::setMaxThreads(static_cast<unsigned>(std::atoi(argv[2])));
  int callers = std::atoi(argv[3]), rounds = std::atoi(argv[4]);
  const bigints::BigInt x = randomValue(limbs, 1), y = randomValue(limbs, 2);
  const bigints::BigInt wide = randomValue(2 * limbs, 3);
  // parse's text, made only for it: at 10^7 limbs it takes seconds.
  const std::string text = operation == "parse" ? bigints::toString(x) : std::string();
  // The operation's result as a value, which every caller must reproduce.
  std::function<bigints::BigInt()> run;
  if (operation == "mul") {
    run = [&] { return x * y; };
  } else if (operation == "div") {
    run = [&] { return wide / y; };
  } else if (operation == "tostring") {
    run = [&] { return bigints::initBigInt(static_cast<int64_t>(bigints::toString(x).size())); };
  } else if (operation == "parse") {
    run = [&] { return bigints::initBigInt(text); };
  } else if (operation == "isqrt") {
    run = [&] { return bigints::isqrt(wide); };
  } else {
    std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
    return 2;
  }
  const bigints::BigInt expected = run();
  for (int round = 0; round < rounds; ++round) {
    // The results are checked, and freed, once the round's time is taken.
    std::vector<bigints::BigInt> results(static_cast<std::size_t>(callers));
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    // One caller is the main thread itself, whose heap is warm from the
    // products before; more are threads of their own.
    if (callers == 1) results[0] = run();
    for (int c = 0; callers > 1 && c < callers; ++c) {
      threads.emplace_back([&, c] { results[static_cast<std::size_t>(c)] = run(); });
    }
    std::atomic<bool> done{false};
    std::size_t most = 0;
    // The sampler takes a CPU from the products now and then, which a
    // lone product on few cores feels: it runs only beside several callers.
    std::thread sampler;
    if (callers > 1) {
      sampler = std::thread([&] {
        while (!done.load()) {
          most = std::max(most, processThreads() - 1);  // less the sampler
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    }
    for (auto& t : threads) t.join();
    done.store(true);
    if (sampler.joinable()) sampler.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const bigints::BigInt& result : results) {
      if (result != expected) {
        std::fprintf(stderr, "a product came out wrong\n");
        return 1;
      }
    }
    std::printf("%.6f %zu\n", seconds, most);
  }
  return 0;
}
