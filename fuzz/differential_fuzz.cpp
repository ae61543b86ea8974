// Differential fuzz target: the input is decoded into a short program of
// operations on a few BigInt slots, and every result is held against GMP.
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
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "bigints/bigints.h"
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
  enum class Cost { kLinear, kQuadratic, kText };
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
                                               : kTextWeight * n * n;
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

  Input& in_;
  BigInt slots_[kSlots];
  std::size_t limbLimit_ = kSmallLimbs;
  uint64_t work_ = 0;  // charged to the budget of a wide input
  uint64_t stepsRun_ = 0;
};

// The steps, chosen by the input's byte modulo their number, so that every
// one of them can be reached.
const Program::Step Program::kSteps[] = {
    {"int64", &Program::fromInt64, Cost::kLinear},
    {"int32", &Program::fromInt32, Cost::kLinear},
    {"uint32", &Program::fromUint32, Cost::kLinear},
    {"raw", &Program::fromRaw, Cost::kLinear},
    {"add", &Program::add, Cost::kLinear},
    {"sub", &Program::subtract, Cost::kLinear},
    {"neg", &Program::negation, Cost::kLinear},
    {"mul", &Program::multiply, Cost::kQuadratic},
    {"division", &Program::floorDivision, Cost::kQuadratic},
    {"mod", &Program::modulo, Cost::kQuadratic},
    {"shl", &Program::shiftLeft, Cost::kLinear},
    {"shr", &Program::shiftRight, Cost::kLinear},
    {"gcd", &Program::greatestCommonDivisor, Cost::kQuadratic},
    {"cmp", &Program::comparisons, Cost::kLinear},
    {"text", &Program::text, Cost::kText},
    {"dec", &Program::decrement, Cost::kLinear},
    {"inplace", &Program::inPlaceForms, Cost::kQuadratic},
    {"queries", &Program::unaryQueries, Cost::kLinear},
    {"divrem", &Program::magnitudeDivision, Cost::kQuadratic},
    {"parse", &Program::parse, Cost::kLinear},
    {"widen", &Program::widen, Cost::kLinear},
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
