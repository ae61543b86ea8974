// Differential tests: every operation of the library against GMP on random
// values of 1 to 40 limbs, biased towards the boundary limbs, in every sign
// combination and both operand orders, with equal and opposite operands and
// the operand shapes that stress each algorithm (one-limb divisors, divisors
// that share their top limbs with the dividend, exact multiples, shared
// factors and powers of two). Every result must equal GMP's and be
// normalised, and every operand must be unchanged after the call.
//
// The environment sets the size of a run (defaults in brackets):
//   BIGINTS_DIFFERENTIAL_CASES      random cases per test [100000]
//   BIGINTS_DIFFERENTIAL_MAX_LIMBS  the largest operand in limbs [40]
//   BIGINTS_DIFFERENTIAL_SEED       the base seed [fixed]
// A failure names the case and the settings and filter that reproduce it:
// each test draws its cases from its own stream of the seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::fromMpz;
using oracle::Mpz;
using oracle::Snapshot;

constexpr uint64_t kDefaultSeed = 0x5EED'B161'2024'0001;

uint64_t caseCount() { return oracle::numberFromEnvironment("BIGINTS_DIFFERENTIAL_CASES", 100000); }
std::size_t maxLimbs() {
  return static_cast<std::size_t>(
      oracle::numberFromEnvironment("BIGINTS_DIFFERENTIAL_MAX_LIMBS", 40));
}
uint64_t baseSeed() {
  return oracle::numberFromEnvironment("BIGINTS_DIFFERENTIAL_SEED", kDefaultSeed);
}

// Each test draws from its own stream, so adding a test or changing one
// leaves the cases of the others as they were.
uint64_t streamSeed(uint64_t seed, const char* testName) {
  uint64_t h = 0xcbf29ce484222325;  // FNV-1a
  for (const char* p = testName; *p != '\0'; ++p)
    h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001b3;
  return seed ^ h;
}

int sign(int64_t v) { return (v > 0) - (v < 0); }
int sign(int v) { return (v > 0) - (v < 0); }

Mpz magnitudeOf(const Mpz& v) {
  Mpz m;
  mpz_abs(m.get(), v.get());
  return m;
}

// The operands of one call, kept as they were before it.
class Inputs {
 public:
  Inputs(std::initializer_list<const BigInt*> operands) {
    for (const BigInt* a : operands) kept_.emplace_back(a, Snapshot(*a));
  }
  bool unchanged() const {
    for (const auto& [a, before] : kept_) {
      if (!before.matches(*a)) return false;
    }
    return true;
  }
  std::string describe() const {
    std::string out;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      BigInt before(kept_[i].second.limbs, kept_[i].second.negative);
      out += "\n  operand " + std::to_string(i) + ": " + dump(before);
      if (!kept_[i].second.matches(*kept_[i].first)) out += " changed to " + dump(*kept_[i].first);
    }
    return out;
  }

 private:
  std::vector<std::pair<const BigInt*, Snapshot>> kept_;
};

class Differential : public ::testing::Test {
 protected:
  Differential()
      : seed_(baseSeed()),
        gen_(streamSeed(seed_, ::testing::UnitTest::GetInstance()->current_test_info()->name()),
             maxLimbs()) {}

  ~Differential() override {
    std::printf("[ differential ] %llu cases, %llu operations, up to %zu limbs, seed 0x%llx\n",
                static_cast<unsigned long long>(cases_),
                static_cast<unsigned long long>(operations_), gen_.maxLimbs(),
                static_cast<unsigned long long>(seed_));
  }

  // Runs body once per case until the count is reached or a case failed;
  // the first failure tells all there is to know.
  template <typename Body>
  void run(Body body) {
    uint64_t count = caseCount();
    for (index_ = 0; index_ < count && !failed_; ++index_) {
      body();
      ++cases_;
    }
  }

  // A shift of a random value by a count near multiples of 32, against the
  // reference's shift of the same meaning; defined after shiftCount.
  template <typename Shift, typename ShiftInto, typename Reference>
  void checkShift(const char* name, Shift shift, ShiftInto shiftInto, Reference reference);

