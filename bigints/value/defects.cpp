// Defects: the error objects of the library and their fixed message shapes.
//
// Every defect calls the raise hook from its constructor. The constructor
// runs inside the procedure that raises, before the throw starts unwinding,
// so a hook that walks the stack there sees every call that was active at the
// raise point.
#include <atomic>

#include "bigints/bigints.h"

namespace bigints {

namespace {
std::atomic<Defect::RaiseHook> raiseHook{nullptr};
}  // namespace

Defect::RaiseHook Defect::setRaiseHook(RaiseHook hook) noexcept { return raiseHook.exchange(hook); }

Defect::Defect(std::string message) : message_(std::move(message)) {
  if (RaiseHook hook = raiseHook.load(std::memory_order_relaxed)) hook();
}

void raiseIndexDefect(int64_t index, int64_t length) {
  if (length <= 0) throw IndexDefect("index out of bounds, the container is empty");
  throw IndexDefect("index " + std::to_string(index) + " not in 0 .. " +
                    std::to_string(length - 1));
}

void raiseIndexDefect(int64_t index, int64_t lo, int64_t hi) {
  throw IndexDefect("index " + std::to_string(index) + " not in " + std::to_string(lo) + " .. " +
                    std::to_string(hi));
}

void raiseOverflowDefect() { throw OverflowDefect("over- or underflow"); }

void raiseRangeDefect(int64_t value, int64_t lo, int64_t hi) {
  throw RangeDefect("value out of range: " + std::to_string(value) + " notin " +
                    std::to_string(lo) + " .. " + std::to_string(hi));
}

void raiseDivByZeroDefect() { throw DivByZeroDefect("division by zero"); }

void raiseAssertionDefect(const char* file, int64_t line, int64_t column, const char* expression) {
  throw AssertionDefect(std::string(file) + "(" + std::to_string(line) + ", " +
                        std::to_string(column) + ") `" + expression + "` ");
}

}  // namespace bigints
