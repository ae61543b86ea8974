// Constructs that must not compile, because they would lose value or turn
// text into a number unasked. Each is compiled alone, with CASE_<name> defined
// (tests/compile_fail/CMakeLists.txt); without one this file compiles the
// lawful neighbour of each, so a case fails for its own construct and not
// for a slip around it.
#include <cstdint>
#include <string>

#include "bigints/all.h"
#ifdef BIGINTS_TEST_FMT
#include <fmt/format.h>

#include "bigints/format.h"
#endif

using bigints::BigInt;

int64_t takesInt64(int64_t value) { return value; }
BigInt takesBigInt(const BigInt& value) { return value; }

void constructs(BigInt& x) {
#if defined(CASE_DoubleInitialisation)
  BigInt b = 1.5;
#elif defined(CASE_FloatBraces)
  BigInt b{2.5f};
#elif defined(CASE_LongDoubleInitialisation)
  BigInt b = 1e30L;
#elif defined(CASE_DoubleAssignment)
  x = 0.5;
#elif defined(CASE_ImplicitToInt)
  int i = x;
#elif defined(CASE_ImplicitToInt64)
  (void)takesInt64(x);
#elif defined(CASE_ImplicitToUnsigned)
  unsigned u = x;
#elif defined(CASE_ImplicitToBool)
  bool b = x;
#elif defined(CASE_ImplicitToDouble)
  double d = x;
#elif defined(CASE_DoubleOperand)
  BigInt b = x + 1.5;
#elif defined(CASE_DoubleComparison)
  bool b = x < 2.5;
#elif defined(CASE_DoubleExponent)
  BigInt b = bigints::pow(x, 2.0);
#elif defined(CASE_DoubleShift)
  BigInt b = x << 1.0;
#elif defined(CASE_ImplicitFromText)
  BigInt b = "123";
#elif defined(CASE_TextArgument)
  BigInt b = takesBigInt("123");
#elif defined(CASE_FormatSpecificationOfAnotherType)
  std::string s = fmt::format("{:.2f}", x);
#else
  // The lawful neighbours.
  BigInt b1 = 1;
  BigInt b2{2};
  BigInt b3 = int64_t{1} << 40;
  x = 5;
  auto i = static_cast<int>(x);
  (void)takesInt64(static_cast<int64_t>(x));
  auto u = static_cast<unsigned>(x);
  bool b = static_cast<bool>(x);
  double d = bigints::toDouble(x);
  BigInt b4 = x + 1;
  bool b5 = x < 2;
  BigInt b6 = bigints::pow(x, 2);
  BigInt b7 = x << 1;
  BigInt b8("123");
  BigInt b9 = takesBigInt(BigInt("123"));
  (void)b1, (void)b2, (void)b3, (void)i, (void)u, (void)b, (void)d, (void)b4, (void)b5;
  (void)b6, (void)b7, (void)b8, (void)b9;
#ifdef BIGINTS_TEST_FMT
  std::string s = fmt::format("{:#x}", x);
#endif
#endif
}
