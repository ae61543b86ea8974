// The inline bodies of bigints/bigints.h, included at its end: the limb
// sequence, the basic operations on a value, and the value forms of +, -, *
// and mod for operands of a few limbs, which run in machine words here and
// hand everything else to the library. Their results are those of the
// general forms, limb for limb and flag for flag.
//
// Portable C++20: the words and their primitives come from detail/word.h,
// which picks the hardware paths where the target has them.
#ifndef BIGINTS_DETAIL_INLINE_H
#define BIGINTS_DETAIL_INLINE_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "bigints/bigints.h"
#include "bigints/detail/word.h"

namespace bigints {

// ---------------------------------------------------------------------------
// LimbVector
// ---------------------------------------------------------------------------

// Only a constant evaluation fills the unused inline limbs.
constexpr LimbVector::LimbVector(uint32_t limb) noexcept : size_(1) {
  if (std::is_constant_evaluated()) {
    for (uint32_t& word : inline_) word = 0;
  }
  inline_[0] = limb;
}
inline LimbVector::LimbVector(uint32_t low, uint32_t high) noexcept : size_(2) {
  inline_[0] = low;
  inline_[1] = high;
}
inline LimbVector::LimbVector(const LimbVector& other) { assign(other); }
inline LimbVector::LimbVector(LimbVector&& other) noexcept { take(other); }
inline LimbVector& LimbVector::operator=(const LimbVector& other) {
  if (this != &other) assign(other);
  return *this;
}
inline LimbVector& LimbVector::operator=(LimbVector&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}
// Inline, so that destroying a small value costs one comparison.
inline LimbVector::~LimbVector() {
  if (data_ != inline_) releaseBlock(data_, capacity_);
}

inline std::size_t LimbVector::size() const noexcept { return size_; }
inline bool LimbVector::empty() const noexcept { return size_ == 0; }
inline std::size_t LimbVector::capacity() const noexcept { return capacity_; }
inline uint32_t* LimbVector::data() noexcept { return data_; }
inline const uint32_t* LimbVector::data() const noexcept { return data_; }
inline uint32_t* LimbVector::begin() noexcept { return data_; }
inline uint32_t* LimbVector::end() noexcept { return data_ + size_; }
inline const uint32_t* LimbVector::begin() const noexcept { return data_; }
inline const uint32_t* LimbVector::end() const noexcept { return data_ + size_; }

inline uint32_t& LimbVector::operator[](std::size_t i) {
  if (i >= size_) raiseIndexDefect(static_cast<int64_t>(i), static_cast<int64_t>(size_));
  return data_[i];
}
inline const uint32_t& LimbVector::operator[](std::size_t i) const {
  if (i >= size_) raiseIndexDefect(static_cast<int64_t>(i), static_cast<int64_t>(size_));
  return data_[i];
}
inline uint32_t LimbVector::back() const { return (*this)[size_ - 1]; }

inline void LimbVector::resize(std::size_t n) {
  if (n > size_) {
    if (n > capacity_) grow(n);
    std::memset(data_ + size_, 0, (n - size_) * sizeof(uint32_t));
  }
  size_ = n;
}
inline void LimbVector::resizeForOverwrite(std::size_t n) {
  if (n > capacity_) grow(n);
  size_ = n;
}
inline void LimbVector::reserve(std::size_t n) {
  if (n > capacity_) grow(n);
}
inline void LimbVector::push_back(uint32_t limb) {
  if (size_ == capacity_) grow(size_ + 1);
  data_[size_++] = limb;
}
inline void LimbVector::clear() noexcept { size_ = 0; }

inline void LimbVector::assign(const LimbVector& other) {
  if (other.size_ > capacity_) grow(other.size_, /*keep=*/false);
  if (other.data_ == other.inline_ && data_ == inline_) {
    copyInlineLimbs(other);
  } else if (other.size_ != 0) {
    std::memcpy(data_, other.data_, other.size_ * sizeof(uint32_t));
  }
  size_ = other.size_;
}
// The limbs in use, word by word (a value is often copied right after a
// kernel wrote it: see detail/word.h on store forwarding), an odd top limb
// on its own.
inline void LimbVector::copyInlineLimbs(const LimbVector& other) noexcept {
  // An inline value never has more limbs than the block; the bound says so
  // to the compiler, which cannot see it.
  std::size_t n = other.size_ < kInlineLimbs ? other.size_ : kInlineLimbs;
  for (std::size_t i = 0; i + 2 <= n; i += 2) {
    detail::Word w = detail::loadPair(other.inline_ + i);
    detail::keepInRegister(w);
    detail::storePair(inline_ + i, w);
  }
  if (n % 2 != 0) inline_[n - 1] = other.inline_[n - 1];
}
inline void LimbVector::take(LimbVector& other) noexcept {
  if (other.data_ == other.inline_) {
    copyInlineLimbs(other);
    data_ = inline_;
    capacity_ = kInlineLimbs;
  } else {
    data_ = other.data_;
    capacity_ = other.capacity_;
  }
  size_ = other.size_;
  other.data_ = other.inline_;
  other.size_ = 0;
  other.capacity_ = kInlineLimbs;
}
inline void LimbVector::release() noexcept {
  if (data_ != inline_) releaseBlock(data_, capacity_);
  data_ = inline_;
  capacity_ = kInlineLimbs;
}

inline bool operator==(const LimbVector& a, const LimbVector& b) noexcept {
  return a.size() == b.size() &&
         (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size() * sizeof(uint32_t)) == 0);
}

