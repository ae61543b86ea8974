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

namespace bigints {

namespace large {

using Limb = uint32_t;

// Thresholds, in 64-bit words of the shorter operand, from which the
// larger method takes over. Measured on the release preset's build, each
// method called directly on random balanced operands at sizes from 48 to
// 8000 words, the fastest of many runs (AMD EPYC, family 26):
// - Toom-3 against Karatsuba: equal within the noise from 48 to 96 words
//   (products) and 128 (squares), and ahead above;
// - the transform against Toom-3: ahead from about 2800 words for
//   products and 2400 for squares, behind by a third at 1000 words;
// - the transform against slices of Toom-3 and Karatsuba for a longer
//   operand of 3 and 10 times the shorter one's words: ahead from about
//   700 and 450 words of the shorter (at twice: about 1300); the
//   threshold for three times or more is set between the two.
// The test build (BIGINTS_SMALL_THRESHOLDS) lowers them so that operands
// of a few hundred limbs already take every path.
#if defined(BIGINTS_SMALL_THRESHOLDS)
constexpr std::size_t kToom3Words = 36;
constexpr std::size_t kToom3SquareWords = 36;
constexpr std::size_t kTransformWords = 100;
constexpr std::size_t kTransformSquareWords = 100;
constexpr std::size_t kTransformUnbalancedWords = 40;
#else
constexpr std::size_t kToom3Words = 96;
constexpr std::size_t kToom3SquareWords = 128;
constexpr std::size_t kTransformWords = 2800;
constexpr std::size_t kTransformSquareWords = 2400;
constexpr std::size_t kTransformUnbalancedWords = 600;
#endif
// The transform of the shorter operand serves every piece of the longer,
// so from a ratio of kUnbalancedRatio on it takes over much earlier.
constexpr std::size_t kUnbalancedRatio = 3;

// Toom-3's scratch at one level stays within scratchWords only from this
// many words on (see multiply_toom.cpp).
constexpr std::size_t kToom3MinWords = 36;
static_assert(kToom3Words >= kToom3MinWords && kToom3SquareWords >= kToom3MinWords);
// The dispatch looks above Karatsuba only from kToom3Words on.
static_assert(kTransformUnbalancedWords >= kToom3Words);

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
