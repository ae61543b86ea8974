// Workloads of real programs on bigints and on GMP, side by side in one
// process: a factorial by compound products, divisions of a long value by
// one limb, quotients of one limb (as the pidigits spigot forms them),
// divisions of mid-size operands, modular powers with long moduli,
// primality tests, and the shapes of single operations that the
// micro-benchmarks do not hold: an unbalanced product, square roots and
// comparisons of a few limbs.
//
// Each row runs one task on both libraries in alternating rounds, each timed
// on the thread's CPU clock, and prints the medians and their ratio
// (bigints over GMP). The results of the two sides are compared, so a row
// fails the program rather than time a wrong answer.
//
// Usage: workloads [ROUNDS] [--filter=SUBSTRING] [--max-limbs=N] [--only=bigints|gmp]
// --only runs one side, untimed, for strace, time -v or callgrind.
#include <gmp.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace {

using bigints::BigInt;

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_nsec) / 1e9 + static_cast<double>(now.tv_sec);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A fixed pseudo-random sequence, so that every run times the same operands.
uint64_t nextRandom() {
  static uint64_t state = 0x9E3779B97F4A7C15u;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// A value of exactly `limbs` limbs (top bit set), odd when asked, as hex.
std::string randomHex(std::size_t limbs, bool odd) {
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < 8 * limbs; ++i) text += hex[nextRandom() % 16];
  text[0] = hex[8 + nextRandom() % 8];
  if (odd) text.back() = hex[(nextRandom() % 8) * 2 + 1];
  return text;
}

struct Operand {
  BigInt big;
  mpz_t gmp;
  explicit Operand(const std::string& hex) : big(bigints::initBigInt(hex, 16)) {
    mpz_init_set_str(gmp, hex.c_str(), 16);
  }
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;
  ~Operand() { mpz_clear(gmp); }
};

std::string hexOf(const mpz_t v) {
  std::vector<char> text(mpz_sizeinbase(v, 16) + 2);
  mpz_get_str(text.data(), 16, v);
  return text.data();
}

// The side --only asks for: 0 both, 1 bigints, 2 GMP.
int onlySide = 0;

// One row: each side runs its task and returns its result as hex text.
void row(const std::string& name, int rounds, const std::function<std::string()>& ours,
         const std::function<std::string()>& theirs) {
  if (onlySide != 0) {
    static_cast<void>(onlySide == 1 ? ours() : theirs());
    return;
  }
  std::vector<double> a, b;
  for (int round = 0; round < rounds; ++round) {
    double t0 = threadCpuSeconds();
    std::string x = ours();
    double t1 = threadCpuSeconds();
    std::string y = theirs();
    double t2 = threadCpuSeconds();
    if (x != y) {
      std::fprintf(stderr, "workloads: %s: the results differ\n", name.c_str());
      std::exit(1);
    }
    a.push_back(t1 - t0);
    b.push_back(t2 - t1);
  }
  double mine = median(a), gmp = median(b);
  std::printf("| %s | %.3g ms | %.3g ms | %.2f |\n", name.c_str(), mine * 1e3, gmp * 1e3,
              mine / gmp);
  std::fflush(stdout);
}

// Repetitions that make a task of about `work` limb operations take a few
// milliseconds.
int repsFor(double work) { return std::max(1, static_cast<int>(2e6 / std::max(work, 1.0))); }

void factorial(int rounds, int n) {
  row(
      "`f *= i` to " + std::to_string(n) + "! (GMP: `mpz_mul_ui`, as gmpxx's `*=`)", rounds,
      [n] {
        BigInt f = bigints::initBigInt(1);
        for (int i = 2; i <= n; ++i) f *= i;
        return bigints::toString(f, 16);
      },
      [n] {
        mpz_t f;
        mpz_init_set_ui(f, 1);
        for (unsigned long i = 2; i <= static_cast<unsigned long>(n); ++i) mpz_mul_ui(f, f, i);
        std::string text = hexOf(f);
        mpz_clear(f);
        return text;
      });
}

