// Differential fuzz target: the input is decoded into a short program of
// operations on a few BigInt slots, and every result is held against GMP:
// the core's operations, and the C++ face over them (the compound and
// truncating operators, the bitwise operators, powMod, invMod, isqrt,
// bytes and streams), with the in-place forms' results also their operands.
//
// Invariants checked after every step, aborting on the first violation:
// - every result equals the reference value (floored division, floor shifts,
//   lower-case text) and is normalised;
// - every operand is unchanged afterwards, limbs and flag;
// - every failure is the defect its case calls for, with the exact message,
//   and a defect leaves the outputs it was given untouched; malformed text
//   is refused with std::invalid_argument, and text of the library's own
//   making reads back as the value it came from;
// - nothing else is ever thrown.
// The slots hold normalised values only (a zero may carry a set flag, which
// the data model allows). No slot grows past kSmallLimbs limbs, so one
// execution stays in the microseconds whatever the input, until the step
// `widen`, as the input's first step, raises the bound to kWideLimbs: past the
// stack scratch of products and divisions into their heap blocks, through
// every size of the block cache and beyond it, several Karatsuba levels
// deep, and text of thousands of digits. A wide input draws every step's
// work from a budget and ends before a step it cannot pay for, so no input
// runs long.
//
// Each step counts its runs; the counts are written to standard error when
// the process exits, one line "step <name> <runs>" each, so a run can show
// that every step was reached.
#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <ios>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "tests/gmp_oracle.h"

