// Multiplication of magnitudes, by the schoolbook method and Karatsuba's.
//
// The product of lx and ly limbs is sized to lx + ly limbs. The first row
// stores x·y[0]; every further row j adds x·y[j] into the limbs from j up and
// stores its carry in limb j + lx, which is still zero at that point because
// the partial product stays below 2^(32·(lx + j)). The accumulator never
// overflows: (B-1) + (B-1) + (B-1)^2 = B^2 - 1 for a word base B.
//
// The operand with more limbs drives the inner loop, so the number of rows,
// and of carry stages, is the smaller limb count.
//
// The same rows run over 64-bit words (two limbs each, 128-bit accumulator)
// wherever both operands have two limbs or more, a quarter of the hardware
// products; operands of up to four limbs take a straight-line form of it,
// inline in the public header (detail::smallProduct), and of up to eight
// the four-word product and square kernels on words held in locals.
// Longer operands are read and written as words in their own storage (an
// operand of odd length up to 64 limbs, whose product is rows alone, padded
// in locals; a longer one in the scratch block), and
// from kKaratsubaWords words in the shorter operand on (magnitude/
// thresholds.h) the product is split after Karatsuba (three half-size
// products instead of four), recursively; longer operands go to Toom-3 and
// to a number-theoretic transform (multiply_large.h, multiply_toom.cpp,
// multiply_ntt.cpp). A value times itself takes
// squaring rows, which form each cross product once. The working words live
// in one scratch block, on the stack for the common sizes, so a product
// allocates only its result. The product, and so every limb of the result,
// is the same whichever way it is formed.
//
// The dispatchers: multiply (by limbs: small, medium, long) and, for the
// long products, multiplyWords and squareWords (by words: rows, an uneven
// product in slices, Toom-3 by 2 for a shorter operand of half to two
// thirds the longer's words, Karatsuba), from which Toom-3 and the
// transform are reached.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/scratch.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints {

namespace {

using kernels::DoubleWord;
using kernels::Word;
using magnitude::kKaratsubaSquareWords;
using magnitude::kKaratsubaWords;
using magnitude::Magnitude;

// ---------------------------------------------------------------------------
// Longer operands: words read and written in place
// ---------------------------------------------------------------------------
//
// From here on the operands and the product are handled as arrays of 64-bit
// words, two limbs each, read and written straight in the limb storage (an
// operand of odd length is copied once, with a zero limb on top). Sizes are
// in words. Every function writes a product of exactly xn + yn words to r,
// which must not overlap an operand or the scratch.

using kernels::Limb;

inline Limb* words(Limb* p, std::size_t n) { return p + 2 * n; }
inline const Limb* words(const Limb* p, std::size_t n) { return p + 2 * n; }

// The scratch bound of magnitude::scratchWords: a split of n words needs 4h
// (h = ceil(n/2)) at its own level and hands its parts at most h words, an
// uneven product 2·yn with yn <= h; so 5n + 64 covers every level as long as
// splits start at 9 words or more.
static_assert(kKaratsubaWords >= 9 && kKaratsubaSquareWords >= 9);
static_assert(magnitude::kToom32Words >= 12);

}  // namespace

// r = x·y by the schoolbook rows, xn >= yn >= 1.
void magnitude::multiplyRows(Limb* r, const Limb* x, std::size_t xn, const Limb* y,
                             std::size_t yn) {
  kernels::storePair(words(r, xn), kernels::mulAddVWW(r, x, xn, kernels::loadPair(y), 0));
  for (std::size_t j = 1; j < yn; ++j) {
    Word carry = kernels::addMulVVW(words(r, j), x, xn, kernels::loadPair(words(y, j)));
    kernels::storePair(words(r, xn + j), carry);
  }
}

// r = x·x by the schoolbook rows: each cross product x[i]·x[j], i < j, is
// formed once, the sum doubled, and the squares x[i]^2 added on the
// diagonal; about half the hardware products of multiplyRows.
void magnitude::squareRows(Limb* r, const Limb* x, std::size_t n) {
  kernels::storePair(r, 0);
  kernels::storePair(words(r, 2 * n - 1), 0);
  if (n > 1) {
    kernels::storePair(
        words(r, n), kernels::mulAddVWW(words(r, 1), words(x, 1), n - 1, kernels::loadPair(x), 0));
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    Word carry = kernels::addMulVVW(words(r, 2 * i + 1), words(x, i + 1), n - 1 - i,
                                    kernels::loadPair(words(x, i)));
    kernels::storePair(words(r, n + i), carry);
  }
  // The square fits in 2n words, so nothing is carried out of the top.
  kernels::doubleAddSquaresVV(r, x, n);
}

