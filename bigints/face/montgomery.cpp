// Montgomery multiplication and the sliding-window power.
//
// A product of residues a·b (each below m < R) is formed in full, 2n words,
// by the long products' dispatcher, which squares with about half the work
// of a product; a square of 4 to 8 words is formed on words in locals and
// reduced there by the same rows, unrolled. Montgomery's reduction then
// divides it by R modulo m:
// - by rows (the word kernel montgomeryRedcVVW): the word t[i]·(-1/m) mod
//   2^64 times m, added at word i, makes word i zero, n rows of n word
//   products;
// - from kRedcByProductsWords words on, by two long products, which run on
//   the fast methods: q = t·(1/m) mod R makes q·m equal to t in its low n
//   words, so (t - q·m)/R is t's high half less q·m's, in (-m, m), and one
//   conditional addition of m brings it into [0, m). q is a low half,
//   which an uneven split forms from one whole product and two low
//   halves. q·m is formed modulo B^N - 1 (B = 2^64, N >= n): from
//   kRedcSplitWrapWords words on with N = 2h from its residues modulo
//   B^h - 1 and B^h + 1, two products of h words joined by the Chinese
//   remainder theorem, from kRedcWrapWords on by a transform that keeps
//   m's. With its low half L known (t's), its high half H is (q·m -
//   L)·B^(N-n) modulo B^N - 1, a rotation of the words, and H < m tells
//   it apart from the other representative, B^N - 1 for 0.
// The sum of the rows is below 2m, and one conditional subtraction reduces
// it.
//
// The power scans the exponent from the top: zero bits square, and a run of
// up to k bits that ends in a one (a window) costs its squarings and one
// product with a precomputed odd power g, g^3, ..., g^(2^k - 1). The window
// size grows with the exponent so that the table's cost stays a small part
// of the whole.
#include "bigints/face/montgomery.h"

#include <algorithm>
#include <bit>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::detail {

namespace {

using detail::DoubleWord;
using kernels::loadPair;
using kernels::storePair;

// Word i of a word vector.
inline Limb* at(Limb* w, std::size_t i) { return w + 2 * i; }
inline const Limb* at(const Limb* w, std::size_t i) { return w + 2 * i; }

// a >= b, for n words each.
bool atLeast(const Limb* a, const Limb* b, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    Word x = loadPair(at(a, i)), y = loadPair(at(b, i));
    if (x != y) return x > y;
  }
  return true;
}

// v := 1/m mod 2^(64n) for odd m of n words, by the same iteration on
// words: with v correct to k words, m·v = 1 + 2^(64k)·h modulo 2^(128k),
// and v - 2^(64k)·(v·h) is correct to 2k.
void inverseOfWords(Limb* v, const Limb* m, std::size_t n, Limb* scratch) {
  std::fill_n(v, 2 * n, Limb{0});
  storePair(v, kernels::inverseModWord(loadPair(m)));
  std::vector<Limb> e(4 * n), p(4 * n);
  for (std::size_t k = 1; k < n;) {
    std::size_t next = std::min(2 * k, n), rise = next - k;
    magnitude::multiplyWords(e.data(), m, next, v, k, scratch);
    magnitude::multiplyWords(p.data(), v, k, at(e.data(), k), rise, scratch);
    // v[k..next) = -p mod 2^(64·rise); v[k..next) is zero.
    kernels::subVV(at(v, k), at(v, k), p.data(), rise, 0);
    k = next;
  }
}

