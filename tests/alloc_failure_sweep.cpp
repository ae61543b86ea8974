// The allocation-failure sweep: every operation family, at sizes that reach
// each of its methods (the library is built with lowered thresholds), run
// again and again with its k-th allocation failing, for k = 1, 2, ... until
// the operation completes. After each failure:
// - the read-only operands, and the left operand of a compound operator,
//   hold their old values;
// - the result of an in-place form is a valid, normalised value;
// - the same operation, run again without a failure, gives the right
//   result (the library's caches and kept blocks are consistent);
// and no block is left allocated. Each attempt runs on a fresh thread, so
// the library's per-thread caches start empty (every request reaches the
// allocator, the kept blocks are made anew) and are released when it ends:
// the count of live blocks must come back to where it was.
#include <gtest/gtest.h>

#include <bigints/bigints.h>
#include <bigints/numeric.h>
#include <bigints/operators.h>

#include <functional>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/failing_allocator.h"

namespace bigints {
namespace {

using Values = std::vector<BigInt>;

// One operation: run reads and writes the slots of a Values; readOnly are
// the slots that must keep their values on a failure, results the slots it
// writes (for a value form, a slot its result is moved into).
struct Operation {
  std::string name;
  Values operands;
  std::vector<std::size_t> readOnly;
  std::vector<std::size_t> results;
  std::function<void(Values&)> run;
};

bool sameValue(const BigInt& a, const BigInt& b) {
  return a.limbs == b.limbs && a.negative == b.negative;
}

bool normalised(const BigInt& a) {
  std::size_t n = a.limbs.size();
  return n >= 1 && (n == 1 || a.limbs.data()[n - 1] != 0);
}

BigInt randomValue(std::mt19937_64& rng, std::size_t limbs, bool negative) {
  BigInt value;
  value.limbs.resize(limbs);
  for (uint32_t& limb : value.limbs) limb = static_cast<uint32_t>(rng());
  value.limbs.data()[limbs - 1] |= 0x80000000u >> (rng() % 31);
  value.negative = negative;
  return value;
}

// Runs f on a thread of its own, which starts with none of the library's
// per-thread caches and kept blocks and releases them when it ends; returns
// the change in the count of live blocks, which is zero unless f leaked.
template <class F>
int64_t onFreshThread(F f) {
  int64_t before = failing_allocator::liveBlocks();
  std::thread(f).join();
  return failing_allocator::liveBlocks() - before;
}

// One attempt: op with its k-th allocation failing, and the run after it,
// on one thread. Returns true when the operation completed.
bool attempt(const Operation& op, const Values& expected, int64_t k) {
  bool completed = false;
  int64_t leaked = onFreshThread([&] {
    Values values = op.operands;
    bool threw = false;
    failing_allocator::failRequest(k);
    try {
      op.run(values);
    } catch (const std::bad_alloc&) {
      threw = true;
    } catch (const std::exception& e) {
      failing_allocator::disarm();
      ADD_FAILURE() << op.name << ", allocation " << k << " failing: " << e.what();
      return;
    }
    bool failed = failing_allocator::failed();
    failing_allocator::disarm();
    // A failure the operation absorbed is fine, provided the result is right.
    if (!failed || !threw) {
      for (std::size_t i : op.results) {
        EXPECT_TRUE(sameValue(values[i], expected[i]))
            << op.name << ", allocation " << k << (failed ? " failing and absorbed" : "")
            << ": result " << i;
      }
      completed = !failed;
      if (completed) return;
    }
    for (std::size_t i : op.readOnly) {
      EXPECT_TRUE(sameValue(values[i], op.operands[i]))
          << op.name << ", allocation " << k << " failing: operand " << i << " changed";
    }
    for (std::size_t i : op.results) {
      EXPECT_TRUE(normalised(values[i]))
          << op.name << ", allocation " << k << " failing: result " << i << " not normalised";
    }
    // The next operation on this thread, with the caches the failure left.
    Values again = op.operands;
    op.run(again);
    for (std::size_t i : op.results) {
      EXPECT_TRUE(sameValue(again[i], expected[i]))
          << op.name << ", the run after allocation " << k << " failed: result " << i;
    }
  });
  EXPECT_EQ(leaked, 0) << op.name << ", allocation " << k << " failing: blocks leaked";
  return completed;
}

// The sweep of one operation: k = 1, 2, ... until it completes. Returns the
// number of allocations the operation makes.
int64_t sweep(const Operation& op) {
  Values expected = op.operands;
  onFreshThread([&] { op.run(expected); });
  int64_t k = 1;
  while (!attempt(op, expected, k) && !::testing::Test::HasFailure()) ++k;
  return k - 1;
}

// Some operations have room for their result and allocate nothing; every
// family as a whole allocates.
//
// The operations run on the calling thread alone: the task engine's worker
// threads outlive an attempt and keep their own caches (freed blocks, the
// transform's working block), so the count of live blocks could not tell
// a leak from what they hold.
void sweepAll(const std::vector<Operation>& ops) {
  setMaxThreads(1);
  int64_t allocations = 0;
  for (const Operation& op : ops) {
    allocations += sweep(op);
    if (::testing::Test::HasFailure()) break;
  }
  setMaxThreads(0);
  EXPECT_GT(allocations, 0) << "nothing allocated: the sweep tested nothing";
}

// The operand sizes in limbs: the schoolbook methods, Karatsuba, Toom-3 and
// the transform, under the lowered thresholds.
const std::size_t kSizes[] = {20, 40, 100, 260};

std::vector<Operation> twoOperandForms(
    const std::string& family,
    const std::vector<std::pair<std::string, std::function<void(Values&)>>>& forms,
    std::size_t shorterDivisor = 1) {
  std::mt19937_64 rng(0x5EEDull + family.size());
  std::vector<Operation> ops;
  for (std::size_t n : kSizes) {
    for (const auto& [name, run] : forms) {
      Values operands = {randomValue(rng, n, true), randomValue(rng, n / shorterDivisor + 1, false),
                         initBigInt(12345), initBigInt(-6789)};
      ops.push_back({name + " at " + std::to_string(n) + " limbs", operands, {0, 1}, {2, 3}, run});
    }
  }
  return ops;
}

TEST(AllocationFailure, ValueForms) {
  sweepAll(twoOperandForms(
      "value", {{"x + y", [](Values& v) { v[2] = v[0] + v[1]; }},
                {"x - y", [](Values& v) { v[2] = v[0] - v[1]; }},
                {"x * y", [](Values& v) { v[2] = v[0] * v[1]; }},
                {"x * x", [](Values& v) { v[2] = v[0] * v[0]; }},
                {"mod(x, y)", [](Values& v) { v[2] = mod(v[0], v[1]); }},
                {"x / y", [](Values& v) { v[2] = v[0] / v[1]; }},
                {"x % y", [](Values& v) { v[2] = v[0] % v[1]; }},
                {"shl, shr", [](Values& v) { v[2] = shl(v[0], 1000), v[3] = shr(v[0], 77); }},
                {"x & y, x | y", [](Values& v) { v[2] = v[0] & v[1], v[3] = v[0] | v[1]; }},
                {"x ^ y, ~x", [](Values& v) { v[2] = v[0] ^ v[1], v[3] = ~v[0]; }},
                {"gcd(x, y)", [](Values& v) { v[2] = gcd(v[0], v[1]); }},
                {"lcm(x, y)", [](Values& v) { v[2] = lcm(v[0], v[1]); }}}));
}

TEST(AllocationFailure, DivisionByShorterDivisors) {
  sweepAll(
      twoOperandForms("division",
                      {{"division", [](Values& v) { division(v[2], v[3], v[0], v[1]); }},
                       {"x / y, x % y", [](Values& v) { v[2] = v[0] / v[1], v[3] = v[0] % v[1]; }},
                       {"gcd(x, y)", [](Values& v) { v[2] = gcd(v[0], v[1]); }}},
                      3));
}

// Quotients alone whose low digits come from the operands' top limbs: one
// decided by the truncated remainder, and an exact multiple, settled by the
// product, over the dividend's own variable too.
TEST(AllocationFailure, QuotientsAloneFromTheTopLimbs) {
  // The operands' own products run on this thread alone too: cut into tasks,
  // they would start worker threads whose caches, freed whenever the engine
  // retires a worker, would change the count of live blocks mid-sweep.
  setMaxThreads(1);
  std::mt19937_64 rng(0x5EEDull);
  BigInt d = randomValue(rng, 200, false), q = randomValue(rng, 150, true);
  std::vector<Operation> ops;
  for (const BigInt& n : {q * d + randomValue(rng, 199, false), q * d}) {
    Values operands = {n, d, initBigInt(12345), initBigInt(-6789)};
    ops.push_back({"x / y", operands, {0, 1}, {2, 3}, [](Values& v) { v[2] = v[0] / v[1]; }});
    ops.push_back({"x /= y", operands, {1}, {0}, [](Values& v) { v[0] /= v[1]; }});
  }
  sweepAll(ops);
}

TEST(AllocationFailure, InPlaceForms) {
  sweepAll(twoOperandForms(
      "in place",
      {{"addition", [](Values& v) { addition(v[2], v[0], v[1]); }},
       {"subtraction", [](Values& v) { subtraction(v[2], v[0], v[1]); }},
       {"unsignedAddition", [](Values& v) { unsignedAddition(v[2], v[0], v[1]); }},
       {"unsignedSubtraction", [](Values& v) { unsignedSubtraction(v[2], v[0], v[1]); }},
       {"unsignedAdditionInt", [](Values& v) { unsignedAdditionInt(v[2], v[0], 7); }},
       {"unsignedSubtractionInt", [](Values& v) { unsignedSubtractionInt(v[2], v[0], 7); }},
       {"subtractionInt", [](Values& v) { subtractionInt(v[2], v[0], -7); }},
       {"multiplication", [](Values& v) { multiplication(v[2], v[0], v[1]); }},
       {"unsignedMultiplication", [](Values& v) { unsignedMultiplication(v[2], v[0], v[1]); }},
       {"unsignedDivRem", [](Values& v) { unsignedDivRem(v[2], v[3], v[0], v[1]); }},
       {"unsignedDivRem by a limb",
        [](Values& v) {
          uint32_t r = 0;
          unsignedDivRem(v[2], r, v[0], 1000000007u);
          v[3] = initBigInt(r);
        }},
       {"division", [](Values& v) { division(v[2], v[3], v[0], v[1]); }},
       {"shiftLeft, shiftRight",
        [](Values& v) { shiftLeft(v[2], v[0], 1000), shiftRight(v[3], v[0], 77); }}}));
}

// The in-place forms with their result one of their operands: slot 2 starts
// as a copy of slot 0, and is the result.
TEST(AllocationFailure, InPlaceFormsAliased) {
  auto aliased = [](std::function<void(Values&)> run) {
    return [run](Values& v) {
      v[2] = v[0];
      run(v);
    };
  };
  sweepAll(twoOperandForms(
      "aliased",
      {{"addition(r, r, y)", aliased([](Values& v) { addition(v[2], v[2], v[1]); })},
       {"subtraction(r, y, r)", aliased([](Values& v) { subtraction(v[2], v[1], v[2]); })},
       {"unsignedAddition(r, y, r)",
        aliased([](Values& v) { unsignedAddition(v[2], v[1], v[2]); })},
       {"unsignedSubtraction(r, r, y)",
        aliased([](Values& v) { unsignedSubtraction(v[2], v[2], v[1]); })},
       {"multiplication(r, r, r)", aliased([](Values& v) { multiplication(v[2], v[2], v[2]); })},
       {"multiplication(r, y, r)", aliased([](Values& v) { multiplication(v[2], v[1], v[2]); })},
       {"unsignedDivRem(q, r, q, y)",
        aliased([](Values& v) { unsignedDivRem(v[2], v[3], v[2], v[1]); })},
       {"division(q, r, q, y)", aliased([](Values& v) { division(v[2], v[3], v[2], v[1]); })},
       {"shiftLeft(r, r, 1000)", aliased([](Values& v) { shiftLeft(v[2], v[2], 1000); })},
       {"shiftRight(r, r, 77)", aliased([](Values& v) { shiftRight(v[2], v[2], 77); })}}));
}

// The compound operators: the left operand is slot 2, a copy of slot 0
// made before the failure is armed... so it is read-only too, until the
// operator completes.
TEST(AllocationFailure, CompoundOperators) {
  std::vector<std::pair<std::string, std::function<void(BigInt&, const BigInt&)>>> forms = {
      {"x += y", [](BigInt& x, const BigInt& y) { x += y; }},
      {"x -= y", [](BigInt& x, const BigInt& y) { x -= y; }},
      {"x *= y", [](BigInt& x, const BigInt& y) { x *= y; }},
      {"x *= x", [](BigInt& x, const BigInt&) { x *= x; }},
      {"x /= y", [](BigInt& x, const BigInt& y) { x /= y; }},
      {"x %= y", [](BigInt& x, const BigInt& y) { x %= y; }},
      {"x <<= 999", [](BigInt& x, const BigInt&) { x <<= 999; }},
      {"x >>= 33", [](BigInt& x, const BigInt&) { x >>= 33; }},
      {"x &= y", [](BigInt& x, const BigInt& y) { x &= y; }},
      {"x |= y", [](BigInt& x, const BigInt& y) { x |= y; }},
      {"x ^= y", [](BigInt& x, const BigInt& y) { x ^= y; }},
      {"x += x", [](BigInt& x, const BigInt&) { x += x; }},
      {"++x", [](BigInt& x, const BigInt&) { ++x; }}};
  std::mt19937_64 rng(0xC0111);
  std::vector<Operation> ops;
  for (std::size_t n : kSizes) {
    for (const auto& [name, form] : forms) {
      Values operands = {randomValue(rng, n, true), randomValue(rng, n / 2 + 1, false)};
      auto apply = form;  // clang 14 cannot capture a structured binding
      ops.push_back(
          {name + " at " + std::to_string(n) + " limbs", operands, {1}, {0}, [apply](Values& v) {
             apply(v[0], v[1]);
           }});
      ops.back().readOnly.push_back(0);  // the left operand keeps its value on a failure
    }
  }
  sweepAll(ops);
}

TEST(AllocationFailure, Text) {
  std::mt19937_64 rng(0x7E47);
  std::vector<Operation> ops;
  for (std::size_t n : kSizes) {
    BigInt x = randomValue(rng, n, true);
    std::string decimal = toString(x);
    std::string septenary = toString(x, 7);
    auto text = std::to_string(n) + " limbs";
    ops.push_back({"toString in decimal, " + text, {x, initBigInt(12345)}, {0}, {1}, [](Values& v) {
                     v[1] = initBigInt(toString(v[0]).size());
                   }});
    ops.push_back({"toString in base 7, " + text, {x, initBigInt(12345)}, {0}, {1}, [](Values& v) {
                     v[1] = initBigInt(toString(v[0], 7).size());
                   }});
    ops.push_back(
        {"initBigInt in decimal, " + text, {initBigInt(12345)}, {}, {0}, [decimal](Values& v) {
           v[0] = initBigInt(decimal);
         }});
    ops.push_back(
        {"initBigInt in base 7, " + text, {initBigInt(12345)}, {}, {0}, [septenary](Values& v) {
           v[0] = initBigInt(septenary, 7);
         }});
    ops.push_back(
        {"stream output in hex, " + text, {x, initBigInt(12345)}, {0}, {1}, [](Values& v) {
           std::ostringstream out;
           out << std::hex << std::showbase << std::setw(10) << v[0];
           // A stream catches what its inserter throws and sets badbit.
           if (out.bad()) throw std::bad_alloc();
           v[1] = initBigInt(out.str().size());
         }});
    ops.push_back({"stream input, " + text, {x}, {}, {0}, [decimal](Values& v) {
                     std::istringstream in(decimal);
                     in >> v[0];
                     if (in.bad()) throw std::bad_alloc();
                   }});
  }
  sweepAll(ops);
}

TEST(AllocationFailure, NumberTheory) {
  std::mt19937_64 rng(0x7EE7);
  std::vector<Operation> ops;
  for (std::size_t n : kSizes) {
    auto text = std::to_string(n) + " limbs";
    BigInt x = randomValue(rng, n, false);
    ops.push_back({"isqrt, " + text, {x, initBigInt(12345)}, {0}, {1}, [](Values& v) {
                     v[1] = isqrt(v[0]);
                   }});
    if (n > 100) continue;  // a power at the largest size takes long, for nothing new
    BigInt m = randomValue(rng, n, false);
    m.limbs.data()[0] |= 1;  // odd, so Montgomery's method runs
    // m - 2 is prime to the odd m, so it has an inverse.
    Values operands = {m - 2, initBigInt(int64_t{-0x1234567}), m, initBigInt(12345)};
    ops.push_back(
        {"powMod with a negative exponent, " + text, operands, {0, 1, 2}, {3}, [](Values& v) {
           v[3] = powMod(v[0], v[1], v[2]);
         }});
    operands[1] = randomValue(rng, 2, false);
    m.limbs.data()[0] &= ~1u;  // even, the other method
    operands[2] = m;
    ops.push_back({"powMod with an even modulus, " + text, operands, {0, 1, 2}, {3}, [](Values& v) {
                     v[3] = powMod(v[0], v[1], v[2]);
                   }});
    ops.push_back({"invMod, " + text, operands, {0, 2}, {3}, [](Values& v) {
                     v[3] = invMod(v[0], v[2]).value_or(initBigInt(-1));
                   }});
  }
  sweepAll(ops);
}

}  // namespace
}  // namespace bigints
