// Parsing from text: round trips through toString in every base, a
// differential comparison with GMP's mpz_set_str on random valid and invalid
// text, the exact messages of the rejected forms, and base 0 with its
// prefixes and separators.
//
// GMP's grammar is ours except that it skips white space anywhere and has no
// "+" sign; the random texts contain no white space, and a leading "+" is
// handed to GMP as "-" with the result negated, so a stray second sign stays
// an error for both.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bigints/bigints.h"

namespace bigints {
namespace {

// The value of a BigInt as an mpz, from its limbs and flag.
void toMpz(mpz_t out, const BigInt& a) {
  mpz_import(out, a.limbs.size(), -1, sizeof(uint32_t), 0, 0, a.limbs.data());
  if (a.negative) mpz_neg(out, out);
}

std::string mpzText(const mpz_t z, int base) {
  std::vector<char> buffer(mpz_sizeinbase(z, base) + 2);
  return mpz_get_str(buffer.data(), base, z);
}

// A normalised value of 1..maxLimbs random limbs with a random sign. The top
// limb is sometimes small so that short top chunks and digits come up.
BigInt randomValue(std::mt19937& rng, std::size_t maxLimbs) {
  std::size_t n = std::uniform_int_distribution<std::size_t>(1, maxLimbs)(rng);
  LimbVector limbs;
  for (std::size_t i = 0; i < n; ++i) limbs.push_back(static_cast<uint32_t>(rng()));
  if (rng() % 2 != 0) limbs[n - 1] >>= rng() % 32;
  BigInt value(std::move(limbs), rng() % 2 != 0);
  normalize(value);
  if (isZero(value)) value.negative = false;
  return value;
}

void expectSameValue(const BigInt& parsed, const BigInt& expected, std::string_view context) {
  EXPECT_TRUE(parsed.limbs == expected.limbs) << context;
  EXPECT_EQ(parsed.negative, expected.negative) << context;
}

void expectNormalised(const BigInt& a, std::string_view context) {
  ASSERT_GE(a.limbs.size(), 1u) << context;
  if (a.limbs.size() > 1) {
    EXPECT_NE(a.limbs.back(), 0u) << context;
  }
  if (isZero(a)) {
    EXPECT_FALSE(a.negative) << context;
  }
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(ParseRoundTrip, EveryBaseAgreesWithGmp) {
  std::mt19937 rng(20240601);
  mpz_t reference;
  mpz_init(reference);
  for (int base = 2; base <= 36; ++base) {
    for (int round = 0; round < 40; ++round) {
      BigInt value = randomValue(rng, 40);
      std::string text = toString(value, base);
      toMpz(reference, value);
      ASSERT_EQ(text, mpzText(reference, base)) << "base " << base;
      std::string context = "base " + std::to_string(base) + ": " + text;
      expectSameValue(initBigInt(text, base), value, context);
      expectSameValue(initBigInt(upper(text), base), value, context + " in upper case");
      std::string padded = text[0] == '-' ? "-000" + text.substr(1) : "+000" + text;
      expectSameValue(initBigInt(padded, base), value, context + " padded");
    }
  }
  mpz_clear(reference);
}

// Text from an alphabet of digits, letters of both cases, signs and a few
// other characters, so that most texts are valid and the rest fail in every
// way the grammar knows.
std::string randomText(std::mt19937& rng) {
  static constexpr std::string_view kAlphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0000011111-+_.";
  std::string text;
  switch (rng() % 4) {
    case 0: text = "-"; break;
    case 1: text = "+"; break;
    default: break;
  }
  std::size_t length = rng() % 60;
  // Mostly digits of a small base, so that the valid share is large.
  bool digitsOnly = rng() % 2 != 0;
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(digitsOnly && rng() % 50 != 0 ? static_cast<char>('0' + rng() % 8)
                                                 : kAlphabet[rng() % kAlphabet.size()]);
  }
  return text;
}

TEST(ParseDifferential, AcceptsAndRejectsWhatGmpDoes) {
  std::mt19937 rng(7);
  mpz_t expected, got;
  mpz_init(expected);
  mpz_init(got);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = randomText(rng);
    int base = 2 + static_cast<int>(rng() % 35);
    bool plus = !text.empty() && text[0] == '+';
    std::string gmpText = plus ? "-" + text.substr(1) : text;
    bool gmpAccepts = mpz_set_str(expected, gmpText.c_str(), base) == 0;
    if (plus) mpz_neg(expected, expected);
    std::string context = "base " + std::to_string(base) + ": \"" + text + "\"";
    try {
      BigInt parsed = initBigInt(text, base);
      ASSERT_TRUE(gmpAccepts) << context << " was accepted";
      expectNormalised(parsed, context);
      toMpz(got, parsed);
      ASSERT_EQ(mpz_cmp(got, expected), 0) << context;
      ++accepted;
    } catch (const std::invalid_argument&) {
      ASSERT_FALSE(gmpAccepts) << context << " was rejected";
    }
  }
  // Both outcomes must have come up often for the comparison to mean much.
  EXPECT_GT(accepted, 2000);
  EXPECT_LT(accepted, 18000);
  mpz_clear(expected);
  mpz_clear(got);
}

struct Parsed {
  std::string_view text;
  int64_t base;
  std::vector<uint32_t> limbs;
  bool negative;
};

TEST(ParseValues, LimbBoundariesSignsAndZeros) {
  const Parsed cases[] = {
      {"0", 10, {0}, false},
      {"-0", 10, {0}, false},
      {"+0", 2, {0}, false},
      {"-0000000000000000000000000", 10, {0}, false},
      {"0000000000000000000000000000000000001", 10, {1}, false},
      {"-00000000000000000000000000000000000ff", 16, {255}, true},
      {"4294967295", 10, {0xFFFFFFFF}, false},
      {"4294967296", 10, {0, 1}, false},
      {"ffffffff", 16, {0xFFFFFFFF}, false},
      {"FFFFFFFF1", 16, {0xFFFFFFF1, 0xF}, false},
      {"-100000000", 16, {0, 1}, true},
      {"9223372036854775808", 10, {0, 0x80000000}, false},
      {"-18446744073709551616", 10, {0, 0, 1}, true},
      // Base 8 and 32 digits straddle limbs: bits 30..32 and 30..34.
      {"40000000000", 8, {0, 1}, false},
      {"7777777777777", 8, {0xFFFFFFFF, 0x7F}, false},
      {"vvvvvvv", 32, {0xFFFFFFFF, 0x7}, false},
      {"ZZ", 36, {1295}, false},
      {"DeadBeef", 16, {0xDEADBEEF}, false},
      {"11111111111111111111111111111111", 2, {0xFFFFFFFF}, false},
      {"-1000000000000000000000000000000000", 2, {0, 2}, true},
  };
  for (const Parsed& c : cases) {
    std::string context = "base " + std::to_string(c.base) + ": " + std::string(c.text);
    BigInt parsed = initBigInt(c.text, c.base);
    EXPECT_EQ(std::vector<uint32_t>(parsed.limbs.begin(), parsed.limbs.end()), c.limbs) << context;
    EXPECT_EQ(parsed.negative, c.negative) << context;
  }
}

TEST(ParseValues, DefaultBaseIsTen) {
  EXPECT_TRUE(initBigInt("263874509189222622136769101") ==
              initBigInt(int64_t{976043389537}) * initBigInt(int64_t{270351207761773}));
}

struct Rejected {
  std::string_view text;
  int64_t base;
  std::string_view message;
};

// Each text is rejected with its message, by initBigInt and by the
// constructor alike.
void expectRejected(std::span<const Rejected> cases) {
  for (const Rejected& c : cases) {
    try {
      initBigInt(c.text, c.base);
      ADD_FAILURE() << "accepted \"" << c.text << "\" in base " << c.base;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_THROW(BigInt(c.text, static_cast<int>(c.base)), std::invalid_argument) << c.text;
  }
}

TEST(ParseErrors, MessagesNameBaseCharacterAndPosition) {
  using namespace std::string_view_literals;
  const Rejected cases[] = {
      {"", 10, "empty text for base 10"},
      {"-", 16, "no digit after the sign '-' at position 0 for base 16"},
      {"+", 2, "no digit after the sign '+' at position 0 for base 2"},
      {"1239", 8, "invalid digit '9' at position 3 for base 8"},
      {"-12a", 10, "invalid digit 'a' at position 3 for base 10"},
      {"Z", 35, "invalid digit 'Z' at position 0 for base 35"},
      {"12 3", 10, "invalid character ' ' at position 2 for base 10"},
      {" 123", 10, "invalid character ' ' at position 0 for base 10"},
      {"123\n", 10, "invalid character '\\x0a' at position 3 for base 10"},
      {"1_000", 10, "invalid character '_' at position 1 for base 10"},
      {"+-5", 10, "invalid character '-' at position 1 for base 10"},
      {"--5", 10, "invalid character '-' at position 1 for base 10"},
      {"5-", 10, "invalid character '-' at position 1 for base 10"},
      {"0x1f", 16, "invalid digit 'x' at position 1 for base 16"},
      {"1\0"
       "2"sv,
       10, "invalid character '\\x00' at position 1 for base 10"},
      {"7\xc3\xa9", 10, "invalid character '\\xc3' at position 1 for base 10"},
      {"10", 1, "invalid base 1, neither 0 nor in 2 .. 36"},
      {"10", 37, "invalid base 37, neither 0 nor in 2 .. 36"},
      {"", 0, "empty text for base 0"},
      {"10", -10, "invalid base -10, neither 0 nor in 2 .. 36"},
  };
  expectRejected(cases);
}

// Decimal text is checked and read eight bytes at a time: every digit at
// every offset of a block, texts of every length around the blocks and the
// word chunks, and a bad byte at every offset, with the bytes just outside
// '0'..'9' and those that pass a check of the high nibble alone.
TEST(ParseDecimalBlocks, EveryDigitAndEveryBadByteAtEveryOffset) {
  std::mt19937 rng(10);
  mpz_t expected, got;
  mpz_init(expected);
  mpz_init(got);
  for (std::size_t length = 1; length <= 60; ++length) {
    for (char digit = '0'; digit <= '9'; ++digit) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, '0');
        for (char& c : text) c = static_cast<char>('0' + rng() % 10);
        text[at] = digit;
        ASSERT_EQ(mpz_set_str(expected, text.c_str(), 10), 0);
        toMpz(got, initBigInt(text, 10));
        ASSERT_EQ(mpz_cmp(got, expected), 0) << text;
      }
    }
  }
  mpz_clear(expected);
  mpz_clear(got);
  for (char bad : {'/', ':', ';', '?', 'a', 'A', ' ', '\0', '\x7f', '\xb0', '\xb9', '@'}) {
    for (std::size_t at = 0; at < 25; ++at) {
      std::string text(25, '9');
      text[at] = bad;
      std::string shown = bad == 'a' || bad == 'A' ? std::string{'\'', bad, '\''} : "";
      try {
        (void)initBigInt(text, 10);
        ADD_FAILURE() << "accepted a bad byte at " << at;
      } catch (const std::invalid_argument& e) {
        std::string message = e.what();
        EXPECT_NE(message.find(" at position " + std::to_string(at) + " for base 10"),
                  std::string::npos)
            << message;
        if (!shown.empty()) {
          EXPECT_EQ(message.find("invalid digit " + shown), 0u) << message;
        }
      }
    }
  }
}

