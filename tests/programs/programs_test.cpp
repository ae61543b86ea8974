// factorbench and tessary run as processes: their exact standard output,
// arguments that change nothing, and an unwritable standard output that
// still ends with status 0.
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

struct Unwritable {
  const char* name;
  Output output;
};

void PrintTo(const Unwritable& c, std::ostream* out) { *out << c.name; }

class UnwritableOutput : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableOutput, BothProgramsStillExitWithZero) {
  for (const std::string& program : {kFactorbench, kTessary}) {
    Outcome outcome = runProgram(program, {}, GetParam().output);
    EXPECT_EQ(outcome.signal, 0) << program;
    EXPECT_EQ(outcome.exitStatus, 0) << program;
    EXPECT_EQ(outcome.err, "") << program;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, UnwritableOutput,
                         ::testing::Values(Unwritable{"Closed", Output::kClosed},
                                           Unwritable{"FullDevice", Output::kFullDevice},
                                           Unwritable{"BrokenPipe", Output::kBrokenPipe}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace programs_test
