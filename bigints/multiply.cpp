// Multiplication, by the schoolbook method.
//
// The product of lb and lc limbs is sized to lb + lc limbs. The first row
// stores x·y[0]; every further row j adds x·y[j] into the limbs from j up and
// stores its carry in limb j + lb, which is still zero at that point because
// the partial product stays below 2^(32·(lb + j)). The 64-bit accumulator
// never overflows: (2^32-1) + (2^32-1) + (2^32-1)^2 = 2^64 - 1.
//
// The operand with more limbs drives the inner loop, so the number of rows,
// and of carry stages, is the smaller limb count. A zero operand gives a copy
// of `zero`, flag clear, even when the zero carries a set flag.
//
// The same rows run over 64-bit words (two limbs each, 128-bit accumulator)
// wherever both operands have two limbs or more, a quarter of the hardware
// products; operands of up to four limbs take a straight-line form of it,
// inline in the public header (detail::smallProduct), and of up to eight
// the rows on words held in locals.
// Longer operands are read and written as words in their own storage, and
// from 24 words (48 limbs) in the shorter operand on the product is split after
// Karatsuba (three half-size products instead of four), recursively; longer
// operands still go to Toom-3 and to a number-theoretic transform
// (multiply_large.h, multiply_toom.cpp, multiply_ntt.cpp). A value
// times itself takes squaring rows, which form each cross product once. The
// working words live on the stack up to 512-limb operands, so a product
// allocates only its result. The product, and so every limb of the result,
// is the same whichever way it is formed.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "bigints/arith.h"
#include "bigints/bigints.h"
#include "bigints/multiply.h"
#include "bigints/multiply_large.h"

