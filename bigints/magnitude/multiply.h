// The dispatcher of the product of magnitudes by limbs, inline so that the
// signed forms (value/multiply.cpp) take the short paths without a call:
// operands of up to four limbs take the straight-line product of the public
// header (detail::smallProduct), of up to eight the rows on words held in
// locals, longer ones the long products of magnitude/multiply.cpp.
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

// out := x·y for operands of up to eight limbs (four words) each: the
// schoolbook rows on words held in locals. The product has at most sixteen
// limbs, which every value holds inline, so this needs no scratch and no
// allocation. Every operand word is read before out is written, so out may
// be the storage of an operand. Normalised.
[[gnu::always_inline]] inline void mediumProduct(LimbVector& out, const Limb* x, std::size_t lx,
                                                 const Limb* y, std::size_t ly) {
  static_assert(LimbVector::kInlineLimbs >= 16, "an 8-by-8-limb product is held inline");
  // The operands padded with zero words to four each, so that the rows have
  // fixed bounds and the compiler keeps the whole product in registers.
  Word a[4], b[4], r[8] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    a[i] = detail::wordAt(x, lx, i);
    b[i] = detail::wordAt(y, ly, i);
  }
#pragma GCC unroll 4
  for (std::size_t i = 0; i < 4; ++i) {
    Word carry = 0;
#pragma GCC unroll 4
    for (std::size_t j = 0; j < 4; ++j) {
      DoubleWord t = DoubleWord{a[i]} * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<Word>(t);
      carry = static_cast<Word>(t >> 64);
    }
    r[i + 4] = carry;
  }
  out.resizeForOverwrite(16);
  for (std::size_t i = 0; i < 8; ++i) kernels::storePair(out.data() + 2 * i, r[i]);
  out.resize(kernels::significantLimbsOfWords(r, 8));
}

// multiply's dispatcher by limbs. x and y have at least one limb each.
[[gnu::always_inline]] inline void multiplyBySize(LimbVector& out, Magnitude x, Magnitude y) {
  if (x.size <= 4 && y.size <= 4) {
    detail::smallProduct(out, x.limbs, x.size, y.limbs, y.size);
  } else if (x.size <= 8 && y.size <= 8) {
    mediumProduct(out, x.limbs, x.size, y.limbs, y.size);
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
