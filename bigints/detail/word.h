// Machine words under the limbs: the three integer types the library
// computes in, and the scalar primitives that both the inline bodies of the
// public header and the library's kernels are built from.
//
// - Limb: 32 bits, the unit of storage. A magnitude is an array of limbs,
//   least significant first.
// - Word: 64 bits, the unit of computation: two neighbouring limbs, the
//   lower one at an even offset, read and written as one machine word.
// - DoubleWord: 128 bits, two words: a product of two words, or a sum with
//   its carry. The compiler's unsigned __int128 where it has one, else a
//   class of two words with the same operators (BIGINTS_NO_INT128 forces
//   the class, so that a build can check the code that targets without
//   __int128 get).
//
// This header is installed only because the inline bodies need it; nothing
// in it is part of the interface.
#ifndef BIGINTS_DETAIL_WORD_H
#define BIGINTS_DETAIL_WORD_H

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The hardware paths: GNU inline assembly on x86-64. Every other target,
// and every build with BIGINTS_PORTABLE, gets the portable C++ below.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(BIGINTS_PORTABLE)
#define BIGINTS_X86_64 1
#else
#define BIGINTS_X86_64 0
#endif
#if defined(__SIZEOF_INT128__) && !defined(BIGINTS_NO_INT128)
#define BIGINTS_NATIVE_DOUBLE_WORD 1
#else
#define BIGINTS_NATIVE_DOUBLE_WORD 0
#endif

namespace bigints::detail {

using Limb = uint32_t;
using Word = uint64_t;
inline constexpr int kLimbBits = 32;
inline constexpr int kWordBits = 64;

#if BIGINTS_NATIVE_DOUBLE_WORD
__extension__ using DoubleWord = unsigned __int128;
#else
// An unsigned 128-bit integer as two words, with the operators of the
// built-in one that the library uses: arithmetic modulo 2^128, shifts by
// 0 to 127 bits, bitwise operations, comparisons, and explicit conversion
// to the narrower integers, which keeps the low bits.
class DoubleWord {
 public:
  constexpr DoubleWord() noexcept = default;
  // Implicit, as the built-in widening of a word is.
  constexpr DoubleWord(Word low) noexcept : low_(low) {}  // NOLINT(google-explicit-constructor)
  template <std::integral T>
  requires(!std::same_as<T, bool>) explicit constexpr operator T() const noexcept {
    return static_cast<T>(low_);
  }

