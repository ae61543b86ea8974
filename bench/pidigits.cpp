// The digits of pi by the unbounded spigot (the Benchmarks Game's pidigits
// program), on bigints and on GMP, side by side in one process.
//
// The spigot keeps the linear fractional transformation (numer, accum, denom)
// of the series pi = sum over k of (k! / (2k + 1)!!) · 2 and folds one term
// into it per step: accum := (accum + 2·numer)·(2k + 1), denom := denom·(2k + 1),
// numer := numer·k. Once numer <= accum, the digit floor((3·numer + accum) /
// denom) is safe when the same floor with 4·numer agrees; it is printed and
// taken out: accum := 10·(accum - digit·denom), numer := 10·numer. The
// output is the digits ten a line, each line ending in a tab, a colon and
// the count of digits so far; a last short line is padded with spaces.
//
// The bigints half is written as a C++ programmer writes it, with the
// operators and compound forms of bigints/operators.h; the GMP half with
// mpz_t and GMP's in-place functions, as the fastest GMP programs of the
// Benchmarks Game do (mpz_mul_ui, mpz_addmul_ui, mpz_tdiv_q). The rounds
// alternate, each timed on the thread's CPU clock; the outputs must match
// byte for byte, or the program fails.
//
// Usage: pidigits [DIGITS] [ROUNDS]          side by side (default 10000, 5)
//        pidigits DIGITS --only=bigints|gmp  one side, its digits to standard
//                                            output (for strace, time -v, callgrind)
#include <gmp.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bigints/operators.h"

namespace {

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_nsec) / 1e9 + static_cast<double>(now.tv_sec);
}

// The output of DIGITS digits, built as the digits come.
class Lines {
 public:
  void digit(int d) {
    text_ += static_cast<char>('0' + d);
    ++count_;
    if (count_ % 10 == 0) endLine();
  }
  std::string finish() {
    if (count_ % 10 != 0) {
      text_.append(static_cast<std::size_t>(10 - count_ % 10), ' ');
      endLine();
    }
    return std::move(text_);
  }

 private:
  void endLine() { text_ += "\t:" + std::to_string(count_) + "\n"; }
  std::string text_;
  int count_ = 0;
};

std::string bigintsPi(int digits) {
  using bigints::BigInt;
  BigInt numer = bigints::initBigInt(1), accum = bigints::initBigInt(0),
         denom = bigints::initBigInt(1);
  Lines out;
  auto extract = [&](int nth) { return bigints::toInt64((numer * nth + accum) / denom); };
  for (int k = 1, i = 0; i < digits; ++k) {
    int k2 = 2 * k + 1;
    accum += numer * 2;
    accum *= k2;
    denom *= k2;
    numer *= k;
    if (numer > accum) continue;
    int64_t d = extract(3);
    if (d != extract(4)) continue;
    out.digit(static_cast<int>(d));
    ++i;
    accum -= denom * d;
    accum *= 10;
    numer *= 10;
  }
  return out.finish();
}

std::string gmpPi(int digits) {
  mpz_t numer, accum, denom, t1, t2;
  mpz_init_set_ui(numer, 1);
  mpz_init_set_ui(accum, 0);
  mpz_init_set_ui(denom, 1);
  mpz_init(t1);
  mpz_init(t2);
  Lines out;
  auto extract = [&](unsigned long nth) {
    mpz_mul_ui(t1, numer, nth);
    mpz_add(t2, t1, accum);
    mpz_tdiv_q(t1, t2, denom);
    return mpz_get_ui(t1);
  };
  for (unsigned long k = 1, i = 0; i < static_cast<unsigned long>(digits); ++k) {
    unsigned long k2 = 2 * k + 1;
    mpz_addmul_ui(accum, numer, 2);
    mpz_mul_ui(accum, accum, k2);
    mpz_mul_ui(denom, denom, k2);
    mpz_mul_ui(numer, numer, k);
    if (mpz_cmp(numer, accum) > 0) continue;
    unsigned long d = extract(3);
    if (d != extract(4)) continue;
    out.digit(static_cast<int>(d));
    ++i;
    mpz_submul_ui(accum, denom, d);
    mpz_mul_ui(accum, accum, 10);
    mpz_mul_ui(numer, numer, 10);
  }
  mpz_clears(numer, accum, denom, t1, t2, nullptr);
  return out.finish();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int digits = 10000, rounds = 5;
  std::string_view only;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--only=")) {
      only = arg.substr(7);
    } else if (positional++ == 0) {
      digits = std::atoi(argv[i]);
    } else {
      rounds = std::atoi(argv[i]);
    }
  }
  if (digits < 1 || rounds < 1 || (!only.empty() && only != "bigints" && only != "gmp")) {
    std::fprintf(stderr,
                 "usage: pidigits [DIGITS] [ROUNDS] | pidigits DIGITS --only=bigints|gmp\n");
    return 2;
  }
  if (!only.empty()) {
    std::string text = only == "bigints" ? bigintsPi(digits) : gmpPi(digits);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::vector<double> ours, theirs;
  for (int round = 0; round < rounds; ++round) {
    double t0 = threadCpuSeconds();
    std::string a = bigintsPi(digits);
    double t1 = threadCpuSeconds();
    std::string b = gmpPi(digits);
    double t2 = threadCpuSeconds();
    if (a != b) {
      std::fprintf(stderr, "pidigits: the outputs differ at %d digits\n", digits);
      return 1;
    }
    ours.push_back(t1 - t0);
    theirs.push_back(t2 - t1);
  }
  double mine = median(ours), gmp = median(theirs);
  std::printf("| pidigits, %d digits (median of %d) | %.3f s | %.3f s | %.2f |\n", digits, rounds,
              mine, gmp, mine / gmp);
  return 0;
}
