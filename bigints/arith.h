// Word-level kernels over little-endian arrays of 32-bit limbs.
//
// Everything here is a loop over raw limb pointers with 64-bit intermediates:
// no allocation, no signs, no normalisation. The signed layer (the other
// sources of this folder) decides which kernel runs on which operands and
// sizes the results before calling in. Unless a kernel says otherwise, the
// result may be the same array as an operand, since every word is read
// before the word at the same index is written.
#ifndef BIGINTS_ARITH_H
#define BIGINTS_ARITH_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The few word primitives that the header's inline paths need too (limb
// pairs as words, the hardware 128/64 division) are defined there once;
// the kernels here use them under their own names.
#include "bigints/bigints.h"

namespace bigints::arith {

using Limb = uint32_t;
using Wide = uint64_t;
constexpr int kLimbBits = 32;

inline Limb low(Wide w) { return static_cast<Limb>(w); }
inline Limb high(Wide w) { return static_cast<Limb>(w >> kLimbBits); }
inline Wide join(Limb hi, Limb lo) { return (Wide{hi} << kLimbBits) | lo; }

// r[0..n) = x[0..n) + carry, where carry may be any 32-bit word; returns the
// carry out. Runs over every limb, not stopping when the carry dies.
inline Limb addWord(Limb* r, const Limb* x, std::size_t n, Wide carry) {
  for (std::size_t i = 0; i < n; ++i) {
    carry += x[i];
    r[i] = low(carry);
    carry >>= kLimbBits;
  }
  return low(carry);
}

// r[0..n) = x[0..n) - borrow, where borrow may be any 32-bit word; returns the
// borrow out of the top limb (0 or 1).
inline Limb subWord(Limb* r, const Limb* x, std::size_t n, Limb borrow) {
  for (std::size_t i = 0; i < n; ++i) {
    Wide t = Wide{x[i]} - borrow;
    r[i] = low(t);
    borrow = high(t) & 1;
  }
  return borrow;
}

// Three-way comparison of two n-limb magnitudes, from the top: the difference
// of the first differing limbs, or 0.
inline int64_t cmpN(const Limb* x, const Limb* y, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    if (x[i] != y[i]) return int64_t{x[i]} - int64_t{y[i]};
  }
  return 0;
}

// r[0..n) = x[0..n) * y; returns the top limb of the product.
inline Limb mulWord(Limb* r, const Limb* x, std::size_t n, Limb y) {
  Wide t = 0;
  for (std::size_t i = 0; i < n; ++i) {
    t += Wide{x[i]} * y;
    r[i] = low(t);
    t >>= kLimbBits;
  }
  return low(t);
}

// q[0..n) = x[0..n) div d, from the top down; returns x mod d. d != 0.
inline Limb divWord(Limb* q, const Limb* x, std::size_t n, Limb d) {
  Wide r = 0;
  for (std::size_t i = n; i-- > 0;) {
    Wide t = (r << kLimbBits) | x[i];
    q[i] = low(t / d);
    r = t % d;
  }
  return low(r);
}

// The number of limbs of x[0..n) below its highest non-zero limb, plus one;
// 0 when every limb is zero.
inline std::size_t significantLimbs(const Limb* x, std::size_t n) {
  while (n > 0 && x[n - 1] == 0) --n;
  return n;
}

// ---------------------------------------------------------------------------
// Two-limb words. Small operands are also handled as arrays of 64-bit words,
// two limbs each, where one machine instruction does the work of four limb
// steps. These helpers move between the two views and do the word
// arithmetic that has no portable spelling.
// ---------------------------------------------------------------------------

using Word = uint64_t;
using DoubleWord = unsigned __int128;

// The 64-bit words of x[0..n): w[i] = x[2i] + x[2i+1]·2^32, the top word
// zero-extended when n is odd. Returns the word count.
inline std::size_t loadWords(Word* w, const Limb* x, std::size_t n) {
  std::size_t words = (n + 1) / 2;
  if constexpr (std::endian::native == std::endian::little) {
    // One load per word. The empty assembly statement keeps the compiler
    // from turning the loop into a call of the library's copy, whose wider
    // loads cannot take their data from the word stores that have just
    // written the limbs and wait for them to reach the cache.
    for (std::size_t i = 0; i < n / 2; ++i) {
      Word v;
      std::memcpy(&v, x + 2 * i, sizeof(Word));
      __asm__("" : "+r"(v));
      w[i] = v;
    }
    if (n % 2 != 0) w[n / 2] = x[n - 1];
    return words;
  }
  for (std::size_t i = 0; i < n / 2; ++i) w[i] = join(x[2 * i + 1], x[2 * i]);
  if (n % 2 != 0) w[n / 2] = x[n - 1];
  return words;
}