  friend constexpr DoubleWord operator+(DoubleWord a, DoubleWord b) noexcept {
    Word low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr DoubleWord operator-(DoubleWord a, DoubleWord b) noexcept {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  friend constexpr DoubleWord operator*(DoubleWord a, DoubleWord b) noexcept {
    DoubleWord p = productOfWords(a.low_, b.low_);
    p.high_ += a.low_ * b.high_ + a.high_ * b.low_;
    return p;
  }
  friend constexpr DoubleWord operator<<(DoubleWord a, int s) noexcept {
    if (s == 0) return a;
    if (s >= 64) return {a.low_ << (s - 64), 0};
    return {(a.high_ << s) | (a.low_ >> (64 - s)), a.low_ << s};
  }
  friend constexpr DoubleWord operator>>(DoubleWord a, int s) noexcept {
    if (s == 0) return a;
    if (s >= 64) return {0, a.high_ >> (s - 64)};
    return {a.high_ >> s, (a.low_ >> s) | (a.high_ << (64 - s))};
  }
  friend constexpr DoubleWord operator&(DoubleWord a, DoubleWord b) noexcept {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr DoubleWord operator|(DoubleWord a, DoubleWord b) noexcept {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr DoubleWord operator^(DoubleWord a, DoubleWord b) noexcept {
    return {a.high_ ^ b.high_, a.low_ ^ b.low_};
  }
  friend constexpr DoubleWord operator~(DoubleWord a) noexcept { return {~a.high_, ~a.low_}; }
  friend constexpr bool operator==(DoubleWord a, DoubleWord b) noexcept = default;
  friend constexpr bool operator<(DoubleWord a, DoubleWord b) noexcept {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(DoubleWord a, DoubleWord b) noexcept { return b < a; }
  friend constexpr bool operator<=(DoubleWord a, DoubleWord b) noexcept { return !(b < a); }
  friend constexpr bool operator>=(DoubleWord a, DoubleWord b) noexcept { return !(a < b); }

  constexpr DoubleWord& operator+=(DoubleWord b) noexcept { return *this = *this + b; }
  constexpr DoubleWord& operator-=(DoubleWord b) noexcept { return *this = *this - b; }
  constexpr DoubleWord& operator|=(DoubleWord b) noexcept { return *this = *this | b; }
  constexpr DoubleWord& operator&=(DoubleWord b) noexcept { return *this = *this & b; }
  constexpr DoubleWord& operator^=(DoubleWord b) noexcept { return *this = *this ^ b; }
  constexpr DoubleWord& operator*=(DoubleWord b) noexcept { return *this = *this * b; }
  constexpr DoubleWord& operator<<=(int s) noexcept { return *this = *this << s; }
  constexpr DoubleWord& operator>>=(int s) noexcept { return *this = *this >> s; }

 private:
  constexpr DoubleWord(Word high, Word low) noexcept : low_(low), high_(high) {}

  // The full product of two words from four products of their halves.
  static constexpr DoubleWord productOfWords(Word x, Word y) noexcept {
    Word x0 = x & 0xFFFFFFFFu, x1 = x >> 32, y0 = y & 0xFFFFFFFFu, y1 = y >> 32;
    Word p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
    Word middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
  }

  Word low_ = 0;
  Word high_ = 0;
};
#endif

inline constexpr Limb lowLimb(Word w) noexcept { return static_cast<Limb>(w); }
inline constexpr Limb highLimb(Word w) noexcept { return static_cast<Limb>(w >> kLimbBits); }
inline constexpr Word joinLimbs(Limb high, Limb low) noexcept {
  return (Word{high} << kLimbBits) | low;
}
inline constexpr Word lowWord(DoubleWord d) noexcept { return static_cast<Word>(d); }
inline constexpr Word highWord(DoubleWord d) noexcept { return static_cast<Word>(d >> kWordBits); }
inline constexpr DoubleWord joinWords(Word high, Word low) noexcept {
  return (DoubleWord{high} << kWordBits) | low;
}

// ---------------------------------------------------------------------------
// Limb pairs and store forwarding
// ---------------------------------------------------------------------------
//
// Every kernel reads and writes limbs two at a time, as the words of pairs
// at even offsets, and so does everything that moves limbs between values:
// the limbs of a result just written are then read back as the very words
// that were stored. That matters because a load can take its data from a
// store still in flight only when the store covers it whole. A load that
// spans two stores (a word across two limb stores, a 128-bit vector across
// two word stores) waits until both have reached the cache, which doubles
// the latency of a chain of small operations. So:
// - limbs are stored and loaded as words, through storePair and loadPair;
// - copies of limbs go word by word, with keepInRegister between the load
//   and the store, an empty assembly statement that stops the compiler from
//   merging the words into wider vector moves or a call of memcpy.
// Elsewhere a comment that says "one 64-bit store" or "word by word" means
// this.

// Keeps w in a register as it is: the compiler can no longer see where it
// came from or widen the moves around it.
inline void keepInRegister([[maybe_unused]] Word& w) noexcept {
#if defined(__GNUC__)
  __asm__("" : "+r"(w));
#endif
}

// The word made of the limbs x[0] (low) and x[1].
inline Word loadPair(const Limb* x) noexcept {
  Word w;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, x, sizeof(w));
  } else {
    w = joinLimbs(x[1], x[0]);
  }
  return w;
}

// Stores w as the limbs x[0] (low) and x[1], in one 64-bit store.
inline void storePair(Limb* x, Word w) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(x, &w, sizeof(w));
  } else {
    x[0] = lowLimb(w);
    x[1] = highLimb(w);
  }
}

// Word i of the n limbs at x, zero above them: for the short operands of
// the inline paths.
inline Word wordAt(const Limb* x, std::size_t n, std::size_t i) noexcept {
  return 2 * i + 1 < n ? loadPair(x + 2 * i) : 2 * i < n ? x[2 * i] : 0;
}

// Stores v as the four limbs x[0..4), one 64-bit store per word; returns
// the number of its significant limbs, at least 1 (for zero).
inline std::size_t storeDoubleWord(Limb* x, DoubleWord v) noexcept {
  Word low = lowWord(v), high = highWord(v);
  storePair(x, low);
  storePair(x + 2, high);
  if (high != 0) return highLimb(high) != 0 ? 4 : 3;
  return highLimb(low) != 0 ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Division of a double word by a word
// ---------------------------------------------------------------------------

// (high·2^64 + low) div d, with the remainder in rem; requires high < d, so
// that the quotient fits in one word.
inline Word divWW(Word high, Word low, Word d, Word& rem) noexcept {
#if BIGINTS_X86_64
  Word q;
  __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(low), "d"(high), "rm"(d) : "cc");
  return q;
#elif BIGINTS_NATIVE_DOUBLE_WORD
  DoubleWord n = joinWords(high, low);
  rem = static_cast<Word>(n % d);
  return static_cast<Word>(n / d);
#else
  // Long division in base 2^32 with the divisor normalised, two digits,
  // each estimated from the top two digits of the remainder and corrected
  // at most twice against the divisor's low half.
  int s = std::countl_zero(d);
  d <<= s;
  Word d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  Word top = s == 0 ? high : (high << s) | (low >> (64 - s));
  Word rest = low << s;
  Word quotient = 0;
  for (int half = 1; half >= 0; --half) {
    Word next = (rest >> (32 * half)) & 0xFFFFFFFFu;
    Word q = top / d1, r = top % d1;
    while (q > 0xFFFFFFFFu || q * d0 > ((r << 32) | next)) {
      --q;
      r += d1;
      if (r > 0xFFFFFFFFu) break;
    }
    top = ((top << 32) | next) - q * d;
    quotient = (quotient << 32) | q;
  }
  rem = top >> s;
  return quotient;
#endif
}

#if !BIGINTS_NATIVE_DOUBLE_WORD
// The quotient and remainder of a double word by a word, for the portable
// class: two word divisions, from the high word down.
inline DoubleWord operator/(DoubleWord a, Word d) noexcept {
  Word high = highWord(a), rem;
  Word low = divWW(high % d, lowWord(a), d, rem);
  return joinWords(high / d, low);
}
inline Word operator%(DoubleWord a, Word d) noexcept {
  Word rem;
  divWW(highWord(a) % d, lowWord(a), d, rem);
  return rem;
}
// The same by a double word, one bit at a time: the portable class only.
inline DoubleWord divideDoubleWords(DoubleWord a, DoubleWord b, DoubleWord& rem) noexcept {
  if (highWord(b) == 0) {
    rem = a % lowWord(b);
    return a / lowWord(b);
  }
  DoubleWord q = 0, r = 0;
  for (int i = 127; i >= 0; --i) {
    r = (r << 1) | ((a >> i) & 1);
    if (r >= b) {
      r -= b;
      q |= DoubleWord{1} << i;
    }
  }
  rem = r;
  return q;
}
inline DoubleWord operator/(DoubleWord a, DoubleWord b) noexcept {
  DoubleWord rem;
  return divideDoubleWords(a, b, rem);
}
inline DoubleWord operator%(DoubleWord a, DoubleWord b) noexcept {
  DoubleWord rem;
  divideDoubleWords(a, b, rem);
  return rem;
}
#endif

// ----- Division of words ---------------------------------------------------
// The digit steps that both the long division of the magnitude layer and the
// public header's inline remainder take.

// The digit of a window whose top three words are vtop, next and third, by
// a divisor normalised to a set top bit whose top words are wm1 and wm2,
// for vtop <= wm1: the estimate from the top two window words, lowered
// while the next divisor word shows it too large. Never too small, at most
// one too large, and exact for a divisor of two words (bigints/magnitude/
// division.cpp, "The digit estimate").
inline Word estimateDigit(Word vtop, Word next, Word third, Word wm1, Word wm2) noexcept {
  Word q1, r1;
  bool r1Fits = true;  // r1 < 2^64; once it is not, the test below is false
  if (vtop < wm1) [[likely]] {
    q1 = divWW(vtop, next, wm1, r1);
  } else {  // vtop == wm1: the quotient 2^64 or more starts at the largest word
    q1 = ~Word{0};
    r1 = next + wm1;
    r1Fits = r1 >= wm1;
  }
  while (r1Fits && DoubleWord{q1} * wm2 > joinWords(r1, third)) {
    --q1;
    r1 += wm1;
    r1Fits = r1 >= wm1;
  }
  return q1;
}

// The top s bits of w at the bottom, and w shifted left by s with the top
// s bits of below coming in, for 0 <= s < 64: the shift by 64 - s goes in
// two steps, so that s = 0 needs no branch.
inline constexpr Word topBitsOf(Word w, int s) noexcept { return (w >> 1) >> (63 - s); }
inline constexpr Word shiftedIn(Word w, Word below, int s) noexcept {
  return (w << s) | topBitsOf(below, s);
}

// One digit of the long division by the normalised divisor d1·2^64 + d0:
// the window r·2^64 + next, below d·2^64, less digit·d, which is below d.
// The digit goes to *q when q is not null.
inline DoubleWord divisionStep(DoubleWord r, Word next, Word d1, Word d0, Word* q) noexcept {
  Word digit = estimateDigit(highWord(r), lowWord(r), next, d1, d0);
  if (q != nullptr) *q = digit;
  return ((r << kWordBits) | next) - DoubleWord{digit} * joinWords(d1, d0);
}

// q[0..m-1) := u[0..m) div d, returning u mod d, for 2 <= m <= 4 words and
// a divisor of two words whose high word is not zero; q may be null. Long
// division in base 2^64 with the divisor normalised to a set top bit: with
// a two-word divisor the estimate is exact, so there is no add-back, and
// the running remainder is the window minus digit·divisor taken modulo
// 2^128. Written out for each m, and inlined, so that the words stay in
// registers.
[[gnu::always_inline]] inline DoubleWord divideByTwoWords(uint64_t* q, const uint64_t* u,
                                                          std::size_t m, DoubleWord d) noexcept {
  Word dh = highWord(d), dl = lowWord(d);
  int s = std::countl_zero(dh);
  Word d1 = shiftedIn(dh, dl, s), d0 = dl << s;
  auto digitAt = [q](std::size_t j) { return q != nullptr ? q + j : nullptr; };
  // The top word of u·2^s is below 2^s <= d1, so the first window is below
  // the divisor.
  DoubleWord r;
  Word u0 = u[0], u1 = u[1];
  if (m == 2) {
    r = joinWords(topBitsOf(u1, s), shiftedIn(u1, u0, s));
  } else {
    Word u2 = u[2];
    if (m == 3) {
      r = joinWords(topBitsOf(u2, s), shiftedIn(u2, u1, s));
    } else {
      Word u3 = u[3];
      r = joinWords(topBitsOf(u3, s), shiftedIn(u3, u2, s));
      r = divisionStep(r, shiftedIn(u2, u1, s), d1, d0, digitAt(2));
    }
    r = divisionStep(r, shiftedIn(u1, u0, s), d1, d0, digitAt(1));
  }
  r = divisionStep(r, u0 << s, d1, d0, digitAt(0));
  Word rh = highWord(r), rl = lowWord(r);
  return joinWords(rh >> s, (rl >> s) | ((rh << 1) << (63 - s)));
}

}  // namespace bigints::detail

#endif  // BIGINTS_DETAIL_WORD_H