  // One library result against the reference: the same value, normalised,
  // and the operands untouched.
  bool same(const char* operation, const BigInt& got, const Mpz& want, const Inputs& in) {
    ++operations_;
    if (oracle::sameValue(got, want) && oracle::isNormalised(got) && in.unchanged()) return true;
    std::string what = std::string(operation) + "\n  got:  " + dump(got) +
                       (oracle::isNormalised(got) ? "" : " (not normalised)") +
                       "\n  want: " + dump(fromMpz(want)) + " = " + want.str(16);
    return fail(what, in);
  }
  // A machine-integer result: a comparison's sign, a count, a flag.
  bool sameNumber(const char* operation, int64_t got, int64_t want, const Inputs& in) {
    ++operations_;
    if (got == want && in.unchanged()) return true;
    return fail(std::string(operation) + "\n  got:  " + std::to_string(got) +
                    "\n  want: " + std::to_string(want),
                in);
  }
  bool sameText(const char* operation, const std::string& got, const std::string& want,
                const Inputs& in) {
    ++operations_;
    if (got == want && in.unchanged()) return true;
    return fail(std::string(operation) + "\n  got:  " + got + "\n  want: " + want, in);
  }

  bool fail(const std::string& what, const Inputs& in) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    char header[200];
    std::snprintf(header, sizeof header,
                  "case %llu of BIGINTS_DIFFERENTIAL_SEED=0x%llx BIGINTS_DIFFERENTIAL_MAX_LIMBS=%zu"
                  " --gtest_filter=%s.%s\n  ",
                  static_cast<unsigned long long>(index_), static_cast<unsigned long long>(seed_),
                  gen_.maxLimbs(), test->test_suite_name(), test->name());
    ADD_FAILURE() << header << what << in.describe();
    failed_ = true;
    return false;
  }

  // ----- Operand shapes ----------------------------------------------------

  BigInt withSign(BigInt a, bool negative) {
    a.negative = negative;
    return a;
  }
  // A non-zero value of 1..limit limbs with a random sign.
  BigInt upTo(std::size_t limit) {
    return withSign(gen_.magnitude(1 + gen_.below(limit)), gen_.coin());
  }
  BigInt oneLimb() { return withSign(gen_.magnitude(1), gen_.coin()); }
  // The same limb count and top limbs as a, different limbs below; random sign.
  BigInt sharingTop(const BigInt& a) {
    std::size_t n = a.limbs.size();
    if (n < 2) return oneLimb();
    BigInt b = a;
    std::size_t keep = 1 + gen_.below(n - 1);
    for (std::size_t i = 0; i + keep < n; ++i) b.limbs.data()[i] = gen_.limb();
    b.negative = gen_.coin();
    return b;
  }
  // The pairs every binary operation meets: independent, equal, opposite,
  // sharing their top limbs, and one short operand.
  std::pair<BigInt, BigInt> pair() {
    BigInt a = gen_.value();
    switch (gen_.below(8)) {
      case 0: return {a, a};
      case 1: return {a, -a};
      case 2: return {a, sharingTop(a)};
      case 3: return {a, oneLimb()};
      default: return {a, gen_.value()};
    }
  }
  // A result variable with stale content that an in-place form must replace.
  BigInt stale() { return gen_.value(); }

  // A machine word close to the value of a one-limb a, so all three
  // comparison outcomes turn up; else a boundary-heavy word.
  uint32_t wordNear(const BigInt& a) {
    if (a.limbs.size() == 1 && gen_.coin()) {
      return a.limbs.data()[0] + static_cast<uint32_t>(gen_.below(3)) - 1;
    }
    return gen_.uint32();
  }
  int32_t int32Near(const BigInt& a) {
    if (a.limbs.size() == 1 && a.limbs.data()[0] <= 0x80000000u && gen_.coin()) {
      int64_t v = int64_t{a.limbs.data()[0]} * (a.negative ? -1 : 1) + int64_t(gen_.below(3)) - 1;
      if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
    }
    return gen_.int32();
  }

  uint64_t seed_;
  oracle::ValueGenerator gen_;
  uint64_t index_ = 0;
  uint64_t cases_ = 0;
  uint64_t operations_ = 0;
  bool failed_ = false;
};

// ---------------------------------------------------------------------------
// Addition and subtraction
// ---------------------------------------------------------------------------

