// Tests of the word kernels: every implementation the build has (the
// portable one always, the x86-64 one where it applies) runs over the same
// table of operands, and each result is checked against a reference
// computed here limb by limb, so that both implementations are held to the
// same contract. The operands are shapes that stress carries and borrows:
// all ones, all zeros, single bits, words near 2^64, and random limbs, at
// lengths around the unrolled steps and the vector blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bigints/kernels/kernels.h"

namespace bigints::kernels {
namespace {

using Limbs = std::vector<Limb>;

// The operand shapes, as functions of their length in limbs.
Limbs shape(int kind, std::size_t n, std::mt19937_64& rng) {
  Limbs v(n);
  for (std::size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: v[i] = 0xFFFFFFFFu; break;
      case 1: v[i] = 0; break;
      case 2: v[i] = i == n / 2 ? 1u << (i % 32) : 0; break;
      case 3: v[i] = i % 2 == 0 ? 0xFFFFFFFFu : 0xFFFFFFFEu; break;
      case 4: v[i] = i + 1 == n ? 0x80000000u : 0; break;
      default: v[i] = static_cast<Limb>(rng()); break;
    }
  }
  return v;
}

constexpr int kShapes = 8;  // the last three random
const std::size_t kWordLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 17, 18, 31};
const std::size_t kLimbLengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 17};

// The table: every pair of shapes at every length.
template <typename F>
void forEachPair(const std::size_t* lengths, std::size_t count, std::size_t limbsPerUnit, F f) {
  std::mt19937_64 rng(0x6b65726e656c73ULL);
  for (std::size_t li = 0; li < count; ++li) {
    std::size_t n = lengths[li] * limbsPerUnit;
    for (int a = 0; a < kShapes; ++a) {
      for (int b = 0; b < kShapes; ++b) {
        Limbs x = shape(a, n, rng), y = shape(b, n, rng);
        f(x, y, lengths[li],
          "shapes " + std::to_string(a) + "/" + std::to_string(b) + ", n " +
              std::to_string(lengths[li]));
      }
    }
  }
}

// ----- references, one limb at a time -----------------------------------------

Limb refAdd(Limbs& z, const Limbs& x, const Limbs& y, Limb carry) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    uint64_t t = uint64_t{x[i]} + y[i] + carry;
    z[i] = static_cast<Limb>(t);
    carry = static_cast<Limb>(t >> 32);
  }
  return carry;
}

Limb refSub(Limbs& z, const Limbs& x, const Limbs& y, Limb borrow) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    uint64_t t = uint64_t{x[i]} - y[i] - borrow;
    z[i] = static_cast<Limb>(t);
    borrow = static_cast<Limb>(t >> 32) & 1;
  }
  return borrow;
}

// z += x·y for a one-word y, in limbs; returns the two limbs carried out.
uint64_t refAddMul(Limbs& z, const Limbs& x, uint64_t y) {
  Limbs ys = {static_cast<Limb>(y), static_cast<Limb>(y >> 32)};
  Limbs acc(z.size() + 2, 0);
  for (std::size_t i = 0; i < z.size(); ++i) acc[i] = z[i];
  for (std::size_t j = 0; j < 2; ++j) {
    uint64_t carry = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      uint64_t t = uint64_t{x[i]} * ys[j] + acc[i + j] + carry;
      acc[i + j] = static_cast<Limb>(t);
      carry = t >> 32;
    }
    for (std::size_t k = x.size() + j; carry != 0 && k < acc.size(); ++k) {
      uint64_t t = uint64_t{acc[k]} + carry;
      acc[k] = static_cast<Limb>(t);
      carry = t >> 32;
    }
  }
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = acc[i];
  return uint64_t{acc[z.size()]} | uint64_t{acc[z.size() + 1]} << 32;
}

// ----- the implementations under test ---------------------------------------

