// GMP as the reference the tests hold the library against: conversion
// between BigInt and mpz_t, structural checks on results, readable dumps of
// values for failure messages, and a random generator of values biased
// towards the limbs and shapes where carries, borrows and digit estimates go
// wrong.
//
// The header is free of any test framework, so the differential tests, the
// fuzzer and the parse tests can all include it. Everything is inline; link
// the test with GMP.
//
// Conversions read and write the limbs directly, never through the library's
// own text or arithmetic, so a fault in the library cannot hide itself in the
// reference value it is compared with.
#ifndef BIGINTS_TESTS_GMP_ORACLE_H
#define BIGINTS_TESTS_GMP_ORACLE_H

#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bigints/bigints.h"

namespace bigints::oracle {

// ---------------------------------------------------------------------------
// Mpz: an owning mpz_t
// ---------------------------------------------------------------------------

class Mpz {
 public:
  Mpz() { mpz_init(value_); }
  explicit Mpz(long v) { mpz_init_set_si(value_, v); }
  // The value of a, read limb by limb; a zero reads as 0 whatever its flag,
  // and zero limbs on top of a non-normalised value do not matter.
  explicit Mpz(const BigInt& a) : Mpz() { assign(a); }
  // Text in GMP's own syntax; base 0 accepts "0x", "0b" and "0" prefixes and
  // ignores white space, which keeps long constants readable in tables.
  static Mpz fromText(const char* text, int base = 0) {
    Mpz result;
    if (mpz_set_str(result.value_, text, base) != 0) throw std::invalid_argument(text);
    return result;
  }
  Mpz(const Mpz& other) { mpz_init_set(value_, other.value_); }
  Mpz& operator=(const Mpz& other) {
    mpz_set(value_, other.value_);
    return *this;
  }
  Mpz(Mpz&& other) noexcept : Mpz() { mpz_swap(value_, other.value_); }
  Mpz& operator=(Mpz&& other) noexcept {
    mpz_swap(value_, other.value_);
    return *this;
  }
  ~Mpz() { mpz_clear(value_); }

  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

  void assign(const BigInt& a) {
    mpz_import(value_, a.limbs.size(), -1, sizeof(uint32_t), 0, 0, a.limbs.data());
    if (a.negative) mpz_neg(value_, value_);
  }
  // Lower-case digits, "-" for a negative value, no prefix.
  std::string str(int base = 10) const {
    char* text = mpz_get_str(nullptr, base, value_);
    std::string result(text);
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(text, result.size() + 1);
    return result;
  }

  friend bool operator==(const Mpz& a, const Mpz& b) { return mpz_cmp(a.value_, b.value_) == 0; }