TEST_F(Differential, AdditionAndSubtraction) {
  run([&] {
    auto [a, b] = pair();
    Mpz ma(a), mb(b);
    for (int order = 0; order < 2; ++order) {
      const BigInt& x = order == 0 ? a : b;
      const BigInt& y = order == 0 ? b : a;
      const Mpz& mx = order == 0 ? ma : mb;
      const Mpz& my = order == 0 ? mb : ma;
      Mpz sum, difference;
      mpz_add(sum.get(), mx.get(), my.get());
      mpz_sub(difference.get(), mx.get(), my.get());
      Inputs in{&x, &y};
      if (!same("x + y", x + y, sum, in)) return;
      if (!same("x - y", x - y, difference, in)) return;
      BigInt r = stale();
      addition(r, x, y);
      if (!same("addition(r, x, y)", r, sum, in)) return;
      r = stale();
      subtraction(r, x, y);
      if (!same("subtraction(r, x, y)", r, difference, in)) return;
    }
    Mpz twice;
    mpz_add(twice.get(), ma.get(), ma.get());
    Inputs in{&a};
    if (!same("a + a", a + a, twice, in)) return;
    BigInt self = a - a;
    same("a - a", self, Mpz(0), in) && sameNumber("(a - a).negative", self.negative, 0, in);
  });
}

TEST_F(Differential, UnsignedAdditionAndSubtraction) {
  run([&] {
    auto [a, b] = pair();
    Mpz ma = magnitudeOf(Mpz(a)), mb = magnitudeOf(Mpz(b));
    for (int order = 0; order < 2; ++order) {
      const BigInt& x = order == 0 ? a : b;
      const BigInt& y = order == 0 ? b : a;
      const Mpz& mx = order == 0 ? ma : mb;
      const Mpz& my = order == 0 ? mb : ma;
      Mpz sum, difference;
      mpz_add(sum.get(), mx.get(), my.get());
      mpz_sub(difference.get(), mx.get(), my.get());
      Inputs in{&x, &y};
      BigInt r = stale();
      unsignedAddition(r, x, y);
      if (!same("unsignedAddition(r, x, y)", r, sum, in)) return;
      r = stale();
      unsignedSubtraction(r, x, y);
      if (!same("unsignedSubtraction(r, x, y)", r, difference, in)) return;
    }
  });
}

TEST_F(Differential, UnaryMinus) {
  run([&] {
    BigInt a = gen_.value();
    Mpz want(a);
    mpz_neg(want.get(), want.get());
    Inputs in{&a};
    BigInt r = -a;
    // The flag is inverted even for zero, and the limbs are a's.
    same("-a", r, want, in) && sameNumber("(-a).negative", r.negative, !a.negative, in) &&
        sameNumber("(-a).limbs == a.limbs", r.limbs == a.limbs, 1, in);
  });
}

TEST_F(Differential, WordForms) {
  run([&] {
    BigInt a = gen_.value();
    Mpz ma(a), magnitude = magnitudeOf(ma);
    uint32_t k = wordNear(a);
    int32_t s = int32Near(a);
    Inputs in{&a};
    Mpz want;
    BigInt r = stale();
    unsignedAdditionInt(r, a, k);
    mpz_add_ui(want.get(), magnitude.get(), k);
    if (!same("unsignedAdditionInt(r, a, k)", r, want, in)) return;
    r = stale();
    unsignedSubtractionInt(r, a, k);
    mpz_sub_ui(want.get(), magnitude.get(), k);
    if (!same("unsignedSubtractionInt(r, a, k)", r, want, in)) return;
    r = stale();
    subtractionInt(r, a, s);
    mpz_sub(want.get(), ma.get(), Mpz(s).get());
    same("subtractionInt(r, a, s)", r, want, in);
  });
}

TEST_F(Differential, Dec) {
  run([&] {
    BigInt a = gen_.value();
    int64_t amount = gen_.int64();
    // Amounts equal to the value lead to the zero results of both paths.
    if (a.limbs.size() <= 2 && gen_.chance(4)) {
      Mpz ma(a);
      if (mpz_fits_slong_p(ma.get())) amount = mpz_get_si(ma.get());
    }
    Mpz want(a);
    mpz_sub(want.get(), want.get(), Mpz(amount).get());
    BigInt value = a;
    dec(value, amount);
    char what[64];
    std::snprintf(what, sizeof what, "dec(a, %lld)", static_cast<long long>(amount));
    Inputs in{&a};
    same(what, value, want, in);
  });
}

