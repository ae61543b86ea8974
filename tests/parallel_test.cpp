// The parallel mode: the same results whatever the cap on the threads, on
// both sides of every threshold from which work is cut into tasks; several
// caller threads at once on values they share read-only (the ThreadSanitizer
// step runs this suite); and an allocation that fails inside a task. The
// suite also runs against the library built with lowered thresholds (the
// *_small_thresholds twin), where the tasks already run on operands of a
// few hundred limbs. In a build without the task engine the cap is always
// 1 and every case still holds.
#include <gmp.h>
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/thresholds.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

// ----- allocations made to fail -----------------------------------------------
// Every operator new of this executable counts down `failAfter` while it is
// armed (>= 0), in any thread; the allocation that takes it to zero throws
// std::bad_alloc, and the countdown is disarmed.
namespace {
std::atomic<long> failAfter{-1};
std::atomic<long> failuresOffMainThread{0};
std::thread::id mainThread;

void* allocate(std::size_t bytes) {
  long left = failAfter.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (failAfter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      if (left == 0) {
        if (std::this_thread::get_id() != mainThread) ++failuresOffMainThread;
        throw std::bad_alloc();
      }
      break;
    }
  }
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bigints {
namespace {

#ifdef BIGINTS_TEST_HAVE_ENGINE
constexpr bool kHaveEngine = true;
#else
constexpr bool kHaveEngine = false;
#endif

constexpr unsigned kThreadCounts[] = {1, 2, 3, 8};

// Restores the default cap when a test ends, whatever it set.
class Parallel : public ::testing::Test {
 protected:
  void SetUp() override { mainThread = std::this_thread::get_id(); }
  void TearDown() override {
    failAfter = -1;
    setMaxThreads(0);
  }
};

BigInt randomValue(std::size_t limbs, std::mt19937_64& engine) {
  BigInt x;
  x.limbs.resize(limbs);
  for (std::size_t i = 0; i < limbs; ++i) x.limbs[i] = static_cast<uint32_t>(engine());
  x.limbs[limbs - 1] |= 1;
  return x;
}

// Sizes in limbs on both sides of a threshold of `words` words: a quarter,
// a half, once and twice, and once plus a few limbs.
std::vector<std::size_t> around(std::size_t words) {
  return {words / 2, words, 2 * words + 6, 4 * words};
}

// The operations that cut their work into tasks, directly or through the
// products, each with its operands.
struct Case {
  std::string name;
  std::function<std::string()> run;  // the result as text (hex), to compare
};

std::vector<Case> cases() {
  std::mt19937_64 engine(22);
  std::vector<Case> all;
  auto hex = [](const BigInt& v) { return toString(v, 16); };
  for (std::size_t n : around(magnitude::kParallelTransformWords)) {
    BigInt x = randomValue(n, engine), y = randomValue(n, engine);
    std::string at = " at " + std::to_string(n) + " limbs";
    all.push_back({"product" + at, [=] { return hex(x * y); }});
    all.push_back({"square" + at, [=] { return hex(x * x); }});
    BigInt dividend = randomValue(2 * n, engine);
    all.push_back({"quotient and remainder" + at,
                   [=] { return hex(dividend / y) + "," + hex(dividend % y); }});
    all.push_back({"isqrt" + at, [=] { return hex(isqrt(dividend)); }});
    all.push_back({"decimal text both ways" + at, [=] {
                     std::string text = toString(x);
                     return text + "," + hex(initBigInt(text));
                   }});
  }
  // Toom-3's five products are tasks from kParallelToom3Words words of
  // the shorter operand on: just below, at and above it, a balanced and an
  // unbalanced product and a square.
  for (std::size_t words : {magnitude::kParallelToom3Words - 1, magnitude::kParallelToom3Words,
                            2 * magnitude::kParallelToom3Words}) {
    BigInt x = randomValue(2 * words, engine), y = randomValue(2 * words, engine);
    BigInt longer = randomValue(2 * (words + words / 3), engine);
    std::string at = " at " + std::to_string(words) + " words";
    all.push_back({"Toom-3 product" + at, [=] { return hex(x * y) + "," + hex(longer * y); }});
    all.push_back({"Toom-3 square" + at, [=] { return hex(x * x); }});
  }
  // A longer operand in pieces beside a short one: the pieces are tasks
  // from kParallelPiecesWords words of product on.
  std::size_t shortWords = magnitude::kTransformUnbalancedWords;
  for (std::size_t n : around(magnitude::kParallelPiecesWords)) {
    BigInt x = randomValue(2 * (n + 5 * shortWords), engine);
    BigInt y = randomValue(2 * shortWords, engine);
    all.push_back({"product in pieces of " + std::to_string(x.limbs.size()) + " by " +
                       std::to_string(y.limbs.size()) + " limbs",
                   [=] { return hex(x * y); }});
  }
  // Below the transform, a long operand by a short one goes in slices of
  // the short one's length, in parts that are tasks from the same size on.
  std::size_t sliceWords = magnitude::kTransformUnbalancedWords / 2;
  for (std::size_t n : around(magnitude::kParallelSlicesWords)) {
    BigInt x = randomValue(2 * n, engine), y = randomValue(2 * sliceWords, engine);
    all.push_back({"product in slices of " + std::to_string(x.limbs.size()) + " by " +
                       std::to_string(y.limbs.size()) + " limbs",
                   [=] { return hex(x * y); }});
  }
  return all;
}

TEST_F(Parallel, TheCapIsTheSetting) {
  setMaxThreads(3);
  EXPECT_EQ(maxThreads(), kHaveEngine ? 3U : 1U);
  setMaxThreads(1);
  EXPECT_EQ(maxThreads(), 1U);
  setMaxThreads(0);
  // The default: the CPUs this process may run on, not every CPU of the
  // machine, so that a pinned program makes no tasks for cores it lacks.
  cpu_set_t cpus;
  ASSERT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
  auto allowed = static_cast<unsigned>(CPU_COUNT(&cpus));
  EXPECT_EQ(maxThreads(), kHaveEngine ? allowed : 1U);
}

TEST_F(Parallel, TasksRunOnNoMoreThreadsThanTheCap) {
  // Each task takes a little while, so that every thread the engine may
  // use joins in; the second call of each cap is the one that counts, the
  // caller having met the engine by then.
  for (unsigned cap : {1U, 2U, 3U}) {
    setMaxThreads(cap);
    for (int call = 0; call < 2; ++call) {
      std::mutex mutex;
      std::set<std::thread::id> seen;
      magnitude::tasks::forEach(48, [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::lock_guard<std::mutex> lock(mutex);
        seen.insert(std::this_thread::get_id());
      });
      EXPECT_LE(seen.size(), cap) << "cap " << cap << ", call " << call;
    }
  }
}

TEST_F(Parallel, SameResultsForEveryCap) {
  for (const Case& c : cases()) {
    setMaxThreads(1);
    std::string expected = c.run();
    for (unsigned threads : kThreadCounts) {
      setMaxThreads(threads);
      EXPECT_EQ(c.run(), expected) << c.name << ", " << threads << " threads";
    }
  }
}

TEST_F(Parallel, ProductsAgreeWithTheReference) {
  // The single-threaded results above are checked against GMP by the
  // suites of each operation; these, on as many threads as there are,
  // here.
  std::mt19937_64 engine(7);
  for (std::size_t n : around(magnitude::kParallelTransformWords)) {
    BigInt x = randomValue(n, engine), y = randomValue(n + 7, engine);
    oracle::Mpz product, a(x), b(y);
    mpz_mul(product.get(), a.get(), b.get());
    EXPECT_EQ(oracle::Mpz(x * y).str(), product.str()) << n;
  }
}

TEST_F(Parallel, CallerThreadsAtOnceOnSharedValues) {
  std::vector<Case> all = cases();
  setMaxThreads(1);
  std::vector<std::string> expected;
  for (const Case& c : all) expected.push_back(c.run());
  setMaxThreads(4);
  constexpr int kCallers = 4;
  std::vector<std::vector<int>> wrong(kCallers);
  std::vector<std::thread> callers;
  for (int t = 0; t < kCallers; ++t) {
    callers.emplace_back([&, t] {
      // Each caller takes the cases in an order of its own.
      for (std::size_t i = 0; i < all.size(); ++i) {
        std::size_t k = (i * 7 + static_cast<std::size_t>(t) * 3) % all.size();
        if (all[k].run() != expected[k])
          wrong[static_cast<std::size_t>(t)].push_back(static_cast<int>(k));
      }
    });
  }
  for (std::thread& c : callers) c.join();
  for (int t = 0; t < kCallers; ++t) {
    for (int k : wrong[static_cast<std::size_t>(t)])
      ADD_FAILURE() << all[static_cast<std::size_t>(k)].name << ", caller " << t;
  }
}

// The cores this process may run on, as the engine counts them.
unsigned coresOfThisProcess() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// Starts every worker thread that tasks under the present cap may run on.
// The engine starts its workers when they are first needed, some of them
// from its other workers outside any task, with allocations of its own
// (oneTBB's affinity mask for the new thread): one that fails there has no
// caller to reach, and the engine ends the process. So a sweep that fails
// every allocation in turn, in any thread, starts the pool first, and then
// fails only the allocations of the operation and its tasks. Each task
// here waits, for a few seconds at most, until as many threads as the
// engine may use have each run one.
void startEveryWorker() {
  const unsigned wanted = std::min(maxThreads(), coresOfThisProcess());
  std::mutex mutex;
  std::set<std::thread::id> seen;
  auto seenAll = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size() >= wanted;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  magnitude::tasks::forEach(wanted, [&](std::size_t) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen.insert(std::this_thread::get_id());
    }
    while (!seenAll() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  });
}

TEST_F(Parallel, AFailedAllocationInATaskReachesTheCaller) {
  // Every allocation of the product, the tasks' own among them, made to
  // fail in turn: each attempt either fails with std::bad_alloc and leaves
  // the operands as they were, or gives the product; the next product is
  // right. The sanitizer build finds whatever a failure leaks. Two
  // products whose tasks allocate: a long operand by a short one in
  // transform pieces, and one below the transform, in slices of Toom-3 or
  // Karatsuba products.
  std::mt19937_64 engine(3);
  std::size_t shortWords = magnitude::kTransformUnbalancedWords;
  struct Operands {
    const char* name;
    BigInt x, y;
  };
  const Operands products[] = {
      {"pieces", randomValue(4 * magnitude::kParallelPiecesWords, engine),
       randomValue(2 * shortWords, engine)},
      {"slices", randomValue(4 * magnitude::kParallelSlicesWords, engine),
       randomValue(shortWords, engine)},
  };
  long offMainThread = 0;
  for (const Operands& p : products) {
    const BigInt& x = p.x;
    const BigInt& y = p.y;
    const BigInt xCopy = x, yCopy = y;
    setMaxThreads(1);
    const BigInt expected = x * y;
    setMaxThreads(8);
    startEveryWorker();
    failuresOffMainThread = 0;
    long failures = 0;
    for (long k = 0;; ++k) {
      failAfter = k;
      bool failed = false;
      try {
        BigInt r = x * y;
        failAfter = -1;
        EXPECT_EQ(r, expected) << p.name << ", allocation " << k;
      } catch (const std::bad_alloc&) {
        failed = true;
        ++failures;
      }
      failAfter = -1;
      ASSERT_EQ(x, xCopy) << p.name;
      ASSERT_EQ(y, yCopy) << p.name;
      ASSERT_EQ(x * y, expected) << p.name << ", after a failure at allocation " << k;
      if (!failed) break;
    }
    // Without the engine there are no tasks, and a product may take all
    // its blocks from the library's cache of freed ones: nothing to fail.
    if (kHaveEngine) {
      EXPECT_GT(failures, 0) << p.name;
    }
    offMainThread += failuresOffMainThread.load();
  }
  // Which allocations fall to the workers depends on the scheduling; that
  // some do is what the sweep is for, and is printed for the record.
  std::printf("failed allocations off the calling thread: %ld\n", offMainThread);
}

TEST_F(Parallel, AnExceptionInATaskEndsTheCall) {
  // The engine itself: a task that throws stops the call, the exception
  // reaches the caller as it was thrown, and the next call runs every
  // task again.
  setMaxThreads(8);
  std::atomic<int> ran{0};
  EXPECT_THROW(magnitude::tasks::forEach(64,
                                         [&](std::size_t i) {
                                           ++ran;
                                           if (i == 37) throw std::bad_alloc();
                                         }),
               std::bad_alloc);
  EXPECT_GE(ran.load(), 1);
  ran = 0;
  magnitude::tasks::forEach(64, [&](std::size_t) { ++ran; });
  EXPECT_EQ(ran.load(), 64);
}

}  // namespace
}  // namespace bigints