 private:
  mpz_t value_;
};

// ---------------------------------------------------------------------------
// GMP arithmetic for building operands
// ---------------------------------------------------------------------------

// Tables of operands are built with these, so that making an operand never
// leans on the arithmetic under test.

inline Mpz sum(const Mpz& a, const Mpz& b) {
  Mpz r;
  mpz_add(r.get(), a.get(), b.get());
  return r;
}

inline Mpz plus(const Mpz& a, long k) { return sum(a, Mpz(k)); }

inline Mpz product(const Mpz& a, const Mpz& b) {
  Mpz r;
  mpz_mul(r.get(), a.get(), b.get());
  return r;
}

// a·2^bits; a negative count shifts right, rounding down.
inline Mpz shifted(const Mpz& a, long bits) {
  Mpz r;
  if (bits >= 0) {
    mpz_mul_2exp(r.get(), a.get(), static_cast<mp_bitcnt_t>(bits));
  } else {
    mpz_fdiv_q_2exp(r.get(), a.get(), static_cast<mp_bitcnt_t>(-bits));
  }
  return r;
}

// 2^bits.
inline Mpz twoTo(unsigned long bits) {
  Mpz r;
  mpz_setbit(r.get(), bits);
  return r;
}

// ---------------------------------------------------------------------------
// Conversions and checks
// ---------------------------------------------------------------------------

// The normalised BigInt of v: at least one limb, no zero limb on top, and a
// clear flag for zero.
inline BigInt fromMpz(mpz_srcptr v) {
  std::size_t count = (mpz_sizeinbase(v, 2) + 31) / 32;
  LimbVector limbs;
  limbs.resize(count == 0 ? 1 : count);
  std::size_t written = 0;
  mpz_export(limbs.data(), &written, -1, sizeof(uint32_t), 0, 0, v);
  return BigInt(std::move(limbs), mpz_sgn(v) < 0);
}
inline BigInt fromMpz(const Mpz& v) { return fromMpz(v.get()); }

// A BigInt from text in GMP's syntax, e.g. big("-0x1 00000000 00000005").
inline BigInt big(const char* text) { return fromMpz(Mpz::fromText(text)); }

// 2^k, built limb by limb without the library's shifts.
inline BigInt powerOfTwo(std::size_t k) {
  LimbVector limbs;
  limbs.resize(k / 32 + 1);
  limbs.data()[k / 32] = uint32_t{1} << (k % 32);
  return BigInt(std::move(limbs), false);
}

// A value with exactly these limbs and flag, normalised or not: fixtures for
// the cases where the representation itself is under test.
inline BigInt fromLimbs(std::initializer_list<uint32_t> limbs, bool negative = false) {
  LimbVector v;
  for (uint32_t w : limbs) v.push_back(w);
  return BigInt(std::move(v), negative);
}

// A value's limbs, for tables of cases.
using Limbs = std::vector<uint32_t>;

// The value of a machine integer, for tables of cases.
inline BigInt i64(int64_t v) { return initBigInt(v); }

inline std::vector<uint32_t> limbsOf(const BigInt& a) {
  return std::vector<uint32_t>(a.limbs.begin(), a.limbs.end());
}

// At least one limb, and the top limb non-zero unless the value is the
// single limb 0. The flag of a zero is not canonical and is not looked at.
inline bool isNormalised(const BigInt& a) {
  std::size_t n = a.limbs.size();
  return n == 1 || (n > 1 && a.limbs.data()[n - 1] != 0);
}

inline bool sameValue(const BigInt& a, const Mpz& v) { return Mpz(a) == v; }

// The representation exactly as stored, e.g. "-[0x00000001 0xffffffff]",
// least significant limb first; for failure messages.
inline std::string dump(const BigInt& a) {
  std::string out = a.negative ? "-[" : "[";
  char word[16];
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    std::snprintf(word, sizeof word, "%s0x%08x", i == 0 ? "" : " ", a.limbs.data()[i]);
    out += word;
  }
  return out + "]";
}

// The limbs and flag of a value, kept to show later that it was not changed.
struct Snapshot {
  explicit Snapshot(const BigInt& a) : limbs(a.limbs), negative(a.negative) {}
  bool matches(const BigInt& a) const { return a.limbs == limbs && a.negative == negative; }
  LimbVector limbs;
  bool negative;
};

// ---------------------------------------------------------------------------
// Random values
// ---------------------------------------------------------------------------

