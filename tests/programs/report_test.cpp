// The failure report, read line by line from the probe's standard error: the
// chain of calls for a defect of every kind raised inside the library, the
// traceback of each handled signal, exhausted memory, the call-depth limit and
// the omission of the middle of a long chain.
#include <signal.h>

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

const std::string kProbe = PROBE_PATH;

struct CallLine {
  std::string file;
  int line = 0;
  std::string name;
};

// One line of the chain: the file, "(line)", spaces to column 25 and at
// least one, the procedure's name.
bool parseCallLine(const std::string& text, CallLine& call) {
  static const std::regex kFormat(R"(([^ ()]+)(\(([0-9]+)\))?( +)([^ ]+))");
  std::smatch m;
  if (!std::regex_match(text, m, kFormat)) return false;
  std::size_t located = static_cast<std::size_t>(m.length(1) + m.length(2));
  std::size_t spaces = static_cast<std::size_t>(m.length(4));
  if (spaces != (located < 24 ? 25 - located : 1)) return false;
  call = {m.str(1), m[3].matched ? std::stoi(m.str(3)) : 0, m.str(5)};
  return true;
}

std::vector<CallLine> parseCallLines(const std::vector<std::string>& lines, std::size_t begin,
                                     std::size_t end) {
  std::vector<CallLine> calls;
  for (std::size_t i = begin; i < end; ++i) {
    CallLine call;
    EXPECT_TRUE(parseCallLine(lines[i], call)) << "line " << i << ": \"" << lines[i] << "\"";
    EXPECT_GT(call.line, 0) << lines[i];
    calls.push_back(call);
  }
  return calls;
}

struct Frame {
  const char* file;
  const char* name;
};

void expectCalls(const std::vector<CallLine>& calls, const std::vector<Frame>& expected) {
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].file, expected[i].file) << "call " << i;
    EXPECT_EQ(calls[i].name, expected[i].name) << "call " << i;
  }
}

// A parameterised test is named after its probe case, with '_' for '-':
// GoogleTest takes only letters, digits and '_'.
const auto nameAfterProbeCase = [](const auto& info) {
  std::string name = info.param.probeCase;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
};

constexpr const char* kProbeFile = "tests/programs/probe.cpp";
// The header that holds the inline bodies of the value forms.
constexpr const char* kInlineBodies = "bigints/detail/inline.h";

// --- Defects -----------------------------------------------------------------

struct DefectCase {
  const char* probeCase;
  std::vector<Frame> calls;  // oldest first
  const char* message;       // a regular expression
  const char* kind;
};

// Shown by GoogleTest in place of the parameter's bytes.
void PrintTo(const DefectCase& c, std::ostream* out) { *out << c.probeCase; }

class DefectReport : public ::testing::TestWithParam<DefectCase> {};

TEST_P(DefectReport, ListsTheActiveCallsThenTheError) {
  const DefectCase& c = GetParam();
  Outcome outcome = runProgram(kProbe, {c.probeCase});
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.out, "");
  std::vector<std::string> lines = linesOf(outcome.err);
  ASSERT_EQ(lines.size(), c.calls.size() + 1) << outcome.err;
  expectCalls(parseCallLines(lines, 0, c.calls.size()), c.calls);
  std::regex errorLine(std::string(R"(Error: unhandled exception: )") + c.message + " \\[" +
                       c.kind + "\\]");
  EXPECT_TRUE(std::regex_match(lines.back(), errorLine)) << lines.back();
}

