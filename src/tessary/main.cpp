// tessary: the project's greeting program. It writes one line and ends; it
// uses nothing of the big-integer library, only the shared runtime.
#include "src/runtime/runtime.h"

int main(int argc, char** argv) {
  runtime::startUp(argc, argv);
  try {
    runtime::echoBinSafe({"Hello, World!"});
  } catch (...) {
    runtime::reportCurrentException();
  }
  return 0;
}
