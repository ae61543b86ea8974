// The dispatcher of the product of magnitudes by limbs, inline so that the
// signed forms (value/multiply.cpp) take the short paths without a call:
// operands of up to four limbs take the straight-line product of the public
// header (detail::smallProduct), of up to eight the four-word product
// kernel on words held in locals, products by one limb a multiply-add row,
// longer ones the long products of magnitude/multiply.cpp.
#ifndef BIGINTS_MAGNITUDE_MULTIPLY_H
#define BIGINTS_MAGNITUDE_MULTIPLY_H

#include <cstddef>
#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

// out := x·y, not normalised, for operands too long for the small product;
// out must not share storage with an operand.
void multiplyLong(LimbVector& out, const Limb* x, std::size_t lx, const Limb* y, std::size_t ly);

// out := x·k for x of n >= 1 limbs, normalised. out may be x's storage,
// then all of out's limbs, which grows in place keeping them; nothing is
// written before it is large enough, so a failed allocation leaves x as it
// was.
void productByLimb(LimbVector& out, const Limb* x, std::size_t n, Limb k);

// out := x·y for operands of up to eight limbs (four words) each: the
// four-word product kernel on words held in locals. The product has at most sixteen
// limbs, which every value holds inline, so this needs no scratch and no
// allocation. Every operand word is read before out is written, so out may
// be the storage of an operand. Normalised.
[[gnu::always_inline]] inline void mediumProduct(LimbVector& out, const Limb* x, std::size_t lx,
                                                 const Limb* y, std::size_t ly) {
  static_assert(LimbVector::kInlineLimbs >= 16, "an 8-by-8-limb product is held inline");
  // The operands padded with zero words to four each, so that the kernel
  // has fixed bounds.
  Word a[4], b[4], r[8];
  for (std::size_t i = 0; i < 4; ++i) {
    a[i] = detail::wordAt(x, lx, i);
    b[i] = detail::wordAt(y, ly, i);
  }
  kernels::mulFourWords(r, a, b);
  out.resizeForOverwrite(16);
  for (std::size_t i = 0; i < 8; ++i) kernels::storePair(out.data() + 2 * i, r[i]);
  out.resize(kernels::significantLimbsOfWords(r, 8));
}

// out := x·x for x of up to eight limbs, as mediumProduct.
[[gnu::always_inline]] inline void mediumSquare(LimbVector& out, const Limb* x, std::size_t lx) {
  Word a[4], r[8];
  for (std::size_t i = 0; i < 4; ++i) a[i] = detail::wordAt(x, lx, i);
  kernels::squareFourWords(r, a);
  out.resizeForOverwrite(16);
  for (std::size_t i = 0; i < 8; ++i) kernels::storePair(out.data() + 2 * i, r[i]);
  out.resize(kernels::significantLimbsOfWords(r, 8));
}

// multiply's dispatcher by limbs. x and y have at least one limb each.
[[gnu::always_inline]] inline void multiplyBySize(LimbVector& out, Magnitude x, Magnitude y) {
  if (x.size <= 4 && y.size <= 4) {
    detail::smallProduct(out, x.limbs, x.size, y.limbs, y.size);
  } else if (x.size <= 8 && y.size <= 8) {
    if (x.limbs == y.limbs && x.size == y.size) {
      mediumSquare(out, x.limbs, x.size);
    } else {
      mediumProduct(out, x.limbs, x.size, y.limbs, y.size);
    }
  } else if (y.size == 1 || x.size == 1) {
    // A product by one limb, in the result's storage even when that is the
    // other operand's.
    bool yShort = y.size == 1;
    Limb k = yShort ? y.limbs[0] : x.limbs[0];
    Magnitude longer = yShort ? x : y;
    productByLimb(out, longer.limbs, longer.size, k);
  } else if (out.data() == x.limbs || out.data() == y.limbs) {
    // The long products read the operands while writing the result, so a
    // result that shares storage with an operand is computed aside first.
    LimbVector product;
    multiplyLong(product, x.limbs, x.size, y.limbs, y.size);
    normalize(product);
    out = std::move(product);
  } else {
    multiplyLong(out, x.limbs, x.size, y.limbs, y.size);
    normalize(out);
  }
}

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_MULTIPLY_H
