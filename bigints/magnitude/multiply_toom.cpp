// Toom-3 multiplication and squaring, Toom-3 by 2 for uneven operands, and
// the choice of method above Karatsuba's split.
//
// x and y are cut into three parts of k words, x = x2·B^2 + x1·B + x0 with
// B = 2^(64k), and read as polynomials in B. Their product, a polynomial
// of degree four, is fixed by its values at five points; with the points
// 0, 1, -1, 2 and infinity, five products of k or k + 1 words take the
// place of the nine of the schoolbook rows on parts:
//
//   v0 = x0·y0, v1 = x(1)·y(1), vm1 = x(-1)·y(-1), v2 = x(2)·y(2),
//   vinf = x2·y2.
//
// The coefficients c0..c4 follow by the interpolation sequence
//
//   c0 = v0, c4 = vinf,
//   t3 = (v2 - vm1) / 3 = c1 + c2 + 3·c3 + 5·c4,
//   t1 = (v1 - vm1) / 2 = c1 + c3,  t2 = vm1 - v0,
//   t3' = (t3 - t2) / 2 = c1 + 2·c3 + 2·c4,
//   c2 = t2 + t1 - c4,  c3 = t3' - 2·c4 - t1,  c1 = t1 - c3,
//
// in which every division is exact. The intermediate values may be
// negative; they are held in two's complement over 2k + 2 words, wide
// enough for each of them, so that a subtraction is the plain word loop
// and a division by 3 is a multiplication by the inverse of 3 modulo the
// word base, word by word from the bottom. The coefficients themselves are
// never negative: they are sums of products of parts.
//
// v0 and vinf are formed in place in the result, c1, c2 and c3 in scratch,
// and then added in at their offsets. The scratch of one level is
// 3(2k + 2) words for v1, vm1 and v2 and 2(k + 1) for the points' values;
// with the scratch of the k + 1-word products below it, that stays within
// scratchWords(n) = 5n + 64 for every n >= kToom3MinWords.
//
// The five products are independent: from kParallelToom3Words words on,
// with more than one thread allowed, they are tasks, each with values and
// scratch of its own.
#include <memory>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/multiply_ntt_avx512.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/toom_steps.h"

