// The dispatchers of addition and subtraction of magnitudes, inline so that
// the signed forms (value/addsub.cpp) take the short paths without a call;
// magnitude/addsub.cpp gives them their out-of-line names.
//
// A sum runs one pass of a word kernel over the limbs, two limbs per step,
// with a carry; a difference the same with a borrow. Sums and differences
// of up to four limbs are taken on two words in registers instead, which
// yields the same limbs and the same final carry or borrow. A sum's storage is sized once with room
// for the carry limb. A sum of normalised operands is normalised already; a difference is
// normalised after the pass.
#ifndef BIGINTS_MAGNITUDE_ADDSUB_H
#define BIGINTS_MAGNITUDE_ADDSUB_H

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

// The storage to ask for before a sum of n limbs: n + 1, so that a carry
// out of the top limb is written in place, unless the storage holds exactly
// n limbs already (a full inline block), where a carry is rare and a larger
// block would cost every sum an allocation.
[[gnu::always_inline]] inline std::size_t roomForCarry(const LimbVector& storage, std::size_t n) {
  return storage.capacity() == n ? n : n + 1;
}

// The sum's length: n limbs, and one more holding the carry when there is
// one. Both lengths are within the room asked for, so nothing is zeroed.
// Where the room is there, the carry limb is written whatever its value and
// the length follows from it without a branch: the carry out of random
// operands is as likely as not.
[[gnu::always_inline]] inline void setLengthWithCarry(LimbVector& limbs, std::size_t n,
                                                      Limb carry) {
  if (limbs.size() > n) {
    limbs.data()[n] = carry;
    limbs.resizeForOverwrite(n + (carry != 0 ? 1 : 0));
  } else if (carry == 0) {
    limbs.resizeForOverwrite(n);
  } else {
    limbs.push_back(carry);
  }
}

// Up to four limbs, a magnitude is one double word.
[[gnu::always_inline]] inline DoubleWord doubleWordOf(Magnitude a) {
  return detail::joinWords(detail::wordAt(a.limbs, a.size, 1), detail::wordAt(a.limbs, a.size, 0));
}

// True when out must grow to n limbs and its storage is that of x or y:
// growing frees the block the operand is read from, so the result is made
// aside instead. Checked only where out grows, so a result with room (or
// one that is no operand) pays one comparison it makes anyway.
[[gnu::always_inline]] inline bool growsAnOperand(const LimbVector& out, std::size_t n, Magnitude x,
                                                  Magnitude y) {
  return n > out.capacity() && (out.data() == x.limbs || out.data() == y.limbs);
}

// out := x + y and x - y made in storage of their own and then moved into
// out, for a result that grows out of the storage of an operand: out of
// line, so that the dispatchers keep no storage of their own on the stack.
[[gnu::cold, gnu::noinline]] void addAside(LimbVector& out, Magnitude x, Magnitude y);
[[gnu::cold, gnu::noinline]] Limb subtractAside(LimbVector& out, Magnitude x, Magnitude y);
// out := its n limbs and the carry limb 1 above them, for a sum that
// carries out of a full inline block.
[[gnu::cold, gnu::noinline]] void appendCarry(LimbVector& out, std::size_t n);

// The sum of two one-word magnitudes, ll = longer.size <= 2: the sum and
// its carry in one double word, stored as three limbs, of which the length
// keeps ll or ll + 1.
[[gnu::always_inline]] inline void addOneWords(LimbVector& out, Magnitude longer,
                                               Magnitude shorter) {
  std::size_t ll = longer.size;
  DoubleWord sum = DoubleWord{detail::wordAt(longer.limbs, ll, 0)} +
                   detail::wordAt(shorter.limbs, shorter.size, 0);
  out.resizeForOverwrite(4);
  Limb* r = out.data();
  detail::storePair(r, detail::lowWord(sum));
  r[2] = static_cast<Limb>(sum >> 64);
  out.resizeForOverwrite(ll + (r[ll] != 0 ? 1 : 0));
}

// The sum of two magnitudes of up to two words, ll = longer.size <= 4: two
// adds with carry on words, stored as five limbs, of which the length keeps
// ll or ll + 1 by the carry into limb ll, as the limb loop would. Every
// value's storage holds five limbs.
[[gnu::always_inline]] inline void addFewWords(LimbVector& out, Magnitude longer,
                                               Magnitude shorter) {
  std::size_t ll = longer.size;
  Word carry = 0;
  Word low = kernels::addWW(detail::wordAt(longer.limbs, ll, 0),
                            detail::wordAt(shorter.limbs, shorter.size, 0), carry);
  Word high = kernels::addWW(detail::wordAt(longer.limbs, ll, 1),
                             detail::wordAt(shorter.limbs, shorter.size, 1), carry);
  out.resizeForOverwrite(5);
  Limb* r = out.data();
  detail::storePair(r, low);
  detail::storePair(r + 2, high);
  r[4] = static_cast<Limb>(carry);
  out.resizeForOverwrite(ll + (r[ll] != 0 ? 1 : 0));
}