namespace bigints {

namespace {

using arith::DoubleWord;
using arith::Word;

// ---------------------------------------------------------------------------
// Longer operands: words read and written in place
// ---------------------------------------------------------------------------
//
// From here on the operands and the product are handled as arrays of 64-bit
// words, two limbs each, read and written straight in the limb storage (an
// operand of odd length is copied once, with a zero limb on top). Sizes are
// in words. Every function writes a product of exactly xn + yn words to r,
// which must not overlap an operand or the scratch.

using arith::Limb;

inline Limb* words(Limb* p, std::size_t n) { return p + 2 * n; }
inline const Limb* words(const Limb* p, std::size_t n) { return p + 2 * n; }

// From this many words in the shorter operand on, Karatsuba's three half
// products beat the four of the schoolbook rows; below it the rows' lower
// overhead wins (measured with the micro-benchmarks). Squares have cheaper
// rows, so they split later.
constexpr std::size_t kKaratsubaWords = 24;
constexpr std::size_t kKaratsubaSquareWords = 32;

// The scratch words the recursion below may use for operands of at most n
// words. A split of n words needs 4h (h = ceil(n/2)) at its own level and
// hands its parts at most h words, an uneven product 2·yn with yn <= h; so
// 5n + 64 covers every level as long as splits start at 9 words or more.
constexpr std::size_t scratchWords(std::size_t n) { return 5 * n + 64; }
static_assert(kKaratsubaWords >= 9 && kKaratsubaSquareWords >= 9);

// r = x·y by the schoolbook rows, xn >= yn >= 1.
void multiplyRows(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn) {
  arith::storeWord(words(r, xn), arith::mulPairs(r, x, xn, arith::loadPair(y)));
  for (std::size_t j = 1; j < yn; ++j) {
    Word carry = arith::addMulPairs(words(r, j), x, xn, arith::loadPair(words(y, j)));
    arith::storeWord(words(r, xn + j), carry);
  }
}

// r = x·x by the schoolbook rows: each cross product x[i]·x[j], i < j, is
// formed once, the sum doubled, and the squares x[i]^2 added on the
// diagonal; about half the hardware products of multiplyRows.
void squareRows(Limb* r, const Limb* x, std::size_t n) {
  arith::storeWord(r, 0);
  arith::storeWord(words(r, 2 * n - 1), 0);
  if (n > 1) {
    arith::storeWord(words(r, n),
                     arith::mulPairs(words(r, 1), words(x, 1), n - 1, arith::loadPair(x)));
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    Word carry = arith::addMulPairs(words(r, 2 * i + 1), words(x, i + 1), n - 1 - i,
                                    arith::loadPair(words(x, i)));
    arith::storeWord(words(r, n + i), carry);
  }
  // Doubling shifts in the bit from the word below; the squares come in with
  // a carry of at most 1 a column pair. The square fits in 2n words, so
  // neither the last bit nor the last carry is lost.
  Word shiftedIn = 0, carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word a = arith::loadPair(words(r, 2 * i)), b = arith::loadPair(words(r, 2 * i + 1));
    Word x0 = arith::loadPair(words(x, i));
    DoubleWord square = DoubleWord{x0} * x0;
    DoubleWord low = DoubleWord{(a << 1) | shiftedIn} + static_cast<Word>(square) + carry;
    DoubleWord high = DoubleWord{(b << 1) | (a >> 63)} + static_cast<Word>(square >> 64) +
                      static_cast<Word>(low >> 64);
    shiftedIn = b >> 63;
    arith::storeWord(words(r, 2 * i), static_cast<Word>(low));
    arith::storeWord(words(r, 2 * i + 1), static_cast<Word>(high));
    carry = static_cast<Word>(high >> 64);
  }
}

// r = |a - b| over an words, b of bn <= an words taken as zero above;
// returns whether a < b.
bool absoluteDifference(Limb* r, const Limb* a, std::size_t an, const Limb* b, std::size_t bn) {
  bool below = false;
  bool above = false;
  for (std::size_t i = an; i-- > bn && !above;) above = arith::loadPair(words(a, i)) != 0;
  for (std::size_t i = bn; i-- > 0 && !above && !below;) {
    Word wa = arith::loadPair(words(a, i)), wb = arith::loadPair(words(b, i));
    above = wa > wb;
    below = wa < wb;
  }
  if (below) {  // then a is zero above bn, and so is the difference
    arith::subPairs(r, b, a, bn);
    std::fill_n(words(r, bn), 2 * (an - bn), Limb{0});
    return true;
  }
  Word borrow = arith::subWordsWithBorrow(r, a, b, bn, 0);
  for (std::size_t i = bn; i < an; ++i) arith::storeWord(words(r, i), arith::loadPair(words(a, i)));
  arith::subBorrowPairs(words(r, bn), an - bn, borrow);
  return false;
}

// r[h .. xn+yn) += z0 + z2 - sign·p, the middle term of a split at h
// words: z0 = r[0..2h), z2 = r[2h .. 2h+zn), p the product of the
// differences (2h words), subtracted when subtractP. t receives 2h words.
void addMiddleTerm(Limb* r, std::size_t h, std::size_t zn, std::size_t total, const Limb* p,
                   bool subtractP, Limb* t) {
  Word carry = arith::addWordsWithCarry(t, r, words(r, 2 * h), zn, 0);
  for (std::size_t i = zn; i < 2 * h; ++i)
    arith::storeWord(words(t, i), arith::loadPair(words(r, i)));
  carry = arith::addCarryPairs(words(t, zn), 2 * h - zn, carry);
  // The middle term is never negative, so a borrow here only eats the carry.
  if (subtractP) {
    carry -= arith::subWordsWithBorrow(t, t, p, 2 * h, 0);
  } else {
    carry += arith::addWordsWithCarry(t, t, p, 2 * h, 0);
  }
  carry += arith::addWordsWithCarry(words(r, h), words(r, h), t, 2 * h, 0);
  arith::addCarryPairs(words(r, 3 * h), total - 3 * h, carry);
}

// r = x·y for yn <= ceil(xn/2): x in slices of yn words, each product added
// in where the previous one's top half lies.
void multiplyUneven(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                    Limb* scratch) {
  multiplyLong(r, x, yn, y, yn, scratch);
  for (std::size_t i = yn; i < xn; i += yn) {
    std::size_t c = std::min(yn, xn - i);
    Limb* t = scratch;
    multiplyLong(t, y, yn, words(x, i), c, words(scratch, yn + c));
    for (std::size_t k = yn; k < yn + c; ++k) {
      arith::storeWord(words(r, i + k), arith::loadPair(words(t, k)));
    }
    Word carry = arith::addWordsWithCarry(words(r, i), words(r, i), t, yn, 0);
    arith::addCarryPairs(words(r, i + yn), c, carry);
  }
}

}  // namespace

