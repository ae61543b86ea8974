// factorbench: times one Pollard rho search for a factor of a fixed 88-bit
// number on the thread's CPU clock and prints the seconds and the factor.
//
// Only the search lies between the two clock readings: the number is built
// before the first, and all text is made after the second.
#include <cstdint>
#include <string>

#include "bigints/bigints.h"
#include "src/factorbench/pollard_rho.h"
#include "src/runtime/defect_report.h"
#include "src/runtime/runtime.h"

int main(int argc, char** argv) {
  runtime::startUp(argc, argv);
  runtime::installDefectReporting();
  // The handlers sit in main itself, so the report's chain starts at main.
  try {
    runtime::CallDepthGuard guard;
    bigints::BigInt num =
        bigints::initBigInt(int64_t{976043389537}) * bigints::initBigInt(int64_t{270351207761773});
    double time = runtime::cpuTime();
    factorbench::Option divisor = factorbench::pollardRho(num);
    double elapsed = runtime::cpuTime() - time;
    runtime::echoBinSafe({"Time taken: ", runtime::toString(elapsed)});
    if (factorbench::isSome(divisor)) {
      runtime::echoBinSafe({"Result: ", bigints::toString(factorbench::get(divisor))});
    } else {
      runtime::echoBinSafe({"Result: None(BigInt)"});
    }
  } catch (const bigints::Defect& defect) {
    runtime::reportUnhandled(defect.what(), defect.kind());
  } catch (...) {
    runtime::reportCurrentException();
  }
  return 0;
}