// ---------------------------------------------------------------------------
// Multiplication
// ---------------------------------------------------------------------------

TEST_F(Differential, Multiplication) {
  run([&] {
    auto [a, b] = pair();
    Mpz ma(a), mb(b), want, square;
    mpz_mul(want.get(), ma.get(), mb.get());
    mpz_mul(square.get(), ma.get(), ma.get());
    Inputs in{&a, &b};
    BigInt ab = a * b, ba = b * a;
    if (!same("a * b", ab, want, in) || !same("b * a", ba, want, in)) return;
    if (isZero(ab) && !sameNumber("(a * b).negative for a zero product", ab.negative, 0, in))
      return;
    BigInt r = stale();
    multiplication(r, a, b);
    if (!same("multiplication(r, a, b)", r, want, in)) return;
    same("a * a", a * a, square, in);
  });
}

// ---------------------------------------------------------------------------
// Comparison
// ---------------------------------------------------------------------------

TEST_F(Differential, Comparison) {
  run([&] {
    auto [a, b] = pair();
    Mpz ma(a), mb(b);
    Inputs in{&a, &b};
    int order = sign(mpz_cmp(ma.get(), mb.get()));
    if (!sameNumber("sign cmp(a, b)", sign(cmp(a, b)), order, in) ||
        !sameNumber("sign cmp(b, a)", sign(cmp(b, a)), -order, in) ||
        !sameNumber("a == b", a == b, order == 0, in) ||
        !sameNumber("b == a", b == a, order == 0, in) ||
        !sameNumber("a < b", a < b, order < 0, in) || !sameNumber("b < a", b<a, order> 0, in) ||
        !sameNumber("sign unsignedCmp(a, b)", sign(unsignedCmp(a, b)),
                    sign(mpz_cmpabs(ma.get(), mb.get())), in) ||
        !sameNumber("cmp(a, a)", cmp(a, a), 0, in)) {
      return;
    }
    int32_t s = int32Near(a);
    int vs = sign(mpz_cmp_si(ma.get(), s));
    if (!sameNumber("sign cmp(a, s)", sign(cmp(a, s)), vs, in) ||
        !sameNumber("sign cmp(s, a)", sign(cmp(s, a)), -vs, in) ||
        !sameNumber("a == s", a == s, vs == 0, in) || !sameNumber("a < s", a < s, vs < 0, in) ||
        !sameNumber("s < a", s<a, vs> 0, in)) {
      return;
    }
    uint32_t k = wordNear(a);
    int vk = sign(mpz_cmpabs_ui(ma.get(), k));
    sameNumber("sign unsignedCmp(a, k)", sign(unsignedCmp(a, k)), vk, in) &&
        sameNumber("sign unsignedCmp(k, a)", sign(unsignedCmp(k, a)), -vk, in);
  });
}

// ---------------------------------------------------------------------------
// Division
// ---------------------------------------------------------------------------

