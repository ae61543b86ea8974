// Montgomery multiplication and the sliding-window power.
//
// A product of residues a·b (each below m < R) is formed in full, 2n words,
// by schoolbook rows of 64 x 64 -> 128-bit multiply-adds; a square forms
// each cross product once, doubles them and adds the squares of the words,
// about half the work. REDC then clears the low n words one at a time: the
// word t[i]·(-1/m) mod 2^64 times m, added at word i, makes word i zero.
// Each row's carry word lands on word i + n, which no row has carried
// into yet, with a single carry bit running on from row to row, so no row
// runs a carry up the array. The sum t/R is below 2m, and one conditional
// subtraction reduces it.
//
// The power scans the exponent from the top: zero bits square, and a run of
// up to k bits that ends in a one (a window) costs its squarings and one
// product with a precomputed odd power g, g^3, ..., g^(2^k - 1). The window
// size grows with the exponent so that the table's cost stays a small part
// of the whole.
#include "bigints/magnitude/montgomery.h"

#include <algorithm>
#include <cstring>

#if BIGINTS_X86_64
#include <cpuid.h>
#endif

namespace bigints::magnitude {

namespace {

using detail::DoubleWord;

// r[0..n) += a[0..n)·b; returns the carry word.
inline Word multiplyAddPortable(Word* r, const Word* a, std::size_t n, Word b) {
  Word carry = 0;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    DoubleWord t0 = DoubleWord{a[i]} * b + r[i] + carry;
    r[i] = static_cast<Word>(t0);
    DoubleWord t1 = DoubleWord{a[i + 1]} * b + r[i + 1] + static_cast<Word>(t0 >> 64);
    r[i + 1] = static_cast<Word>(t1);
    carry = static_cast<Word>(t1 >> 64);
  }
  if (i < n) {
    DoubleWord t = DoubleWord{a[i]} * b + r[i] + carry;
    r[i] = static_cast<Word>(t);
    carry = static_cast<Word>(t >> 64);
  }
  return carry;
}

#if BIGINTS_X86_64
// The same on processors with BMI2 and ADX: mulx forms each product without
// touching the flags, and two independent carry chains run at once, one in
// the carry flag (adcx: the high word of the previous product) and one in
// the overflow flag (adox: the word of r). The loop steps with lea and
// tests with jrcxz, which leave both flags alone. Four words a step; the
// words beyond a multiple of four are taken first, on their own.
[[gnu::target("bmi2,adx")]] inline Word multiplyAddAdx(Word* r, const Word* a, std::size_t n,
                                                       Word b) {
  Word carry = 0;
  for (std::size_t i = 0; i < n % 4; ++i) {
    DoubleWord t = DoubleWord{a[i]} * b + r[i] + carry;
    r[i] = static_cast<Word>(t);
    carry = static_cast<Word>(t >> 64);
  }
  a += n % 4;
  r += n % 4;
  std::size_t blocks = n / 4;
  Word low, high;
  // clang-format off
  __asm__ volatile(
      "xor %k[low], %k[low]\n\t"  // clears CF and OF
      "1:\n\t"
      "jrcxz 2f\n\t"
      "mulx (%[a]), %[low], %[high]\n\t"
      "adcx %[carry], %[low]\n\t"
      "adox (%[r]), %[low]\n\t"
      "mov %[low], (%[r])\n\t"
      "mulx 8(%[a]), %[low], %[carry]\n\t"
      "adcx %[high], %[low]\n\t"
      "adox 8(%[r]), %[low]\n\t"
      "mov %[low], 8(%[r])\n\t"
      "mulx 16(%[a]), %[low], %[high]\n\t"
      "adcx %[carry], %[low]\n\t"
      "adox 16(%[r]), %[low]\n\t"
      "mov %[low], 16(%[r])\n\t"
      "mulx 24(%[a]), %[low], %[carry]\n\t"
      "adcx %[high], %[low]\n\t"
      "adox 24(%[r]), %[low]\n\t"
      "mov %[low], 24(%[r])\n\t"
      "lea 32(%[a]), %[a]\n\t"
      "lea 32(%[r]), %[r]\n\t"
      "lea -1(%[blocks]), %[blocks]\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "mov $0, %k[low]\n\t"
      "adcx %[low], %[carry]\n\t"
      "adox %[low], %[carry]"
      : [r] "+r"(r), [a] "+r"(a), [blocks] "+c"(blocks), [carry] "+r"(carry), [low] "=&r"(low),
        [high] "=&r"(high)
      : "d"(b)
      : "cc", "memory");
  // clang-format on
  return carry;
}

// CPUID leaf 7: BMI2 is bit 8 of EBX, ADX bit 19.
bool hasMultiplyAddCarryExtensions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx & (1u << 8)) != 0 && (ebx & (1u << 19)) != 0;
}
#endif

