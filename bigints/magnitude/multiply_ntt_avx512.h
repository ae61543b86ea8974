// The passes of the transforms (multiply_ntt.cpp) on eight words at once,
// for processors with AVX-512F and AVX-512DQ. Internal to the library.
//
// They compute the residues the scalar passes compute, two layers of
// butterflies over blocks of 4h words, with the same table of twiddle
// factors, the same Shoup multiplications and the same bounds: values in
// [0, 2p) in and out. (The butterflies by 1 and -1, which the scalar
// passes make without a product, are Shoup multiplications here like the
// others, so a value may differ from the scalar one by p.) Eight
// neighbouring butterflies j .. j + 7 of a block share one instruction
// each; their twiddle factors lie side by side in the table, so every
// operand is one load. The hardware has no high half of a 64-bit product,
// so it is put together from the four 32-bit products, and the lazy
// reductions take the unsigned minimum of t and t - 2p, which is t reduced
// to [0, 2p) for any t below 4p.
//
// Each function is compiled for AVX-512 alone (its target attribute), so
// the rest of the library keeps to the baseline instruction set; the
// caller checks hasAvx512() before it calls any of them. Absent on other
// targets and in the portable build.
#ifndef BIGINTS_MAGNITUDE_MULTIPLY_NTT_AVX512_H
#define BIGINTS_MAGNITUDE_MULTIPLY_NTT_AVX512_H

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
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace bigints::magnitude::avx512 {

using detail::Word;

// Whether the processor and the system support AVX-512F and DQ; read once.
// The processor's features are read here rather than left to the runtime's
// start-up, since the first product may come from a static initialiser.
inline bool hasAvx512() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  }();
  return has;
}

BIGINTS_AVX512 inline __m512i broadcast(Word w) {
  return _mm512_set1_epi64(static_cast<long long>(w));
}

