// modpow base exponent modulus: prints base^exponent mod modulus, the three
// operands given as decimal text of any length (or 0x-less hexadecimal with
// the option -x before them). An operand given as "-" is the next word of
// standard input instead, for numbers longer than a command line can hold;
// standard input must then hold those words and nothing more.
//
// The power is numeric.h's powMod: a sliding window over the exponent's
// bits on Montgomery residues, with a result in 0 .. modulus-1 also for a
// negative base.
#include <bigints/bigints.h>
#include <bigints/numeric.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "finish_output.h"

namespace {

// The operand's text: the argument itself, or the next word of standard
// input when the argument is "-".
std::string operandText(std::string_view argument, const char* name) {
  if (argument != "-") return std::string(argument);
  std::string word;
  if (!(std::cin >> word)) {
    throw std::invalid_argument(std::string("standard input holds no number for the ") + name);
  }
  return word;
}

// After the operands read from standard input, nothing but white space may
// follow: a word left over is a number the command line did not ask for, or
// one written with spaces inside it.
void expectInputEnd() {
  if (std::cin >> std::ws; !std::cin.eof()) {
    throw std::invalid_argument("standard input holds more than the numbers given as -");
  }
}

}  // namespace

int main(int argc, char** argv) {
  examples::ignoreClosedPipes();
  int first = argc > 1 && std::string_view(argv[1]) == "-x" ? 2 : 1;
  int radix = first == 2 ? 16 : 10;
  if (argc - first != 3) {
    std::cerr << "usage: modpow [-x] base exponent modulus (each may be - to read it from "
                 "standard input)\n";
    return 2;
  }
  try {
    bigints::BigInt base = bigints::initBigInt(operandText(argv[first], "base"), radix);
    bigints::BigInt exponent = bigints::initBigInt(operandText(argv[first + 1], "exponent"), radix);
    bigints::BigInt modulus = bigints::initBigInt(operandText(argv[first + 2], "modulus"), radix);
    bool readInput = false;
    for (int i = first; i < argc; ++i) readInput = readInput || std::string_view(argv[i]) == "-";
    if (readInput) expectInputEnd();
    if (exponent < 0 || !(0 < modulus)) {
      std::cerr << "modpow: the exponent must not be negative and the modulus must be positive\n";
      return 2;
    }
    std::cout << bigints::toString(bigints::powMod(base, exponent, modulus), radix) << '\n';
  } catch (const std::invalid_argument& e) {
    std::cerr << "modpow: " << e.what() << '\n';
    return 2;
  }
  return examples::finishOutput("modpow");
}