// ---------------------------------------------------------------------------
// BigInt and the basic operations
// ---------------------------------------------------------------------------

constexpr BigInt::BigInt(detail::ConstantLimb limb) noexcept : limbs(limb.value) {}
inline BigInt::BigInt(LimbVector l, bool neg) noexcept : limbs(std::move(l)), negative(neg) {}
inline BigInt::BigInt(BigInt&& other) noexcept
    : limbs(std::move(other.limbs)), negative(other.negative) {
  other.negative = false;
}
inline BigInt& BigInt::operator=(BigInt&& other) noexcept {
  if (this != &other) {
    limbs = std::move(other.limbs);
    negative = other.negative;
    other.negative = false;
  }
  return *this;
}

namespace detail {

// result := m with the given flag, normalised. The limbs are written
// straight into the result's storage, which always has room for four.
inline void assignMagnitude(BigInt& result, uint64_t m, bool negative) noexcept {
  bool twoLimbs = m > 0xFFFFFFFFu;
  result.limbs.resizeForOverwrite(twoLimbs ? 2 : 1);
  uint32_t* r = result.limbs.data();
  r[0] = static_cast<uint32_t>(m);
  if (twoLimbs) r[1] = static_cast<uint32_t>(m >> 32);
  result.negative = negative;
}
// result := high·2^64 + low with the given flag, normalised.
inline void assignMagnitude(BigInt& result, uint64_t high, uint64_t low, bool negative) noexcept {
  if (high == 0) return assignMagnitude(result, low, negative);
  result.limbs.resizeForOverwrite((high >> 32) != 0 ? 4 : 3);
  uint32_t* r = result.limbs.data();
  storePair(r, low);
  r[2] = static_cast<uint32_t>(high);
  if ((high >> 32) != 0) r[3] = static_cast<uint32_t>(high >> 32);
  result.negative = negative;
}

// The value of m with the given flag. A BigInt built here and returned is
// the caller's own: nothing is built aside and copied in.
inline BigInt fromMagnitude(uint64_t m, bool negative) {
  BigInt result;
  assignMagnitude(result, m, negative);
  return result;
}

// The magnitude of a built-in integer as two words, and its sign. The
// two's-complement negation is taken in unsigned arithmetic, so the most
// negative value of each type yields its magnitude without overflow.
template <Integer T>
inline constexpr bool kSignedInteger = T(-1) < T(0);

template <Integer T>
inline void assignInteger(BigInt& result, T value) noexcept {
  bool negative = false;
  if constexpr (kSignedInteger<T>) negative = value < 0;
  if constexpr (sizeof(T) <= sizeof(uint64_t)) {
    auto m = static_cast<uint64_t>(value);
    assignMagnitude(result, negative ? ~m + 1 : m, negative);
  } else {
    auto m = static_cast<Uint128>(value);
    if (negative) m = ~m + 1;
    assignMagnitude(result, static_cast<uint64_t>(m >> 64), static_cast<uint64_t>(m), negative);
  }
}

// Whether |a| fits in 128 bits, and then its words; non-normalised top
// zeros are skipped.
inline bool magnitudeWords(const BigInt& a, uint64_t& high, uint64_t& low) noexcept {
  std::size_t n = a.limbs.size();
  const uint32_t* w = a.limbs.data();
  while (n > 0 && w[n - 1] == 0) --n;
  if (n > 4) return false;
  uint32_t l[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) l[i] = w[i];
  low = l[0] | uint64_t{l[1]} << 32;
  high = l[2] | uint64_t{l[3]} << 32;
  return true;
}

// a as a T, or false when it does not fit.
template <ConvertibleInteger T>
inline bool toInteger(const BigInt& a, T& out) noexcept {
  uint64_t high = 0, low = 0;
  if (!magnitudeWords(a, high, low)) return false;
  bool negative = a.negative && (high | low) != 0;
  constexpr bool kSigned = kSignedInteger<T>;
  if constexpr (sizeof(T) <= sizeof(uint64_t)) {
    if (high != 0) return false;
    // The largest magnitude of each sign: max(T), and max(T) + 1 below zero.
    constexpr auto kMax = static_cast<uint64_t>(
        std::numeric_limits<std::make_unsigned_t<T>>::max() >> (kSigned ? 1 : 0));
    if (negative ? !kSigned || low > kMax + 1 : low > kMax) return false;
    out = static_cast<T>(negative ? ~low + 1 : low);
  } else {
    constexpr uint64_t kHighMax = kSigned ? uint64_t{1} << 63 : 0;
    bool fits = negative ? kSigned && (high < kHighMax || (high == kHighMax && low == 0))
                         : (kSigned ? high < kHighMax : true);
    if (!fits) return false;
    Uint128 m = static_cast<Uint128>(high) << 64 | low;
    out = static_cast<T>(negative ? ~m + 1 : m);
  }
  return true;
}

}  // namespace detail

