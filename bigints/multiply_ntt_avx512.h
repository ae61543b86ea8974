// The passes of the transforms (multiply_ntt.cpp) on eight words at once,
// for processors with AVX-512F and AVX-512DQ. Internal to the library.
//
// They compute what the scalar passes compute, two layers of butterflies
// over blocks of 4h words, with the same table of twiddle factors, the
// same Shoup multiplications and the same bounds: values in [0, 2p) in and
// out. Eight neighbouring butterflies j .. j + 7 of a block share one
// instruction each; their twiddle factors lie side by side in the table,
// so every operand is one load. The hardware has no high half of a 64-bit
// product, so it is put together from the four 32-bit products, and the
// lazy reductions take the unsigned minimum of t and t - 2p, which is t
// reduced to [0, 2p) for any t below 4p.
//
// Each function is compiled for AVX-512 alone (its target attribute), so
// the rest of the library keeps to the baseline instruction set; the
// caller checks hasAvx512() before it calls any of them. Absent on other
// targets and in the portable build.
#ifndef BIGINTS_MULTIPLY_NTT_AVX512_H
#define BIGINTS_MULTIPLY_NTT_AVX512_H

#include "bigints/detail/word.h"

#if BIGINTS_X86_64
#include <immintrin.h>

#include <cstddef>

#define BIGINTS_AVX512 __attribute__((target("avx512f,avx512dq")))

// GCC 12 takes the self-initialised placeholder inside its own intrinsics
// for an uninitialised variable once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace bigints::large::avx512 {

using detail::Word;

// Whether the processor and the system support AVX-512F and DQ; read once.
inline bool hasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  return has;
}

BIGINTS_AVX512 inline __m512i broadcast(Word w) {
  return _mm512_set1_epi64(static_cast<long long>(w));
}

// The modulus in every lane, and the butterflies of the scalar passes.
class Lanes {
 public:
  BIGINTS_AVX512 explicit Lanes(Word p) : p_(broadcast(p)), twoP_(broadcast(2 * p)) {}

  // u + v in [0, 2p) for u, v < 2p.
  BIGINTS_AVX512 __m512i add(__m512i u, __m512i v) const { return reduce(_mm512_add_epi64(u, v)); }
  // u - v in [0, 2p) for u, v < 2p.
  BIGINTS_AVX512 __m512i subtract(__m512i u, __m512i v) const {
    return reduce(_mm512_add_epi64(u, _mm512_sub_epi64(twoP_, v)));
  }
  // a·w in [0, 2p) for any a and w < p, given q = floor(w·2^64 / p).
  BIGINTS_AVX512 __m512i shoupMultiply(__m512i a, __m512i w, __m512i q) const {
    __m512i estimate = multiplyHigh(a, q);
    return _mm512_sub_epi64(_mm512_mullo_epi64(a, w), _mm512_mullo_epi64(estimate, p_));
  }
  // (u, v) -> (u + v, (u - v)·w).
  BIGINTS_AVX512 void forward(__m512i& x, __m512i& y, __m512i w, __m512i q) const {
    __m512i u = x, v = y;
    x = add(u, v);
    y = shoupMultiply(_mm512_add_epi64(_mm512_sub_epi64(u, v), twoP_), w, q);
  }
  // (u, v) -> (u - v·w, u + v·w).
  BIGINTS_AVX512 void inverse(__m512i& x, __m512i& y, __m512i w, __m512i q) const {
    __m512i u = x, t = shoupMultiply(y, w, q);
    x = subtract(u, t);
    y = add(u, t);
  }

 private:
  // t mod 2p for t < 4p: t - 2p wraps around to above t when t < 2p.
  BIGINTS_AVX512 __m512i reduce(__m512i t) const {
    return _mm512_min_epu64(t, _mm512_sub_epi64(t, twoP_));
  }
  // The high words of the 128-bit products a·b, from the 32-bit halves:
  // the middle sum gathers the low product's high half and the cross
  // products' low halves, below 2^34, and its carry goes to the top.
  BIGINTS_AVX512 static __m512i multiplyHigh(__m512i a, __m512i b) {
    const __m512i low32 = _mm512_set1_epi64(0xffffffff);
    __m512i aHigh = _mm512_srli_epi64(a, 32), bHigh = _mm512_srli_epi64(b, 32);
    __m512i ll = _mm512_mul_epu32(a, b), lh = _mm512_mul_epu32(a, bHigh);
    __m512i hl = _mm512_mul_epu32(aHigh, b), hh = _mm512_mul_epu32(aHigh, bHigh);
    __m512i middle = _mm512_add_epi64(_mm512_srli_epi64(ll, 32), _mm512_and_si512(lh, low32));
    middle = _mm512_add_epi64(middle, _mm512_and_si512(hl, low32));
    __m512i high = _mm512_add_epi64(hh, _mm512_srli_epi64(lh, 32));
    high = _mm512_add_epi64(high, _mm512_srli_epi64(hl, 32));
    return _mm512_add_epi64(high, _mm512_srli_epi64(middle, 32));
  }

