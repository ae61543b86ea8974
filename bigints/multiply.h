// The word-level product, for the library's own sources that multiply
// inside a larger algorithm (the divide-and-conquer division). Not part of
// the installed interface.
//
// Operands and product are arrays of 64-bit words held as limb pairs, the
// low limb first, read and written in place (see multiply.cpp). Sizes are
// in words.
#ifndef BIGINTS_MULTIPLY_H
#define BIGINTS_MULTIPLY_H

#include <cstddef>
#include <cstdint>

namespace bigints::detail {

// The scratch, in words, that multiplyWords needs for a longer operand of
// xn words; it grows with xn.
std::size_t multiplyScratchWords(std::size_t xn);

// r[0 .. xn+yn) = x[0..xn) · y[0..yn), xn >= yn >= 1. r must not overlap
// x, y or the scratch, which holds multiplyScratchWords(xn) words.
void multiplyWords(uint32_t* r, const uint32_t* x, std::size_t xn, const uint32_t* y,
                   std::size_t yn, uint32_t* scratch);

}  // namespace bigints::detail

#endif  // BIGINTS_MULTIPLY_H