// The one-limb divisor of the quotients by one limb.
constexpr uint32_t kDivisorLimb = 0xC0FFEE17u;

void byLimb(int rounds, std::size_t limbs) {
  auto a = std::make_shared<Operand>(randomHex(limbs, false));
  constexpr uint32_t k = kDivisorLimb;
  // Eight times the usual repetitions, so that the result's conversion to
  // text for the comparison, a fifth of a round at 10^5 limbs otherwise,
  // weighs little beside the divisions.
  int reps = repsFor(static_cast<double>(limbs) / 8);
  // GMP has one form for both rows: the quotient written in place.
  auto gmpQuotient = [a, reps] {
    mpz_t q;
    mpz_init(q);
    for (int i = 0; i < reps; ++i) mpz_tdiv_q_ui(q, a->gmp, k);
    std::string text = hexOf(q);
    mpz_clear(q);
    return text;
  };
  row(
      "quotient by one limb, " + std::to_string(limbs) + " limbs, in place (`mpz_tdiv_q_ui`)",
      rounds,
      [a, reps] {
        BigInt q;
        uint32_t r = 0;
        for (int i = 0; i < reps; ++i) bigints::unsignedDivRem(q, r, a->big, k);
        return bigints::toString(q, 16);
      },
      gmpQuotient);
  row(
      "`a / k` by one limb, " + std::to_string(limbs) + " limbs, value form (`mpz_tdiv_q_ui`)",
      rounds,
      [a, reps] {
        BigInt q;
        for (int i = 0; i < reps; ++i) q = a->big / k;
        return bigints::toString(q, 16);
      },
      gmpQuotient);
  row(
      "`a % k` by one limb, " + std::to_string(limbs) + " limbs, value form (`mpz_tdiv_r_ui`)",
      rounds,
      [a, reps] {
        BigInt r;
        for (int i = 0; i < reps; ++i) r = a->big % k;
        return bigints::toString(r, 16);
      },
      [a, reps] {
        mpz_t r;
        mpz_init(r);
        for (int i = 0; i < reps; ++i) mpz_tdiv_r_ui(r, a->gmp, k);
        std::string text = hexOf(r);
        mpz_clear(r);
        return text;
      });
}

// a = 3·b + c with c < b: a quotient of one limb.
void smallQuotient(int rounds, std::size_t limbs) {
  auto b = std::make_shared<Operand>(randomHex(limbs, false));
  auto c = std::make_shared<Operand>(randomHex(limbs - 1, false));
  auto a = std::make_shared<Operand>("0");
  a->big = b->big * 3 + c->big;
  mpz_mul_ui(a->gmp, b->gmp, 3);
  mpz_add(a->gmp, a->gmp, c->gmp);
  int reps = repsFor(static_cast<double>(limbs));
  row(
      "`a / b` with a one-limb quotient, " + std::to_string(limbs) + " limbs (`mpz_tdiv_q`)",
      rounds,
      [a, b, reps] {
        BigInt q;
        for (int i = 0; i < reps; ++i) q = a->big / b->big;
        return bigints::toString(q, 16);
      },
      [a, b, reps] {
        mpz_t q;
        mpz_init(q);
        for (int i = 0; i < reps; ++i) mpz_tdiv_q(q, a->gmp, b->gmp);
        std::string text = hexOf(q);
        mpz_clear(q);
        return text;
      });
  row(
      "`a % b` with a one-limb quotient, " + std::to_string(limbs) + " limbs (`mpz_tdiv_r`)",
      rounds,
      [a, b, reps] {
        BigInt r;
        for (int i = 0; i < reps; ++i) r = a->big % b->big;
        return bigints::toString(r, 16);
      },
      [a, b, reps] {
        mpz_t r;
        mpz_init(r);
        for (int i = 0; i < reps; ++i) mpz_tdiv_r(r, a->gmp, b->gmp);
        std::string text = hexOf(r);
        mpz_clear(r);
        return text;
      });
}

