// Tests of the value type: construction from machine integers, the zero
// test, normalisation, negation and absolute value, and the copy and move
// semantics of the limb storage.
#include <gtest/gtest.h>

#include <cstdint>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>
#include <vector>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::fromLimbs;
using oracle::Limbs;
using oracle::limbsOf;

struct Construction {
  BigInt value;
  Limbs limbs;
  bool negative;
};

TEST(InitBigInt, GivesTheNormalisedLimbsAndSign) {
  const Construction cases[] = {
      {initBigInt(INT64_MIN), {0x00000000, 0x80000000}, true},
      {initBigInt(INT64_MAX), {0xFFFFFFFF, 0x7FFFFFFF}, false},
      {initBigInt(int64_t{0xFFFFFFFF}), {0xFFFFFFFF}, false},
      {initBigInt(int64_t{0x100000000}), {0x00000000, 0x00000001}, false},
      {initBigInt(int64_t{976043389537}), {0x40B83261, 0x000000E3}, false},
      {initBigInt(int64_t{0xF5E20BB4076D}), {0x0BB4076D, 0x0000F5E2}, false},
      {initBigInt(int64_t{-1}), {1}, true},
      {initBigInt(int64_t{-0x100000000}), {0, 1}, true},
      {initBigInt(int64_t{0}), {0}, false},
      {initBigInt(INT32_MIN), {0x80000000}, true},
      {initBigInt(INT32_MAX), {0x7FFFFFFF}, false},
      {initBigInt(int32_t{-1}), {1}, true},
      {initBigInt(int32_t{0}), {0}, false},
      {initBigInt(uint32_t{0}), {0}, false},
      {initBigInt(uint32_t{0xFFFFFFFF}), {0xFFFFFFFF}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(limbsOf(c.value), c.limbs) << oracle::dump(c.value);
    EXPECT_EQ(c.value.negative, c.negative) << oracle::dump(c.value);
  }
}

TEST(Constants, AreTheNormalisedZeroAndOne) {
  EXPECT_EQ(limbsOf(zero), Limbs{0});
  EXPECT_FALSE(zero.negative);
  EXPECT_EQ(limbsOf(one), Limbs{1});
  EXPECT_FALSE(one.negative);
}

TEST(Constants, SurviveTheOperationsThatCopyThem) {
  BigInt five = initBigInt(int32_t{5});
  BigInt r;
  unsignedSubtraction(r, five, five);  // copies zero
  negate(r);
  r.limbs.data()[0] = 9;
  BigInt q = five;
  BigInt rem;
  division(q, rem, initBigInt(int32_t{-7}), initBigInt(int32_t{2}));  // subtracts one
  BigInt product = zero * five;
  product.limbs.push_back(3);
  EXPECT_EQ(limbsOf(zero), Limbs{0});
  EXPECT_FALSE(zero.negative);
  EXPECT_EQ(limbsOf(one), Limbs{1});
  EXPECT_FALSE(one.negative);
}

TEST(Normalize, DropsZeroLimbsOnTopAndKeepsTheFlag) {
  struct Case {
    BigInt value;
    Limbs expected;
  };
  Case cases[] = {
      {fromLimbs({5, 0, 0}), {5}},    {fromLimbs({0, 0}), {0}},    {fromLimbs({}), {0}},
      {fromLimbs({0, 7, 0}), {0, 7}}, {fromLimbs({1, 2}), {1, 2}},
  };
  for (auto& c : cases) {
    for (bool negative : {false, true}) {
      BigInt a = c.value;
      a.negative = negative;
      normalize(a);
      EXPECT_EQ(limbsOf(a), c.expected);
      EXPECT_EQ(a.negative, negative);
    }
  }
}

TEST(IsZero, LooksAtTheLimbsOnly) {
  EXPECT_TRUE(isZero(BigInt()));
  EXPECT_TRUE(isZero(fromLimbs({0})));
  EXPECT_TRUE(isZero(fromLimbs({0}, true)));
  EXPECT_FALSE(isZero(fromLimbs({0, 0})));  // not normalised, so not the zero
  EXPECT_FALSE(isZero(fromLimbs({1})));
  EXPECT_FALSE(isZero(fromLimbs({0, 1})));
}

TEST(Negate, FlipsTheFlagOfZeroTooAndAbsClearsIt) {
  BigInt a = zero;
  negate(a);
  EXPECT_TRUE(a.negative);
  EXPECT_TRUE(isZero(a));
  BigInt b = abs(a);
  EXPECT_FALSE(b.negative);
  EXPECT_EQ(limbsOf(b), Limbs{0});
  EXPECT_TRUE(a.negative);  // abs left its operand alone

  BigInt m = initBigInt(int64_t{-0x123456789});
  BigInt p = abs(m);
  EXPECT_EQ(limbsOf(p), limbsOf(m));
  EXPECT_FALSE(p.negative);
  EXPECT_TRUE(m.negative);
}

// Twelve limbs live on the heap, two inline; both storages must behave.
BigInt valueOfLimbs(std::size_t n) {
  BigInt a;
  for (std::size_t i = 0; i < n; ++i) a.limbs.push_back(static_cast<uint32_t>(0x1000 + i));
  a.negative = true;
  return a;
}

TEST(ValueSemantics, ACopyIsIndependent) {
  for (std::size_t n : {2u, 12u}) {
    BigInt original = valueOfLimbs(n);
    BigInt copy = original;
    copy.limbs.data()[0] = 0xDEAD;
    negate(copy);
    copy.limbs.push_back(1);
    EXPECT_EQ(original.limbs.data()[0], 0x1000u);
    EXPECT_TRUE(original.negative);
    EXPECT_EQ(original.limbs.size(), n);

    BigInt assigned = initBigInt(int32_t{1});
    assigned = original;
    EXPECT_EQ(limbsOf(assigned), limbsOf(original));
    EXPECT_TRUE(assigned.negative);
    EXPECT_NE(assigned.limbs.data(), original.limbs.data());
  }
}

TEST(ValueSemantics, CopyAssignmentReusesStorageThatIsLargeEnough) {
  BigInt destination = valueOfLimbs(20);
  const uint32_t* storage = destination.limbs.data();
  BigInt source = valueOfLimbs(12);
  source.negative = false;
  destination = source;
  EXPECT_EQ(destination.limbs.data(), storage);
  EXPECT_EQ(limbsOf(destination), limbsOf(source));
  EXPECT_FALSE(destination.negative);
}

TEST(ValueSemantics, SelfAssignmentChangesNothing) {
  for (std::size_t n : {2u, 12u}) {
    BigInt a = valueOfLimbs(n);
    Limbs before = limbsOf(a);
    BigInt& alias = a;
    a = alias;
    EXPECT_EQ(limbsOf(a), before);
    EXPECT_TRUE(a.negative);
  }
}

TEST(ValueSemantics, AMoveHandsOverTheValueAndLeavesTheSourceEmpty) {
  for (std::size_t n : {2u, 12u}) {
    BigInt source = valueOfLimbs(n);
    Limbs expected = limbsOf(source);
    BigInt moved(std::move(source));
    EXPECT_EQ(limbsOf(moved), expected);
    EXPECT_TRUE(moved.negative);
    EXPECT_EQ(source.limbs.size(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(source.negative);
    EXPECT_TRUE(isZero(source));

    BigInt target = valueOfLimbs(20);
    target = std::move(moved);
    EXPECT_EQ(limbsOf(target), expected);
    EXPECT_TRUE(target.negative);
    EXPECT_EQ(moved.limbs.size(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(moved.negative);

    // A moved-from value can be assigned again and used.
    moved = initBigInt(int32_t{3});
    EXPECT_EQ(limbsOf(moved), Limbs{3});
  }
}

TEST(ValueSemantics, AMoveOfHeapStorageTakesTheStorageItself) {
  BigInt source = valueOfLimbs(LimbVector::kInlineLimbs + 4);
  const uint32_t* storage = source.limbs.data();
  BigInt target = std::move(source);
  EXPECT_EQ(target.limbs.data(), storage);
}

TEST(LimbVector, GrowingFillsWithZerosAlsoAfterAShrink) {
  for (std::size_t n : {std::size_t{3}, LimbVector::kInlineLimbs + 4}) {
    LimbVector v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(static_cast<uint32_t>(i + 1));
    std::size_t capacity = v.capacity();
    v.resize(1);
    EXPECT_EQ(v.capacity(), capacity);  // shrinking keeps the storage
    v.resize(n + 10);
    EXPECT_EQ(v[0], 1u);
    for (std::size_t i = 1; i < n + 10; ++i) EXPECT_EQ(v[i], 0u) << i;
  }
}

TEST(LimbVector, AppendingPastTheInlineRoomKeepsEveryWord) {
  LimbVector v(7, 8);
  for (uint32_t i = 0; i < 40; ++i) v.push_back(i);
  ASSERT_EQ(v.size(), 42u);
  EXPECT_EQ(v[0], 7u);
  EXPECT_EQ(v[1], 8u);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(v[i + 2], i);
}

// A value above the inline block may get a block another value freed: the
// block's old words and the cache's own link in its first word must not show.
TEST(HeapBlocks, AReusedBlockGrowsWithZerosAndHoldsExactlyItsLimbs) {
  const std::size_t n = 3 * LimbVector::kInlineLimbs;
  for (int round = 0; round < 3; ++round) {
    {
      LimbVector used;
      for (std::size_t i = 0; i < n; ++i) used.push_back(0xA5A5A5A5u);
    }
    LimbVector fresh;
    fresh.resize(n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(fresh[i], 0u) << i;
    BigInt a = oracle::powerOfTwo(32 * n - 1);
    BigInt b = a - one;  // n limbs, every bit set below the top one
    std::vector<uint32_t> limbs = limbsOf(b);
    ASSERT_EQ(limbs.size(), n);
    EXPECT_EQ(limbs.back(), 0x7FFFFFFFu);
    for (std::size_t i = 0; i + 1 < n; ++i) ASSERT_EQ(limbs[i], 0xFFFFFFFFu) << i;
  }
}

// A block too large for the cache goes back to the allocator each time it is
// freed, and that is all: the first block the thread keeps registers the
// cache's drain once, not on every later release, so a loop that frees such
// a block on every iteration holds no memory and makes no system call for it.
#ifdef __GLIBC__
TEST(HeapBlocks, FreeingBlocksTooLargeToKeepHoldsNoMemory) {
  const std::size_t n = std::size_t{1} << 18;  // 1 MiB of limbs
  auto freeOne = [n] {
    LimbVector v;
    v.resize(n);
    v[n - 1] = 1;
  };
  freeOne();
  std::size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 4000; ++i) freeOne();
  std::size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 4096) << "bytes held after the loop: " << (after - before);
}
#endif

// Every thread keeps its own freed blocks, and values move between threads:
// results made and freed on several threads at once, some freed on another
// thread than the one that made them, are those of one thread alone.
TEST(HeapBlocks, ThreadsComputeAndFreeValuesMadeElsewhere) {
  // x·x + seed modulo a 40-limb number: values of 20 to 80 limbs, all on
  // the heap.
  const BigInt modulus = oracle::powerOfTwo(32 * 40) + initBigInt(int64_t{12345});
  auto chain = [&modulus](uint32_t seed) {
    BigInt x = oracle::powerOfTwo(32 * 30) + initBigInt(seed);
    for (int i = 0; i < 200; ++i) x = mod(x * x + initBigInt(seed), modulus);
    return x;
  };
  constexpr uint32_t kThreads = 4;
  std::vector<BigInt> expected;
  for (uint32_t t = 0; t < kThreads; ++t) expected.push_back(chain(t + 3));
  std::vector<BigInt> made(kThreads);
  std::vector<std::thread> workers;
  for (uint32_t t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int repeat = 0; repeat < 20; ++repeat) made[t] = chain(t + 3);
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (uint32_t t = 0; t < kThreads; ++t) EXPECT_TRUE(made[t] == expected[t]) << t;
  // Freed here, on the main thread, though their blocks came from the workers.
  made.clear();
  std::thread late([&] { expected.clear(); });
  late.join();
}

}  // namespace
}  // namespace bigints
