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
// products; operands of up to four limbs take a straight-line form of it.
// The product, and so every limb of the result, is the same either way.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "bigints/arith.h"
#include "bigints/bigints.h"

namespace bigints {

namespace {

// From this many limbs in the shorter operand on, the rows run over 64-bit
// words; below it, converting to words costs more than it saves.
constexpr std::size_t kWordRowsFrom = 2;

using arith::DoubleWord;
using arith::Word;

// The low and the high word of 1 to 4 limbs, the first with one load when
// there are two limbs or more.
inline Word lowWords(const uint32_t* x, std::size_t n) {
  if (n == 1) return x[0];
  Word w;
  std::memcpy(&w, x, sizeof(w));
  if constexpr (std::endian::native != std::endian::little) w = arith::join(x[1], x[0]);
  return w;
}

inline Word highWords(const uint32_t* x, std::size_t n) {
  if (n <= 2) return 0;
  if (n == 3) return x[2];
  return arith::join(x[3], x[2]);
}

// The full product of two words: returns the low word, high receives the
// high one.
inline Word mulWide(Word a, Word b, Word& high) {
  DoubleWord p = DoubleWord{a} * b;
  high = static_cast<Word>(p >> 64);
  return static_cast<Word>(p);
}

// sum := a + b; returns the carry out, 0 or 1.
inline Word addCarry(Word a, Word b, Word& sum) {
  sum = a + b;
  return sum < a ? 1 : 0;
}

// out := x·y for operands of up to four limbs each: two 64-bit words each,
// four hardware products, summed column by column in 128-bit accumulators.
// Every operand word is read before out is written, so out may be the
// storage of an operand. Normalised for any operands.
void multiplySmall(LimbVector& out, const uint32_t* x, std::size_t lx, const uint32_t* y,
                   std::size_t ly) {
  Word a0 = lowWords(x, lx), a1 = highWords(x, lx);
  Word b0 = lowWords(y, ly), b1 = highWords(y, ly);
  // The four products as word pairs, summed column by column with explicit
  // carries: the compiler keeps this in registers, where 128-bit sums of
  // zero-extended words would be spilled.
  Word h00, l00 = mulWide(a0, b0, h00);
  Word h01, l01 = mulWide(a0, b1, h01);
  Word h10, l10 = mulWide(a1, b0, h10);
  Word h11, l11 = mulWide(a1, b1, h11);
  Word w0 = l00, w1, w2, w3;
  Word carry1 = addCarry(h00, l01, w1);
  carry1 += addCarry(w1, l10, w1);
  Word carry2 = addCarry(h01, h10, w2);
  carry2 += addCarry(w2, l11, w2);
  carry2 += addCarry(w2, carry1, w2);
  w3 = h11 + carry2;  // the product fits in four words, so this cannot wrap
  // A LimbVector always has room for kInlineLimbs = 8 limbs, so all four
  // words are stored, one 64-bit store each, before the length is set to
  // the significant limbs (never more than lx + ly).
  out.resizeForOverwrite(lx + ly);
  uint32_t* r = out.data();
  arith::storeWord(r, w0);
  arith::storeWord(r + 2, w1);
  arith::storeWord(r + 4, w2);
  arith::storeWord(r + 6, w3);
  Word top = w3 != 0 ? w3 : w2 != 0 ? w2 : w1 != 0 ? w1 : w0;
  std::size_t topWord = w3 != 0 ? 3 : w2 != 0 ? 2 : w1 != 0 ? 1 : 0;
  out.resize(2 * topWord + (arith::high(top) != 0 ? 2 : 1));
}

// Operands too long for multiplySmall: the schoolbook rows over 64-bit words,
// a quarter of the products of the limb rows. The words live on the stack
// up to kStackWords, else in one heap block.
constexpr std::size_t kStackWords = 96;

void multiplyWords(uint32_t* r, const uint32_t* x, std::size_t lx, const uint32_t* y,
                   std::size_t ly) {
  std::size_t wx = (lx + 1) / 2, wy = (ly + 1) / 2, total = 2 * (wx + wy);
  Word stack[kStackWords];
  std::unique_ptr<Word[]> heap;
  Word* words = stack;
  if (total > kStackWords) {
    heap.reset(new Word[total]);
    words = heap.get();
  }
  Word* a = words;
  Word* b = a + wx;
  Word* p = b + wy;
  arith::loadWords(a, x, lx);
  arith::loadWords(b, y, ly);
  p[wx] = arith::mulWordWide(p, a, wx, b[0]);
  for (std::size_t j = 1; j < wy; ++j) p[j + wx] = arith::addMulWordWide(p + j, a, wx, b[j]);
  // The product is below 2^(32·(lx + ly)), so the words past that are zero.
  arith::storeWords(r, p, lx + ly);
}

}  // namespace

void unsignedMultiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  std::size_t lb = x.limbs.size(), lc = y.limbs.size();
  const uint32_t* b = x.limbs.data();
  const uint32_t* c = y.limbs.data();
  if (lb == 0 || lc == 0) {
    result.limbs = LimbVector(0);
    return;
  }
  if (lb <= 4 && lc <= 4 && lb != 0 && lc != 0) {
    multiplySmall(result.limbs, b, lb, c, lc);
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
  result.limbs.resizeForOverwrite(lb + lc);
  uint32_t* r = result.limbs.data();
  if (lc >= kWordRowsFrom) {
    multiplyWords(r, b, lb, c, lc);
  } else {
    r[lb] = arith::mulWord(r, b, lb, c[0]);
    for (std::size_t j = 1; j < lc; ++j) r[j + lb] = arith::addMulWord(r + j, b, lb, c[j]);
  }
  normalize(result);
}

void multiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  bool negative = x.negative != y.negative;
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  if (lx <= 4 && ly <= 4 && lx != 0 && ly != 0) {
    // The small product is normalised, and [0] for a zero operand.
    multiplySmall(result.limbs, x.limbs.data(), lx, y.limbs.data(), ly);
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
  result.negative = negative;
}

BigInt operator*(const BigInt& x, const BigInt& y) {
  BigInt result;
  multiplication(result, x, y);
  return result;
}

}  // namespace bigints
