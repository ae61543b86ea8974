// Internal: small helpers the number theory sources of the face share, on
// values read as sign and magnitude.
#ifndef BIGINTS_FACE_VALUES_H
#define BIGINTS_FACE_VALUES_H

#include <cstdint>
#include <utility>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"

namespace bigints::face {

// Below zero: the flag set on a value that is not zero.
inline bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

// |a|, normalised, with a clear flag.
inline BigInt magnitudeOf(const BigInt& a) {
  BigInt m = abs(a);
  normalize(m);
  return m;
}

// x with the flag set when negative and x is not zero; zeros get a clear
// flag.
inline BigInt withSign(BigInt x, bool negative) {
  x.negative = negative && !isZero(x);
  return x;
}

// The value of a word.
inline BigInt fromWord(uint64_t w) {
  BigInt x(LimbVector(static_cast<uint32_t>(w), static_cast<uint32_t>(w >> 32)), false);
  normalize(x);
  return x;
}

// |x| mod 2^64.
inline uint64_t lowWord(const BigInt& x) {
  uint64_t w = x.limbs.data()[0];
  if (x.limbs.size() > 1) w |= uint64_t{x.limbs.data()[1]} << 32;
  return w;
}

// |a| mod d for a limb d > 0, a word at a time by d's reciprocal.
inline uint32_t remainderByLimb(const BigInt& a, uint32_t d) {
  return kernels::divLW(nullptr, a.limbs.data(), a.limbs.size(), d);
}

}  // namespace bigints::face

#endif  // BIGINTS_FACE_VALUES_H