// r[0..n) := x·y mod B^n for x and y of n words, split unevenly: with x =
// x0 + x1·B^k, y likewise, k = 7/10 of n, it is the whole product x0·y0
// and the low n - k words of x1·y0 and x0·y1, themselves low products
// (the split measured 0.96 of an even one's time in a 1000-limb modular
// power). The rows of the low half below kLowProductWords words, the whole
// product from kWholeLowProductWords on. work: 2n + 2 words; scratch:
// the long products' for n words.
void lowProduct(Limb* r, const Limb* x, const Limb* y, std::size_t n, Limb* work, Limb* scratch) {
  if (n < magnitude::kLowProductWords) {
    std::fill_n(r, 2 * n, Limb{0});
    for (std::size_t j = 0; j < n; ++j) kernels::addMulVVW(at(r, j), x, n - j, loadPair(at(y, j)));
    return;
  }
  if (n >= magnitude::kWholeLowProductWords) {
    // The transform's cost hardly falls with the length: the whole product.
    magnitude::multiplyWords(work, x, n, y, n, scratch);
    std::copy_n(work, 2 * n, r);
    return;
  }
  std::size_t high = (7 * n + 9) / 10, low = n - high;
  magnitude::multiplyWords(work, x, high, y, high, scratch);
  std::copy_n(work, 2 * n, r);
  lowProduct(work, at(x, high), y, low, at(work, low), scratch);
  kernels::addVV(at(r, high), at(r, high), work, low, 0);
  lowProduct(work, x, at(y, high), low, at(work, low), scratch);
  kernels::addVV(at(r, high), at(r, high), work, low, 0);
}

// t[0..2N) := x[0..N)² for a residue of 4 to 8 words: the cross
// products' rows, their doubling and the squares on the diagonal, unrolled
// on words held in locals, where the long squares' rows would pay a call
// and a set-up every few words. At 16 words the locals no longer fit the
// registers, and the unrolled square is slower.
template <std::size_t N>
void squareShort(Word* t, const Limb* x) {
  Word a[N], r[2 * N] = {};
  for (std::size_t i = 0; i < N; ++i) a[i] = loadPair(at(x, i));
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) {
    Word carry = 0;
#pragma GCC unroll 8
    for (std::size_t j = i + 1; j < N; ++j) {
      DoubleWord p = DoubleWord{a[i]} * a[j] + r[i + j] + carry;
      r[i + j] = static_cast<Word>(p);
      carry = static_cast<Word>(p >> 64);
    }
    r[i + N] = carry;
  }
  Word shifted = 0, carry = 0;
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) {
    Word lo = r[2 * i], hi = r[2 * i + 1];
    DoubleWord square = DoubleWord{a[i]} * a[i];
    DoubleWord sum = DoubleWord{(lo << 1) | shifted} + static_cast<Word>(square) + carry;
    t[2 * i] = static_cast<Word>(sum);
    sum = DoubleWord{(hi << 1) | (lo >> 63)} + static_cast<Word>(square >> 64) +
          static_cast<Word>(sum >> 64);
    t[2 * i + 1] = static_cast<Word>(sum);
    carry = static_cast<Word>(sum >> 64);
    shifted = hi >> 63;
  }
}

// r := t/R mod m for the 2N words of t (t < m·R), by Montgomery's rows on
// words held in locals and unrolled, as squareShort forms its square: the
// word that the next row's factor q reads comes out of a register, not
// back from memory, so the rows' chain of dependent products is shorter
// than the row kernel's. m is the modulus's N words, inverse -1/m mod 2^64.
template <std::size_t N>
void reduceShort(Limb* out, Word* t, const Word* m, Word inverse) {
  Word bit = 0;
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) {
    Word q = t[i] * inverse;
    Word carry = static_cast<Word>((DoubleWord{q} * m[0] + t[i]) >> 64);
#pragma GCC unroll 8
    for (std::size_t j = 1; j < N; ++j) {
      DoubleWord p = DoubleWord{q} * m[j] + t[i + j] + carry;
      t[i + j] = static_cast<Word>(p);
      carry = static_cast<Word>(p >> 64);
    }
    DoubleWord top = DoubleWord{t[i + N]} + carry + bit;
    t[i + N] = static_cast<Word>(top);
    bit = static_cast<Word>(top >> 64);
  }
  // t[N..2N) + bit·R is below 2m: one subtraction of m at most.
  Word borrow = 0, d[N];
