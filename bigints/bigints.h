// bigints: signed integers of unbounded size.
//
// A BigInt is a sign flag and a magnitude of 32-bit limbs, least significant
// first. Operations read their operands in place and return new values; the
// in-place forms take the result first and the read-only operands after it;
// the result may be one of the operands, and two operands may be the same
// value. Errors are never returned as codes: a
// violated precondition or a failed internal check throws one of the Defect
// classes at the end of this header. When an operation throws (a defect or
// std::bad_alloc), its read-only operands keep their values and the result
// of an in-place form is left a valid value.
//
// This header is the core's contract, in the order a reader learns it: the
// value type, construction and the constants, comparison, addition and
// subtraction, multiplication, division, shifts, the greatest common
// divisor, text, and the defects. Inline bodies, where speed needs them,
// are in bigints/detail/inline.h, included at the end. bigints/operators.h
// and bigints/numeric.h add the usual C++ operators and number-theoretic
// functions on top of it.
#ifndef BIGINTS_BIGINTS_H
#define BIGINTS_BIGINTS_H

#if __cplusplus < 202002L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)
#error "bigints needs C++20 or later: compile with -std=c++20 (or /std:c++20)"
#endif

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Everything of the library: the value type BigInt, its operations, and the
// defects it raises.
namespace bigints {

// ---------------------------------------------------------------------------
// The value type
// ---------------------------------------------------------------------------

// The limb sequence of a magnitude: a growable array of 32-bit limbs, least
// significant first, with room for kInlineLimbs limbs inside the value, so
// that values up to 512 bits never touch the heap.
// - Growing (resize, push_back) appends limbs of value 0; shrinking drops the
//   top limbs and keeps the storage.
// - operator[] and back() check the index and raise IndexDefect outside
//   0 .. size() - 1; data() gives the limbs unchecked.
// - Copies get the source's length and limbs, reusing their own storage when
//   it is large enough; a moved-from sequence is empty.
class LimbVector {
 public:
  // The limb type, and how many limbs the sequence holds inside itself,
  // without the heap.
  using value_type = uint32_t;
  static constexpr std::size_t kInlineLimbs = 16;

  LimbVector() noexcept = default;
  // The sequence [limb]; constexpr, so that the library constants are
  // initialised before any code runs.
  constexpr explicit LimbVector(uint32_t limb) noexcept;
  // The sequence [low, high].
  LimbVector(uint32_t low, uint32_t high) noexcept;
  // Copies and moves, as above: a copy reuses its own storage when it is
  // large enough, and a moved-from sequence is empty.
  LimbVector(const LimbVector& other);
  LimbVector(LimbVector&& other) noexcept;
  LimbVector& operator=(const LimbVector& other);
  LimbVector& operator=(LimbVector&& other) noexcept;
  ~LimbVector();

  // The number of limbs, whether there are none, and how many the storage
  // holds before it has to grow.
  std::size_t size() const noexcept;
  bool empty() const noexcept;
  std::size_t capacity() const noexcept;
  // The limbs, unchecked: data() points at the lowest, and begin() and end()
  // bound them for range-for and the standard algorithms.
  uint32_t* data() noexcept;
  const uint32_t* data() const noexcept;
  uint32_t* begin() noexcept;
  uint32_t* end() noexcept;
  const uint32_t* begin() const noexcept;
  const uint32_t* end() const noexcept;
  // Limb i, and the top limb: IndexDefect outside 0 .. size() - 1, so also
  // for back() of an empty sequence.
  uint32_t& operator[](std::size_t i);
  const uint32_t& operator[](std::size_t i) const;
  uint32_t back() const;

  // Sets the length; new limbs are zero, dropped limbs keep their storage.
  void resize(std::size_t n);
  // Sets the length without zeroing new limbs, for code that writes every
  // limb before it reads any.
  void resizeForOverwrite(std::size_t n);
  // Makes room for n limbs without changing the length.
  void reserve(std::size_t n);
  // Appends one limb.
  void push_back(uint32_t limb);
  // Sets the length to 0 and keeps the storage.
  void clear() noexcept;