class DifferentialDivision : public Differential {
 protected:
  // A dividend and a non-zero divisor in one of the shapes of long division
  // that go wrong most often.
  std::pair<BigInt, BigInt> operands() {
    std::size_t half = gen_.maxLimbs() / 2 > 0 ? gen_.maxLimbs() / 2 : 1;
    switch (gen_.below(8)) {
      case 0: return {gen_.value(), oneLimb()};
      case 1: {  // the divisor is the top of the dividend, changed below
        BigInt n = gen_.nonZeroValue();
        std::size_t dn = 1 + gen_.below(n.limbs.size());
        BigInt d(LimbVector(), gen_.coin());
        for (std::size_t i = n.limbs.size() - dn; i < n.limbs.size(); ++i)
          d.limbs.push_back(n.limbs[i]);
        return {n, sharingTop(d)};
      }
      case 2: {  // exact multiples, and one off either side of them
        BigInt d = upTo(half), q = upTo(half);
        Mpz n;
        mpz_mul(n.get(), Mpz(d).get(), Mpz(q).get());
        if (gen_.chance(3)) mpz_add_ui(n.get(), n.get(), 1);
        if (gen_.chance(3)) mpz_sub_ui(n.get(), n.get(), 1);
        return {fromMpz(n), d};
      }
      case 3: {  // the largest remainder: n = d·q + |d| - 1
        BigInt d = upTo(half), q = upTo(half);
        Mpz n, md(d);
        mpz_mul(n.get(), md.get(), Mpz(q).get());
        mpz_add(n.get(), n.get(), magnitudeOf(md).get());
        mpz_sub_ui(n.get(), n.get(), 1);
        return {fromMpz(n), d};
      }
      case 4: {  // equal limb counts
        BigInt n = gen_.nonZeroValue();
        return {n, withSign(gen_.magnitude(n.limbs.size()), gen_.coin())};
      }
      case 5: {  // the dividend is the divisor or its negation
        BigInt d = gen_.nonZeroValue();
        return {gen_.coin() ? d : -d, d};
      }
      default: return {gen_.value(), gen_.nonZeroValue()};  // shorter dividends included
    }
  }
};

TEST_F(DifferentialDivision, FlooredDivisionAndMod) {
  run([&] {
    auto [n, d] = operands();
    Mpz mn(n), md(d), wq, wr;
    mpz_fdiv_qr(wq.get(), wr.get(), mn.get(), md.get());
    Inputs in{&n, &d};
    BigInt q = stale(), r = stale();
    division(q, r, n, d);
    if (!same("division q", q, wq, in) || !same("division r", r, wr, in)) return;
    if (isZero(r) && !sameNumber("a zero remainder's flag", r.negative, 0, in)) return;
    BigInt m = mod(n, d);
    if (!same("mod(n, d)", m, wr, in)) return;
    // Every fourth case again with an output that is an input variable.
    if (index_ % 4 != 0) return;
    BigInt n2 = n, d2 = d, other;
    switch (index_ / 4 % 4) {
      case 0:
        division(n2, other, n2, d2);
        same("division(n, r, n, d) q", n2, wq, in);
        break;
      case 1:
        division(other, n2, n2, d2);
        same("division(q, n, n, d) r", n2, wr, in);
        break;
      case 2:
        division(d2, other, n2, d2);
        same("division(d, r, n, d) q", d2, wq, in);
        break;
      case 3:
        division(other, d2, n2, d2);
        same("division(q, d, n, d) r", d2, wr, in);
        break;
    }
  });
}

TEST_F(DifferentialDivision, UnsignedDivRem) {
  run([&] {
    auto [n, d] = operands();
    Mpz mn = magnitudeOf(Mpz(n)), md = magnitudeOf(Mpz(d)), wq, wr;
    mpz_tdiv_qr(wq.get(), wr.get(), mn.get(), md.get());
    Inputs in{&n, &d};
    BigInt q = stale(), r = stale();
    unsignedDivRem(q, r, n, d);
    // The flags this form leaves have no meaning; the magnitudes do.
    if (!same("unsignedDivRem |q|", abs(q), wq, in) || !same("unsignedDivRem |r|", abs(r), wr, in))
      return;
    uint32_t word = d.limbs.data()[0];
    if (word == 0) return;
    // The one-limb form leaves the quotient's flag as it found it.
    BigInt q1 = stale();
    bool flag = q1.negative;
    uint32_t r1 = 0;
    unsignedDivRem(q1, r1, n, word);
    Mpz wq1;
    unsigned long wr1 = mpz_tdiv_q_ui(wq1.get(), mn.get(), word);
    if (!sameNumber("unsignedDivRem(q, r, n, word) q's flag", q1.negative, flag, in)) return;
    q1.negative = false;
    same("unsignedDivRem(q, r, n, word) q", q1, wq1, in) &&
        sameNumber("unsignedDivRem(q, r, n, word) r", r1, static_cast<int64_t>(wr1), in);
  });
}

// ---------------------------------------------------------------------------
// Shifts
// ---------------------------------------------------------------------------

