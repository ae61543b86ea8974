// The word kernels for x86-64, where the hardware does better than the
// compiler's rendering of the portable C++: the carry chains of the long
// additions and subtractions, the multiply-accumulate rows and the vector
// shifts. Same contracts as the portable twins (kernels.h); the kernel test
// runs both over the same tables. SSE2 is part of every x86-64 processor.
#ifndef BIGINTS_KERNELS_X86_64_H
#define BIGINTS_KERNELS_X86_64_H

#include "bigints/detail/word.h"
#include "bigints/kernels/portable.h"

#if BIGINTS_X86_64
#include <cpuid.h>
#include <immintrin.h>

namespace bigints::kernels::x86_64 {

using detail::DoubleWord;
using detail::Limb;
using detail::loadPair;
using detail::storePair;
using detail::Word;

// The carry lives in the flag, one add-with-carry per word.
inline Word addWW(Word a, Word b, Word& carry) {
  unsigned long long sum;
  carry = _addcarry_u64(static_cast<unsigned char>(carry), a, b, &sum);
  return sum;
}

inline Word subWW(Word a, Word b, Word& borrow) {
  unsigned long long difference;
  borrow = _subborrow_u64(static_cast<unsigned char>(borrow), a, b, &difference);
  return difference;
}

// Every assembly statement that writes memory is volatile, so that the
// compiler keeps it even where the caller drops the carry it returns.
//
// The carry chains, in words. The intrinsics above leave the compiler to
// move the carry between the flag and a register at every word, which costs
// several times the add itself; here the carry stays in the flag from the
// first word to the last: the pointer steps (lea), the count (dec) and the
// loop tests (jrcxz, jnz) all leave it alone. The words left over from a
// multiple of four go first, one at a time, then four per step.
// clang-format off
#define BIGINTS_CARRY_CHAIN(op)      \
  "bt $0, %[c]\n\t"                  \
  "jrcxz 2f\n"                       \
  "1:\n\t"                           \
  "movq (%[x]), %[a]\n\t"            \
  op " (%[y]), %[a]\n\t"             \
  "movq %[a], (%[r])\n\t"            \
  "leaq 8(%[x]), %[x]\n\t"           \
  "leaq 8(%[y]), %[y]\n\t"           \
  "leaq 8(%[r]), %[r]\n\t"           \
  "decq %%rcx\n\t"                   \
  "jnz 1b\n"                         \
  "2:\n\t"                           \
  "movq %[blocks], %%rcx\n\t"        \
  "jrcxz 4f\n"                       \
  "3:\n\t"                           \
  "movq (%[x]), %[a]\n\t"            \
  "movq 8(%[x]), %[b]\n\t"           \
  op " (%[y]), %[a]\n\t"             \
  op " 8(%[y]), %[b]\n\t"            \
  "movq %[a], (%[r])\n\t"            \
  "movq %[b], 8(%[r])\n\t"           \
  "movq 16(%[x]), %[a]\n\t"          \
  "movq 24(%[x]), %[b]\n\t"          \
  op " 16(%[y]), %[a]\n\t"           \
  op " 24(%[y]), %[b]\n\t"           \
  "movq %[a], 16(%[r])\n\t"          \
  "movq %[b], 24(%[r])\n\t"          \
  "leaq 32(%[x]), %[x]\n\t"          \
  "leaq 32(%[y]), %[y]\n\t"          \
  "leaq 32(%[r]), %[r]\n\t"          \
  "decq %%rcx\n\t"                   \
  "jnz 3b\n"                         \
  "4:\n\t"                           \
  "movl $0, %k[c]\n\t"               \
  "adcl $0, %k[c]"
// clang-format on

inline Word addVV(Limb* z, const Limb* x, const Limb* y, std::size_t n, Word carry) {
  std::size_t count = n % 4;
  Word a, b;
  __asm__ volatile(BIGINTS_CARRY_CHAIN("adcq")
                   : [c] "+r"(carry), [x] "+r"(x), [y] "+r"(y), [r] "+r"(z),
                     "+c"(count), [a] "=&r"(a), [b] "=&r"(b)
                   : [blocks] "r"(n / 4)
                   : "cc", "memory");
  return carry;
}

inline Word subVV(Limb* z, const Limb* x, const Limb* y, std::size_t n, Word borrow) {
  std::size_t count = n % 4;
  Word a, b;
  __asm__ volatile(BIGINTS_CARRY_CHAIN("sbbq")
                   : [c] "+r"(borrow), [x] "+r"(x), [y] "+r"(y), [r] "+r"(z),
                     "+c"(count), [a] "=&r"(a), [b] "=&r"(b)
                   : [blocks] "r"(n / 4)
                   : "cc", "memory");
  return borrow;
}

#undef BIGINTS_CARRY_CHAIN

// With mulq, for any x86-64 processor. Two words a step: both products first, each added to its
// result word, and then the carry of the step before runs through the two sums with one add and two
// adds-with-carry, so the chain from carry to carry is three instructions for two words. An odd
// first word goes alone. The index counts up from -n to 0, so the loop needs no separate compare.
inline Word addMulVVWMulq(Limb* z, const Limb* x, std::size_t n, Word y) {
  if (n == 0) return 0;
  Word carry = 0, low, high;
  auto i = -static_cast<std::ptrdiff_t>(n);
  const Limb* xEnd = x + 2 * n;
  Limb* zEnd = z + 2 * n;
  __asm__ volatile(
      "testq $1, %[i]\n\t"
      "jz 2f\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "addq (%[r],%[i],8), %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %%rax, (%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "incq %[i]\n\t"
      "jz 3f\n"
      "2:\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "movq %%rax, %[low]\n\t"
      "movq %%rdx, %[high]\n\t"
      "movq 8(%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "addq (%[r],%[i],8), %[low]\n\t"
      "adcq $0, %[high]\n\t"
      "addq 8(%[r],%[i],8), %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      "addq %[c], %[low]\n\t"
      "adcq %[high], %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %[low], (%[r],%[i],8)\n\t"
      "movq %%rax, 8(%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "addq $2, %[i]\n\t"
      "jnz 2b\n"
      "3:"
      : [c] "+&r"(carry), [i] "+&r"(i), [low] "=&r"(low), [high] "=&r"(high)
      : [x] "r"(xEnd), [r] "r"(zEnd), [y] "r"(y)
      : "rax", "rdx", "cc", "memory");
  return carry;
}

// The entry of the mulx kernels' four-word step, whose slots are the labels
// 20 to 23: it jumps to slot %[skip] (0 to 3), so that a length that is not
// a multiple of four leaves a whole number of steps, and each entry clears
// both the carry and the overflow flag with its xor of %[low].
// clang-format off
#define BIGINTS_ENTER_STEP_PART_WAY \
  "cmpq $1, %[skip]\n\t"            \
  "je 11f\n\t"                      \
  "cmpq $2, %[skip]\n\t"            \
  "je 12f\n\t"                      \
  "cmpq $3, %[skip]\n\t"            \
  "je 13f\n\t"                      \
  "xorl %k[low], %k[low]\n\t"       \
  "jmp 20f\n"                       \
  "11:\n\t"                         \
  "xorl %k[low], %k[low]\n\t"       \
  "jmp 21f\n"                       \
  "12:\n\t"                         \
  "xorl %k[low], %k[low]\n\t"       \
  "jmp 22f\n"                       \
  "13:\n\t"                         \
  "xorl %k[low], %k[low]\n\t"       \
  "jmp 23f\n"                       \
  ".p2align 4\n"
// clang-format on

// With mulx, adcx and adox (BMI2 and ADX), where the processor has them:
// mulx forms each product without touching the flags, so two carry chains
// run side by side, one in the carry flag (adcx: the high word of the
// product before) and one in the overflow flag (adox: the word of z). Four
// words a step; the index counts up from below zero with lea and the loop
// tests it with jrcxz, which leave both flags alone. A length that is not a
// multiple of four enters the first step part-way, at the slot that leaves
// a whole number of steps; each entry clears both flags with its xor.
inline Word addMulVVWMulx(Limb* z, const Limb* x, std::size_t n, Word y) {
  if (n == 0) return 0;
  std::size_t skip = (4 - n % 4) % 4;
  auto i = -static_cast<std::ptrdiff_t>(n + skip);
  const Limb* xEnd = x + 2 * n;
  Limb* zEnd = z + 2 * n;
  Word carry = 0, high = 0, low;
  // clang-format off
  __asm__ volatile(
      BIGINTS_ENTER_STEP_PART_WAY
      "20:\n\t"
      "mulx (%[x],%%rcx,8), %[low], %[high]\n\t"
      "adcx %[c], %[low]\n\t"
      "adox (%[r],%%rcx,8), %[low]\n\t"
      "movq %[low], (%[r],%%rcx,8)\n"
      "21:\n\t"
      "mulx 8(%[x],%%rcx,8), %[low], %[c]\n\t"
      "adcx %[high], %[low]\n\t"
      "adox 8(%[r],%%rcx,8), %[low]\n\t"
      "movq %[low], 8(%[r],%%rcx,8)\n"
      "22:\n\t"
      "mulx 16(%[x],%%rcx,8), %[low], %[high]\n\t"
      "adcx %[c], %[low]\n\t"
      "adox 16(%[r],%%rcx,8), %[low]\n\t"
      "movq %[low], 16(%[r],%%rcx,8)\n"
      "23:\n\t"
      "mulx 24(%[x],%%rcx,8), %[low], %[c]\n\t"
      "adcx %[high], %[low]\n\t"
      "adox 24(%[r],%%rcx,8), %[low]\n\t"
      "movq %[low], 24(%[r],%%rcx,8)\n\t"
      "leaq 4(%%rcx), %%rcx\n\t"
      "jrcxz 30f\n\t"
      "jmp 20b\n"
      "30:\n\t"
      "movl $0, %k[low]\n\t"
      "adcx %[low], %[c]\n\t"
      "adox %[low], %[c]"
      : [c] "+&r"(carry), [high] "+&r"(high), [low] "=&r"(low), "+c"(i)
      : [x] "r"(xEnd), [r] "r"(zEnd), "d"(y), [skip] "r"(skip)
      : "cc", "memory");
  // clang-format on
  return carry;
}

// x·y + r with mulx: one carry chain, in the carry flag (adcx: the high
// word of the product before), entered part-way as addMulVVWMulx's.
inline Word mulAddVWWMulx(Limb* z, const Limb* x, std::size_t n, Word y, Word r) {
  if (n == 0) return r;
  std::size_t skip = (4 - n % 4) % 4;
  auto i = -static_cast<std::ptrdiff_t>(n + skip);
  const Limb* xEnd = x + 2 * n;
  Limb* zEnd = z + 2 * n;
  Word carry = r, high = r, low;
  // clang-format off
  __asm__ volatile(
      BIGINTS_ENTER_STEP_PART_WAY
      "20:\n\t"
      "mulx (%[x],%%rcx,8), %[low], %[high]\n\t"
      "adcx %[c], %[low]\n\t"
      "movq %[low], (%[r],%%rcx,8)\n"
      "21:\n\t"
      "mulx 8(%[x],%%rcx,8), %[low], %[c]\n\t"
      "adcx %[high], %[low]\n\t"
      "movq %[low], 8(%[r],%%rcx,8)\n"
      "22:\n\t"
      "mulx 16(%[x],%%rcx,8), %[low], %[high]\n\t"
      "adcx %[c], %[low]\n\t"
      "movq %[low], 16(%[r],%%rcx,8)\n"
      "23:\n\t"
      "mulx 24(%[x],%%rcx,8), %[low], %[c]\n\t"
      "adcx %[high], %[low]\n\t"
      "movq %[low], 24(%[r],%%rcx,8)\n\t"
      "leaq 4(%%rcx), %%rcx\n\t"
      "jrcxz 30f\n\t"
      "jmp 20b\n"
      "30:\n\t"
      "movl $0, %k[low]\n\t"
      "adcx %[low], %[c]"
      : [c] "+&r"(carry), [high] "+&r"(high), [low] "=&r"(low), "+c"(i)
      : [x] "r"(xEnd), [r] "r"(zEnd), "d"(y), [skip] "r"(skip)
      : "cc", "memory");
  // clang-format on
  return carry;
}

// The diagonal of a square with mulx: the doubling runs as one carry chain
// (adcx of each word to itself shifts in the top bit of the word below) and
// the squares come in on the other (adox), a word pair per step.
inline Word doubleAddSquaresVVMulx(Limb* z, const Limb* x, std::size_t n) {
  Word low, high, a, b, carry = 0;
  Word y;
  // clang-format off
  __asm__ volatile(
      "xorl %k[low], %k[low]\n\t"  // clears CF and OF
      ".p2align 4\n"
      "1:\n\t"
      "jrcxz 2f\n\t"
      "movq (%[x]), %[y]\n\t"
      "mulx %[y], %[low], %[high]\n\t"
      "movq (%[r]), %[a]\n\t"
      "movq 8(%[r]), %[b]\n\t"
      "adcx %[a], %[a]\n\t"
      "adcx %[b], %[b]\n\t"
      "adox %[low], %[a]\n\t"
      "adox %[high], %[b]\n\t"
      "movq %[a], (%[r])\n\t"
      "movq %[b], 8(%[r])\n\t"
      "leaq 8(%[x]), %[x]\n\t"
      "leaq 16(%[r]), %[r]\n\t"
      "leaq -1(%%rcx), %%rcx\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "adcx %%rcx, %[c]\n\t"
      "adox %%rcx, %[c]"
      : [c] "+&r"(carry), [low] "=&r"(low), [high] "=&r"(high), [a] "=&r"(a), [b] "=&r"(b),
        [y] "=&d"(y), [x] "+&r"(x), [r] "+&r"(z), "+c"(n)
      :
      : "cc", "memory");
  // clang-format on
  return carry;
}

#undef BIGINTS_ENTER_STEP_PART_WAY

// Whether the processor has BMI2 and ADX (CPUID leaf 7, EBX bits 8 and 19),
// read once at start-up. Until then it reads false, which picks the mulq
// kernels, right on every processor.
inline bool hasMulxAdx() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx & (1u << 8)) != 0 && (ebx & (1u << 19)) != 0;
}
inline const bool kHasMulxAdx = hasMulxAdx();