// ----- Base 0: the base from the prefix, separators between digits -----------

// digitText with a separator before every group of digits after the
// first, ' and _ in turn.
std::string withSeparators(std::string_view digitText, std::size_t group) {
  std::string separated;
  for (std::size_t k = 0; k < digitText.size(); ++k) {
    if (k != 0 && k % group == 0) separated += (k / group) % 2 == 0 ? '\'' : '_';
    separated += digitText[k];
  }
  return separated;
}

TEST(ParseAutoBase, PrefixesSeparatorsAndSignsAgreeWithGmp) {
  // GMP's base 0 reads 0x, 0b and a leading 0 for octal, without
  // separators: the expected value is GMP's reading of the text with the
  // separators taken out and 0o written as 0.
  struct Accepted {
    std::string_view text;
    std::string_view gmpText;
  };
  const Accepted cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"000", "0"},
      {"0_0", "0"},
      {"123", "123"},
      {"+123", "123"},
      {"-123", "-123"},
      {"1'000'000", "1000000"},
      {"1_000_000", "1000000"},
      {"1'000_000", "1000000"},
      {"0x1F", "0x1F"},
      {"0XdeadBEEF", "0xdeadbeef"},
      {"-0xFFFF'FFFF'FFFF'FFFF'FFFF", "-0xFFFFFFFFFFFFFFFFFFFF"},
      {"0b1010", "0b1010"},
      {"0B1_0_1", "0b101"},
      {"-0o17", "-017"},
      {"0O777", "0777"},
      {"0x0", "0"},
      {"0b0", "0"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
  };
  for (const Accepted& c : cases) {
    mpz_t expected;
    mpz_init_set_str(expected, std::string(c.gmpText).c_str(), 0);
    BigInt parsed = initBigInt(c.text, 0);
    mpz_t actual;
    mpz_init(actual);
    toMpz(actual, parsed);
    EXPECT_EQ(mpz_cmp(actual, expected), 0) << c.text;
    expectNormalised(parsed, c.text);
    EXPECT_TRUE(BigInt(c.text, 0) == parsed) << c.text;
    mpz_clear(actual);
    mpz_clear(expected);
  }
}