 private:
  void assign(const LimbVector& other);
  void copyInlineLimbs(const LimbVector& other) noexcept;
  void take(LimbVector& other) noexcept;
  void release() noexcept;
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

// Equal lengths and equal limbs.
bool operator==(const LimbVector& a, const LimbVector& b) noexcept;

namespace detail {
// The one-limb constructor's argument, a type of its own so that no
// conversion from a machine integer can reach that constructor.
struct ConstantLimb {
  uint32_t value;
};

// The compiler's 128-bit integers, where it has them: a value of these
// types converts to and from BigInt like any other built-in integer.
#ifdef __SIZEOF_INT128__
__extension__ using Int128 = __int128;
__extension__ using Uint128 = unsigned __int128;
template <typename T>
concept WideUnsignedInteger = std::same_as<std::remove_cv_t<T>, Uint128>;
template <typename T>
concept WideInteger = std::same_as<std::remove_cv_t<T>, Int128> || WideUnsignedInteger<T>;
#else
template <typename T>
concept WideUnsignedInteger = false;
template <typename T>
concept WideInteger = false;
#endif
// Every built-in integer type: bool, the character types, the standard
// signed and unsigned types and the 128-bit ones.
template <typename T>
concept Integer = std::integral<T> || WideInteger<T>;
// The integer types a value converts to explicitly; bool is the zero test.
template <typename T>
concept ConvertibleInteger = Integer<T> && !std::same_as<std::remove_cv_t<T>, bool>;
}  // namespace detail

// The value is the magnitude in limbs, negated when negative is set.
// Normalised: at least one limb and a non-zero top limb, except zero, which
// is exactly one limb 0. A value with no limbs (default-constructed or moved
// from) also reads as zero. The sign of zero is not canonical: a zero may
// carry negative = true, and every zero test ignores the flag.
struct BigInt {
  // The magnitude, least significant limb first.
  LimbVector limbs;
  // The sign: set for a negative value (and possibly for a zero).
  bool negative = false;

  // No limbs, flag clear.
  BigInt() noexcept = default;
  // The exact value of any built-in integer, normalised, a zero with a clear
  // flag: implicit, so that 5, -7LL or a size_t is a BigInt wherever one is
  // expected, as it is for the built-in integer types among themselves. Never
  // allocates: every such value fits the inline limbs.
  template <detail::Integer T>
  BigInt(T value) noexcept;  // NOLINT(google-explicit-constructor)
  template <detail::Integer T>
  BigInt& operator=(T value) noexcept;
  // A floating-point value would lose its fraction: it does not convert.
  template <std::floating_point T>
  BigInt(T) = delete;
  // initBigInt(text, base): the parser's grammar and its defects.
  explicit BigInt(std::string_view text, int base = 10);
  // A non-negative one-limb value, built at compile time where it can be:
  // the library constants are constant-initialised with it, so they hold
  // their values before any static initialiser of any translation unit runs.
  constexpr explicit BigInt(detail::ConstantLimb limb) noexcept;
  // The value of these limbs and this flag, taken as they are: not
  // normalised.
  BigInt(LimbVector l, bool neg) noexcept;
  // Copies have the source's limbs and flag.
  BigInt(const BigInt&) = default;
  BigInt& operator=(const BigInt&) = default;
  // A move hands over the limbs and the flag and leaves the source with no
  // limbs and a clear flag.
  BigInt(BigInt&& other) noexcept;
  BigInt& operator=(BigInt&& other) noexcept;
  // Frees the limbs' heap block, if any (to the thread's cache).
  ~BigInt() = default;