inline Word addMulVVW(Limb* z, const Limb* x, std::size_t n, Word y) {
  return kHasMulxAdx ? addMulVVWMulx(z, x, n, y) : addMulVVWMulq(z, x, n, y);
}

inline Word mulAddVWW(Limb* z, const Limb* x, std::size_t n, Word y, Word r) {
  return kHasMulxAdx ? mulAddVWWMulx(z, x, n, y, r) : portable::mulAddVWW(z, x, n, y, r);
}

inline Word doubleAddSquaresVV(Limb* z, const Limb* x, std::size_t n) {
  return kHasMulxAdx ? doubleAddSquaresVVMulx(z, x, n) : portable::doubleAddSquaresVV(z, x, n);
}

// The low product word leaves z[i] first, off the carry chain, its borrow
// going into the high word; only the subtraction of the carry and its
// borrow wait for the previous word, two dependent steps per word.
inline Word subMulVVWMulq(Limb* z, const Limb* x, std::size_t n, Word y) {
  Word carry = 0;
  if (n == 0) return 0;
  Word t, u;
  auto i = -static_cast<std::ptrdiff_t>(n);
  const Limb* xEnd = x + 2 * n;
  Limb* zEnd = z + 2 * n;
  __asm__ volatile(
      "testq $1, %[i]\n\t"
      "jz 2f\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "movq (%[r],%[i],8), %[t]\n\t"
      "subq %%rax, %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %[t], (%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "incq %[i]\n\t"
      "jz 3f\n\t"
      "2:\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "movq (%[r],%[i],8), %[t]\n\t"
      "subq %%rax, %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "movq 8(%[x],%[i],8), %%rax\n\t"
      "movq %%rdx, %[u]\n\t"
      "mulq %[y]\n\t"
      "subq %[c], %[t]\n\t"
      "adcq $0, %[u]\n\t"
      "movq %[t], (%[r],%[i],8)\n\t"
      "movq 8(%[r],%[i],8), %[t]\n\t"
      "subq %%rax, %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "subq %[u], %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %[t], 8(%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "addq $2, %[i]\n\t"
      "jnz 2b\n\t"
      "3:"
      : [c] "+&r"(carry), [i] "+&r"(i), [t] "=&r"(t), [u] "=&r"(u)
      : [x] "r"(xEnd), [r] "r"(zEnd), [y] "r"(y)
      : "rax", "rdx", "cc", "memory");
  return carry;
}

// ----- The multiply-subtract row of the long division -------------------------
// With mulx, as addMulVVWMulx, four words a step and entered part-way: z -
// p for the row p = x·y is z + ~p + 1. The product words run on the carry
// flag (adcx of the high word before), each is complemented (not leaves the
// flags alone) and added to its word of z on the overflow flag (adox),
// which starts at 1 for the + 1. Its carry out is 1 exactly when the
// subtraction did not borrow, so the word owed is the top product word plus
// the last carry plus 1 minus the overflow flag, taken modulo 2^64 (it is
// below 2^64). Each entry clears the carry flag and sets the overflow flag
// with its 32-bit add of 1 to 2^31 - 1.
// clang-format off
#define BIGINTS_ENTER_SUBMUL_STEP_PART_WAY       \
  "cmpq $1, %[skip]\n\t"                        \
  "je 11f\n\t"                                  \
  "cmpq $2, %[skip]\n\t"                        \
  "je 12f\n\t"                                  \
  "cmpq $3, %[skip]\n\t"                        \
  "je 13f\n\t"                                  \
  "movl $0x7fffffff, %k[low]\n\t"               \
  "addl $1, %k[low]\n\t"                        \
  "jmp 20f\n"                                    \
  "11:\n\t"                                     \
  "movl $0x7fffffff, %k[low]\n\t"               \
  "addl $1, %k[low]\n\t"                        \
  "jmp 21f\n"                                    \
  "12:\n\t"                                     \
  "movl $0x7fffffff, %k[low]\n\t"               \
  "addl $1, %k[low]\n\t"                        \
  "jmp 22f\n"                                    \
  "13:\n\t"                                     \
  "movl $0x7fffffff, %k[low]\n\t"               \
  "addl $1, %k[low]\n\t"                        \
  "jmp 23f\n"                                    \
  ".p2align 4\n"

// One word of the row at byte offset OFF: the product's low word into
// %[low] and its high word into HIGH, the high word before (PREV) and the
// carry added on the carry flag, then z's word less the product on the
// overflow flag.
#define BIGINTS_SUBMUL_WORD(OFF, PREV, HIGH)         \
  "mulx " OFF "(%[x],%%rcx,8), %[low], " HIGH "\n\t" \
  "adcx " PREV ", %[low]\n\t"                        \
  "notq %[low]\n\t"                                  \
  "adox " OFF "(%[r],%%rcx,8), %[low]\n\t"      \
  "movq %[low], " OFF "(%[r],%%rcx,8)\n"
// clang-format on

inline Word subMulVVWMulx(Limb* z, const Limb* x, std::size_t n, Word y) {
  if (n == 0) return 0;
  std::size_t skip = (4 - n % 4) % 4;
  auto i = -static_cast<std::ptrdiff_t>(n + skip);
  const Limb* xEnd = x + 2 * n;
  Limb* zEnd = z + 2 * n;
  Word carry = 0, high = 0, low;
  bool noBorrow;
  // clang-format off
  __asm__ volatile(
      BIGINTS_ENTER_SUBMUL_STEP_PART_WAY
      "20:\n\t"
      BIGINTS_SUBMUL_WORD("", "%[c]", "%[high]")
      "21:\n\t"
      BIGINTS_SUBMUL_WORD("8", "%[high]", "%[c]")
      "22:\n\t"
      BIGINTS_SUBMUL_WORD("16", "%[c]", "%[high]")
      "23:\n\t"
      BIGINTS_SUBMUL_WORD("24", "%[high]", "%[c]")
      "leaq 4(%%rcx), %%rcx\n\t"
      "jrcxz 30f\n\t"
      "jmp 20b\n"
      "30:\n\t"
      "movl $0, %k[low]\n\t"
      "adcx %[low], %[c]"
      : [c] "+&r"(carry), [high] "+&r"(high), [low] "=&r"(low), "+c"(i), "=@cco"(noBorrow)
      : [x] "r"(xEnd), [r] "r"(zEnd), "d"(y), [skip] "r"(skip)
      : "cc", "memory");
  // clang-format on
  return carry + 1 - Word{noBorrow};
}

#undef BIGINTS_SUBMUL_WORD
#undef BIGINTS_ENTER_SUBMUL_STEP_PART_WAY

inline Word subMulVVW(Limb* z, const Limb* x, std::size_t n, Word y) {
  return kHasMulxAdx ? subMulVVWMulx(z, x, n, y) : subMulVVWMulq(z, x, n, y);
}

// The shifts two words per step in 128-bit vector registers. Each result
// word joins a word of x, shifted, with the bits that cross over from its
// neighbour, so a step reads two overlapping vectors of x: the words in
// hand and the same words one word further along. Vector shifts by 64 give
// zero, so a bit count of 0 needs no case of its own. The words the vectors
// leave go through the portable tail.

inline Limb shlLU(Limb* z, const Limb* x, std::size_t n, unsigned s) {
  Limb out;
  if (!portable::shlLUHead(z, x, n, s, out)) return out;
  std::size_t words = n / 2, i = 1;
  __m128i left = _mm_cvtsi32_si128(static_cast<int>(s));
  __m128i right = _mm_cvtsi32_si128(static_cast<int>(64 - s));
  for (; i + 2 <= words; i += 2) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 2 * i));
    __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 2 * i - 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z + 2 * i),
                     _mm_or_si128(_mm_sll_epi64(here, left), _mm_srl_epi64(below, right)));
  }
  return portable::shlLUFrom(z, x, n, s, i);
}

