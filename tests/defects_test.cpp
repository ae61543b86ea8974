// Tests of the defects: every one the library raises, with its exact kind
// and message, raised before any output is written; the assertion message
// shape (file, line, column, expression, trailing space); and the raise hook
// that sees a defect before the stack unwinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::big;
using oracle::fromLimbs;

using oracle::i64;

struct Raised {
  std::string kind;
  std::string message;
};

// Runs call and returns the kind and message of the defect it raised; fails
// the test when it raised none or something else.
Raised raisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const Defect& defect) {
    EXPECT_STREQ(defect.what(), defect.message().c_str());
    return {defect.kind(), defect.message()};
  } catch (const std::exception& other) {
    ADD_FAILURE() << "raised a non-defect: " << other.what();
    return {};
  }
  ADD_FAILURE() << "raised nothing";
  return {};
}

void expectDefect(const std::function<void()>& call, const std::string& kind,
                  const std::string& message) {
  Raised raised = raisedBy(call);
  EXPECT_EQ(raised.kind, kind);
  EXPECT_EQ(raised.message, message);
}

TEST(Defects, DivisionByZero) {
  const BigInt zeros[] = {zero, fromLimbs({0}, true)};
  for (const BigInt& divisor : zeros) {
    for (const BigInt& n : {i64(7), i64(-7), zero, big("0x1 00000000 00000000")}) {
      BigInt q = i64(11), r = i64(-13);
      expectDefect([&] { division(q, r, n, divisor); }, "DivByZeroDefect", "division by zero");
      EXPECT_TRUE(q == i64(11) && r == i64(-13)) << "the outputs were written before the check";
      EXPECT_TRUE(q.negative == false && r.negative == true);
      expectDefect([&] { mod(n, divisor); }, "DivByZeroDefect", "division by zero");
    }
  }
}

TEST(Defects, BaseOutsideTheTableForANonZeroValue) {
  const std::pair<int64_t, const char*> cases[] = {
      {37, "index 37 not in 2 .. 36"},
      {1, "index 1 not in 2 .. 36"},
      {0, "index 0 not in 2 .. 36"},
      {-1, "index -1 not in 2 .. 36"},
      {INT64_MAX, "index 9223372036854775807 not in 2 .. 36"},
      {INT64_MIN, "index -9223372036854775808 not in 2 .. 36"},
  };
  for (const auto& c : cases) {
    for (const BigInt& value : {i64(1), i64(-255), big("0x1 00000000 00000000")}) {
      expectDefect([&] { toString(value, c.first); }, "IndexDefect", c.second);
    }
  }
}

TEST(Defects, NegativeShiftCount) {
  const std::pair<int64_t, const char*> cases[] = {
      {-1, "value out of range: -1 notin 0 .. 9223372036854775807"},
      {-32, "value out of range: -32 notin 0 .. 9223372036854775807"},
      {INT64_MIN, "value out of range: -9223372036854775808 notin 0 .. 9223372036854775807"},
  };
  for (const auto& c : cases) {
    for (const BigInt& value : {zero, i64(5), i64(-5), big("0x1 00000000 00000000")}) {
      expectDefect([&] { shl(value, c.first); }, "RangeDefect", c.second);
      expectDefect([&] { shr(value, c.first); }, "RangeDefect", c.second);
      BigInt result = i64(7);
      expectDefect([&] { shiftLeft(result, value, c.first); }, "RangeDefect", c.second);
      expectDefect([&] { shiftRight(result, value, c.first); }, "RangeDefect", c.second);
      EXPECT_EQ(result, i64(7));
    }
  }
}

TEST(Defects, LimbIndexOutOfRange) {
  BigInt three = big("0x3 00000002 00000001");
  expectDefect([&] { (void)three.limbs[3]; }, "IndexDefect", "index 3 not in 0 .. 2");
  const BigInt& constant = three;
  expectDefect([&] { (void)constant.limbs[100]; }, "IndexDefect", "index 100 not in 0 .. 2");
  BigInt empty;
  expectDefect([&] { (void)empty.limbs[0]; }, "IndexDefect",
               "index out of bounds, the container is empty");
}

