// The runtime's pieces that need no process of their own: the text form of a
// double, the refusal of a request the machine cannot back, and the memory
// limit of a cgroup.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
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

// The cgroup limit, from a cgroup file system laid out in a scratch
// directory: the unified hierarchy's files, and version 1's memory
// controller, which is all a version-1 host has.
class CgroupRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cgroup_room_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::path path = root_ + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::string root_;
};

TEST_F(CgroupRoom, ReadsTheUnifiedHierarchysLimit) {
  write("/user.slice/app/memory.max", "1000000\n");
  write("/user.slice/app/memory.current", "250000\n");
  uint64_t room = 0;
  EXPECT_TRUE(runtime::cgroupMemoryRoom("0::/user.slice/app\n", root_.c_str(), room));
  EXPECT_EQ(room, 750000u);
  write("/user.slice/app/memory.max", "max\n");
  EXPECT_FALSE(runtime::cgroupMemoryRoom("0::/user.slice/app\n", root_.c_str(), room));
}

TEST_F(CgroupRoom, ReadsTheMemoryControllersLimitOnAVersionOneHost) {
  write("/memory/docker/abc/memory.limit_in_bytes", "2000000\n");
  write("/memory/docker/abc/memory.usage_in_bytes", "500000\n");
  const char* cgroups =
      "12:pids:/docker/abc\n"
      "5:cpuacct,memory:/docker/abc\n"
      "1:name=systemd:/docker/abc\n";
  const char* hybrid =
      "5:cpuacct,memory:/docker/abc\n"
      "0::/docker/abc\n";
  uint64_t room = 0;
  EXPECT_TRUE(runtime::cgroupMemoryRoom(cgroups, root_.c_str(), room));
  EXPECT_EQ(room, 1500000u);
  // A hybrid host: a unified line without a memory.max, and the controller.
  room = 0;
  EXPECT_TRUE(runtime::cgroupMemoryRoom(hybrid, root_.c_str(), room));
  EXPECT_EQ(room, 1500000u);
  EXPECT_FALSE(runtime::cgroupMemoryRoom("12:pids:/docker/abc\n", root_.c_str(), room));
}
