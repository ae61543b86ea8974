// The word kernel of Montgomery's reduction (REDC) by rows, in the
// vocabulary of kernels.h: t[0..2n) holds a double-length value, m[0..n)
// an odd modulus and inverse = -1/m mod 2^64. Row i multiplies m by q =
// t[i]·inverse mod 2^64, which makes word i zero, and adds it at word i;
// the row's carry word lands on word i + n, which no row has carried into
// yet, with a single carry bit running on from row to row. After n rows
// the low n words are zero and t[n..2n) plus the returned carry bit (0 or
// 1) is t/2^(64n); for t < m·2^(64n) that is below 2m.
//
// The portable twin runs the rows on the multiply-add kernel; the x86-64
// one, for processors with BMI2 and ADX, runs every row in one assembly
// block, so that a short modulus pays no call or set-up per row.
#ifndef BIGINTS_KERNELS_MONTGOMERY_H
#define BIGINTS_KERNELS_MONTGOMERY_H

#include <cstddef>

#include "bigints/detail/word.h"
#include "bigints/kernels/portable.h"
#include "bigints/kernels/x86_64.h"

namespace bigints::kernels {

namespace portable {

inline Word montgomeryRedcVVW(Limb* t, const Limb* m, std::size_t n, Word inverse) {
  Word carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word q = detail::loadPair(t + 2 * i) * inverse;
    Word top = addMulVVW(t + 2 * i, m, n, q);
    Limb* above = t + 2 * (i + n);
    detail::storePair(above, addWW(detail::loadPair(above), top, carry));
  }
  return carry;
}

}  // namespace portable

#if BIGINTS_X86_64
namespace x86_64 {

// Each row is addMulVVWMulx's loop (two carry chains, in the carry and the
// overflow flag, four words a step, entered part-way for a length that is
// not a multiple of four; the index counts up in rcx, which jrcxz tests
// without touching the flags), its end pointer into t moving up a word a
// row.
// The row's carry word and the running carry bit join word i + n with one
// add-with-carry: the bit is shifted out into the carry flag first.
inline Word montgomeryRedcVVWMulx(Limb* t, const Limb* m, std::size_t n, Word inverse) {
  if (n == 0) return 0;
  std::size_t skip = (4 - n % 4) % 4;
  auto start = -static_cast<std::ptrdiff_t>(n + skip);
  const Limb* mEnd = m + 2 * n;
  Limb* row = t;             // word i
  Limb* rowEnd = t + 2 * n;  // word i + n
  std::size_t rows = n;
  Word bit = 0, carry, high, low;
  std::ptrdiff_t index;
  // clang-format off
  __asm__ volatile(
      "1:\n\t"
      "movq (%[row]), %%rdx\n\t"
      "imulq %[inverse], %%rdx\n\t"
      "movq %[start], %[i]\n\t"
      "xorl %k[c], %k[c]\n\t"
      "xorl %k[high], %k[high]\n\t"
      "cmpq $1, %[skip]\n\t"
      "je 11f\n\t"
      "cmpq $2, %[skip]\n\t"
      "je 12f\n\t"
      "cmpq $3, %[skip]\n\t"
      "je 13f\n\t"
      "xorl %k[low], %k[low]\n\t"
      "jmp 20f\n"
      "11:\n\t"
      "xorl %k[low], %k[low]\n\t"
      "jmp 21f\n"
      "12:\n\t"
      "xorl %k[low], %k[low]\n\t"
      "jmp 22f\n"
      "13:\n\t"
      "xorl %k[low], %k[low]\n\t"
      "jmp 23f\n"
      ".p2align 4\n"
      "20:\n\t"
      "mulx (%[m],%[i],8), %[low], %[high]\n\t"
      "adcx %[c], %[low]\n\t"
      "adox (%[r],%[i],8), %[low]\n\t"
      "movq %[low], (%[r],%[i],8)\n"
      "21:\n\t"
      "mulx 8(%[m],%[i],8), %[low], %[c]\n\t"
      "adcx %[high], %[low]\n\t"
      "adox 8(%[r],%[i],8), %[low]\n\t"
      "movq %[low], 8(%[r],%[i],8)\n"
      "22:\n\t"
      "mulx 16(%[m],%[i],8), %[low], %[high]\n\t"
      "adcx %[c], %[low]\n\t"
      "adox 16(%[r],%[i],8), %[low]\n\t"
      "movq %[low], 16(%[r],%[i],8)\n"
      "23:\n\t"
      "mulx 24(%[m],%[i],8), %[low], %[c]\n\t"
      "adcx %[high], %[low]\n\t"
      "adox 24(%[r],%[i],8), %[low]\n\t"
      "movq %[low], 24(%[r],%[i],8)\n\t"
      "leaq 4(%[i]), %[i]\n\t"
      "jrcxz 30f\n\t"
      "jmp 20b\n"
      // The row's carry word: the two chains' last carries.
      "30:\n\t"
      "movl $0, %k[low]\n\t"
      "adcx %[low], %[c]\n\t"
      "adox %[low], %[c]\n\t"
      // Word i + n += carry word + carry bit.
      "shrq $1, %[bit]\n\t"
      "adcq %[c], (%[r])\n\t"
      "adcq $0, %[bit]\n\t"
      "leaq 8(%[row]), %[row]\n\t"
      "leaq 8(%[r]), %[r]\n\t"
      "decq %[rows]\n\t"
      "jnz 1b"
      : [bit] "+&r"(bit), [c] "=&r"(carry), [high] "=&r"(high), [low] "=&r"(low),
        [i] "=&c"(index), [row] "+&r"(row), [r] "+&r"(rowEnd), [rows] "+&r"(rows)
      : [m] "r"(mEnd), [inverse] "rm"(inverse), [start] "rm"(start), [skip] "rm"(skip)
      : "rdx", "cc", "memory");
  // clang-format on
  return bit;
}

inline Word montgomeryRedcVVW(Limb* t, const Limb* m, std::size_t n, Word inverse) {
  return kHasMulxAdx ? montgomeryRedcVVWMulx(t, m, n, inverse)
                     : portable::montgomeryRedcVVW(t, m, n, inverse);
}

}  // namespace x86_64
#endif

}  // namespace bigints::kernels

#endif  // BIGINTS_KERNELS_MONTGOMERY_H