  __m512i p_;
  __m512i twoP_;
};

BIGINTS_AVX512 inline __m512i load(const Word* a) { return _mm512_loadu_si512(a); }
BIGINTS_AVX512 inline void store(Word* a, __m512i v) { _mm512_storeu_si512(a, v); }

// The table's words w[-7 .. 0] in reversed order, w[0] in lane 0; with
// `first`, lane 0 is `zeroth` instead, and w[0] is not read.
BIGINTS_AVX512 inline __m512i loadReversed(const Word* w, bool first, Word zeroth) {
  const __m512i reversed = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  __m512i v =
      first ? _mm512_mask_loadu_epi64(broadcast(zeroth), 0x7f, w - 7) : _mm512_loadu_si512(w - 7);
  return _mm512_permutexvar_epi64(reversed, v);
}

// The table of one layer: the twiddle factors and their quotients.
struct Layer {
  const Word* twiddles;
  const Word* quotients;
};

// forwardPass of multiply_ntt.cpp for h a multiple of 8: the layers of
// spans 2h (outer) and h (inner) on every block of 4h words of a[0..n).
BIGINTS_AVX512 inline void forwardPass(Word* a, std::size_t n, std::size_t h, Word p, Layer outer,
                                       Layer inner) {
  const Lanes f(p);
  for (Word* b = a; b != a + n; b += 4 * h) {
    for (std::size_t j = 0; j < h; j += 8) {
      __m512i u0 = load(b + j), u1 = load(b + j + h), u2 = load(b + j + 2 * h),
              u3 = load(b + j + 3 * h);
      __m512i w = load(inner.twiddles + j), q = load(inner.quotients + j);
      f.forward(u0, u2, load(outer.twiddles + j), load(outer.quotients + j));
      f.forward(u1, u3, load(outer.twiddles + j + h), load(outer.quotients + j + h));
      f.forward(u0, u1, w, q);
      f.forward(u2, u3, w, q);
      store(b + j, u0);
      store(b + j + h, u1);
      store(b + j + 2 * h, u2);
      store(b + j + 3 * h, u3);
    }
  }
}

// inversePass of multiply_ntt.cpp for h a multiple of 8: the layers of
// spans h and 2h. The butterfly j takes the factor at index h - j of its
// layer (2h - j for the outer layer's first half), which makes j = 0 the
// one exception: its factor is -1, given with its quotient.
BIGINTS_AVX512 inline void inversePass(Word* a, std::size_t n, std::size_t h, Word p, Layer outer,
                                       Layer inner, Word minusOne, Word minusOneQuotient) {
  const Lanes f(p);
  for (Word* b = a; b != a + n; b += 4 * h) {
    for (std::size_t j = 0; j < h; j += 8) {
      bool first = j == 0;
      __m512i w = loadReversed(inner.twiddles + h - j, first, minusOne);
      __m512i q = loadReversed(inner.quotients + h - j, first, minusOneQuotient);
      __m512i u0 = load(b + j), u1 = load(b + j + h), u2 = load(b + j + 2 * h),
              u3 = load(b + j + 3 * h);
      f.inverse(u0, u1, w, q);
      f.inverse(u2, u3, w, q);
      f.inverse(u0, u2, loadReversed(outer.twiddles + 2 * h - j, first, minusOne),
                loadReversed(outer.quotients + 2 * h - j, first, minusOneQuotient));
      f.inverse(u1, u3, loadReversed(outer.twiddles + h - j, false, 0),
                loadReversed(outer.quotients + h - j, false, 0));
      store(b + j, u0);
      store(b + j + h, u1);
      store(b + j + 2 * h, u2);
      store(b + j + 3 * h, u3);
    }
  }
}

}  // namespace bigints::large::avx512

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#undef BIGINTS_AVX512

#endif  // BIGINTS_X86_64

#endif  // BIGINTS_MULTIPLY_NTT_AVX512_H