  // Whether the value is not zero; !x is its zero test.
  explicit operator bool() const noexcept;
  // The value as a built-in integer: OverflowDefect "over- or underflow"
  // when it does not fit the type.
  template <detail::ConvertibleInteger T>
  explicit operator T() const;
};

// ---------------------------------------------------------------------------
// Construction, the constants, and the basic operations on a value
// ---------------------------------------------------------------------------

// The value of a machine integer, normalised, the flag set for a negative
// one (the most negative values included).
BigInt initBigInt(int64_t value);
BigInt initBigInt(int32_t value);
BigInt initBigInt(uint32_t value);
BigInt initBigInt(uint64_t value);
// Every other built-in integer type, by its exact value, __int128 included:
// a call with an int, long, long long, unsigned, size_t or char is never
// ambiguous, and the exact forms above win where they match.
template <detail::Integer T>
BigInt initBigInt(T value) noexcept;

// The library constants: [0] and [1], both non-negative. Never changed, and
// usable from any static initialiser.
extern const BigInt zero;
extern const BigInt one;

// True for no limbs, or exactly one limb 0; the flag is not looked at.
bool isZero(const BigInt& a) noexcept;
// Drops zero limbs at the top, keeping at least one (an empty value becomes
// [0]); the flag stays.
void normalize(BigInt& a);
// Flips the flag, zero or not.
void negate(BigInt& a) noexcept;
// A copy of a with the flag cleared.
BigInt abs(const BigInt& a);

// ---------------------------------------------------------------------------
// Comparison
// ---------------------------------------------------------------------------
// Each returns an int64 whose sign orders the operands, first against
// second: the exact difference of limb counts or of the first differing
// limbs (of a widened int32 against zero), never clamped. Zeros order equal
// whatever their flags. The unsigned forms compare magnitudes and take a
// value with more limbs to be larger.
int64_t unsignedCmp(const BigInt& a, const BigInt& b) noexcept;
int64_t unsignedCmp(const BigInt& a, uint32_t b) noexcept;
int64_t unsignedCmp(uint32_t a, const BigInt& b) noexcept;
int64_t cmp(const BigInt& a, const BigInt& b) noexcept;
int64_t cmp(const BigInt& a, int32_t b) noexcept;
int64_t cmp(int32_t a, const BigInt& b) noexcept;

// cmp(a, b) == 0 and cmp(a, b) < 0. C++20 rewrites a != b as !(a == b), and
// 5 == a as a == 5, from these; bigints/operators.h adds the other
// relations.
bool operator==(const BigInt& a, const BigInt& b) noexcept;
bool operator==(const BigInt& a, int32_t b) noexcept;
bool operator<(const BigInt& a, const BigInt& b) noexcept;
bool operator<(const BigInt& a, int32_t b) noexcept;
bool operator<(int32_t a, const BigInt& b) noexcept;
namespace detail {
template <typename T>
concept OtherInteger = (std::integral<T> && !std::same_as<T, int32_t> && !std::same_as<T, bool> &&
                        !std::same_as<T, char> && !std::same_as<T, char8_t> &&
                        !std::same_as<T, char16_t> && (sizeof(T) <= sizeof(uint64_t))) ||
                       WideInteger<T>;
// The character types that do not always fit in int32.
template <typename T>
concept WideCharacter = std::same_as<T, char32_t> || std::same_as<T, wchar_t>;
// The unsigned types wider than a limb.
template <typename T>
concept WideUnsigned = (std::unsigned_integral<T> && sizeof(T) > sizeof(uint32_t) &&
                        sizeof(T) <= sizeof(uint64_t)) ||
                       WideUnsignedInteger<T>;
}  // namespace detail
// Every other built-in integer type compares by its exact value: a value
// that fits in int32 goes to the int32 forms above, and so gets their
// result; a wider one is compared whole (a 128-bit one as the BigInt it
// converts to). None is ever narrowed. (An int32 argument takes the forms
// above directly; bool, char, char8_t and char16_t convert to int32 as
// usual.) Floating-point operands do not compile: converting them would
// drop their fraction.
template <detail::OtherInteger T>
int64_t cmp(const BigInt& a, T b) noexcept;
template <detail::OtherInteger T>
int64_t cmp(T a, const BigInt& b) noexcept;
template <detail::OtherInteger T>
bool operator==(const BigInt& a, T b) noexcept;
template <detail::OtherInteger T>
bool operator<(const BigInt& a, T b) noexcept;
template <detail::OtherInteger T>
bool operator<(T a, const BigInt& b) noexcept;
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
// The magnitude against an unsigned integer wider than 32 bits, exactly.
template <detail::WideUnsigned T>
int64_t unsignedCmp(const BigInt& a, T b) noexcept;
template <detail::WideUnsigned T>
int64_t unsignedCmp(T a, const BigInt& b) noexcept;

// ---------------------------------------------------------------------------
// Addition and subtraction
// ---------------------------------------------------------------------------
// The in-place forms overwrite the whole result, limbs and flag.

// |x| + |y| and |x| + k, flag clear.
void unsignedAddition(BigInt& result, const BigInt& x, const BigInt& y);
void unsignedAdditionInt(BigInt& result, const BigInt& x, uint32_t k);
// |x| - |y| and |x| - k: negative when the second magnitude is larger, a
// copy of `zero` when they are equal. Raises AssertionDefect when the
// subtraction borrows out of the top, which only a non-normalised operand
// can cause.
void unsignedSubtraction(BigInt& result, const BigInt& x, const BigInt& y);
void unsignedSubtractionInt(BigInt& result, const BigInt& x, uint32_t k);
// x + y, x - y, x - k by the sign rules: equal magnitudes of opposite sign
// sum to a copy of `zero`, and the sum of two flagged zeros is a flagged
// zero.
void addition(BigInt& result, const BigInt& x, const BigInt& y);
void subtraction(BigInt& result, const BigInt& x, const BigInt& y);
void subtractionInt(BigInt& result, const BigInt& x, int32_t k);

// x + y and x - y as new values.
BigInt operator+(const BigInt& x, const BigInt& y);
BigInt operator-(const BigInt& x, const BigInt& y);
// x with its sign flag inverted, with no zero test.
BigInt operator-(const BigInt& x);
// A copy of x.
BigInt operator+(const BigInt& x);
// value := value - amount.
void dec(BigInt& value, int64_t amount = 1);

// ---------------------------------------------------------------------------
// Multiplication
// ---------------------------------------------------------------------------

// result's limbs := |x|·|y|, normalised; the flag is not touched. x is the
// operand with more limbs.
void unsignedMultiplication(BigInt& result, const BigInt& x, const BigInt& y);
// result := x·y; a zero product has a clear flag.
void multiplication(BigInt& result, const BigInt& x, const BigInt& y);
// x·y as a new value.
BigInt operator*(const BigInt& x, const BigInt& y);

// ---------------------------------------------------------------------------
// Division
// ---------------------------------------------------------------------------

// The number of significant bits of d: 0 for 0, 32 for d >= 2^31.
int64_t bits(uint32_t d) noexcept;
// bitLengths[i] is the bit length of i.
extern const int64_t bitLengths[32];
// a becomes a non-negative one-limb zero, reusing its storage.
void reset(BigInt& a);
// q := |n| div d (q's flag untouched), r := |n| mod d. A zero d raises
// DivByZeroDefect before q or r is touched.
void unsignedDivRem(BigInt& q, uint32_t& r, const BigInt& n, uint32_t d);
// q := |n| div |d|, r := |n| mod |d|, both normalised; the flags they are
// left with mean nothing. A zero d raises DivByZeroDefect before q or r is
// touched.
void unsignedDivRem(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d);
// Floored division: q := floor(n / d), r := n - q·d, zero or of d's sign.
// Raises DivByZeroDefect for a zero d before touching q or r. The outputs
// may be the same variables as the inputs.
void division(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d);
// The floored remainder of division(a, b), as a new value.
BigInt mod(const BigInt& a, const BigInt& b);

// ---------------------------------------------------------------------------
// Shifts
// ---------------------------------------------------------------------------
// A negative count raises RangeDefect before anything is done.

// x·2^y, with x's flag. A zero x gives the normalised zero for any count.
BigInt shl(const BigInt& x, int64_t y);
// floor(x / 2^y), with x's flag: for a negative x that loses set bits, one
// below the truncated quotient. When the count passes every limb the result
// is the normalised zero for a non-negative x and -1 for a negative one.
BigInt shr(const BigInt& x, int64_t y);
// result := shl(x, y) and result := shr(x, y), written into result's
// storage, which grows only when it is too small; result may be x.
void shiftLeft(BigInt& result, const BigInt& x, int64_t y);
void shiftRight(BigInt& result, const BigInt& x, int64_t y);

// ---------------------------------------------------------------------------
// Greatest common divisor
// ---------------------------------------------------------------------------

// The number of zero bits below the lowest set bit of |a|; 32 per limb for a
// zero value (32 for [0], 0 for no limbs).
int64_t countTrailingZeroBits(const BigInt& a) noexcept;
// The position of the lowest set bit; the word must not be zero (32 or 64 is
// returned for zero).
int64_t countTrailingZeroBits(uint32_t a) noexcept;
int64_t countTrailingZeroBits(uint64_t a) noexcept;
// Never negative; gcd(0, n) = |n| and gcd(0, 0) = 0.
BigInt gcd(const BigInt& a, const BigInt& b);

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

// sizes[b]: the base-b digits one limb always holds, for b in 2..36.
extern const int64_t sizes[37];
// "0123456789abcdefghijklmnopqrstuvwxyz"
extern const char digits[37];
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
// Parses an optional sign ("-" or "+") and at least one digit of the base
// (2..36, letters in either case), nothing else. Malformed text or a base
// outside 2..36 throws std::invalid_argument naming the base, the character
// and its position. A zero ("-0" too) has a clear flag.
BigInt initBigInt(std::string_view text, int64_t base = 10);

// ---------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------

// The products of huge operands, and what is built on them, cut their work
// into tasks for several cores, when the library was built with its task
// engine (oneTBB). These cap the threads they use, process-wide: 1 means
// never in parallel, 0 restores the default, the machine's hardware
// threads that the process may run on (on Linux, the CPUs of its affinity
// mask when the library first asks). A change applies from the next long operation on, in every
// thread. maxThreads() is 1 in a build without the task engine. Nothing is
// read from the environment.
void setMaxThreads(unsigned n) noexcept;
unsigned maxThreads() noexcept;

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

