// Micro-benchmarks of single bigints operations beside GMP's equivalents on
// the same values, at 1 to 512 limbs of 32 bits.
//
// Names pair up as BM_<op>/bigints/<limbs> and BM_<op>/gmp/<limbs>; the
// limb count is that of each operand, except for mod, whose dividend has
// twice the limbs of its divisor and which is labelled by the divisor (at 3
// limbs that is the factor search's own shape: a six-limb square modulo a
// three-limb n), rem1q (a % b), whose dividend has one limb more than
// its divisor, so that the quotient is one word, and remlimb and remword (a % b), whose divisor
// has one limb and two, against
// mpz_tdiv_r_ui with a divisor of 64 bits at most. sqr is a value times itself;
// cmp orders two values of the same length. Shifts move by 13 bits, inside
// one limb, so that a one-limb value never shifts out to zero. All operands
// are positive, made from a fixed seed, and have a non-zero top limb.
//
// Each side is timed in the same form as the other:
// - BM_<op>_in_place (add, sub, shl, shr): each library writes into a result
//   variable made once, outside the loop, and kept across iterations:
//   addition(r, a, b), subtraction(r, a, b), shiftLeft(r, a, 13) and
//   shiftRight(r, a, 13) against mpz_add, mpz_sub, mpz_mul_2exp and
//   mpz_fdiv_q_2exp on a preallocated result.
// - BM_<op> for those four: the value forms, which make a fresh result and
//   release it: a + b, a - b, shl and shr, against GMP's own value form,
//   a fresh mpz_t each iteration (mpz_init, the operation, mpz_clear).
// - BM_<op> for every other operation: the library's value form (mod(a, b),
//   a % b, toString(a), ...) against GMP at its fastest, in place into a
//   result variable allocated once, outside the loop, or for mpz_get_str
//   into a buffer sized once. These operations have no result-first form
//   here, so the cost of making (and releasing) the result is part of every
//   bigints figure and of none of GMP's.
// Values up to sixteen limbs live inline and need no heap.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bigints/bigints.h"
#include "bigints/operators.h"

namespace {

using bigints::BigInt;

constexpr int64_t kLimbCounts[] = {1, 2, 3, 4, 8, 16, 32, 64, 128, 256, 512};
constexpr int64_t kShiftBits = 13;

// splitmix64: a fixed, portable stream, so every run times the same values.
uint64_t nextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::vector<uint32_t> randomLimbs(int64_t count, uint64_t seed) {
  std::vector<uint32_t> limbs(static_cast<size_t>(count));
  for (uint32_t& limb : limbs) limb = static_cast<uint32_t>(nextRandom(seed) >> 32);
  while (limbs.back() == 0) limbs.back() = static_cast<uint32_t>(nextRandom(seed) >> 32);
  return limbs;
}

BigInt toBigInt(const std::vector<uint32_t>& limbs) {
  bigints::LimbVector magnitude;
  for (uint32_t limb : limbs) magnitude.push_back(limb);
  return BigInt(std::move(magnitude), false);
}

// One pair of operands, held by both libraries. The GMP result variable has
// room for any result of the operations here, so GMP never reallocates in
// the timed loop.
class Operands {
 public:
  Operands(int64_t firstLimbs, int64_t secondLimbs, uint64_t seed)
      : first_(randomLimbs(firstLimbs, seed)), second_(randomLimbs(secondLimbs, seed + 1)) {
    a = toBigInt(first_);
    b = toBigInt(second_);
    importLimbs(za, first_);
    importLimbs(zb, second_);
    mpz_init2(result, 64 * (firstLimbs + secondLimbs + 2));
  }
  Operands(const Operands&) = delete;
  Operands& operator=(const Operands&) = delete;
  ~Operands() {
    mpz_clear(za);
    mpz_clear(zb);
    mpz_clear(result);
  }

  BigInt a, b;
  mpz_t za, zb, result;

