// Side-by-side timing of the factorbench search: Pollard rho with Floyd cycle
// detection over x·x + 1 modulo the benchmark's 88-bit n, seed 2, one gcd per
// iteration, run on bigints and on GMP in alternating rounds of one process.
//
// The bigints half is written as the program's search is: value-returning
// operations only, every intermediate a fresh value, nothing cached. The GMP
// half is GMP at its fastest: in-place calls on variables allocated once.
// Rounds are timed on the thread's CPU clock, the clock factorbench uses, and
// the medians are compared. Heap allocations made between the two clock
// reads are counted by replacing the allocator entry points of the process.
//
// Usage: search_bench [ROUNDS] [--only=bigints|gmp]
// --only runs a single side, for profiling one half under callgrind.
#include <gmp.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "bigints/bigints.h"

namespace {

using bigints::BigInt;

constexpr int64_t kSmallFactor = 976043389537;
constexpr int64_t kLargeFactor = 270351207761773;
constexpr const char* kExpectedFactor = "976043389537";
constexpr int64_t kExpectedIterations = 40686;

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_nsec) / 1e9 + static_cast<double>(now.tv_sec);
}

// What one search produced and what it cost.
struct SearchRun {
  std::string factor;  // decimal text, "none" when the search found none
  int64_t iterations = 0;
  double seconds = 0;
  int64_t allocations = 0;
};

// ----- bigints, written as the program's search ----------------------------

BigInt g(const BigInt& x, const BigInt& n) {
  BigInt p = x * x;
  BigInt c = bigints::initBigInt(int64_t{1});
  BigInt s = p + c;
  return bigints::mod(s, n);
}

struct FoundFactor {
  BigInt value;
  bool has = false;
  int64_t iterations = 0;
};

FoundFactor bigintsRho(const BigInt& n) {
  BigInt x = bigints::initBigInt(int64_t{2});
  BigInt y = x;
  BigInt d = bigints::initBigInt(int64_t{1});
  int64_t iterations = 0;
  while (d == bigints::initBigInt(int64_t{1})) {
    x = g(x, n);
    y = g(g(y, n), n);
    d = bigints::gcd(bigints::abs(x - y), n);
    ++iterations;
  }
  if (d == n) return {BigInt(), false, iterations};
  return {std::move(d), true, iterations};
}

SearchRun runBigints(const BigInt& n) {
  int64_t allocationsBefore = benchalloc::count();
  double start = threadCpuSeconds();
  FoundFactor found = bigintsRho(n);
  double stop = threadCpuSeconds();
  int64_t allocations = benchalloc::count() - allocationsBefore;
  // The text is made after the second clock read, as factorbench does.
  return {found.has ? bigints::toString(found.value) : "none", found.iterations, stop - start,
          allocations};
}

// ----- GMP at its fastest ----------------------------------------------------

// Every variable gets room for a double-length product up front, so the
// loop itself never reallocates.
class GmpRho {
 public:
  explicit GmpRho(const mpz_t modulus) {
    for (mpz_ptr v : {n_, x_, y_, d_, t_}) mpz_init2(v, 4 * mpz_sizeinbase(modulus, 2) + 64);
    mpz_set(n_, modulus);
  }
  GmpRho(const GmpRho&) = delete;
  GmpRho& operator=(const GmpRho&) = delete;
  ~GmpRho() {
    for (mpz_ptr v : {n_, x_, y_, d_, t_}) mpz_clear(v);
  }

  // Returns the iteration count; the factor, or n for none, is left in d_.
  int64_t search() {
    mpz_set_ui(x_, 2);
    mpz_set_ui(y_, 2);
    mpz_set_ui(d_, 1);
    int64_t iterations = 0;
    while (mpz_cmp_ui(d_, 1) == 0) {
      step(x_);
      step(y_);
      step(y_);
      mpz_sub(t_, x_, y_);
      mpz_abs(t_, t_);
      mpz_gcd(d_, t_, n_);
      ++iterations;
    }
    return iterations;
  }