template <detail::Integer T>
inline BigInt::BigInt(T value) noexcept {
  detail::assignInteger(*this, value);
}
template <detail::Integer T>
inline BigInt& BigInt::operator=(T value) noexcept {
  detail::assignInteger(*this, value);
  return *this;
}
inline BigInt::operator bool() const noexcept { return !isZero(*this); }
template <detail::ConvertibleInteger T>
inline BigInt::operator T() const {
  T result{};
  if (!detail::toInteger(*this, result)) raiseOverflowDefect();
  return result;
}

// The two's-complement negation is taken in unsigned arithmetic, so the
// most negative value yields its magnitude without overflow.
inline BigInt initBigInt(int64_t value) {
  uint64_t m = static_cast<uint64_t>(value);
  bool negative = value < 0;
  if (negative) m = ~m + 1;
  return detail::fromMagnitude(m, negative);
}
inline BigInt initBigInt(int32_t value) {
  if (value < 0) return detail::fromMagnitude(~static_cast<uint32_t>(value) + 1, true);
  return detail::fromMagnitude(static_cast<uint32_t>(value), false);
}
inline BigInt initBigInt(uint32_t value) { return detail::fromMagnitude(value, false); }
inline BigInt initBigInt(uint64_t value) { return detail::fromMagnitude(value, false); }
template <detail::Integer T>
inline BigInt initBigInt(T value) noexcept {
  return BigInt(value);
}

inline bool isZero(const BigInt& a) noexcept {
  return a.limbs.size() == 0 || (a.limbs.size() == 1 && a.limbs.data()[0] == 0);
}
inline void normalize(BigInt& a) {
  std::size_t n = a.limbs.size();
  const uint32_t* w = a.limbs.data();
  while (n > 1 && w[n - 1] == 0) --n;
  a.limbs.resize(n == 0 ? 1 : n);
}
inline void negate(BigInt& a) noexcept { a.negative = !a.negative; }
inline BigInt operator+(const BigInt& x) { return x; }
// Inline: a copy of a small value is a fixed copy of the inline block,
// cheaper than the call.
inline BigInt abs(const BigInt& a) {
  BigInt result = a;
  result.negative = false;
  return result;
}

