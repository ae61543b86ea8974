// Toom-4 multiplication and squaring.
//
// x and y are cut into four parts of k words, x = x3·B^3 + x2·B^2 + x1·B
// + x0 with B = 2^(64k), and read as polynomials in B. Their product, of
// degree six, is fixed by its values at seven points; with 0, 1, -1, 2,
// -2, 1/2 and infinity, seven products of k or k + 1 words take the place
// of Toom-3's five of about 4k/3:
//
//   v0 = x0·y0, v1 = x(1)·y(1), vm1 = x(-1)·y(-1), v2 = x(2)·y(2),
//   vm2 = x(-2)·y(-2), vh = (8·x0 + 4·x1 + 2·x2 + x3)(8·y0 + ...) = 64·p(1/2),
//   vinf = x3·y3,
//
// every point's value below 15·B, so k + 1 words each. The coefficients
// c0..c6 follow by splitting the symmetric points into even and odd
// parts,
//
//   o1 = (v1 - vm1)/2 = c1 + c3 + c5,       e1 = vm1 + o1 = c0 + c2 + c4 + c6,
//   o2 = (v2 - vm2)/4 = c1 + 4·c3 + 16·c5,  e2 = vm2 + 2·o2 = c0 + 4·c2 + 16·c4 + 64·c6,
//
// the even ones giving c2 and c4 from
//
//   e1' = e1 - c0 - c6 = c2 + c4,  e2' = (e2 - c0)/4 - 16·c6 = c2 + 4·c4,
//   c4 = (e2' - e1')/3,  c2 = e1' - c4,
//
// and the odd ones, with the half point, c1, c3 and c5:
//
//   h = (vh - 64·c0 - 16·c2 - 4·c4 - c6)/2 = 16·c1 + 4·c3 + c5,
//   d = (h - o2)/15 = c1 - c5,  a = (o2 - o1)/3 = c3 + 5·c5,
//   c5 = (d + a - o1)/3 = -(o1 - d - a)/3,  c3 = a - 5·c5,  c1 = d + c5.
//
// Every division is exact: by a power of two an arithmetic shift, by 3 and
// 15 a multiplication by the inverse modulo the word base
// (magnitude/toom_steps.h). The intermediate values are held in two's
// complement over w = 2k + 2 words, far wider than any of them needs.
//
// v0 and vinf are formed in place in the result; the other five products
// in scratch, 5w words. The points' values of x (and all but one of y's)
// are made in the result's middle words [2k, 6k), which no product writes
// until the interpolation adds the coefficients in. With the scratch of
// the products of k + 1 words, one level takes 16k + 80 words, within
// scratchWords(n) for every n >= kToom4MinWords.
//
// With more than one thread allowed, from kParallelToom4Words words on,
// the split goes to Toom-3, whose products are tasks.
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/toom_steps.h"