namespace {

using namespace bigints;

constexpr std::size_t kSlots = 4;
constexpr std::size_t kSmallLimbs = 64;
constexpr std::size_t kWideLimbs = 6000;
// The work a wide input may do, in units of about a nanosecond under the
// sanitizers: a step is charged for the largest slot's length n, n units
// when its cost is linear, n² for a product, division or gcd, and 32·n² for
// text, whose quadratic conversions run some thirty times slower a limb
// pair. The input ends before the step that would overspend, so none runs
// longer than about a tenth of a second: enough for three products,
// divisions or gcds of 6,000 limbs, or text of 2,000 limbs (19,000 digits).
constexpr uint64_t kWideWork = uint64_t{1} << 27;
constexpr uint64_t kTextWeight = 32;
// A power with an exponent of up to 64 bits: some hundred products.
constexpr uint64_t kPowerWeight = 96;

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

[[noreturn]] void fail(const char* op, const std::string& what) {
  std::fprintf(stderr, "mismatch in %s: %s\n", op, what.c_str());
  std::abort();
}

// ----- Reading the input ---------------------------------------------------

// Bytes past the end read as zero, so every input decodes to some program.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
  uint32_t u32() { return uint32_t{u16()} | (uint32_t{u16()} << 16); }
  uint64_t u64() { return uint64_t{u32()} | (uint64_t{u32()} << 32); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int64_t i64() { return static_cast<int64_t>(u64()); }
  std::size_t slot() { return byte() % kSlots; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// ----- The reference -------------------------------------------------------

// The reference value of a BigInt, read limb by limb.
using Ref = oracle::Mpz;

int sign(int64_t r) { return (r > 0) - (r < 0); }

// ----- Checks --------------------------------------------------------------

bool isNormalised(const BigInt& a) {
  std::size_t n = a.limbs.size();
  return n >= 1 && (n == 1 || a.limbs.data()[n - 1] != 0);
}

void expectValue(const char* op, const BigInt& got, const Ref& want) {
  if (!isNormalised(got)) fail(op, "result not normalised, value " + Ref(got).str());
  if (mpz_cmp(Ref(got).get(), want.get()) != 0) {
    fail(op, "got " + Ref(got).str() + ", want " + want.str());
  }
}

// The magnitude forms define only the limbs of their result.
void expectMagnitude(const char* op, const BigInt& got, const Ref& want) {
  BigInt magnitude = abs(got);
  Ref absWant;
  mpz_abs(absWant.get(), want.get());
  expectValue(op, magnitude, absWant);
}

void expectTrue(const char* op, bool condition, const std::string& what) {
  if (!condition) fail(op, what);
}

// A copy of a value taken before an operation, to prove it unchanged after.
class Snapshot {
 public:
  explicit Snapshot(const BigInt& a) : value_(a), seen_(&a) {}
  void check(const char* op) const {
    if (!(seen_->limbs == value_.limbs) || seen_->negative != value_.negative) {
      fail(op, "operand changed from " + Ref(value_).str() + " to " + Ref(*seen_).str());
    }
  }

 private:
  BigInt value_;
  const BigInt* seen_;
};

// Runs body, which must raise the defect Kind with exactly this message.
template <class Kind, class Body>
void expectDefect(const char* op, const char* kind, const std::string& message, Body body) {
  try {
    body();
  } catch (const Kind& defect) {
    expectTrue(op, std::strcmp(defect.kind(), kind) == 0, std::string("kind ") + defect.kind());
    expectTrue(op, defect.message() == message, "message \"" + defect.message() + "\"");
    return;
  }
  fail(op, std::string("no ") + kind + " for \"" + message + "\"");
}

std::string rangeMessage(int64_t value) {
  return "value out of range: " + std::to_string(value) + " notin 0 .. " +
         std::to_string(kInt64Max);
}

// ----- The program ---------------------------------------------------------

class Program {
 public:
  explicit Program(Input& in) : in_(in) {
    slots_[0] = initBigInt(uint32_t{0});
    slots_[1] = initBigInt(uint32_t{1});
    slots_[2] = initBigInt(int32_t{-1});
    slots_[3] = initBigInt(kInt64Min);
  }

  void run() {
    while (!in_.done()) {
      if (!step()) return;
    }
  }

  static void printStepCounts();

  // Inputs seen, inputs that widened, and the longest value (in limbs) any
  // of them made.
  static inline uint64_t inputs = 0;
  static inline uint64_t wideInputs = 0;
  static inline std::size_t longestValue = 0;

 private:
  enum class Cost { kLinear, kQuadratic, kText, kPower };
  struct Step {
    const char* name;
    void (Program::*run)();
    Cost cost;
  };
  static const Step kSteps[];
  static uint64_t stepRuns[];

  // Runs the next step; false when the input's budget cannot pay for it.
  bool step();

  std::size_t longestSlot() const {
    std::size_t longest = 0;
    for (const BigInt& slot : slots_) longest = std::max(longest, slot.limbs.size());
    return longest;
  }

  // Charges a wide input for work of this cost on the slots' longest value;
  // false, charging nothing, when that would overspend its budget.
  bool charge(Cost cost) {
    if (limbLimit_ == kSmallLimbs) return true;
    uint64_t n = longestSlot();
    uint64_t work = cost == Cost::kLinear      ? n
                    : cost == Cost::kQuadratic ? n * n
                    : cost == Cost::kText      ? kTextWeight * n * n
                                               : kPowerWeight * n * n;
    return chargeWork(work);
  }

  bool chargeWork(uint64_t work) {
    if (limbLimit_ == kSmallLimbs) return true;
    if (work > kWideWork - work_) return false;
    work_ += work;
    return true;
  }

  void fromInt64() { store(initBigInt(in_.i64())); }
  void fromInt32() { store(initBigInt(in_.i32())); }
  void fromUint32() { store(initBigInt(in_.u32())); }
  void fromRaw() { store(fromRawLimbs()); }
  void add() {
    binary(
        "+", [](const BigInt& a, const BigInt& b) { return a + b; }, mpz_add);
  }
  void subtract() {
    binary(
        "-", [](const BigInt& a, const BigInt& b) { return a - b; }, mpz_sub);
  }
  void multiply() {
    binary(
        "*", [](const BigInt& a, const BigInt& b) { return a * b; }, mpz_mul);
  }
  void greatestCommonDivisor() {
    binary(
        "gcd", [](const BigInt& a, const BigInt& b) { return gcd(a, b); }, mpz_gcd);
  }

  // As the input's first step, lets its values grow to kWideLimbs limbs,
  // within the budget; anywhere else it does nothing. So a share of the
  // inputs is wide, about one in twenty-one of arbitrary ones, and the
  // others keep their pace.
  void widen() {
    if (stepsRun_ != 1) return;
    ++wideInputs;
    limbLimit_ = kWideLimbs;
  }

  // Stores into the slot named by the next byte, keeping at most the low
  // limbLimit_ limbs so products and shifts cannot grow without bound.
  void store(BigInt value) {
    if (value.limbs.size() > limbLimit_) {
      value.limbs.resize(limbLimit_);
      normalize(value);
    }
    longestValue = std::max(longestValue, value.limbs.size());
    slots_[in_.slot()] = std::move(value);
  }

  // Up to kSmallLimbs limbs straight from the input, then normalised; the
  // flag comes from the length byte, so flagged zeros arise too. Once the
  // input has widened, bit 6 of that byte asks for a long value instead: a
  // 16-bit length, then a pattern of one to four words repeated up to the
  // top word, which comes last (all ones, single bits, zero words inside).
  BigInt fromRawLimbs() {
    uint8_t header = in_.byte();
    BigInt value;
    if (limbLimit_ > kSmallLimbs && (header & 0x40) != 0) {
      std::size_t n = in_.u16() % (limbLimit_ + 1);
      uint32_t pattern[4];
      std::size_t period = 1 + in_.byte() % 4;
      for (std::size_t i = 0; i < period; ++i) pattern[i] = limbPattern();
      value.limbs.resize(n);
      for (std::size_t i = 0; i + 1 < n; ++i) value.limbs.data()[i] = pattern[i % period];
      if (n > 0) value.limbs.data()[n - 1] = limbPattern();
    } else {
      std::size_t n = (header & 0x7F) % (kSmallLimbs + 1);
      value.limbs.resize(n);
      for (std::size_t i = 0; i < n; ++i) value.limbs.data()[i] = limbPattern();
    }
    value.negative = (header & 0x80) != 0;
    normalize(value);
    expectTrue("normalize", isNormalised(value), "raw limbs not normalised");
    return value;
  }

  // Mostly arbitrary words, with the edge words carry and borrow chains need
  // made common.
  uint32_t limbPattern() {
    uint8_t kind = in_.byte();
    switch (kind % 8) {
      case 0: return 0;
      case 1: return 0xFFFFFFFFu;
      case 2: return 0x80000000u;
      case 3: return 1;
      default: return in_.u32();
    }
  }

  template <class Op, class RefOp>
  void binary(const char* name, Op op, RefOp refOp) {
    const BigInt& a = slots_[in_.slot()];
    const BigInt& b = slots_[in_.slot()];
    Snapshot sa(a), sb(b);
    Ref want;
    refOp(want.get(), Ref(a).get(), Ref(b).get());
    BigInt got = op(a, b);
    sa.check(name);
    sb.check(name);
    expectValue(name, got, want);
    store(std::move(got));
  }

  void negation() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    Ref want;
    mpz_neg(want.get(), Ref(a).get());
    BigInt got = -a;
    sa.check("unary -");
    expectValue("unary -", got, want);
    expectTrue("unary -", got.negative != a.negative, "flag not inverted");
    store(std::move(got));
  }

  // division into fresh outputs or into the operands' own variables; a zero
  // divisor must leave the outputs as they were.
  void floorDivision() {
    std::size_t ni = in_.slot(), di = in_.slot();
    uint8_t mode = in_.byte() % 3;
    Ref n(slots_[ni]), d(slots_[di]);
    if (mpz_sgn(d.get()) == 0) {
      BigInt q = initBigInt(int32_t{7}), r = initBigInt(int32_t{-9});
      Snapshot sq(q), sr(r), sn(slots_[ni]), sd(slots_[di]);
      expectDefect<DivByZeroDefect>("division", "DivByZeroDefect", "division by zero",
                                    [&] { division(q, r, slots_[ni], slots_[di]); });
      sq.check("division output");
      sr.check("division output");
      sn.check("division");
      sd.check("division");
      return;
    }
    Ref wantQ, wantR;
    mpz_fdiv_qr(wantQ.get(), wantR.get(), n.get(), d.get());
    if (mode == 0 || ni == di) {
      BigInt q, r;
      Snapshot sn(slots_[ni]), sd(slots_[di]);
      division(q, r, slots_[ni], slots_[di]);
      sn.check("division");
      sd.check("division");
      expectValue("division quotient", q, wantQ);
      expectValue("division remainder", r, wantR);
      slots_[ni] = std::move(q);
      if (ni != di) slots_[di] = std::move(r);
    } else if (mode == 1) {
      division(slots_[ni], slots_[di], slots_[ni], slots_[di]);
      expectValue("division into operands", slots_[ni], wantQ);
      expectValue("division into operands", slots_[di], wantR);
    } else {
      division(slots_[di], slots_[ni], slots_[ni], slots_[di]);
      expectValue("division into swapped operands", slots_[di], wantQ);
      expectValue("division into swapped operands", slots_[ni], wantR);
    }
  }

  void modulo() {
    const BigInt& a = slots_[in_.slot()];
    const BigInt& b = slots_[in_.slot()];
    Snapshot sa(a), sb(b);
    if (isZero(b)) {
      expectDefect<DivByZeroDefect>("mod", "DivByZeroDefect", "division by zero",
                                    [&] { (void)mod(a, b); });
      return;
    }
    Ref want;
    mpz_fdiv_r(want.get(), Ref(a).get(), Ref(b).get());
    BigInt got = mod(a, b);
    sa.check("mod");
    sb.check("mod");
    expectValue("mod", got, want);
    store(std::move(got));
  }

  // A count from the input: mostly small, sometimes negative, and for the
  // cheap cases (a zero value, a right shift) sometimes huge.
  int64_t shiftCount(bool hugeIsCheap, uint32_t bound) {
    uint8_t kind = in_.byte();
    if (kind % 8 == 0) return -1 - static_cast<int64_t>(in_.u32());
    if (kind % 8 == 1) return kInt64Min + in_.byte();
    if (kind % 8 == 2 && hugeIsCheap) return kInt64Max - in_.byte();
    if (kind % 8 == 3 && hugeIsCheap) return static_cast<int64_t>(in_.u64() & kInt64Max);
    if (limbLimit_ > kSmallLimbs) return in_.u32() % bound;
    return in_.u16() % bound;
  }

  // Shifts stay within a bit more than the slot bound; store() cuts the rest.
  uint32_t shiftBound() const { return static_cast<uint32_t>(32 * limbLimit_ + 64); }

  void shiftLeft() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    int64_t y = shiftCount(isZero(a), shiftBound());
    if (y < 0) {
      expectDefect<RangeDefect>("shl", "RangeDefect", rangeMessage(y), [&] { (void)shl(a, y); });
      return;
    }
    Ref want;
    mpz_mul_2exp(want.get(), Ref(a).get(), static_cast<mp_bitcnt_t>(y));
    BigInt got = shl(a, y);
    sa.check("shl");
    expectValue("shl", got, want);
    expectTrue("shl", got.negative == a.negative, "flag not kept");
    store(std::move(got));
  }

  void shiftRight() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    int64_t y = shiftCount(true, shiftBound());
    if (y < 0) {
      expectDefect<RangeDefect>("shr", "RangeDefect", rangeMessage(y), [&] { (void)shr(a, y); });
      return;
    }
    Ref want;
    // Past the value's bit length the floor is 0 or -1; GMP takes the count
    // as an unsigned long, which holds every non-negative int64.
    mpz_fdiv_q_2exp(want.get(), Ref(a).get(), static_cast<mp_bitcnt_t>(y));
    BigInt got = shr(a, y);
    sa.check("shr");
    expectValue("shr", got, want);
    store(std::move(got));
  }