#pragma GCC unroll 8
  for (std::size_t j = 0; j < N; ++j) {
    DoubleWord diff = DoubleWord{t[N + j]} - m[j] - borrow;
    d[j] = static_cast<Word>(diff);
    borrow = static_cast<Word>(diff >> 64) & 1;
  }
  bool keep = borrow > bit;  // t[N..2N) + bit·R < m
  for (std::size_t j = 0; j < N; ++j) storePair(at(out, j), keep ? t[N + j] : d[j]);
}

// Residues modulo B^h - 1 and B^h + 1, for a product modulo B^(2h) - 1
// by the Chinese remainder theorem: two products of h words where the
// whole one takes 2h. A residue modulo B^h - 1 is h words (all ones for
// 0, too); one modulo B^h + 1 is h words and a top bit, for B^h itself.

// r := x mod B^h - 1 for x of n <= 2h words: the halves added, the carry
// out of the top added in again at the bottom.
void foldMinus(Limb* r, const Limb* x, std::size_t n, std::size_t h) {
  std::size_t low = std::min(n, h), above = n - low;
  std::copy_n(x, 2 * low, r);
  std::fill(at(r, low), at(r, h), Limb{0});
  Word carry = kernels::addVV(r, r, at(x, h), above, 0);
  carry = kernels::addVW(at(r, above), at(r, above), h - above, carry);
  while (carry != 0) carry = kernels::addVW(r, r, h, carry);
}

// r := x mod B^h + 1 for x of n <= 2h words, the low half less the high
// half; returns the top bit. A borrow took B^h, one less than B^h + 1.
bool foldPlus(Limb* r, const Limb* x, std::size_t n, std::size_t h) {
  std::size_t low = std::min(n, h), above = n - low;
  std::copy_n(x, 2 * low, r);
  std::fill(at(r, low), at(r, h), Limb{0});
  Word borrow = kernels::subVV(r, r, at(x, h), above, 0);
  borrow = kernels::subVW(at(r, above), at(r, above), h - above, borrow);
  return borrow != 0 && kernels::addVW(r, r, h, 1) != 0;
}

// r := -a mod B^h + 1 for a below B^h; returns the top bit.
bool negatePlus(Limb* r, const Limb* a, std::size_t h) {
  bool zero = true;
  for (std::size_t i = 0; i < h && zero; ++i) zero = loadPair(at(a, i)) == 0;
  std::fill_n(r, 2 * h, Limb{0});
  if (zero) return false;
  kernels::subVV(r, r, a, h, 0);           // B^h - a
  return kernels::addVW(r, r, h, 1) != 0;  // + 1
}

}  // namespace

// The product x·m modulo B^(2h) - 1, m given by its residues.
class SplitWrapProduct {
 public:
  SplitWrapProduct(const Limb* m, std::size_t n)
      : h_((n + 1) / 2), minus_(2 * h_), plus_(2 * h_), work_(2 * 8 * h_) {
    foldMinus(minus_.data(), m, n, h_);
    plusTop_ = foldPlus(plus_.data(), m, n, h_);
  }
  std::size_t words() const { return 2 * h_; }

  // w[0..2h) := x·m mod B^(2h) - 1 for x of n <= 2h words.
  void multiply(Limb* w, const Limb* x, std::size_t n, Limb* scratch) {
    std::size_t h = h_;
    Limb* a = work_.data();  // modulo B^h - 1
    Limb* c = at(a, h);      // modulo B^h + 1
    Limb* folded = at(c, h);
    Limb* product = at(folded, h);  // 2h words
    foldMinus(folded, x, n, h);
    magnitude::multiplyWords(product, folded, h, minus_.data(), h, scratch);
    foldMinus(a, product, 2 * h, h);
    bool xTop = foldPlus(folded, x, n, h), cTop;
    if (xTop && plusTop_) {
      std::fill_n(c, 2 * h, Limb{0});
      storePair(c, 1);  // (-1)·(-1)
      cTop = false;
    } else if (xTop) {
      cTop = negatePlus(c, plus_.data(), h);
    } else if (plusTop_) {
      cTop = negatePlus(c, folded, h);
    } else {
      magnitude::multiplyWords(product, folded, h, plus_.data(), h, scratch);
      cTop = foldPlus(c, product, 2 * h, h);
    }
    join(w, a, c, cTop);
  }