namespace bigints::magnitude {

namespace {

using namespace toom;

// The parts of an operand of n words cut at k: x0, x1, x2 of k words, x3
// of n - 3k.
struct Quarters {
  const Limb* part[4];
  std::size_t k, topWords;
  Quarters(const Limb* x, std::size_t n, std::size_t cut)
      : part{x, words(x, cut), words(x, 2 * cut), words(x, 3 * cut)},
        k(cut),
        topWords(n - 3 * cut) {}
};

// plus[0..k+1) = x(s) and minus[0..k+1) = |x(-s)| for s = 1 or 2; returns
// whether x(-s) < 0. The even part x0 + s^2·x2 is made in plus and the odd
// part s·x1 + s^3·x3 in minus; both are below 10·B, so twice the even part
// and the sum fit.
bool valuesAtPlusMinus(Limb* plus, Limb* minus, const Quarters& p, Word s) {
  std::size_t k = p.k;
  copyWords(plus, p.part[0], k);
  kernels::storePair(words(plus, k), kernels::addMulVVW(plus, p.part[2], k, s * s));
  zeroWords(minus, k);
  kernels::storePair(words(minus, k), kernels::addMulVVW(minus, p.part[1], k, s));
  Word carry = kernels::addMulVVW(minus, p.part[3], p.topWords, s * s * s);
  kernels::addVW(words(minus, p.topWords), words(minus, p.topWords), k + 1 - p.topWords, carry);
  bool negative = isBelow(plus, minus, k + 1);
  if (negative) {
    kernels::subVV(minus, minus, plus, k + 1, 0);  // odd - even
  } else {
    kernels::subVV(minus, plus, minus, k + 1, 0);  // even - odd
  }
  kernels::shlVU(plus, plus, k + 1, 1);  // even + odd = 2·even -+ |even - odd|
  if (negative) {
    kernels::addVV(plus, plus, minus, k + 1, 0);
  } else {
    kernels::subVV(plus, plus, minus, k + 1, 0);
  }
  return negative;
}

// h[0..k+1) = 8·x0 + 4·x1 + 2·x2 + x3 < 15·B.
void valueAtHalf(Limb* h, const Quarters& p) {
  std::size_t k = p.k;
  copyWords(h, p.part[3], p.topWords);
  zeroWords(words(h, p.topWords), k + 1 - p.topWords);
  Word top = 0;
  for (int i = 2; i >= 0; --i) {
    top += kernels::addMulVVW(h, p.part[i], k, Word{1} << (3 - i));
  }
  kernels::storePair(words(h, k), top);
}

// The interpolation of the opening comment. On entry r holds v0 in its
// words [0, 2k) and vinf in [6k, total), and v[] holds v1, vm1, v2, vm2
// and vh over w = 2k + 2 words each (vm1 and vm2 with their signs). On
// return r holds the product.
void interpolate(Limb* r, std::size_t k, std::size_t total, Limb* const v[5]) {
  std::size_t w = 2 * k + 2;
  Limb *o1 = v[0], *e1 = v[1], *o2 = v[2], *e2 = v[3], *h = v[4];
  const Limb* c0 = r;
  const Limb* c6 = words(r, 6 * k);
  std::size_t infWords = total - 6 * k;
  subtractFrom(o1, w, e1, w);  // o1 = (v1 - vm1)/2
  halve(o1, w);
  addInto(e1, w, o1, w);       // e1 = vm1 + o1
  subtractFrom(o2, w, e2, w);  // o2 = (v2 - vm2)/4
  divideExactlyByPowerOfTwo(o2, w, 2);
  addInto(e2, w, o2, w);  // e2 = vm2 + 2·o2
  addInto(e2, w, o2, w);
  subtractFrom(e1, w, c0, 2 * k);  // e1' = e1 - c0 - c6
  subtractFrom(e1, w, c6, infWords);
  subtractFrom(e2, w, c0, 2 * k);  // e2' = (e2 - c0)/4 - 16·c6
  divideExactlyByPowerOfTwo(e2, w, 2);
  subtractMultiple(e2, w, c6, infWords, 16);
  subtractFrom(e2, w, e1, w);  // c4 = (e2' - e1')/3
  divideExactlyBy3(e2, w);
  subtractFrom(e1, w, e2, w);  // c2 = e1' - c4
  const Limb *c2 = e1, *c4 = e2;
  subtractMultiple(h, w, c0, 2 * k, 64);  // h = (vh - 64·c0 - 16·c2 - 4·c4 - c6)/2
  subtractMultiple(h, w, c2, w, 16);
  subtractMultiple(h, w, c4, w, 4);
  subtractFrom(h, w, c6, infWords);
  halve(h, w);
  subtractFrom(h, w, o2, w);  // d = (h - o2)/15
  divideExactly(h, w, 15, 0xEEEEEEEEEEEEEEEFULL);
  subtractFrom(o2, w, o1, w);  // a = (o2 - o1)/3
  divideExactlyBy3(o2, w);
  subtractFrom(o1, w, h, w);  // c5 = -(o1 - d - a)/3
  subtractFrom(o1, w, o2, w);
  negate(o1, w);
  divideExactlyBy3(o1, w);
  subtractMultiple(o2, w, o1, w, 5);  // c3 = a - 5·c5
  addInto(h, w, o1, w);               // c1 = d + c5
  zeroWords(words(r, 2 * k), 4 * k);
  addAt(r, total, k, h, w);
  addAt(r, total, 2 * k, c2, w);
  addAt(r, total, 3 * k, o2, w);
  addAt(r, total, 4 * k, c4, w);
  addAt(r, total, 5 * k, o1, w);
}

// The level's scratch: the five products, then y's value at the half
// point; the products below take what follows.
struct Level {
  Limb* v[5];
  Limb* rest;
  Level(Limb* scratch, std::size_t k) {
    std::size_t w = 2 * k + 2;
    for (std::size_t i = 0; i < 5; ++i) v[i] = words(scratch, i * w);
    rest = words(scratch, 5 * w);
  }
};

}  // namespace

void multiplyToom4(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                   Limb* scratch) {
  if (tasks::worthCutting(yn, kParallelToom4Words)) {
    multiplyToom3(r, x, xn, y, yn, scratch);
    return;
  }
  std::size_t k = (xn + 3) / 4, w = 2 * k + 2;
  Quarters px(x, xn, k), py(y, yn, k);
  Level level(scratch, k);
  Limb* xPlus = words(r, 2 * k);
  Limb* xMinus = words(xPlus, k + 1);
  Limb* yPlus = words(xMinus, k + 1);
  Limb* yMinus = level.rest;
  Limb* rest = words(yMinus, k + 1);
  for (std::size_t i = 0; i < 2; ++i) {  // the points ±1, then ±2
    bool xNegative = valuesAtPlusMinus(xPlus, xMinus, px, i + 1);
    bool yNegative = valuesAtPlusMinus(yPlus, yMinus, py, i + 1);
    magnitude::multiplyWords(level.v[2 * i], xPlus, k + 1, yPlus, k + 1, rest);
    magnitude::multiplyWords(level.v[2 * i + 1], xMinus, k + 1, yMinus, k + 1, rest);
    if (xNegative != yNegative) negate(level.v[2 * i + 1], w);
  }
  valueAtHalf(xPlus, px);
  valueAtHalf(yPlus, py);
  magnitude::multiplyWords(level.v[4], xPlus, k + 1, yPlus, k + 1, rest);
  magnitude::multiplyWords(r, x, k, y, k, rest);
  magnitude::multiplyWords(words(r, 6 * k), px.part[3], px.topWords, py.part[3], py.topWords, rest);
  interpolate(r, k, xn + yn, level.v);
}

void squareToom4(Limb* r, const Limb* x, std::size_t n, Limb* scratch) {
  if (tasks::worthCutting(n, kParallelToom4Words)) {
    squareToom3(r, x, n, scratch);
    return;
  }
  std::size_t k = (n + 3) / 4;
  Quarters px(x, n, k);
  Level level(scratch, k);
  Limb* plus = words(r, 2 * k);
  Limb* minus = words(plus, k + 1);
  for (std::size_t i = 0; i < 2; ++i) {
    valuesAtPlusMinus(plus, minus, px, i + 1);
    magnitude::squareWords(level.v[2 * i], plus, k + 1, level.rest);
    magnitude::squareWords(level.v[2 * i + 1], minus, k + 1, level.rest);
  }
  valueAtHalf(plus, px);
  magnitude::squareWords(level.v[4], plus, k + 1, level.rest);
  magnitude::squareWords(r, x, k, level.rest);
  magnitude::squareWords(words(r, 6 * k), px.part[3], px.topWords, level.rest);
  interpolate(r, k, 2 * n, level.v);
}

}  // namespace bigints::magnitude