  void comparisons() {
    const BigInt& a = slots_[in_.slot()];
    const BigInt& b = slots_[in_.slot()];
    int32_t k = in_.byte() % 2 ? in_.i32() : static_cast<int8_t>(in_.byte());
    uint32_t u = static_cast<uint32_t>(k);
    Snapshot sa(a), sb(b);
    Ref ra(a), rb(b);
    int want = sign(mpz_cmp(ra.get(), rb.get()));
    int wantK = sign(mpz_cmp_si(ra.get(), k));
    int wantAbs = sign(mpz_cmpabs(ra.get(), rb.get()));
    int wantAbsU = sign(mpz_cmpabs_ui(ra.get(), u));
    expectTrue("cmp", sign(cmp(a, b)) == want, "cmp(a, b)");
    expectTrue("cmp", sign(cmp(b, a)) == -want, "cmp(b, a)");
    expectTrue("==", (a == b) == (want == 0), "a == b");
    expectTrue("<", (a < b) == (want < 0), "a < b");
    expectTrue("cmp int32", sign(cmp(a, k)) == wantK, "cmp(a, k) with k " + std::to_string(k));
    expectTrue("cmp int32", sign(cmp(k, a)) == -wantK, "cmp(k, a)");
    expectTrue("== int32", (a == k) == (wantK == 0), "a == k");
    expectTrue("< int32", (a < k) == (wantK < 0), "a < k");
    expectTrue("< int32", (k < a) == (wantK > 0), "k < a");
    expectTrue("unsignedCmp", sign(unsignedCmp(a, b)) == wantAbs, "unsignedCmp(a, b)");
    expectTrue("unsignedCmp uint32", sign(unsignedCmp(a, u)) == wantAbsU, "unsignedCmp(a, u)");
    expectTrue("unsignedCmp uint32", sign(unsignedCmp(u, a)) == -wantAbsU, "unsignedCmp(u, a)");
    sa.check("comparisons");
    sb.check("comparisons");
  }

  int64_t base() {
    uint8_t kind = in_.byte();
    switch (kind % 16) {
      case 0: return kInt64Min;
      case 1: return kInt64Max;
      case 2: return static_cast<int8_t>(in_.byte());
      default: return 2 + kind % 35;
    }
  }

