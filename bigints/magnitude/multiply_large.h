// Multiplication of long operands: the methods above Karatsuba's split and
// the entry points they share with it. Internal to the library.
//
// Every function here works on magnitudes held as 64-bit words, two limbs
// each, read and written in the limb storage itself (see multiply.cpp).
// Sizes are in words; a product of xn and yn words is written as exactly
// xn + yn words to r, which must not overlap an operand or the scratch.
//
// The recursive entry points magnitude::multiplyWords and squareWords
// (magnitude/magnitude.h) choose the method
// by the operands' size: schoolbook rows, Karatsuba (multiply.cpp), Toom-3
// (multiply_toom.cpp) and a number-theoretic transform (multiply_ntt.cpp).
// They take scratch of scratchWords(xn) words; the Toom levels keep to the
// same bound, and the transform allocates its own working arrays.
#ifndef BIGINTS_MAGNITUDE_MULTIPLY_LARGE_H
#define BIGINTS_MAGNITUDE_MULTIPLY_LARGE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

using Limb = uint32_t;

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
// Toom-3 by 2: x in three parts of k = ceil(xn/3) words and y in two,
// requires k < yn <= 2k and k >= 6.
void multiplyToom32(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                    Limb* scratch);
// The same with the level's five products as tasks, at any size: the
// calibration's entry; the two above take it from kParallelToom3Words on.
void multiplyToom3InTasks(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                          Limb* scratch);
void squareToom3InTasks(Limb* r, const Limb* x, std::size_t n, Limb* scratch);

// The sizes, in words, from which the products take the transform on this
// processor: kTransformWords and its neighbours where the transform has its
// vector passes, the kScalar ones elsewhere (magnitude/thresholds.h).
struct TransformThresholds {
  std::size_t words, squareWords, unbalancedWords;
};
const TransformThresholds& transformThresholds();

// The transform: any xn >= yn >= 1; allocates its working arrays.
void multiplyTransform(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn);
void squareTransform(Limb* r, const Limb* x, std::size_t n);

// Products modulo B^N - 1 (B = 2^64) by the transform, for one N: a cyclic
// convolution whose coefficients tile the N words exactly, so that the
// wrap-around of the convolution is the reduction modulo B^N - 1 and no
// zero padding is transformed. A product known by other means to lie in a
// range of fewer than B^N - 1 values is recovered from it at the cost of a
// transform for N words instead of one for the whole product.
//
// One operand's transform can be kept, for several products by it.
class WrapProduct {
 public:
  // Products modulo B^N - 1 for the N >= leastWords, leastWords >= 1, of
  // the cheapest transform.
  explicit WrapProduct(std::size_t leastWords);

  // N.
  std::size_t words() const { return words_; }
  // The work of one transform of the product: primes times length times
  // layers, a measure to compare plans by.
  double transformWork() const;

  // r[0..N) = a value in [0, B^N) congruent to x·y modulo B^N - 1: x·y
  // itself when it is below B^N. xn, yn <= N; r must not overlap x or y.
  void multiply(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn) const;

  // Keeps the transform of y[0..yn), yn <= N, for multiplyByPrepared.
  void prepare(const Limb* y, std::size_t yn);
  // multiply(r, x, xn, y, yn) for the y of the last prepare.
  void multiplyByPrepared(Limb* r, const Limb* x, std::size_t xn) const;

 private:
  void product(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn) const;

  int primes_ = 0;
  int k_ = 0;
  int bits_ = 0;
  std::size_t words_ = 0;
  std::unique_ptr<uint64_t[]> prepared_;  // primes_ transforms of 2^k_ words each
};

// r[0..n) += x[0..xn) modulo B^n - 1, any xn: the words of x from n on are
// added in again from the bottom, and so is every carry out of the top.
void addWrapped(Limb* r, std::size_t n, const Limb* x, std::size_t xn);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_MULTIPLY_LARGE_H