// The limbs where carries, borrows and estimates are most often wrong.
inline constexpr uint32_t kBoundaryLimbs[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

// Deterministic for a given seed. Values have 1 to maxLimbs limbs, are
// normalised, and come with either sign; zero (now and then with its flag
// set, as negation leaves it) turns up often enough to be exercised.
class ValueGenerator {
 public:
  explicit ValueGenerator(uint64_t seed, std::size_t maxLimbs = 40)
      : engine_(seed), maxLimbs_(maxLimbs) {}

  std::mt19937_64& engine() { return engine_; }
  std::size_t maxLimbs() const { return maxLimbs_; }

  // Uniform in [0, n); n > 0.
  uint64_t below(uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(engine_); }
  bool chance(unsigned oneIn) { return below(oneIn) == 0; }
  bool coin() { return chance(2); }

  // A boundary limb three times in eight, else uniform.
  uint32_t limb() {
    if (below(8) < 3) return kBoundaryLimbs[below(std::size(kBoundaryLimbs))];
    return static_cast<uint32_t>(engine_());
  }
  uint32_t nonZeroLimb() {
    uint32_t w;
    do w = limb();
    while (w == 0);
    return w;
  }

  // A limb count in 1..maxLimbs, with the short values of everyday use (up to
  // four limbs) drawn a quarter of the time.
  std::size_t limbCount() {
    std::size_t top = maxLimbs_ < 4 ? maxLimbs_ : 4;
    if (chance(4)) return 1 + below(top);
    return 1 + below(maxLimbs_);
  }

  // A non-negative value of exactly n >= 1 limbs with a non-zero top limb.
  // Most have independent limbs; some are runs of one limb value or powers
  // of two, the shapes of long carry and borrow chains.
  BigInt magnitude(std::size_t n) {
    LimbVector limbs;
    limbs.resize(n);
    uint32_t* w = limbs.data();
    switch (below(8)) {
      case 0: {  // a run: 2^(32n) - 1, or a power of 2^32, nudged at the bottom
        uint32_t fill = coin() ? 0xFFFFFFFF : 0;
        for (std::size_t i = 0; i < n; ++i) w[i] = fill;
        w[0] = coin() ? w[0] : limb();
        break;
      }
      case 1:  // a single bit
        w[below(n)] = uint32_t{1} << below(32);
        break;
      default:
        for (std::size_t i = 0; i < n; ++i) w[i] = limb();
    }
    if (w[n - 1] == 0) w[n - 1] = nonZeroLimb();
    return BigInt(std::move(limbs), false);
  }

  // A normalised value with limbCount() limbs and a random sign; zero one
  // time in 64.
  BigInt value() {
    if (chance(64)) return zeroValue();
    BigInt a = magnitude(limbCount());
    a.negative = coin();
    return a;
  }
  // A normalised non-zero value of 1..maxLimbs limbs, either sign.
  BigInt nonZeroValue() {
    BigInt a = magnitude(limbCount());
    a.negative = coin();
    return a;
  }
  // The normalised zero, its flag set one time in four.
  BigInt zeroValue() { return BigInt(LimbVector(0), chance(4)); }

  // Machine integers, with their extremes and the limb boundaries often.
  int32_t int32() {
    static constexpr int32_t kEdges[] = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MIN + 1, 2, -2};
    if (coin()) return kEdges[below(std::size(kEdges))];
    return static_cast<int32_t>(limb());
  }
  uint32_t uint32() { return limb(); }
  int64_t int64() {
    static constexpr int64_t kEdges[] = {0,
                                         1,
                                         -1,
                                         INT64_MAX,
                                         INT64_MIN,
                                         INT64_MIN + 1,
                                         INT32_MAX,
                                         INT32_MIN,
                                         int64_t{INT32_MAX} + 1,
                                         int64_t{INT32_MIN} - 1,
                                         0xFFFFFFFF,
                                         -0xFFFFFFFFll,
                                         0x100000000,
                                         -0x100000000ll};
    if (coin()) return kEdges[below(std::size(kEdges))];
    return static_cast<int64_t>((uint64_t{limb()} << 32) | limb());
  }

 private:
  std::mt19937_64 engine_;
  std::size_t maxLimbs_;
};

// The number in the environment variable name (decimal, or hex with 0x), or
// fallback when it is unset or empty: seeds and sizes of a test run.
inline uint64_t numberFromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 0);
}

// division and mod of n by d, d not zero, in all four sign combinations
// (a zero n keeps a clear flag), each against mpz_fdiv_qr, and the results
// normalised: what went wrong, one line each, or "" when nothing did.
inline std::string flooredDivisionMismatches(const BigInt& n, const BigInt& d) {
  std::string wrong;
  for (int signs = 0; signs < 4; ++signs) {
    BigInt sn = n, sd = d;
    sn.negative = (signs & 1) != 0 && !isZero(n);
    sd.negative = (signs & 2) != 0;
    Mpz wq, wr;
    mpz_fdiv_qr(wq.get(), wr.get(), Mpz(sn).get(), Mpz(sd).get());
    BigInt q, r;
    division(q, r, sn, sd);
    BigInt m = mod(sn, sd);
    std::string operands = dump(sn) + " / " + dump(sd);
    if (!sameValue(q, wq)) wrong += "quotient of " + operands + ": " + dump(q) + "\n";
    if (!sameValue(r, wr)) wrong += "remainder of " + operands + ": " + dump(r) + "\n";
    if (!isNormalised(q) || !isNormalised(r)) wrong += "not normalised: " + operands + "\n";
    if (!sameValue(m, wr)) wrong += "mod of " + operands + ": " + dump(m) + "\n";
  }
  return wrong;
}

}  // namespace bigints::oracle

#endif  // BIGINTS_TESTS_GMP_ORACLE_H