namespace bigints::magnitude {

namespace {

using namespace toom;

// The parts of an operand of n words cut at k: x0 and x1 of k words, x2 of
// n - 2k.
struct Parts {
  const Limb* x0;
  const Limb* x1;
  const Limb* x2;
  std::size_t k, topWords;
  Parts(const Limb* x, std::size_t n, std::size_t cut)
      : x0(x), x1(words(x, cut)), x2(words(x, 2 * cut)), k(cut), topWords(n - 2 * cut) {}
};

// e[0..k+1) = x0 + x2, the top part taken as zero above its words.
void sumOfOuterParts(Limb* e, const Parts& p) {
  copyWords(e, p.x0, p.k);
  kernels::storePair(words(e, p.k), 0);
  addInto(e, p.k + 1, p.x2, p.topWords);
}

// e[0..k+1) = x(1) = x0 + x1 + x2 < 3·B.
void valueAtOne(Limb* e, const Parts& p) {
  sumOfOuterParts(e, p);
  addInto(e, p.k + 1, p.x1, p.k);
}

// e[0..k+1) = |x(-1)| = |x0 - x1 + x2| < 2·B; returns whether x(-1) < 0.
bool valueAtMinusOne(Limb* e, const Parts& p) {
  sumOfOuterParts(e, p);
  bool below = kernels::loadPair(words(e, p.k)) == 0 && isBelow(e, p.x1, p.k);
  if (below) {  // then e < x1 < B: e's top word stays zero, and so does the borrow
    Word borrow = kernels::subVV(e, p.x1, e, p.k, 0);
    kernels::storePair(words(e, p.k), borrow);
    return true;
  }
  subtractFrom(e, p.k + 1, p.x1, p.k);
  return false;
}

// e[0..k+1) = x(2) = x0 + 2·x1 + 4·x2 < 7·B.
void valueAtTwo(Limb* e, const Parts& p) {
  copyWords(e, p.x0, p.k);
  kernels::storePair(words(e, p.k), kernels::addMulVVW(e, p.x1, p.k, 2));
  Word carry = kernels::addMulVVW(e, p.x2, p.topWords, 4);
  kernels::addVW(words(e, p.topWords), words(e, p.topWords), p.k + 1 - p.topWords, carry);
}

// The interpolation of the opening comment. On entry r holds v0 in its
// words [0, 2k) and vinf in [4k, total), and v1, vm1, v2 hold their
// products over w = 2k + 2 words (vm1 with its sign). On return r holds
// the product.
void interpolate(Limb* r, std::size_t k, std::size_t total, Limb* v1, Limb* vm1, Limb* v2) {
  std::size_t w = 2 * k + 2;
  const Limb* v0 = r;
  const Limb* vinf = words(r, 4 * k);
  std::size_t infWords = total - 4 * k;
  subtractFrom(v2, w, vm1, w);  // t3 = (v2 - vm1) / 3
  divideExactlyBy3(v2, w);
  subtractFrom(v1, w, vm1, w);  // t1 = (v1 - vm1) / 2
  halve(v1, w);
  subtractFrom(vm1, w, v0, 2 * k);  // t2 = vm1 - v0
  subtractFrom(v2, w, vm1, w);      // t3 = (t3 - t2) / 2
  halve(v2, w);
  addInto(vm1, w, v1, w);  // c2 = t2 + t1 - vinf
  subtractFrom(vm1, w, vinf, infWords);
  subtractFrom(v2, w, vinf, infWords);  // c3 = t3 - 2·vinf - t1
  subtractFrom(v2, w, vinf, infWords);
  subtractFrom(v2, w, v1, w);
  subtractFrom(v1, w, v2, w);  // c1 = t1 - c3
  zeroWords(words(r, 2 * k), 2 * k);
  addAt(r, total, k, v1, w);
  addAt(r, total, 2 * k, vm1, w);
  addAt(r, total, 3 * k, v2, w);
}

// The five products of one level as tasks, for operands of
// kParallelToom3Words words or more: the points' values are all made
// first, each in words of its own, and each product has scratch of its
// own, in one block from the heap; v1, vm1 and v2 keep their place in the
// level's scratch, v0 and vinf theirs in r. square: y is x.
void toom3InTasks(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                  Limb* scratch, bool square) {
  std::size_t k = (xn + 2) / 3, w = 2 * k + 2;
  Parts px(x, xn, k), py(y, yn, k);
  Limb* v[3] = {scratch, words(scratch, w), words(scratch, 2 * w)};  // v1, vm1, v2
  std::size_t own = magnitude::scratchWords(k + 1);
  auto block = std::make_unique_for_overwrite<Limb[]>(2 * (6 * (k + 1) + 5 * own));
  // x(1), y(1), |x(-1)|, |y(-1)|, x(2), y(2); a square's y values are x's.
  auto value = [&](std::size_t i) {
    return words(block.get(), (square ? i / 2 * 2 : i) * (k + 1));
  };
  Limb* rests = words(block.get(), 6 * (k + 1));
  valueAtOne(value(0), px);
  bool xNegative = valueAtMinusOne(value(2), px);
  valueAtTwo(value(4), px);
  bool yNegative = xNegative;
  if (!square) {
    valueAtOne(value(1), py);
    yNegative = valueAtMinusOne(value(3), py);
    valueAtTwo(value(5), py);
  }
  tasks::forEach(5, [&](std::size_t i) {
    Limb* rest = words(rests, i * own);
    if (i < 3 && square) {
      magnitude::squareWords(v[i], value(2 * i), k + 1, rest);
    } else if (i < 3) {
      magnitude::multiplyWords(v[i], value(2 * i), k + 1, value(2 * i + 1), k + 1, rest);
    } else if (square) {
      magnitude::squareWords(words(r, i == 3 ? 0 : 4 * k), i == 3 ? x : px.x2,
                             i == 3 ? k : px.topWords, rest);
    } else if (i == 3) {
      magnitude::multiplyWords(r, x, k, y, k, rest);
    } else {
      magnitude::multiplyWords(words(r, 4 * k), px.x2, px.topWords, py.x2, py.topWords, rest);
    }
  });
  if (xNegative != yNegative) negate(v[1], w);
  interpolate(r, k, xn + yn, v[0], v[1], v[2]);
}

}  // namespace

void multiplyToom3InTasks(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                          Limb* scratch) {
  toom3InTasks(r, x, xn, y, yn, scratch, false);
}

void squareToom3InTasks(Limb* r, const Limb* x, std::size_t n, Limb* scratch) {
  toom3InTasks(r, x, n, x, n, scratch, true);
}

void multiplyToom3(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                   Limb* scratch) {
  if (tasks::worthCutting(yn, kParallelToom3Words)) {
    toom3InTasks(r, x, xn, y, yn, scratch, false);
    return;
  }
  std::size_t k = (xn + 2) / 3, w = 2 * k + 2;
  Parts px(x, xn, k), py(y, yn, k);
  Limb* v1 = scratch;
  Limb* vm1 = words(v1, w);
  Limb* v2 = words(vm1, w);
  Limb* ex = words(v2, w);
  Limb* ey = words(ex, k + 1);
  Limb* rest = words(ey, k + 1);
  valueAtOne(ex, px);
  valueAtOne(ey, py);
  magnitude::multiplyWords(v1, ex, k + 1, ey, k + 1, rest);
  bool xNegative = valueAtMinusOne(ex, px);
  bool yNegative = valueAtMinusOne(ey, py);
  magnitude::multiplyWords(vm1, ex, k + 1, ey, k + 1, rest);
  if (xNegative != yNegative) negate(vm1, w);
  valueAtTwo(ex, px);
  valueAtTwo(ey, py);
  magnitude::multiplyWords(v2, ex, k + 1, ey, k + 1, rest);
  magnitude::multiplyWords(r, x, k, y, k, rest);
  magnitude::multiplyWords(words(r, 4 * k), px.x2, px.topWords, py.x2, py.topWords, rest);
  interpolate(r, k, xn + yn, v1, vm1, v2);
}

// Toom-3 by 2, for a shorter operand of about half to two thirds the
// longer's words: x in three parts of k words as above and y in two,
// y = y1·B + y0, whose product, a polynomial of degree three, is fixed by
// its values at 0, 1, -1 and infinity: four products of k or k + 1 words
// where Karatsuba's split takes three of about 3k/2.
//
//   v0 = x0·y0, v1 = x(1)·y(1), vm1 = x(-1)·y(-1), vinf = x2·y1,
//   c0 = v0, c3 = vinf, c1 = (v1 - vm1)/2 - vinf, c2 = (v1 + vm1)/2 - v0,
//
// the intermediate values in two's complement over 2k + 2 words as in
// Toom-3. v0 and vinf are formed in place in r, v1 and vm1 in scratch; the
// scratch, 6(k + 1) words and that of the products of k + 1 words, stays
// within scratchWords(xn).
void multiplyToom32(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                    Limb* scratch) {
  std::size_t k = (xn + 2) / 3, w = 2 * k + 2, yTop = yn - k;
  Parts px(x, xn, k);
  const Limb* y1 = words(y, k);
  Limb* v1 = scratch;
  Limb* vm1 = words(v1, w);
  Limb* ex = words(vm1, w);
  Limb* ey = words(ex, k + 1);
  Limb* rest = words(ey, k + 1);
  valueAtOne(ex, px);
  copyWords(ey, y, k);  // y(1) = y0 + y1
  kernels::storePair(words(ey, k), 0);
  addInto(ey, k + 1, y1, yTop);
  magnitude::multiplyWords(v1, ex, k + 1, ey, k + 1, rest);
  bool xNegative = valueAtMinusOne(ex, px);
  // |y(-1)| = |y0 - y1| over k words.
  copyWords(ey, y1, yTop);
  zeroWords(words(ey, yTop), k - yTop);
  bool yNegative = isBelow(y, ey, k);
  if (yNegative) {
    kernels::subVV(ey, ey, y, k, 0);
  } else {
    kernels::subVV(ey, y, ey, k, 0);
  }
  magnitude::multiplyWords(vm1, ex, k + 1, ey, k, rest);
  kernels::storePair(words(vm1, w - 1), 0);
  if (xNegative != yNegative) negate(vm1, w);
  magnitude::multiplyWords(r, x, k, y, k, rest);
  std::size_t total = xn + yn, infWords = px.topWords + yTop;
  if (px.topWords >= yTop) {
    magnitude::multiplyWords(words(r, 3 * k), px.x2, px.topWords, y1, yTop, rest);
  } else {
    magnitude::multiplyWords(words(r, 3 * k), y1, yTop, px.x2, px.topWords, rest);
  }
  zeroWords(words(r, 2 * k), k);
  subtractFrom(v1, w, vm1, w);          // v1 - vm1
  kernels::addVV(vm1, vm1, vm1, w, 0);  // 2·vm1 + (v1 - vm1) = v1 + vm1
  addInto(vm1, w, v1, w);
  halve(v1, w);  // c1 = (v1 - vm1)/2 - vinf
  subtractFrom(v1, w, words(r, 3 * k), infWords);
  halve(vm1, w);  // c2 = (v1 + vm1)/2 - v0
  subtractFrom(vm1, w, r, 2 * k);
  addAt(r, total, k, v1, w);
  addAt(r, total, 2 * k, vm1, w);
}

void squareToom3(Limb* r, const Limb* x, std::size_t n, Limb* scratch) {
  if (tasks::worthCutting(n, kParallelToom3Words)) {
    toom3InTasks(r, x, n, x, n, scratch, true);
    return;
  }
  std::size_t k = (n + 2) / 3, w = 2 * k + 2;
  Parts px(x, n, k);
  Limb* v1 = scratch;
  Limb* vm1 = words(v1, w);
  Limb* v2 = words(vm1, w);
  Limb* ex = words(v2, w);
  Limb* rest = words(ex, k + 1);
  valueAtOne(ex, px);
  magnitude::squareWords(v1, ex, k + 1, rest);
  valueAtMinusOne(ex, px);
  magnitude::squareWords(vm1, ex, k + 1, rest);
  valueAtTwo(ex, px);
  magnitude::squareWords(v2, ex, k + 1, rest);
  magnitude::squareWords(r, x, k, rest);
  magnitude::squareWords(words(r, 4 * k), px.x2, px.topWords, rest);
  interpolate(r, k, 2 * n, v1, vm1, v2);
}

const TransformThresholds& transformThresholds() {
  static const TransformThresholds chosen = [] {
#if BIGINTS_X86_64
    if (avx512::hasAvx512()) {
      return TransformThresholds{kTransformWords, kTransformSquareWords, kTransformUnbalancedWords};
    }
#endif
    return TransformThresholds{kScalarTransformWords, kScalarTransformSquareWords,
                               kScalarTransformUnbalancedWords};
  }();
  return chosen;
}

bool multiplyAboveKaratsuba(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                            Limb* scratch) {
  const TransformThresholds& t = transformThresholds();
  if (yn >= t.words || (yn >= t.unbalancedWords && xn >= kUnbalancedRatio * yn) ||
      (yn >= t.unbalancedWords && xn + yn >= 2 * t.words)) {
    multiplyTransform(r, x, xn, y, yn);
    return true;
  }
  if (yn >= kToom3Words && yn > 2 * ((xn + 2) / 3)) {
    multiplyToom3(r, x, xn, y, yn, scratch);
    return true;
  }
  return false;
}

bool squareAboveKaratsuba(Limb* r, const Limb* x, std::size_t n, Limb* scratch) {
  if (n >= transformThresholds().squareWords) {
    squareTransform(r, x, n);
    return true;
  }
  if (n >= kToom3SquareWords) {
    squareToom3(r, x, n, scratch);
    return true;
  }
  return false;
}

}  // namespace bigints::magnitude