// r[0..n) = x[0..n) + y[0..n) for n >= 1, the carry out of the top limb
// returned: addLL for operands of one length, the usual shape, which
// needs none of its steps for a shorter y: one pass over the pairs, and an
// odd top limb on its own.
[[gnu::always_inline]] inline Limb addEqualLengths(Limb* r, const Limb* x, const Limb* y,
                                                   std::size_t n) {
  Word carry = kernels::addVV(r, x, y, n / 2, 0);
  if (n % 2 != 0) {
    Word t = Word{x[n - 1]} + y[n - 1] + carry;
    r[n - 1] = detail::lowLimb(t);
    carry = t >> detail::kLimbBits;
  }
  return static_cast<Limb>(carry);
}

// out := longer + shorter in out's storage, grown to room limbs if it is
// smaller: the longer operand's length or one more. The length follows from the carry
// without a branch, as the carry out of random operands is as likely as
// not; only a full block's carry, which has no room, leaves the path.
[[gnu::always_inline]] inline void addIntoRoom(LimbVector& out, Magnitude longer, Magnitude shorter,
                                               std::size_t room) {
  std::size_t ll = longer.size;
  out.resizeForOverwrite(room);
  Limb* r = out.data();
  Limb carry = shorter.size == ll
                   ? addEqualLengths(r, longer.limbs, shorter.limbs, ll)
                   : kernels::addLL(r, longer.limbs, ll, shorter.limbs, shorter.size);
  if (room > ll) {
    r[ll] = carry;
    out.resizeForOverwrite(ll + (carry != 0 ? 1 : 0));
  } else if (carry != 0) [[unlikely]] {
    appendCarry(out, ll);
  }
}

// add's dispatcher.
[[gnu::always_inline]] inline void addBySize(LimbVector& out, Magnitude x, Magnitude y) {
  Magnitude longer = x.size >= y.size ? x : y;
  Magnitude shorter = x.size >= y.size ? y : x;
  if (longer.size <= 2) return addOneWords(out, longer, shorter);
  if (longer.size <= 4) return addFewWords(out, longer, shorter);
  std::size_t room = roomForCarry(out, longer.size);
  if (growsAnOperand(out, room, x, y)) [[unlikely]] {
    return addAside(out, x, y);
  }
  addIntoRoom(out, longer, shorter, room);
}

// r[0..n) = x[0..n) - y[0..n) for n >= 1, the borrow out of the top limb
// returned, as addEqualLengths.
[[gnu::always_inline]] inline Limb subtractEqualLengths(Limb* r, const Limb* x, const Limb* y,
                                                        std::size_t n) {
  Word borrow = kernels::subVV(r, x, y, n / 2, 0);
  if (n % 2 != 0) {
    Word t = Word{x[n - 1]} - y[n - 1] - borrow;
    r[n - 1] = detail::lowLimb(t);
    borrow = detail::highLimb(t) & 1;
  }
  return static_cast<Limb>(borrow);
}

// out := x - y in out's storage, grown to x.size limbs if it is smaller,
// normalised.
[[gnu::always_inline]] inline Limb subtractIntoRoom(LimbVector& out, Magnitude x, Magnitude y) {
  out.resizeForOverwrite(x.size);
  Limb borrow = y.size == x.size ? subtractEqualLengths(out.data(), x.limbs, y.limbs, x.size)
                                 : kernels::subLL(out.data(), x.limbs, x.size, y.limbs, y.size);
  // Shrinking: the storage holds every length up to x.size, and a zero
  // difference keeps its lowest limb, which is zero.
  std::size_t n = kernels::significantLimbs(out.data(), x.size);
  out.resizeForOverwrite(n == 0 ? 1 : n);
  return borrow;
}

// subtract's dispatcher.
[[gnu::always_inline]] inline Limb subtractBySize(LimbVector& out, Magnitude x, Magnitude y) {
  if (x.size <= 4) {
    DoubleWord a = doubleWordOf(x), b = doubleWordOf(y);
    out.resizeForOverwrite(4);
    out.resize(detail::storeDoubleWord(out.data(), a - b));
    return a < b ? 1 : 0;
  }
  if (growsAnOperand(out, x.size, x, y)) [[unlikely]] {
    return subtractAside(out, x, y);
  }
  return subtractIntoRoom(out, x, y);
}

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_ADDSUB_H
