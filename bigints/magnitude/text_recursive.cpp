// Conversion of long magnitudes to text by divide and conquer, in the bases
// that are not powers of two (those are written in one linear pass,
// text_power_of_two.cpp).
//
// The value is split at the powers of the base of one table (text_powers.h),
// made once per call for a text of at most D digits. A piece x below
// base^w is divided by base^m_i, the first power of the table with m_i < w;
// the quotient is below base^(w - m_i), the remainder below base^m_i, and
// the text of x is the text of the quotient followed by the text of the
// remainder padded with zeros to exactly m_i digits, so zeros inside the
// number survive; the two texts of a long piece are written as two tasks at
// once. Pieces of at most leafLimbs limbs are spelled out in machine words
// (decimal by the chunk loop of text.cpp). The top piece, w = D an upper
// bound on its digit count, is written without padding: a zero quotient is
// skipped and its remainder taken as the new top piece, so the text has no
// leading zero. Everything else is padded to its width. The digits are
// appended most significant first to one string reserved from the bit
// length.
//
// A division by base^m = odd·2^s divides x / 2^s by the odd part and puts
// the low s bits of x back on the remainder. Long powers by which the value
// is divided often enough go through their reciprocals (reciprocal_power.cpp).
//
// The cost is that of the multiplications and divisions of the top level
// times a constant, so it falls with the library's product and division.
// Live values at any time: the table (about half the operand's size), the
// pieces along one path of the recursion (a geometric series adding up to
// about twice the operand), and the kept transforms of the reciprocal
// divisions below the top (2 to 3 words per word of each power and of
// its reciprocal, about four times the operand's size in all).
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/reciprocal_power.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/text.h"
#include "bigints/magnitude/text_powers.h"
#include "bigints/magnitude/text_recursive.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

namespace {

// The digits of a base that is not a power of two in 64-bit words, 2k at a
// time (k = sizes[base]; base^(2k) < 2^64 since base^k < 2^32): one
// hardware division or one 128-bit product per word and chunk, a quarter of
// the steps of one limb and one k-digit chunk at a time. A chunk of 2k
// digits is spelled as two of k digits, each by division by the base
// through a multiplication with its rounded-up reciprocal.
class Chunks {
 public:
  explicit Chunks(int64_t base)
      : base_(static_cast<uint32_t>(base)),
        digits_(static_cast<std::size_t>(sizes[base])),
        half_(powerOfLimb(base_, digits_)),
        shift_(32 + static_cast<int>(std::bit_width(base_ - 1))),
        magic_(static_cast<uint64_t>((DoubleWord{1} << shift_) / base_) + 1) {}

  std::size_t wordDigits() const { return 2 * digits_; }
  uint64_t wordPower() const { return uint64_t{half_} * half_; }
  uint32_t base() const { return base_; }

  // Writes c < base^(2k) as exactly 2k digits, ending before end.
  char* writeWord(char* end, uint64_t c) const {
    end = writeHalf(end, static_cast<uint32_t>(c % half_));
    return writeHalf(end, static_cast<uint32_t>(c / half_));
  }

 private:
  // n div base for any 32-bit n: the reciprocal rounded up, with shift - 32
  // = ceil(log2 base) bits of headroom, is exact on 32-bit dividends.
  uint32_t quotient(uint32_t n) const {
    return static_cast<uint32_t>((DoubleWord{n} * magic_) >> shift_);
  }
  char* writeHalf(char* end, uint32_t c) const {
    for (std::size_t i = 0; i < digits_; ++i) {
      uint32_t q = quotient(c);
      *--end = digits[c - q * base_];
      c = q;
    }
    return end;
  }