 private:
  static void importLimbs(mpz_t z, const std::vector<uint32_t>& limbs) {
    mpz_init(z);
    mpz_import(z, limbs.size(), -1, sizeof(uint32_t), 0, 0, limbs.data());
  }

  std::vector<uint32_t> first_, second_;
};

std::string gmpText(const mpz_t z) {
  std::string text(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(text.data(), 10, z);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Each operation as the two libraries spell it, with the operand shape it is
// measured on.
// An operation with both forms names its result-first form too
// (bigintsInPlace, gmpInto); its GMP row is then GMP's value form, a fresh
// mpz_t, and an _in_place pair times both libraries writing in place.
struct Add {
  static constexpr const char* kName = "add";
  static int64_t secondLimbs(int64_t limbs) { return limbs; }
  static BigInt bigintsOp(const Operands& o) { return o.a + o.b; }
  static void bigintsInPlace(BigInt& r, const Operands& o) { bigints::addition(r, o.a, o.b); }
  static void gmpInto(mpz_t r, const Operands& o) { mpz_add(r, o.za, o.zb); }
};

struct Sub {
  static constexpr const char* kName = "sub";
  static int64_t secondLimbs(int64_t limbs) { return limbs; }
  static BigInt bigintsOp(const Operands& o) { return o.a - o.b; }
  static void bigintsInPlace(BigInt& r, const Operands& o) { bigints::subtraction(r, o.a, o.b); }
  static void gmpInto(mpz_t r, const Operands& o) { mpz_sub(r, o.za, o.zb); }
};

struct Mul {
  static constexpr const char* kName = "mul";
  static int64_t secondLimbs(int64_t limbs) { return limbs; }
  static BigInt bigintsOp(const Operands& o) { return o.a * o.b; }
  static void gmpOp(Operands& o) { mpz_mul(o.result, o.za, o.zb); }
};

struct Sqr {
  static constexpr const char* kName = "sqr";
  static int64_t secondLimbs(int64_t) { return 1; }
  static BigInt bigintsOp(const Operands& o) { return o.a * o.a; }
  static void gmpOp(Operands& o) { mpz_mul(o.result, o.za, o.za); }
};

// The operands swap roles here: the first is the 2L-limb dividend.
struct Mod {
  static constexpr const char* kName = "mod";
  static constexpr int64_t kDividendFactor = 2;
  static int64_t secondLimbs(int64_t limbs) { return limbs; }
  static BigInt bigintsOp(const Operands& o) { return bigints::mod(o.a, o.b); }
  static void gmpOp(Operands& o) { mpz_fdiv_r(o.result, o.za, o.zb); }
};

// a % b with a quotient of one word: an (L + 1)-limb dividend by an L-limb
// divisor. Through the operator, so that mod keeps its one caller here and
// the compiler's choice of inlining it into the mod benchmark stays as it is.
struct RemainderOneWordQuotient {
  static constexpr const char* kName = "rem1q";
  static constexpr int64_t kDividendExtraLimbs = 1;
  static int64_t secondLimbs(int64_t limbs) { return limbs; }
  static BigInt bigintsOp(const Operands& o) { return o.a % o.b; }
  static void gmpOp(Operands& o) { mpz_tdiv_r(o.result, o.za, o.zb); }
};

// a % b by a divisor of one limb and of two (one word), the dividend of L limbs: the remainder
// chain along the whole dividend.
struct RemainderByLimb {
  static constexpr const char* kName = "remlimb";
  static int64_t secondLimbs(int64_t) { return 1; }
  static BigInt bigintsOp(const Operands& o) { return o.a % o.b; }
  static void gmpOp(Operands& o) { mpz_tdiv_r_ui(o.result, o.za, mpz_get_ui(o.zb)); }
};

struct RemainderByWord {
  static constexpr const char* kName = "remword";
  static int64_t secondLimbs(int64_t) { return 2; }
  static BigInt bigintsOp(const Operands& o) { return o.a % o.b; }
  static void gmpOp(Operands& o) { mpz_tdiv_r_ui(o.result, o.za, mpz_get_ui(o.zb)); }
};

struct Gcd {
  static constexpr const char* kName = "gcd";
  static int64_t secondLimbs(int64_t limbs) { return limbs; }
  static BigInt bigintsOp(const Operands& o) { return bigints::gcd(o.a, o.b); }
  static void gmpOp(Operands& o) { mpz_gcd(o.result, o.za, o.zb); }
};

struct Shl {
  static constexpr const char* kName = "shl";
  static int64_t secondLimbs(int64_t) { return 1; }
  static BigInt bigintsOp(const Operands& o) { return bigints::shl(o.a, kShiftBits); }
  static void bigintsInPlace(BigInt& r, const Operands& o) {
    bigints::shiftLeft(r, o.a, kShiftBits);
  }
  static void gmpInto(mpz_t r, const Operands& o) { mpz_mul_2exp(r, o.za, kShiftBits); }
};

struct Shr {
  static constexpr const char* kName = "shr";
  static int64_t secondLimbs(int64_t) { return 1; }
  static BigInt bigintsOp(const Operands& o) { return bigints::shr(o.a, kShiftBits); }
  static void bigintsInPlace(BigInt& r, const Operands& o) {
    bigints::shiftRight(r, o.a, kShiftBits);
  }
  static void gmpInto(mpz_t r, const Operands& o) { mpz_fdiv_q_2exp(r, o.za, kShiftBits); }
};

template <typename Op>
constexpr bool kHasInPlace = requires(BigInt& r, mpz_t z, const Operands& o) {
  Op::bigintsInPlace(r, o);
  Op::gmpInto(z, o);
};

// GMP's operation into its kept result variable, whichever way the
// operation spells it.
template <typename Op>
void gmpInPlace(Operands& o) {
  if constexpr (kHasInPlace<Op>) {
    Op::gmpInto(o.result, o);
  } else {
    Op::gmpOp(o);
  }
}

template <typename Op>
int64_t firstLimbs(int64_t limbs) {
  if constexpr (requires { Op::kDividendFactor; }) {
    return Op::kDividendFactor * limbs;
  } else if constexpr (requires { Op::kDividendExtraLimbs; }) {
    return limbs + Op::kDividendExtraLimbs;
  } else {
    return limbs;
  }
}

template <typename Op>
uint64_t seedFor(int64_t limbs) {
  uint64_t seed = static_cast<uint64_t>(limbs) * 1000003;
  for (const char* c = Op::kName; *c != '\0'; ++c) seed = seed * 131 + static_cast<uint8_t>(*c);
  return seed;
}

// Heap allocations per operation, from the process-wide count: the timed
// loop itself allocates nothing, so all of them are the operation's.
class AllocationsPerOperation {
 public:
  explicit AllocationsPerOperation(benchmark::State& state)
      : state_(state), before_(benchalloc::count()) {}
  ~AllocationsPerOperation() {
    if (!benchalloc::kCounting || state_.iterations() == 0) return;
    double allocations = static_cast<double>(benchalloc::count() - before_);
    state_.counters["allocs_per_op"] = allocations / static_cast<double>(state_.iterations());
  }
  AllocationsPerOperation(const AllocationsPerOperation&) = delete;
  AllocationsPerOperation& operator=(const AllocationsPerOperation&) = delete;

 private:
  benchmark::State& state_;
  int64_t before_;
};

// Both libraries must agree on the values timed, or the pair compares
// different work.
template <typename Op>
bool resultsAgree(Operands& o) {
  gmpInPlace<Op>(o);
  std::string expected = gmpText(o.result);
  if (bigints::toString(Op::bigintsOp(o)) != expected) return false;
  if constexpr (kHasInPlace<Op>) {
    BigInt r;
    Op::bigintsInPlace(r, o);
    if (bigints::toString(r) != expected) return false;
  }
  return true;
}

template <typename Op>
void bigintsBenchmark(benchmark::State& state) {
  int64_t limbs = state.range(0);
  Operands o(firstLimbs<Op>(limbs), Op::secondLimbs(limbs), seedFor<Op>(limbs));
  if (!resultsAgree<Op>(o)) return state.SkipWithError("bigints and GMP disagree");
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    BigInt r = Op::bigintsOp(o);
    benchmark::DoNotOptimize(r);
  }
}

// The in-place form: the result variable is made and sized by one call
// before the loop, as GMP's is, and written again by every iteration.
template <typename Op>
void bigintsInPlaceBenchmark(benchmark::State& state) {
  int64_t limbs = state.range(0);
  Operands o(firstLimbs<Op>(limbs), Op::secondLimbs(limbs), seedFor<Op>(limbs));
  if (!resultsAgree<Op>(o)) return state.SkipWithError("bigints and GMP disagree");
  BigInt r;
  Op::bigintsInPlace(r, o);
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    Op::bigintsInPlace(r, o);
    benchmark::DoNotOptimize(r);
  }
}

// GMP in place into the result variable of the operands, allocated once.
template <typename Op>
void gmpInPlaceBenchmark(benchmark::State& state) {
  int64_t limbs = state.range(0);
  Operands o(firstLimbs<Op>(limbs), Op::secondLimbs(limbs), seedFor<Op>(limbs));
  if (!resultsAgree<Op>(o)) return state.SkipWithError("bigints and GMP disagree");
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    gmpInPlace<Op>(o);
    benchmark::DoNotOptimize(o.result);
  }
}