inline Limb shrLU(Limb* z, const Limb* x, std::size_t n, unsigned s) {
  Limb out = x[0] & ((Limb{1} << s) - 1);
  std::size_t i = 0;  // a limb index, always even
  __m128i right = _mm_cvtsi32_si128(static_cast<int>(s));
  __m128i left = _mm_cvtsi32_si128(static_cast<int>(64 - s));
  for (; i + 6 <= n; i += 4) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z + i),
                     _mm_or_si128(_mm_srl_epi64(here, right), _mm_sll_epi64(above, left)));
  }
  portable::shrLUPairs(z + i, x + i, n - i, s);
  return out;
}

// The binary gcd as one assembly statement, both loops of it, so that its
// shape does not rest on the optimiser: a compiler is free to turn a select
// back into a branch (g++ -O3 does so for the word pass, through path
// splitting), and a mispredicted exchange costs more than the pass. While
// either value has a high word the pass runs on word pairs: b = u - v and
// t = v - u, the sign of t picks the smaller value and the magnitude, and a
// difference whose low word is zero takes the rare branch. The word pass
// keeps the flags of its subtraction from the end of the pass before. A
// tzcnt count is used only for a non-zero source, so a processor without
// it, which runs the instruction as bsf, gets the same count.
inline DoubleWord binaryGcdDD(DoubleWord u, DoubleWord v) {
  Word ul = detail::lowWord(u), uh = detail::highWord(u);
  Word vl = detail::lowWord(v), vh = detail::highWord(v);
  Word tl, th, bl, bh, zeros;
  __asm__(
      "mov %[uh], %[tl]\n\t"
      "or %[vh], %[tl]\n\t"
      "jz 3f\n\t"
      // Word-pair pass: b = u - v, t = v - u.
      ".p2align 4\n"
      "1:\n\t"
      "mov %[ul], %[bl]\n\t"
      "mov %[uh], %[bh]\n\t"
      "sub %[vl], %[bl]\n\t"
      "sbb %[vh], %[bh]\n\t"
      "tzcnt %[bl], %[z]\n\t"
      "mov %[vl], %[tl]\n\t"
      "mov %[vh], %[th]\n\t"
      "sub %[ul], %[tl]\n\t"
      "sbb %[uh], %[th]\n\t"
      // t < 0: u, t := v, b. Then u = min(u, v), t = |v - u|.
      "cmovs %[vl], %[ul]\n\t"
      "cmovs %[vh], %[uh]\n\t"
      "cmovs %[bl], %[tl]\n\t"
      "cmovs %[bh], %[th]\n\t"
      "test %[tl], %[tl]\n\t"
      "jz 2f\n\t"
      "shrd %%cl, %[th], %[tl]\n\t"
      "shr %%cl, %[th]\n\t"
      "mov %[tl], %[vl]\n\t"
      "mov %[th], %[vh]\n\t"
      "or %[uh], %[th]\n\t"
      "jnz 1b\n\t"
      "jmp 3f\n"
      // t's low word is zero: t = 0 (u = v, the gcd), or v = t's high word
      // stripped of its zeros.
      "2:\n\t"
      "test %[th], %[th]\n\t"
      "jz 5f\n\t"
      "tzcnt %[th], %[z]\n\t"
      "shr %%cl, %[th]\n\t"
      "mov %[th], %[vl]\n\t"
      "xor %k[vh], %k[vh]\n\t"
      "test %[uh], %[uh]\n\t"
      "jnz 1b\n"
      // Word pass, its flags and trailing zeros formed at the end of the
      // pass before: b = u - v, t = v - u (a borrow: v < u); t = 0 ends.
      "3:\n\t"
      "mov %[ul], %[bl]\n\t"
      "sub %[vl], %[bl]\n\t"
      "tzcnt %[bl], %[z]\n\t"
      "mov %[vl], %[tl]\n\t"
      "sub %[ul], %[tl]\n\t"
      "jz 5f\n\t"
      ".p2align 4\n"
      "4:\n\t"
      "cmovb %[vl], %[ul]\n\t"
      "cmovb %[bl], %[tl]\n\t"
      "shr %%cl, %[tl]\n\t"
      "mov %[tl], %[vl]\n\t"
      "mov %[ul], %[bl]\n\t"
      "sub %[vl], %[bl]\n\t"
      "tzcnt %[bl], %[z]\n\t"
      "sub %[ul], %[tl]\n\t"
      "jnz 4b\n"
      "5:"
      : [ul] "+r"(ul), [uh] "+r"(uh), [vl] "+r"(vl), [vh] "+r"(vh), [tl] "=&r"(tl), [th] "=&r"(th),
        [bl] "=&r"(bl), [bh] "=&r"(bh), [z] "=&c"(zeros)
      :
      : "cc");
  return detail::joinWords(uh, ul);
}

