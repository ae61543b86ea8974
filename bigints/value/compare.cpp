// Comparison of signed values. Every form returns an int64 whose sign orders its operands:
// the difference of the limb counts, else the difference of the first
// differing limbs from the top, each limb widened without sign. Callers use
// the sign only.
//
// The zero and sign tests come first, so values of different signs are
// ordered without reading their limbs. A zero orders equal to every other
// zero whatever its flag. The magnitude forms (magnitude/compare.cpp) take a
// value with more limbs to be larger.
//
// cmp's common case, two non-zero values of one sign told apart by their
// lengths or top limbs, is inline (detail/inline.h); compareValues below is
// the rest.
//
// The signed forms (cmp, ==, <) order by value even for such an operand: they
// count only the significant limbs, which for a normalised value are all of
// them, so their results are those of the magnitude forms. Costs one look at
// the top limb of each operand.
#include <algorithm>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints {

namespace {

std::size_t significantSize(const BigInt& a) {
  return kernels::significantLimbs(a.limbs.data(), a.limbs.size());
}

// isZero, also for a value of several zero limbs.
bool isZeroValue(const BigInt& a) { return significantSize(a) == 0; }

// unsignedCmp of the significant limbs.
int64_t magnitudeOrder(const BigInt& a, const BigInt& b) {
  std::size_t na = significantSize(a), nb = significantSize(b);
  if (na != nb) return static_cast<int64_t>(na) - static_cast<int64_t>(nb);
  return kernels::cmpLL(a.limbs.data(), b.limbs.data(), na);
}

// unsignedCmp(a, b) of the significant limbs, for a non-zero a.
int64_t magnitudeOrder(const BigInt& a, uint32_t b) {
  int64_t r = static_cast<int64_t>(significantSize(a)) - 1;
  if (r != 0) return r;
  return int64_t{a.limbs.data()[0]} - int64_t{b};
}

}  // namespace

int64_t unsignedCmp(const BigInt& a, const BigInt& b) noexcept {
  return magnitude::compare(magnitude::of(a), magnitude::of(b));
}

// A value of two or more limbs is larger than any limb; one without limbs
// gives -1.
int64_t unsignedCmp(const BigInt& a, uint32_t b) noexcept {
  int64_t r = static_cast<int64_t>(a.limbs.size()) - 1;
  if (r != 0) return r;
  return int64_t{a.limbs.data()[0]} - int64_t{b};
}

int64_t unsignedCmp(uint32_t a, const BigInt& b) noexcept { return -unsignedCmp(b, a); }

int64_t detail::compareValues(const BigInt& a, const BigInt& b) noexcept {
  if (isZeroValue(a)) {
    if (isZeroValue(b)) return 0;
    return b.negative ? 1 : -1;
  }
  if (a.negative) {
    if (isZeroValue(b) || !b.negative) return -1;
    return magnitudeOrder(b, a);  // the larger magnitude is the smaller value
  }
  if (isZeroValue(b) || b.negative) return 1;
  return magnitudeOrder(a, b);
}

int64_t cmp(const BigInt& a, int32_t b) noexcept {
  if (isZeroValue(a)) return -int64_t{b};
  if (a.negative) {
    if (b >= 0) return -1;
    uint32_t m = ~static_cast<uint32_t>(b) + 1;  // |b|, 2^31 for the most negative b
    return -magnitudeOrder(a, m);
  }
  if (b <= 0) return 1;
  return magnitudeOrder(a, static_cast<uint32_t>(b));
}

int64_t cmp(int32_t a, const BigInt& b) noexcept { return -cmp(b, a); }

namespace {

// The significant limbs of a 64-bit word: 0, 1 or 2.
std::size_t limbsOfWord(uint64_t m) { return m == 0 ? 0 : m >> 32 == 0 ? 1 : 2; }

// The order of |a| against m, counting a's significant limbs only: the
// difference of limb counts, else of the first differing limbs from the top.
int64_t magnitudeOrderWide(const BigInt& a, uint64_t m) {
  std::size_t na = significantSize(a), nm = limbsOfWord(m);
  if (na != nm) return static_cast<int64_t>(na) - static_cast<int64_t>(nm);
  const uint32_t* x = a.limbs.data();
  for (std::size_t i = na; i-- > 0;) {
    auto limb = static_cast<uint32_t>(m >> (32 * i));
    if (x[i] != limb) return int64_t{x[i]} - int64_t{limb};
  }
  return 0;
}

}  // namespace

// The same rows as cmp(a, int32_t), for a machine integer of any width given
// by its sign and magnitude.
int64_t detail::cmpWide(const BigInt& a, bool bNegative, uint64_t magnitude) noexcept {
  bool bZero = magnitude == 0;
  if (isZeroValue(a)) return bZero ? 0 : bNegative ? 1 : -1;
  if (a.negative) {
    if (!bNegative || bZero) return -1;
    return -magnitudeOrderWide(a, magnitude);
  }
  if (bNegative || bZero) return 1;
  return magnitudeOrderWide(a, magnitude);
}

// unsignedCmp(a, b) with a 64-bit b: limb counts first, a's counted as they
// stand and b's as its significant limbs (at least one), then the limbs.
int64_t detail::unsignedCmpWide(const BigInt& a, uint64_t b) noexcept {
  std::size_t nb = std::max<std::size_t>(limbsOfWord(b), 1);
  int64_t r = static_cast<int64_t>(a.limbs.size()) - static_cast<int64_t>(nb);
  if (r != 0) return r;
  const uint32_t* x = a.limbs.data();
  for (std::size_t i = nb; i-- > 0;) {
    auto limb = static_cast<uint32_t>(b >> (32 * i));
    if (x[i] != limb) return int64_t{x[i]} - int64_t{limb};
  }
  return 0;
}

}  // namespace bigints
