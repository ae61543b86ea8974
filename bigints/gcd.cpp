// Greatest common divisor by the binary method, and trailing-zero counts.
//
// The binary method never divides. With u and v the magnitudes of the two
// operands:
//   1. A zero operand gives the other's magnitude (so gcd(0, 0) = 0).
//   2. k = the smaller of the two trailing-zero counts is the shared power of
//      two. Both are shifted right by their own counts and are now odd.
//   3. Repeat: order them so that u <= v, set v = v - u (even, or zero), and
//      stop at zero; otherwise strip all of v's trailing zeros in one shift.
//      The larger of the two falls in every pass, so the loop ends, at the
//      pass where u = v.
//   4. The result is u·2^k.
// The subtraction of two odd numbers preserves the odd common divisors, and
// stripping factors of two from the odd-paired v loses none, which is why
// the loop keeps the gcd of the odd parts.
//
// The passes run in place on two arrays of 64-bit words owned by the call
// (two limbs a word), the subtraction and the shift fused into one pass; the
// operands are only read. Once both working values fit in 127 bits, the
// same passes run on machine words (unsigned __int128 below 2^127, then
// uint64_t), where one pass is a handful of instructions. The sequence of
// values, and so the result, is exactly that of passes over limbs.
#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

#include "bigints/arith.h"
#include "bigints/bigints.h"

