// The failure report of an unhandled error and the two fatal limits.
//
// The raise hook records the chain where a defect is built, before the stack
// unwinds to the handler in main; the report is formatted from that record
// once the defect has reached main. Both the record and the text live in
// static storage, so a report needs no memory even when memory is what ran
// out.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#include "src/runtime/chain.h"
#include "src/runtime/runtime.h"

namespace runtime {

namespace {

detail::CallChain recordedChain;
bool chainRecorded = false;

detail::CallChain currentChain;
char reportText[1 << 16];

[[noreturn]] void writeAndExit(const detail::TextBuffer& out) {
  std::fwrite(out.data, 1, out.size, stderr);
  std::fflush(stderr);
  std::exit(1);
}

// The unqualified name of the exception's dynamic type.
void appendKind(detail::TextBuffer& out, const std::exception& error) {
  // A type's mangled name is an encoding without the "_Z" prefix.
  char mangled[256] = "_Z";
  std::snprintf(mangled + 2, sizeof mangled - 2, "%s", typeid(error).name());
  detail::appendPlainName(out, mangled);
}

}  // namespace

void recordRaisePoint() noexcept {
  detail::captureChain(recordedChain);
  chainRecorded = true;
}

void reportUnhandled(const char* message, const char* kind) noexcept {
  detail::TextBuffer out{reportText, sizeof reportText};
  if (chainRecorded) {
    detail::appendChain(out, recordedChain, /*withHeader=*/false);
  } else {
    detail::captureChain(currentChain);
    detail::appendChain(out, currentChain, /*withHeader=*/true);
  }
  out.append("Error: unhandled exception: ");
  out.append(message);
  out.append(" [");
  out.append(kind);
  out.append("]\n");
  writeAndExit(out);
}

void reportCurrentException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    reportOutOfMemory();
  } catch (const std::exception& error) {
    char kind[256];
    detail::TextBuffer kindText{kind, sizeof kind - 1};
    appendKind(kindText, error);
    kind[kindText.size] = '\0';
    reportUnhandled(error.what(), kind);
  } catch (...) {
    reportUnhandled("an exception of unknown type", "unknown");
  }
}

void reportOutOfMemory() noexcept {
  static const char kMessage[] = "out of memory\n";
  std::fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
  std::fflush(stderr);
  std::exit(1);
}

void reportCallDepthLimit() noexcept {
  detail::TextBuffer out{reportText, sizeof reportText};
  detail::captureChain(currentChain);
  detail::appendChain(out, currentChain, /*withHeader=*/true);
  out.append("Error: call depth limit reached in a debug build (");
  out.appendDecimal(kCallDepthLimit);
  out.append(" nested calls of the program's procedures)\n");
  writeAndExit(out);
}

}  // namespace runtime