namespace detail {
// cmp for every pair of values: cmp's out-of-line part.
int64_t compareValues(const BigInt& a, const BigInt& b) noexcept;
}  // namespace detail

// Two non-zero normalised values with the same flag and different lengths
// or different top limbs are ordered by those alone, here and with the
// result of the general form: one look at each top limb; two equal single
// limbs are equal values. Everything else (zeros, signs that differ, equal
// top limbs of longer values, a zero limb on top) is the general form's.
inline int64_t cmp(const BigInt& a, const BigInt& b) noexcept {
  std::size_t na = a.limbs.size(), nb = b.limbs.size();
  if (a.negative == b.negative && na != 0 && nb != 0) {
    uint32_t ta = a.limbs.data()[na - 1], tb = b.limbs.data()[nb - 1];
    if (ta != 0 && tb != 0) {
      if (na != nb || ta != tb) {
        int64_t r = na != nb ? static_cast<int64_t>(na) - static_cast<int64_t>(nb)
                             : int64_t{ta} - int64_t{tb};
        return a.negative ? -r : r;
      }
      if (na == 1) return 0;
    }
  }
  return detail::compareValues(a, b);
}

inline bool operator==(const BigInt& a, const BigInt& b) noexcept { return cmp(a, b) == 0; }
inline bool operator==(const BigInt& a, int32_t b) noexcept { return cmp(a, b) == 0; }
inline bool operator<(const BigInt& a, const BigInt& b) noexcept { return cmp(a, b) < 0; }
inline bool operator<(const BigInt& a, int32_t b) noexcept { return cmp(a, b) < 0; }
inline bool operator<(int32_t a, const BigInt& b) noexcept { return cmp(a, b) < 0; }

namespace detail {
// cmp(a, b) for b = -magnitude when bNegative, else b = magnitude.
int64_t cmpWide(const BigInt& a, bool bNegative, uint64_t magnitude) noexcept;
// unsignedCmp(a, b) for a 64-bit b.
int64_t unsignedCmpWide(const BigInt& a, uint64_t b) noexcept;
}  // namespace detail

template <detail::OtherInteger T>
int64_t cmp(const BigInt& a, T b) noexcept {
  if constexpr (detail::WideInteger<T>) {
    return cmp(a, BigInt(b));
  } else if constexpr (detail::WideCharacter<T>) {
    return cmp(a, static_cast<int64_t>(b));
  } else {
    if (std::in_range<int32_t>(b)) return cmp(a, static_cast<int32_t>(b));
    if constexpr (std::is_signed_v<T>) {
      if (b < 0) return detail::cmpWide(a, true, ~static_cast<uint64_t>(b) + 1);
    }
    return detail::cmpWide(a, false, static_cast<uint64_t>(b));
  }
}
template <detail::OtherInteger T>
int64_t cmp(T a, const BigInt& b) noexcept {
  return -cmp(b, a);
}
template <detail::OtherInteger T>
bool operator==(const BigInt& a, T b) noexcept {
  return cmp(a, b) == 0;
}
template <detail::OtherInteger T>
bool operator<(const BigInt& a, T b) noexcept {
  return cmp(a, b) < 0;
}
template <detail::OtherInteger T>
bool operator<(T a, const BigInt& b) noexcept {
  return cmp(a, b) < 0;
}
template <detail::WideUnsigned T>
int64_t unsignedCmp(const BigInt& a, T b) noexcept {
  if constexpr (detail::WideUnsignedInteger<T>) {
    return unsignedCmp(a, BigInt(b));
  } else {
    return detail::unsignedCmpWide(a, static_cast<uint64_t>(b));
  }
}
template <detail::WideUnsigned T>
int64_t unsignedCmp(T a, const BigInt& b) noexcept {
  return -unsignedCmp(b, a);
}

