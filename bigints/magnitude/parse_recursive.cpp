// Conversion of long texts to magnitudes by divide and conquer, in the bases
// that are not powers of two (those are read in one linear pass,
// text_power_of_two.cpp): the inverse of text_recursive.cpp.
//
// A digit string of w > leafDigits digits is cut m_i digits from its end,
// m_i the first digit count of the table of powers (text_powers.h) below
// w; its value is high·base^m_i + low, each part read the same way, down to
// pieces of at most leafDigits digits, which are read in machine words, 2k
// digits at a time (k = sizes[base], readDigitWords in parse.cpp). The two parts of a long text are
// read as two tasks at once. Leading zeros are dropped first, as they would only size the table; a
// part that is all zeros costs no product.
#include <algorithm>
#include <string_view>
#include <utility>

#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/text.h"
#include "bigints/magnitude/text_powers.h"
#include "bigints/magnitude/text_recursive.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

namespace {

class TextReader {
 public:
  TextReader(std::size_t length, int64_t base, std::size_t leafDigits)
      : base_(base), leafDigits_(leafDigits), powers_(base, length) {}

  // out := the value of digits, normalised; out is not read.
  void read(LimbVector& out, std::string_view digits) {
    if (digits.size() <= leafDigits_) {
      readDigitWords(out, digits, base_);
      return;
    }
    std::size_t level = powers_.levelBelow(digits.size());
    std::size_t highDigits = digits.size() - powers_.digits(level);
    LimbVector high, low;
    // The two parts are independent: long ones are read as two tasks.
    if (tasks::worthCutting(digits.size(), kParallelParseDigits)) {
      tasks::forEach(2, [&](std::size_t part) {
        if (part == 0) {
          read(high, digits.substr(0, highDigits));
        } else {
          read(low, digits.substr(highDigits));
        }
      });
    } else {
      read(high, digits.substr(0, highDigits));
      read(low, digits.substr(highDigits));
    }
    if (isZeroMagnitude(high)) {  // leading zeros
      out = std::move(low);
      return;
    }
    LimbVector product;
    powers_.times(product, view(high), level);
    add(out, view(product), view(low));
  }

 private:
  int64_t base_;
  std::size_t leafDigits_;
  PowerTable powers_;
};

}  // namespace

void divideAndConquerParse(LimbVector& out, std::string_view digits, int64_t base,
                           std::size_t leafDigits) {
  leafDigits =
      std::clamp<std::size_t>(leafDigits, static_cast<std::size_t>(sizes[base]), kParseLeafDigits);
  // Leading zeros add nothing but would size the table of powers.
  std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  digits.remove_prefix(first);
  LimbVector result;
  TextReader(digits.size(), base, leafDigits).read(result, digits);
  out = std::move(result);
}

}  // namespace bigints::magnitude