// The product column by column: the products of column k, x[i]·y[k - i],
// go into a three-word accumulator, one multiply and three adds each (the
// carry of the high word into the third stays in the flag), and the low word
// of the accumulator is word k of z. With mulq, for any x86-64 processor.
// g++'s rendering of the rows with a double-word accumulator moves every
// carry through a register and spills the partial products; here every word
// of x and y stays in a register. clang++ renders the rows as well as this
// or better, and keeps them.
inline void multiplyAccumulate(Word a, Word b, Word& c0, Word& c1, Word& c2) {
  Word low, high;
  __asm__(
      "mulq %[b]\n\t"
      "addq %%rax, %[c0]\n\t"
      "adcq %%rdx, %[c1]\n\t"
      "adcq $0, %[c2]"
      : "=&a"(low), "=&d"(high), [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2)
      : "0"(a), [b] "rm"(b)
      : "cc");
}

[[gnu::always_inline]] inline void mulFourWordsMulq(Word* z, const Word* x, const Word* y) {
#ifdef __clang__
  portable::mulFourWords(z, x, y);
#else
  Word x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  Word y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3];
  Word c0 = 0, c1 = 0, c2 = 0;
  // Stores the finished column and moves the accumulator down a word.
  auto column = [&](std::size_t k) {
    z[k] = c0;
    c0 = c1;
    c1 = c2;
    c2 = 0;
  };
  multiplyAccumulate(x0, y0, c0, c1, c2);
  column(0);
  multiplyAccumulate(x0, y1, c0, c1, c2);
  multiplyAccumulate(x1, y0, c0, c1, c2);
  column(1);
  multiplyAccumulate(x0, y2, c0, c1, c2);
  multiplyAccumulate(x1, y1, c0, c1, c2);
  multiplyAccumulate(x2, y0, c0, c1, c2);
  column(2);
  multiplyAccumulate(x0, y3, c0, c1, c2);
  multiplyAccumulate(x1, y2, c0, c1, c2);
  multiplyAccumulate(x2, y1, c0, c1, c2);
  multiplyAccumulate(x3, y0, c0, c1, c2);
  column(3);
  multiplyAccumulate(x1, y3, c0, c1, c2);
  multiplyAccumulate(x2, y2, c0, c1, c2);
  multiplyAccumulate(x3, y1, c0, c1, c2);
  column(4);
  multiplyAccumulate(x2, y3, c0, c1, c2);
  multiplyAccumulate(x3, y2, c0, c1, c2);
  column(5);
  multiplyAccumulate(x3, y3, c0, c1, c2);
  z[6] = c0;
  z[7] = c1;