// x[0..n) from the words w, low limb first; n may be odd, the top limb of
// the last word then dropped.
inline void storeWords(Limb* x, const Word* w, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    // Limbs in memory are the words' halves in this order already.
    std::memcpy(x, w, n * sizeof(Limb));
    return;
  }
  for (std::size_t i = 0; i < n / 2; ++i) {
    x[2 * i] = low(w[i]);
    x[2 * i + 1] = high(w[i]);
  }
  if (n % 2 != 0) x[n - 1] = low(w[n / 2]);
}

// Word i of the limbs x[0..n), zero past the end. For the short operands of
// the word fast paths, where n is at most 8.
inline Word wordAt(const Limb* x, std::size_t n, std::size_t i) {
  return detail::limbWord(x, n, i);
}

// Stores one word as the two limbs x[0], x[1].
inline void storeWord(Limb* x, Word w) { detail::storeLimbPair(x, w); }

// Stores v as the four limbs x[0..4), one 64-bit store per half; returns
// the number of its significant limbs, at least 1 (for zero).
inline std::size_t storeDoubleWord(Limb* x, DoubleWord v) {
  Word lo = static_cast<Word>(v), hi = static_cast<Word>(v >> 64);
  storeWord(x, lo);
  storeWord(x + 2, hi);
  if (hi != 0) return high(hi) != 0 ? 4 : 3;
  return high(lo) != 0 ? 2 : 1;
}

// The number of significant limbs of the value w[0] + w[1]·2^64 + ... of
// `words` words, at least 1 (for zero).
inline std::size_t significantLimbsOfWords(const Word* w, std::size_t words) {
  std::size_t top = words;
  while (top > 1 && w[top - 1] == 0) --top;
  return 2 * (top - 1) + (high(w[top - 1]) != 0 ? 2 : 1);
}

// (hi·2^64 + lo) div d, with the remainder in rem; requires hi < d, so the
// quotient fits in one word.
inline Word divWide(Word hi, Word lo, Word d, Word& rem) {
  return detail::divideWide(hi, lo, d, rem);
}

// ---------------------------------------------------------------------------
// Limb pairs. The long multiplications and divisions work on the limb
// arrays themselves, read and written two limbs at a time as 64-bit words,
// so that even-length operands need no conversion. Counts are in words
// (pairs of limbs) unless a kernel says otherwise. Loops are unrolled by
// two words, which lets the carries of neighbouring words overlap.
// ---------------------------------------------------------------------------

// The word made of the limbs x[0] (low) and x[1].
inline Word loadPair(const Limb* x) { return detail::loadLimbPair(x); }

// r[0..n) = x[0..n) * y, in words; returns the top word.
inline Word mulPairs(Limb* r, const Limb* x, std::size_t n, Word y) {
  Word carry = 0;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    DoubleWord t0 = DoubleWord{loadPair(x + 2 * i)} * y + carry;
    DoubleWord t1 = DoubleWord{loadPair(x + 2 * i + 2)} * y + static_cast<Word>(t0 >> 64);
    storeWord(r + 2 * i, static_cast<Word>(t0));
    storeWord(r + 2 * i + 2, static_cast<Word>(t1));
    carry = static_cast<Word>(t1 >> 64);
  }
  if (i < n) {
    DoubleWord t = DoubleWord{loadPair(x + 2 * i)} * y + carry;
    storeWord(r + 2 * i, static_cast<Word>(t));
    carry = static_cast<Word>(t >> 64);
  }
  return carry;
}