// r = x·y, xn >= yn >= 1. Karatsuba: with x = x1·B^h + x0 and y alike,
// x·y = z2·B^2h + (z0 + z2 - (x0 - x1)(y0 - y1))·B^h + z0, three products
// of h words where the rows would take four. The differences are taken as
// magnitudes with a sign, so no part grows by a carry word.
void multiplyLong(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                  Limb* scratch) {
  if (yn < kKaratsubaWords) {
    multiplyRows(r, x, xn, y, yn);
    return;
  }
  // >>> large operands: Toom-3 or the transform (multiply_large.h)
  if (yn >= large::kToom3Words && large::multiplyAboveKaratsuba(r, x, xn, y, yn, scratch)) return;
  // <<<
  std::size_t h = (xn + 1) / 2;
  if (yn <= h) {
    multiplyUneven(r, x, xn, y, yn, scratch);
    return;
  }
  std::size_t xh = xn - h, yh = yn - h;
  Limb* dx = scratch;
  Limb* dy = words(scratch, h);
  Limb* p = words(scratch, 2 * h);
  Limb* rest = words(scratch, 4 * h);
  bool xBelow = absoluteDifference(dx, x, h, words(x, h), xh);
  bool yBelow = absoluteDifference(dy, y, h, words(y, h), yh);
  multiplyLong(p, dx, h, dy, h, rest);
  multiplyLong(r, x, h, y, h, rest);
  multiplyLong(words(r, 2 * h), words(x, h), xh, words(y, h), yh, rest);
  addMiddleTerm(r, h, xh + yh, xn + yn, p, xBelow == yBelow, scratch);
}

// r = x·x: Karatsuba's split with both operands the same, where the
// product of the differences is a square and always subtracted.
void squareLong(Limb* r, const Limb* x, std::size_t n, Limb* scratch) {
  if (n < kKaratsubaSquareWords) {
    squareRows(r, x, n);
    return;
  }
  // >>> large operands: Toom-3 or the transform (multiply_large.h)
  if (n >= large::kToom3SquareWords && large::squareAboveKaratsuba(r, x, n, scratch)) return;
  // <<<
  std::size_t h = (n + 1) / 2, xh = n - h;
  Limb* dx = scratch;
  Limb* p = words(scratch, 2 * h);
  Limb* rest = words(scratch, 4 * h);
  absoluteDifference(dx, x, h, words(x, h), xh);
  squareLong(p, dx, h, rest);
  squareLong(r, x, h, rest);
  squareLong(words(r, 2 * h), words(x, h), xh, rest);
  addMiddleTerm(r, h, 2 * xh, 2 * n, p, true, scratch);
}

namespace {

// Working storage of one product: the padded copies of odd-length
// operands and the recursion's scratch, on the stack when it fits (any
// product of operands up to 512 limbs), else in one heap block.
class ProductScratch {
 public:
  explicit ProductScratch(std::size_t limbs) {
    if (limbs > kStackLimbs) {
      heap_.reset(new Limb[limbs]);
      base_ = heap_.get();
    }
  }
  Limb* take(std::size_t limbs) {
    Limb* p = base_ + used_;
    used_ += limbs;
    return p;
  }

