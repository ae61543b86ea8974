// Comparison. Every form returns an int64 whose sign orders its operands:
// the difference of the limb counts, else the difference of the first
// differing limbs from the top, each limb widened without sign. Callers use
// the sign only.
//
// The zero and sign tests come first, so values of different signs are
// ordered without reading their limbs. A zero orders equal to every other
// zero whatever its flag. The magnitude forms take a value with more limbs to
// be larger, which holds for normalised operands.
#include "bigints/arith.h"
#include "bigints/bigints.h"

namespace bigints {

int64_t unsignedCmp(const BigInt& a, const BigInt& b) noexcept {
  int64_t r = static_cast<int64_t>(a.limbs.size()) - static_cast<int64_t>(b.limbs.size());
  if (r != 0) return r;
  return arith::cmpN(a.limbs.data(), b.limbs.data(), a.limbs.size());
}

// A value of two or more limbs is larger than any word; one without limbs
// gives -1.
int64_t unsignedCmp(const BigInt& a, uint32_t b) noexcept {
  int64_t r = static_cast<int64_t>(a.limbs.size()) - 1;
  if (r != 0) return r;
  return int64_t{a.limbs.data()[0]} - int64_t{b};
}

int64_t unsignedCmp(uint32_t a, const BigInt& b) noexcept { return -unsignedCmp(b, a); }

int64_t cmp(const BigInt& a, const BigInt& b) noexcept {
  if (isZero(a)) {
    if (isZero(b)) return 0;
    return b.negative ? 1 : -1;
  }
  if (a.negative) {
    if (isZero(b) || !b.negative) return -1;
    return unsignedCmp(b, a);  // the larger magnitude is the smaller value
  }
  if (isZero(b) || b.negative) return 1;
  return unsignedCmp(a, b);
}

int64_t cmp(const BigInt& a, int32_t b) noexcept {
  if (isZero(a)) return -int64_t{b};
  if (a.negative) {
    if (b >= 0) return -1;
    uint32_t m = ~static_cast<uint32_t>(b) + 1;  // |b|, 2^31 for the most negative b
    return unsignedCmp(m, a);
  }
  if (b <= 0) return 1;
  return unsignedCmp(a, static_cast<uint32_t>(b));
}

int64_t cmp(int32_t a, const BigInt& b) noexcept { return -cmp(b, a); }

}  // namespace bigints