struct Implementation {
  const char* name;
  Word (*addWW)(Word, Word, Word&);
  Word (*subWW)(Word, Word, Word&);
  Word (*addVV)(Limb*, const Limb*, const Limb*, std::size_t, Word);
  Word (*subVV)(Limb*, const Limb*, const Limb*, std::size_t, Word);
  Word (*mulAddVWW)(Limb*, const Limb*, std::size_t, Word, Word);
  Word (*addMulVVW)(Limb*, const Limb*, std::size_t, Word);
  Word (*subMulVVW)(Limb*, const Limb*, std::size_t, Word);
  Word (*doubleAddSquaresVV)(Limb*, const Limb*, std::size_t);
  Limb (*shlLU)(Limb*, const Limb*, std::size_t, unsigned);
  Limb (*shrLU)(Limb*, const Limb*, std::size_t, unsigned);
  DoubleWord (*binaryGcdDD)(DoubleWord, DoubleWord);
  void (*mulFourWords)(Word*, const Word*, const Word*);
  void (*squareFourWords)(Word*, const Word*);
};

#define BIGINTS_IMPLEMENTATION(ns)                                                                \
  Implementation {                                                                                \
#ns, ns::addWW, ns::subWW, ns::addVV, ns::subVV, ns::mulAddVWW, ns::addMulVVW, ns::subMulVVW, \
        ns::doubleAddSquaresVV, ns::shlLU, ns::shrLU, ns::binaryGcdDD, ns::mulFourWords,          \
        ns::squareFourWords                                                                       \
  }

std::vector<Implementation> implementations() {
  std::vector<Implementation> all = {BIGINTS_IMPLEMENTATION(portable)};
#if BIGINTS_X86_64
  // The kernels chosen at run time, each variant on its own.
  Implementation mulq = BIGINTS_IMPLEMENTATION(x86_64);
  mulq.name = "x86_64_mulq";
  mulq.addMulVVW = x86_64::addMulVVWMulq;
  mulq.mulAddVWW = portable::mulAddVWW;
  mulq.doubleAddSquaresVV = portable::doubleAddSquaresVV;
  mulq.subMulVVW = x86_64::subMulVVWMulq;
  mulq.mulFourWords = x86_64::mulFourWordsMulq;
  mulq.squareFourWords = portable::squareFourWords;
  all.push_back(mulq);
  if (x86_64::hasMulxAdx()) {
    Implementation mulx = BIGINTS_IMPLEMENTATION(x86_64);
    mulx.name = "x86_64_mulx";
    mulx.addMulVVW = x86_64::addMulVVWMulx;
    mulx.mulAddVWW = x86_64::mulAddVWWMulx;
    mulx.doubleAddSquaresVV = x86_64::doubleAddSquaresVVMulx;
    mulx.subMulVVW = x86_64::subMulVVWMulx;
    mulx.mulFourWords = x86_64::mulFourWordsMulx;
    mulx.squareFourWords = x86_64::squareFourWordsMulx;
    all.push_back(mulx);
  }
#endif
  return all;
}

// Shown by GoogleTest in place of the parameter's bytes, so that a case's
// name is the same in every build.
void PrintTo(const Implementation& k, std::ostream* out) { *out << k.name; }

class Kernels : public testing::TestWithParam<Implementation> {};

TEST_P(Kernels, AddAndSubtractWordsWithCarry) {
  const Implementation& k = GetParam();
  const Word big = ~Word{0};
  struct Case {
    Word a, b, carry, sum, carryOut, difference, borrowOut;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0},         {0, 0, 1, 1, 0, big, 1},      {big, 1, 0, 0, 1, big - 1, 0},
      {big, big, 1, big, 1, big, 1}, {5, 7, 0, 12, 0, big - 1, 1}, {7, 5, 1, 13, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Word carry = c.carry, borrow = c.carry;
    EXPECT_EQ(k.addWW(c.a, c.b, carry), c.sum);
    EXPECT_EQ(carry, c.carryOut);
    EXPECT_EQ(k.subWW(c.a, c.b, borrow), c.difference);
    EXPECT_EQ(borrow, c.borrowOut);
  }
}

