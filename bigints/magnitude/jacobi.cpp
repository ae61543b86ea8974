// The Jacobi symbol (a/n) of magnitudes, for odd n, along Euclid's
// remainders, by Lehmer's rounds on word vectors.
//
// The symbol along a sequence of remainders. Of two neighbours (x, y),
// starting from (n, a mod n), at least one is odd (their gcd divides the odd
// n). The symbol is tracked as sign·(y/x) while x is odd ("denominator
// first"), else as sign·(x/y). A step to (y, z), for any z = x - q·y >= 0
// (a remainder, or not quite one), changes it by rules that read only the
// low bits of x, y and z (JacobiState::step): z ≡ x modulo y, and the
// reciprocity and the value of (2/·) depend on residues modulo 8. So the
// rounds can take many steps on leading words and apply them at once, as
// the gcd's do (gcd_lehmer.h), while the low words of the pair follow each
// quotient alongside: z = x - q·y modulo 2^64 exactly.
//
// A round for x >= y: Euclid's steps on the leading 64 bits of both (128
// for long values), each one offered to the state, which refuses it when
// y's low word holds too few of its bits to read its odd part (60 trailing
// zeros or more); the matrix of the steps taken is then applied to the
// whole values. A round that takes no step is one Euclid step by the
// division, or, when the state refuses that too, the twos of y stripped on
// the whole value: (y/x) = (2/x)^v·(y/2^v / x). With x < y (a round's last
// step may leave the pair so), the step is the exchange, q = 0. Once both
// fit in a double word the binary method finishes, on double words and
// then on words.
//
// The values only fall, so they live in two word vectors of n's length in
// one scratch block; the operands are only read.
#include <algorithm>
#include <bit>
#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/division.h"
#include "bigints/magnitude/gcd_lehmer.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/number_theory.h"
#include "bigints/magnitude/scratch.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

namespace {

using lehmer::WorkingValue;

bool isThreeOrFiveModEight(Word w) { return w % 8 == 3 || w % 8 == 5; }

// The symbol as the pair (x, y) moves along: see the opening comment.
class JacobiState {
 public:
  // sign()·(y/x), or sign()·(x/y) when not denominatorFirst.
  bool denominatorFirst = true;

  int sign() const { return (flips_ & 2) != 0 ? -1 : 1; }
  void flip() { flips_ ^= 2; }

  // The step (x, y) -> (y, z), from the low words; false, with nothing
  // changed, when y's low word holds too few of its bits to read its odd
  // part.
  bool step(Word x, Word y, Word z) {
    if (!denominatorFirst) {  // (x/y) = (z/y), y odd
      denominatorFirst = true;
      return true;
    }
    if ((y & 1) != 0) {  // (y/x) = ε(x, y)·(x/y) = ε(x, y)·(z/y)
      flips_ ^= x & y;   // bit 1: both 3 mod 4, as both are odd
      return true;
    }
    if (y == 0 || std::countr_zero(y) > 60) return false;
    // y = 2^v·m, z odd: (y/x) = (2/x)^v·(2/z)^v·ε(m, x)·ε(m, z)·(y/z).
    int v = std::countr_zero(y);
    Word m = y >> v;
    if ((v & 1) != 0 && (isThreeOrFiveModEight(x) != isThreeOrFiveModEight(z))) flip();
    if (m % 4 == 3 && (x % 4 == 3) != (z % 4 == 3)) flip();
    denominatorFirst = false;
    return true;
  }

