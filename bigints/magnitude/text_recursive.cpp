// Conversion of long values to and from text by divide and conquer, in the
// bases that are not powers of two (those read and write their bits in one
// linear pass, text_power_of_two.cpp).
//
// Both directions split at powers of the base from one table, made once per
// call for a text of at most D digits: the digit counts m_0 = ceil(D/2),
// m_1 = ceil(m_0/2), ..., down to one chunk (m <= k = sizes[base], the
// digits one limb always holds), and the powers base^m_i. Each power is the
// square of the next, divided by the base when m_i is odd (an exact
// division by one limb). A piece of w digits is split at the first level
// with m_i < w; then w <= 2·m_i, so every split is within a digit of the
// middle and the depth is the logarithm of the length.
//
// To text. A piece x below base^w is divided by base^m_i; the quotient is
// below base^(w - m_i), the remainder below base^m_i, and the text of x is
// the text of the quotient followed by the text of the remainder padded with
// zeros to exactly m_i digits, so zeros inside the number survive; the two
// texts of a long piece are written as two tasks at once. Pieces of
// at most leafLimbs limbs are spelled out by toString's chunk loop. The top
// piece, w = D an upper bound on its digit count, is written without
// padding: a zero quotient is skipped and its remainder taken as the new top
// piece, so the text has no leading zero. Everything else is padded to its
// width. The digits are appended most significant first to one string
// reserved from the bit length.
//
// From text. A digit string of w > leafDigits digits is cut m_i digits from
// its end; the value is high·base^m_i + low, each part read the same way,
// down to pieces of at most leafDigits digits, which initBigInt's chunk loop
// reads. The two parts of a long text are read as two tasks at once.
//
// Powers of an even base end in zero bits: base^m = o^m·2^(t·m) for base =
// o·2^t, o odd. The table holds the odd parts and the shifts: a product by a
// power is a product by its odd part and a shift, and the long division
// divides x / 2^s by the odd part and puts the low s bits of x back on the
// remainder. For base 10 that makes the divisors and factors 30 % shorter.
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
#include <cstring>
#include <string>
#include <vector>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/reciprocal.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/text_large.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