// r[0..n) += x[0..n) * y, in words; returns the carry word, which cannot
// overflow: (2^64-1)^2 + 2·(2^64-1) = 2^128 - 1.
inline Word addMulPairs(Limb* r, const Limb* x, std::size_t n, Word y) {
#if defined(__x86_64__)
  // Two words a step: both products first, each added to its result word,
  // and then the carry of the step before runs through the two sums with
  // one add and two adds-with-carry, so the chain from carry to carry is
  // three instructions for two words. An odd first word goes alone. The
  // index counts up from -n to 0, so the loop needs no separate compare.
  if (n == 0) return 0;
  Word carry = 0, low, high;
  auto i = -static_cast<std::ptrdiff_t>(n);
  const Limb* xEnd = x + 2 * n;
  Limb* rEnd = r + 2 * n;
  __asm__ volatile(
      "testq $1, %[i]\n\t"
      "jz 2f\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "addq (%[r],%[i],8), %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %%rax, (%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "incq %[i]\n\t"
      "jz 3f\n"
      "2:\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "movq %%rax, %[low]\n\t"
      "movq %%rdx, %[high]\n\t"
      "movq 8(%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "addq (%[r],%[i],8), %[low]\n\t"
      "adcq $0, %[high]\n\t"
      "addq 8(%[r],%[i],8), %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      "addq %[c], %[low]\n\t"
      "adcq %[high], %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %[low], (%[r],%[i],8)\n\t"
      "movq %%rax, 8(%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "addq $2, %[i]\n\t"
      "jnz 2b\n"
      "3:"
      : [c] "+&r"(carry), [i] "+&r"(i), [low] "=&r"(low), [high] "=&r"(high)
      : [x] "r"(xEnd), [r] "r"(rEnd), [y] "r"(y)
      : "rax", "rdx", "cc", "memory");
  return carry;
#else
  Word carry = 0;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    DoubleWord p0 = DoubleWord{loadPair(x + 2 * i)} * y;
    DoubleWord p1 = DoubleWord{loadPair(x + 2 * i + 2)} * y;
    DoubleWord t0 = p0 + loadPair(r + 2 * i) + carry;
    DoubleWord t1 = p1 + loadPair(r + 2 * i + 2) + static_cast<Word>(t0 >> 64);
    storeWord(r + 2 * i, static_cast<Word>(t0));
    storeWord(r + 2 * i + 2, static_cast<Word>(t1));
    carry = static_cast<Word>(t1 >> 64);
  }
  if (i < n) {
    DoubleWord t = DoubleWord{loadPair(x + 2 * i)} * y + loadPair(r + 2 * i) + carry;
    storeWord(r + 2 * i, static_cast<Word>(t));
    carry = static_cast<Word>(t >> 64);
  }
  return carry;
#endif
}

// r[0..n) = x[0..n) + y[0..n) + carry, in words; returns the carry out.
inline Word addPairs(Limb* r, const Limb* x, const Limb* y, std::size_t n, Word carry = 0) {
  for (std::size_t i = 0; i < n; ++i) {
    DoubleWord t = DoubleWord{loadPair(x + 2 * i)} + loadPair(y + 2 * i) + carry;
    storeWord(r + 2 * i, static_cast<Word>(t));
    carry = static_cast<Word>(t >> 64);
  }
  return carry;
}

// r[0..n) = x[0..n) - y[0..n) - borrow, in words; returns the borrow out.
inline Word subPairs(Limb* r, const Limb* x, const Limb* y, std::size_t n, Word borrow = 0) {
  for (std::size_t i = 0; i < n; ++i) {
    Word a = loadPair(x + 2 * i), b = loadPair(y + 2 * i);
    Word d = a - b;
    Word out = (a < b) | (d < borrow);
    storeWord(r + 2 * i, d - borrow);
    borrow = out;
  }
  return borrow;
}

// r[0..n) += carry, in words, stopping once the carry is spent; returns
// what is left of it, 0 or 1 past the first word.
inline Word addCarryPairs(Limb* r, std::size_t n, Word carry) {
  for (std::size_t i = 0; i < n && carry != 0; ++i) {
    Word sum = loadPair(r + 2 * i) + carry;
    carry = sum < carry;
    storeWord(r + 2 * i, sum);
  }
  return carry;
}

// r[0..n) -= borrow, in words, stopping once the borrow is spent; returns
// what is left of it.
inline Word subBorrowPairs(Limb* r, std::size_t n, Word borrow) {
  for (std::size_t i = 0; i < n && borrow != 0; ++i) {
    Word w = loadPair(r + 2 * i);
    storeWord(r + 2 * i, w - borrow);
    borrow = w < borrow;
  }
  return borrow;
}

// ---------------------------------------------------------------------------
// Word loops for addition, subtraction and the shifts: the same results as
// the limb loops above, two limbs per step. Limbs are read and written in
// 64-bit pairs at any limb offset; an odd limb is handled alone.
// ---------------------------------------------------------------------------