// GMP's value form: a fresh variable each iteration, as a value-returning
// wrapper's a + b makes one: mpz_init, which allocates nothing, the
// operation, which allocates the result's limbs, and mpz_clear.
template <typename Op>
void gmpValueBenchmark(benchmark::State& state) {
  int64_t limbs = state.range(0);
  Operands o(firstLimbs<Op>(limbs), Op::secondLimbs(limbs), seedFor<Op>(limbs));
  if (!resultsAgree<Op>(o)) return state.SkipWithError("bigints and GMP disagree");
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    mpz_t r;
    mpz_init(r);
    Op::gmpInto(r, o);
    benchmark::DoNotOptimize(r);
    mpz_clear(r);
  }
}

// The row beside the library's value form: GMP's value form where the
// operation has both, else GMP in place.
template <typename Op>
void gmpBenchmark(benchmark::State& state) {
  if constexpr (kHasInPlace<Op>) {
    gmpValueBenchmark<Op>(state);
  } else {
    gmpInPlaceBenchmark<Op>(state);
  }
}

// The order of two values of equal length: bigints' cmp and GMP's mpz_cmp,
// whose signs must agree.
void bigintsCompare(benchmark::State& state) {
  Operands o(state.range(0), state.range(0), seedFor<Add>(state.range(0)) + 11);
  int64_t expected = mpz_cmp(o.za, o.zb);
  if ((bigints::cmp(o.a, o.b) > 0) != (expected > 0)) {
    return state.SkipWithError("bigints and GMP disagree");
  }
  for (auto _ : state) {
    int64_t order = bigints::cmp(o.a, o.b);
    benchmark::DoNotOptimize(order);
  }
}

