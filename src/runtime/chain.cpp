// Capture, symbolisation and text of the call chain in the failure report.
//
// The chain is captured as raw program counters by the toolchain's unwinder,
// which costs nothing until a report is due, and symbolised only when it is
// written, through libbacktrace and the program's own debug information. A
// frame belongs to the report when its source file is one of the project's:
// the project compiles with -ffile-prefix-map, so its paths are relative to
// the repository, while the C library and the C++ runtime have no debug
// information here or absolute paths under /usr. The reporting machinery is
// left out by name: this directory, and the library's defect constructors and
// raisers, which are where a defect is built rather than where it is raised.
//
// Nothing here allocates: a signal handler formats with it.
#include "src/runtime/chain.h"

#include <backtrace.h>
#include <link.h>
#include <unwind.h>

#include <cstring>

namespace runtime::detail {

namespace {

backtrace_state* symboliser = nullptr;

// The address range of the program's own code. The C library and the C++
// runtime are shared objects outside it; the project's libraries are linked
// statically into it.
uintptr_t programStart = 0;
uintptr_t programEnd = UINTPTR_MAX;

int findProgramRange(dl_phdr_info* info, std::size_t, void*) {
  // The first object listed is the program itself.
  uintptr_t start = UINTPTR_MAX, end = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    uintptr_t low = info->dlpi_addr + segment.p_vaddr;
    if (low < start) start = low;
    if (low + segment.p_memsz > end) end = low + segment.p_memsz;
  }
  if (start < end) {
    programStart = start;
    programEnd = end;
  }
  return 1;
}

// --- Capture -------------------------------------------------------------

_Unwind_Reason_Code recordFrame(_Unwind_Context* context, void* data) {
  auto& chain = *static_cast<CallChain*>(data);
  int exact = 0;
  uintptr_t pc = _Unwind_GetIPInfo(context, &exact);
  if (pc == 0) return _URC_END_OF_STACK;
  // A return address points past the call; the line being executed is the
  // call's. The interrupted frame of a signal carries its exact address.
  if (!exact) --pc;
  if (chain.total < CallChain::kInner) {
    chain.inner[chain.total] = pc;
  } else {
    chain.outer[(chain.total - CallChain::kInner) % CallChain::kOuter] = pc;
  }
  ++chain.total;
  return _URC_NO_REASON;
}

// --- Symbolisation ---------------------------------------------------------

struct Frame {
  const char* file;
  int line;
  const char* function;
};

// The most inline levels one program counter expands to that are kept.
constexpr std::size_t kMaxInline = 16;

struct Expansion {
  Frame frames[kMaxInline];
  std::size_t count = 0;
};

// Some compilers record the build directory as the compilation directory,
// which the symboliser puts in front of every repository-relative name.
const char* repositoryPath(const char* file) {
  static const char kBuildDirectory[] = BIGINTS_RUNTIME_BUILD_DIRECTORY "/";
  constexpr std::size_t kLength = sizeof kBuildDirectory - 1;
  if (file != nullptr && std::strncmp(file, kBuildDirectory, kLength) == 0) return file + kLength;
  return file;
}

int addExpansion(void* data, uintptr_t, const char* file, int line, const char* function) {
  auto& expansion = *static_cast<Expansion*>(data);
  file = repositoryPath(file);
  if (expansion.count < kMaxInline) expansion.frames[expansion.count++] = {file, line, function};
  return 0;
}

void ignoreError(void*, const char*, int) {}

bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool endsWith(const char* text, std::size_t length, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return length >= n && std::memcmp(text + length - n, suffix, n) == 0;
}

bool isReported(const Frame& frame) {
  // Repository-relative paths never start with "/" or "."; the C library's
  // own debug information, where installed, names its files "../csu/..." and
  // the like, should it ever be linked into the program.
  if (frame.file == nullptr || frame.file[0] == '/' || frame.file[0] == '.' ||
      frame.file[0] == '\0') {
    return false;
  }
  if (startsWith(frame.file, "src/runtime/")) return false;
  if (std::strcmp(frame.file, "bigints/value/defects.cpp") == 0) return false;
  if (std::strcmp(frame.file, "bigints/bigints.h") == 0 && frame.function != nullptr) {
    char name[128];
    TextBuffer plain{name, sizeof name};
    appendPlainName(plain, frame.function);
    if (endsWith(name, plain.size, "Defect")) return false;  // a defect's constructor
  }
  return true;
}

// GCC can describe one inlined call as two nested levels of the same
// procedure, the outer one at the procedure's opening line; only the inner
// one says which line runs.
bool isSameProcedure(const Frame& outer, const Frame& inner) {
  return outer.function != nullptr && inner.function != nullptr && outer.file != nullptr &&
         inner.file != nullptr && std::strcmp(outer.function, inner.function) == 0 &&
         std::strcmp(outer.file, inner.file) == 0;
}

// The reported frames of a sequence of program counters, oldest first.
struct Segment {
  static constexpr std::size_t kCapacity = CallChain::kInner * 4;
  Frame frames[kCapacity];
  std::size_t count = 0;