// a + b + carry; carry (0 or 1) becomes the carry out. On x86-64 the
// intrinsics keep the carry in the flag, one add-with-carry per word.
inline Word addWithCarry(Word a, Word b, Word& carry) {
#if defined(__x86_64__)
  unsigned long long sum;
  carry = _addcarry_u64(static_cast<unsigned char>(carry), a, b, &sum);
  return sum;
#else
  DoubleWord t = DoubleWord{a} + b + carry;
  carry = static_cast<Word>(t >> 64);
  return static_cast<Word>(t);
#endif
}

// a - b - borrow; borrow (0 or 1) becomes the borrow out.
inline Word subWithBorrow(Word a, Word b, Word& borrow) {
#if defined(__x86_64__)
  unsigned long long difference;
  borrow = _subborrow_u64(static_cast<unsigned char>(borrow), a, b, &difference);
  return difference;
#else
  DoubleWord t = DoubleWord{a} - b - borrow;
  borrow = static_cast<Word>(t >> 64) & 1;
  return static_cast<Word>(t);
#endif
}

// The carry chains of the long additions and subtractions, in words. The
// intrinsics above leave the compiler to move the carry between the flag
// and a register at every word, which costs several times the add itself;
// on x86-64 these loops are spelled out so that the carry stays in the flag
// from the first word to the last: the pointer steps (lea), the count (dec)
// and the loop tests (jrcxz, jnz) all leave it alone. The words left over
// from a multiple of four go first, one at a time, then four per step.
//
// Every assembly statement that writes memory is volatile: the compiler
// may otherwise drop one whose register outputs a caller leaves unused,
// stores and all.
#if defined(__x86_64__)
// clang-format off
#define BIGINTS_CARRY_CHAIN(op)      \
  "bt $0, %[c]\n\t"                  \
  "jrcxz 2f\n"                       \
  "1:\n\t"                           \
  "movq (%[x]), %[a]\n\t"            \
  op " (%[y]), %[a]\n\t"             \
  "movq %[a], (%[r])\n\t"            \
  "leaq 8(%[x]), %[x]\n\t"           \
  "leaq 8(%[y]), %[y]\n\t"           \
  "leaq 8(%[r]), %[r]\n\t"           \
  "decq %%rcx\n\t"                   \
  "jnz 1b\n"                         \
  "2:\n\t"                           \
  "movq %[blocks], %%rcx\n\t"        \
  "jrcxz 4f\n"                       \
  "3:\n\t"                           \
  "movq (%[x]), %[a]\n\t"            \
  "movq 8(%[x]), %[b]\n\t"           \
  op " (%[y]), %[a]\n\t"             \
  op " 8(%[y]), %[b]\n\t"            \
  "movq %[a], (%[r])\n\t"            \
  "movq %[b], 8(%[r])\n\t"           \
  "movq 16(%[x]), %[a]\n\t"          \
  "movq 24(%[x]), %[b]\n\t"          \
  op " 16(%[y]), %[a]\n\t"           \
  op " 24(%[y]), %[b]\n\t"           \
  "movq %[a], 16(%[r])\n\t"          \
  "movq %[b], 24(%[r])\n\t"          \
  "leaq 32(%[x]), %[x]\n\t"          \
  "leaq 32(%[y]), %[y]\n\t"          \
  "leaq 32(%[r]), %[r]\n\t"          \
  "decq %%rcx\n\t"                   \
  "jnz 3b\n"                         \
  "4:\n\t"                           \
  "movl $0, %k[c]\n\t"               \
  "adcl $0, %k[c]"
// clang-format on
#endif

// r[0..words) = x[0..words) + y[0..words) + carry in 64-bit words, the limb
// pairs at even offsets from each pointer; carry (0 or 1) becomes the carry
// out. r may be x or y.
inline Word addWordsWithCarry(Limb* r, const Limb* x, const Limb* y, std::size_t words,
                              Word carry) {
#if defined(__x86_64__)
  std::size_t count = words % 4;
  Word a, b;
  __asm__ volatile(BIGINTS_CARRY_CHAIN("adcq")
                   : [c] "+r"(carry), [x] "+r"(x), [y] "+r"(y), [r] "+r"(r),
                     "+c"(count), [a] "=&r"(a), [b] "=&r"(b)
                   : [blocks] "r"(words / 4)
                   : "cc", "memory");
  return carry;
#else
  for (std::size_t i = 0; i < words; ++i) {
    DoubleWord t = DoubleWord{loadPair(x + 2 * i)} + loadPair(y + 2 * i) + carry;
    storeWord(r + 2 * i, static_cast<Word>(t));
    carry = static_cast<Word>(t >> 64);
  }
  return carry;
#endif
}