namespace bigints {

int64_t countTrailingZeroBits(uint32_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(uint64_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(const BigInt& a) noexcept {
  int64_t count = 0;
  for (uint32_t limb : a.limbs) {
    if (limb != 0) return count + countTrailingZeroBits(limb);
    count += 32;
  }
  return count;
}

namespace {

using u128 = unsigned __int128;
using arith::Limb;

// The loop of step 3 on odd words; returns the odd part of the gcd. Each
// pass forms v - u once: its sign decides the exchange and its magnitude is
// the new v, so the pass has no unpredictable branch. t and -t have the same
// trailing zeros.
uint64_t oddGcd64(uint64_t u, uint64_t v) {
  for (;;) {
    uint64_t t = v - u;
    if (t == 0) return u;
    int zeros = std::countr_zero(t);
    bool exchange = v < u;
    u = exchange ? v : u;
    t = exchange ? 0 - t : t;
    v = t >> zeros;
  }
}

// The same pass on 128-bit values below 2^127, held as word pairs. The
// difference v - u then lies strictly between -2^127 and 2^127, so its top
// bit is its sign and says whether the exchange is due; both differences
// are formed and the right one picked without a branch. t is even, so a
// difference whose low word is not zero shifts by 1 to 63 bits, and one
// whose low word is zero (divisible by 2^64) takes the rare branch.
//
// On x86-64 the pass is written out in instructions: the compiler's own
// rendering of the 128-bit selects and shifts costs about an eighth more
// time in this loop, which is the largest single cost of the benchmark.
struct WordPair {
  uint64_t low, high;
};

// Sets u to the smaller of u and v and returns |v - u|; zeros receives the
// trailing-zero count of its low word (meaningless when that word is zero).
inline WordPair exchangeAndDiffer(WordPair& u, WordPair v, int& zeros) {
#if defined(__x86_64__)
  uint64_t tl = v.low, th = v.high, bl = u.low, bh = u.high, z;
  __asm__(
      "sub %[ul], %[tl]\n\t"
      "sbb %[uh], %[th]\n\t"
      "sub %[vl], %[bl]\n\t"
      "sbb %[vh], %[bh]\n\t"
      "tzcnt %[tl], %[z]\n\t"
      "test %[th], %[th]\n\t"
      "cmovs %[vl], %[ul]\n\t"
      "cmovs %[vh], %[uh]\n\t"
      "cmovs %[bl], %[tl]\n\t"
      "cmovs %[bh], %[th]"
      : [tl] "+&r"(tl), [th] "+&r"(th), [bl] "+&r"(bl), [bh] "+&r"(bh), [ul] "+&r"(u.low),
        [uh] "+&r"(u.high), [z] "=&r"(z)
      : [vl] "r"(v.low), [vh] "r"(v.high)
      : "cc");
  zeros = static_cast<int>(z);
  return {tl, th};
#else
  u128 uu = (static_cast<u128>(u.high) << 64) | u.low;
  u128 vv = (static_cast<u128>(v.high) << 64) | v.low;
  u128 t = vv - uu;
  u128 mask = static_cast<u128>(static_cast<__int128>(t) >> 127);
  uu += t & mask;
  t = (t ^ mask) - mask;
  u = {static_cast<uint64_t>(uu), static_cast<uint64_t>(uu >> 64)};
  zeros = std::countr_zero(static_cast<uint64_t>(t));
  return {static_cast<uint64_t>(t), static_cast<uint64_t>(t >> 64)};
#endif
}

// t >> zeros for 1 <= zeros <= 63.
inline WordPair shiftRight(WordPair t, int zeros) {
#if defined(__x86_64__)
  __asm__(
      "shrd %%cl, %[th], %[tl]\n\t"
      "shr %%cl, %[th]"
      : [tl] "+r"(t.low), [th] "+r"(t.high)
      : "c"(zeros)
      : "cc");
  return t;
#else
  return {(t.low >> zeros) | (t.high << (64 - zeros)), t.high >> zeros};
#endif
}

u128 oddGcd127(u128 uValue, u128 vValue) {
  WordPair u{static_cast<uint64_t>(uValue), static_cast<uint64_t>(uValue >> 64)};
  WordPair v{static_cast<uint64_t>(vValue), static_cast<uint64_t>(vValue >> 64)};
  while ((u.high | v.high) != 0) {
    int zeros;
    WordPair t = exchangeAndDiffer(u, v, zeros);
    if (t.low != 0) [[likely]] {
      v = shiftRight(t, zeros);
    } else if (t.high != 0) {
      v = {t.high >> std::countr_zero(t.high), 0};
    } else {
      return (static_cast<u128>(u.high) << 64) | u.low;  // u = v, both wide
    }
  }
  return oddGcd64(u.low, v.low);
}

// The value of the limbs x[0..n), n <= 4.
u128 load128(const Limb* x, std::size_t n) {
  return (static_cast<u128>(arith::wordAt(x, n, 1)) << 64) | arith::wordAt(x, n, 0);
}

int countTrailingZeros128(u128 x) {
  uint64_t low = static_cast<uint64_t>(x);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(x >> 64));
}

// Operands wider than 127 bits run the passes over arrays of 64-bit words,
// two limbs each. A working magnitude is n significant words (the top one
// not zero) in a buffer owned by the call.
using arith::Word;

struct Magnitude {
  Word* w;
  std::size_t n;
};

bool fitsWordLoop(const Magnitude& x) { return x.n < 2 || (x.n == 2 && (x.w[1] >> 63) == 0); }

void trim(Magnitude& x) {
  while (x.n > 0 && x.w[x.n - 1] == 0) --x.n;
}

int compare(const Magnitude& x, const Magnitude& y) {
  if (x.n != y.n) return x.n < y.n ? -1 : 1;
  for (std::size_t i = x.n; i-- > 0;) {
    if (x.w[i] != y.w[i]) return x.w[i] < y.w[i] ? -1 : 1;
  }
  return 0;
}

// x := x >> count, for a count below x's bit length.
void shiftRightInPlace(Magnitude& x, int64_t count) {
  std::size_t words = static_cast<std::size_t>(count / 64);
  int bits = static_cast<int>(count % 64);
  std::size_t n = x.n - words;
  for (std::size_t i = 0; i < n; ++i) {
    Word high = i + 1 < n ? x.w[i + words + 1] : 0;
    x.w[i] = bits == 0 ? x.w[i + words] : (x.w[i + words] >> bits) | (high << (64 - bits));
  }
  x.n = n;
  trim(x);
}

// v := (v - u) >> (its trailing zeros), for odd v > u. The difference of
// two odd numbers is even; when its low word is not zero, the shift is 1 to
// 63 bits and is done in the same pass as the subtraction, each difference
// word shifted into place as soon as the next one is known.
void subtractAndStrip(Magnitude& v, const Magnitude& u) {
  Word* x = v.w;
  const Word* y = u.w;
  std::size_t n = v.n, m = u.n;
  Word low = x[0] - y[0];
  if (low == 0) [[unlikely]] {
    Word borrow = 0;
    for (std::size_t i = 0; i < n; ++i) {
      arith::DoubleWord t = arith::DoubleWord{x[i]} - (i < m ? y[i] : 0) - borrow;
      x[i] = static_cast<Word>(t);
      borrow = static_cast<Word>(t >> 64) & 1;
    }
    trim(v);
    std::size_t zeroWords = 0;
    while (x[zeroWords] == 0) ++zeroWords;
    shiftRightInPlace(v, 64 * static_cast<int64_t>(zeroWords) + std::countr_zero(x[zeroWords]));
    return;
  }
  int zeros = std::countr_zero(low);
  Word borrow = x[0] < y[0] ? 1 : 0;
  Word previous = low;
  for (std::size_t i = 1; i < n; ++i) {
    arith::DoubleWord t = arith::DoubleWord{x[i]} - (i < m ? y[i] : 0) - borrow;
    Word difference = static_cast<Word>(t);
    borrow = static_cast<Word>(t >> 64) & 1;
    x[i - 1] = (previous >> zeros) | (difference << (64 - zeros));
    previous = difference;
  }
  x[n - 1] = previous >> zeros;
  trim(v);
}

// The odd part of the gcd of two odd magnitudes, at least one of them wider
// than the word loop: the passes on word arrays until both fit, then the
// word loop; returns it as a normalised value.
BigInt oddGcdOfWords(Magnitude u, Magnitude v) {
  Magnitude* pu = &u;
  Magnitude* pv = &v;
  while (!fitsWordLoop(*pu) || !fitsWordLoop(*pv)) {
    int order = compare(*pv, *pu);
    if (order == 0) {
      // The loop ends on equal values: the result is u itself.
      BigInt result;
      result.limbs.resizeForOverwrite(2 * pu->n);
      arith::storeWords(result.limbs.data(), pu->w, 2 * pu->n);
      normalize(result);
      return result;
    }
    if (order < 0) std::swap(pu, pv);
    subtractAndStrip(*pv, *pu);
  }
  auto value = [](const Magnitude& x) {
    u128 high = x.n > 1 ? x.w[1] : 0;
    return (high << 64) | x.w[0];
  };
  u128 odd = oddGcd127(value(*pu), value(*pv));
  BigInt result;
  result.limbs.resizeForOverwrite(4);
  result.limbs.resize(arith::storeDoubleWord(result.limbs.data(), odd));
  return result;
}

BigInt fromLimbs(const Limb* x, std::size_t n) {
  BigInt result;
  result.limbs.resizeForOverwrite(n == 0 ? 1 : n);
  if (n == 0) result.limbs.data()[0] = 0;
  std::copy_n(x, n, result.limbs.data());
  return result;
}

BigInt fromWide(u128 value) {
  BigInt result;
  result.limbs.resizeForOverwrite(4);
  result.limbs.resize(arith::storeDoubleWord(result.limbs.data(), value));
  return result;
}

// odd·2^k: in the word when it fits, else through the general shift.
BigInt withPowerOfTwo(u128 odd, int64_t k) {
  u128 high = static_cast<u128>(odd >> 64);
  int leadingZeros = high != 0 ? std::countl_zero(static_cast<uint64_t>(high))
                               : 64 + std::countl_zero(static_cast<uint64_t>(odd));
  if (k <= leadingZeros) return fromWide(odd << k);
  return shl(fromWide(odd), k);
}

// Whether the n significant limbs at x hold a value below 2^127, the range of
// the word loop.
bool fitsWordLoop(const Limb* x, std::size_t n) { return n < 4 || (n == 4 && x[3] < 0x80000000u); }

BigInt gcdOfMagnitudes(const BigInt& a, std::size_t an, const BigInt& b, std::size_t bn) {
  if (fitsWordLoop(a.limbs.data(), an) && fitsWordLoop(b.limbs.data(), bn)) {
    u128 u = load128(a.limbs.data(), an), v = load128(b.limbs.data(), bn);
    int i = countTrailingZeros128(u), j = countTrailingZeros128(v);
    return withPowerOfTwo(oddGcd127(u >> i, v >> j), std::min(i, j));
  }
  int64_t i = countTrailingZeroBits(a), j = countTrailingZeroBits(b);
  // One block for both working values: on the stack up to kStackWords,
  // else one heap allocation.
  constexpr std::size_t kStackWords = 128;
  std::size_t aw = (an + 1) / 2, bw = (bn + 1) / 2;
  Word stack[kStackWords];
  std::unique_ptr<Word[]> heap;
  Word* block = stack;
  if (aw + bw > kStackWords) {
    heap.reset(new Word[aw + bw]);
    block = heap.get();
  }
  Magnitude u{block, arith::loadWords(block, a.limbs.data(), an)};
  Magnitude v{block + aw, arith::loadWords(block + aw, b.limbs.data(), bn)};
  trim(u);
  trim(v);
  shiftRightInPlace(u, i);
  shiftRightInPlace(v, j);
  BigInt odd = oddGcdOfWords(u, v);
  int64_t k = std::min(i, j);
  return k == 0 ? odd : shl(odd, k);
}

}  // namespace

BigInt gcd(const BigInt& a, const BigInt& b) {
  // Counting significant limbs also copes with a zero limb left on top.
  std::size_t an = arith::significantLimbs(a.limbs.data(), a.limbs.size());
  std::size_t bn = arith::significantLimbs(b.limbs.data(), b.limbs.size());
  if (an == 0) return fromLimbs(b.limbs.data(), bn);
  if (bn == 0) return fromLimbs(a.limbs.data(), an);
  return gcdOfMagnitudes(a, an, b, bn);
}

}  // namespace bigints