  // The message, as the defect's kind shapes it.
  const char* what() const noexcept override { return message_.c_str(); }
  // The name of the defect's class, such as "RangeDefect".
  virtual const char* kind() const noexcept = 0;
  // The message, as a string.
  const std::string& message() const noexcept { return message_; }

 protected:
  // Keeps the message and calls the raise hook, if one is installed.
  explicit Defect(std::string message);

 private:
  std::string message_;
};

// Name is a class name, which parentheses cannot enclose.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define BIGINTS_DEFECT_KIND(Name)                                      \
  class Name : public Defect {                                         \
   public:                                                             \
    /** The defect with this message. */                               \
    explicit Name(std::string message) : Defect(std::move(message)) {} \
    const char* kind() const noexcept override { return #Name; }       \
  };
// NOLINTEND(bugprone-macro-parentheses)
// An index outside a container or a table, such as a base outside 2..36.
BIGINTS_DEFECT_KIND(IndexDefect)
// A value that does not fit the machine integer it is converted to.
BIGINTS_DEFECT_KIND(OverflowDefect)
// An argument outside its range, such as a negative shift count.
BIGINTS_DEFECT_KIND(RangeDefect)
// A zero divisor or modulus.
BIGINTS_DEFECT_KIND(DivByZeroDefect)
// A failed internal check; normalised operands never cause one.
BIGINTS_DEFECT_KIND(AssertionDefect)
// A failed unpacking of a value, for the library's users; the library raises
// none itself.
BIGINTS_DEFECT_KIND(UnpackDefect)
#undef BIGINTS_DEFECT_KIND

// Raisers with the library's fixed message shapes. They never return.

// "index i not in 0 .. length-1", or the empty-container message.
[[noreturn]] void raiseIndexDefect(int64_t index, int64_t length);
// "index i not in lo .. hi".
[[noreturn]] void raiseIndexDefect(int64_t index, int64_t lo, int64_t hi);
// "over- or underflow".
[[noreturn]] void raiseOverflowDefect();
// "value out of range: v notin lo .. hi".
[[noreturn]] void raiseRangeDefect(int64_t value, int64_t lo, int64_t hi);
// "division by zero".
[[noreturn]] void raiseDivByZeroDefect();
// "file(line, column) `expression` ": file is the source path relative to
// the repository root, expression the asserted condition as the code
// spells it.
[[noreturn]] void raiseAssertionDefect(const char* file, int64_t line, int64_t column,
                                       const char* expression);

}  // namespace bigints

#include "bigints/detail/inline.h"

#endif  // BIGINTS_BIGINTS_H