// r[0..words) = x[0..words) - y[0..words) - borrow in 64-bit words, as
// addWordsWithCarry; borrow (0 or 1) becomes the borrow out. r may be x or y.
inline Word subWordsWithBorrow(Limb* r, const Limb* x, const Limb* y, std::size_t words,
                               Word borrow) {
#if defined(__x86_64__)
  std::size_t count = words % 4;
  Word a, b;
  __asm__ volatile(BIGINTS_CARRY_CHAIN("sbbq")
                   : [c] "+r"(borrow), [x] "+r"(x), [y] "+r"(y), [r] "+r"(r),
                     "+c"(count), [a] "=&r"(a), [b] "=&r"(b)
                   : [blocks] "r"(words / 4)
                   : "cc", "memory");
  return borrow;
#else
  for (std::size_t i = 0; i < words; ++i) {
    DoubleWord t = DoubleWord{loadPair(x + 2 * i)} - loadPair(y + 2 * i) - borrow;
    storeWord(r + 2 * i, static_cast<Word>(t));
    borrow = static_cast<Word>(t >> 64) & 1;
  }
  return borrow;
#endif
}

#if defined(__x86_64__)
#undef BIGINTS_CARRY_CHAIN
#endif

// r[0..words) = x[0..words) + carry in words, for a carry of 0 or 1;
// returns the carry out. Once the carry is spent the rest is a copy (none
// when r is x), the same words as adding zero to each. r is x or does not
// overlap it.
inline Word addCarryToWords(Limb* r, const Limb* x, std::size_t words, Word carry) {
  std::size_t i = 0;
  for (; i < words && carry != 0; ++i) {
    Word w = loadPair(x + 2 * i) + 1;
    storeWord(r + 2 * i, w);
    carry = w == 0 ? 1 : 0;
  }
  if (r != x && i < words) std::memcpy(r + 2 * i, x + 2 * i, (words - i) * sizeof(Word));
  return carry;
}

// r[0..words) = x[0..words) - borrow in words, for a borrow of 0 or 1, as
// addCarryToWords; returns the borrow out.
inline Word subBorrowFromWords(Limb* r, const Limb* x, std::size_t words, Word borrow) {
  std::size_t i = 0;
  for (; i < words && borrow != 0; ++i) {
    Word w = loadPair(x + 2 * i);
    storeWord(r + 2 * i, w - 1);
    borrow = w == 0 ? 1 : 0;
  }
  if (r != x && i < words) std::memcpy(r + 2 * i, x + 2 * i, (words - i) * sizeof(Word));
  return borrow;
}

// Pairs are always taken at even limb offsets: the limbs of a result just
// written by a pair kernel are then read back as the words that were
// stored, where a word straddling two stores could not be forwarded from
// them and would wait for both to reach the cache.

// r[0..n) = x[0..n) + y[0..m) for m <= n, the carry run through every limb
// of x above y; returns the carry out of the top limb (0 or 1). The pairs
// common to both go through one carry chain; an odd top limb of y joins the
// next pair of x as a pair with a zero high half; above it the carry runs
// until it is spent and the rest of x is copied.
inline Limb addLongShort(Limb* r, const Limb* x, std::size_t n, const Limb* y, std::size_t m) {
  std::size_t i = m & ~std::size_t{1};
  Word carry = addWordsWithCarry(r, x, y, i / 2, 0);
  Word yPair = i < m ? y[i] : 0;
  std::size_t pairsEnd = n & ~std::size_t{1};
  if (i < pairsEnd) {
    storeWord(r + i, addWithCarry(loadPair(x + i), yPair, carry));
    yPair = 0;
    i += 2;
    carry = addCarryToWords(r + i, x + i, (pairsEnd - i) / 2, carry);
    i = pairsEnd;
  }
  if (i < n) {
    Word t = Word{x[i]} + yPair + carry;
    r[i] = low(t);
    carry = t >> kLimbBits;
  }
  return low(carry);
}