// The kernel this processor runs best, chosen once.
template <bool kAdx>
inline Word multiplyAdd(Word* r, const Word* a, std::size_t n, Word b) {
#if BIGINTS_X86_64
  if constexpr (kAdx) return multiplyAddAdx(r, a, n, b);
#endif
  return multiplyAddPortable(r, a, n, b);
}

// r[0..n) = a[0..n)·b; returns the carry word.
inline Word multiplyWord(Word* r, const Word* a, std::size_t n, Word b) {
  Word carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    DoubleWord t = DoubleWord{a[i]} * b + carry;
    r[i] = static_cast<Word>(t);
    carry = static_cast<Word>(t >> 64);
  }
  return carry;
}

// r[0..n) = a + b; returns the carry.
inline Word addWords(Word* r, const Word* a, const Word* b, std::size_t n) {
  Word carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    DoubleWord t = DoubleWord{a[i]} + b[i] + carry;
    r[i] = static_cast<Word>(t);
    carry = static_cast<Word>(t >> 64);
  }
  return carry;
}

// r[0..n) = a - b; returns the borrow.
inline Word subtractWords(Word* r, const Word* a, const Word* b, std::size_t n) {
  Word borrow = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word d = a[i] - b[i];
    Word next = (a[i] < b[i]) | (d < borrow);
    r[i] = d - borrow;
    borrow = next;
  }
  return borrow;
}

// a >= b, for n words each.
inline bool atLeast(const Word* a, const Word* b, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return true;
}

// t[0..2n) = a·b.
template <bool kAdx>
void multiplyFull(Word* t, const Word* a, const Word* b, std::size_t n) {
  t[n] = multiplyWord(t, a, n, b[0]);
  for (std::size_t j = 1; j < n; ++j) t[n + j] = multiplyAdd<kAdx>(t + j, a, n, b[j]);
}

// t[0..2n) = a².
template <bool kAdx>
void squareFull(Word* t, const Word* a, std::size_t n) {
  // The cross products a[i]·a[j], i < j, each once.
  t[0] = 0;
  t[2 * n - 1] = 0;
  if (n > 1) {
    t[n] = multiplyWord(t + 1, a + 1, n - 1, a[0]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      t[n + i] = multiplyAdd<kAdx>(t + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    }
  }
  // Twice them, plus the squares a[i]² on the diagonal.
  Word shifted = 0;
  Word carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word lo = t[2 * i], hi = t[2 * i + 1];
    Word twiceLo = (lo << 1) | shifted;
    Word twiceHi = (hi << 1) | (lo >> 63);
    shifted = hi >> 63;
    DoubleWord sq = DoubleWord{a[i]} * a[i];
    DoubleWord s = DoubleWord{twiceLo} + static_cast<Word>(sq) + carry;
    t[2 * i] = static_cast<Word>(s);
    s = DoubleWord{twiceHi} + static_cast<Word>(sq >> 64) + static_cast<Word>(s >> 64);
    t[2 * i + 1] = static_cast<Word>(s);
    carry = static_cast<Word>(s >> 64);
  }
}

// -1/m mod 2^64 for odd m, by Newton's iteration: each step doubles the
// number of correct low bits, from the 3 that m itself gives (m·m = 1 mod 8).
Word negatedInverse(Word m) {
  Word x = m;
  for (int i = 0; i < 5; ++i) x *= 2 - m * x;
  return ~x + 1;
}

}  // namespace

void toWords(Word* w, const BigInt& a, std::size_t n) {
  std::fill_n(w, n, Word{0});
  const uint32_t* limbs = a.limbs.data();
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    if (limbs[i] != 0) w[i / 2] |= Word{limbs[i]} << (32 * (i % 2));
  }
}

BigInt fromWords(const Word* w, std::size_t n) {
  BigInt result;
  result.limbs.resizeForOverwrite(2 * n);
  uint32_t* limbs = result.limbs.data();
  for (std::size_t i = 0; i < n; ++i) {
    limbs[2 * i] = static_cast<uint32_t>(w[i]);
    limbs[2 * i + 1] = static_cast<uint32_t>(w[i] >> 32);
  }
  normalize(result);
  return result;
}

Modulus::Modulus(const BigInt& m) : n_((m.limbs.size() + 1) / 2), m_(n_), product_(2 * n_) {
#if BIGINTS_X86_64
  static const bool adx = hasMultiplyAddCarryExtensions();
  adx_ = adx;
#endif
  toWords(m_.data(), m, n_);
  while (n_ > 1 && m_[n_ - 1] == 0) --n_;
  inverse_ = negatedInverse(m_[0]);
  BigInt modulus = abs(m);
  rSquared_.resize(n_);
  unit_.resize(n_);
  toWords(rSquared_.data(),
          bigints::mod(shl(one, int64_t{128} * static_cast<int64_t>(n_)), modulus), n_);
  toWords(unit_.data(), bigints::mod(shl(one, int64_t{64} * static_cast<int64_t>(n_)), modulus),
          n_);
}

