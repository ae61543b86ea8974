// bigints: signed integers of unbounded size.
//
// A BigInt is a sign flag and a magnitude of 32-bit limbs, least significant
// first. Operations read their operands in place and return new values; the
// in-place forms take the result first and the read-only operands after it.
// Errors are never returned as codes: a violated precondition or a failed
// internal check throws one of the Defect classes below.
//
// The core header. bigints/operators.h and bigints/numeric.h add the usual
// C++ operators and number-theoretic functions on top of it.
#ifndef BIGINTS_BIGINTS_H
#define BIGINTS_BIGINTS_H

#if __cplusplus < 202002L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)
#error "bigints needs C++20 or later: compile with -std=c++20 (or /std:c++20)"
#endif

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace bigints {

// ---------------------------------------------------------------------------
// Defects
// ---------------------------------------------------------------------------

// The base of every error the library raises. what() is the message, kind()
// the kind's name ("IndexDefect", "DivByZeroDefect", ...). The library throws
// defects and never catches them.
class Defect : public std::exception {
 public:
  // Called from the constructor of every defect, before it is thrown and so
  // before the stack unwinds: a program that wants to report where a defect
  // was raised installs a hook that records the active calls. The hook must
  // not throw. Returns the previous hook; nullptr uninstalls.
  using RaiseHook = void (*)() noexcept;
  static RaiseHook setRaiseHook(RaiseHook hook) noexcept;

  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* kind() const noexcept = 0;
  const std::string& message() const noexcept { return message_; }

 protected:
  explicit Defect(std::string message);

 private:
  std::string message_;
};

// Name is a class name, which parentheses cannot enclose.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define BIGINTS_DEFECT_KIND(Name)                                      \
  class Name : public Defect {                                         \
   public:                                                             \
    explicit Name(std::string message) : Defect(std::move(message)) {} \
    const char* kind() const noexcept override { return #Name; }       \
  };
// NOLINTEND(bugprone-macro-parentheses)
BIGINTS_DEFECT_KIND(IndexDefect)
BIGINTS_DEFECT_KIND(OverflowDefect)
BIGINTS_DEFECT_KIND(RangeDefect)
BIGINTS_DEFECT_KIND(DivByZeroDefect)
BIGINTS_DEFECT_KIND(AssertionDefect)
BIGINTS_DEFECT_KIND(UnpackDefect)
#undef BIGINTS_DEFECT_KIND

// Raisers with the library's fixed message shapes. They never return.
[[noreturn]] void raiseIndexDefect(int64_t index, int64_t length);
[[noreturn]] void raiseIndexDefect(int64_t index, int64_t lo, int64_t hi);
[[noreturn]] void raiseOverflowDefect();
[[noreturn]] void raiseRangeDefect(int64_t value, int64_t lo, int64_t hi);
[[noreturn]] void raiseDivByZeroDefect();
// file is the source path relative to the repository root; expression is the
// asserted condition as the code spells it.
[[noreturn]] void raiseAssertionDefect(const char* file, int64_t line, int64_t column,
                                       const char* expression);

// ---------------------------------------------------------------------------
// LimbVector: the magnitude's storage
// ---------------------------------------------------------------------------

// A growable array of 32-bit limbs with inline room for kInlineLimbs words,
// so values up to 512 bits never touch the heap. Growing fills with zeros;
// shrinking keeps the storage. Indexing through operator[] is checked and
// raises IndexDefect; the kernels work on data() directly.
class LimbVector {
 public:
  using value_type = uint32_t;
  static constexpr std::size_t kInlineLimbs = 16;

  LimbVector() noexcept = default;
  // constexpr, so that the library constants are initialised before any
  // code runs; only a constant evaluation fills the unused inline limbs.
  constexpr explicit LimbVector(uint32_t word) noexcept : size_(1) {
    if (std::is_constant_evaluated()) {
      for (uint32_t& limb : inline_) limb = 0;
    }
    inline_[0] = word;
  }
  LimbVector(uint32_t low, uint32_t high) noexcept : size_(2) {
    inline_[0] = low;
    inline_[1] = high;
  }
  LimbVector(const LimbVector& other) { assign(other); }
  LimbVector(LimbVector&& other) noexcept { take(other); }
  LimbVector& operator=(const LimbVector& other) {
    if (this != &other) assign(other);
    return *this;
  }
  LimbVector& operator=(LimbVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~LimbVector() {
    if (data_ != inline_) releaseBlock(data_, capacity_);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::size_t capacity() const noexcept { return capacity_; }
  uint32_t* data() noexcept { return data_; }
  const uint32_t* data() const noexcept { return data_; }
  uint32_t* begin() noexcept { return data_; }
  uint32_t* end() noexcept { return data_ + size_; }
  const uint32_t* begin() const noexcept { return data_; }
  const uint32_t* end() const noexcept { return data_ + size_; }

  uint32_t& operator[](std::size_t i) {
    if (i >= size_) raiseIndexDefect(static_cast<int64_t>(i), static_cast<int64_t>(size_));
    return data_[i];
  }
  const uint32_t& operator[](std::size_t i) const {
    if (i >= size_) raiseIndexDefect(static_cast<int64_t>(i), static_cast<int64_t>(size_));
    return data_[i];
  }
  uint32_t back() const { return (*this)[size_ - 1]; }

  // Sets the length; new words are zero, dropped words keep their storage.
  void resize(std::size_t n) {
    if (n > size_) {
      if (n > capacity_) grow(n);
      std::memset(data_ + size_, 0, (n - size_) * sizeof(uint32_t));
    }
    size_ = n;
  }
  // Sets the length without zeroing the new words: for kernels that write
  // every word of the result before reading any.
  void resizeForOverwrite(std::size_t n) {
    if (n > capacity_) grow(n);
    size_ = n;
  }
  void reserve(std::size_t n) {
    if (n > capacity_) grow(n);
  }
  void push_back(uint32_t word) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = word;
  }
  void clear() noexcept { size_ = 0; }

 private:
  void assign(const LimbVector& other) {
    if (other.size_ > capacity_) grow(other.size_, /*keep=*/false);
    if (other.data_ == other.inline_ && data_ == inline_) {
      copyInlineWords(other);
    } else if (other.size_ != 0) {
      std::memcpy(data_, other.data_, other.size_ * sizeof(uint32_t));
    }
    size_ = other.size_;
  }
  // Copies the inline limbs in use: the limb pairs as 64-bit words, an odd
  // top limb on its own. That is the width the kernels store limbs in, and
  // a value is often copied right after a kernel wrote it. A load can take
  // its data from a store still in flight only when the store covers it
  // whole; a wider load, spanning two stores, waits until they reach the
  // cache, which doubles the latency of a chain of small operations. The
  // empty assembly statement keeps the compiler from merging the word
  // copies into wider vector copies.
  void copyInlineWords(const LimbVector& other) noexcept {
    // An inline value never has more limbs than the block; the bound says
    // so to the compiler, which cannot see it.
    std::size_t n = other.size_ < kInlineLimbs ? other.size_ : kInlineLimbs;
    for (std::size_t i = 0; i + 2 <= n; i += 2) {
      uint64_t w;
      std::memcpy(&w, other.inline_ + i, sizeof(w));
      __asm__("" : "+r"(w));
      std::memcpy(inline_ + i, &w, sizeof(w));
    }
    if (n % 2 != 0) inline_[n - 1] = other.inline_[n - 1];
  }
  void take(LimbVector& other) noexcept {
    if (other.data_ == other.inline_) {
      copyInlineWords(other);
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
  // Inline, so that destroying a small value costs one comparison.
  void release() noexcept {
    if (data_ != inline_) releaseBlock(data_, capacity_);
    data_ = inline_;
    capacity_ = kInlineLimbs;
  }
  void grow(std::size_t n, bool keep = true);
  // Hands a heap block back: to the calling thread's cache of freed blocks
  // when its size is one the cache keeps, else to the allocator.
  static void releaseBlock(uint32_t* block, std::size_t capacity) noexcept;
  static void releaseBlockSlowly(uint32_t* block, std::size_t capacity) noexcept;

  uint32_t* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kInlineLimbs;
  // Not initialised: every operation writes the limbs it makes before it
  // reads them, and copies move only the limbs in use, so a fresh value
  // costs no stores for limbs it never uses.
  uint32_t inline_[kInlineLimbs];
};

inline bool operator==(const LimbVector& a, const LimbVector& b) noexcept {
  return a.size() == b.size() &&
         (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size() * sizeof(uint32_t)) == 0);
}

// ---------------------------------------------------------------------------
// BigInt
// ---------------------------------------------------------------------------

// The value is the magnitude in limbs, negated when negative is set.
// Normalised: at least one limb and a non-zero top limb, except zero, which
// is exactly one limb 0. A value with no limbs (default-constructed or moved
// from) also reads as zero. The sign of zero is not canonical: a zero may
// carry negative = true, and every zero test ignores the flag.
namespace detail {
// The one-limb constructor's argument, a type of its own so that no
// conversion from a machine integer can reach that constructor.
struct ConstantLimb {
  uint32_t value;
};
}  // namespace detail

struct BigInt {
  LimbVector limbs;
  bool negative = false;

  BigInt() noexcept = default;
  // A non-negative one-limb value, built at compile time where it can be:
  // the library constants are constant-initialised with it, so they hold
  // their values before any static initialiser of any translation unit runs.
  constexpr explicit BigInt(detail::ConstantLimb limb) noexcept : limbs(limb.value) {}
  BigInt(LimbVector l, bool neg) noexcept : limbs(std::move(l)), negative(neg) {}
  BigInt(const BigInt&) = default;
  BigInt& operator=(const BigInt&) = default;
  // A move hands over the limbs and the flag and leaves the source with no
  // limbs and a clear flag.
  BigInt(BigInt&& other) noexcept : limbs(std::move(other.limbs)), negative(other.negative) {
    other.negative = false;
  }
  BigInt& operator=(BigInt&& other) noexcept {
    if (this != &other) {
      limbs = std::move(other.limbs);
      negative = other.negative;
      other.negative = false;
    }
    return *this;
  }
  ~BigInt() = default;
};

// ----- Value type ----------------------------------------------------------

// Inline: the benchmark's search builds the constant 1 in every step. The
// two's-complement negation is taken in unsigned arithmetic, so the most
// negative value yields its magnitude without overflow.
//
// The limbs are written straight into the result's inline storage: a
// LimbVector built aside and moved in would be copied right after it was
// written, which stalls on the stores in flight.
namespace detail {
inline BigInt fromMagnitude(uint64_t m, bool negative) {
  BigInt result;
  bool twoLimbs = m > 0xFFFFFFFFu;
  result.limbs.resizeForOverwrite(twoLimbs ? 2 : 1);
  uint32_t* r = result.limbs.data();
  r[0] = static_cast<uint32_t>(m);
  if (twoLimbs) r[1] = static_cast<uint32_t>(m >> 32);
  result.negative = negative;
  return result;
}
}  // namespace detail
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
// Parses an optional sign ("-" or "+") and at least one digit of the base
// (2..36, letters in either case). Malformed text or a base outside 2..36
// throws std::invalid_argument naming the base, the character and its
// position.
BigInt initBigInt(std::string_view text, int64_t base = 10);

// The library constants: [0] and [1], both non-negative.
extern const BigInt zero;
extern const BigInt one;

// True for no limbs, or exactly one limb 0; the flag is not looked at.
inline bool isZero(const BigInt& a) noexcept {
  return a.limbs.size() == 0 || (a.limbs.size() == 1 && a.limbs.data()[0] == 0);
}
// Drops zero limbs at the top, keeping at least one; the flag stays.
inline void normalize(BigInt& a) {
  std::size_t n = a.limbs.size();
  const uint32_t* w = a.limbs.data();
  while (n > 1 && w[n - 1] == 0) --n;
  a.limbs.resize(n == 0 ? 1 : n);
}
inline void negate(BigInt& a) noexcept { a.negative = !a.negative; }
// A copy of a with the flag cleared. Inline: a copy of a small value is a
// fixed copy of the inline block, cheaper than the call.
inline BigInt abs(const BigInt& a) {
  BigInt result = a;
  result.negative = false;
  return result;
}

// ----- Comparison ----------------------------------------------------------
// Each returns an int64 whose sign orders the operands (first against second):
// the exact difference of limb counts or of the first differing limbs.

int64_t unsignedCmp(const BigInt& a, const BigInt& b) noexcept;
int64_t unsignedCmp(const BigInt& a, uint32_t b) noexcept;
int64_t unsignedCmp(uint32_t a, const BigInt& b) noexcept;
int64_t cmp(const BigInt& a, const BigInt& b) noexcept;
int64_t cmp(const BigInt& a, int32_t b) noexcept;
int64_t cmp(int32_t a, const BigInt& b) noexcept;

inline bool operator==(const BigInt& a, const BigInt& b) noexcept { return cmp(a, b) == 0; }
inline bool operator==(const BigInt& a, int32_t b) noexcept { return cmp(a, b) == 0; }
inline bool operator<(const BigInt& a, const BigInt& b) noexcept { return cmp(a, b) < 0; }
inline bool operator<(const BigInt& a, int32_t b) noexcept { return cmp(a, b) < 0; }
inline bool operator<(int32_t a, const BigInt& b) noexcept { return cmp(a, b) < 0; }

// Every other built-in integer type compares by its exact value: a value
// that fits in int32 goes to the int32 forms above, and so gets their
// result; a wider one is compared whole. None is ever narrowed. (An int32
// argument takes the forms above directly; bool and the character types
// convert to int32 as usual.) Floating-point operands do not compile:
// converting them would drop their fraction.
namespace detail {
template <typename T>
concept OtherInteger =
    std::integral<T> && !std::same_as<T, int32_t> && !std::same_as<T, bool> &&
    !std::same_as<T, char> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
    !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;
// cmp(a, b) for b = -magnitude when bNegative, else b = magnitude.
int64_t cmpWide(const BigInt& a, bool bNegative, uint64_t magnitude) noexcept;
// unsignedCmp(a, b) for a 64-bit b.
int64_t unsignedCmpWide(const BigInt& a, uint64_t b) noexcept;
}  // namespace detail

template <detail::OtherInteger T>
int64_t cmp(const BigInt& a, T b) noexcept {
  if (std::in_range<int32_t>(b)) return cmp(a, static_cast<int32_t>(b));
  if constexpr (std::is_signed_v<T>) {
    if (b < 0) return detail::cmpWide(a, true, ~static_cast<uint64_t>(b) + 1);
  }
  return detail::cmpWide(a, false, static_cast<uint64_t>(b));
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
template <std::floating_point T>
int64_t cmp(const BigInt&, T) = delete;
template <std::floating_point T>
int64_t cmp(T, const BigInt&) = delete;
template <std::floating_point T>
bool operator==(const BigInt&, T) = delete;
template <std::floating_point T>
bool operator<(const BigInt&, T) = delete;
template <std::floating_point T>
bool operator<(T, const BigInt&) = delete;

// The magnitude against an unsigned word wider than 32 bits, exactly.
template <std::unsigned_integral T>
requires(sizeof(T) > sizeof(uint32_t)) int64_t unsignedCmp(const BigInt& a, T b)
noexcept { return detail::unsignedCmpWide(a, static_cast<uint64_t>(b)); }
template <std::unsigned_integral T>
requires(sizeof(T) > sizeof(uint32_t)) int64_t unsignedCmp(T a, const BigInt& b)
noexcept { return -detail::unsignedCmpWide(b, static_cast<uint64_t>(a)); }
// C++20 rewrites a != b as !(a == b), and 5 == a as a == 5, from these.

// ----- Addition and subtraction --------------------------------------------
// The in-place forms overwrite the whole result, which must be a different
// variable from each operand.

// |x| + |y| (and |x| + k), flag clear.
void unsignedAddition(BigInt& result, const BigInt& x, const BigInt& y);
void unsignedAdditionInt(BigInt& result, const BigInt& x, uint32_t k);
// |x| - |y| (and |x| - k): negative when the second magnitude is larger,
// `zero` when they are equal.
void unsignedSubtraction(BigInt& result, const BigInt& x, const BigInt& y);
void unsignedSubtractionInt(BigInt& result, const BigInt& x, uint32_t k);
// x + y, x - y, x - k; equal magnitudes subtract to `zero`.
void addition(BigInt& result, const BigInt& x, const BigInt& y);
void subtraction(BigInt& result, const BigInt& x, const BigInt& y);
void subtractionInt(BigInt& result, const BigInt& x, int32_t k);

// The value forms of small operands, inline: for values of up to four limbs
// the arithmetic is a few machine instructions, and the call into the
// general forms would cost more than the work. The results are those of the
// general forms, which every other operand goes through.
//
// + and * and the product kernel below are always inlined: left to itself,
// g++ -O2 calls them from their caller, and each call passes the operands
// and the result through memory. The general forms stay out of line. mod
// and - are left to the compiler: forced, with what they build on, they grow
// their callers until those are no longer inlined in turn, and a report of
// the active calls can lose the frame of a forced mod.
namespace detail {

__extension__ using Word128 = unsigned __int128;

// |a| as a 128-bit word when a is normalised and has at most four limbs.
inline bool smallMagnitude(const BigInt& a, Word128& m) noexcept {
  std::size_t n = a.limbs.size();
  const uint32_t* w = a.limbs.data();
  if (n - 1 >= 4 || (n > 1 && w[n - 1] == 0)) return false;
  uint64_t low = w[0] | (n > 1 ? uint64_t{w[1]} << 32 : 0);
  uint64_t high = n > 2 ? (w[2] | (n > 3 ? uint64_t{w[3]} << 32 : 0)) : 0;
  m = (Word128{high} << 64) | low;
  return true;
}

// Stores w as the limbs r[0] and r[1]: one 64-bit store, the width in which
// the word kernels read limbs back, so that the read can take its data
// straight from the store.
inline void storeLimbPair(uint32_t* r, uint64_t w) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(r, &w, sizeof(w));
  } else {
    r[0] = static_cast<uint32_t>(w);
    r[1] = static_cast<uint32_t>(w >> 32);
  }
}
inline uint64_t loadLimbPair(const uint32_t* x) noexcept {
  uint64_t w;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, x, sizeof(w));
  } else {
    w = x[0] | (uint64_t{x[1]} << 32);
  }
  return w;
}

// Word i of the n limbs at x, zero above them.
inline uint64_t limbWord(const uint32_t* x, std::size_t n, std::size_t i) noexcept {
  return 2 * i + 1 < n ? loadLimbPair(x + 2 * i) : 2 * i < n ? x[2 * i] : 0;
}

// result := m + carry·2^128 with the given flag, normalised. Every value
// has room for eight limbs, so all five are written first.
inline void assignSmall(BigInt& result, Word128 m, bool carry, bool negative) {
  result.limbs.resizeForOverwrite(5);
  uint32_t* r = result.limbs.data();
  storeLimbPair(r, static_cast<uint64_t>(m));
  storeLimbPair(r + 2, static_cast<uint64_t>(m >> 64));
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
  if (x.limbs.size() > 4 || y.limbs.size() > 4) return false;
  Word128 a, b;
  if (!smallMagnitude(x, a) || !smallMagnitude(y, b)) return false;
  if (x.negative == yNegative) {
    Word128 sum = a + b;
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
  // Limb pairs, read and written as 64-bit words; an odd top limb is a
  // word of its own, whose carry lands in its upper half, limb n.
  // The new length comes from the carry in hand, not from the limb stored
  // above the sum, so that no read waits on that store.
  result.limbs.resizeForOverwrite(n + 1);
  uint32_t* r = result.limbs.data();
  uint64_t carry = w.limbs.data()[0];
  uint64_t sum = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    uint64_t word = i + 1 < n ? loadLimbPair(a + i) : a[i];
    sum = word + carry;
    carry = sum < word ? 1 : 0;
    storeLimbPair(r + i, sum);
  }
  if (n % 2 == 0) r[n] = static_cast<uint32_t>(carry);
  bool grew = n % 2 == 0 ? carry != 0 : (sum >> 32) != 0;
  result.limbs.resize(grew ? n + 1 : n);
  result.negative = false;
  return true;
}

}  // namespace detail

[[gnu::always_inline]] inline BigInt operator+(const BigInt& x, const BigInt& y) {
  BigInt result;
  // Each shape by its lengths: small operands, then a one-limb addend to a
  // longer value (the factor search's x·x + 1), then the general form.
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  bool done = lx <= 4 && ly <= 4 ? detail::smallSum(result, x, y, y.negative)
              : ly == 1          ? detail::wordSum(result, x, y)
              : lx == 1          ? detail::wordSum(result, y, x)
                                 : false;
  if (!done) addition(result, x, y);
  return result;
}
inline BigInt operator-(const BigInt& x, const BigInt& y) {
  BigInt result;
  if (!detail::smallSum(result, x, y, !y.negative)) subtraction(result, x, y);
  return result;
}
// x with its sign flag inverted, with no zero test.
BigInt operator-(const BigInt& x);
// value := value - amount.
void dec(BigInt& value, int64_t amount = 1);

// ----- Multiplication ------------------------------------------------------

// result's limbs := |x|·|y|, normalised; x is the operand with more limbs.
void unsignedMultiplication(BigInt& result, const BigInt& x, const BigInt& y);
// x·y; a zero factor gives zero with a clear flag.
void multiplication(BigInt& result, const BigInt& x, const BigInt& y);
namespace detail {

// out := w0 + w1·2^64 + w2·2^128 + w3·2^192, normalised. Every LimbVector
// has room for eight limbs, so all four words are stored, one 64-bit store
// each, before the length is set to the significant limbs.
[[gnu::always_inline]] inline void assignProductWords(LimbVector& out, uint64_t w0, uint64_t w1,
                                                      uint64_t w2, uint64_t w3) {
  out.resizeForOverwrite(8);
  uint32_t* r = out.data();
  storeLimbPair(r, w0);
  storeLimbPair(r + 2, w1);
  storeLimbPair(r + 4, w2);
  storeLimbPair(r + 6, w3);
  uint64_t top = w3 != 0 ? w3 : w2 != 0 ? w2 : w1 != 0 ? w1 : w0;
  std::size_t topWord = w3 != 0 ? 3 : w2 != 0 ? 2 : w1 != 0 ? 1 : 0;
  out.resize(2 * topWord + ((top >> 32) != 0 ? 2 : 1));
}

// out := |x|·|y| for operands of one to four limbs, normalised: two 64-bit
// words each and the schoolbook rows over them, four hardware products. Each
// product plus the two words added to it stays below 2^128, so every step is
// one 128-bit multiply-add. Every operand word is read before out is
// written, so out may be the storage of an operand. Inline, so that the
// product reaches the next operation in registers rather than through
// memory.
[[gnu::always_inline]] inline void smallProduct(LimbVector& out, const uint32_t* x, std::size_t lx,
                                                const uint32_t* y, std::size_t ly) {
  uint64_t a0 = limbWord(x, lx, 0), a1 = limbWord(x, lx, 1);
  uint64_t b0 = limbWord(y, ly, 0), b1 = limbWord(y, ly, 1);
  Word128 row0 = Word128{a0} * b0;
  Word128 row0High = Word128{a0} * b1 + static_cast<uint64_t>(row0 >> 64);
  Word128 row1 = Word128{a1} * b0 + static_cast<uint64_t>(row0High);
  Word128 row1High =
      Word128{a1} * b1 + static_cast<uint64_t>(row1 >> 64) + static_cast<uint64_t>(row0High >> 64);
  assignProductWords(out, static_cast<uint64_t>(row0), static_cast<uint64_t>(row1),
                     static_cast<uint64_t>(row1High), static_cast<uint64_t>(row1High >> 64));
}

}  // namespace detail

// Operands of up to two limbs multiply inline in one hardware product, of up
// to four straight into the small kernel; a zero product has a clear flag, as
// in multiplication.
[[gnu::always_inline]] inline BigInt operator*(const BigInt& x, const BigInt& y) {
  BigInt result;
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  if (lx - 1 < 2 && ly - 1 < 2) {
    const uint32_t* a = x.limbs.data();
    const uint32_t* b = y.limbs.data();
    uint64_t u = a[0] | (lx > 1 ? uint64_t{a[1]} << 32 : 0);
    uint64_t v = b[0] | (ly > 1 ? uint64_t{b[1]} << 32 : 0);
    detail::Word128 product = detail::Word128{u} * v;
    detail::assignSmall(result, product, false, x.negative != y.negative && product != 0);
  } else if (lx - 1 < 4 && ly - 1 < 4) {
    detail::smallProduct(result.limbs, x.limbs.data(), lx, y.limbs.data(), ly);
    result.negative = x.negative != y.negative && !isZero(result);
  } else {
    multiplication(result, x, y);
  }
  return result;
}

// ----- Division ------------------------------------------------------------

// The number of significant bits of d: 0 for 0, 32 for d >= 2^31.
int64_t bits(uint32_t d) noexcept;
extern const int64_t bitLengths[32];
// a becomes a non-negative one-limb zero, reusing its storage.
void reset(BigInt& a);
// q := |n| div d (q's flag untouched), r := |n| mod d. A zero d raises
// DivByZeroDefect before q or r is touched.
void unsignedDivRem(BigInt& q, uint32_t& r, const BigInt& n, uint32_t d);
// q := |n| div |d|, r := |n| mod |d|, both normalised; flags meaningless.
// A zero d raises DivByZeroDefect before q or r is touched.
void unsignedDivRem(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d);
// Floored division: q := floor(n / d), r := n - q·d (zero or of d's sign).
// Raises DivByZeroDefect for a zero d before touching q or r. The outputs
// may be the same variables as the inputs.
void division(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d);
namespace detail {

// The floored remainder for every operand shape: mod's out-of-line part.
BigInt remainder(const BigInt& a, const BigInt& b);

// The quotient of hi·2^64 + lo by d, for hi < d; rem receives the remainder.
inline uint64_t divideWide(uint64_t hi, uint64_t lo, uint64_t d, uint64_t& rem) noexcept {
#if defined(__x86_64__)
  uint64_t q;
  __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  return q;
#else
  Word128 n = (Word128{hi} << 64) | lo;
  rem = static_cast<uint64_t>(n % d);
  return static_cast<uint64_t>(n / d);
#endif
}

// q[0..m-1) := u[0..m) div d, returning u mod d, for 2 <= m <= 4 words and
// a divisor of two words whose high word is not zero; q may be null. Long
// division in base 2^64 with the divisor normalised to a set top bit: with
// a two-word divisor the digit estimate from the top two window words,
// corrected against the low divisor word, is exact, so there is no
// add-back, and the running remainder is the window minus digit·divisor
// taken modulo 2^128.
inline Word128 divideByTwoWords(uint64_t* q, const uint64_t* u, std::size_t m, Word128 d) noexcept {
  int s = std::countl_zero(static_cast<uint64_t>(d >> 64));
  Word128 dn = d << s;
  uint64_t d1 = static_cast<uint64_t>(dn >> 64), d0 = static_cast<uint64_t>(dn);
  // Word i of u·2^s, i <= m. The bits that cross from word i - 1 come
  // through two shifts, so that s = 0 needs no branch.
  auto shiftedWord = [&](std::size_t i) {
    uint64_t high = i < m ? u[i] << s : 0;
    uint64_t low = i > 0 ? (u[i - 1] >> 1) >> (63 - s) : 0;
    return high | low;
  };
  // The top word of u·2^s is below 2^s <= d1, so the first window is below dn.
  Word128 r = (Word128{shiftedWord(m)} << 64) | shiftedWord(m - 1);
  for (std::size_t j = m - 1; j-- > 0;) {
    uint64_t next = shiftedWord(j);
    uint64_t rhi = static_cast<uint64_t>(r >> 64), rlo = static_cast<uint64_t>(r);
    uint64_t digit, rhat;
    bool rhatFits = true;
    if (rhi < d1) [[likely]] {
      digit = divideWide(rhi, rlo, d1, rhat);
    } else {  // rhi == d1: the digit is at most 2^64 - 1
      digit = ~uint64_t{0};
      rhat = rlo + d1;
      rhatFits = rhat >= d1;
    }
    while (rhatFits && Word128{digit} * d0 > ((Word128{rhat} << 64) | next)) {
      --digit;
      rhat += d1;
      rhatFits = rhat >= d1;
    }
    if (q != nullptr) q[j] = digit;
    r = ((r << 64) | next) - Word128{digit} * dn;
  }
  return r >> s;
}

}  // namespace detail

// The floored remainder of division(a, b). Inline for the factor search's
// shape, non-negative normalised operands of up to eight limbs by three or
// four: the division then runs in a few machine words, and the remainder
// reaches the next operation in registers. Every other shape goes to the
// general form.
inline BigInt mod(const BigInt& a, const BigInt& b) {
  std::size_t an = a.limbs.size(), bn = b.limbs.size();
  const uint32_t* x = a.limbs.data();
  const uint32_t* y = b.limbs.data();
  if (bn - 3 > 1 || an < bn || an > 8 || a.negative || b.negative || x[an - 1] == 0 ||
      y[bn - 1] == 0) {
    // Raised here, so that a report of the active calls ends at mod.
    if (isZero(b)) raiseDivByZeroDefect();
    return detail::remainder(a, b);
  }
  uint64_t u[4] = {detail::limbWord(x, an, 0), detail::limbWord(x, an, 1),
                   detail::limbWord(x, an, 2), detail::limbWord(x, an, 3)};
  detail::Word128 d = (detail::Word128{detail::limbWord(y, bn, 1)} << 64) | detail::loadLimbPair(y);
  detail::Word128 r = detail::divideByTwoWords(nullptr, u, (an + 1) / 2, d);
  BigInt result;
  detail::assignSmall(result, r, false, false);
  return result;
}

// ----- Shifts --------------------------------------------------------------
// A negative count raises RangeDefect.

// x·2^y. A zero x gives the normalised zero for any count.
BigInt shl(const BigInt& x, int64_t y);
// floor(x / 2^y). When the count passes every limb the result is the
// normalised zero for a non-negative x and -1 for a negative one.
BigInt shr(const BigInt& x, int64_t y);

// ----- Greatest common divisor ---------------------------------------------

// The number of zero bits below the lowest set bit of |a|; 32 per limb for a
// zero value (32 for [0], 0 for no limbs).
int64_t countTrailingZeroBits(const BigInt& a) noexcept;
// The position of the lowest set bit; the word must not be zero (64 or 32 is
// returned for zero).
int64_t countTrailingZeroBits(uint32_t a) noexcept;
int64_t countTrailingZeroBits(uint64_t a) noexcept;
// Never negative; gcd(0, n) = |n| and gcd(0, 0) = 0.
BigInt gcd(const BigInt& a, const BigInt& b);

// ----- Conversion to text --------------------------------------------------

extern const int64_t sizes[37];  // sizes[b]: base-b digits one limb always holds
extern const char digits[37];    // "0123456789abcdefghijklmnopqrstuvwxyz"
// 31 minus the position of the highest set bit; 32 for zero.
int64_t countLeadingZeroBits(uint32_t a) noexcept;
// x to the power y modulo 2^32. A negative y raises RangeDefect.
uint32_t power(uint32_t x, int64_t y);
// The text of a in base 2..36: "-" for a negative value, lower-case digits,
// no prefix. Zero is "0" in any base; otherwise a base outside 2..36 raises
// IndexDefect.
std::string toString(const BigInt& a, int64_t base = 10);
// Writes toString(a): in decimal, or in the base the stream's flags choose,
// with their sign, prefix, case, width and fill (bigints/operators.h).
std::ostream& operator<<(std::ostream& out, const BigInt& a);

}  // namespace bigints

#endif  // BIGINTS_BIGINTS_H