  std::string factorText() const {
    if (mpz_cmp(d_, n_) == 0) return "none";
    std::string text(mpz_sizeinbase(d_, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, d_);
    text.resize(std::strlen(text.c_str()));
    return text;
  }

 private:
  // v := (v·v + 1) mod n, through the scratch t_.
  void step(mpz_ptr v) {
    mpz_mul(t_, v, v);
    mpz_add_ui(t_, t_, 1);
    mpz_mod(v, t_, n_);
  }

  mpz_t n_, x_, y_, d_, t_;
};

SearchRun runGmp(GmpRho& rho) {
  int64_t allocationsBefore = benchalloc::count();
  double start = threadCpuSeconds();
  int64_t iterations = rho.search();
  double stop = threadCpuSeconds();
  int64_t allocations = benchalloc::count() - allocationsBefore;
  return {rho.factorText(), iterations, stop - start, allocations};
}

// ----- rounds and report ---------------------------------------------------

struct Options {
  int rounds = 21;
  bool runBigints = true;
  bool runGmp = true;
};

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--only=bigints") {
      options.runGmp = false;
    } else if (arg == "--only=gmp") {
      options.runBigints = false;
    } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string_view::npos) {
      options.rounds = std::atoi(argv[i]);
      if (options.rounds < 1) return false;
    } else {
      return false;
    }
  }
  return true;
}

// One side's results over all its rounds.
struct Side {
  const char* name;
  std::vector<SearchRun> runs;

  double median() const {
    std::vector<double> seconds;
    for (const SearchRun& run : runs) seconds.push_back(run.seconds);
    std::sort(seconds.begin(), seconds.end());
    size_t mid = seconds.size() / 2;
    return seconds.size() % 2 ? seconds[mid] : (seconds[mid - 1] + seconds[mid]) / 2;
  }
  double fastest() const {
    double best = runs.front().seconds;
    for (const SearchRun& run : runs) best = std::min(best, run.seconds);
    return best;
  }
  double slowest() const {
    double worst = runs.front().seconds;
    for (const SearchRun& run : runs) worst = std::max(worst, run.seconds);
    return worst;
  }
  // The most any round allocated: one allocating round is enough to miss a
  // zero target.
  int64_t allocations() const {
    int64_t most = 0;
    for (const SearchRun& run : runs) most = std::max(most, run.allocations);
    return most;
  }
  // Every round must find the known factor after the known number of steps;
  // a fast wrong answer would make the comparison meaningless.
  bool allCorrect() const {
    for (const SearchRun& run : runs) {
      if (run.factor != kExpectedFactor || run.iterations != kExpectedIterations) {
        std::fprintf(stderr, "%s: found %s after %lld iterations, expected %s after %lld\n", name,
                     run.factor.c_str(), static_cast<long long>(run.iterations), kExpectedFactor,
                     static_cast<long long>(kExpectedIterations));
        return false;
      }
    }
    return true;
  }
};

void printRow(const Side& side) {
  std::string allocations =
      benchalloc::kCounting ? std::to_string(side.allocations()) : "not counted";
  std::printf("| %s | %zu | %.3f | %.3f | %.3f | %s |\n", side.name, side.runs.size(),
              side.median() * 1e3, side.fastest() * 1e3, side.slowest() * 1e3, allocations.c_str());
}

void printReport(const std::vector<const Side*>& sides) {
  std::printf("| search | rounds | median ms | fastest ms | slowest ms | heap allocations |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const Side* side : sides) printRow(*side);
  if (sides.size() == 2) {
    std::printf("\nratio of medians (bigints / GMP): %.3f\n",
                sides[0]->median() / sides[1]->median());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [ROUNDS] [--only=bigints|gmp]\n", argv[0]);
    return 2;
  }

  // n is built outside the timed region, from the two factors, as the
  // program builds it.
  BigInt n = bigints::initBigInt(kSmallFactor) * bigints::initBigInt(kLargeFactor);
  mpz_t gmpN;
  mpz_init_set_str(gmpN, bigints::toString(n).c_str(), 10);
  GmpRho gmpRho(gmpN);
  mpz_clear(gmpN);

  Side bigintsSide{"bigints", {}};
  Side gmpSide{"GMP", {}};
  for (int round = 0; round < options.rounds; ++round) {
    if (options.runBigints) bigintsSide.runs.push_back(runBigints(n));
    if (options.runGmp) gmpSide.runs.push_back(runGmp(gmpRho));
  }

  std::vector<const Side*> sides;
  if (options.runBigints) sides.push_back(&bigintsSide);
  if (options.runGmp) sides.push_back(&gmpSide);
  bool correct = true;
  for (const Side* side : sides) correct = side->allCorrect() && correct;
  printReport(sides);
  if (!correct) return 1;
  std::printf("every round found %s after %lld iterations\n", kExpectedFactor,
              static_cast<long long>(kExpectedIterations));
  return 0;
}