 private:
  // w := the W below B^(2h) - 1 with W = a mod B^h - 1 and W = c + top·B^h
  // mod B^h + 1: W = c' + (B^h + 1)·k for k = (a - c')/2 mod B^h - 1, as
  // B^h + 1 is 2 modulo B^h - 1 and 1/2 is B^h/2 there.
  void join(Limb* w, const Limb* a, const Limb* c, bool top) const {
    std::size_t h = h_;
    Limb* k = at(w, h);  // the difference, then k, in the high half
    Word borrow = kernels::subVV(k, a, c, h, 0) + (top ? 1 : 0);
    // Each borrow took B^h, one more than B^h - 1; for the top bit c' is
    // c + B^h, which is c + 1 modulo B^h - 1.
    while (borrow != 0) borrow = kernels::subVW(k, k, h, borrow);
    // Halve: an odd difference d gives (d + B^h - 1)/2 = (d >> 1) + B^h/2.
    bool odd = (loadPair(k) & 1) != 0, allOnes = true;
    for (std::size_t i = 0; i < h; ++i) {
      Word word = loadPair(at(k, i));
      Word next = i + 1 < h ? loadPair(at(k, i + 1)) : (odd ? 1 : 0);
      Word halved = (word >> 1) | (next << 63);
      storePair(at(k, i), halved);
      allOnes = allOnes && halved == ~Word{0};
    }
    if (allOnes) std::fill_n(k, 2 * h, Limb{0});  // B^h - 1 is 0 too
    // W = k·B^h + k + c'.
    Word carry = kernels::addVV(w, k, c, h, 0);
    carry += top ? 1 : 0;
    kernels::addVW(k, k, h, carry);
  }

  std::size_t h_;
  std::vector<Limb> minus_, plus_;
  bool plusTop_ = false;
  std::vector<Limb> work_;
};

namespace {

// The words of |a| in n words (a must fit), and a value from n words.
void toWords(Limb* w, const BigInt& a, std::size_t n) {
  std::size_t size = std::min(a.limbs.size(), 2 * n);
  std::copy_n(a.limbs.data(), size, w);
  std::fill(w + size, w + 2 * n, Limb{0});
}

BigInt fromWords(const Limb* w, std::size_t n) {
  BigInt result;
  result.limbs.resizeForOverwrite(2 * n);
  std::copy_n(w, 2 * n, result.limbs.data());
  normalize(result);
  return result;
}

}  // namespace

Modulus::Modulus(const BigInt& m)
    : n_((kernels::significantLimbs(m.limbs.data(), m.limbs.size()) + 1) / 2), m_(2 * n_) {
  toWords(m_.data(), m, n_);
  inverse_ = ~kernels::inverseModWord(loadPair(m_.data())) + 1;
  mWords_.resize(n_);
  for (std::size_t i = 0; i < n_; ++i) mWords_[i] = loadPair(at(m_.data(), i));
  product_.resize(4 * n_);
  scratch_.resize(2 * magnitude::scratchWords(n_));
  BigInt modulus = abs(m);
  normalize(modulus);
  rSquared_.resize(2 * n_);
  unit_.resize(2 * n_);
  toWords(rSquared_.data(),
          bigints::mod(shl(one, int64_t{128} * static_cast<int64_t>(n_)), modulus), n_);
  toWords(unit_.data(), bigints::mod(shl(one, int64_t{64} * static_cast<int64_t>(n_)), modulus),
          n_);
  if (n_ >= magnitude::kRedcByProductsWords) {
    mInverse_.resize(2 * n_);
    inverseOfWords(mInverse_.data(), m_.data(), n_, scratch_.data());
    std::size_t product = 2 * n_;
    if (n_ >= magnitude::kRedcWrapWords) {
      wrap_ = std::make_unique<magnitude::WrapProduct>(n_);
      wrap_->prepare(m_.data(), n_);
      product = std::max(product, wrap_->words());
    } else if (n_ >= magnitude::kRedcSplitWrapWords) {
      split_ = std::make_unique<SplitWrapProduct>(m_.data(), n_);
      product = std::max(product, split_->words());
    }
    // q, q·m and its high half, and lowProduct's work.
    quotient_.resize(2 * (n_ + product + n_));
    work_.resize(2 * (2 * n_ + 2));
  }
}

