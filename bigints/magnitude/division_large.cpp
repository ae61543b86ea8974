// Division of large magnitudes by divide and conquer, in the manner of
// Burnikel and Ziegler, on top of the word-level product.
//
// Words are 64 bits (B = 2^64), held as limb pairs as in the products, so
// that the product kernels read and write them in place. As in the long
// division, the divisor and the dividend are first shifted left until the
// divisor's top word has its high bit set: the divisor D of t words, and
// every top slice of it, is then normalised. The dividend is cut into
// blocks of t quotient words from the top; each block's dividend is the
// running remainder (below D, t words) with the next words of the dividend
// under it, and its division leaves the next running remainder in place.
//
// divide(n, k), the division of a window A of n + k words by the top n
// words b of D (k <= n, A's top n words below b) into k quotient words and
// an n-word remainder, in place:
//
// - Small blocks (k and n both short) go to the schoolbook digit steps.
// - k = n: two half-size quotients, each a call with k < n. The top
//   ceil(k/2) words divide A's top n + ceil(k/2) words, leaving their
//   remainder under the rest of A, which the low floor(k/2) words divide.
// - k < n: the quotient is estimated from the top: write b = b1·B^(n-k) +
//   b0 with b1 the top k words, and divide A's top 2k words by b1, the
//   call divide(k, k), into q and the remainder r1. A's top k words are at
//   most b1 (its top n words are below b); when they equal b1 the
//   recursion's precondition fails, so b1 is taken off first, which makes
//   them zero, and q gains a high word 1. Then A - q·b = r1·B^(n-k) + (A's
//   low n - k words) - q·b0: one product of k by n - k words and one
//   subtraction. The estimate is never below the true quotient and at
//   most 2 above it, because b1's high bit is set; each excess leaves the
//   difference negative, and adding b back, at most twice, brings it into
//   [0, b) while q drops by one each time, the high word with it.
//
// With a product of cost M(n), a division of 2n words by n costs 2·D(n/2)
// + 2·M(n/2) + O(n), about 2·M(n) with Karatsuba's products, and a
// quotient of k words by a divisor of t >= k costs D(k) + M(k, t - k).
// Long dividends cost one such block per t quotient words.
//
// The largest divisors go by a reciprocal instead, which spends fewer
// products when they are cheap (a transform's cost grows about linearly):
// X = B^(2h) / (D's top h words) to within a few units, h the length of
// the quotient's blocks. Up to 32 words X comes from the digit steps;
// above, Newton's step from the reciprocal y of the top m = l/2 + 2 words
// of an l-word divisor b gives x = y·B^(l-m) + y·E / B^(2m) with E =
// B^(l+m) - b·y, which squares y's relative error; E's low m - 2 words
// change that correction by less than a unit and are left out of its
// product. A block of k <= h quotient words then takes two products: the
// estimate from the dividend's top k + 1 words times X (off by a few
// units either way, from the truncations), and the remainder A - q·D, set
// right by adding or taking off D while it lies outside [0, D).
//
// Both E and A - q·D are small, a few units of B^l or of D, though the
// products they come from are long. So their products are formed modulo
// B^N - 1 for an N just above the small value's words (multiply_large.h's
// WrapProduct: a transform for N words, where the whole product would take
// one for l + m or t + k), and the value is told from its residue: with
// |v| far below (B^N - 1) / 2, a residue with its top bit clear is v, one
// with it set is v + B^N - 1. The divisor's and X's transforms serve every
// block, so each is made once. A block of h words then costs two
// transforms for a product of 2h + 2 words and two for t + 1, and the
// reciprocal about three products of h words per level of Newton's steps:
// fewer, longer blocks cost a longer reciprocal, more blocks more
// products. The quotient is cut into blocks of equal length, at least as
// many as blocks of t words take and at least two, and of the counts from
// there up to two more the one with the least work of the transforms'
// plans is taken, as those lengths go in powers of two: at a quotient of
// t words by t, two or three blocks.
//
// Memory: one block for the shifted dividend, the divisor, the product of
// one level and the product's own scratch: one word per dividend word and,
// with the products' scratch bound of 5 words a word, about 7 per divisor
// word for the recursion and 13 for the reciprocal; on the stack up to
// 16 KiB. The kept transforms of D and X take 2 to 3 words per word of
// each, and every product its transform's working memory. The levels of
// the recursion, and of Newton's steps, share the scratch, as each is done
// with it before the next uses it. With the task engine, the transforms of
// D and of X are two tasks side by side, each cut into its own. When only the remainder is wanted,
// one block's quotient of t words is kept at a time. The base case copies its block, at most a few
// hundred words, to the stack.
#include "bigints/magnitude/division_large.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/scratch.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints {

namespace {

using kernels::Limb;
using kernels::Word;

inline Limb* words(Limb* p, std::size_t n) { return p + 2 * n; }
inline const Limb* words(const Limb* p, std::size_t n) { return p + 2 * n; }

// Three-way comparison of the n-word values x and y, from the top.
int compareWords(const Limb* x, const Limb* y, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    Word a = kernels::loadPair(words(x, i)), b = kernels::loadPair(words(y, i));
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// r[0 .. xn+yn) = x·y for xn, yn >= 1, whichever is longer.
void multiply(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
              Limb* scratch) {
  if (xn < yn) {
    std::swap(x, y);
    std::swap(xn, yn);
  }
  magnitude::multiplyWords(r, x, xn, y, yn, scratch);
}

// The largest base case, in words: its copy lives on the stack.
constexpr std::size_t kMaxBaseWords = 64;
static_assert(magnitude::kRecursiveDivisionWords <= kMaxBaseWords);

// The recursion over one normalised divisor D of t words, every divisor it
// meets being a top slice of D.
class Recursion {
 public:
  Recursion(const Limb* divisor, std::size_t t, std::size_t baseWords, Limb* scratch)
      : divisor_(divisor), t_(t), base_(baseWords), scratch_(scratch) {}

  // The scratch the recursion needs for a divisor of t words, in limbs.
  static std::size_t scratchLimbs(std::size_t t) { return 2 * (t + magnitude::scratchWords(t)); }

  // a[0 .. n+k) by D's top n words, k <= n, a's top n words below them:
  // the k quotient words to q, the remainder to a[0..n), the words above
  // it left stale.
  void divide(Limb* q, Limb* a, std::size_t n, std::size_t k) {
    if (k < base_ && n < 2 * base_) {
      schoolbook(q, a, n, k);
    } else if (k == n) {
      std::size_t low = n / 2;
      divide(words(q, low), words(a, low), n, n - low);
      divide(q, a, n, low);
    } else {
      divideFromTop(q, a, n, k);
    }
  }

 private:
  const Limb* top(std::size_t n) const { return words(divisor_, t_ - n); }

  // The digit steps on a copy in words: n + k < 3·base_ words of the
  // dividend and n < 2·base_ of the divisor.
  void schoolbook(Limb* q, Limb* a, std::size_t n, std::size_t k) {
    magnitude::schoolbookDivision(q, a, k, top(n), n);
  }

  // k < n: the quotient of the top 2k words by the top k divisor words,
  // corrected by the rest of the divisor; see the essay above.
  void divideFromTop(Limb* q, Limb* a, std::size_t n, std::size_t k) {
    std::size_t low = n - k;
    const Limb* b = top(n);
    const Limb* b1 = words(b, low);
    Limb* aTop = words(a, low);
    Word qHigh = 0;
    if (compareWords(words(aTop, k), b1, k) >= 0) {  // then equal: b1 taken off leaves zero
      std::fill_n(words(aTop, k), 2 * k, Limb{0});
      qHigh = 1;
    }
    divide(q, aTop, k, k);
    Limb* product = scratch_;
    multiply(product, q, k, b, low, words(scratch_, n));
    Word borrow = kernels::subVV(a, a, product, n, 0);
    if (qHigh != 0) borrow += kernels::subVV(words(a, k), words(a, k), b, low, 0);
    // The add-back repeats one sum on unchanged operands, which the
    // compiler may fold into one evaluation of the assembly carry chain
    // (its statement is not volatile); the plain loop it must repeat.
    while (borrow != 0) {
      borrow -= kernels::addVV(a, a, b, n, 0);
      qHigh -= kernels::subVW(q, q, k, 1);
    }
  }

  const Limb* divisor_;
  std::size_t t_;
  std::size_t base_;
  Limb* scratch_;
};

// ---------------------------------------------------------------------------
// Division by a reciprocal, for the largest divisors
// ---------------------------------------------------------------------------

// Reciprocals of divisors up to kExactReciprocalWords words (thresholds.h)
// are computed exactly, by the digit steps; longer ones by Newton's step
// from the reciprocal of their top half.
using magnitude::kExactReciprocalWords;
static_assert(kExactReciprocalWords >= 4 && kExactReciprocalWords <= kMaxBaseWords);

// The scratch, in words, of reciprocal() for l words, and of one block of
// ReciprocalDivision for a divisor of t words.
std::size_t reciprocalScratchWords(std::size_t l) {
  return 6 * (l + 2) + magnitude::scratchWords(l + 2);
}

// x[0..n) = its complement, B^n - 1 - x: its negation modulo B^n - 1.
void complementWords(Limb* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    kernels::storePair(words(x, i), ~kernels::loadPair(words(x, i)));
}

// |E| = |B^(l+m) - b·y| to e[0..l], for Newton's step below: true when
// b·y >= B^(l+m), so that E <= 0. |E| < 3·B^l. From kWrapProductWords
// words on, b·y is formed modulo B^N - 1 for an N just above l + 1 words,
// where E, far below (B^N - 1) / 2 in size, is told by its residue; below,
// in full. t: l + m + 1 words.
bool newtonResidual(Limb* e, const Limb* b, std::size_t l, const Limb* y, std::size_t m, Limb* t,
                    Limb* scratch) {
  if (l >= magnitude::kWrapProductWords) {
    magnitude::WrapProduct product(l + 2);
    std::size_t n = product.words();
    if (n <= l + m + 1) {
      // E = B^(l+m) - b·y: the negation of b·y's residue, and B^(l+m),
      // which is B^(l+m-N) modulo B^N - 1.
      product.multiply(t, b, l, y, m + 1);
      complementWords(t, n);
      std::size_t one = l + m >= n ? l + m - n : l + m;
      Word carry = kernels::addVW(words(t, one), words(t, one), n - one, 1);
      while (carry != 0) carry = kernels::addVW(t, t, n, carry);
      bool negative = kernels::loadPair(words(t, n - 1)) >> 63 != 0;
      if (negative) complementWords(t, n);  // -E, from the residue E + B^N - 1
      std::copy_n(t, 2 * (l + 1), e);
      return negative;
    }
  }
  multiply(t, b, l, y, m + 1, scratch);
  // T >= B^(l+m) exactly when its top word is set; then |E| is T's low
  // words, else their negation.
  bool below = kernels::loadPair(words(t, l + m)) != 0;
  std::copy_n(t, 2 * (l + 1), e);
  if (!below) {
    complementWords(e, l + 1);
    kernels::addVW(e, e, l + 1, 1);
  }
  return below;
}

// x[0..l] = B^(2l) / b, to within a few units, for the normalised b[0..l),
// l >= 1: a value of l + 1 words in (B^l, 2·B^l] give or take those units.
void reciprocal(Limb* x, const Limb* b, std::size_t l, Limb* scratch) {
  if (l <= kExactReciprocalWords) {
    // floor((B^(2l) - 1) / b): 2l words of ones, and a zero word on top
    // so that the top window lies below b.
    Limb work[2 * (2 * kExactReciprocalWords + 1)];
    std::fill_n(work, 4 * l, ~Limb{0});
    kernels::storePair(work + 4 * l, 0);
    magnitude::schoolbookDivision(x, work, l + 1, b, l);
    return;
  }
  // Newton's step from y = B^(2m) / bm, bm the top m words of b, m just
  // over l/2: with T = b·y and E = B^(l+m) - T, x = y·B^(l-m) + y·E /
  // B^(2m). y's relative error squares, to below B^-l, so x is off by
  // the rounding alone. |E| < (2 + the error of y)·B^l fits l + 1 words.
  // The product T is done with once E is taken from it, so the
  // correction's product p takes its place: l + 4 words of its l + m + 1.
  std::size_t m = l / 2 + 2;
  Limb* y = scratch;
  Limb* t = words(y, m + 1);
  Limb* e = words(t, l + m + 1);
  Limb* rest = words(e, l + 1);
  reciprocal(y, words(b, l - m), m, t);
  bool below = newtonResidual(e, b, l, y, m, t, rest);
  // The correction y·|E| / B^(2m), l - m + 2 words, on y·B^(l-m). E's low
  // m - 2 words are left out: with y below B^(m+1) they add less than one
  // unit to it, so only y·(E's other l - m + 3 words) is formed.
  std::size_t dropped = m - 2;
  Limb* p = t;
  multiply(p, y, m + 1, words(e, dropped), l + 1 - dropped, rest);
  const Limb* correction = words(p, 2 * m - dropped);
  std::size_t cn = l - m + 2;
  std::fill_n(x, 2 * (l - m), Limb{0});
  std::copy_n(y, 2 * (m + 1), words(x, l - m));
  if (below) {
    Word borrow = kernels::subVV(x, x, correction, cn, 0);
    kernels::subVW(words(x, cn), words(x, cn), l + 1 - cn, borrow);
  } else {
    Word carry = kernels::addVV(x, x, correction, cn, 0);
    kernels::addVW(words(x, cn), words(x, cn), l + 1 - cn, carry);
  }
}

// The division by one normalised divisor D of t words through the
// reciprocal X = B^(2h) / (D's top h words), h the longest block's
// quotient: each block's quotient is estimated from the top words of its
// dividend times X's top words, and set right by the remainder, which is
// formed modulo B^N - 1 for an N just above t. The transforms of D and of
// X are made once, for all the blocks.
class ReciprocalDivision {
 public:
  ReciprocalDivision(const Limb* divisor, std::size_t t, std::size_t h, Limb* scratch)
      : divisor_(divisor),
        t_(t),
        h_(h),
        x_(scratch),
        scratch_(words(scratch, t + 1)),
        estimate_(2 * h + 2),
        remainder_(t + 1) {
    reciprocal(x_, words(divisor_, t - h), h, scratch_);
    // The two transforms are independent: tasks, once their operands are
    // long enough for the transforms' own steps to be.
    if (magnitude::tasks::worthCutting(t, magnitude::kParallelTransformWords)) {
      magnitude::tasks::forEach(2, [&](std::size_t i) { prepare(i); });
    } else {
      prepare(0);
      prepare(1);
    }
  }

  // Keeps the transform of X (0) or of D (1).
  void prepare(std::size_t which) {
    if (which == 0) {
      estimate_.prepare(x_, h_ + 1);
    } else {
      remainder_.prepare(divisor_, t_);
    }
  }

  // The scratch, in limbs, of a divisor of t words.
  static std::size_t scratchLimbs(std::size_t t) { return 2 * (t + 1 + reciprocalScratchWords(t)); }

  // a[0 .. t+k) by D, k <= h, a's top t words below D: the k quotient
  // words to q, the remainder to a[0..t).
  void divide(Limb* q, Limb* a, std::size_t k) {
    std::size_t n = t_;
    // The estimate: a's top k + 1 words U times X, an approximation of
    // B^(2h) over D's top h words, divided by B^(h+1); at most B^k - 1,
    // which no quotient of the block exceeds. U·X is below B^(k+h+2), so
    // the product modulo B^N - 1 is all of it.
    Limb* p = scratch_;
    estimate_.multiplyByPrepared(p, words(a, n - 1), k + 1);
    if (kernels::loadPair(words(p, h_ + 1 + k)) != 0) {
      std::fill_n(q, 2 * k, ~Limb{0});
    } else {
      std::copy_n(words(p, h_ + 1), 2 * k, q);
    }
    // a - q·D lies within a few D of [0, D), far closer to zero than
    // (B^N - 1) / 2: its residue modulo B^N - 1 tells it, a top bit set
    // meaning a negative value, r - (B^N - 1). As N words in two's
    // complement, its words from n up are zero or all ones, and word n
    // read as signed is its multiple of B^n.
    Limb* r = scratch_;
    std::size_t wrapWords = remainder_.words();
    remainder_.multiplyByPrepared(r, q, k);
    complementWords(r, wrapWords);
    magnitude::addWrapped(r, wrapWords, a, n + k);
    if (kernels::loadPair(words(r, wrapWords - 1)) >> 63 != 0) kernels::addVW(r, r, wrapWords, 1);
    std::copy_n(r, 2 * (n + 1), a);
    auto high = static_cast<int64_t>(kernels::loadPair(words(a, n)));
    while (high < 0) {
      high += static_cast<int64_t>(kernels::addVV(a, a, divisor_, n, 0));
      kernels::subVW(q, q, k, 1);
    }
    while (high > 0 || compareWords(a, divisor_, n) >= 0) {
      high -= static_cast<int64_t>(kernels::subVV(a, a, divisor_, n, 0));
      kernels::addVW(q, q, k, 1);
    }
  }

 private:
  const Limb* divisor_;
  std::size_t t_;
  std::size_t h_;
  Limb* x_;
  Limb* scratch_;
  magnitude::WrapProduct estimate_;   // by X, h + 1 words
  magnitude::WrapProduct remainder_;  // by D, modulo B^N - 1 for N > t
};

// The work of a transform for products of `words` words, or modulo B^N - 1
// for an N just above it.
double transformWork(std::size_t words) { return magnitude::WrapProduct(words).transformWork(); }

// The work of a reciprocal of l words: at each of Newton's levels, a
// product modulo B^N - 1 for N about l and one of about l words in full,
// three transforms each.
double reciprocalWork(std::size_t l) {
  double work = 0;
  for (; l > kExactReciprocalWords; l = l / 2 + 2) {
    work += 3 * (transformWork(l + 2) + transformWork(l + 4));
  }
  return work;
}

// The quotient words per block of the division by a reciprocal, for k
// quotient words in all by a divisor of t words: the reciprocal's length.
// A block of h words costs two transforms for its estimate, of 2h + 2
// words, and two for its remainder, of t + 1; the transforms of X and of
// D cost one each, once; and the reciprocal's cost grows with h. So more
// blocks cost more products but a shorter reciprocal; as the transforms'
// lengths go in powers of two, the cheapest count is found by trying the
// few around the least, which is as many blocks as blocks of t words take,
// and at least two.
std::size_t reciprocalBlockWords(std::size_t k, std::size_t t) {
  std::size_t least = std::max<std::size_t>(2, (k + t - 1) / t);
  std::size_t best = 0;
  double bestWork = 0;
  for (std::size_t blocks = least; blocks < least + 3; ++blocks) {
    std::size_t h = std::max<std::size_t>(1, (k + blocks - 1) / blocks);
    std::size_t count = (k + h - 1) / h;  // blocks of h words, the first perhaps shorter
    double work = reciprocalWork(h) + static_cast<double>(1 + 2 * count) *
                                          (transformWork(2 * h + 2) + transformWork(t + 1));
    if (best == 0 || work < bestWork) {
      best = h;
      bestWork = work;
    }
  }
  return best;
}

// Whether a quotient of about k words by a divisor of t goes by the
// reciprocal: when both have at least `least` words, or, as its cost is
// shared by the blocks of a long dividend, the quotient has three times the
// divisor's words and the divisor half of `least`.
bool prefersReciprocal(std::size_t k, std::size_t t, std::size_t least) {
  return std::min(k, t) >= least || (k >= 3 * t && t >= least / 2);
}

// The working limbs of one division: the one scratch mechanism, on the
// stack up to a division of about 600 limbs by 300.
using DivisionScratch = magnitude::Scratch<magnitude::kDivisionStackLimbs>;

}  // namespace

void magnitude::reciprocalWords(LimbVector& x, const Limb* b, std::size_t l) {
  DivisionScratch scratch(2 * reciprocalScratchWords(l));
  x.resizeForOverwrite(2 * (l + 1));
  reciprocal(x.data(), b, l, scratch.data());
}

void magnitude::divideRecursively(LimbVector* quot, LimbVector& rem, const uint32_t* n,
                                  std::size_t nLimbs, const uint32_t* d, std::size_t dLimbs,
                                  std::size_t baseWords, std::size_t reciprocalWords) {
  baseWords = std::clamp(baseWords, std::size_t{2}, kMaxBaseWords);
  std::size_t m = (nLimbs + 1) / 2, t = (dLimbs + 1) / 2;
  bool byReciprocal = prefersReciprocal(m - t + 1, t, reciprocalWords);

  // The shifted dividend (m + 1 words, room for the bits shifted out), the
  // divisor (t), one block's quotient when the caller wants none (t), and
  // the recursion's scratch.
  std::size_t quotientBlock = quot == nullptr ? t : 0;
  DivisionScratch block(2 * (m + 1 + t + quotientBlock) + (byReciprocal
                                                               ? ReciprocalDivision::scratchLimbs(t)
                                                               : Recursion::scratchLimbs(t)));
  Limb* work = block.data();
  Limb* divisor = words(work, m + 1);
  Limb* ownQuotient = words(divisor, t);
  Limb* scratch = words(ownQuotient, quotientBlock);

  // The windows as in the long division.
  magnitude::Windows windows = magnitude::setUpWindows(work, divisor, {n, nLimbs}, {d, dLimbs});
  auto shift = static_cast<int>(windows.shift);
  std::size_t digitWords = windows.digits;
  Limb* quotientDigits = ownQuotient;
  if (quot != nullptr) {
    quot->resizeForOverwrite(2 * digitWords);
    quotientDigits = quot->data();
  }
  auto blockDigits = [&](std::size_t j) {
    return quot != nullptr ? words(quotientDigits, j) : quotientDigits;
  };

  // Blocks of `size` quotient words from the top, the odd-sized one first.
  auto eachBlock = [&](std::size_t size, auto&& divideBlock) {
    std::size_t j = digitWords;
    if (std::size_t first = digitWords % size; first != 0) {
      j -= first;
      divideBlock(blockDigits(j), words(work, j), first);
    }
    while (j > 0) {
      j -= size;
      divideBlock(blockDigits(j), words(work, j), size);
    }
  };
  if (byReciprocal) {
    std::size_t size = reciprocalBlockWords(digitWords, t);
    ReciprocalDivision division(divisor, t, size, scratch);
    eachBlock(size, [&](Limb* q, Limb* a, std::size_t k) { division.divide(q, a, k); });
  } else {
    Recursion recursion(divisor, t, baseWords, scratch);
    eachBlock(t, [&](Limb* q, Limb* a, std::size_t k) { recursion.divide(q, a, t, k); });
  }

  // The remainder times 2^shift is in work's low t words; its low shift
  // bits are zero, and it fits d's limbs.
  auto limbShift = static_cast<std::size_t>(shift / detail::kLimbBits);
  rem.resizeForOverwrite(dLimbs);
  kernels::shrLU(rem.data(), work + limbShift, dLimbs,
                 static_cast<unsigned>(shift % detail::kLimbBits));
}

}  // namespace bigints