// n / d of random operands, `bits` by `divisorBits` bits: in place, the
// floored quotient and remainder into variables made once (GMP's
// `mpz_fdiv_qr`), and the truncated quotient as a value (`mpz_tdiv_q`).
void quotients(int rounds, std::size_t bits, std::size_t divisorBits) {
  auto n = std::make_shared<Operand>(randomHex(bits / 32, false));
  auto d = std::make_shared<Operand>(randomHex(divisorBits / 32, false));
  std::size_t quotientBits = bits - divisorBits + 64;
  int reps =
      repsFor(static_cast<double>(divisorBits / 32) * static_cast<double>(quotientBits / 32));
  std::string shape = std::to_string(bits) + " by " + std::to_string(divisorBits) + " bits";
  row(
      "`division(q, r, n, d)`, " + shape + ", in place (`mpz_fdiv_qr`)", rounds,
      [n, d, reps] {
        BigInt q, r;
        for (int i = 0; i < reps; ++i) bigints::division(q, r, n->big, d->big);
        return bigints::toString(q, 16) + " " + bigints::toString(r, 16);
      },
      [n, d, reps] {
        mpz_t q, r;
        mpz_init(q);
        mpz_init(r);
        for (int i = 0; i < reps; ++i) mpz_fdiv_qr(q, r, n->gmp, d->gmp);
        std::string text = hexOf(q) + " " + hexOf(r);
        mpz_clear(q);
        mpz_clear(r);
        return text;
      });
  row(
      "`n / d`, " + shape + ", value form (`mpz_tdiv_q`)", rounds,
      [n, d, reps] {
        BigInt q;
        for (int i = 0; i < reps; ++i) q = n->big / d->big;
        return bigints::toString(q, 16);
      },
      [n, d, reps] {
        mpz_t q;
        mpz_init(q);
        for (int i = 0; i < reps; ++i) mpz_tdiv_q(q, n->gmp, d->gmp);
        std::string text = hexOf(q);
        mpz_clear(q);
        return text;
      });
}

// base^exponent mod m, the modulus and the base of `limbs` limbs, the
// exponent of at most 32 (1024 bits), as a key's public or a test's
// exponent is short beside a long modulus.
void powerMod(int rounds, std::size_t limbs, bool odd) {
  auto m = std::make_shared<Operand>(randomHex(limbs, odd));
  if (!odd) {
    m->big = m->big - (m->big % 2);
    mpz_sub_ui(m->gmp, m->gmp, mpz_odd_p(m->gmp) ? 1 : 0);
  }
  auto base = std::make_shared<Operand>(randomHex(limbs - 1, false));
  std::size_t exponentLimbs = std::min<std::size_t>(limbs, 32);
  auto e = std::make_shared<Operand>(randomHex(exponentLimbs, false));
  double words = static_cast<double>(limbs);
  int reps = std::max(1, static_cast<int>(1e8 / (words * words * 32 * double(exponentLimbs))));
  row(
      std::string("`powMod`, ") + (odd ? "odd" : "even") + " modulus, " + std::to_string(limbs) +
          " limbs (`mpz_powm`)",
      rounds,
      [m, base, e, reps] {
        BigInt r;
        for (int i = 0; i < reps; ++i) r = bigints::powMod(base->big, e->big, m->big);
        return bigints::toString(r, 16);
      },
      [m, base, e, reps] {
        mpz_t r;
        mpz_init(r);
        for (int i = 0; i < reps; ++i) mpz_powm(r, base->gmp, e->gmp, m->gmp);
        std::string text = hexOf(r);
        mpz_clear(r);
        return text;
      });
}