TEST_P(Kernels, AddVVAndSubVVMatchTheLimbReference) {
  const Implementation& k = GetParam();
  forEachPair(kWordLengths, std::size(kWordLengths), 2,
              [&](const Limbs& x, const Limbs& y, std::size_t n, const std::string& what) {
                for (Word carry : {Word{0}, Word{1}}) {
                  Limbs z(x.size()), want(x.size());
                  Limb wantCarry = refAdd(want, x, y, static_cast<Limb>(carry));
                  EXPECT_EQ(k.addVV(z.data(), x.data(), y.data(), n, carry), wantCarry) << what;
                  EXPECT_EQ(z, want) << what;
                  Limb wantBorrow = refSub(want, x, y, static_cast<Limb>(carry));
                  EXPECT_EQ(k.subVV(z.data(), x.data(), y.data(), n, carry), wantBorrow) << what;
                  EXPECT_EQ(z, want) << what;
                  // In place, the result over the first operand.
                  Limbs inPlace = x;
                  k.subVV(inPlace.data(), inPlace.data(), y.data(), n, carry);
                  EXPECT_EQ(inPlace, want) << what;
                }
              });
}

TEST_P(Kernels, MultiplyAccumulateRowsMatchTheLimbReference) {
  const Implementation& k = GetParam();
  const Word multipliers[] = {0, 1, 2, ~Word{0}, 0x8000000000000000u, 0x123456789abcdef1u};
  forEachPair(kWordLengths, std::size(kWordLengths), 2,
              [&](const Limbs& x, const Limbs& y, std::size_t n, const std::string& what) {
                for (Word m : multipliers) {
                  Limbs z = y, want = y;
                  uint64_t wantCarry = refAddMul(want, x, m);
                  EXPECT_EQ(k.addMulVVW(z.data(), x.data(), n, m), wantCarry) << what << " " << m;
                  EXPECT_EQ(z, want) << what << " " << m;

                  Limbs zero(x.size(), 0), product(x.size());
                  Limbs wantProduct = zero;
                  uint64_t top = refAddMul(wantProduct, x, m);
                  // x·m + r: r added in at the bottom.
                  Word r = n == 0 ? 0 : 0x0123456789abcdefu;
                  Limbs rLimbs(x.size(), 0);
                  if (n != 0) {
                    rLimbs[0] = static_cast<Limb>(r);
                    rLimbs[1] = static_cast<Limb>(r >> 32);
                  }
                  Limbs sum(x.size());
                  Limb c = refAdd(sum, wantProduct, rLimbs, 0);
                  top += c;
                  EXPECT_EQ(k.mulAddVWW(product.data(), x.data(), n, m, r), top) << what;
                  EXPECT_EQ(product, sum) << what;

                  // z - x·m, modulo 2^(64n): the word still to be taken from
                  // above is the top of x·m plus the borrow of the difference.
                  Limbs diff = y, wantDiff(x.size());
                  Limb borrow = refSub(wantDiff, y, wantProduct, 0);
                  uint64_t wantOwed = refAddMul(zero, x, m) + borrow;
                  EXPECT_EQ(k.subMulVVW(diff.data(), x.data(), n, m), wantOwed) << what;
                  EXPECT_EQ(diff, wantDiff) << what;
                }
              });
}

