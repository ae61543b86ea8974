// Montgomery arithmetic modulo an odd number, on word vectors (n words held
// as 2n limbs, as the word kernels of kernels/kernels.h read them).
//
// Internal to the library: numeric.cpp's modular power and primality test
// run on it. A residue x is held as x·R mod m, R = 2^(64·n) for a modulus
// of n words, always fully reduced (below m), in n words. The product of
// two residues is the double-length product of the long products'
// dispatcher (magnitude/magnitude.h: rows, Karatsuba, Toom-3, the
// transform by size) followed by Montgomery's reduction (REDC), which
// divides by R modulo m: by rows of word multiply-adds for a short
// modulus, by two long products for a long one.
#ifndef BIGINTS_FACE_MONTGOMERY_H
#define BIGINTS_FACE_MONTGOMERY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/detail/word.h"

namespace bigints::magnitude {
class WrapProduct;
}  // namespace bigints::magnitude

namespace bigints::detail {

class SplitWrapProduct;

class Modulus {
 public:
  // |m|, which must be odd and above 1. Every buffer a product needs is
  // allocated here, once.
  explicit Modulus(const BigInt& m);
  ~Modulus();
  Modulus(const Modulus&) = delete;
  Modulus& operator=(const Modulus&) = delete;

  // The words of a residue; it takes 2·words() limbs.
  std::size_t words() const { return n_; }
  // r := a·b/R mod m; r may be a or b.
  void multiply(Limb* r, const Limb* a, const Limb* b);
  // r := a²/R mod m; r may be a.
  void square(Limb* r, const Limb* a);
  // r := a + b mod m and a - b mod m; r may be a or b.
  void add(Limb* r, const Limb* a, const Limb* b) const;
  void subtract(Limb* r, const Limb* a, const Limb* b) const;
  // The residue of a value in [0, m), and a residue's value.
  void toResidue(Limb* r, const BigInt& a);
  BigInt fromResidue(const Limb* a);
  // The residue of 1, R mod m.
  const Limb* unit() const { return unit_.data(); }

 private:
  // r := t/R mod m for the 2n words of t, t < m·R; t is overwritten.
  void reduce(Limb* r, Limb* t);
  // h := the high n words of q·m, whose low n words are t's, from its
  // residue w modulo B^N - 1 (N = big words, overwritten).
  void highHalfOfWrapped(Limb* h, Limb* w, std::size_t big, const Limb* t) const;

  std::size_t n_;
  std::vector<Limb> m_;
  std::vector<Word> mWords_;    // m's words, for the reduction on locals
  Word inverse_;                // -1/m mod 2^64
  std::vector<Limb> mInverse_;  // 1/m mod R, for the reduction by products
  std::vector<Limb> rSquared_;
  std::vector<Limb> unit_;
  std::vector<Limb> product_;   // 2n words
  std::vector<Limb> quotient_;  // the reduction by products: q, q·m and q·m's high half
  std::vector<Limb> scratch_;   // the long products' scratch
  std::vector<Limb> work_;      // the low product's
  std::unique_ptr<magnitude::WrapProduct> wrap_;  // q·m modulo B^N - 1, m's transform kept
  std::unique_ptr<SplitWrapProduct> split_;       // the same by two half-length products
};

// base^exponent mod m for 0 <= base < m and exponent > 0, by a sliding
// window over the exponent's bits.
BigInt power(const BigInt& base, const BigInt& exponent, Modulus& m);

}  // namespace bigints::detail

#endif  // BIGINTS_FACE_MONTGOMERY_H