// The high words of the 128-bit products a·b, from the 32-bit halves:
// the middle sum gathers the low product's high half and the cross
// products' low halves, below 2^34, and its carry goes to the top.
BIGINTS_AVX512 inline __m512i multiplyHigh(__m512i a, __m512i b) {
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
// Only the columns j in [from, to), multiples of 8, of every block.
BIGINTS_AVX512 inline void forwardPass(Word* a, std::size_t n, std::size_t h, Word p, Layer outer,
                                       Layer inner, std::size_t from, std::size_t to) {
  const Lanes f(p);
  for (Word* b = a; b != a + n; b += 4 * h) {
    for (std::size_t j = from; j < to; j += 8) {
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
// Only the columns j in [from, to), multiples of 8, of every block.
BIGINTS_AVX512 inline void inversePass(Word* a, std::size_t n, std::size_t h, Word p, Layer outer,
                                       Layer inner, Word minusOne, Word minusOneQuotient,
                                       std::size_t from, std::size_t to) {
  const Lanes f(p);
  for (Word* b = a; b != a + n; b += 4 * h) {
    for (std::size_t j = from; j < to; j += 8) {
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

// The spans below 8: the passes of spans h = 1, 2 and 4 take 8/h blocks
// of 4h words at a time, 32 words, read as four rows u0 .. u3 whose lane
// i·h + j is the word j of quarter r of block i (i·4h + r·h + j). Lanes 0
// to 3 come from the first 16 words, 4 to 7 from the next 16, so each row
// is two permutations and one shuffle of halves away from the four loads.
class Rows {
 public:
  BIGINTS_AVX512 explicit Rows(std::size_t h) {
    Word low[2][8];  // rows (0, 1) and (2, 3), their lanes 0 to 3
    Word back[2][8];
    for (std::size_t pair = 0; pair < 2; ++pair) {
      for (std::size_t lane = 0; lane < 8; ++lane) {
        std::size_t r = 2 * pair + lane / 4, l = lane % 4;
        low[pair][lane] = (l / h) * 4 * h + r * h + l % h;
      }
    }
    // The inverse: word w of the first 16 is row r, lane l, held in the
    // pair r / 2 at lane (r % 2)·4 + l.
    for (std::size_t half = 0; half < 2; ++half) {
      for (std::size_t i = 0; i < 8; ++i) {
        std::size_t w = 8 * half + i, block = w / (4 * h), r = (w % (4 * h)) / h;
        std::size_t l = block * h + w % h;
        back[half][i] = (r / 2) * 8 + (r % 2) * 4 + l;
      }
    }
    gather_[0] = _mm512_loadu_si512(low[0]);
    gather_[1] = _mm512_loadu_si512(low[1]);
    scatter_[0] = _mm512_loadu_si512(back[0]);
    scatter_[1] = _mm512_loadu_si512(back[1]);
  }

  BIGINTS_AVX512 void load(const Word* a, __m512i u[4]) const {
    __m512i v0 = _mm512_loadu_si512(a), v1 = _mm512_loadu_si512(a + 8);
    __m512i v2 = _mm512_loadu_si512(a + 16), v3 = _mm512_loadu_si512(a + 24);
    for (int pair = 0; pair < 2; ++pair) {
      __m512i front = _mm512_permutex2var_epi64(v0, gather_[pair], v1);
      __m512i rear = _mm512_permutex2var_epi64(v2, gather_[pair], v3);
      u[2 * pair] = _mm512_shuffle_i64x2(front, rear, 0x44);
      u[2 * pair + 1] = _mm512_shuffle_i64x2(front, rear, 0xee);
    }
  }

  BIGINTS_AVX512 void store(Word* a, const __m512i u[4]) const {
    __m512i front01 = _mm512_shuffle_i64x2(u[0], u[1], 0x44);
    __m512i rear01 = _mm512_shuffle_i64x2(u[0], u[1], 0xee);
    __m512i front23 = _mm512_shuffle_i64x2(u[2], u[3], 0x44);
    __m512i rear23 = _mm512_shuffle_i64x2(u[2], u[3], 0xee);
    _mm512_storeu_si512(a, _mm512_permutex2var_epi64(front01, scatter_[0], front23));
    _mm512_storeu_si512(a + 8, _mm512_permutex2var_epi64(front01, scatter_[1], front23));
    _mm512_storeu_si512(a + 16, _mm512_permutex2var_epi64(rear01, scatter_[0], rear23));
    _mm512_storeu_si512(a + 24, _mm512_permutex2var_epi64(rear01, scatter_[1], rear23));
  }

 private:
  __m512i gather_[2];
  __m512i scatter_[2];
};

// The factors of one layer for the lanes of Rows: lane i·h + j takes
// w[offset + j].
struct SmallLayer {
  __m512i twiddles;
  __m512i quotients;
};
BIGINTS_AVX512 inline SmallLayer smallLayer(Layer layer, std::size_t h, std::size_t offset) {
  Word w[8], q[8];
  for (std::size_t lane = 0; lane < 8; ++lane) {
    w[lane] = layer.twiddles[offset + lane % h];
    q[lane] = layer.quotients[offset + lane % h];
  }
  return {_mm512_loadu_si512(w), _mm512_loadu_si512(q)};
}
// With j = 0 taking the factor -1 (given with its quotient) when
// `zeroIsMinusOne`, else w[top].
BIGINTS_AVX512 inline SmallLayer smallLayerReversed(Layer layer, std::size_t h, std::size_t top,
                                                    bool zeroIsMinusOne, Word minusOne,
                                                    Word minusOneQuotient) {
  Word w[8], q[8];
  for (std::size_t lane = 0; lane < 8; ++lane) {
    std::size_t j = lane % h;
    bool minus = j == 0 && zeroIsMinusOne;
    w[lane] = minus ? minusOne : layer.twiddles[top - j];
    q[lane] = minus ? minusOneQuotient : layer.quotients[top - j];
  }
  return {_mm512_loadu_si512(w), _mm512_loadu_si512(q)};
}

// forwardPass for h = 1, 2 or 4 on a[0..n), n a multiple of 32.
BIGINTS_AVX512 inline void forwardPassSmall(Word* a, std::size_t n, std::size_t h, Word p,
                                            Layer outer, Layer inner) {
  const Lanes f(p);
  const Rows rows(h);
  SmallLayer first = smallLayer(outer, h, 0), second = smallLayer(outer, h, h);
  SmallLayer in = smallLayer(inner, h, 0);
  for (Word* b = a; b != a + n; b += 32) {
    __m512i u[4];
    rows.load(b, u);
    f.forward(u[0], u[2], first.twiddles, first.quotients);
    f.forward(u[1], u[3], second.twiddles, second.quotients);
    f.forward(u[0], u[1], in.twiddles, in.quotients);
    f.forward(u[2], u[3], in.twiddles, in.quotients);
    rows.store(b, u);
  }
}

// inversePass for h = 1, 2 or 4 on a[0..n), n a multiple of 32.
BIGINTS_AVX512 inline void inversePassSmall(Word* a, std::size_t n, std::size_t h, Word p,
                                            Layer outer, Layer inner, Word minusOne,
                                            Word minusOneQuotient) {
  const Lanes f(p);
  const Rows rows(h);
  SmallLayer in = smallLayerReversed(inner, h, h, true, minusOne, minusOneQuotient);
  SmallLayer first = smallLayerReversed(outer, h, 2 * h, true, minusOne, minusOneQuotient);
  SmallLayer second = smallLayerReversed(outer, h, h, false, minusOne, minusOneQuotient);
  for (Word* b = a; b != a + n; b += 32) {
    __m512i u[4];
    rows.load(b, u);
    f.inverse(u[0], u[1], in.twiddles, in.quotients);
    f.inverse(u[2], u[3], in.twiddles, in.quotients);
    f.inverse(u[0], u[2], first.twiddles, first.quotients);
    f.inverse(u[1], u[3], second.twiddles, second.quotients);
    rows.store(b, u);
  }
}

// The coefficients first .. count - 1 of b bits (64 <= b < 128) of the
// words at x as readCoefficients makes them: a[i] = bits [i·b, i·b + b) of
// x times R^-1 mod p, in [0, 2p), by Montgomery's reduction with
// inverse = p^-1 mod 2^64. first and count are multiples of 8, and the third word
// from each coefficient's first one lies inside x. A shift by 64 or more
// gives 0 here, so a coefficient that starts at a word boundary needs no
// case of its own.
BIGINTS_AVX512 inline void readCoefficients(Word* a, const detail::Limb* x, std::size_t first,
                                            std::size_t count, int bits, Word p, Word inverse) {
  auto b = static_cast<long long>(bits);
  const __m512i offsets = _mm512_set_epi64(7 * b, 6 * b, 5 * b, 4 * b, 3 * b, 2 * b, b, 0);
  const __m512i highMask = broadcast((Word{1} << (bits - 64)) - 1);
  const __m512i sixtyFour = broadcast(64), lowSix = broadcast(63);
  const __m512i lanesP = broadcast(p), lanesInverse = broadcast(inverse);
  for (std::size_t i = first; i < count; i += 8) {
    __m512i bit = _mm512_add_epi64(broadcast(i * static_cast<Word>(bits)), offsets);
    __m512i q = _mm512_srli_epi64(bit, 6), s = _mm512_and_si512(bit, lowSix);
    __m512i back = _mm512_sub_epi64(sixtyFour, s);
    __m512i w0 = _mm512_i64gather_epi64(q, x, 8), w1 = _mm512_i64gather_epi64(q, x + 2, 8);
    __m512i w2 = _mm512_i64gather_epi64(q, x + 4, 8);
    __m512i low = _mm512_or_si512(_mm512_srlv_epi64(w0, s), _mm512_sllv_epi64(w1, back));
    __m512i high = _mm512_or_si512(_mm512_srlv_epi64(w1, s), _mm512_sllv_epi64(w2, back));
    high = _mm512_and_si512(high, highMask);
    __m512i m = _mm512_mullo_epi64(low, lanesInverse);
    __m512i mp = multiplyHigh(m, lanesP);
    _mm512_storeu_si512(a + i, _mm512_add_epi64(_mm512_sub_epi64(high, mp), lanesP));
  }
}

// a·b/R mod p in [0, 2p) for a, b < 2p, as Modulus::multiply makes it.
BIGINTS_AVX512 inline __m512i montgomeryMultiply(__m512i a, __m512i b, __m512i p, __m512i inverse) {
  __m512i m = _mm512_mullo_epi64(_mm512_mullo_epi64(a, b), inverse);
  return _mm512_add_epi64(_mm512_sub_epi64(multiplyHigh(a, b), multiplyHigh(m, p)), p);
}

// Transform::multiplyPoints: a[i] = a[i]·b[i]·scale / R^2 mod p for i < n,
// n a multiple of 8.
BIGINTS_AVX512 inline void multiplyPoints(Word* a, const Word* b, std::size_t n, Word p,
                                          Word inverse, Word scale) {
  const __m512i lanesP = broadcast(p), lanesInverse = broadcast(inverse);
  const __m512i lanesScale = broadcast(scale);
  for (std::size_t i = 0; i < n; i += 8) {
    __m512i product = montgomeryMultiply(load(a + i), load(b + i), lanesP, lanesInverse);
    store(a + i, montgomeryMultiply(product, lanesScale, lanesP, lanesInverse));
  }
}

// The top layer of the table of twiddle factors (Transform::fillTwiddles):
// given w[0..8) = root^0 .. root^7, w[j] = root^j in [0, p) for j < n, n a
// multiple of 8, from step = root^8 and its quotient; and every quotient
// q[j] = floor(w[j]·2^64 / p), from reciprocal = floor(2^125 / p) as
// Transform::quotientOf makes it.
BIGINTS_AVX512 inline void fillPowers(Word* w, Word* q, std::size_t n, Word step, Word stepQuotient,
                                      Word p, Word reciprocal) {
  const Lanes f(p);
  const __m512i lanesP = broadcast(p), twoP = broadcast(2 * p), one = broadcast(1);
  const __m512i lanesStep = broadcast(step), lanesStepQuotient = broadcast(stepQuotient);
  const __m512i lanesReciprocal = broadcast(reciprocal);
  __m512i power = load(w);
  for (std::size_t j = 0; j < n; j += 8) {
    if (j != 0) {
      power = f.shoupMultiply(power, lanesStep, lanesStepQuotient);
      power = _mm512_min_epu64(power, _mm512_sub_epi64(power, lanesP));
      store(w + j, power);
    }
    __m512i high = multiplyHigh(power, lanesReciprocal);
    __m512i low = _mm512_mullo_epi64(power, lanesReciprocal);
    __m512i estimate = _mm512_or_si512(_mm512_slli_epi64(high, 3), _mm512_srli_epi64(low, 61));
    __m512i rem = _mm512_sub_epi64(_mm512_setzero_si512(), _mm512_mullo_epi64(estimate, lanesP));
    estimate = _mm512_mask_add_epi64(estimate, _mm512_cmpge_epu64_mask(rem, lanesP), estimate, one);
    estimate = _mm512_mask_add_epi64(estimate, _mm512_cmpge_epu64_mask(rem, twoP), estimate, one);
    store(q + j, estimate);
  }
}

// The constants of the recombination modulo P primes (Recombination in
// multiply_ntt.cpp): each prime p_i, y_i's factor M_i^-1 mod p_i with its
// quotient, 1 / p_i, M_i = M / p_i in P - 1 words, and k·M for k < P, a
// column of eight for each word (zero from k = P on).
template <int P>
struct RecombinationConstants {
  Word primes[P];
  Word inverse[P];
  Word inverseQuotient[P];
  double reciprocal[P];
  Word others[P][P];
  Word multiplesOfM[P][8];
};

// Recombination::combine for the coefficients index .. index + 7: word w
// of coefficient index + l to c[w][l]. The same steps in every lane, the
// carries of the sums taken from unsigned comparisons.
template <int P>
BIGINTS_AVX512 inline void combineEight(const RecombinationConstants<P>& k,
                                        const Word* const residues[], std::size_t index,
                                        Word c[][8]) {
  const __m512i zero = _mm512_setzero_si512(), one = broadcast(1);
  __m512d fractions = _mm512_set1_pd(0.25);
  __m512i sum[P];
#pragma GCC unroll 8
  for (int w = 0; w < P; ++w) sum[w] = zero;
#pragma GCC unroll 8
  for (int i = 0; i < P; ++i) {
    __m512i p = broadcast(k.primes[i]);
    __m512i r = load(residues[i] + index);
    __m512i estimate = multiplyHigh(r, broadcast(k.inverseQuotient[i]));
    __m512i y = _mm512_sub_epi64(_mm512_mullo_epi64(r, broadcast(k.inverse[i])),
                                 _mm512_mullo_epi64(estimate, p));
    y = _mm512_min_epu64(y, _mm512_sub_epi64(y, p));  // in [0, p)
    fractions = _mm512_fmadd_pd(_mm512_cvtepu64_pd(y), _mm512_set1_pd(k.reciprocal[i]), fractions);
    __m512i carry = zero;
#pragma GCC unroll 8
    for (int w = 0; w < P - 1; ++w) {
      __m512i m = broadcast(k.others[i][w]);
      __m512i low = _mm512_mullo_epi64(y, m), high = multiplyHigh(y, m);
      __m512i first = _mm512_add_epi64(sum[w], low);
      __m512i second = _mm512_add_epi64(first, carry);
      high = _mm512_mask_add_epi64(high, _mm512_cmplt_epu64_mask(first, low), high, one);
      high = _mm512_mask_add_epi64(high, _mm512_cmplt_epu64_mask(second, carry), high, one);
      sum[w] = second;
      carry = high;
    }
    sum[P - 1] = _mm512_add_epi64(sum[P - 1], carry);
  }
  __m512i multiple = _mm512_cvttpd_epu64(fractions);
  __m512i borrow = zero;
#pragma GCC unroll 8
  for (int w = 0; w < P; ++w) {
    __m512i kM = _mm512_permutexvar_epi64(multiple, load(k.multiplesOfM[w]));
    __m512i difference = _mm512_sub_epi64(sum[w], kM);
    __mmask8 out =
        _mm512_cmplt_epu64_mask(sum[w], kM) | _mm512_cmplt_epu64_mask(difference, borrow);
    store(c[w], _mm512_sub_epi64(difference, borrow));
    borrow = _mm512_maskz_mov_epi64(out, one);
  }
}

}  // namespace bigints::magnitude::avx512

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#undef BIGINTS_AVX512

#endif  // BIGINTS_X86_64

#endif  // BIGINTS_MAGNITUDE_MULTIPLY_NTT_AVX512_H