  void text() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    int64_t b = base();
    if (b < 2 || b > 36) {
      if (isZero(a)) {
        expectTrue("toString", toString(a, b) == "0", "zero in base " + std::to_string(b));
      } else {
        std::string message = "index " + std::to_string(b) + " not in 2 .. 36";
        expectDefect<IndexDefect>("toString", "IndexDefect", message,
                                  [&] { (void)toString(a, b); });
      }
      sa.check("toString");
      return;
    }
    std::string got = toString(a, b);
    sa.check("toString");
    std::string want = Ref(a).str(static_cast<int>(b));
    expectTrue("toString", got == want,
               "base " + std::to_string(b) + ": got " + got + ", want " + want);
    BigInt back = initBigInt(got, b);
    expectTrue("parse of toString", back == a, "base " + std::to_string(b) + ": " + got);
  }

  // Text from an alphabet where valid numbers are common: digits, letters of
  // both cases, signs and a stray space. Once the input has widened, the
  // piece read is repeated up to 512 times, and the text is charged to the
  // budget by its length.
  void parse() {
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCXYZ+- ";
    int64_t b = base();
    std::string piece(in_.byte() % 48, ' ');
    for (char& c : piece) c = kAlphabet[in_.byte() % (sizeof(kAlphabet) - 1)];
    std::size_t repeats = limbLimit_ > kSmallLimbs ? 1 + in_.u16() % 512 : 1;
    std::string text;
    text.reserve(piece.size() * repeats);
    for (std::size_t i = 0; i < repeats; ++i) text += piece;
    uint64_t textLimbs = text.size() * 6 / 32 + 1;  // at most 6 bits a character
    if (!chargeWork(kTextWeight * textLimbs * textLimbs)) return;
    if (b == 0) return parseAutoBase(text);
    if (b < 2 || b > 36 || !isNumeral(text, b)) {
      try {
        (void)initBigInt(text, b);
      } catch (const std::invalid_argument&) {
        return;
      }
      fail("parse", "no invalid_argument for \"" + text + "\" in base " + std::to_string(b));
    }
    BigInt got = initBigInt(text, b);
    Ref want;
    // GMP takes no plus sign.
    std::string unsigned_ = text[0] == '+' ? text.substr(1) : text;
    expectTrue("parse", mpz_set_str(want.get(), unsigned_.c_str(), static_cast<int>(b)) == 0,
               "reference rejects " + text);
    expectValue("parse", got, want);
  }

  // Base 0 against the explicit bases: a sign, then 0x, 0o or 0b and a
  // numeral of that base, or a decimal numeral without a leading zero (the
  // alphabet has no separators).
  void parseAutoBase(const std::string& text) {
    std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    std::string rest = text.substr(first);
    int64_t b = 10;
    if (rest.size() >= 2 && rest[0] == '0') {
      char p = static_cast<char>(rest[1] | 0x20);
      b = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
      if (b != 10) rest = rest.substr(2);
    }
    bool leadingZero = b == 10 && rest.size() > 1 && rest[0] == '0' &&
                       rest.find_first_not_of('0') != std::string::npos;
    if (!isNumeral(rest, b) || rest[0] == '-' || rest[0] == '+' || leadingZero) {
      try {
        (void)initBigInt(text, 0);
      } catch (const std::invalid_argument&) {
        return;
      }
      fail("parse", "no invalid_argument for \"" + text + "\" in base 0");
    }
    BigInt want = initBigInt(rest, b);
    if (text[0] == '-') want = -want;
    expectTrue("parse base 0", initBigInt(text, 0) == want, text);
  }

  // An optional sign, then one or more digits of the base in either case.
  static bool isNumeral(const std::string& text, int64_t b) {
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'z' ? c - 'a' + 10
                  : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                         : 99;
      if (digit >= b) return false;
    }
    return true;
  }

  int64_t amount() {
    uint8_t kind = in_.byte();
    switch (kind % 8) {
      case 0: return kInt64Min;
      case 1: return kInt64Max;
      case 2: return int64_t{INT32_MIN} - (kind >> 4);  // just outside the 32-bit path
      case 3: return int64_t{INT32_MAX} + (kind >> 4);
      case 4: return static_cast<int8_t>(in_.byte());
      default: return in_.i64();
    }
  }

  void decrement() {
    std::size_t i = in_.slot();
    int64_t k = amount();
    Ref want(slots_[i]), amountRef;
    mpz_set_si(amountRef.get(), k);
    mpz_sub(want.get(), want.get(), amountRef.get());
    dec(slots_[i], k);
    expectValue("dec", slots_[i], want);
  }

  // The in-place forms, each into a result that still holds an unrelated
  // value, so that storage reuse is exercised.
  void inPlaceForms() {
    const BigInt& x = slots_[in_.slot()];
    const BigInt& y = slots_[in_.slot()];
    BigInt result = slots_[in_.slot()];
    int32_t k = in_.byte() % 2 ? in_.i32() : static_cast<int8_t>(in_.byte());
    uint32_t u = static_cast<uint32_t>(k);
    Snapshot sx(x), sy(y);
    Ref rx(x), ry(y), want, ax, ay;
    mpz_abs(ax.get(), rx.get());
    mpz_abs(ay.get(), ry.get());
    switch (in_.byte() % 8) {
      case 0:
        addition(result, x, y);
        mpz_add(want.get(), rx.get(), ry.get());
        break;
      case 1:
        subtraction(result, x, y);
        mpz_sub(want.get(), rx.get(), ry.get());
        break;
      case 2:
        multiplication(result, x, y);
        mpz_mul(want.get(), rx.get(), ry.get());
        break;
      case 3:
        subtractionInt(result, x, k);
        mpz_set_si(want.get(), k);
        mpz_sub(want.get(), rx.get(), want.get());
        break;
      case 4:
        unsignedAddition(result, x, y);
        mpz_add(want.get(), ax.get(), ay.get());
        break;
      case 5:
        unsignedSubtraction(result, x, y);
        mpz_sub(want.get(), ax.get(), ay.get());
        break;
      case 6:
        unsignedAdditionInt(result, x, u);
        mpz_add_ui(want.get(), ax.get(), u);
        break;
      case 7:
        unsignedSubtractionInt(result, x, u);
        mpz_sub_ui(want.get(), ax.get(), u);
        break;
    }
    sx.check("in-place form");
    sy.check("in-place form");
    expectValue("in-place form", result, want);
    if (x.limbs.size() >= y.limbs.size()) {
      BigInt product = slots_[0];
      unsignedMultiplication(product, x, y);
      mpz_mul(want.get(), ax.get(), ay.get());
      expectMagnitude("unsignedMultiplication", product, want);
    }
    store(std::move(result));
  }

  void unaryQueries() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    Ref ra(a), want;
    mpz_abs(want.get(), ra.get());
    BigInt magnitude = abs(a);
    expectValue("abs", magnitude, want);
    expectTrue("abs", !magnitude.negative, "flag set");
    bool zeroValue = mpz_sgn(ra.get()) == 0;
    expectTrue("isZero", isZero(a) == zeroValue, "isZero");
    int64_t zeros = countTrailingZeroBits(a);
    int64_t wantZeros = zeroValue ? 32 : static_cast<int64_t>(mpz_scan1(ra.get(), 0));
    expectTrue("countTrailingZeroBits", zeros == wantZeros, std::to_string(zeros));
    BigInt copy = a;
    normalize(copy);
    expectTrue("normalize", copy.limbs == a.limbs && copy.negative == a.negative,
               "normalised value changed");
    sa.check("unary queries");
  }

  // The magnitude divisions, which leave the zero-divisor check to their
  // callers and so are only given a non-zero divisor.
  void magnitudeDivision() {
    const BigInt& n = slots_[in_.slot()];
    const BigInt& d = slots_[in_.slot()];
    uint32_t word = in_.u32() | 1u;
    Snapshot sn(n), sd(d);
    Ref an, ad, wantQ, wantR;
    mpz_abs(an.get(), Ref(n).get());
    mpz_abs(ad.get(), Ref(d).get());
    BigInt q = slots_[0];
    uint32_t r = 0;
    unsignedDivRem(q, r, n, word);
    uint64_t wantWord = mpz_fdiv_q_ui(wantQ.get(), an.get(), word);
    expectMagnitude("unsignedDivRem word", q, wantQ);
    expectTrue("unsignedDivRem word", r == wantWord, "remainder " + std::to_string(r));
    if (!isZero(d)) {
      BigInt q2 = slots_[1], r2 = slots_[2];
      unsignedDivRem(q2, r2, n, d);
      mpz_fdiv_qr(wantQ.get(), wantR.get(), an.get(), ad.get());
      expectMagnitude("unsignedDivRem quotient", q2, wantQ);
      expectMagnitude("unsignedDivRem remainder", r2, wantR);
    }
    sn.check("unsignedDivRem");
    sd.check("unsignedDivRem");
  }

  // ----- The C++ face (operators.h, numeric.h) -------------------------------

  // A slot kept within the bound after an operation wrote into it in place.
  void keepWithinLimit(BigInt& value) {
    if (value.limbs.size() > limbLimit_) {
      value.limbs.resize(limbLimit_);
      normalize(value);
    }
    longestValue = std::max(longestValue, value.limbs.size());
  }

  // x op= y into a slot, y another slot or x itself. A defect (a zero
  // divisor, a negative count) must leave x as it was.
  void compoundOperators() {
    std::size_t xi = in_.slot(), yi = in_.slot();
    BigInt& x = slots_[xi];
    bool aliased = (in_.byte() & 1) != 0 || xi == yi;
    const BigInt& y = aliased ? x : slots_[yi];
    uint8_t op = in_.byte() % 10;
    Ref rx(x), ry(y), want;
    Snapshot sy(y);
    BigInt before = x;
    const char* name = "compound";
    auto expectUnchanged = [&](const char* what) {
      expectTrue(what, x.limbs == before.limbs && x.negative == before.negative,
                 "left operand changed by a defect");
    };
    switch (op) {
      case 0: x += y, mpz_add(want.get(), rx.get(), ry.get()), name = "+="; break;
      case 1: x -= y, mpz_sub(want.get(), rx.get(), ry.get()), name = "-="; break;
      case 2: x *= y, mpz_mul(want.get(), rx.get(), ry.get()), name = "*="; break;
      case 3:
      case 4:
        name = op == 3 ? "/=" : "%=";
        if (mpz_sgn(ry.get()) == 0) {
          expectDefect<DivByZeroDefect>(name, "DivByZeroDefect", "division by zero", [&] {
            if (op == 3) {
              x /= y;
            } else {
              x %= y;
            }
          });
          expectUnchanged(name);
          return;
        }
        if (op == 3) {
          x /= y;
          mpz_tdiv_q(want.get(), rx.get(), ry.get());
        } else {
          x %= y;
          mpz_tdiv_r(want.get(), rx.get(), ry.get());
        }
        break;
      case 5: x &= y, mpz_and(want.get(), rx.get(), ry.get()), name = "&="; break;
      case 6: x |= y, mpz_ior(want.get(), rx.get(), ry.get()), name = "|="; break;
      case 7: x ^= y, mpz_xor(want.get(), rx.get(), ry.get()), name = "^="; break;
      case 8:
      case 9: {
        name = op == 8 ? "<<=" : ">>=";
        int64_t count = shiftCount(op == 9 || isZero(x), shiftBound());
        if (count < 0) {
          expectDefect<RangeDefect>(name, "RangeDefect", rangeMessage(count), [&] {
            if (op == 8) {
              x <<= count;
            } else {
              x >>= count;
            }
          });
          expectUnchanged(name);
          return;
        }
        if (op == 8) {
          x <<= count;
          mpz_mul_2exp(want.get(), rx.get(), static_cast<mp_bitcnt_t>(count));
        } else {
          x >>= count;
          mpz_fdiv_q_2exp(want.get(), rx.get(), static_cast<mp_bitcnt_t>(count));
        }
        break;
      }
    }
    if (!aliased) sy.check(name);
    expectValue(name, x, want);
    keepWithinLimit(x);
  }

  // The truncating / and %, which round toward zero as the built-in
  // operators do, beside the floored division and mod of the core.
  void truncatingDivision() {
    const BigInt& a = slots_[in_.slot()];
    const BigInt& b = slots_[in_.slot()];
    Snapshot sa(a), sb(b);
    if (isZero(b)) {
      expectDefect<DivByZeroDefect>("/", "DivByZeroDefect", "division by zero",
                                    [&] { (void)(a / b); });
      expectDefect<DivByZeroDefect>("%", "DivByZeroDefect", "division by zero",
                                    [&] { (void)(a % b); });
      return;
    }
    Ref wantQ, wantR;
    mpz_tdiv_qr(wantQ.get(), wantR.get(), Ref(a).get(), Ref(b).get());
    BigInt q = a / b;
    BigInt r = a % b;
    sa.check("/");
    sb.check("%");
    expectValue("/", q, wantQ);
    expectValue("%", r, wantR);
    store(std::move(in_.byte() % 2 == 0 ? q : r));
  }

  // & | ^ ~ on the infinite two's-complement form, negative values included.
  void bitwiseOperators() {
    const BigInt& a = slots_[in_.slot()];
    const BigInt& b = slots_[in_.slot()];
    Snapshot sa(a), sb(b);
    Ref ra(a), rb(b), wantAnd, wantOr, wantXor, wantNot;
    mpz_and(wantAnd.get(), ra.get(), rb.get());
    mpz_ior(wantOr.get(), ra.get(), rb.get());
    mpz_xor(wantXor.get(), ra.get(), rb.get());
    mpz_com(wantNot.get(), ra.get());
    BigInt gotAnd = a & b, gotOr = a | b, gotXor = a ^ b, gotNot = ~a;
    sa.check("bitwise");
    sb.check("bitwise");
    expectValue("&", gotAnd, wantAnd);
    expectValue("|", gotOr, wantOr);
    expectValue("^", gotXor, wantXor);
    expectValue("~", gotNot, wantNot);
    BigInt* results[] = {&gotAnd, &gotOr, &gotXor, &gotNot};
    store(std::move(*results[in_.byte() % 4]));
  }

  // The exponent: a slot's low 64 bits with its sign, so that a power costs
  // at most 64 squarings of the modulus's length.
  BigInt exponentOf(const BigInt& a) {
    BigInt e = a;
    if (e.limbs.size() > 2) {
      e.limbs.resize(2);
      normalize(e);
    }
    return e;
  }

  // |m| = 1: every residue is 0, the inverse of itself.
  static bool isUnit(const Ref& m) { return mpz_cmpabs_ui(m.get(), 1) == 0; }

  // powMod, negative exponents too: the power of the inverse, which must be
  // refused when there is none.
  void modularPower() {
    const BigInt& base = slots_[in_.slot()];
    BigInt exponent = exponentOf(slots_[in_.slot()]);
    const BigInt& modulus = slots_[in_.slot()];
    Snapshot sb(base), sm(modulus);
    Ref rb(base), re(exponent), rm(modulus), am, want;
    if (mpz_sgn(rm.get()) == 0) {
      expectDefect<DivByZeroDefect>("powMod", "DivByZeroDefect", "division by zero",
                                    [&] { (void)powMod(base, exponent, modulus); });
      return;
    }
    mpz_abs(am.get(), rm.get());
    if (mpz_sgn(re.get()) < 0 && !isUnit(rm)) {
      Ref inverse, positive;
      if (mpz_invert(inverse.get(), rb.get(), am.get()) == 0) {
        try {
          (void)powMod(base, exponent, modulus);
        } catch (const std::domain_error&) {
          sb.check("powMod");
          return;
        }
        fail("powMod", "no domain_error for a base without an inverse");
      }
      mpz_neg(positive.get(), re.get());
      mpz_powm(want.get(), inverse.get(), positive.get(), am.get());
    } else if (isUnit(rm)) {
      mpz_set_ui(want.get(), 0);
    } else {
      mpz_powm(want.get(), rb.get(), re.get(), am.get());
    }
    BigInt got = powMod(base, exponent, modulus);
    sb.check("powMod");
    sm.check("powMod");
    expectValue("powMod", got, want);
    store(std::move(got));
  }

  void modularInverse() {
    const BigInt& a = slots_[in_.slot()];
    const BigInt& m = slots_[in_.slot()];
    Snapshot sa(a), sm(m);
    Ref ra(a), rm(m), am, want;
    if (mpz_sgn(rm.get()) == 0) {
      expectDefect<DivByZeroDefect>("invMod", "DivByZeroDefect", "division by zero",
                                    [&] { (void)invMod(a, m); });
      return;
    }
    mpz_abs(am.get(), rm.get());
    bool exists = isUnit(rm) || mpz_invert(want.get(), ra.get(), am.get()) != 0;
    if (isUnit(rm)) mpz_set_ui(want.get(), 0);
    std::optional<BigInt> got = invMod(a, m);
    sa.check("invMod");
    sm.check("invMod");
    expectTrue("invMod", got.has_value() == exists, exists ? "no inverse" : "an inverse");
    if (got) {
      expectValue("invMod", *got, want);
      store(std::move(*got));
    }
  }

  void integerSquareRoot() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    Ref ra(a), want;
    if (mpz_sgn(ra.get()) < 0) {
      try {
        (void)isqrt(a);
      } catch (const std::domain_error&) {
        sa.check("isqrt");
        return;
      }
      fail("isqrt", "no domain_error for a negative value");
    }
    mpz_sqrt(want.get(), ra.get());
    BigInt got = isqrt(a);
    sa.check("isqrt");
    expectValue("isqrt", got, want);
    store(std::move(got));
  }

  // toBytes of a slot against GMP's export, both orders, and fromBytes of
  // bytes from the input (leading zeros included) against its import.
  void bytes() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    bool little = (in_.byte() & 1) != 0;
    std::endian order = little ? std::endian::little : std::endian::big;
    Ref ra(a), magnitude;
    mpz_abs(magnitude.get(), ra.get());
    std::size_t count = mpz_sgn(ra.get()) == 0 ? 0 : (mpz_sizeinbase(ra.get(), 2) + 7) / 8;
    std::vector<std::byte> want(count);
    std::size_t written = 0;
    if (count != 0) {
      mpz_export(want.data(), &written, little ? -1 : 1, 1, 0, 0, magnitude.get());
    }
    std::vector<std::byte> got = toBytes(a, order);
    sa.check("toBytes");
    expectTrue("toBytes", got == want && written == count, "bytes differ");
    expectValue("fromBytes of toBytes", fromBytes(got, order), magnitude);
    std::vector<unsigned char> input(in_.byte() % 40);
    for (unsigned char& byte : input) byte = in_.byte() % 3 == 0 ? 0 : in_.byte();
    Ref imported;
    if (!input.empty()) {
      mpz_import(imported.get(), input.size(), little ? -1 : 1, 1, 0, 0, input.data());
    }
    BigInt value = fromBytes(std::span<const unsigned char>(input), order);
    expectValue("fromBytes", value, imported);
    store(std::move(value));
  }

  // Stream flags from a byte: the base, showbase, showpos, uppercase and
  // the adjustment.
  static std::ios_base::fmtflags streamFlags(uint8_t bits) {
    static constexpr std::ios_base::fmtflags kBases[] = {
        std::ios_base::dec, std::ios_base::hex, std::ios_base::oct, std::ios_base::fmtflags{}};
    static constexpr std::ios_base::fmtflags kAdjustments[] = {
        std::ios_base::fmtflags{}, std::ios_base::left, std::ios_base::right,
        std::ios_base::internal};
    std::ios_base::fmtflags flags = kBases[bits % 4] | kAdjustments[(bits >> 2) % 4];
    if ((bits & 0x10) != 0) flags |= std::ios_base::showbase;
    if ((bits & 0x20) != 0) flags |= std::ios_base::showpos;
    if ((bits & 0x40) != 0) flags |= std::ios_base::uppercase;
    return flags;
  }

  // out << a with every flag, against the text made from GMP's digits by the
  // rules of a built-in integer (sign and magnitude for a negative value);
  // in decimal, a value of 64 bits also against the built-in output itself.
  void streamOutput() {
    const BigInt& a = slots_[in_.slot()];
    Snapshot sa(a);
    std::ios_base::fmtflags flags = streamFlags(in_.byte());
    std::streamsize width = in_.byte() % 3 == 0 ? in_.byte() % 80 : 0;
    char fill = "*. 0"[in_.byte() % 4];
    std::ostringstream out;
    out.flags(flags);
    out.width(width);
    out.fill(fill);
    out << a << '|';
    sa.check("ostream");
    Ref ra(a), magnitude;
    mpz_abs(magnitude.get(), ra.get());
    std::ios_base::fmtflags basefield = flags & std::ios_base::basefield;
    int radix = basefield == std::ios_base::hex ? 16 : basefield == std::ios_base::oct ? 8 : 10;
    bool upper = (flags & std::ios_base::uppercase) != 0;
    bool zeroValue = mpz_sgn(ra.get()) == 0;
    std::string digits = magnitude.str(radix);
    if (upper) std::transform(digits.begin(), digits.end(), digits.begin(), ::toupper);
    std::string prefix = mpz_sgn(ra.get()) < 0                   ? "-"
                         : (flags & std::ios_base::showpos) != 0 ? "+"
                                                                 : "";
    if ((flags & std::ios_base::showbase) != 0 && !zeroValue) {
      if (radix == 16) prefix += upper ? "0X" : "0x";
      if (radix == 8) digits = "0" + digits;
    }
    std::size_t length = prefix.size() + digits.size();
    auto field = static_cast<std::size_t>(width);  // 0 to 79
    std::string padding(field > length ? field - length : 0, fill);
    std::string want;
    switch (flags & std::ios_base::adjustfield) {
      case std::ios_base::left: want = prefix + digits + padding; break;
      case std::ios_base::internal: want = prefix + padding + digits; break;
      default: want = padding + prefix + digits; break;
    }
    want += '|';  // the width applies to one value only
    expectTrue("ostream", out.str() == want, "got \"" + out.str() + "\", want \"" + want + "\"");
    if (radix == 10 && mpz_fits_slong_p(ra.get()) != 0) {
      std::ostringstream builtin;
      builtin.flags(flags);
      builtin.width(width);
      builtin.fill(fill);
      builtin << mpz_get_si(ra.get()) << '|';
      expectTrue("ostream", out.str() == builtin.str(),
                 "got \"" + out.str() + "\", a long gives \"" + builtin.str() + "\"");
    }
  }

  // in >> a on text made from a slot's value: white space, a sign, the
  // prefix the stream's base takes (with the base field cleared: 0x for
  // hexadecimal, a leading 0 for octal, none for decimal), the digits, then
  // a character that is no digit. Text without a digit, or white space
  // under noskipws, must fail and leave the target as it was.
  void streamInput() {
    const BigInt& source = slots_[in_.slot()];
    BigInt& target = slots_[in_.slot()];
    uint8_t shape = in_.byte();
    bool whiteSpace = (shape & 1) != 0, skipWhiteSpace = (shape & 2) == 0;
    bool digitless = shape % 13 == 0;
    std::ios_base::fmtflags basefield = streamFlags(in_.byte()) & std::ios_base::basefield;
    bool prefixed = (in_.byte() & 1) != 0;
    Ref value(source);
    int radix = basefield == std::ios_base::hex ? 16 : basefield == std::ios_base::oct ? 8 : 10;
    std::string prefix;
    if (basefield == std::ios_base::fmtflags{}) {
      // The prefix picks the base: 0x, a leading 0, or none.
      radix = prefixed ? 16 : (shape & 4) != 0 ? 8 : 10;
      prefix = radix == 16 ? "0x" : radix == 8 ? "0" : "";
    } else if (radix == 16 && prefixed) {
      prefix = (shape & 4) != 0 ? "0X" : "0x";
    }
    Ref magnitude;
    mpz_abs(magnitude.get(), value.get());
    std::string sign = mpz_sgn(value.get()) < 0 ? "-" : (shape & 8) != 0 ? "+" : "";
    std::string digits = digitless ? "" : magnitude.str(radix);
    if ((shape & 16) != 0) std::transform(digits.begin(), digits.end(), digits.begin(), ::toupper);
    // A leading 0 read as octal makes a 0 of its own, so with no digits
    // after it the text is the number 0.
    if (digitless && radix == 8 && !prefix.empty()) mpz_set_ui(value.get(), 0);
    if (digitless && radix == 8 && !prefix.empty()) sign.clear();
    std::string text = (whiteSpace ? " \t\n" : "") + sign + prefix + digits + "g!";
    BigInt before = target;
    std::istringstream in(text);
    in.flags((in.flags() & ~std::ios_base::basefield) | basefield);
    if (!skipWhiteSpace) in.unsetf(std::ios_base::skipws);
    in >> target;
    bool readsNumber =
        !(whiteSpace && !skipWhiteSpace) && !(digitless && !(radix == 8 && !prefix.empty()));
    if (!readsNumber) {
      expectTrue("istream", in.fail(), "no failbit for \"" + text + "\"");
      expectTrue("istream", target.limbs == before.limbs && target.negative == before.negative,
                 "target changed by a failed read of \"" + text + "\"");
      return;
    }
    expectTrue("istream", !in.fail(), "failbit for \"" + text + "\"");
    expectValue("istream", target, value);
    expectTrue("istream", in.peek() == 'g', "stopped elsewhere than after the digits");
    keepWithinLimit(target);
  }

  // Every in-place form with its result one of its operands, as GMP's own
  // functions allow: the result must be the one a separate variable gets.
  void aliasedInPlaceForms() {
    std::size_t ri = in_.slot(), yi = in_.slot();
    if (ri == yi) yi = (yi + 1) % kSlots;
    BigInt& r = slots_[ri];
    const BigInt& y = slots_[yi];
    int32_t k = in_.byte() % 2 ? in_.i32() : static_cast<int8_t>(in_.byte());
    uint32_t u = static_cast<uint32_t>(k);
    uint8_t form = in_.byte() % 15;
    Snapshot sy(y);
    Ref rr(r), ry(y), ar, ay, want, wantR;
    mpz_abs(ar.get(), rr.get());
    mpz_abs(ay.get(), ry.get());
    bool magnitudeOnly = false;
    const char* name = "aliased";
    switch (form) {
      case 0: addition(r, r, y), mpz_add(want.get(), rr.get(), ry.get()); break;
      case 1: addition(r, y, r), mpz_add(want.get(), ry.get(), rr.get()); break;
      case 2: subtraction(r, r, y), mpz_sub(want.get(), rr.get(), ry.get()); break;
      case 3: subtraction(r, y, r), mpz_sub(want.get(), ry.get(), rr.get()); break;
      case 4: unsignedAddition(r, r, y), mpz_add(want.get(), ar.get(), ay.get()); break;
      case 5: unsignedSubtraction(r, y, r), mpz_sub(want.get(), ay.get(), ar.get()); break;
      case 6: multiplication(r, r, y), mpz_mul(want.get(), rr.get(), ry.get()); break;
      case 7: multiplication(r, r, r), mpz_mul(want.get(), rr.get(), rr.get()); break;
      case 8:
        // The operand with more limbs comes first.
        if (r.limbs.size() >= y.limbs.size()) {
          unsignedMultiplication(r, r, y);
        } else {
          unsignedMultiplication(r, y, r);
        }
        mpz_mul(want.get(), ar.get(), ay.get());
        magnitudeOnly = true;
        break;
      case 9:
        subtractionInt(r, r, k);
        mpz_set_si(want.get(), k);
        mpz_sub(want.get(), rr.get(), want.get());
        break;
      case 10: unsignedAdditionInt(r, r, u), mpz_add_ui(want.get(), ar.get(), u); break;
      case 11: unsignedSubtractionInt(r, r, u), mpz_sub_ui(want.get(), ar.get(), u); break;
      case 12:
      case 13: {
        if (isZero(y)) return;
        BigInt other = slots_[(yi + 1) % kSlots];
        mpz_tdiv_qr(want.get(), wantR.get(), ar.get(), ay.get());
        if (form == 12) {
          unsignedDivRem(r, other, r, y);  // the quotient into the dividend
          expectMagnitude("unsignedDivRem(q, r, q, d) remainder", other, wantR);
        } else {
          unsignedDivRem(other, r, r, y);  // the remainder into the dividend
          expectMagnitude("unsignedDivRem(q, r, r, d) quotient", other, want);
          want = wantR;
        }
        magnitudeOnly = true;
        break;
      }
      case 14: {
        uint32_t rem = 0, divisor = u | 1u;
        unsignedDivRem(r, rem, r, divisor);
        uint64_t wantRem = mpz_tdiv_q_ui(want.get(), ar.get(), divisor);
        expectTrue("unsignedDivRem(q, r, q, k)", rem == wantRem, "remainder");
        magnitudeOnly = true;
        break;
      }
    }
    sy.check(name);
    if (magnitudeOnly) {
      expectMagnitude(name, r, want);
      r.negative = false;
    } else {
      expectValue(name, r, want);
    }
    keepWithinLimit(r);
  }

  Input& in_;
  BigInt slots_[kSlots];
  std::size_t limbLimit_ = kSmallLimbs;
  uint64_t work_ = 0;  // charged to the budget of a wide input
  uint64_t stepsRun_ = 0;
};