Modulus::~Modulus() = default;

// H := q·m / B^n for q·m whose low n words are t's, from its residue w
// modulo B^N - 1 (N words, overwritten).
void Modulus::highHalfOfWrapped(Limb* h, Limb* w, std::size_t big, const Limb* t) const {
  std::size_t n = n_;
  Word borrow = kernels::subVV(w, w, t, n, 0);
  borrow = kernels::subVW(at(w, n), at(w, n), big - n, borrow);
  // A borrow out of the top took B^N, one more than B^N - 1.
  while (borrow != 0) borrow = kernels::subVW(w, w, big, 1);
  bool allOnes = true;
  for (std::size_t i = 0; i < big && allOnes; ++i) allOnes = loadPair(at(w, i)) == ~Word{0};
  if (allOnes) {
    std::fill_n(h, 2 * n, Limb{0});
    return;
  }
  // Times B^(N-n): word i moves to word i + N - n, modulo N.
  for (std::size_t j = 0; j < n; ++j) storePair(at(h, j), loadPair(at(w, (j + n) % big)));
}

void Modulus::reduce(Limb* r, Limb* t) {
  const Limb* m = m_.data();
  if (n_ < magnitude::kRedcByProductsWords) {
    Word carry = kernels::montgomeryRedcVVW(t, m, n_, inverse_);
    if (carry != 0 || atLeast(at(t, n_), m, n_)) {
      kernels::subVV(r, at(t, n_), m, n_, 0);
    } else {
      std::copy_n(at(t, n_), 2 * n_, r);
    }
    return;
  }
  Limb* q = quotient_.data();
  Limb* qm = at(q, n_);
  Limb* high = at(qm, quotient_.size() / 2 - 2 * n_);
  // q = t·(1/m) mod R.
  lowProduct(q, t, mInverse_.data(), n_, work_.data(), scratch_.data());
  if (wrap_) {
    wrap_->multiplyByPrepared(qm, q, n_);
    highHalfOfWrapped(high, qm, wrap_->words(), t);
  } else if (split_) {
    split_->multiply(qm, q, n_, scratch_.data());
    highHalfOfWrapped(high, qm, split_->words(), t);
  } else {
    magnitude::multiplyWords(qm, q, n_, m, n_, scratch_.data());
    high = at(qm, n_);
  }
  if (kernels::subVV(r, at(t, n_), high, n_, 0) != 0) kernels::addVV(r, r, m, n_, 0);
}

void Modulus::multiply(Limb* r, const Limb* a, const Limb* b) {
  magnitude::multiplyWords(product_.data(), a, n_, b, n_, scratch_.data());
  reduce(r, product_.data());
}

namespace {

// r := a²/R mod m for a residue of N words, both steps on locals.
template <std::size_t N>
void squareAndReduceShort(Limb* r, const Limb* a, const Word* m, Word inverse) {
  Word t[2 * N];
  squareShort<N>(t, a);
  reduceShort<N>(r, t, m, inverse);
}

}  // namespace