  void addCall(uintptr_t pc) {
    if (pc < programStart || pc >= programEnd || symboliser == nullptr) return;
    Expansion expansion;
    backtrace_pcinfo(symboliser, pc, addExpansion, ignoreError, &expansion);
    // libbacktrace lists the inlined calls innermost first.
    for (std::size_t i = expansion.count; i-- > 0;) {
      const Frame& frame = expansion.frames[i];
      if (i > 0 && isSameProcedure(frame, expansion.frames[i - 1])) continue;
      if (isReported(frame) && count < kCapacity) frames[count++] = frame;
    }
  }
};

// Static: a signal handler on an alternate stack has no room for them.
Segment olderCalls;
Segment newerCalls;

void symbolise(const CallChain& chain, std::size_t& hidden) {
  olderCalls.count = 0;
  newerCalls.count = 0;
  hidden = 0;
  if (chain.total > CallChain::kInner) {
    std::size_t firstKept = chain.total - CallChain::kOuter;
    if (firstKept < CallChain::kInner) firstKept = CallChain::kInner;
    hidden = firstKept - CallChain::kInner;
    for (std::size_t f = chain.total; f-- > firstKept;) {
      olderCalls.addCall(chain.outer[(f - CallChain::kInner) % CallChain::kOuter]);
    }
  }
  std::size_t innerCount = chain.total < CallChain::kInner ? chain.total : CallChain::kInner;
  for (std::size_t f = innerCount; f-- > 0;) newerCalls.addCall(chain.inner[f]);
}

void appendLine(TextBuffer& out, const Frame& frame) {
  std::size_t start = out.size;
  out.append(frame.file);
  if (frame.line > 0) {
    out.append("(");
    out.appendDecimal(static_cast<uint64_t>(frame.line));
    out.append(")");
  }
  std::size_t width = out.size - start;
  for (std::size_t i = width; i < 24; ++i) out.append(" ");
  out.append(" ");
  if (frame.function != nullptr) appendPlainName(out, frame.function);
  out.append("\n");
}

// --- Plain names -----------------------------------------------------------

struct OperatorName {
  const char code[3];
  const char* symbol;
};

constexpr OperatorName kOperators[] = {
    {"nw", "new"}, {"na", "new[]"}, {"dl", "delete"},    {"da", "delete[]"}, {"ps", "+"},
    {"ng", "-"},   {"ad", "&"},     {"de", "*"},         {"co", "~"},        {"pl", "+"},
    {"mi", "-"},   {"ml", "*"},     {"dv", "/"},         {"rm", "%"},        {"an", "&"},
    {"or", "|"},   {"eo", "^"},     {"aS", "="},         {"pL", "+="},       {"mI", "-="},
    {"mL", "*="},  {"dV", "/="},    {"rM", "%="},        {"aN", "&="},       {"oR", "|="},
    {"eO", "^="},  {"ls", "<<"},    {"rs", ">>"},        {"lS", "<<="},      {"rS", ">>="},
    {"eq", "=="},  {"ne", "!="},    {"lt", "<"},         {"gt", ">"},        {"le", "<="},
    {"ge", ">="},  {"ss", "<=>"},   {"nt", "!"},         {"aa", "&&"},       {"oo", "||"},
    {"pp", "++"},  {"mm", "--"},    {"cm", ","},         {"pm", "->*"},      {"pt", "->"},
    {"cl", "()"},  {"ix", "[]"},    {"cv", "conversion"}};

const char* operatorSymbol(const char* code) {
  for (const OperatorName& op : kOperators) {
    if (code[0] == op.code[0] && code[1] == op.code[1]) return op.symbol;
  }
  return nullptr;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

bool readLength(const char*& p, std::size_t& length) {
  if (!isDigit(*p)) return false;
  length = 0;
  while (isDigit(*p)) length = length * 10 + static_cast<std::size_t>(*p++ - '0');
  return std::strlen(p) >= length;
}

// Skips a substitution or template parameter reference: S_, S12_, St, T_, T0_.
bool skipReference(const char*& p) {
  ++p;
  if (isLower(*p)) {
    ++p;
    return true;
  }
  while (isDigit(*p) || isUpper(*p)) ++p;
  if (*p != '_') return false;
  ++p;
  return true;
}

// Skips a bracketed group up to its closing 'E', stepping over source names
// whole so that the letters inside them are not read as brackets.
bool skipGroup(const char*& p) {
  int depth = 1;
  ++p;
  while (depth > 0) {
    char c = *p;
    if (c == '\0') return false;
    if (isDigit(c)) {
      std::size_t length;
      if (!readLength(p, length)) return false;
      p += length;
    } else if (c == 'S' || c == 'T') {
      if (!skipReference(p)) return false;
    } else {
      if (c == 'I' || c == 'N' || c == 'X' || c == 'L') ++depth;
      if (c == 'E') --depth;
      ++p;
    }
  }
  return true;
}

struct Piece {
  const char* text = nullptr;
  std::size_t length = 0;
};

// Reads one component of a nested name, keeping the last name seen: a
// constructor keeps its class's name, a destructor gets "~" in front of it.
bool readComponent(const char*& p, Piece& last, bool& destructor) {
  char c = *p;
  if (isDigit(c)) {
    std::size_t length;
    if (!readLength(p, length)) return false;
    last = {p, length};
    p += length;
  } else if (c == 'S' || c == 'T') {
    return skipReference(p);
  } else if (c == 'I') {
    return skipGroup(p);
  } else if (c == 'C' && p[1] != '\0') {
    p += 2;
  } else if (c == 'D' && p[1] != '\0') {
    destructor = true;
    p += 2;
  } else if (c == 'B') {
    std::size_t length;
    ++p;
    if (!readLength(p, length)) return false;
    p += length;  // an ABI tag
  } else if (c == 'U') {
    static const char kLambda[] = "lambda";
    last = {kLambda, sizeof kLambda - 1};
    while (*p != '\0' && *p != '_') ++p;
    if (*p == '_') ++p;
  } else if (c == 'L') {
    ++p;  // internal linkage
  } else if (isLower(c) && p[1] != '\0') {
    const char* symbol = operatorSymbol(p);
    if (symbol == nullptr) return false;
    last = {symbol, std::strlen(symbol)};
    p += 2;
  } else {
    return false;
  }
  return true;
}

bool appendMangledName(TextBuffer& out, const char* mangled) {
  const char* p = mangled + 2;
  // A local entity is reported as the procedure that encloses it.
  if (*p == 'Z') ++p;
  Piece last;
  bool destructor = false;
  if (*p == 'N') {
    ++p;
    while (*p == 'r' || *p == 'V' || *p == 'K' || *p == 'R' || *p == 'O') ++p;
    while (*p != 'E') {
      if (*p == '\0' || !readComponent(p, last, destructor)) return false;
    }
  } else {
    if (*p == 'L') ++p;
    if (p[0] == 'S' && p[1] == 't') p += 2;
    if (!readComponent(p, last, destructor)) return false;
  }
  if (last.text == nullptr) return false;
  if (destructor) out.append("~");
  out.append(last.text, last.length);
  return true;
}

// A name as the debug information spells it, e.g. "operator*" or "foo<int>".
void appendSourceName(TextBuffer& out, const char* name) {
  const char* end = std::strchr(name, '<');
  std::size_t length =
      end != nullptr && end != name ? static_cast<std::size_t>(end - name) : std::strlen(name);
  static const char kOperator[] = "operator";
  constexpr std::size_t kOperatorLength = sizeof kOperator - 1;
  if (std::strncmp(name, kOperator, kOperatorLength) == 0 && name[kOperatorLength] != '\0' &&
      !isLower(name[kOperatorLength]) && !isUpper(name[kOperatorLength]) &&
      name[kOperatorLength] != '_') {
    name += kOperatorLength;
    length = std::strlen(name);
  }
  out.append(name, length);
}

}  // namespace

void TextBuffer::append(const char* text, std::size_t length) noexcept {
  if (length > capacity - size) length = capacity - size;
  std::memcpy(data + size, text, length);
  size += length;
}

void TextBuffer::append(const char* text) noexcept { append(text, std::strlen(text)); }

void TextBuffer::appendDecimal(uint64_t value) noexcept {
  char digits[20];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) append(&digits[--n], 1);
}