// r[0..n) = x[0..n) - y[0..m) for m <= n, the borrow run through every limb
// of x above y; returns the borrow out of the top limb (0 or 1). The same
// steps as addLongShort.
inline Limb subLongShort(Limb* r, const Limb* x, std::size_t n, const Limb* y, std::size_t m) {
  std::size_t i = m & ~std::size_t{1};
  Word borrow = subWordsWithBorrow(r, x, y, i / 2, 0);
  Word yPair = i < m ? y[i] : 0;
  std::size_t pairsEnd = n & ~std::size_t{1};
  if (i < pairsEnd) {
    storeWord(r + i, subWithBorrow(loadPair(x + i), yPair, borrow));
    yPair = 0;
    i += 2;
    borrow = subBorrowFromWords(r + i, x + i, (pairsEnd - i) / 2, borrow);
    i = pairsEnd;
  }
  if (i < n) {
    Word t = Word{x[i]} - yPair - borrow;
    r[i] = low(t);
    borrow = high(t) & 1;
  }
  return low(borrow);
}

// The shifts of a fresh result, two words per step in 128-bit vector
// registers on x86-64 (SSE2 is part of every x86-64 processor). Each result
// word joins a word of x, shifted, with the bits that cross over from its
// neighbour, so a step reads two overlapping vectors of x: the words in
// hand and the same words one word further along. Vector shifts by 64 give
// zero, so a bit count of 0 needs no case of its own there; the scalar
// words split the cross-over shift in two for the same reason. r and x must
// not overlap: a word of x is read after the result word below or above it
// has been written.

// r[0..n) = x[0..n) << s for 0 <= s < 32 and n >= 1; returns the bits
// shifted out of the top limb.
inline Limb shlBitsDisjoint(Limb* r, const Limb* x, std::size_t n, unsigned s) {
  auto spill = [s](Word w) { return (w >> 1) >> (63 - s); };  // the top s bits of w
  std::size_t words = n / 2;
  if (words == 0) {
    Word t = Word{x[0]} << s;
    r[0] = low(t);
    return high(t);
  }
  storeWord(r, loadPair(x) << s);
  std::size_t i = 1;
#if defined(__x86_64__)
  __m128i left = _mm_cvtsi32_si128(static_cast<int>(s));
  __m128i right = _mm_cvtsi32_si128(static_cast<int>(64 - s));
  for (; i + 2 <= words; i += 2) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 2 * i));
    __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 2 * i - 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 2 * i),
                     _mm_or_si128(_mm_sll_epi64(here, left), _mm_srl_epi64(below, right)));
  }
#endif
  for (; i < words; ++i) {
    storeWord(r + 2 * i, (loadPair(x + 2 * i) << s) | spill(loadPair(x + 2 * i - 2)));
  }
  Word topPair = loadPair(x + 2 * words - 2);
  if (n % 2 == 0) return static_cast<Limb>(spill(topPair));
  Word t = (Word{x[n - 1]} << s) | spill(topPair);
  r[n - 1] = low(t);
  return high(t);
}

// r[0..n) = x[0..n) >> s for 0 <= s < 32 and n >= 1; returns the bits
// shifted out at the bottom, in the low s bits.
inline Limb shrBitsDisjoint(Limb* r, const Limb* x, std::size_t n, unsigned s) {
  auto spill = [s](Word w) { return (w << 1) << (63 - s); };  // the low s bits of w, on top
  Limb out = x[0] & ((Limb{1} << s) - 1);
  std::size_t i = 0;  // a limb index, always even
#if defined(__x86_64__)
  __m128i right = _mm_cvtsi32_si128(static_cast<int>(s));
  __m128i left = _mm_cvtsi32_si128(static_cast<int>(64 - s));
  for (; i + 6 <= n; i += 4) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i),
                     _mm_or_si128(_mm_srl_epi64(here, right), _mm_sll_epi64(above, left)));
  }
#endif
  for (; i + 4 <= n; i += 2) storeWord(r + i, (loadPair(x + i) >> s) | spill(loadPair(x + i + 2)));
  // One to three limbs remain; the top one has nothing above it.
  if (n - i == 1) {
    r[i] = x[i] >> s;
  } else if (n - i == 2) {
    storeWord(r + i, loadPair(x + i) >> s);
  } else {
    Limb top = x[i + 2];
    storeWord(r + i, (loadPair(x + i) >> s) | spill(top));
    r[i + 2] = top >> s;
  }
  return out;
}

}  // namespace bigints::arith

#endif  // BIGINTS_ARITH_H