namespace {

// ---------------------------------------------------------------------------
// Leaves
// ---------------------------------------------------------------------------
//
// Short pieces are converted in 64-bit words, 2k digits at a time (k =
// sizes[base]; base^(2k) < 2^64 since base^k < 2^32 for a base that is not
// a power of two): one hardware division or one 128-bit product per word
// and chunk, a quarter of the steps of one limb and one k-digit chunk at a
// time. A chunk of 2k digits is spelled as two of k digits, each by
// division by the base through a multiplication with its rounded-up
// reciprocal.

class Chunks {
 public:
  explicit Chunks(int64_t base)
      : base_(static_cast<uint32_t>(base)),
        digits_(static_cast<std::size_t>(sizes[base])),
        half_(bigints::power(base_, sizes[base])),
        shift_(32 + std::bit_width(base_ - 1)),
        magic_(static_cast<uint64_t>((kernels::DoubleWord{1} << shift_) / base_) + 1) {}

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
    return static_cast<uint32_t>((kernels::DoubleWord{n} * magic_) >> shift_);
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
constexpr std::size_t kLeafTextRoom = 32 * kTextLeafLimbs + 64;     // base 3 needs 20.2 per limb
constexpr std::size_t kParseLeafWords = kParseLeafDigits / 12 + 2;  // 2k >= 12 digits per word

// Appends the digits of x (at most kTextLeafLimbs limbs, any value) to out,
// padded with zeros in front to width digits.
void appendLeafText(std::string& out, const BigInt& x, std::size_t width, const Chunks& chunks) {
  kernels::Word w[kLeafWords];
  std::size_t n = significantLimbs(x);
  std::size_t words = kernels::loadWords(w, x.limbs.data(), n);
  char text[kLeafTextRoom];
  char* end = text + kLeafTextRoom;
  char* p = end;
  uint64_t power = chunks.wordPower();
  while (words > 0) {
    kernels::Word rem = 0;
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

// The magnitude of digits (at most kParseLeafDigits valid digits).
BigInt readLeafText(std::string_view digits, const Chunks& chunks) {
  kernels::Word w[kParseLeafWords];
  std::size_t words = 0;
  std::size_t step = chunks.wordDigits();
  uint64_t power = chunks.wordPower();
  uint32_t base = chunks.base();
  std::size_t first = digits.size() % step == 0 ? step : digits.size() % step;
  for (std::size_t start = 0, size = first; start < digits.size(); start += size, size = step) {
    uint64_t chunk = 0;
    for (char c : digits.substr(start, size)) chunk = chunk * base + digitValueOf(c);
    kernels::Word carry = chunk;
    for (std::size_t i = 0; i < words; ++i) {
      kernels::DoubleWord t = kernels::DoubleWord{w[i]} * power + carry;
      w[i] = static_cast<kernels::Word>(t);
      carry = static_cast<kernels::Word>(t >> 64);
    }
    if (carry != 0) w[words++] = carry;
  }
  BigInt result(LimbVector(), false);
  result.limbs.resizeForOverwrite(2 * words);
  kernels::storeWords(result.limbs.data(), w, 2 * words);
  normalize(result);
  return result;
}

// The powers base^m_i, m_0 = ceil(D/2) and m_(i+1) = ceil(m_i/2) down to
// m <= k, as odd parts and shifts.
class PowerTable {
 public:
  PowerTable(int64_t base, std::size_t digitCount) {
    auto twos = static_cast<uint64_t>(countTrailingZeroBits(static_cast<uint64_t>(base)));
    auto odd = static_cast<uint32_t>(base >> twos);
    auto chunk = static_cast<std::size_t>(sizes[base]);
    std::size_t m = (digitCount + 1) / 2;
    digits_.push_back(m);
    while (m > chunk) {
      m = (m + 1) / 2;
      digits_.push_back(m);
    }
    odd_.resize(digits_.size());
    odd_.back() = initBigInt(bigints::power(odd, static_cast<int64_t>(m)));
    for (std::size_t i = digits_.size() - 1; i-- > 0;) {
      odd_[i] = odd_[i + 1] * odd_[i + 1];
      if (digits_[i] % 2 != 0) {  // 2·m_(i+1) - 1 digits: one factor of the base too many
        BigInt exact;
        uint32_t unused;
        unsignedDivRem(exact, unused, odd_[i], odd);
        odd_[i] = std::move(exact);
      }
    }
    for (std::size_t d : digits_) shifts_.push_back(twos * d);
  }

  // The first level whose digit count is below w; w > k.
  std::size_t levelBelow(std::size_t w) const {
    std::size_t level = 0;
    while (digits_[level] >= w) ++level;
    return level;
  }
  std::size_t levels() const { return digits_.size(); }
  std::size_t digits(std::size_t level) const { return digits_[level]; }
  const BigInt& odd(std::size_t level) const { return odd_[level]; }
  uint64_t shift(std::size_t level) const { return shifts_[level]; }
  BigInt full(std::size_t level) const { return shl(odd_[level], shiftCount(level)); }
  // x·base^m_level.
  BigInt times(const BigInt& x, std::size_t level) const {
    BigInt product = x * odd_[level];
    return shifts_[level] == 0 ? product : shl(product, shiftCount(level));
  }

 private:
  int64_t shiftCount(std::size_t level) const { return static_cast<int64_t>(shifts_[level]); }

  std::vector<std::size_t> digits_;
  std::vector<BigInt> odd_;
  std::vector<uint64_t> shifts_;
};

// ---------------------------------------------------------------------------
// To text
// ---------------------------------------------------------------------------

// At least the number of digits of a non-zero value of that many bits:
// floor(bits · log_base 2) + 1, with a digit to spare for the rounding.
std::size_t digitsBound(uint64_t bits, int64_t base) {
  return static_cast<std::size_t>(static_cast<double>(bits) /
                                  std::log2(static_cast<double>(base))) +
         2;
}

class TextWriter {
 public:
  TextWriter(const BigInt& a, int64_t base, const TextThresholds& thresholds)
      : base_(base),
        chunks_(base),
        thresholds_(thresholds),
        valueLimbs_(significantLimbs(a)),
        width_(digitsBound(bitLength(a), base)),
        powers_(base, width_) {}

  std::string write(const BigInt& a) {
    out_.reserve(width_ + 1);
    if (a.negative) out_.push_back('-');
    // The pieces are magnitudes, normalised, as the products and
    // differences of the reciprocal division need them.
    BigInt magnitude(LimbVector(), false);
    magnitude.limbs.resizeForOverwrite(valueLimbs_);
    std::copy_n(a.limbs.data(), valueLimbs_, magnitude.limbs.data());
    if (tasks::worthCutting(width_, kParallelTextDigits)) makeReciprocals();
    writeUnpadded(out_, magnitude, width_);
    return std::move(out_);
  }

 private:
  bool isLeaf(const BigInt& x) const { return significantLimbs(x) <= thresholds_.leafLimbs; }

  // x > 0 below base^w: its digits without leading zeros, appended to out.
  void writeUnpadded(std::string& out, const BigInt& x, std::size_t w) {
    if (isLeaf(x)) {
      writeLeaf(out, x, 0);
      return;
    }
    std::size_t level = powers_.levelBelow(w);
    BigInt q, r;
    divide(q, r, x, level);
    if (isZero(q)) {
      writeUnpadded(out, r, powers_.digits(level));
      return;
    }
    writeParts(out, q, r, w, level, false);
  }

  // x below base^w: exactly w digits, appended to out.
  void writePadded(std::string& out, const BigInt& x, std::size_t w) {
    if (isLeaf(x)) {
      writeLeaf(out, x, w);
      return;
    }
    std::size_t level = powers_.levelBelow(w);
    BigInt q, r;
    divide(q, r, x, level);
    writeParts(out, q, r, w, level, true);
  }

  // The text of q (padded to w - m digits, or unpadded) and then of r
  // (padded to m), m the digits of the level. A long pair is written as
  // two tasks, r's text into a string of its own that follows q's.
  void writeParts(std::string& out, const BigInt& q, const BigInt& r, std::size_t w,
                  std::size_t level, bool padded) {
    std::size_t m = powers_.digits(level);
    auto writeHigh = [&](std::string& to) {
      if (padded) {
        writePadded(to, q, w - m);
      } else {
        writeUnpadded(to, q, w - m);
      }
    };
    if (!tasks::worthCutting(w, kParallelTextDigits)) {
      writeHigh(out);
      writePadded(out, r, m);
      return;
    }
    std::string low;
    low.reserve(m);
    tasks::forEach(2, [&](std::size_t part) {
      if (part == 0) {
        writeHigh(out);
      } else {
        writePadded(low, r, m);
      }
    });
    out += low;
  }

  // Whether division by the power of the level goes through its reciprocal,
  // and whether the power divides twice or more.
  bool throughReciprocal(std::size_t level, bool& usedTwice) const {
    std::size_t divisorLimbs = significantLimbs(powers_.odd(level)) + powers_.shift(level) / 32;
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
  void divide(BigInt& q, BigInt& r, const BigInt& x, std::size_t level) {
    uint64_t shift = powers_.shift(level);
    bool usedTwice = false;
    if (throughReciprocal(level, usedTwice)) {
      reciprocalFor(level, usedTwice).divide(q, r, x);
    } else if (shift == 0) {
      unsignedDivRem(q, r, x, powers_.odd(level));
    } else {
      BigInt oddRemainder;
      unsignedDivRem(q, oddRemainder, shr(x, static_cast<int64_t>(shift)), powers_.odd(level));
      r = shl(oddRemainder, static_cast<int64_t>(shift)) + lowBits(x, shift);
    }
  }

  // The reciprocal of the level's power, made on first use.
  const ReciprocalPower& reciprocalFor(std::size_t level, bool usedTwice) {
    if (reciprocals_.size() <= level) reciprocals_.resize(level + 1);
    if (!reciprocals_[level]) {
      reciprocals_[level] = std::make_unique<ReciprocalPower>(
          powers_.full(level), powers_.odd(level), powers_.shift(level), thresholds_.newtonLimbs,
          usedTwice);
    }
    return *reciprocals_[level];
  }

  // x (at most leafLimbs limbs) padded with zeros in front to width digits:
  // decimal through toString's chunk loop, which spells two digits per
  // table look-up, the other bases in words here.
  void writeLeaf(std::string& out, const BigInt& x, std::size_t width) const {
    if (base_ != 10) {
      appendLeafText(out, x, width, chunks_);
      return;
    }
    std::string text = toString(x, base_);
    std::string_view digits = text;
    if (digits[0] == '-') digits.remove_prefix(1);  // the top value's sign is written already
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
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

// ---------------------------------------------------------------------------
// From text
// ---------------------------------------------------------------------------

class TextReader {
 public:
  TextReader(std::size_t length, int64_t base, std::size_t leafDigits)
      : chunks_(base), leafDigits_(leafDigits), powers_(base, length) {}

  BigInt read(std::string_view digits) {
    if (digits.size() <= leafDigits_) return readLeafText(digits, chunks_);
    std::size_t level = powers_.levelBelow(digits.size());
    std::size_t highDigits = digits.size() - powers_.digits(level);
    BigInt high, low;
    // The two parts are independent: long ones are read as two tasks.
    if (tasks::worthCutting(digits.size(), kParallelParseDigits)) {
      tasks::forEach(2, [&](std::size_t part) {
        if (part == 0) {
          high = read(digits.substr(0, highDigits));
        } else {
          low = read(digits.substr(highDigits));
        }
      });
    } else {
      high = read(digits.substr(0, highDigits));
      low = read(digits.substr(highDigits));
    }
    if (isZero(high)) return low;  // leading zeros
    return powers_.times(high, level) + low;
  }

 private:
  Chunks chunks_;
  std::size_t leafDigits_;
  PowerTable powers_;
};

}  // namespace

std::string divideAndConquerText(const BigInt& a, int64_t base, const TextThresholds& thresholds) {
  TextThresholds t = thresholds;
  t.leafLimbs = std::clamp<std::size_t>(t.leafLimbs, 1, kTextLeafLimbs);
  t.newtonLimbs = std::max<std::size_t>(t.newtonLimbs, 2);
  return TextWriter(a, base, t).write(a);
}

BigInt divideAndConquerParse(std::string_view digits, int64_t base, std::size_t leafDigits) {
  leafDigits =
      std::clamp<std::size_t>(leafDigits, static_cast<std::size_t>(sizes[base]), kParseLeafDigits);
  // Leading zeros add nothing but would size the table of powers.
  std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  digits.remove_prefix(first);
  BigInt result = TextReader(digits.size(), base, leafDigits).read(digits);
  normalize(result);
  return result;
}

}  // namespace bigints::magnitude