// The product of two four-word numbers against the schoolbook rows in limbs.
TEST_P(Kernels, FourWordProductMatchesTheLimbReference) {
  const Implementation& k = GetParam();
  const std::size_t fourWords[] = {4};
  forEachPair(fourWords, 1, 2,
              [&](const Limbs& x, const Limbs& y, std::size_t, const std::string& what) {
                Limbs want(16, 0);
                for (std::size_t i = 0; i < 8; ++i) {
                  uint64_t carry = 0;
                  for (std::size_t j = 0; j < 8; ++j) {
                    uint64_t t = uint64_t{x[i]} * y[j] + want[i + j] + carry;
                    want[i + j] = static_cast<Limb>(t);
                    carry = t >> 32;
                  }
                  want[i + 8] = static_cast<Limb>(carry);
                }
                Word a[4], b[4], z[8];
                for (std::size_t i = 0; i < 4; ++i) {
                  a[i] = detail::loadPair(x.data() + 2 * i);
                  b[i] = detail::loadPair(y.data() + 2 * i);
                }
                k.mulFourWords(z, a, b);
                Limbs got(16);
                for (std::size_t i = 0; i < 8; ++i) detail::storePair(got.data() + 2 * i, z[i]);
                EXPECT_EQ(got, want) << what;
              });
}

// The square of a four-word number against the four-word product of the
// portable twin, which the test above holds to the limb reference.
TEST_P(Kernels, FourWordSquareMatchesTheProduct) {
  const Implementation& k = GetParam();
  const std::size_t fourWords[] = {4};
  forEachPair(
      fourWords, 1, 2, [&](const Limbs& x, const Limbs&, std::size_t, const std::string& what) {
        Word a[4], want[8], got[8];
        for (std::size_t i = 0; i < 4; ++i) a[i] = detail::loadPair(x.data() + 2 * i);
        portable::mulFourWords(want, a, a);
        k.squareFourWords(got, a);
        EXPECT_EQ(std::vector<Word>(got, got + 8), std::vector<Word>(want, want + 8)) << what;
      });
}

// 2·z + the squares of x's words on the diagonal, against the reference
// sum z + z + x[i]·x[i]·2^(128i), carried out into two spare words.
TEST_P(Kernels, DoubledSumWithTheSquaresMatchesTheLimbReference) {
  const Implementation& k = GetParam();
  forEachPair(kWordLengths, std::size(kWordLengths), 2,
              [&](const Limbs& x, const Limbs& y, std::size_t n, const std::string& what) {
                Limbs z = y;
                z.insert(z.end(), x.begin(), x.end());  // 2n words: y's, then x's
                Limbs want(z.size() + 2, 0);
                for (std::size_t i = 0; i < z.size(); ++i) want[i] = z[i];
                Limbs doubled(want.size());
                refAdd(doubled, want, want, 0);
                want = doubled;
                for (std::size_t i = 0; i < n; ++i) {
                  // x[i]^2, four limbs, at word 2i.
                  const Limbs xi = {x[2 * i], x[2 * i + 1]};
                  Limbs row(2, 0), square(want.size(), 0);
                  uint64_t top = refAddMul(row, xi, detail::loadPair(x.data() + 2 * i));
                  square[4 * i] = row[0];
                  square[4 * i + 1] = row[1];
                  square[4 * i + 2] = static_cast<Limb>(top);
                  square[4 * i + 3] = static_cast<Limb>(top >> 32);
                  Limbs sum(want.size());
                  refAdd(sum, want, square, 0);
                  want = sum;
                }
                Word carry = k.doubleAddSquaresVV(z.data(), x.data(), n);
                EXPECT_EQ(carry, uint64_t{want[z.size()]} | uint64_t{want[z.size() + 1]} << 32)
                    << what;
                want.resize(z.size());
                EXPECT_EQ(z, want) << what;
              });
}

TEST_P(Kernels, LimbShiftsMatchTheLimbReference) {
  const Implementation& k = GetParam();
  forEachPair(kLimbLengths, std::size(kLimbLengths), 1,
              [&](const Limbs& x, const Limbs&, std::size_t n, const std::string& what) {
                for (unsigned s : {0u, 1u, 13u, 31u}) {
                  Limbs z(n), want(n);
                  Limb out = 0;
                  for (std::size_t i = 0; i < n; ++i) {
                    uint64_t t = (uint64_t{x[i]} << s) | out;
                    want[i] = static_cast<Limb>(t);
                    out = static_cast<Limb>(t >> 32);
                  }
                  EXPECT_EQ(k.shlLU(z.data(), x.data(), n, s), out) << what << " << " << s;
                  EXPECT_EQ(z, want) << what << " << " << s;

                  for (std::size_t i = 0; i < n; ++i) {
                    uint64_t above = i + 1 < n ? x[i + 1] : 0;
                    want[i] = static_cast<Limb>(((above << 32) | x[i]) >> s);
                  }
                  Limb lost = s == 0 ? 0 : x[0] & ((Limb{1} << s) - 1);
                  EXPECT_EQ(k.shrLU(z.data(), x.data(), n, s), lost) << what << " >> " << s;
                  EXPECT_EQ(z, want) << what << " >> " << s;
                }
              });
}

