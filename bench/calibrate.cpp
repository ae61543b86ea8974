// Calibration of the tuned thresholds of bigints/magnitude/thresholds.h: for
// each one, the two methods it chooses between, timed side by side at the
// sizes around it, and the smallest size from which the second method wins
// at that size and every larger one measured.
//
//   taskset -c 5 build/release/bench/calibrate [rounds]
//
// Each figure is the fastest of `rounds` rounds (default 15), each round
// timing a batch long enough for the clock, alternating the two methods.
// The threshold to take is a little above the crossover printed, where the
// second method has won clearly; docs/benchmarks.md ("How the thresholds
// were chosen") gives the figures of the last calibration.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/thresholds.h"

namespace {

using bigints::LimbVector;
using bigints::detail::Limb;
namespace magnitude = bigints::magnitude;

std::vector<Limb> randomLimbs(std::mt19937_64& rng, std::size_t n) {
  std::vector<Limb> v(n);
  for (Limb& limb : v) limb = static_cast<Limb>(rng());
  v.back() |= 0x80000000u;
  return v;
}

// The fastest time of one call of f, in nanoseconds.
double fastest(const std::function<void()>& f, int rounds) {
  using Clock = std::chrono::steady_clock;
  int batch = 1;
  for (;;) {  // a batch of at least 200 µs
    auto start = Clock::now();
    for (int i = 0; i < batch; ++i) f();
    if (Clock::now() - start > std::chrono::microseconds(200)) break;
    batch *= 2;
  }
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    for (int i = 0; i < batch; ++i) f();
    std::chrono::duration<double, std::nano> took = Clock::now() - start;
    best = std::min(best, took.count() / batch);
  }
  return best;
}

struct Row {
  std::size_t size;
  double first, second;
};

// Prints the table and the crossover: the smallest size from which the
// second method is faster at every measured size.
void report(const char* what, const char* first, const char* second, const std::vector<Row>& rows,
            std::size_t current) {
  std::printf("\n%s (threshold now %zu words)\n%8s %12s %12s %8s\n", what, current, "words", first,
              second, "ratio");
  for (const Row& row : rows) {
    std::printf("%8zu %12.0f %12.0f %8.3f\n", row.size, row.first, row.second,
                row.second / row.first);
  }
  std::size_t crossover = 0;
  for (std::size_t i = rows.size(); i-- > 0 && rows[i].second < rows[i].first;) {
    crossover = rows[i].size;
  }
  if (crossover == 0) {
    std::printf("crossover: none in the sizes measured\n");
  } else {
    std::printf("crossover: %s wins from %zu words on\n", second, crossover);
  }
}

void calibrateKaratsuba(std::mt19937_64& rng, int rounds) {
  std::vector<Row> products, squares;
  for (std::size_t n = 8; n <= 64; n += 4) {
    std::vector<Limb> x = randomLimbs(rng, 2 * n), y = randomLimbs(rng, 2 * n);
    std::vector<Limb> r(4 * n), scratch(2 * magnitude::scratchWords(n));
    auto rows = [&] { magnitude::multiplyRows(r.data(), x.data(), n, y.data(), n); };
    auto split = [&] { magnitude::karatsuba(r.data(), x.data(), n, y.data(), n, scratch.data()); };
    products.push_back({n, fastest(rows, rounds), fastest(split, rounds)});
    auto squareRows = [&] { magnitude::squareRows(r.data(), x.data(), n); };
    auto squareSplit = [&] { magnitude::karatsubaSquare(r.data(), x.data(), n, scratch.data()); };
    squares.push_back({n, fastest(squareRows, rounds), fastest(squareSplit, rounds)});
  }
  report("Karatsuba, products of n words by n words (kKaratsubaWords)", "rows", "split", products,
         bigints::magnitude::kKaratsubaWords);
  report("Karatsuba, squares of n words (kKaratsubaSquareWords)", "squareRows", "squareSplit",
         squares, bigints::magnitude::kKaratsubaSquareWords);
}

// Toom-3 against Karatsuba, one split of each whose parts go back to the
// dispatcher, products of n words by n words and squares of n words; in one
// thread, as the tasks have a threshold of their own.
void calibrateToom3(std::mt19937_64& rng, int rounds) {
  std::vector<Row> products, squares;
  bigints::setMaxThreads(1);
  for (std::size_t n = 48; n <= 384; n += n < 128 ? 8 : 32) {
    std::vector<Limb> x = randomLimbs(rng, 2 * n), y = randomLimbs(rng, 2 * n);
    std::vector<Limb> r(4 * n), scratch(2 * magnitude::scratchWords(n));
    auto split = [&] { magnitude::karatsuba(r.data(), x.data(), n, y.data(), n, scratch.data()); };
    auto toom = [&] {
      magnitude::multiplyToom3(r.data(), x.data(), n, y.data(), n, scratch.data());
    };
    products.push_back({n, fastest(split, rounds), fastest(toom, rounds)});
    auto squareSplit = [&] { magnitude::karatsubaSquare(r.data(), x.data(), n, scratch.data()); };
    auto squareToom = [&] { magnitude::squareToom3(r.data(), x.data(), n, scratch.data()); };
    squares.push_back({n, fastest(squareSplit, rounds), fastest(squareToom, rounds)});
  }
  bigints::setMaxThreads(0);
  report("Toom-3, products of n words by n words (kToom3Words)", "Karatsuba", "Toom-3", products,
         bigints::magnitude::kToom3Words);
  report("Toom-3, squares of n words (kToom3SquareWords)", "Karatsuba", "Toom-3", squares,
         bigints::magnitude::kToom3SquareWords);
}