void gmpCompare(benchmark::State& state) {
  Operands o(state.range(0), state.range(0), seedFor<Add>(state.range(0)) + 11);
  for (auto _ : state) {
    int order = mpz_cmp(o.za, o.zb);
    benchmark::DoNotOptimize(order);
  }
}

// Decimal text: bigints returns a new string; GMP writes into a buffer sized
// once, outside the loop.
void bigintsToString(benchmark::State& state) {
  Operands o(state.range(0), 1, seedFor<Add>(state.range(0)) + 7);
  if (bigints::toString(o.a) != gmpText(o.za)) {
    return state.SkipWithError("bigints and GMP disagree");
  }
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    std::string text = bigints::toString(o.a);
    benchmark::DoNotOptimize(text);
  }
}

void gmpToString(benchmark::State& state) {
  Operands o(state.range(0), 1, seedFor<Add>(state.range(0)) + 7);
  std::vector<char> buffer(mpz_sizeinbase(o.za, 10) + 2);
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    mpz_get_str(buffer.data(), 10, o.za);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

// Text in another base, and text read back: GMP writes into a buffer and
// reads into a variable, both allocated once, outside the loop; bigints
// returns a new string or value.
std::string gmpText(const mpz_t z, int base) {
  std::string text(mpz_sizeinbase(z, base) + 2, '\0');
  mpz_get_str(text.data(), base, z);
  text.resize(std::strlen(text.c_str()));
  return text;
}

template <int kBase>
void bigintsToStringIn(benchmark::State& state) {
  Operands o(state.range(0), 1, seedFor<Add>(state.range(0)) + 7);
  if (bigints::toString(o.a, kBase) != gmpText(o.za, kBase)) {
    return state.SkipWithError("bigints and GMP disagree");
  }
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    std::string text = bigints::toString(o.a, kBase);
    benchmark::DoNotOptimize(text);
  }
}