// The gcd of odd values below 2^127, against Euclid's algorithm on the
// same values: both loops (double words, words), the exchange either way,
// the rare difference with a zero low word, equal values.
TEST_P(Kernels, BinaryGcdOfOddDoubleWordsMatchesEuclid) {
  const Implementation& k = GetParam();
  auto euclid = [](DoubleWord a, DoubleWord b) {
    while (b != 0) {
      DoubleWord r = a;
      while (r >= b) {  // a mod b by halving, with no division
        DoubleWord s = b;
        while ((s << 1) > s && (s << 1) <= r) s <<= 1;
        r -= s;
      }
      a = b;
      b = r;
    }
    return a;
  };
  const DoubleWord top = (DoubleWord{1} << 127) - 1;
  const DoubleWord word = ~Word{0};
  std::vector<std::pair<DoubleWord, DoubleWord>> cases = {
      {1, 1},         {3, 9},         {word, word},
      {top, top},     {top, 1},       {1, top},
      {top, top - 2}, {word + 2, 1},  {(DoubleWord{3} << 64) + 1, (DoubleWord{1} << 64) + 1},
      {word * 3, 3},  {15, top - 14},
  };
  std::mt19937_64 rng(0x676364);
  for (int i = 0; i < 200; ++i) {
    int bits = 1 + i % 127;
    DoubleWord mask = bits == 127 ? top : (DoubleWord{1} << bits) - 1;
    DoubleWord common = (detail::joinWords(rng(), rng()) & ((DoubleWord{1} << 40) - 1)) | 1;
    DoubleWord a = ((detail::joinWords(rng(), rng()) & mask) | 1);
    DoubleWord b = ((detail::joinWords(rng(), rng()) & mask) | 1);
    cases.push_back({a, b});
    if (bits < 80) cases.push_back({a * common & top, b * common & top});
  }
  for (auto [a, b] : cases) {
    if ((a & 1) == 0 || (b & 1) == 0) continue;
    EXPECT_TRUE(k.binaryGcdDD(a, b) == euclid(a, b))
        << detail::highWord(a) << ":" << detail::lowWord(a) << ", " << detail::highWord(b) << ":"
        << detail::lowWord(b);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryImplementation, Kernels, testing::ValuesIn(implementations()),
                         [](const testing::TestParamInfo<Implementation>& test) {
                           return std::string(test.param.name);
                         });

// The kernels with one implementation, over the same kind of table.

TEST(SharedKernels, AddVWAndSubVWCarryUntilSpentAndCopyTheRest) {
  forEachPair(kWordLengths, std::size(kWordLengths), 2,
              [&](const Limbs& x, const Limbs&, std::size_t n, const std::string& what) {
                for (Word y : {Word{0}, Word{1}, ~Word{0}}) {
                  Limbs ys(x.size(), 0);
                  if (n != 0) {
                    ys[0] = static_cast<Limb>(y);
                    ys[1] = static_cast<Limb>(y >> 32);
                  }
                  Limbs z(x.size()), want(x.size());
                  Limb carry = refAdd(want, x, ys, 0);
                  EXPECT_EQ(addVW(z.data(), x.data(), n, n == 0 ? 0 : y), carry) << what;
                  EXPECT_EQ(z, want) << what;
                  Limb borrow = refSub(want, x, ys, 0);
                  EXPECT_EQ(subVW(z.data(), x.data(), n, n == 0 ? 0 : y), borrow) << what;
                  EXPECT_EQ(z, want) << what;
                }
              });
}

// A call whose carry is dropped still writes its result: the hardware
// implementations must not be discarded with the value they return.
TEST(SharedKernels, ACallWhoseCarryIsDroppedStillWritesItsResult) {
  const Limbs x = {5, 6, 7, 8, 9, 10, 11, 12}, y = {1, 2, 3, 4, 5, 6, 7, 8};
  Limbs sum(8), difference(8), row = y;
  addVV(sum.data(), x.data(), y.data(), 4, 0);
  subVV(difference.data(), x.data(), y.data(), 4, 0);
  addMulVVW(row.data(), x.data(), 4, 2);
  subMulVVW(row.data(), x.data(), 4, 2);
  EXPECT_EQ(sum, (Limbs{6, 8, 10, 12, 14, 16, 18, 20}));
  EXPECT_EQ(difference, (Limbs{4, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(row, y);
}

TEST(SharedKernels, LongShortSumsAndDifferencesMatchTheLimbReference) {
  forEachPair(kLimbLengths, std::size(kLimbLengths), 1,
              [&](const Limbs& x, const Limbs& y, std::size_t n, const std::string& what) {
                for (std::size_t m : {std::size_t{1}, n / 2 + 1, n}) {
                  Limbs yShort(x.size(), 0);
                  for (std::size_t i = 0; i < m; ++i) yShort[i] = y[i];
                  Limbs z(n), want(n);
                  Limb carry = refAdd(want, x, yShort, 0);
                  EXPECT_EQ(addLL(z.data(), x.data(), n, y.data(), m), carry) << what << " m " << m;
                  EXPECT_EQ(z, want) << what << " m " << m;
                  Limb borrow = refSub(want, x, yShort, 0);
                  EXPECT_EQ(subLL(z.data(), x.data(), n, y.data(), m), borrow)
                      << what << " m " << m;
                  EXPECT_EQ(z, want) << what << " m " << m;
                }
              });
}

TEST(SharedKernels, WordShiftsAndDivisionsInvertEachOther) {
  forEachPair(kWordLengths, std::size(kWordLengths), 2,
              [&](const Limbs& x, const Limbs&, std::size_t n, const std::string& what) {
                if (n == 0) return;
                for (unsigned s : {0u, 1u, 33u, 63u}) {
                  Limbs shifted(x.size()), back(x.size());
                  Word out = shlVU(shifted.data(), x.data(), n, s);
                  // Shifting back brings the bits shifted out in at the top.
                  shrVU(back.data(), shifted.data(), n, s);
                  Word top = loadPair(back.data() + 2 * (n - 1));
                  storePair(back.data() + 2 * (n - 1), top | (s == 0 ? 0 : out << (64 - s)));
                  EXPECT_EQ(back, x) << what << " s " << s;
                }
                // q·d + r = x for the one-word divisors.
                for (Word d : {Word{1}, Word{10}, ~Word{0}, Word{1000000000000000000u}}) {
                  Limbs q(x.size());
                  Word r = divWVW(q.data(), 0, x.data(), n, d);
                  EXPECT_LT(r, d);
                  Limbs check(x.size());
                  Word top = mulAddVWW(check.data(), q.data(), n, d, r);
                  EXPECT_EQ(top, 0u) << what << " d " << d;
                  EXPECT_EQ(check, x) << what << " d " << d;
                }
              });
}

TEST(SharedKernels, LimbKernelsMatchTheLimbReference) {
  forEachPair(kLimbLengths, std::size(kLimbLengths), 1,
              [&](const Limbs& x, const Limbs& y, std::size_t n, const std::string& what) {
                for (Limb k : {Limb{0}, Limb{1}, Limb{0xFFFFFFFFu}}) {
                  Limbs ks(n, 0);
                  ks[0] = k;
                  Limbs z(n), want(n);
                  EXPECT_EQ(addLW(z.data(), x.data(), n, k), refAdd(want, x, ks, 0)) << what;
                  EXPECT_EQ(z, want) << what;
                  EXPECT_EQ(subLW(z.data(), x.data(), n, k), refSub(want, x, ks, 0)) << what;
                  EXPECT_EQ(z, want) << what;
                }
                // Divisors across every normalising shift of the word division.
                for (Limb k : {Limb{1}, Limb{3}, Limb{10}, Limb{0x10001}, Limb{0x7FFFFFFF},
                               Limb{0x80000000u}, Limb{0xFFFFFFFFu}}) {
                  Limbs q(n), check(n);
                  Limb r = divLW(q.data(), x.data(), n, k);
                  EXPECT_LT(r, k);
                  EXPECT_EQ(mulAddLWW(check.data(), q.data(), n, k, r), 0u) << what;
                  EXPECT_EQ(check, x) << what;
                  EXPECT_EQ(divLW(nullptr, x.data(), n, k), r) << what << " (remainder alone)";
                }
                int64_t order = cmpLL(x.data(), y.data(), n);
                std::size_t i = n;
                while (i > 0 && x[i - 1] == y[i - 1]) --i;
                int64_t want = i == 0 ? 0 : int64_t{x[i - 1]} - int64_t{y[i - 1]};
                EXPECT_EQ(order, want) << what;
              });
}

// ----- Montgomery's reduction (kernels/montgomery.h) ---------------------------------

// The reduction by rows in base 2^32: the quotient q = -t/m mod 2^(64n) that
// makes the low half zero is the same in either base, so is t + q·m.
Limb refMontgomeryRedc(Limbs& t, const Limbs& m) {
  Limb inverse = 1;  // -1/m[0] mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2 - m[0] * inverse;
  inverse = ~inverse + 1;
  Limb top = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    Limb q = t[i] * inverse;
    uint64_t carry = 0;
    for (std::size_t j = 0; j < m.size(); ++j) {
      uint64_t s = uint64_t{q} * m[j] + t[i + j] + carry;
      t[i + j] = static_cast<Limb>(s);
      carry = s >> 32;
    }
    for (std::size_t j = i + m.size(); j < t.size() && carry != 0; ++j) {
      uint64_t s = uint64_t{t[j]} + carry;
      t[j] = static_cast<Limb>(s);
      carry = s >> 32;
    }
    top += static_cast<Limb>(carry);
  }
  return top;
}

// Both forms of the division by one limb, at every length across the chained form's threshold
// and every shape: q·d + r = x with r < d, the quotient written over the dividend itself, and
// the remainder alone (by the chained form for even divisors too). All-ones dividends by 2^32 - 1
// hold the chain's state at its bound.
TEST(SharedKernels, DivisionByOneLimbInBothFormsInvertsTheProduct) {
  using Form = Limb (*)(Limb*, const Limb*, std::size_t, Limb);
  const std::pair<const char*, Form> forms[] = {
      {"by reciprocal", divLWByReciprocal}, {"chained", divLWChained}, {"dispatched", divLW}};
  std::mt19937_64 rng(20);
  for (std::size_t n = 1; n <= 300; n += n < 48 ? 1 : 37) {
    for (int kind = 0; kind < kShapes; ++kind) {
      Limbs x = shape(kind, n, rng);
      for (Limb d :
           {Limb{1}, Limb{2}, Limb{3}, Limb{4}, Limb{7}, Limb{9}, Limb{10}, Limb{11}, Limb{16},
            Limb{17}, Limb{96}, Limb{0x10001}, Limb{0x7FFFFFFF}, Limb{0x80000000u},
            Limb{0x80000001u}, Limb{0xC0FFEE17u}, Limb{0xFFFFFFFEu}, Limb{0xFFFFFFFFu}}) {
        for (const auto& [name, divide] : forms) {
          bool quotients = divide != divLWChained || (d % 2 != 0 && d >= 9);
          bool remainders = divide != divLWChained || d >= 17;
          std::string what = std::string(name) + " n " + std::to_string(n) + " kind " +
                             std::to_string(kind) + " d " + std::to_string(d);
          Limbs q(n), check(n);
          Limb r = divLWByReciprocal(q.data(), x.data(), n, d);
          if (quotients) {
            r = divide(q.data(), x.data(), n, d);
            Limbs inPlace = x;
            EXPECT_EQ(divide(inPlace.data(), inPlace.data(), n, d), r) << what << " (in place)";
            EXPECT_EQ(inPlace, q) << what << " (in place)";
          }
          EXPECT_LT(r, d) << what;
          EXPECT_EQ(mulAddLWW(check.data(), q.data(), n, d, r), 0u) << what;
          EXPECT_EQ(check, x) << what;
          if (remainders) {
            EXPECT_EQ(divide(nullptr, x.data(), n, d), r) << what << " (remainder alone)";
          }
        }
      }
    }
  }
}

// The remainder by a divisor of two limbs against the hardware division word by word, at every
// length across the four-word steps and every shape: divisors at 2^32, the smallest, at 2^63 and
// 2^64 - 1, whose constants are largest, and between. All-ones dividends hold the three-word state
// at its bound.
TEST(SharedKernels, RemainderByWordMatchesTheWordDivision) {
  std::mt19937_64 rng(21);
  for (std::size_t n = 1; n <= 300; n += n < 48 ? 1 : 37) {
    for (int kind = 0; kind < kShapes; ++kind) {
      Limbs x = shape(kind, n, rng);
      for (Word d : {Word{1} << 32, (Word{1} << 32) + 1, Word{0x1234567890ABCDEFu},
                     Word{0x7FFFFFFFFFFFFFFFu}, Word{1} << 63, (Word{1} << 63) + 1,
                     Word{0xC0FFEE17C0FFEE17u}, ~Word{1}, ~Word{0}}) {
        Word want = 0;
        for (std::size_t i = (n + 1) / 2; i-- > 0;) {
          static_cast<void>(detail::divWW(want, detail::wordAt(x.data(), n, i), d, want));
        }
        EXPECT_EQ(modLimbsByWord(x.data(), n, d), want)
            << "n " << n << " kind " << kind << " d " << d;
      }
    }
  }
}

TEST(MontgomeryKernels, ReductionByRowsMatchesTheLimbReference) {
  using Redc = Word (*)(Limb*, const Limb*, std::size_t, Word);
  std::vector<std::pair<std::string, Redc>> all = {{"portable", portable::montgomeryRedcVVW}};
#if BIGINTS_X86_64
  if (x86_64::hasMulxAdx()) all.emplace_back("x86_64_mulx", x86_64::montgomeryRedcVVWMulx);
#endif
  for (const auto& [name, redc] : all) {
    forEachPair(kWordLengths + 1, std::size(kWordLengths) - 1, 2,
                [&, name = name, redc = redc](Limbs m, const Limbs& y, std::size_t n,
                                              const std::string& what) {
                  m[0] |= 1;
                  Limbs t = y;
                  t.insert(t.end(), m.rbegin(), m.rend());  // the high half: another shape
                  Limbs expected = t;
                  Limb bit = refMontgomeryRedc(expected, m);
                  Word inverse = 1;
                  Word m0 = loadPair(m.data());
                  for (int i = 0; i < 6; ++i) inverse *= 2 - m0 * inverse;
                  EXPECT_EQ(redc(t.data(), m.data(), n, ~inverse + 1), bit) << name << ", " << what;
                  auto half = static_cast<std::ptrdiff_t>(2 * n);
                  EXPECT_EQ(Limbs(t.begin() + half, t.end()),
                            Limbs(expected.begin() + half, expected.end()))
                      << name << ", " << what;
                });
  }
}

}  // namespace
}  // namespace bigints::kernels