#endif
}

// One row of the four-word product with mulx: z[j..j+4] += x[0..4)·y[j],
// the low product words on the overflow flag's chain (adox into z[j + k])
// and the high ones on the carry flag's (adcx into z[j + k + 1]). The top
// word is the last product's high word, fresh, and takes both chains'
// carries, which leaves both flags clear for the next row: the partial
// product fits, so neither add overflows. %[z0] is z[j], final after the
// row, and is stored; the rows rotate five registers.
// clang-format off
#define BIGINTS_FOUR_WORD_ROW(j, z0, z1, z2, z3, z4)   \
  "movq " #j "*8(%[y]), %%rdx\n\t"                      \
  "mulx (%[x]), %[lo], %[hi]\n\t"                       \
  "adox %[lo], %[" #z0 "]\n\t"                          \
  "adcx %[hi], %[" #z1 "]\n\t"                          \
  "movq %[" #z0 "], " #j "*8(%[z])\n\t"                 \
  "mulx 8(%[x]), %[lo], %[hi]\n\t"                      \
  "adox %[lo], %[" #z1 "]\n\t"                          \
  "adcx %[hi], %[" #z2 "]\n\t"                          \
  "mulx 16(%[x]), %[lo], %[hi]\n\t"                     \
  "adox %[lo], %[" #z2 "]\n\t"                          \
  "adcx %[hi], %[" #z3 "]\n\t"                          \
  "mulx 24(%[x]), %[lo], %[" #z4 "]\n\t"                \
  "adox %[lo], %[" #z3 "]\n\t"                          \
  "adcx %[zero], %[" #z4 "]\n\t"                        \
  "adox %[zero], %[" #z4 "]\n\t"