namespace {

// r = |a - b| over an words, b of bn <= an words taken as zero above;
// returns whether a < b.
bool absoluteDifference(Limb* r, const Limb* a, std::size_t an, const Limb* b, std::size_t bn) {
  bool below = false;
  bool above = false;
  for (std::size_t i = an; i-- > bn && !above;) above = kernels::loadPair(words(a, i)) != 0;
  for (std::size_t i = bn; i-- > 0 && !above && !below;) {
    Word wa = kernels::loadPair(words(a, i)), wb = kernels::loadPair(words(b, i));
    above = wa > wb;
    below = wa < wb;
  }
  if (below) {  // then a is zero above bn, and so is the difference
    kernels::subVV(r, b, a, bn, 0);
    std::fill_n(words(r, bn), 2 * (an - bn), Limb{0});
    return true;
  }
  Word borrow = kernels::subVV(r, a, b, bn, 0);
  for (std::size_t i = bn; i < an; ++i)
    kernels::storePair(words(r, i), kernels::loadPair(words(a, i)));
  kernels::subVW(words(r, bn), words(r, bn), an - bn, borrow);
  return false;
}

// r[h .. xn+yn) += z0 + z2 - sign·p, the middle term of a split at h
// words: z0 = r[0..2h), z2 = r[2h .. 2h+zn), p the product of the
// differences (2h words), subtracted when subtractP. t receives 2h words.
void addMiddleTerm(Limb* r, std::size_t h, std::size_t zn, std::size_t total, const Limb* p,
                   bool subtractP, Limb* t) {
  Word carry = kernels::addVV(t, r, words(r, 2 * h), zn, 0);
  for (std::size_t i = zn; i < 2 * h; ++i)
    kernels::storePair(words(t, i), kernels::loadPair(words(r, i)));
  carry = kernels::addVW(words(t, zn), words(t, zn), 2 * h - zn, carry);
  // The middle term is never negative, so a borrow here only eats the carry.
  if (subtractP) {
    carry -= kernels::subVV(t, t, p, 2 * h, 0);
  } else {
    carry += kernels::addVV(t, t, p, 2 * h, 0);
  }
  carry += kernels::addVV(words(r, h), words(r, h), t, 2 * h, 0);
  kernels::addVW(words(r, 3 * h), words(r, 3 * h), total - 3 * h, carry);
}

// multiplyUneven as tasks: x cut into parts of whole slices, each part's
// product made by a task in memory of its own, its low words put in r
// (the parts' low words tile r[0..xn)) and its top yn words kept, to be
// added in, in order, once every part is done.
void multiplyUnevenInTasks(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn) {
  std::size_t slices = (xn + yn - 1) / yn;
  std::size_t parts = std::min<std::size_t>(slices, 4 * std::size_t{magnitude::tasks::threads()});
  std::size_t partWords = (slices + parts - 1) / parts * yn;
  parts = (xn + partWords - 1) / partWords;
  auto tops = std::make_unique_for_overwrite<Limb[]>(2 * yn * parts);
  magnitude::tasks::forEach(parts, [&](std::size_t part) {
    std::size_t from = part * partWords, length = std::min(partWords, xn - from);
    std::size_t longer = std::max(length, yn);
    auto block =
        std::make_unique_for_overwrite<Limb[]>(2 * (length + yn + magnitude::scratchWords(longer)));
    Limb* t = block.get();
    Limb* scratch = words(t, length + yn);
    if (length >= yn) {
      magnitude::multiplyWords(t, words(x, from), length, y, yn, scratch);
    } else {
      magnitude::multiplyWords(t, y, yn, words(x, from), length, scratch);
    }
    std::copy_n(t, 2 * length, words(r, from));
    std::copy_n(words(t, length), 2 * yn, tops.get() + 2 * yn * part);
  });
  std::fill_n(words(r, xn), 2 * yn, Limb{0});
  for (std::size_t part = 0; part < parts; ++part) {
    std::size_t top = std::min(xn, (part + 1) * partWords);  // where the part's top words go
    Word carry = kernels::addVV(words(r, top), words(r, top), tops.get() + 2 * yn * part, yn, 0);
    kernels::addVW(words(r, top + yn), words(r, top + yn), xn - top, carry);
  }
}

// r = x·y for yn <= ceil(xn/2): x in slices of yn words, each product added
// in where the previous one's top half lies. From kParallelSlicesWords
// words of product on, in tasks.
void multiplyUneven(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                    Limb* scratch) {
  if (magnitude::tasks::worthCutting(xn + yn, magnitude::kParallelSlicesWords)) {
    multiplyUnevenInTasks(r, x, xn, y, yn);
    return;
  }
  magnitude::multiplyWords(r, x, yn, y, yn, scratch);
  for (std::size_t i = yn; i < xn; i += yn) {
    std::size_t c = std::min(yn, xn - i);
    Limb* t = scratch;
    magnitude::multiplyWords(t, y, yn, words(x, i), c, words(scratch, yn + c));
    for (std::size_t k = yn; k < yn + c; ++k) {
      kernels::storePair(words(r, i + k), kernels::loadPair(words(t, k)));
    }
    Word carry = kernels::addVV(words(r, i), words(r, i), t, yn, 0);
    kernels::addVW(words(r, i + yn), words(r, i + yn), c, carry);
  }
}

}  // namespace