void appendPlainName(TextBuffer& out, const char* name) noexcept {
  std::size_t start = out.size;
  if (name[0] == '_' && name[1] == 'Z' && appendMangledName(out, name)) return;
  out.size = start;
  appendSourceName(out, name);
}

void captureChain(CallChain& chain) noexcept {
  chain.total = 0;
  _Unwind_Backtrace(recordFrame, &chain);
}

void appendChain(TextBuffer& out, const CallChain& chain, bool withHeader) noexcept {
  std::size_t hidden;
  symbolise(chain, hidden);
  std::size_t total = olderCalls.count + hidden + newerCalls.count;
  if (total == 0) {
    out.append("No stack traceback available\n");
    return;
  }
  if (withHeader) out.append("Traceback (most recent call last)\n");
  constexpr std::size_t kMaxListed = 128, kOldest = 31, kNewest = 96;
  auto appendCall = [&](std::size_t i) {
    if (i < olderCalls.count) {
      appendLine(out, olderCalls.frames[i]);
    } else if (i >= olderCalls.count + hidden) {
      appendLine(out, newerCalls.frames[i - olderCalls.count - hidden]);
    }
  };
  if (total <= kMaxListed) {
    for (std::size_t i = 0; i < total; ++i) appendCall(i);
    return;
  }
  for (std::size_t i = 0; i < kOldest; ++i) appendCall(i);
  out.append("(");
  out.appendDecimal(total - kOldest - kNewest);
  out.append(" calls omitted) ...\n");
  for (std::size_t i = total - kNewest; i < total; ++i) appendCall(i);
}

void prepareSymboliser() noexcept {
  dl_iterate_phdr(findProgramRange, nullptr);
  if (symboliser == nullptr) symboliser = backtrace_create_state(nullptr, 0, ignoreError, nullptr);
}

}  // namespace runtime::detail