void Modulus::square(Limb* r, const Limb* a) {
  const Word* m = mWords_.data();
  switch (n_) {
    case 4: squareAndReduceShort<4>(r, a, m, inverse_); return;
    case 5: squareAndReduceShort<5>(r, a, m, inverse_); return;
    case 6: squareAndReduceShort<6>(r, a, m, inverse_); return;
    case 7: squareAndReduceShort<7>(r, a, m, inverse_); return;
    case 8: squareAndReduceShort<8>(r, a, m, inverse_); return;
    default: magnitude::squareWords(product_.data(), a, n_, scratch_.data());
  }
  reduce(r, product_.data());
}

void Modulus::add(Limb* r, const Limb* a, const Limb* b) const {
  Word carry = kernels::addVV(r, a, b, n_, 0);
  if (carry != 0 || atLeast(r, m_.data(), n_)) kernels::subVV(r, r, m_.data(), n_, 0);
}

void Modulus::subtract(Limb* r, const Limb* a, const Limb* b) const {
  if (kernels::subVV(r, a, b, n_, 0) != 0) kernels::addVV(r, r, m_.data(), n_, 0);
}

void Modulus::toResidue(Limb* r, const BigInt& a) {
  std::vector<Limb> value(2 * n_);
  toWords(value.data(), a, n_);
  multiply(r, value.data(), rSquared_.data());
}

BigInt Modulus::fromResidue(const Limb* a) {
  Limb* t = product_.data();
  std::copy_n(a, 2 * n_, t);
  std::fill_n(at(t, n_), 2 * n_, Limb{0});
  std::vector<Limb> r(2 * n_);
  reduce(r.data(), t);
  return fromWords(r.data(), n_);
}

namespace {

// The window size for an exponent of the given bit length.
int windowBits(int64_t bits) {
  constexpr int64_t kLimits[] = {8, 24, 80, 240, 672, 1792};
  int k = 1;
  for (int64_t limit : kLimits) {
    if (bits > limit) ++k;
  }
  return k;
}

bool bitOf(const BigInt& e, int64_t i) { return ((e.limbs.data()[i / 32] >> (i % 32)) & 1) != 0; }

}  // namespace

BigInt power(const BigInt& base, const BigInt& exponent, Modulus& m) {
  std::size_t n = m.words();
  std::size_t top = exponent.limbs.size();
  while (top > 0 && exponent.limbs.data()[top - 1] == 0) --top;
  int64_t bits = 32 * static_cast<int64_t>(top) - std::countl_zero(exponent.limbs.data()[top - 1]);
  int k = windowBits(bits);
  // table[j] = g^(2j + 1), residues of n words each.
  std::size_t entries = std::size_t{1} << (k - 1);
  std::vector<Limb> table(2 * entries * n);
  std::vector<Limb> acc(2 * n);
  m.toResidue(table.data(), base);
  if (entries > 1) {
    m.square(acc.data(), table.data());
    for (std::size_t j = 1; j < entries; ++j) {
      m.multiply(table.data() + 2 * j * n, table.data() + 2 * (j - 1) * n, acc.data());
    }
  }
  bool started = false;
  for (int64_t i = bits - 1; i >= 0;) {
    if (!bitOf(exponent, i)) {
      m.square(acc.data(), acc.data());
      --i;
      continue;
    }
    int64_t low = std::max<int64_t>(i - k + 1, 0);
    while (!bitOf(exponent, low)) ++low;
    std::size_t window = 0;
    for (int64_t j = i; j >= low; --j) window = (window << 1) | (bitOf(exponent, j) ? 1 : 0);
    const Limb* entry = table.data() + 2 * (window / 2) * n;
    if (started) {
      for (int64_t j = i; j >= low; --j) m.square(acc.data(), acc.data());
      m.multiply(acc.data(), acc.data(), entry);
    } else {
      std::copy_n(entry, 2 * n, acc.data());
      started = true;
    }
    i = low - 1;
  }
  return m.fromResidue(acc.data());
}

}  // namespace bigints::detail