// The library's frames are the procedures that run at the raise point; the
// constructors and raisers of the defects themselves are not listed.
INSTANTIATE_TEST_SUITE_P(
    Probe, DefectReport,
    ::testing::Values(
        DefectCase{"index",
                   {{kProbeFile, "main"},
                    {kProbeFile, "textInBase37"},
                    {"bigints/value/text.cpp", "toString"}},
                   "index 37 not in 2 \\.\\. 36",
                   "IndexDefect"},
        DefectCase{"divbyzero",
                   {{kProbeFile, "main"}, {kProbeFile, "remainderByZero"}, {kInlineBodies, "mod"}},
                   "division by zero",
                   "DivByZeroDefect"},
        DefectCase{"range",
                   {{kProbeFile, "main"},
                    {kProbeFile, "shiftByMinusOne"},
                    {"bigints/value/shift.cpp", "shl"},
                    {"bigints/value/shift.cpp", "checkCount"}},
                   "value out of range: -1 notin 0 \\.\\. 9223372036854775807",
                   "RangeDefect"},
        DefectCase{"overflow",
                   {{kProbeFile, "main"}, {kProbeFile, "overflow"}},
                   "over- or underflow",
                   "OverflowDefect"},
        DefectCase{"assertion",
                   {{kProbeFile, "main"},
                    {kProbeFile, "subtractFromUnnormalised"},
                    {kInlineBodies, "-"},
                    {"bigints/value/addsub.cpp", "subtraction"},
                    {"bigints/value/addsub.cpp", "signedSum"},
                    {"bigints/value/addsub.cpp", "unsignedSubtraction"}},
                   "bigints/value/addsub\\.cpp\\([0-9]+, [0-9]+\\) `borrow == 0` ",
                   "AssertionDefect"},
        DefectCase{"unpack",
                   {{kProbeFile, "main"},
                    {kProbeFile, "unpackNone"},
                    {"src/factorbench/pollard_rho.cpp", "get"}},
                   "Can't obtain a value from a `none`",
                   "UnpackDefect"},
        DefectCase{"search-zero",
                   {{kProbeFile, "main"},
                    {kProbeFile, "searchZero"},
                    {"src/factorbench/pollard_rho.cpp", "pollardRho"},
                    {"src/factorbench/pollard_rho.cpp", "g"},
                    {kInlineBodies, "mod"}},
                   "division by zero",
                   "DivByZeroDefect"}),
    nameAfterProbeCase);

// An exception that is not a defect records no calls at its raise point: the
// report falls back to the chain at main's handler, under the header.
TEST(ForeignExceptionReport, ShowsTheCurrentChainAndTheTypeAsKind) {
  Outcome outcome = runProgram(kProbe, {"invalid-argument"});
  EXPECT_EQ(outcome.exitStatus, 1);
  std::vector<std::string> lines = linesOf(outcome.err);
  ASSERT_EQ(lines.size(), 3u) << outcome.err;
  EXPECT_EQ(lines[0], "Traceback (most recent call last)");
  expectCalls(parseCallLines(lines, 1, 2), {{kProbeFile, "main"}});
  EXPECT_EQ(lines[2],
            "Error: unhandled exception: invalid digit 'x' at position 2 for base 10 "
            "[invalid_argument]");
}

// --- Long chains -------------------------------------------------------------

// main, the probe's caller, `nests` nested calls and the library's mod.
void expectChain(const std::vector<CallLine>& calls, std::size_t nests, const char* caller) {
  std::vector<Frame> expected{{kProbeFile, "main"}, {kProbeFile, caller}};
  for (std::size_t i = 0; i < nests; ++i) expected.push_back({kProbeFile, "nest"});
  expected.push_back({kInlineBodies, "mod"});
  expectCalls(calls, expected);
}

TEST(LongChainReport, ListsExactly128CallsInFull) {
  Outcome outcome = runProgram(kProbe, {"full-chain"});
  EXPECT_EQ(outcome.exitStatus, 1);
  std::vector<std::string> lines = linesOf(outcome.err);
  ASSERT_EQ(lines.size(), 129u) << outcome.err;
  expectChain(parseCallLines(lines, 0, 128), 125, "nestFully");
}

TEST(LongChainReport, LeavesOutTheMiddleOfMoreThan128Calls) {
  Outcome outcome = runProgram(kProbe, {"long-chain"});
  EXPECT_EQ(outcome.exitStatus, 1);
  std::vector<std::string> lines = linesOf(outcome.err);
  // main, nestAndRaise, 200 nests and mod: 203 calls, 127 of them listed.
  ASSERT_EQ(lines.size(), 31u + 1 + 96 + 1) << outcome.err;
  std::vector<CallLine> oldest = parseCallLines(lines, 0, 31);
  EXPECT_EQ(lines[31], "(76 calls omitted) ...");
  std::vector<CallLine> newest = parseCallLines(lines, 32, 128);
  EXPECT_EQ(oldest.front().name, "main");
  EXPECT_EQ(oldest[1].name, "nestAndRaise");
  EXPECT_EQ(oldest.back().name, "nest");
  EXPECT_EQ(newest.front().name, "nest");
  EXPECT_EQ(newest.back().name, "mod");
  EXPECT_EQ(lines.back(), "Error: unhandled exception: division by zero [DivByZeroDefect]");
}

