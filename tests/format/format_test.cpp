// BigInt in fmt::format, and in std::format where the standard library has
// it: the integer format options give what it gives for a
// built-in integer of the same value, in every base, with fill, alignment,
// sign, # and 0; values beyond 64 bits against GMP's text; and the
// options an integer does not take are errors.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bigints/format.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

#if defined(__cpp_lib_format) && __cpp_lib_format >= 201907L
#include <format>
#define BIGINTS_TEST_STD_FORMAT 1
#endif

namespace bigints {
namespace {

using namespace bigints::literals;

const char* const kSpecs[] = {
    "{}",       "{:d}",     "{:x}",     "{:X}",    "{:o}",   "{:b}",    "{:B}",         "{:#x}",
    "{:#X}",    "{:#o}",    "{:#b}",    "{:#B}",   "{:+}",   "{: }",    "{:-}",         "{:+#x}",
    "{:10}",    "{:<10}",   "{:>10}",   "{:^10}",  "{:^11}", "{:*^11}", "{:010}",       "{:+010}",
    "{:#010x}", "{:_>12X}", "{:#^15b}", "{: 08o}", "{:1}",   "{:0}",    "{:\xc3\xa9^9}"};

const int64_t kValues[] = {0, 1,  -1,  7,      -7,         255,       -255,
                           8, -8, 100, 123456, -123456789, INT64_MAX, INT64_MIN + 1};

std::string formatted(std::string_view field, const BigInt& a) {
  return fmt::vformat(field, fmt::make_format_args(a));
}

TEST(Format, EverySpecificationAsForBuiltinIntegers) {
  for (const char* field : kSpecs) {
    for (int64_t value : kValues) {
      EXPECT_EQ(formatted(field, BigInt(value)), fmt::vformat(field, fmt::make_format_args(value)))
          << field << " " << value;
    }
  }
}

TEST(Format, LongValuesMatchGmpsText) {
  oracle::ValueGenerator gen(0xF0, 20);
  for (int i = 0; i < 200; ++i) {
    BigInt a = gen.value();
    oracle::Mpz m(a);
    EXPECT_EQ(formatted("{}", a), m.str()) << oracle::dump(a);
    std::string hex = m.str(16);
    bool negative = hex[0] == '-';
    std::string magnitudeHex = negative ? hex.substr(1) : hex;
    EXPECT_EQ(formatted("{:#x}", a), (negative ? "-0x" : "0x") + magnitudeHex);
    EXPECT_EQ(formatted("{:o}", a), m.str(8));
    std::string padded = formatted("{:>300}", a);
    EXPECT_EQ(padded.size(), std::max<std::size_t>(300, m.str().size()));
  }
  EXPECT_EQ(fmt::format("{:x}", (1_big << 100) + 1), "10000000000000000000000001");
  EXPECT_EQ(fmt::format("{:#X} {}", -(1_big << 64), 18446744073709551616_big),
            "-0X10000000000000000 18446744073709551616");
  EXPECT_EQ(fmt::format("{:>6}|{:<6}|{:^6}", 12_big, -12_big, 0_big), "    12|-12   |  0   ");
}

// An alignment turns the 0 flag off, as the standard says; fmt 9 pads
// with zeros after the digits there, which no reading of a number allows.
TEST(Format, AlignmentTurnsTheZeroFlagOff) {
  EXPECT_EQ(formatted("{:<010}", BigInt(-8)), "-8        ");
  EXPECT_EQ(formatted("{:^07}", BigInt(5)), "   5   ");
  EXPECT_EQ(formatted("{:>+06}", BigInt(5)), "    +5");
}

TEST(Format, SpecificationsAnIntegerDoesNotTakeAreErrors) {
  for (const char* field : {"{:.3}", "{:c}", "{:e}", "{:s}", "{:L}", "{:{}}", "{:10.2}", "{:xx}"}) {
    EXPECT_THROW((void)formatted(field, BigInt(5)), fmt::format_error) << field;
  }
}

#ifdef BIGINTS_TEST_STD_FORMAT
TEST(Format, StdFormatGivesWhatFmtGives) {
  for (const char* field : kSpecs) {
    for (int64_t value : kValues) {
      BigInt a = value;
      EXPECT_EQ(std::vformat(field, std::make_format_args(a)), formatted(field, a)) << field;
    }
  }
  EXPECT_EQ(std::format("{:#x}", -255_big), "-0xff");
}
#endif

}  // namespace
}  // namespace bigints