// ---------------------------------------------------------------------------
// Small operands in machine words
// ---------------------------------------------------------------------------
//
// + and * and the small product kernel are always inlined: left to itself,
// g++ -O2 calls them from their caller, and each call passes the operands
// and the result through memory. So is mod's test of the operands' shape,
// so that a mod of short divisors makes only the call of the general form;
// the short division in registers that it leads to is the compiler's to
// inline or not (forced, it grows the callers of mod until those are no
// longer inlined in turn). The general forms stay out of line. - is left to
// the compiler, for the same reason.
//
// The failure report of the project's programs (BIGINTS_FAILURE_REPORT,
// which the project's build sets for its programs and the library's copy
// they link) shows the frames of mod and -. An optimised build of it keeps
// mod out of line, as an inlined mod loses its frame there. An unoptimised
// one inlines mod and - all the same: there every translation
// unit that calls them would emit its own copy, the linker keep one and
// point the debug information of the others at it, and the toolchain's
// symboliser could not place some of the kept copies: the report would lose
// the frame of mod or -.
#if defined(BIGINTS_FAILURE_REPORT) && !defined(__OPTIMIZE__)
#define BIGINTS_INLINED_UNOPTIMISED [[gnu::always_inline]]
#else
#define BIGINTS_INLINED_UNOPTIMISED
#endif
#if defined(BIGINTS_FAILURE_REPORT) && defined(__OPTIMIZE__)
#define BIGINTS_INLINED_UNREPORTED [[gnu::noinline]]
#else
#define BIGINTS_INLINED_UNREPORTED [[gnu::always_inline]]
#endif

namespace detail {

// A magnitude of up to kSmallLimbs limbs is one double word; a product of
// two such, or a dividend of up to kSmallDividendLimbs limbs, fits the
// inline block of every value.
inline constexpr std::size_t kSmallLimbs = 4;
inline constexpr std::size_t kSmallDividendLimbs = 8;
static_assert(LimbVector::kInlineLimbs >= 2 * kSmallLimbs);

// |a| as a double word when a is normalised and has at most four limbs.
inline bool smallMagnitude(const BigInt& a, DoubleWord& m) noexcept {
  std::size_t n = a.limbs.size();
  const uint32_t* w = a.limbs.data();
  if (n - 1 >= kSmallLimbs || (n > 1 && w[n - 1] == 0)) return false;
  uint64_t low = w[0] | (n > 1 ? uint64_t{w[1]} << 32 : 0);
  uint64_t high = n > 2 ? (w[2] | (n > 3 ? uint64_t{w[3]} << 32 : 0)) : 0;
  m = joinWords(high, low);
  return true;
}

// result := m + carry·2^128 with the given flag, normalised. Every value
// has room for eight limbs, so all five are written first.
inline void assignSmall(BigInt& result, DoubleWord m, bool carry, bool negative) {
  result.limbs.resizeForOverwrite(5);
  uint32_t* r = result.limbs.data();
  storePair(r, lowWord(m));
  storePair(r + 2, highWord(m));
  r[4] = carry ? 1 : 0;
  std::size_t n = carry ? 5 : (m >> 96) != 0 ? 4 : (m >> 64) != 0 ? 3 : (m >> 32) != 0 ? 2 : 1;
  result.limbs.resize(n);
  result.negative = negative;
}

// result := x + y', where y' is y's magnitude with the flag yNegative, by the
// sign rules of the general forms: equal flags add the magnitudes and keep
// the flag; otherwise the smaller magnitude is taken from the larger, and
// equal magnitudes give zero with a clear flag. False when an operand is
// not small.
[[gnu::always_inline]] inline bool smallSum(BigInt& result, const BigInt& x, const BigInt& y,
                                            bool yNegative) {
  // The length test alone first, so that long operands leave at once even
  // where the compiler keeps the rest out of line.
  if (x.limbs.size() > kSmallLimbs || y.limbs.size() > kSmallLimbs) return false;
  DoubleWord a, b;
  if (!smallMagnitude(x, a) || !smallMagnitude(y, b)) return false;
  if (x.negative == yNegative) {
    DoubleWord sum = a + b;
    assignSmall(result, sum, sum < a, x.negative);
  } else if (b < a) {
    assignSmall(result, a - b, false, x.negative);
  } else if (a < b) {
    assignSmall(result, b - a, false, yNegative);
  } else {
    assignSmall(result, 0, false, false);
  }
  return true;
}

// result := x + w for non-negative x and w, x normalised with at most seven
// limbs and w a single limb: x's limbs with w added at the bottom and the
// carry run up, as the general addition would give them. False otherwise.
[[gnu::always_inline]] inline bool wordSum(BigInt& result, const BigInt& x, const BigInt& w) {
  std::size_t n = x.limbs.size();
  const uint32_t* a = x.limbs.data();
  if (w.limbs.size() != 1 || x.negative || w.negative || n - 1 >= 7 || (n > 1 && a[n - 1] == 0)) {
    return false;
  }
  // Limb pairs, read and written as words; an odd top limb is a word of its
  // own, whose carry lands in its upper half, limb n. The new length comes
  // from the carry in hand, not from the limb stored above the sum, so that
  // no read waits on that store.
  result.limbs.resizeForOverwrite(n + 1);
  uint32_t* r = result.limbs.data();
  uint64_t carry = w.limbs.data()[0];
  uint64_t sum = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    uint64_t word = i + 1 < n ? loadPair(a + i) : a[i];
    sum = word + carry;
    carry = sum < word ? 1 : 0;
    storePair(r + i, sum);
  }
  if (n % 2 == 0) r[n] = static_cast<uint32_t>(carry);
  bool grew = n % 2 == 0 ? carry != 0 : (sum >> 32) != 0;
  result.limbs.resize(grew ? n + 1 : n);
  result.negative = false;
  return true;
}