template <int kBase>
void gmpToStringIn(benchmark::State& state) {
  Operands o(state.range(0), 1, seedFor<Add>(state.range(0)) + 7);
  std::vector<char> buffer(mpz_sizeinbase(o.za, kBase) + 2);
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    mpz_get_str(buffer.data(), kBase, o.za);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

template <int kBase>
void bigintsParse(benchmark::State& state) {
  Operands o(state.range(0), 1, seedFor<Add>(state.range(0)) + 7);
  std::string text = gmpText(o.za, kBase);
  if (!(bigints::initBigInt(text, kBase) == o.a)) {
    return state.SkipWithError("bigints and GMP disagree");
  }
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    BigInt value = bigints::initBigInt(text, kBase);
    benchmark::DoNotOptimize(value.limbs.data());
  }
}

template <int kBase>
void gmpParse(benchmark::State& state) {
  Operands o(state.range(0), 1, seedFor<Add>(state.range(0)) + 7);
  std::string text = gmpText(o.za, kBase);
  AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    mpz_set_str(o.result, text.c_str(), kBase);
    benchmark::DoNotOptimize(o.result);
    benchmark::ClobberMemory();
  }
}

// Each pair runs back to back, size by size, so that a drift of the machine's
// speed during the run hits both sides of a pair alike.
void registerPair(const std::string& operation, void (*bigintsSide)(benchmark::State&),
                  void (*gmpSide)(benchmark::State&)) {
  std::string name = "BM_" + operation;
  for (int64_t limbs : kLimbCounts) {
    benchmark::RegisterBenchmark((name + "/bigints").c_str(), bigintsSide)->Arg(limbs);
    benchmark::RegisterBenchmark((name + "/gmp").c_str(), gmpSide)->Arg(limbs);
  }
}

template <typename Op>
void registerPair() {
  registerPair(Op::kName, bigintsBenchmark<Op>, gmpBenchmark<Op>);
  if constexpr (kHasInPlace<Op>) {
    registerPair(std::string(Op::kName) + "_in_place", bigintsInPlaceBenchmark<Op>,
                 gmpInPlaceBenchmark<Op>);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerPair<Add>();
  registerPair<Sub>();
  registerPair<Mul>();
  registerPair<Sqr>();
  registerPair<Mod>();
  registerPair<RemainderOneWordQuotient>();
  registerPair<RemainderByLimb>();
  registerPair<RemainderByWord>();
  registerPair<Gcd>();
  registerPair<Shl>();
  registerPair<Shr>();
  registerPair("cmp", bigintsCompare, gmpCompare);
  registerPair("toString", bigintsToString, gmpToString);
  registerPair("toString16", bigintsToStringIn<16>, gmpToStringIn<16>);
  registerPair("parse10", bigintsParse<10>, gmpParse<10>);
  registerPair("parse16", bigintsParse<16>, gmpParse<16>);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