TEST(ParseAutoBase, RoundTripsThroughEveryPrefix) {
  std::mt19937 rng(0xA0B);
  for (int i = 0; i < 300; ++i) {
    BigInt value = randomValue(rng, 20);
    std::string sign = value.negative ? "-" : "";
    BigInt magnitude = abs(value);
    for (auto [prefix, base] :
         {std::pair{"0x", 16}, std::pair{"0o", 8}, std::pair{"0b", 2}, std::pair{"", 10}}) {
      std::string separated = withSeparators(toString(magnitude, base), 3);
      expectSameValue(initBigInt(sign + prefix + separated, 0), value, prefix);
    }
  }
}

// Texts long enough for the divide-and-conquer reading of decimal digits
// and for every power-of-two base, separators removed first.
TEST(ParseAutoBase, LongTextsReadAsTheirExplicitBase) {
  std::mt19937 rng(0xA0C);
  for (std::size_t length : {std::size_t{200}, std::size_t{5000}}) {
    std::string decimal(length, '0');
    for (char& c : decimal) c = static_cast<char>('0' + rng() % 10);
    decimal[0] = '7';
    std::string separated = withSeparators(decimal, 4);
    expectSameValue(initBigInt(separated, 0), initBigInt(decimal, 10), "decimal");
    expectSameValue(initBigInt("-0x" + decimal, 0), initBigInt("-" + decimal, 16), "hex");
  }
}

