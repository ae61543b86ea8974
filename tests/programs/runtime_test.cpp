// The runtime's pieces that need no process of their own: the text form of a
// double, and the refusal of a request the machine cannot back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <string>

#include "src/runtime/runtime.h"

namespace {

struct DoubleText {
  double value;
  const char* text;
};

void PrintTo(const DoubleText& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class DoubleToString : public ::testing::TestWithParam<DoubleText> {};

TEST_P(DoubleToString, MatchesTheTable) {
  EXPECT_EQ(runtime::toString(GetParam().value), GetParam().text);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Runtime, DoubleToString,
    ::testing::Values(DoubleText{2, "2.0"}, DoubleText{0, "0.0"}, DoubleText{-0.0, "-0.0"},
                      DoubleText{100, "100.0"}, DoubleText{1e15, "1000000000000000.0"},
                      DoubleText{0.25, "0.25"}, DoubleText{0.1 + 0.2, "0.3"},
                      DoubleText{1e-5, "1e-05"}, DoubleText{1e16, "1e+16"},
                      DoubleText{123456789012345680.0, "1.234567890123457e+17"},
                      DoubleText{kInfinity, "inf"}, DoubleText{-kInfinity, "-inf"},
                      DoubleText{std::numeric_limits<double>::quiet_NaN(), "nan"},
                      DoubleText{-std::numeric_limits<double>::quiet_NaN(), "nan"},
                      DoubleText{std::numeric_limits<double>::signaling_NaN(), "nan"},
                      DoubleText{-1.5, "-1.5"}, DoubleText{0.0001, "0.0001"}));

// What the system reports it can back: available memory plus free swap.
uint64_t backableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  uint64_t available = 0, swapFree = 0;
  std::string key;
  uint64_t kilobytes;
  std::string unit;
  while (meminfo >> key >> kilobytes) {
    if (key == "MemAvailable:") available = kilobytes;
    if (key == "SwapFree:") swapFree = kilobytes;
    std::getline(meminfo, unit);
  }
  return (available + swapFree) * 1024;
}

TEST(SystemCanBack, AcceptsSmallRequestsAndRefusesMoreThanIsAvailable) {
  uint64_t backable = backableBytes();
  ASSERT_GT(backable, 0u);
  EXPECT_TRUE(runtime::systemCanBack(1 << 20));
  EXPECT_FALSE(runtime::systemCanBack(backable + (uint64_t{1} << 30)));
}

// The kernel would grant such a request and kill the process once the zero
// fill touches the pages; the allocation function refuses it up front. If it
// did not, the memory is released untouched, so the test harms nothing.
TEST(OperatorNew, RefusesARequestBeyondWhatCanBeBacked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator replaces the runtime's allocation function";
#endif
  std::size_t request = backableBytes() + (std::size_t{1} << 30);
  void* memory = nullptr;
  EXPECT_THROW(memory = ::operator new(request), std::bad_alloc);
  ::operator delete(memory);
}

}  // namespace
