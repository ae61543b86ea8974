// Division with remainder: the one-limb division, the long division of
// magnitudes, and the floored signed division built on them.
//
// Long division (dividend n of nn limbs, divisor d of dn >= 2 limbs), in the
// manner of Knuth's Algorithm D:
//
// 1. Normalise: shift both operands left by s = 32 - bits(top limb of d), so
//    the divisor's top limb wm1 has its high bit set. The quotient is
//    unchanged and the remainder comes out shifted by s.
// 2. For each quotient digit, from the top, the window w = work[j .. j+dn] is
//    below dnorm·2^32, so its top limb vtop <= wm1 and the digit fits in one
//    limb. The estimate q1 = (vtop·2^32 + next) / wm1 is never too small and,
//    thanks to the normalisation, at most two too large. The correction
//    against the second divisor limb wm2 (the test q1·wm2 > r1·2^32 + third
//    limb) removes both excesses except, rarely, one.
// 3. Subtract q1·dnorm from the window in one pass (one product and one
//    borrow per limb). If the final borrow exceeds vtop the window went
//    negative: the digit was one too large, so dnorm is added back once and
//    the digit lowered. The window is now the running remainder, below
//    dnorm, which is what step 2 needs for the next digit.
// 4. The low dn limbs of work hold the remainder times 2^s; shifting back
//    is exact since those s bits are zero.
//
// Every digit step costs O(dn) word operations and the working values live
// in limb buffers local to the call, inline for small operands, so a
// division of numbers up to 256 bits never touches the heap.
//
// The four assertions state the invariants above; none can fail for
// normalised operands.
//
// Floored division: the magnitude division truncates. When the remainder is
// non-zero and the operands' signs differ, the floor is one below the
// truncated quotient and the remainder is |d| - |r| with d's sign, so the
// remainder is zero or has the divisor's sign.
//
// Outputs may be the same variables as the inputs: every input is read, and
// every flag it carries noted, before an output is written.
#include "bigints/arith.h"
#include "bigints/assert.h"
#include "bigints/bigints.h"

namespace bigints {

const int64_t bitLengths[32] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

int64_t bits(uint32_t d) noexcept {
  int64_t result = 0;
  while (d >= 32) {
    result += 6;
    d >>= 6;
  }
  return result + bitLengths[d];
}

void reset(BigInt& a) {
  a.limbs.resize(1);
  a.limbs.data()[0] = 0;
  a.negative = false;
}

void unsignedDivRem(BigInt& q, uint32_t& r, const BigInt& n, uint32_t d) {
  std::size_t nn = n.limbs.size();
  q.limbs.resizeForOverwrite(nn);  // q may be n: the kernel reads limb i before writing it
  r = arith::divWord(q.limbs.data(), n.limbs.data(), nn, d);
  normalize(q);
}

namespace {

constexpr uint64_t kLimbMax = 0xFFFFFFFFu;

// The long division proper; see the essay above. quot and rem receive the
// quotient (k limbs) and the remainder (dn limbs, de-normalised), neither
// normalised. n and d are only read.
void longDivision(LimbVector& quot, LimbVector& rem, const BigInt& n, const BigInt& d) {
  int64_t nn = static_cast<int64_t>(n.limbs.size());
  int64_t dn = static_cast<int64_t>(d.limbs.size());
  BIGINTS_ASSERT(nn >= dn and dn >= 2);
  unsigned shift = static_cast<unsigned>(32 - bits(d.limbs.data()[dn - 1]));

  LimbVector dnorm;
  dnorm.resizeForOverwrite(static_cast<std::size_t>(dn));
  arith::shlBits(dnorm.data(), d.limbs.data(), static_cast<std::size_t>(dn), shift);

  // work has room for the carry out of the shift in limb nn, and for one
  // more limb above it that no window reads.
  LimbVector work;
  work.resizeForOverwrite(static_cast<std::size_t>(nn) + 1);
  uint32_t* w = work.data();
  w[nn] = arith::shlBits(w, n.limbs.data(), static_cast<std::size_t>(nn), shift);
  const uint32_t* v = dnorm.data();
  uint64_t wm1 = v[dn - 1];
  uint64_t wm2 = v[dn - 2];
  // The top window must start below the divisor: if the shifted dividend
  // carried, or its top limb reaches wm1, one more digit position is needed,
  // with limb nn (the carry or a zero) on top.
  if (w[nn] != 0 || w[nn - 1] >= wm1) ++nn;

  int64_t k = nn - dn;
  BIGINTS_ASSERT(k >= 0);
  quot.resize(static_cast<std::size_t>(k));

  for (int64_t j = k - 1; j >= 0; --j) {
    uint64_t vtop = w[j + dn];
    BIGINTS_ASSERT(vtop <= wm1);
    uint64_t top = (vtop << 32) | w[j + dn - 1];
    uint64_t q1 = top / wm1;
    uint64_t r1 = top % wm1;
    while (q1 > kLimbMax || wm2 * q1 > ((r1 << 32) | w[j + dn - 2])) {
      --q1;
      r1 += wm1;
      if (r1 > kLimbMax) break;
    }
    BIGINTS_ASSERT_TEXT(q1 <= kLimbMax, "q1 <= uint32.high");
    uint32_t borrow = arith::subMulWord(w + j, v, static_cast<std::size_t>(dn),
                                        static_cast<uint32_t>(q1));
    if (borrow > vtop) {
      arith::addN(w + j, w + j, v, static_cast<std::size_t>(dn));
      --q1;
    }
    BIGINTS_ASSERT_TEXT(q1 <= kLimbMax, "q1 <= uint32.high");
    quot.data()[j] = static_cast<uint32_t>(q1);
  }

  rem.resizeForOverwrite(static_cast<std::size_t>(dn));
  arith::shrBits(rem.data(), w, static_cast<std::size_t>(dn), shift);
}

}  // namespace

void unsignedDivRem(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d) {
  std::size_t nn = n.limbs.size(), dn = d.limbs.size();
  if (isZero(n)) {
    q = zero;
    r = zero;
  } else if (nn < dn) {
    r = n;  // before q is written, in case q is n
    q = zero;
  } else if (dn == 1) {
    uint32_t divisor = d.limbs.data()[0];
    uint32_t x;
    unsignedDivRem(q, x, n, divisor);
    r.limbs = LimbVector(x);
    r.negative = false;
  } else {
    LimbVector quot, rem;
    longDivision(quot, rem, n, d);
    r.limbs = std::move(rem);
    normalize(r);
    q.limbs = std::move(quot);
    normalize(q);
  }
}

void division(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d) {
  if (isZero(d)) raiseDivByZeroDefect();
  if (&q == &d || &r == &d) {
    // The divisor is needed after the outputs are written.
    BigInt divisor = d;
    division(q, r, n, divisor);
    return;
  }
  bool nNegative = n < 0;
  bool dNegative = d < 0;
  unsignedDivRem(q, r, n, d);
  q.negative = nNegative != dNegative;
  r.negative = nNegative && !(r == 0);
  if (r.negative != dNegative && !(r == 0)) {
    BigInt adjusted;
    unsignedSubtraction(adjusted, d, r);  // |d| - |r|, positive since |r| < |d|
    adjusted.negative = dNegative;
    r = std::move(adjusted);
    q = q - one;
  }
}

BigInt mod(const BigInt& a, const BigInt& b) {
  BigInt q, r;
  division(q, r, a, b);
  return r;
}

}  // namespace bigints
