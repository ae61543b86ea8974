// The bit functions of bigints/numeric.h against GMP, which reads bits on
// the infinite two's-complement form as they do: testBit, setBit,
// clearBit, flipBit, lowestSetBit, scanOne and scanZero on values of both
// signs, at the bits around each value's lowest one bit and its top, and
// far above it; bitLength and popCount of the magnitude; and failed
// allocations during a change.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

// Allocation failures on request: while armed, the allocation that brings
// the count to zero throws std::bad_alloc.
namespace {
std::atomic<long> allocationsBeforeFailure{-1};
}  // namespace

void* operator new(std::size_t size) {
  if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// g++ takes the free of a block from operator new for a mismatch; here the
// replaced new took it from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace bigints {
namespace {

using oracle::dump;
using oracle::Mpz;

constexpr int64_t kNone = -1;

// GMP's scans answer ULONG_MAX where there is no such bit.
int64_t gmpScan(unsigned long position) {
  return position == std::numeric_limits<unsigned long>::max() ? kNone
                                                               : static_cast<int64_t>(position);
}

// Bits worth looking at for a: both ends of the magnitude, the lowest one
// bit and its neighbours, limb boundaries and a bit far above.
std::vector<int64_t> interestingBits(const BigInt& a, oracle::ValueGenerator& gen) {
  int64_t length = bitLength(a);
  int64_t lowest = lowestSetBit(a);
  std::vector<int64_t> bits = {0,          1,          31,     32,         lowest - 1, lowest,
                               lowest + 1, length - 1, length, length + 1, length + 70};
  bits.push_back(static_cast<int64_t>(gen.below(static_cast<uint64_t>(length) + 2)));
  std::erase_if(bits, [](int64_t bit) { return bit < 0; });
  return bits;
}

std::vector<BigInt> edgeValues() {
  std::vector<BigInt> values = {0,
                                1,
                                -1,
                                2,
                                -2,
                                3,
                                -3,
                                0x80000000u,
                                -int64_t{0x80000000},
                                BigInt(0xFFFFFFFFu),
                                -BigInt(0xFFFFFFFFu)};
  for (int64_t k : {31, 32, 33, 63, 64, 100}) {
    values.push_back(shl(1, k));
    values.push_back(-shl(1, k));
    values.push_back(shl(1, k) - 1);
    values.push_back(1 - shl(1, k));
  }
  values.push_back(-zero);  // a zero with the flag set is zero
  return values;
}

std::vector<BigInt> testValues() {
  std::vector<BigInt> values = edgeValues();
  oracle::ValueGenerator gen(0xB17, 8);
  for (int i = 0; i < 600; ++i) values.push_back(gen.value());
  // Long runs of zero limbs at the bottom, where the negative form's lowest
  // one bit sits high.
  for (int i = 0; i < 50; ++i) values.push_back(shl(gen.value(), 32 * (1 + i % 5) + i % 3));
  return values;
}

TEST(Bits, TestBitReadsTheTwosComplementForm) {
  oracle::ValueGenerator gen(0xB1, 8);
  for (const BigInt& a : testValues()) {
    Mpz m(a);
    for (int64_t bit : interestingBits(a, gen)) {
      EXPECT_EQ(testBit(a, bit), mpz_tstbit(m.get(), static_cast<mp_bitcnt_t>(bit)) != 0)
          << dump(a) << " bit " << bit;
      // As the operators read it.
      EXPECT_EQ(testBit(a, bit), !isZero(a & shl(1, bit))) << dump(a) << " bit " << bit;
    }
  }
  EXPECT_TRUE(testBit(-1, 5));
  EXPECT_TRUE(testBit(-1, 1000));
  EXPECT_FALSE(testBit(-2, 0));
  EXPECT_FALSE(testBit(-zero, 0));
}

TEST(Bits, SetClearAndFlipMatchGmp) {
  using Change = void (*)(BigInt&, int64_t);
  using GmpChange = void (*)(mpz_ptr, mp_bitcnt_t);
  struct Case {
    const char* name;
    Change change;
    GmpChange gmp;
  };
  const Case cases[] = {{"setBit", setBit, mpz_setbit},
                        {"clearBit", clearBit, mpz_clrbit},
                        {"flipBit", flipBit, mpz_combit}};
  oracle::ValueGenerator gen(0xB2, 8);
  for (const BigInt& a : testValues()) {
    for (int64_t bit : interestingBits(a, gen)) {
      for (const Case& c : cases) {
        BigInt changed = a;
        c.change(changed, bit);
        Mpz expected(a);
        c.gmp(expected.get(), static_cast<mp_bitcnt_t>(bit));
        EXPECT_TRUE(oracle::sameValue(changed, expected))
            << c.name << "(" << dump(a) << ", " << bit << ") gave " << dump(changed) << ", GMP "
            << expected.str();
        EXPECT_TRUE(oracle::isNormalised(changed)) << c.name << " " << dump(changed);
        // A zero made by the change has a clear flag; an unchanged value
        // keeps its own.
        if (isZero(changed) && !isZero(a)) {
          EXPECT_FALSE(changed.negative) << c.name << "(" << dump(a) << ", " << bit << ")";
        }
      }
    }
  }
}

TEST(Bits, ScansAndLowestSetBitMatchGmp) {
  oracle::ValueGenerator gen(0xB3, 8);
  for (const BigInt& a : testValues()) {
    Mpz m(a);
    EXPECT_EQ(lowestSetBit(a), isZero(a) ? kNone : gmpScan(mpz_scan1(m.get(), 0))) << dump(a);
    EXPECT_EQ(lowestSetBit(a), lowestSetBit(-a)) << dump(a);
    for (int64_t from : interestingBits(a, gen)) {
      auto at = static_cast<mp_bitcnt_t>(from);
      EXPECT_EQ(scanOne(a, from), gmpScan(mpz_scan1(m.get(), at))) << dump(a) << " from " << from;
      EXPECT_EQ(scanZero(a, from), gmpScan(mpz_scan0(m.get(), at))) << dump(a) << " from " << from;
    }
  }
}

TEST(Bits, LengthAndCountAreOfTheMagnitude) {
  for (const BigInt& a : testValues()) {
    Mpz m(abs(a));
    int64_t length = isZero(a) ? 0 : static_cast<int64_t>(mpz_sizeinbase(m.get(), 2));
    EXPECT_EQ(bitLength(a), length) << dump(a);
    EXPECT_EQ(popCount(a), static_cast<int64_t>(mpz_popcount(m.get()))) << dump(a);
  }
  EXPECT_EQ(popCount(-5), 2);  // as Python's int.bit_count
}

// Every allocation a change makes fails in turn: each failure throws
// std::bad_alloc and leaves the value as it was. Values past the inline
// limbs, so that the results need the heap.
TEST(Bits, FailedAllocationsLeaveTheValueUnchanged) {
  using Change = void (*)(BigInt&, int64_t);
  const Change changes[] = {setBit, clearBit, flipBit};
  BigInt big = shl(1, 2000) + 12345;
  int failures = 0;
  for (const BigInt& a : {big, -big, -shl(1, 2000)}) {
    for (int64_t bit : {int64_t{0}, int64_t{700}, int64_t{2000}, int64_t{5000}}) {
      for (Change change : changes) {
        for (long failing = 0;; ++failing) {
          BigInt value = a;
          allocationsBeforeFailure = failing;
          try {
            change(value, bit);
            allocationsBeforeFailure = -1;
            break;
          } catch (const std::bad_alloc&) {
            allocationsBeforeFailure = -1;
            ++failures;
            EXPECT_TRUE(value == a) << dump(a) << " bit " << bit << ", allocation " << failing;
          }
        }
      }
    }
  }
  EXPECT_GT(failures, 0);
}

TEST(Bits, NegativeIndexRaisesRangeDefect) {
  BigInt a = 5;
  const std::vector<std::pair<const char*, void (*)(BigInt&)>> calls = {
      {"testBit", [](BigInt& x) { (void)testBit(x, -1); }},
      {"setBit", [](BigInt& x) { setBit(x, -1); }},
      {"clearBit", [](BigInt& x) { clearBit(x, -1); }},
      {"flipBit", [](BigInt& x) { flipBit(x, -1); }},
      {"scanOne", [](BigInt& x) { (void)scanOne(x, -1); }},
      {"scanZero", [](BigInt& x) { (void)scanZero(x, -1); }},
  };
  for (const auto& [name, call] : calls) {
    try {
      call(a);
      ADD_FAILURE() << name << ": no defect";
    } catch (const RangeDefect& e) {
      EXPECT_EQ(e.message(), "value out of range: -1 notin 0 .. 9223372036854775807") << name;
    }
    EXPECT_TRUE(a == 5) << name;
  }
}

}  // namespace
}  // namespace bigints