TEST(Defects, RaisersSpellTheFixedMessages) {
  expectDefect([] { raiseOverflowDefect(); }, "OverflowDefect", "over- or underflow");
  expectDefect([] { raiseIndexDefect(5, 3); }, "IndexDefect", "index 5 not in 0 .. 2");
  expectDefect([] { raiseIndexDefect(-1, 0); }, "IndexDefect",
               "index out of bounds, the container is empty");
  expectDefect([] { throw UnpackDefect("Can't obtain a value from a `none`"); }, "UnpackDefect",
               "Can't obtain a value from a `none`");
  expectDefect([] { raiseAssertionDefect("bigints/x.cpp", 12, 3, "a < b"); }, "AssertionDefect",
               "bigints/x.cpp(12, 3) `a < b` ");
}

// Splits an assertion message "file(line, column) `expression` " into its
// parts; false when the message does not have that shape. (std::regex would
// do, but draws false warnings from GCC under the sanitizers.)
struct AssertionMessage {
  std::string file, expression;
  long line = 0, column = 0;
};
bool parseAssertion(const std::string& message, AssertionMessage& out) {
  std::size_t open = message.find('(');
  if (open == std::string::npos) return false;
  out.file = message.substr(0, open);
  char expression[256] = {};
  char tail[4] = {};
  int parsed = std::sscanf(message.c_str() + open, "(%ld, %ld) `%255[^`]`%3c", &out.line,
                           &out.column, expression, tail);
  out.expression = expression;
  std::string rebuilt = out.file + "(" + std::to_string(out.line) + ", " +
                        std::to_string(out.column) + ") `" + out.expression + "` ";
  return parsed >= 3 && rebuilt == message;
}

// The final borrow of a subtraction can only be non-zero when a zero limb on
// top of an operand made the comparison take the smaller magnitude for the
// larger. Each of the three assertions is reached that way.
TEST(Defects, SubtractionAssertionsCatchANonNormalisedOperand) {
  const BigInt topZero = fromLimbs({3, 0});  // 3, with a zero limb on top
  const BigInt five = i64(5);
  const std::function<void()> calls[] = {
      [&] {
        BigInt r;
        unsignedSubtraction(r, topZero, five);
      },  // first larger
      [&] {
        BigInt r;
        unsignedSubtraction(r, five, topZero);
      },  // second larger
      [&] {
        BigInt r;
        unsignedSubtractionInt(r, topZero, 5);
      },  // magnitude minus a word
  };
  std::set<std::pair<long, long>> positions;
  for (const auto& call : calls) {
    Raised raised = raisedBy(call);
    EXPECT_EQ(raised.kind, "AssertionDefect");
    AssertionMessage parts;
    ASSERT_TRUE(parseAssertion(raised.message, parts)) << raised.message;
    EXPECT_EQ(parts.file, "bigints/value/addsub.cpp");
    EXPECT_EQ(parts.expression, "borrow == 0");
    EXPECT_GT(parts.line, 0);
    EXPECT_GT(parts.column, 0);
    positions.insert({parts.line, parts.column});
  }
  EXPECT_EQ(positions.size(), 3u) << "each assertion reports its own position";

  // The signed forms reach the same assertions.
  expectDefect([&] { (void)(topZero - five); }, "AssertionDefect", raisedBy(calls[0]).message);
  expectDefect([&] { (void)(five + -topZero); }, "AssertionDefect", raisedBy(calls[1]).message);
}

int hookCalls = 0;
void countingHook() noexcept { ++hookCalls; }

TEST(Defects, TheRaiseHookRunsBeforeTheStackUnwinds) {
  hookCalls = 0;
  Defect::RaiseHook previous = Defect::setRaiseHook(countingHook);
  int callsSeenInside = -1;
  try {
    struct Probe {
      int& seen;
      ~Probe() { seen = hookCalls; }  // runs during unwinding
    } probe{callsSeenInside};
    (void)mod(i64(1), zero);
  } catch (const DivByZeroDefect&) {
  }
  EXPECT_EQ(callsSeenInside, 1);
  EXPECT_EQ(Defect::setRaiseHook(previous), countingHook);
}

}  // namespace
}  // namespace bigints