  uint32_t base_;
  std::size_t digits_;
  uint32_t half_;  // base^k
  int shift_;
  uint64_t magic_;
};

// The most limbs and digits a leaf has, for the buffers on the stack.
constexpr std::size_t kLeafWords = (kTextLeafLimbs + 1) / 2;
constexpr std::size_t kLeafTextRoom = 32 * kTextLeafLimbs + 64;  // base 3 needs 20.2 per limb

// Appends the digits of x (at most kTextLeafLimbs limbs, any value) to out,
// padded with zeros in front to width digits.
void appendLeafText(std::string& out, Magnitude x, std::size_t width, const Chunks& chunks) {
  Word w[kLeafWords];
  std::size_t words = kernels::loadWords(w, x.limbs, x.size);
  char text[kLeafTextRoom];
  char* end = text + kLeafTextRoom;
  char* p = end;
  uint64_t power = chunks.wordPower();
  while (words > 0) {
    Word rem = 0;
    for (std::size_t i = words; i-- > 0;) w[i] = detail::divWW(rem, w[i], power, rem);
    while (words > 0 && w[words - 1] == 0) --words;
    p = chunks.writeWord(p, rem);
  }
  while (p < end && *p == '0') ++p;  // the zeros above the top digit
  auto length = static_cast<std::size_t>(end - p);
  if (length < width) out.append(width - length, '0');
  if (length == 0 && width == 0) out.push_back('0');
  out.append(p, length);
}

// At least the number of digits of a non-zero value of that many bits:
// floor(bits · log_base 2) + 1, with a digit to spare for the rounding.
std::size_t digitsBound(uint64_t bits, int64_t base) {
  return static_cast<std::size_t>(static_cast<double>(bits) /
                                  std::log2(static_cast<double>(base))) +
         2;
}

class TextWriter {
 public:
  TextWriter(Magnitude x, int64_t base, const TextThresholds& thresholds)
      : base_(base),
        chunks_(base),
        thresholds_(thresholds),
        valueLimbs_(x.size),
        width_(digitsBound(bitLength(x), base)),
        powers_(base, width_) {}

  // The pieces are normalised magnitudes, as the products and differences
  // of the reciprocal division need them; x is one.
  std::string write(Magnitude x, bool minus) {
    out_.reserve(width_ + 1);
    if (minus) out_.push_back('-');
    if (tasks::worthCutting(width_, kParallelTextDigits)) makeReciprocals();
    writeUnpadded(out_, Piece(x), width_, true);
    return std::move(out_);
  }

 private:
  // A piece of the value: the caller's whole value, or a quotient or
  // remainder of its own, released as soon as it is divided, so that only
  // the pieces that still have to be written are held along the path of
  // the recursion. Made in place where it is passed, never moved.
  class Piece {
   public:
    explicit Piece(Magnitude x) : limbs_(x) {}
    explicit Piece(LimbVector&& x) : owned_(std::move(x)), limbs_(view(owned_)) {}
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    Magnitude limbs() const { return limbs_; }
    void release() {
      owned_ = LimbVector();
      limbs_ = Magnitude{nullptr, 0};
    }

   private:
    LimbVector owned_;
    Magnitude limbs_;
  };

  bool isLeaf(Magnitude x) const { return x.size <= thresholds_.leafLimbs; }

  // x > 0 below base^w: its digits without leading zeros, appended to out.
  // At the top (the whole value, and the remainders of zero quotients
  // under it, before any task) every later width is below the level's
  // digits, so no piece divides by its power again: the power and its
  // reciprocal are released with the piece.
  void writeUnpadded(std::string& out, Piece x, std::size_t w, bool top) {
    if (isLeaf(x.limbs())) {
      writeLeaf(out, x.limbs(), 0);
      return;
    }
    std::size_t level = powers_.levelBelow(w);
    LimbVector q, r;
    divide(q, r, x.limbs(), level);
    x.release();
    if (top) releaseLevel(level);
    if (isZeroMagnitude(q)) {
      writeUnpadded(out, Piece(std::move(r)), powers_.digits(level), top);
      return;
    }
    writeParts(out, q, r, w, level, false);
  }

  // x below base^w: exactly w digits, appended to out.
  void writePadded(std::string& out, Piece x, std::size_t w) {
    if (isLeaf(x.limbs())) {
      writeLeaf(out, x.limbs(), w);
      return;
    }
    std::size_t level = powers_.levelBelow(w);
    LimbVector q, r;
    divide(q, r, x.limbs(), level);
    x.release();
    writeParts(out, q, r, w, level, true);
  }

  // The text of q (padded to w - m digits, or unpadded) and then of r
  // (padded to m), m the digits of the level; each is released once
  // divided. A long pair is written as two tasks, r's text into a string
  // of its own that follows q's.
  void writeParts(std::string& out, LimbVector& q, LimbVector& r, std::size_t w, std::size_t level,
                  bool padded) {
    std::size_t m = powers_.digits(level);
    auto writeHigh = [&](std::string& to) {
      if (padded) {
        writePadded(to, Piece(std::move(q)), w - m);
      } else {
        writeUnpadded(to, Piece(std::move(q)), w - m, false);
      }
    };
    if (!tasks::worthCutting(w, kParallelTextDigits)) {
      writeHigh(out);
      writePadded(out, Piece(std::move(r)), m);
      return;
    }
    std::string low;
    low.reserve(m);
    tasks::forEach(2, [&](std::size_t part) {
      if (part == 0) {
        writeHigh(out);
      } else {
        writePadded(low, Piece(std::move(r)), m);
      }
    });
    out += low;
  }