// isProbablePrime on `count` random odd candidates of `bits` bits (most of
// them composite, as a key search meets them), and on primes of that size,
// against mpz_probab_prime_p(n, 24); the verdicts must agree.
void primality(int rounds, int bits, bool primes) {
  auto candidates = std::make_shared<std::vector<std::unique_ptr<Operand>>>();
  std::size_t limbs = static_cast<std::size_t>(bits) / 32;
  for (int i = 0; i < (primes ? 20 : 2000); ++i) {
    auto c = std::make_unique<Operand>(randomHex(limbs, true));
    if (primes) {
      mpz_nextprime(c->gmp, c->gmp);
      c->big = bigints::initBigInt(hexOf(c->gmp), 16);
    }
    candidates->push_back(std::move(c));
  }
  row(
      std::string("`isProbablePrime`, ") + std::to_string(candidates->size()) +
          (primes ? " primes" : " random odd candidates") + " of " + std::to_string(bits) +
          " bits (`mpz_probab_prime_p(n, 24)`)",
      rounds,
      [candidates] {
        std::string verdicts;
        for (const auto& c : *candidates) verdicts += bigints::isProbablePrime(c->big) ? '1' : '0';
        return verdicts;
      },
      [candidates] {
        std::string verdicts;
        for (const auto& c : *candidates)
          verdicts += mpz_probab_prime_p(c->gmp, 24) > 0 ? '1' : '0';
        return verdicts;
      });
}

// An unbalanced product, n by d limbs, in place against mpz_mul and in its
// value form.
void unbalancedProduct(int rounds, std::size_t n, std::size_t d) {
  auto a = std::make_shared<Operand>(randomHex(n, false));
  auto b = std::make_shared<Operand>(randomHex(d, false));
  int reps = repsFor(static_cast<double>(n) * static_cast<double>(d) / 4);
  std::string shape = std::to_string(32 * n) + " by " + std::to_string(32 * d) + " bits";
  auto gmpProduct = [a, b, reps] {
    mpz_t p;
    mpz_init(p);
    for (int i = 0; i < reps; ++i) mpz_mul(p, a->gmp, b->gmp);
    std::string text = hexOf(p);
    mpz_clear(p);
    return text;
  };
  row(
      "product, " + shape + ", in place (`mpz_mul`)", rounds,
      [a, b, reps] {
        BigInt p;
        for (int i = 0; i < reps; ++i) bigints::multiplication(p, a->big, b->big);
        return bigints::toString(p, 16);
      },
      gmpProduct);
  row(
      "`a * b`, " + shape + ", value form (`mpz_mul`)", rounds,
      [a, b, reps] {
        BigInt p;
        for (int i = 0; i < reps; ++i) p = a->big * b->big;
        return bigints::toString(p, 16);
      },
      gmpProduct);
}

// isqrt of an n-limb value against mpz_sqrt.
void squareRoot(int rounds, std::size_t n) {
  auto a = std::make_shared<Operand>(randomHex(n, false));
  int reps = repsFor(static_cast<double>(n) * static_cast<double>(n) / 2 + 200);
  row(
      "`isqrt`, " + std::to_string(32 * n) + " bits (`mpz_sqrt`)", rounds,
      [a, reps] {
        BigInt s;
        for (int i = 0; i < reps; ++i) s = bigints::isqrt(a->big);
        return bigints::toString(s, 16);
      },
      [a, reps] {
        mpz_t s;
        mpz_init(s);
        for (int i = 0; i < reps; ++i) mpz_sqrt(s, a->gmp);
        std::string text = hexOf(s);
        mpz_clear(s);
        return text;
      });
}