 private:
  Word flips_ = 0;  // the sign's flips, in bit 1
};

Word lowWordOf(const WorkingValue& x) { return x.n == 0 ? 0 : lehmer::wordOf(x, 0); }

// x := the value of limbs (significant or not), in x's words.
void assignWords(WorkingValue& x, const Limb* limbs, std::size_t n) {
  x.n = kernels::copyToWords(x.w, limbs, kernels::significantLimbs(limbs, n));
  lehmer::trim(x);
}

// y := y / 2^v for y's v trailing zeros, with x odd in the state
// "denominator first": (y/x) = (2/x)^v·(y/2^v / x).
void stripTwos(WorkingValue& y, const WorkingValue& x, JacobiState& state) {
  int64_t v = trailingZeroBits(lehmer::limbsOf(y));
  if ((v & 1) != 0 && isThreeOrFiveModEight(lowWordOf(x))) state.flip();
  lehmer::shiftRightInPlace(y, v);
}

// One round for x >= y > 0, x wider than a word: returns with (x, y) the
// next pair of the sequence (which may then be in either order).
void jacobiRound(WorkingValue*& x, WorkingValue*& y, JacobiState& state) {
  Word lowX = lowWordOf(*x), lowY = lowWordOf(*y);
  auto follow = [&lowX, &lowY, &state](Word q) {
    Word lowZ = lowX - q * lowY;
    if (!state.step(lowX, lowY, lowZ)) return false;
    lowX = lowY;
    lowY = lowZ;
    return true;
  };
  lehmer::Cofactors m;
  if (x->n >= kLehmerWordPairWords) {
    int64_t h = lehmer::bitLength(*x) - 128;
    auto pairFrom = [h](const WorkingValue& v) {
      return detail::joinWords(lehmer::bitsFrom(v, h + 64), lehmer::bitsFrom(v, h));
    };
    m = lehmer::leadingSteps<DoubleWord>(pairFrom(*x), pairFrom(*y), DoubleWord{1} << 64, follow);
  } else {
    int64_t h = lehmer::bitLength(*x) - 64;
    m = lehmer::leadingSteps<Word>(lehmer::bitsFrom(*x, h), lehmer::bitsFrom(*y, h), 1, follow);
  }
  if (m.steps != 0) {
    lehmer::applyCofactors(*x, *y, m);
    return;
  }
  LimbVector r;
  divRemBySize(nullptr, r, lehmer::limbsOf(*x), lehmer::limbsOf(*y));
  if (!state.step(lowWordOf(*x), lowWordOf(*y), detail::wordAt(r.data(), r.size(), 0))) {
    stripTwos(*y, *x, state);
    return;
  }
  assignWords(*x, r.data(), r.size());  // (x, y) := (y, x mod y)
  std::swap(x, y);
}

int countTrailingZeros(DoubleWord x) {
  Word low = detail::lowWord(x);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(detail::highWord(x));
}

// (2/n) as a flip in bit 0, for odd n: set for n = ±3 mod 8.
Word twoFlip(DoubleWord n) {
  Word low = detail::lowWord(n);
  return ((low >> 1) ^ (low >> 2)) & 1;
}

// (a/n) for odd n below 2^128 by the binary method on double words while
// either has a high word, then on words: a := |a - n| with n := min(a, n)
// (a flip by reciprocity when they exchange and both are 3 mod 4), then the
// twos of a, each a factor (2/n). The order is taken by selections, which
// the processor need not predict. a may exceed n: the differences reduce
// it as they go.
int jacobiOfDoubleWord(DoubleWord a, DoubleWord n) {
  if (a == 0) return n == 1 ? 1 : 0;
  int twos = countTrailingZeros(a);
  a >>= twos;
  Word flips = static_cast<Word>(twos & 1) & twoFlip(n);
  while (detail::highWord(a | n) != 0) {
    if (a == n) return 0;  // the gcd is n, more than 1
    bool below = a < n;
    DoubleWord difference = below ? n - a : a - n;
    flips ^= below ? (detail::lowWord(a & n) >> 1) & 1 : 0;
    n = below ? a : n;
    twos = countTrailingZeros(difference);
    a = difference >> twos;
    flips ^= static_cast<Word>(twos & 1) & twoFlip(n);
  }
  int symbol = jacobiOfWord(detail::lowWord(a), detail::lowWord(n));
  return (flips & 1) != 0 ? -symbol : symbol;
}

DoubleWord doubleWordOf(const WorkingValue& x) {
  return detail::joinWords(x.n > 1 ? lehmer::wordOf(x, 1) : 0, lowWordOf(x));
}

// (a/n) for x = n and y = a mod n in word vectors, n odd and wider than a
// double word.
[[gnu::noinline]] int jacobiOfVectors(WorkingValue xValue, WorkingValue yValue) {
  WorkingValue *x = &xValue, *y = &yValue;
  JacobiState state;
  for (;;) {
    if (x->n <= 2 && y->n <= 2) {
      DoubleWord u = doubleWordOf(*x), v = doubleWordOf(*y);
      return state.sign() *
             (state.denominatorFirst ? jacobiOfDoubleWord(v, u) : jacobiOfDoubleWord(u, v));
    }
    if (y->n == 0) return 0;            // the gcd is x, more than 1
    if (lehmer::compare(*x, *y) < 0) {  // the step with q = 0: (x, y) -> (y, x)
      if (state.step(lowWordOf(*x), lowWordOf(*y), lowWordOf(*x))) {
        std::swap(x, y);
      } else {
        stripTwos(*y, *x, state);
      }
      continue;
    }
    jacobiRound(x, y, state);
  }
}

}  // namespace

// The binary method on words: with both odd, the smaller first by
// reciprocity (a flip when both are 3 mod 4), a := (a - n) / 2^t, each 2
// a factor (2/n), -1 for n = ±3 mod 8.
int jacobiOfWord(Word a, Word n) {
  int sign = 1;
  if (a >= n) a %= n;
  if (a == 0) return n == 1 ? 1 : 0;
  for (;;) {
    int twos = std::countr_zero(a);
    a >>= twos;
    if ((twos & 1) != 0 && ((n + 2) & 4) != 0) sign = -sign;  // n = ±3 mod 8
    if (a == n) return n == 1 ? sign : 0;
    if (a < n) {
      if ((a & n & 2) != 0) sign = -sign;  // both 3 mod 4
      std::swap(a, n);
    }
    a -= n;
  }
}

int jacobi(Magnitude a, Magnitude n) {
  std::size_t an = kernels::significantLimbs(a.limbs, a.size);
  std::size_t nn = kernels::significantLimbs(n.limbs, n.size);
  if (nn <= 4) {  // a double word: no vectors needed
    auto doubleWord = [](const Limb* x, std::size_t size) {
      return detail::joinWords(detail::wordAt(x, size, 1), detail::wordAt(x, size, 0));
    };
    DoubleWord modulus = doubleWord(n.limbs, nn);
    if (an <= 4) return jacobiOfDoubleWord(doubleWord(a.limbs, an), modulus);
    LimbVector r;
    divRemBySize(nullptr, r, {a.limbs, an}, {n.limbs, nn});
    return jacobiOfDoubleWord(doubleWord(r.data(), r.size()), modulus);
  }
  std::size_t width = (nn + 1) / 2;
  Scratch<kGcdStackLimbs> block(4 * width);
  WorkingValue x{block.take(2 * width), 0}, y{block.take(2 * width), 0};
  assignWords(x, n.limbs, nn);
  if (compare({a.limbs, an}, {n.limbs, nn}) >= 0) {
    LimbVector r;
    divRemBySize(nullptr, r, {a.limbs, an}, {n.limbs, nn});
    assignWords(y, r.data(), r.size());
  } else {
    assignWords(y, a.limbs, an);
  }
  return jacobiOfVectors(x, y);
}

}  // namespace bigints::magnitude
