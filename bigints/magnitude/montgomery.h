// Montgomery arithmetic modulo an odd number, on arrays of 64-bit words.
//
// Internal to the library: numeric.cpp's modular power and primality test
// run on it. A residue x is held as x·R mod m, R = 2^(64·n) for a modulus
// of n words, always fully reduced (below m), in n words. The product of
// two residues is the double-length product followed by Montgomery's
// reduction (REDC), which divides by R modulo m with one word multiply-add
// row per word instead of a division.
#ifndef BIGINTS_MAGNITUDE_MONTGOMERY_H
#define BIGINTS_MAGNITUDE_MONTGOMERY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigints/bigints.h"

namespace bigints::magnitude {

using Word = uint64_t;

class Modulus {
 public:
  // |m|, which must be odd and above 1.
  explicit Modulus(const BigInt& m);

  std::size_t words() const { return n_; }
  // r := a·b/R mod m; r may be a or b.
  void multiply(Word* r, const Word* a, const Word* b);
  // r := a²/R mod m; r may be a.
  void square(Word* r, const Word* a);
  // r := a + b mod m and a - b mod m; r may be a or b.
  void add(Word* r, const Word* a, const Word* b) const;
  void subtract(Word* r, const Word* a, const Word* b) const;
  // The residue of a value in [0, m), and a residue's value.
  void toResidue(Word* r, const BigInt& a);
  BigInt fromResidue(const Word* a);
  // The residue of 1, R mod m.
  const Word* unit() const { return unit_.data(); }
  // The words of |m|.
  const Word* modulus() const { return m_.data(); }

 private:
  // r := t/R mod m for the 2n words of t, t < m·R; t is overwritten.
  void reduce(Word* r, Word* t) const;

  std::size_t n_;
  std::vector<Word> m_;
  Word inverse_;  // -1/m mod 2^64
  std::vector<Word> rSquared_;
  std::vector<Word> unit_;
  std::vector<Word> product_;  // 2n words of scratch
  bool adx_ = false;           // the multiply-add kernel on BMI2 and ADX
};

// base^exponent mod m for 0 <= base < m and exponent > 0, by a sliding
// window over the exponent's bits.
BigInt power(const BigInt& base, const BigInt& exponent, Modulus& m);

// The words of |a| in n words (a must fit), and a value from n words.
void toWords(Word* w, const BigInt& a, std::size_t n);
BigInt fromWords(const Word* w, std::size_t n);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_MONTGOMERY_H