// out := w0 + w1·2^64 + w2·2^128 + w3·2^192, normalised. Every LimbVector
// has room for eight limbs, so all four words are stored before the length
// is set to the significant limbs.
[[gnu::always_inline]] inline void assignProductWords(LimbVector& out, uint64_t w0, uint64_t w1,
                                                      uint64_t w2, uint64_t w3) {
  out.resizeForOverwrite(8);
  uint32_t* r = out.data();
  storePair(r, w0);
  storePair(r + 2, w1);
  storePair(r + 4, w2);
  storePair(r + 6, w3);
  uint64_t top = w3 != 0 ? w3 : w2 != 0 ? w2 : w1 != 0 ? w1 : w0;
  std::size_t topWord = w3 != 0 ? 3 : w2 != 0 ? 2 : w1 != 0 ? 1 : 0;
  out.resize(2 * topWord + ((top >> 32) != 0 ? 2 : 1));
}

// out := |x|·|y| for operands of one to four limbs, normalised: two words
// each and the schoolbook rows over them, four hardware products. Each
// product plus the two words added to it stays below 2^128, so every step is
// one double-word multiply-add. Every operand word is read before out is
// written, so out may be the storage of an operand.
[[gnu::always_inline]] inline void smallProduct(LimbVector& out, const uint32_t* x, std::size_t lx,
                                                const uint32_t* y, std::size_t ly) {
  uint64_t a0 = wordAt(x, lx, 0), a1 = wordAt(x, lx, 1);
  uint64_t b0 = wordAt(y, ly, 0), b1 = wordAt(y, ly, 1);
  DoubleWord row0 = DoubleWord{a0} * b0;
  DoubleWord row0High = DoubleWord{a0} * b1 + highWord(row0);
  DoubleWord row1 = DoubleWord{a1} * b0 + lowWord(row0High);
  DoubleWord row1High = DoubleWord{a1} * b1 + highWord(row1) + highWord(row0High);
  assignProductWords(out, lowWord(row0), lowWord(row1), lowWord(row1High), highWord(row1High));
}

// The floored remainder for every operand shape: mod's out-of-line part.
BigInt remainder(const BigInt& a, const BigInt& b);

}  // namespace detail

