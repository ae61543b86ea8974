// Multiplication of long operands: the methods above Karatsuba's split and
// the entry points they share with it. Internal to the library.
//
// Every function here works on magnitudes held as 64-bit words, two limbs
// each, read and written in the limb storage itself (see multiply.cpp).
// Sizes are in words; a product of xn and yn words is written as exactly
// xn + yn words to r, which must not overlap an operand or the scratch.
//
// The recursive entry points magnitude::multiplyWords and squareWords
// (internal/magnitude.h) choose the method
// by the operands' size: schoolbook rows, Karatsuba (multiply.cpp), Toom-3
// (multiply_toom.cpp) and a number-theoretic transform (multiply_ntt.cpp).
// They take scratch of scratchWords(xn) words; the Toom levels keep to the
// same bound, and the transform allocates its own working arrays.
#ifndef BIGINTS_MULTIPLY_LARGE_H
#define BIGINTS_MULTIPLY_LARGE_H

#include <cstddef>
#include <cstdint>

#include "bigints/internal/thresholds.h"

namespace bigints {

namespace large {

using Limb = uint32_t;

// The thresholds are in internal/thresholds.h; their names here are the
// ones the methods and the tests use.
using thresholds::kToom3MinWords;
using thresholds::kToom3SquareWords;
using thresholds::kToom3Words;
using thresholds::kTransformSquareWords;
using thresholds::kTransformUnbalancedWords;
using thresholds::kTransformWords;
using thresholds::kUnbalancedRatio;

// r = x·y by the method above Karatsuba that fits the operands, or false
// when none does and the caller's own split is the one to take.
bool multiplyAboveKaratsuba(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                            Limb* scratch);
bool squareAboveKaratsuba(Limb* r, const Limb* x, std::size_t n, Limb* scratch);

// Toom-3: x and y in three parts of k = ceil(xn/3) words each, requires
// yn > 2k, so that y's top part is not empty.
void multiplyToom3(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                   Limb* scratch);
void squareToom3(Limb* r, const Limb* x, std::size_t n, Limb* scratch);

// The transform: any xn >= yn >= 1; allocates its working arrays.
void multiplyTransform(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn);
void squareTransform(Limb* r, const Limb* x, std::size_t n);

}  // namespace large

}  // namespace bigints

#endif  // BIGINTS_MULTIPLY_LARGE_H