// clang-format on

// The four-word product by rows with mulx, adcx and adox: the five words
// of the running row in registers, every word of z stored once. The first
// row is a plain multiply with one carry chain.
inline void mulFourWordsMulx(Word* z, const Word* x, const Word* y) {
  Word a, b, c, d, e, lo, hi, zero;
  // clang-format off
  __asm__ volatile(
      "movq (%[y]), %%rdx\n\t"
      "mulx (%[x]), %[a], %[b]\n\t"
      "mulx 8(%[x]), %[lo], %[c]\n\t"
      "addq %[lo], %[b]\n\t"
      "mulx 16(%[x]), %[lo], %[d]\n\t"
      "adcq %[lo], %[c]\n\t"
      "mulx 24(%[x]), %[lo], %[e]\n\t"
      "adcq %[lo], %[d]\n\t"
      "adcq $0, %[e]\n\t"
      "movq %[a], (%[z])\n\t"
      "xorl %k[zero], %k[zero]\n\t"  // clears both flags
      BIGINTS_FOUR_WORD_ROW(1, b, c, d, e, a)
      BIGINTS_FOUR_WORD_ROW(2, c, d, e, a, b)
      BIGINTS_FOUR_WORD_ROW(3, d, e, a, b, c)
      "movq %[e], 32(%[z])\n\t"
      "movq %[a], 40(%[z])\n\t"
      "movq %[b], 48(%[z])\n\t"
      "movq %[c], 56(%[z])"
      : [a] "=&r"(a), [b] "=&r"(b), [c] "=&r"(c), [d] "=&r"(d), [e] "=&r"(e), [lo] "=&r"(lo),
        [hi] "=&r"(hi), [zero] "=&r"(zero)
      : [x] "r"(x), [y] "r"(y), [z] "r"(z)
      : "rdx", "cc", "memory");
  // clang-format on
}