// Karatsuba: with x = x1·B^h + x0 and y alike, x·y = z2·B^2h + (z0 + z2 -
// (x0 - x1)(y0 - y1))·B^h + z0, three products of h words where the rows
// would take four. The differences are taken as magnitudes with a sign, so
// no part grows by a carry word.
void magnitude::karatsuba(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                          Limb* scratch) {
  std::size_t h = (xn + 1) / 2;
  std::size_t xh = xn - h, yh = yn - h;
  Limb* dx = scratch;
  Limb* dy = words(scratch, h);
  Limb* p = words(scratch, 2 * h);
  Limb* rest = words(scratch, 4 * h);
  bool xBelow = absoluteDifference(dx, x, h, words(x, h), xh);
  bool yBelow = absoluteDifference(dy, y, h, words(y, h), yh);
  multiplyWords(p, dx, h, dy, h, rest);
  multiplyWords(r, x, h, y, h, rest);
  multiplyWords(words(r, 2 * h), words(x, h), xh, words(y, h), yh, rest);
  addMiddleTerm(r, h, xh + yh, xn + yn, p, xBelow == yBelow, scratch);
}

// Karatsuba's split with both operands the same, where the product of the
// differences is a square and always subtracted.
void magnitude::karatsubaSquare(Limb* r, const Limb* x, std::size_t n, Limb* scratch) {
  std::size_t h = (n + 1) / 2, xh = n - h;
  Limb* dx = scratch;
  Limb* p = words(scratch, 2 * h);
  Limb* rest = words(scratch, 4 * h);
  absoluteDifference(dx, x, h, words(x, h), xh);
  squareWords(p, dx, h, rest);
  squareWords(r, x, h, rest);
  squareWords(words(r, 2 * h), words(x, h), xh, rest);
  addMiddleTerm(r, h, 2 * xh, 2 * n, p, true, scratch);
}

// The dispatchers of the long products by size, in words. A method for
// larger operands goes before the Karatsuba split, with its threshold in
// magnitude/thresholds.h.
void magnitude::multiplyWords(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                              Limb* scratch) {
  if (yn < kKaratsubaWords) {
    multiplyRows(r, x, xn, y, yn);
    return;
  }
  // Toom-3 or the transform (multiply_large.h), where they fit the operands.
  if (yn >= magnitude::kToom3Words && multiplyAboveKaratsuba(r, x, xn, y, yn, scratch)) return;
  if (yn <= (xn + 1) / 2) {
    multiplyUneven(r, x, xn, y, yn, scratch);
  } else if (yn >= magnitude::kToom32Words && yn <= 2 * ((xn + 2) / 3)) {
    multiplyToom32(r, x, xn, y, yn, scratch);
  } else {
    karatsuba(r, x, xn, y, yn, scratch);
  }
}

void magnitude::squareWords(Limb* r, const Limb* x, std::size_t n, Limb* scratch) {
  if (n < kKaratsubaSquareWords) {
    squareRows(r, x, n);
    return;
  }
  // Toom-3 or the transform (multiply_large.h), where they fit the operand.
  if (n >= magnitude::kToom3SquareWords && squareAboveKaratsuba(r, x, n, scratch)) return;
  karatsubaSquare(r, x, n, scratch);
}