 private:
  static constexpr std::size_t kStackLimbs = 4096;
  Limb stack_[kStackLimbs];
  std::unique_ptr<Limb[]> heap_;
  Limb* base_ = stack_;
  std::size_t used_ = 0;
};

// The limbs of an operand as whole words: in place when their count is
// even, else copied with a zero limb on top.
const Limb* asWords(const Limb* x, std::size_t n, ProductScratch& scratch) {
  if (n % 2 == 0) return x;
  Limb* copy = scratch.take(n + 1);
  std::copy_n(x, n, copy);
  copy[n] = 0;
  return copy;
}

// out := x·y, not normalised, for operands too long for the small product; out
// must not share storage with an operand. Kept out of line, so that the
// stack block of its scratch never weighs on the frames of small products.
[[gnu::noinline]] void multiplyMagnitudes(LimbVector& out, const Limb* x, std::size_t lx,
                                          const Limb* y, std::size_t ly) {
  if (lx < ly) {
    std::swap(x, y);
    std::swap(lx, ly);
  }
  bool square = x == y && lx == ly;
  std::size_t xn = (lx + 1) / 2, yn = (ly + 1) / 2;
  std::size_t need = (lx % 2) * (lx + 1) + (square ? 0 : (ly % 2) * (ly + 1));
  if (yn >= std::min(kKaratsubaWords, kKaratsubaSquareWords)) need += 2 * scratchWords(xn);
  ProductScratch scratch(need);
  const Limb* xw = asWords(x, lx, scratch);
  const Limb* yw = square ? xw : asWords(y, ly, scratch);
  Limb* rest = scratch.take(0);
  // An odd total leaves one limb more than lx + ly, zero, for normalize.
  out.resizeForOverwrite(2 * (xn + yn));
  if (square) {
    squareLong(out.data(), xw, xn, rest);
  } else {
    multiplyLong(out.data(), xw, xn, yw, yn, rest);
  }
}

// out := x·y for operands of up to eight limbs (four words) each: the
// schoolbook rows on words held in locals. The product has at most sixteen
// limbs, which every value holds inline, so this needs no scratch and no
// allocation. Every operand word is read before out is written, so out may
// be the storage of an operand. Normalised.
void mediumProduct(LimbVector& out, const Limb* x, std::size_t lx, const Limb* y, std::size_t ly) {
  static_assert(LimbVector::kInlineLimbs >= 16, "an 8-by-8-limb product is held inline");
  // The operands padded with zero words to four each, so that the rows have
  // fixed bounds and the compiler keeps the whole product in registers.
  Word a[4], b[4], r[8] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    a[i] = arith::wordAt(x, lx, i);
    b[i] = arith::wordAt(y, ly, i);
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
  for (std::size_t i = 0; i < 8; ++i) arith::storeWord(out.data() + 2 * i, r[i]);
  out.resize(arith::significantLimbsOfWords(r, 8));
}

}  // namespace

// The word-level product for other sources' algorithms (multiply.h).
std::size_t detail::multiplyScratchWords(std::size_t xn) { return scratchWords(xn); }

void detail::multiplyWords(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                           Limb* scratch) {
  multiplyLong(r, x, xn, y, yn, scratch);
}

void unsignedMultiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  std::size_t lb = x.limbs.size(), lc = y.limbs.size();
  const uint32_t* b = x.limbs.data();
  const uint32_t* c = y.limbs.data();
  if (lb == 0 || lc == 0) {
    result.limbs = LimbVector(0);
    return;
  }
  if (lb <= 4 && lc <= 4 && lb != 0 && lc != 0) {
    detail::smallProduct(result.limbs, b, lb, c, lc);
    return;
  }
  if (lb <= 8 && lc <= 8) {
    mediumProduct(result.limbs, b, lb, c, lc);
    return;
  }
  // The other kernels read the operands while writing the result, so a
  // result that shares storage with an operand is computed aside first.
  if (&result == &x || &result == &y) {
    BigInt product;
    unsignedMultiplication(product, x, y);
    result.limbs = std::move(product.limbs);
    return;
  }
  multiplyMagnitudes(result.limbs, b, lb, c, lc);
  normalize(result);
}

void multiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  bool negative = x.negative != y.negative;
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  if (lx <= 4 && ly <= 4 && lx != 0 && ly != 0) {
    // The small product is normalised, and [0] for a zero operand.
    detail::smallProduct(result.limbs, x.limbs.data(), lx, y.limbs.data(), ly);
    result.negative = negative && !isZero(result);
    return;
  }
  if (isZero(x) || isZero(y)) {
    result = zero;
    return;
  }
  if (lx < ly) {
    unsignedMultiplication(result, y, x);
  } else {
    unsignedMultiplication(result, x, y);
  }
  // An operand with zero limbs on top passes the zero tests above; its zero
  // product still has a clear flag, as every other zero product has.
  result.negative = negative && !isZero(result);
}

}  // namespace bigints