// Counts at and around the limb boundaries, and anywhere up to past the top.
int64_t shiftCount(oracle::ValueGenerator& gen, const BigInt& a) {
  static constexpr int64_t kBoundaries[] = {0, 1, 31, 32, 33, 63, 64, 65};
  uint64_t span = 32 * a.limbs.size() + 70;
  switch (gen.below(4)) {
    case 0: return kBoundaries[gen.below(std::size(kBoundaries))];
    case 1: {  // 32·m - 1, 32·m or 32·m + 1
      int64_t count = static_cast<int64_t>(32 * gen.below(span / 32 + 1) + gen.below(3)) - 1;
      return count < 0 ? 0 : count;
    }
    default: return static_cast<int64_t>(gen.below(span));
  }
}

// The value form and the result-first form, the latter into a stale result
// whose storage may be too small or larger than the result.
template <typename Shift, typename ShiftInto, typename Reference>
void Differential::checkShift(const char* name, Shift shift, ShiftInto shiftInto,
                              Reference reference) {
  BigInt a = gen_.value();
  int64_t count = shiftCount(gen_, a);
  Mpz want;
  reference(want.get(), Mpz(a).get(), static_cast<mp_bitcnt_t>(count));
  Inputs in{&a};
  BigInt r = shift(a, count);
  char what[64];
  std::snprintf(what, sizeof what, "%s(a, %lld)", name, static_cast<long long>(count));
  if (!same(what, r, want, in)) return;
  r = stale();
  shiftInto(r, a, count);
  std::snprintf(what, sizeof what, "%s(r, a, %lld) into a stale r", name,
                static_cast<long long>(count));
  same(what, r, want, in);
}

TEST_F(Differential, ShiftLeft) {
  run([&] { checkShift("shl", shl, shiftLeft, mpz_mul_2exp); });
}

TEST_F(Differential, ShiftRight) {
  run([&] { checkShift("shr", shr, shiftRight, mpz_fdiv_q_2exp); });
}

// ---------------------------------------------------------------------------
// Greatest common divisor and trailing zeros
// ---------------------------------------------------------------------------

TEST_F(Differential, Gcd) {
  run([&] {
    std::size_t third = gen_.maxLimbs() / 3 > 0 ? gen_.maxLimbs() / 3 : 1;
    BigInt a, b;
    switch (gen_.below(6)) {
      case 0:
      case 1: {  // a shared factor with a power of two in it
        BigInt g = shl(upTo(third), static_cast<int64_t>(gen_.below(70)));
        a = g * shl(upTo(third), static_cast<int64_t>(gen_.below(40)));
        b = g * shl(upTo(third), static_cast<int64_t>(gen_.below(40)));
        break;
      }
      case 2: {  // powers of two on both sides
        a = shl(upTo(third), static_cast<int64_t>(gen_.below(200)));
        b = shl(upTo(third), static_cast<int64_t>(gen_.below(200)));
        break;
      }
      case 3: {  // one a multiple of the other
        a = upTo(third * 2);
        b = a * upTo(third);
        break;
      }
      default: std::tie(a, b) = pair();
    }
    Mpz want;
    mpz_gcd(want.get(), Mpz(a).get(), Mpz(b).get());
    Inputs in{&a, &b};
    same("gcd(a, b)", gcd(a, b), want, in) && same("gcd(b, a)", gcd(b, a), want, in);
  });
}

TEST_F(Differential, CountTrailingZeroBits) {
  run([&] {
    BigInt a =
        gen_.coin() ? gen_.value() : shl(gen_.value(), static_cast<int64_t>(gen_.below(300)));
    Inputs in{&a};
    int64_t want = isZero(a) ? 32 * static_cast<int64_t>(a.limbs.size())
                             : static_cast<int64_t>(mpz_scan1(Mpz(a).get(), 0));
    sameNumber("countTrailingZeroBits(a)", countTrailingZeroBits(a), want, in);
  });
}

// ---------------------------------------------------------------------------
// Conversion to text
// ---------------------------------------------------------------------------

TEST_F(Differential, ToStringInEveryBase) {
  run([&] {
    BigInt a = gen_.value();
    int base = 2 + static_cast<int>(index_ % 35);
    Inputs in{&a};
    char what[32];
    std::snprintf(what, sizeof what, "toString(a, %d)", base);
    sameText(what, toString(a, base), Mpz(a).str(base), in);
  });
}

}  // namespace
}  // namespace bigints