// The Lehmer rounds switch to word pairs at a size, and the values shrink
// through every smaller size on the way, so the threshold is measured as a
// whole: the gcd of two values of n words with the word-pair rounds from t
// words on, for each t, the fastest t marked.
void calibrateLehmer(std::mt19937_64& rng, int rounds) {
  const std::size_t starts[] = {4, 8, 12, 16, 24, 32, 48, 64, 96, SIZE_MAX};
  std::printf(
      "\nLehmer rounds, gcd of two values of n words, word pairs from t words on "
      "(kLehmerWordPairWords, now %zu)\n%8s",
      bigints::magnitude::kLehmerWordPairWords, "n \\ t");
  for (std::size_t t : starts) {
    if (t == SIZE_MAX) {
      std::printf(" %8s", "never");
    } else {
      std::printf(" %8zu", t);
    }
  }
  std::printf("\n");
  for (std::size_t n : {16u, 32u, 64u, 128u}) {
    std::vector<Limb> a = randomLimbs(rng, 2 * n), b = randomLimbs(rng, 2 * n);
    magnitude::Magnitude x{a.data(), a.size()}, y{b.data(), b.size()};
    LimbVector out;
    std::vector<double> times;
    for (std::size_t t : starts) {
      times.push_back(fastest([&] { magnitude::gcdLehmer(out, x, y, t); }, rounds));
    }
    auto best =
        static_cast<std::size_t>(std::min_element(times.begin(), times.end()) - times.begin());
    std::printf("%8zu", n);
    for (std::size_t i = 0; i < times.size(); ++i) {
      std::printf(" %7.0f%s", times[i], i == best ? "*" : " ");
    }
    std::printf("\n");
  }
}

// Toom-3's five products as tasks on two threads against the level in
// the calling thread, products of n words by n words: the sizes at which
// the tasks pay for themselves. Needs the task engine.
void calibrateParallelToom3(std::mt19937_64& rng, int rounds) {
  if (!bigints::magnitude::tasks::haveEngine()) return;
  std::vector<Row> products;
  for (std::size_t n = 100; n <= 900; n += n < 400 ? 50 : 100) {
    std::vector<Limb> x = randomLimbs(rng, 2 * n), y = randomLimbs(rng, 2 * n);
    std::vector<Limb> r(4 * n), scratch(2 * magnitude::scratchWords(n));
    auto inCaller = [&] {
      bigints::setMaxThreads(1);
      magnitude::multiplyToom3(r.data(), x.data(), n, y.data(), n, scratch.data());
    };
    auto inTasks = [&] {
      bigints::setMaxThreads(2);
      magnitude::multiplyToom3InTasks(r.data(), x.data(), n, y.data(), n, scratch.data());
    };
    products.push_back({n, fastest(inCaller, rounds), fastest(inTasks, rounds)});
  }
  bigints::setMaxThreads(0);
  report("Toom-3, products of n words by n words, 1 thread or 2 (kParallelToom3Words)", "1 thread",
         "2 threads", products, bigints::magnitude::kParallelToom3Words);
}

}  // namespace

// The half-gcd's single steps take over below a part's size, and the parts
// of one gcd pass through every smaller size, so the threshold is measured as
// a whole too: the gcd of two values of n limbs by the half-gcd with single
// steps below t limbs, for each t, the fastest t marked.
void calibrateHalfGcdBase(std::mt19937_64& rng, int rounds) {
  const std::size_t bases[] = {100, 150, 200, 300, 400, 500, 800};
  std::printf(
      "\nHalf-gcd, gcd of two values of n limbs, single steps below t limbs "
      "(kBaseLimbs, now %zu)\n%8s",
      bigints::magnitude::kBaseLimbs, "n \\ t");
  for (std::size_t t : bases) std::printf(" %8zu", t);
  std::printf("\n");
  for (std::size_t n : {3000u, 10000u}) {
    std::vector<Limb> a = randomLimbs(rng, n), b = randomLimbs(rng, n);
    magnitude::Magnitude x{a.data(), a.size()}, y{b.data(), b.size()};
    LimbVector out;
    std::vector<double> times;
    for (std::size_t t : bases) {
      times.push_back(fastest(
          [&] { magnitude::gcdByHalfGcd(out, x, y, bigints::magnitude::kGcdLimbs, t); }, rounds));
    }
    auto best =
        static_cast<std::size_t>(std::min_element(times.begin(), times.end()) - times.begin());
    std::printf("%8zu", n);
    for (std::size_t i = 0; i < times.size(); ++i) {
      std::printf(" %7.0f%s", times[i] / 1000, i == best ? "*" : " ");
    }
    std::printf("   (µs)\n");
  }
}

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: %s [rounds >= 1]\n", argv[0]);
    return 2;
  }
  std::mt19937_64 rng(0x63616c6962726174ULL);
  calibrateKaratsuba(rng, rounds);
  calibrateToom3(rng, rounds);
  calibrateLehmer(rng, rounds);
  calibrateHalfGcdBase(rng, rounds);
  calibrateParallelToom3(rng, rounds);
}
