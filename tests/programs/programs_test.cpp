// factorbench and tessary run as processes: their exact standard output,
// arguments that change nothing, an unwritable standard output that fails
// the run (a closed pipe does not), and no file opened but the loader's.
// GCC 12 reports a false -Wmaybe-uninitialized inside <regex> when it
// optimises with the sanitizers on.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/programs/process.h"

namespace programs_test {
namespace {

const std::string kFactorbench = FACTORBENCH_PATH;
const std::string kTessary = TESSARY_PATH;

// "Time taken: " and the text form of a double of seconds: digits with a
// fraction, or a mantissa with an exponent.
const std::regex kTimeLine(R"(Time taken: [0-9]+(\.[0-9]+)?(e[-+][0-9]+)?)");

void expectBenchmarkReport(const Outcome& outcome) {
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.err, "");
  std::vector<std::string> lines = linesOf(outcome.out);
  ASSERT_EQ(lines.size(), 2u) << outcome.out;
  EXPECT_TRUE(std::regex_match(lines[0], kTimeLine)) << lines[0];
  EXPECT_NE(lines[0].find_first_of(".e"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "Result: 976043389537");
}

TEST(Factorbench, PrintsTheTimeAndTheFactor) {
  expectBenchmarkReport(runProgram(kFactorbench, {}));
}

TEST(Factorbench, IgnoresItsArguments) {
  expectBenchmarkReport(runProgram(kFactorbench, {"--help", "-n", "8051", ""}));
}

TEST(Tessary, PrintsTheGreetingAndNothingElse) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--version", "x y"}}) {
    Outcome outcome = runProgram(kTessary, arguments);
    EXPECT_EQ(outcome.out, std::string("Hello, World!\n", 14));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitStatus, 0);
  }
}

// A result that cannot be written is a failure, named on standard error; a
// reader that closed its pipe early is not, and the run ends as usual.
struct Unwritable {
  const char* name;
  Output output;
  int exitStatus;
  const char* err;
};

void PrintTo(const Unwritable& c, std::ostream* out) { *out << c.name; }

class UnwritableOutput : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableOutput, FailsUnlessTheReaderWentAway) {
  for (const std::string& program : {kFactorbench, kTessary}) {
    Outcome outcome = runProgram(program, {}, GetParam().output);
    EXPECT_EQ(outcome.signal, 0) << program;
    EXPECT_EQ(outcome.exitStatus, GetParam().exitStatus) << program;
    EXPECT_EQ(outcome.err, GetParam().err) << program;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, UnwritableOutput,
    ::testing::Values(Unwritable{"Closed", Output::kClosed, 1,
                                 "Error: cannot write to standard output: Bad file descriptor\n"},
                      Unwritable{
                          "FullDevice", Output::kFullDevice, 1,
                          "Error: cannot write to standard output: No space left on device\n"},
                      Unwritable{"BrokenPipe", Output::kBrokenPipe, 0, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Under a limit of address space barely above what the loader needs, a
// program either runs, or fails as its runtime says ("out of memory", status
// 1), or does not start at all (the loader's own failure, status 127). It
// never aborts: nothing it runs before main may need memory it cannot do
// without. The limits probed are those just below the least one the program
// runs with, found by bisection.
TEST(TightAddressSpace, NeitherProgramAbortsBeforeMain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
  constexpr std::size_t kPage = 4096;
  for (const std::string& program : {kFactorbench, kTessary}) {
    auto runsWith = [&](std::size_t pages) {
      return runProgram(program, {}, Output::kCaptured, pages * kPage).exitStatus == 0;
    };
    std::size_t low = 256, high = 65536;  // 1 MiB fails, 256 MiB runs
    ASSERT_FALSE(runsWith(low)) << program;
    ASSERT_TRUE(runsWith(high)) << program;
    while (high - low > 1) {
      std::size_t middle = (low + high) / 2;
      (runsWith(middle) ? high : low) = middle;
    }
    for (std::size_t pages = high - 64; pages < high; ++pages) {
      Outcome outcome = runProgram(program, {}, Output::kCaptured, pages * kPage);
      bool sound = outcome.exitStatus == 0 || outcome.exitStatus == 127 ||
                   (outcome.exitStatus == 1 && outcome.err == "out of memory\n");
      EXPECT_TRUE(sound) << program << " with " << pages * 4 << " KiB: exit status "
                         << outcome.exitStatus << ", signal " << outcome.signal << ", "
                         << outcome.err;
    }
  }
}

// The files a program opens, as strace reports them: one path per call of
// the open family, in order.
std::vector<std::string> openedPaths(const std::string& program, const Outcome& traced) {
  static const std::regex kOpenCall(
      R"re(^(?:\[pid +[0-9]+\] )?open(?:at2?)?\((?:[A-Z_]+, )?"([^"]*)")re");
  std::vector<std::string> paths;
  for (const std::string& line : linesOf(traced.err)) {
    std::smatch match;
    if (std::regex_search(line, match, kOpenCall)) paths.push_back(match[1]);
  }
  EXPECT_EQ(traced.exitStatus, 0) << program << "\n" << traced.err;
  return paths;
}

// What the dynamic loader opens to start a program: its cache and the shared
// libraries, including those it only looks for.
bool isLoaderFile(const std::string& path) {
  static const std::regex kSharedLibrary(R"(.*/[^/]+\.so(\.[0-9]+)*)");
  return path == "/etc/ld.so.cache" || std::regex_match(path, kSharedLibrary);
}

#if defined(__SANITIZE_ADDRESS__)
#define PROGRAMS_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROGRAMS_TEST_SANITIZED 1
#endif
#endif

TEST(BothPrograms, OpenNoFileButTheLoaders) {
#ifdef PROGRAMS_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime reads files of its own at start-up";
#endif
  const std::string strace = STRACE_PATH;
  if (strace.empty()) GTEST_SKIP() << "strace not found when the tests were configured";
  for (const std::string& program : {kFactorbench, kTessary}) {
    Outcome traced = runProgram(strace, {"-f", "-qq", "-e", "trace=open,openat,openat2", program});
    if (traced.exitStatus != 0 && traced.err.find("ptrace") != std::string::npos) {
      GTEST_SKIP() << "tracing is not permitted here: " << traced.err;
    }
    std::vector<std::string> paths = openedPaths(program, traced);
    EXPECT_FALSE(paths.empty()) << program << ": strace reported no open at all\n" << traced.err;
    for (const std::string& path : paths) {
      EXPECT_TRUE(isLoaderFile(path)) << program << " opened " << path;
    }
  }
}

}  // namespace
}  // namespace programs_test