// Each shape by its lengths: small operands, then a one-limb addend to a
// longer value, then the general form.
[[gnu::always_inline]] inline BigInt operator+(const BigInt& x, const BigInt& y) {
  BigInt result;
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  bool done = lx <= detail::kSmallLimbs && ly <= detail::kSmallLimbs
                  ? detail::smallSum(result, x, y, y.negative)
              : ly == 1 ? detail::wordSum(result, x, y)
              : lx == 1 ? detail::wordSum(result, y, x)
                        : false;
  if (!done) addition(result, x, y);
  return result;
}
BIGINTS_INLINED_UNOPTIMISED inline BigInt operator-(const BigInt& x, const BigInt& y) {
  BigInt result;
  if (!detail::smallSum(result, x, y, !y.negative)) subtraction(result, x, y);
  return result;
}

namespace detail {

// out = x·y for operands of up to kSmallLimbs limbs each: up to two limbs
// in one hardware product, else in the small product; a zero product has a
// clear flag, as in multiplication. Every operand word is read before out
// is written, so out may be x or y. False, with out untouched, for longer
// operands.
[[gnu::always_inline]] inline bool smallProductOf(BigInt& out, const BigInt& x, const BigInt& y) {
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  bool negative = x.negative != y.negative;
  if (lx - 1 < 2 && ly - 1 < 2) {
    const uint32_t* a = x.limbs.data();
    const uint32_t* b = y.limbs.data();
    uint64_t u = a[0] | (lx > 1 ? uint64_t{a[1]} << 32 : 0);
    uint64_t v = b[0] | (ly > 1 ? uint64_t{b[1]} << 32 : 0);
    DoubleWord product = DoubleWord{u} * v;
    assignSmall(out, product, false, negative && product != 0);
    return true;
  }
  if (lx - 1 < kSmallLimbs && ly - 1 < kSmallLimbs) {
    smallProduct(out.limbs, x.limbs.data(), lx, y.limbs.data(), ly);
    out.negative = negative && !isZero(out);
    return true;
  }
  return false;
}

}  // namespace detail

[[gnu::always_inline]] inline BigInt operator*(const BigInt& x, const BigInt& y) {
  BigInt result;
  if (!detail::smallProductOf(result, x, y)) multiplication(result, x, y);
  return result;
}

namespace detail {

// Whether a mod b is one for the machine words below: non-negative
// normalised operands of up to eight limbs by three or four.
[[gnu::always_inline]] inline bool isSmallRemainder(const BigInt& a, const BigInt& b) noexcept {
  std::size_t an = a.limbs.size(), bn = b.limbs.size();
  return bn - 3 <= 1 && an >= bn && an <= kSmallDividendLimbs && !a.negative && !b.negative &&
         a.limbs.data()[an - 1] != 0 && b.limbs.data()[bn - 1] != 0;
}

// a mod b for the operands isSmallRemainder admits: a few machine words,
// the remainder stored straight into the value returned.
inline BigInt smallRemainder(const BigInt& a, const BigInt& b) noexcept {
  std::size_t an = a.limbs.size(), bn = b.limbs.size();
  const uint32_t* x = a.limbs.data();
  const uint32_t* y = b.limbs.data();
  uint64_t u[4] = {wordAt(x, an, 0), wordAt(x, an, 1), wordAt(x, an, 2), wordAt(x, an, 3)};
  DoubleWord d = joinWords(wordAt(y, bn, 1), loadPair(y));
  DoubleWord r = divideByTwoWords(nullptr, u, (an + 1) / 2, d);
  BigInt result;
  result.limbs.resizeForOverwrite(4);
  result.limbs.resize(storeDoubleWord(result.limbs.data(), r));
  return result;
}

}  // namespace detail

// Non-negative normalised operands of up to eight limbs by three or four
// divide here in a few machine words, and the remainder reaches the next
// operation in registers. Every other shape goes to the general form. Both
// paths return a value made in the caller's storage.
BIGINTS_INLINED_UNREPORTED inline BigInt mod(const BigInt& a, const BigInt& b) {
  if (!detail::isSmallRemainder(a, b)) {
    // Raised here, so that a report of the active calls ends at mod.
    if (isZero(b)) raiseDivByZeroDefect();
    return detail::remainder(a, b);
  }
  return detail::smallRemainder(a, b);
}

#undef BIGINTS_INLINED_UNOPTIMISED
#undef BIGINTS_INLINED_UNREPORTED

}  // namespace bigints

#endif  // BIGINTS_DETAIL_INLINE_H