// The steps, chosen by the input's byte modulo their number, so that every
// one of them can be reached; the list is fuzz/steps.def.
const Program::Step Program::kSteps[] = {
#define STEP(name, method, cost) {#name, &Program::method, Cost::cost},
#include "fuzz/steps.def"
#undef STEP
};
uint64_t Program::stepRuns[std::size(kSteps)] = {};

bool Program::step() {
  std::size_t index = in_.byte() % std::size(kSteps);
  if (!charge(kSteps[index].cost)) return false;
  ++stepRuns[index];
  ++stepsRun_;
  (this->*kSteps[index].run)();
  return true;
}

void Program::printStepCounts() {
  std::fprintf(stderr, "inputs %" PRIu64 ", wide inputs %" PRIu64 ", longest value %zu limbs\n",
               inputs, wideInputs, longestValue);
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    std::fprintf(stderr, "step %s %" PRIu64 "\n", kSteps[i].name, stepRuns[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::atexit(Program::printStepCounts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ++Program::inputs;
  Input in(data, size);
  try {
    Program(in).run();
  } catch (const Defect& defect) {
    fail("program", std::string("unexpected ") + defect.kind() + ": " + defect.message());
  } catch (const std::exception& e) {
    fail("program", std::string("unexpected exception: ") + e.what());
  }
  return 0;
}