#undef BIGINTS_FOUR_WORD_ROW

// The square of four words with mulx, adcx and adox: the six cross
// products in three rows into six registers, then the doubling on the carry
// flag's chain (adcx of each word to itself) and the squares on the
// overflow flag's (adox), as doubleAddSquaresVVMulx does; the square fits in
// eight words, so the top word takes both chains' carries without
// overflow.
inline void squareFourWordsMulx(Word* z, const Word* x) {
  Word t1, t2, t3, t4, t5, t6, lo, hi, zero;
  // clang-format off
  __asm__ volatile(
      "movq (%[x]), %%rdx\n\t"         // x0 times x1, x2, x3: words 1 to 4
      "mulx 8(%[x]), %[t1], %[t2]\n\t"
      "mulx 16(%[x]), %[lo], %[t3]\n\t"
      "addq %[lo], %[t2]\n\t"
      "mulx 24(%[x]), %[lo], %[t4]\n\t"
      "adcq %[lo], %[t3]\n\t"
      "adcq $0, %[t4]\n\t"
      "movq 8(%[x]), %%rdx\n\t"        // x1 times x2, x3: words 3 to 5
      "xorl %k[zero], %k[zero]\n\t"
      "mulx 16(%[x]), %[lo], %[hi]\n\t"
      "adox %[lo], %[t3]\n\t"
      "adcx %[hi], %[t4]\n\t"
      "mulx 24(%[x]), %[lo], %[t5]\n\t"
      "adox %[lo], %[t4]\n\t"
      "adcx %[zero], %[t5]\n\t"
      "adox %[zero], %[t5]\n\t"
      "movq 16(%[x]), %%rdx\n\t"       // x2 times x3: words 5 and 6
      "mulx 24(%[x]), %[lo], %[t6]\n\t"
      "addq %[lo], %[t5]\n\t"
      "adcq $0, %[t6]\n\t"
      "movq (%[x]), %%rdx\n\t"         // doubled, with the squares
      "mulx %%rdx, %[lo], %[hi]\n\t"
      "movq %[lo], (%[z])\n\t"
      "xorl %k[zero], %k[zero]\n\t"
      "adcx %[t1], %[t1]\n\t"
      "adox %[hi], %[t1]\n\t"
      "movq %[t1], 8(%[z])\n\t"
      "movq 8(%[x]), %%rdx\n\t"
      "mulx %%rdx, %[lo], %[hi]\n\t"
      "adcx %[t2], %[t2]\n\t"
      "adox %[lo], %[t2]\n\t"
      "movq %[t2], 16(%[z])\n\t"
      "adcx %[t3], %[t3]\n\t"
      "adox %[hi], %[t3]\n\t"
      "movq %[t3], 24(%[z])\n\t"
      "movq 16(%[x]), %%rdx\n\t"
      "mulx %%rdx, %[lo], %[hi]\n\t"
      "adcx %[t4], %[t4]\n\t"
      "adox %[lo], %[t4]\n\t"
      "movq %[t4], 32(%[z])\n\t"
      "adcx %[t5], %[t5]\n\t"
      "adox %[hi], %[t5]\n\t"
      "movq %[t5], 40(%[z])\n\t"
      "movq 24(%[x]), %%rdx\n\t"
      "mulx %%rdx, %[lo], %[hi]\n\t"
      "adcx %[t6], %[t6]\n\t"
      "adox %[lo], %[t6]\n\t"
      "movq %[t6], 48(%[z])\n\t"
      "adcx %[zero], %[hi]\n\t"
      "adox %[zero], %[hi]\n\t"
      "movq %[hi], 56(%[z])"
      : [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4), [t5] "=&r"(t5),
        [t6] "=&r"(t6), [lo] "=&r"(lo), [hi] "=&r"(hi), [zero] "=&r"(zero)
      : [x] "r"(x), [z] "r"(z)
      : "rdx", "cc", "memory");
  // clang-format on
}

[[gnu::always_inline]] inline void squareFourWords(Word* z, const Word* x) {
  if (kHasMulxAdx) {
    squareFourWordsMulx(z, x);
  } else {
    portable::squareFourWords(z, x);
  }
}

[[gnu::always_inline]] inline void mulFourWords(Word* z, const Word* x, const Word* y) {
  if (kHasMulxAdx) {
    mulFourWordsMulx(z, x, y);
  } else {
    mulFourWordsMulq(z, x, y);
  }
}

}  // namespace bigints::kernels::x86_64

#endif  // BIGINTS_X86_64

#endif  // BIGINTS_KERNELS_X86_64_H