namespace {

// Working storage of one product: the padded copies of odd-length
// operands and the recursion's scratch.
using ProductScratch = magnitude::Scratch<magnitude::kProductStackLimbs>;

// The limbs of an operand as whole words: in place when their count is
// even, else copied with a zero limb on top.
const Limb* asWords(const Limb* x, std::size_t n, ProductScratch& scratch) {
  if (n % 2 == 0) return x;
  Limb* copy = scratch.take(n + 1);
  std::copy_n(x, n, copy);
  copy[n] = 0;
  return copy;
}

}  // namespace

namespace {

// The longest operand, in limbs, whose product by the rows pads its
// operands in locals instead of scratch.
constexpr std::size_t kShortProductLimbs = 64;

// multiplyLong's work; multiplyLong below makes out a valid value again
// when it throws.
[[gnu::always_inline]] inline void multiplyLongUnguarded(LimbVector& out, const Limb* x,
                                                         std::size_t lx, const Limb* y,
                                                         std::size_t ly) {
  if (lx < ly) {
    std::swap(x, y);
    std::swap(lx, ly);
  }
  bool square = x == y && lx == ly;
  std::size_t xn = (lx + 1) / 2, yn = (ly + 1) / 2;
  if (lx <= kShortProductLimbs && (square ? xn < kKaratsubaSquareWords : yn < kKaratsubaWords)) {
    // The rows alone: odd operands padded in locals, no scratch.
    Limb xPadded[kShortProductLimbs], yPadded[kShortProductLimbs];
    const Limb* xw = x;
    const Limb* yw = y;
    if (lx % 2 != 0) xw = (kernels::copyToWords(xPadded, x, lx), xPadded);
    if (square) {
      yw = xw;
    } else if (ly % 2 != 0) {
      yw = (kernels::copyToWords(yPadded, y, ly), yPadded);
    }
    out.resizeForOverwrite(2 * (xn + yn));
    if (square) {
      magnitude::squareRows(out.data(), xw, xn);
    } else {
      magnitude::multiplyRows(out.data(), xw, xn, yw, yn);
    }
    return;
  }
  std::size_t need = (lx % 2) * (lx + 1) + (square ? 0 : (ly % 2) * (ly + 1));
  if (yn >= std::min(kKaratsubaWords, kKaratsubaSquareWords)) {
    need += 2 * magnitude::scratchWords(xn);
  }
  ProductScratch scratch(need);
  const Limb* xw = asWords(x, lx, scratch);
  const Limb* yw = square ? xw : asWords(y, ly, scratch);
  Limb* rest = scratch.take(0);
  // An odd total leaves one limb more than lx + ly, zero, for normalize.
  out.resizeForOverwrite(2 * (xn + yn));
  if (square) {
    magnitude::squareWords(out.data(), xw, xn, rest);
  } else {
    magnitude::multiplyWords(out.data(), xw, xn, yw, yn, rest);
  }
}
}  // namespace

// Kept out of line, so that the stack block of its scratch never weighs on
// the frames of small products. A product that throws (an allocation of a
// long method failed) leaves out zero instead of half written.
[[gnu::noinline]] void magnitude::multiplyLong(LimbVector& out, const Limb* x, std::size_t lx,
                                               const Limb* y, std::size_t ly) {
  try {
    multiplyLongUnguarded(out, x, lx, y, ly);
  } catch (...) {
    setZero(out);  // written in part: a valid value again
    throw;
  }
}

// One multiply-add row over x's words and one product for an odd top limb.
// In x's own storage the row reads each word before it writes it.
[[gnu::noinline]] void magnitude::productByLimb(LimbVector& out, const Limb* x, std::size_t n,
                                                Limb k) {
  if (out.data() == x) {
    out.reserve(n + 1);  // may move the limbs; x follows them
    x = out.data();
  }
  out.resizeForOverwrite(n + 1);
  Limb* z = out.data();
  Word carry = kernels::mulAddVWW(z, x, n / 2, k, 0);
  if (n % 2 != 0) {
    carry += Word{x[n - 1]} * k;  // below 2^64: carry < k
    z[n - 1] = detail::lowLimb(carry);
    carry = detail::highLimb(carry);
  }
  z[n] = detail::lowLimb(carry);
  normalize(out);
}

void magnitude::multiply(LimbVector& out, Magnitude x, Magnitude y) { multiplyBySize(out, x, y); }

}  // namespace bigints