  // Releases the power of a level that nothing divides by any more, and
  // its reciprocal.
  void releaseLevel(std::size_t level) {
    if (level < reciprocals_.size()) reciprocals_[level].reset();
    powers_.release(level);
  }

  // Whether division by the power of the level goes through its reciprocal,
  // and whether the power divides twice or more.
  bool throughReciprocal(std::size_t level, bool& usedTwice) const {
    std::size_t divisorLimbs = powers_.odd(level).size + powers_.shift(level) / 32;
    usedTwice = valueLimbs_ >= 4 * divisorLimbs;
    return divisorLimbs >=
           (usedTwice ? thresholds_.reciprocalDivisorLimbs : thresholds_.reciprocalSingleLimbs);
  }

  // The reciprocals of every level below the top that divides through
  // one, made before the text's pieces are written as tasks, which then
  // only read them.
  void makeReciprocals() {
    for (std::size_t level = powers_.levelBelow(width_); level < powers_.levels(); ++level) {
      bool usedTwice = false;
      if (throughReciprocal(level, usedTwice)) reciprocalFor(level, usedTwice);
    }
  }

  // q = x div base^m, r = x mod base^m for m = m_level, x below the square
  // of that power. Long powers by which the value is divided often enough
  // go through their reciprocals, made on first use; the others through the
  // long division by their odd parts.
  void divide(LimbVector& q, LimbVector& r, Magnitude x, std::size_t level) {
    uint64_t shift = powers_.shift(level);
    bool usedTwice = false;
    if (throughReciprocal(level, usedTwice)) {
      reciprocalFor(level, usedTwice).divide(q, r, x);
    } else if (shift == 0) {
      divRem(&q, r, x, powers_.odd(level));
    } else {
      LimbVector high, oddRemainder, shifted, low;
      shiftRight(high, x, shift, false);
      divRem(&q, oddRemainder, view(high), powers_.odd(level));
      shiftLeft(shifted, view(oddRemainder), shift);
      lowBitsOf(low, x, shift);
      add(r, view(shifted), view(low));
    }
  }

  // The reciprocal of the level's power, made on first use.
  const ReciprocalPower& reciprocalFor(std::size_t level, bool usedTwice) {
    if (reciprocals_.size() <= level) reciprocals_.resize(level + 1);
    if (!reciprocals_[level]) {
      reciprocals_[level] =
          std::make_unique<ReciprocalPower>(powers_.odd(level), powers_.shift(level), usedTwice);
    }
    return *reciprocals_[level];
  }

  // x (at most leafLimbs limbs) padded with zeros in front to width digits:
  // decimal through the chunk loop of text.cpp, which spells two digits per
  // table look-up, the other bases in words here.
  void writeLeaf(std::string& out, Magnitude x, std::size_t width) const {
    if (base_ != 10) {
      appendLeafText(out, x, width, chunks_);
      return;
    }
    if (width == 0) {  // the top piece, once
      out += decimalText(x.limbs, x.size, false);
      return;
    }
    // x is below 10^width: its digits fit behind the zeros in front.
    out.resize(out.size() + width, '0');
    writeDecimalDigits(out.data() + out.size(), x.limbs, x.size);
  }

  int64_t base_;
  Chunks chunks_;
  TextThresholds thresholds_;
  std::size_t valueLimbs_;
  std::size_t width_;
  PowerTable powers_;
  // By level, empty until needed: the powers divided by through their
  // reciprocals.
  std::vector<std::unique_ptr<ReciprocalPower>> reciprocals_;
  std::string out_;
};

}  // namespace

std::string divideAndConquerText(Magnitude x, int64_t base, bool minus,
                                 const TextThresholds& thresholds) {
  TextThresholds t = thresholds;
  t.leafLimbs = std::clamp<std::size_t>(t.leafLimbs, 1, kTextLeafLimbs);
  Magnitude significant{x.limbs, kernels::significantLimbs(x.limbs, x.size)};
  return TextWriter(significant, base, t).write(significant, minus);
}

}  // namespace bigints::magnitude