namespace {

// r := t/R mod m for the 2n words of t, t < m·R; t is overwritten.
template <bool kAdx>
void reduce(Word* r, Word* t, const Word* m, std::size_t n, Word inverse) {
  Word carry = 0;  // out of word i + n - 1, into word i + n
  for (std::size_t i = 0; i < n; ++i) {
    Word q = t[i] * inverse;  // makes word i zero
    DoubleWord top = DoubleWord{t[i + n]} + multiplyAdd<kAdx>(t + i, m, n, q) + carry;
    t[i + n] = static_cast<Word>(top);
    carry = static_cast<Word>(top >> 64);
  }
  if (carry != 0 || atLeast(t + n, m, n)) {
    subtractWords(r, t + n, m, n);
  } else {
    std::copy_n(t + n, n, r);
  }
}

}  // namespace

void Modulus::reduce(Word* r, Word* t) const {
  if (adx_) {
    magnitude::reduce<true>(r, t, m_.data(), n_, inverse_);
  } else {
    magnitude::reduce<false>(r, t, m_.data(), n_, inverse_);
  }
}

void Modulus::multiply(Word* r, const Word* a, const Word* b) {
  if (adx_) {
    multiplyFull<true>(product_.data(), a, b, n_);
  } else {
    multiplyFull<false>(product_.data(), a, b, n_);
  }
  reduce(r, product_.data());
}

void Modulus::square(Word* r, const Word* a) {
  if (adx_) {
    squareFull<true>(product_.data(), a, n_);
  } else {
    squareFull<false>(product_.data(), a, n_);
  }
  reduce(r, product_.data());
}

void Modulus::add(Word* r, const Word* a, const Word* b) const {
  Word carry = addWords(r, a, b, n_);
  if (carry != 0 || atLeast(r, m_.data(), n_)) subtractWords(r, r, m_.data(), n_);
}

void Modulus::subtract(Word* r, const Word* a, const Word* b) const {
  if (subtractWords(r, a, b, n_) != 0) addWords(r, r, m_.data(), n_);
}

void Modulus::toResidue(Word* r, const BigInt& a) {
  std::vector<Word> value(n_);
  toWords(value.data(), a, n_);
  multiply(r, value.data(), rSquared_.data());
}

BigInt Modulus::fromResidue(const Word* a) {
  Word* t = product_.data();
  std::copy_n(a, n_, t);
  std::fill_n(t + n_, n_, Word{0});
  std::vector<Word> r(n_);
  reduce(r.data(), t);
  return fromWords(r.data(), n_);
}

namespace {

// The window size for an exponent of the given bit length.
int windowBits(int64_t bits) {
  constexpr int64_t kLimits[] = {8, 24, 80, 240, 672, 1792};
  int k = 1;
  for (int64_t limit : kLimits) {
    if (bits > limit) ++k;
  }
  return k;
}

bool bitOf(const BigInt& e, int64_t i) { return ((e.limbs.data()[i / 32] >> (i % 32)) & 1) != 0; }

}  // namespace

BigInt power(const BigInt& base, const BigInt& exponent, Modulus& m) {
  std::size_t n = m.words();
  std::size_t top = exponent.limbs.size();
  while (top > 0 && exponent.limbs.data()[top - 1] == 0) --top;
  int64_t bits = 32 * static_cast<int64_t>(top) - std::countl_zero(exponent.limbs.data()[top - 1]);
  int k = windowBits(bits);
  // table[j] = g^(2j + 1), residues of n words each.
  std::size_t entries = std::size_t{1} << (k - 1);
  std::vector<Word> table(entries * n);
  std::vector<Word> acc(n);
  m.toResidue(table.data(), base);
  if (entries > 1) {
    m.square(acc.data(), table.data());
    for (std::size_t j = 1; j < entries; ++j) {
      m.multiply(table.data() + j * n, table.data() + (j - 1) * n, acc.data());
    }
  }
  bool started = false;
  for (int64_t i = bits - 1; i >= 0;) {
    if (!bitOf(exponent, i)) {
      m.square(acc.data(), acc.data());
      --i;
      continue;
    }
    int64_t low = std::max<int64_t>(i - k + 1, 0);
    while (!bitOf(exponent, low)) ++low;
    std::size_t window = 0;
    for (int64_t j = i; j >= low; --j) window = (window << 1) | (bitOf(exponent, j) ? 1 : 0);
    const Word* entry = table.data() + (window / 2) * n;
    if (started) {
      for (int64_t j = i; j >= low; --j) m.square(acc.data(), acc.data());
      m.multiply(acc.data(), acc.data(), entry);
    } else {
      std::copy_n(entry, n, acc.data());
      started = true;
    }
    i = low - 1;
  }
  return m.fromResidue(acc.data());
}

}  // namespace bigints::magnitude