// Comparisons of n-limb values, as a sort or a search through a table
// makes them: each of 64 values against the next, every other value the one
// before it with another lowest limb, so that the top limbs decide half the
// comparisons and the lowest the others.
void comparison(int rounds, std::size_t n) {
  constexpr int kValues = 64;
  auto values = std::make_shared<std::vector<std::unique_ptr<Operand>>>();
  std::string previous;
  for (int i = 0; i < kValues; ++i) {
    std::string hex = randomHex(n, false);
    if (i % 2 == 1) hex = previous.substr(0, previous.size() - 8) + hex.substr(hex.size() - 8);
    values->push_back(std::make_unique<Operand>(hex));
    previous = hex;
  }
  int reps = repsFor(40.0 * kValues);
  row(
      "`cmp`, " + std::to_string(n) + (n == 1 ? " limb" : " limbs") + " (`mpz_cmp`)", rounds,
      [values, reps] {
        int64_t sum = 0;
        for (int r = 0; r < reps; ++r)
          for (int i = 0; i + 1 < kValues; ++i)
            sum += bigints::cmp((*values)[i]->big, (*values)[i + 1]->big) < 0;
        return std::to_string(sum);
      },
      [values, reps] {
        int64_t sum = 0;
        for (int r = 0; r < reps; ++r)
          for (int i = 0; i + 1 < kValues; ++i)
            sum += mpz_cmp((*values)[i]->gmp, (*values)[i + 1]->gmp) < 0;
        return std::to_string(sum);
      });
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string filter;
  std::size_t maxLimbs = 100000;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--filter=")) {
      filter = arg.substr(9);
    } else if (arg == "--only=bigints" || arg == "--only=gmp") {
      onlySide = arg == "--only=bigints" ? 1 : 2;
    } else if (arg.starts_with("--max-limbs=")) {
      maxLimbs = std::strtoul(argv[i] + 12, nullptr, 10);
    } else {
      rounds = std::atoi(argv[i]);
    }
  }
  if (rounds < 1) {
    std::fprintf(stderr, "usage: workloads [ROUNDS] [--filter=SUBSTRING] [--max-limbs=N]\n");
    return 2;
  }
  struct Task {
    std::string name;
    std::size_t limbs;
    std::function<void()> run;
  };
  std::vector<Task> tasks;
  tasks.push_back({"factorial", 1, [rounds] { factorial(rounds, 100000); }});
  for (std::size_t n : std::initializer_list<std::size_t>{100, 1000, 10000, 100000}) {
    tasks.push_back({"bylimb", n, [rounds, n] { byLimb(rounds, n); }});
  }
  for (std::size_t n : std::initializer_list<std::size_t>{10, 20, 40, 100, 1000, 10000}) {
    tasks.push_back({"quotient", n, [rounds, n] { smallQuotient(rounds, n); }});
  }
  for (const auto& shape :
       {std::pair<std::size_t, std::size_t>{8192, 4096}, {8192, 64}, {131072, 8192}}) {
    tasks.push_back({"division", shape.first / 32,
                     [rounds, shape] { quotients(rounds, shape.first, shape.second); }});
  }
  for (std::size_t n : std::initializer_list<std::size_t>{16, 32, 64, 100, 128, 256, 300, 1000,
                                                          3000, 10000, 30000, 100000}) {
    tasks.push_back({"powmod", n, [rounds, n] { powerMod(rounds, n, true); }});
    tasks.push_back({"powmod", n, [rounds, n] { powerMod(rounds, n, false); }});
  }
  for (int bits : {1024, 2048}) {
    tasks.push_back({"primality", 1, [rounds, bits] { primality(rounds, bits, false); }});
    tasks.push_back({"primality", 1, [rounds, bits] { primality(rounds, bits, true); }});
  }
  tasks.push_back({"unbalanced", 469, [rounds] { unbalancedProduct(rounds, 469, 256); }});
  for (std::size_t n : {std::size_t{4}, std::size_t{256}, std::size_t{4096}}) {
    tasks.push_back({"isqrt", n, [rounds, n] { squareRoot(rounds, n); }});
  }
  for (std::size_t n = 1; n <= 4; ++n) {
    tasks.push_back({"compare", n, [rounds, n] { comparison(rounds, n); }});
  }
  std::printf("| workload | bigints | GMP | ratio |\n|---|---:|---:|---:|\n");
  for (const Task& task : tasks) {
    if (task.limbs > maxLimbs) continue;
    if (!filter.empty() && task.name.find(filter) == std::string::npos) continue;
    task.run();
  }
  return 0;
}