TEST(CallDepthLimit, EndsTheProgramAtDepth2000WithTheTraceback) {
  Outcome outcome = runProgram(kProbe, {"nesting-limit"});
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, 1);
  std::vector<std::string> lines = linesOf(outcome.err);
  ASSERT_EQ(lines.size(), 1u + 31 + 1 + 96 + 1) << outcome.err;
  EXPECT_EQ(lines[0], "Traceback (most recent call last)");
  std::vector<CallLine> oldest = parseCallLines(lines, 1, 32);
  // main, nestWithoutEnd and the 2000 guarded nests.
  EXPECT_EQ(lines[32], "(1875 calls omitted) ...");
  std::vector<CallLine> newest = parseCallLines(lines, 33, 129);
  EXPECT_EQ(oldest[0].name, "main");
  EXPECT_EQ(oldest[1].name, "nestWithoutEnd");
  for (const CallLine& call : newest) EXPECT_EQ(call.name, "nest");
  EXPECT_EQ(lines.back().rfind("Error: call depth limit reached in a debug build (", 0), 0u)
      << lines.back();
}

// --- Exhausted memory ----------------------------------------------------------

TEST(OutOfMemory, AnImpossibleRequestEndsWithTheMessage) {
  Outcome outcome = runProgram(kProbe, {"out-of-memory"});
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.err, "out of memory\n");
}

// --- Signals -------------------------------------------------------------------

struct SignalCase {
  const char* probeCase;
  int signal;
  const char* message;
  const char* innermost;  // the probe's procedure where the signal arrived
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.probeCase; }

class SignalReport : public ::testing::TestWithParam<SignalCase> {};

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROBE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PROBE_SANITIZED 1
#endif

TEST_P(SignalReport, WritesTheTracebackAndEndsByTheSignal) {
  const SignalCase& c = GetParam();
#ifdef PROBE_SANITIZED
  if (std::string(c.probeCase) == "null-read") {
    GTEST_SKIP() << "the undefined-behaviour sanitizer stops a null read before it faults";
  }
#endif
  Outcome outcome = runProgram(kProbe, {c.probeCase});
  EXPECT_EQ(outcome.signal, c.signal);
  std::vector<std::string> lines = linesOf(outcome.err);
  ASSERT_GE(lines.size(), 3u) << outcome.err;
  EXPECT_EQ(lines.front(), "Traceback (most recent call last)");
  std::vector<CallLine> calls = parseCallLines(lines, 1, lines.size() - 1);
  EXPECT_EQ(calls.front().name, "main");
  EXPECT_EQ(calls.back().name, c.innermost);
  EXPECT_EQ(lines.back(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, SignalReport,
    ::testing::Values(
        SignalCase{"sigint", SIGINT, "SIGINT: Interrupted by Ctrl-C.", "raiseSigint"},
        SignalCase{"sigsegv", SIGSEGV,
                   "SIGSEGV: Illegal storage access. (Attempt to read from nil?)", "raiseSigsegv"},
        SignalCase{"sigabrt", SIGABRT, "SIGABRT: Abnormal termination.", "raiseSigabrt"},
        SignalCase{"sigfpe", SIGFPE, "SIGFPE: Arithmetic error.", "raiseSigfpe"},
        SignalCase{"sigill", SIGILL, "SIGILL: Illegal operation.", "raiseSigill"},
        SignalCase{"null-read", SIGSEGV,
                   "SIGSEGV: Illegal storage access. (Attempt to read from nil?)", "nullTarget"}),
    nameAfterProbeCase);

// The handler runs on its own stack, so an exhausted one is reported too.
TEST(StackOverflowReport, IsWrittenFromTheAlternateStack) {
  Outcome outcome = runProgram(kProbe, {"stack-overflow"});
  EXPECT_EQ(outcome.signal, SIGSEGV);
  std::vector<std::string> lines = linesOf(outcome.err);
  ASSERT_EQ(lines.size(), 1u + 31 + 1 + 96 + 1) << outcome.err;
  EXPECT_EQ(lines[0], "Traceback (most recent call last)");
  EXPECT_TRUE(std::regex_match(lines[32], std::regex(R"(\([0-9]+ calls omitted\) \.\.\.)")))
      << lines[32];
  std::vector<CallLine> newest = parseCallLines(lines, 33, 129);
  for (const CallLine& call : newest) EXPECT_EQ(call.name, "recurseWithoutLimit");
  EXPECT_EQ(lines.back(), "SIGSEGV: Illegal storage access. (Attempt to read from nil?)");
}

}  // namespace
}  // namespace programs_test