TEST(ParseAutoBase, RejectsWhatIsNotANumberAndKeepsExplicitBasesStrict) {
  const Rejected cases[] = {
      {"", 0, "empty text for base 0"},
      {"-", 0, "no digit after the sign '-' at position 0 for base 0"},
      {"0x", 0, "no digit after the prefix \"0x\" at position 0 for base 0"},
      {"-0b", 0, "no digit after the prefix \"0b\" at position 1 for base 0"},
      {"0x_1", 0, "invalid character '_' at position 2 for base 0"},
      {"1_", 0, "invalid character '_' at position 1 for base 0"},
      {"_1", 0, "invalid character '_' at position 0 for base 0"},
      {"1__0", 0, "invalid character '_' at position 1 for base 0"},
      {"1'_0", 0, "invalid character '\'' at position 1 for base 0"},
      {"0b102", 0, "invalid digit '2' at position 4 for base 0"},
      {"0o8", 0, "invalid digit '8' at position 2 for base 0"},
      {"0xg", 0, "invalid digit 'g' at position 2 for base 0"},
      {"12a", 0, "invalid digit 'a' at position 2 for base 0"},
      {"1 000", 0, "invalid character ' ' at position 1 for base 0"},
      {"--1", 0, "invalid character '-' at position 1 for base 0"},
      {"+0x-1", 0, "invalid character '-' at position 3 for base 0"},
      {"007", 0, "leading zero at position 0 for base 0: octal is written 0o"},
      {"-0_7", 0, "leading zero at position 1 for base 0: octal is written 0o"},
      // The explicit bases take neither prefixes nor separators.
      {"0x1f", 16, "invalid digit 'x' at position 1 for base 16"},
      {"1_000", 10, "invalid character '_' at position 1 for base 10"},
      {"1'000", 10, "invalid character '\'' at position 1 for base 10"},
  };
  expectRejected(cases);
}

}  // namespace
}  // namespace bigints
