// Exhausted memory: the global allocation function the programs use.
//
// Linux grants memory it does not have (overcommit) and only finds out when
// the pages are first touched, which the library does at once by zero-filling
// every new limb array. A request larger than the memory that can still be
// backed would therefore not fail as a std::bad_alloc but end the process, or
// a neighbour, through the kernel's out-of-memory killer. So a large request
// is first compared with what the system reports it can back (available
// memory plus free swap, and the room left under the memory cgroup's limit);
// one that cannot be met fails as std::bad_alloc, which the programs report
// as "out of memory". Small requests are not checked: they cannot exhaust
// the machine on their own, and the check stays off the benchmark's path.
// The figures are read when a large request arrives, and only then, so a run
// that makes none (every normal run of the programs) opens no file.
//
// The sanitizers bring their own allocator and limits; under them the
// standard allocation function stays in place.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "src/runtime/runtime.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIGINTS_RUNTIME_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BIGINTS_RUNTIME_SANITIZED 1
#endif

namespace runtime {

namespace {

constexpr std::size_t kCheckedRequest = std::size_t{1} << 28;  // 256 MiB

// Reads a small file whole into text, NUL-terminated; false if unreadable.
bool readSmallFile(const char* path, char* text, std::size_t capacity) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t size = 0;
  while (size + 1 < capacity) {
    ssize_t n = read(fd, text + size, capacity - 1 - size);
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  text[size] = '\0';
  return size > 0;
}

// The number after "key" in /proc/meminfo's text, in kB; false if absent.
bool meminfoKilobytes(const char* text, const char* key, uint64_t& kilobytes) {
  const char* line = std::strstr(text, key);
  if (line == nullptr) return false;
  char* end = nullptr;
  kilobytes = std::strtoull(line + std::strlen(key), &end, 10);
  return end != line + std::strlen(key);
}

bool readNumber(const char* path, uint64_t& value) {
  char text[64];
  if (!readSmallFile(path, text, sizeof text)) return false;
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text;  // "max" means no limit
}

// Copies root and the path of length `length` into directory; false if it
// does not fit.
bool joinPath(char* directory, std::size_t capacity, const char* root, const char* path,
              std::size_t length) {
  std::size_t rootLength = std::strlen(root);
  if (rootLength + length + 1 > capacity) return false;
  std::memcpy(directory, root, rootLength);
  std::memcpy(directory + rootLength, path, length);
  directory[rootLength + length] = '\0';
  return true;
}

// The room under the limit in directory's file `limitFile`, its use read
// from `usageFile`; false when the limit cannot be read.
bool roomUnder(const char* directory, const char* limitFile, const char* usageFile,
               uint64_t& room) {
  char path[600];
  uint64_t limit, current;
  if (std::strlen(directory) + 32 > sizeof path) return false;
  std::strcpy(path, directory);
  std::strcat(path, limitFile);
  if (!readNumber(path, limit)) return false;
  std::strcpy(path, directory);
  std::strcat(path, usageFile);
  if (!readNumber(path, current)) current = 0;
  room = limit > current ? limit - current : 0;
  return true;
}

// True when the comma-separated list holds "memory".
bool listsMemory(std::string_view list) {
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    if (list.substr(0, comma) == "memory") return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// The path of the process's cgroup in cgroupText (/proc/self/cgroup's
// lines, "<id>:<controllers>:<path>"), and its length: of the unified
// hierarchy's line "0::<path>" when unified, else of the line whose
// controllers include memory. Null when there is no such line.
const char* cgroupPath(const char* cgroupText, bool unified, std::size_t& length) {
  for (std::string_view rest(cgroupText); !rest.empty();) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    std::size_t first = line.find(':');
    std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    std::string_view controllers = line.substr(first + 1, second - first - 1);
    bool match =
        unified ? line.substr(0, first) == "0" && controllers.empty() : listsMemory(controllers);
    if (match) {
      length = line.size() - second - 1;
      return line.data() + second + 1;
    }
  }
  return nullptr;
}

}  // namespace

bool cgroupMemoryRoom(const char* cgroupText, const char* root, uint64_t& room) noexcept {
  char directory[512];
  char memoryRoot[512];
  std::size_t length = 0;
  // The unified hierarchy's memory.max ("max" is no limit)...
  if (const char* path = cgroupPath(cgroupText, true, length)) {
    if (joinPath(directory, sizeof directory, root, path, length) &&
        roomUnder(directory, "/memory.max", "/memory.current", room)) {
      return true;
    }
  }
  // ...else the version-1 memory controller's, mounted at <root>/memory.
  if (const char* path = cgroupPath(cgroupText, false, length)) {
    if (joinPath(memoryRoot, sizeof memoryRoot, root, "/memory", 7) &&
        joinPath(directory, sizeof directory, memoryRoot, path, length) &&
        roomUnder(directory, "/memory.limit_in_bytes", "/memory.usage_in_bytes", room)) {
      return true;
    }
  }
  return false;
}

namespace {

// The room left under the memory limit of the process's cgroup, if it has
// one.
bool cgroupRoom(uint64_t& room) {
  char text[4096];
  if (!readSmallFile("/proc/self/cgroup", text, sizeof text)) return false;
  return cgroupMemoryRoom(text, "/sys/fs/cgroup", room);
}

}  // namespace

bool systemCanBack(std::size_t bytes) noexcept {
  char text[8192];
  uint64_t available = 0, swapFree = 0;
  if (!readSmallFile("/proc/meminfo", text, sizeof text) ||
      !meminfoKilobytes(text, "MemAvailable:", available)) {
    return true;
  }
  meminfoKilobytes(text, "SwapFree:", swapFree);
  uint64_t backable = (available + swapFree) * 1024;
  uint64_t room;
  if (cgroupRoom(room) && room < backable) backable = room;
  return bytes <= backable;
}

}  // namespace runtime

#ifndef BIGINTS_RUNTIME_SANITIZED
// A request the allocator cannot meet ends the run at once with the report
// of exhausted memory: throwing std::bad_alloc needs memory for the
// exception itself, and when the allocator has none left the C++ runtime's
// reserve for that may be missing too (it is itself allocated at start-up),
// so a throw could end in std::terminate instead. A large request refused
// by the check above still throws: it leaves the small ones their memory.
void* operator new(std::size_t size) {
  if (size >= runtime::kCheckedRequest && !runtime::systemCanBack(size)) {
    throw std::bad_alloc();
  }
  if (size == 0) size = 1;
  for (;;) {
    if (void* memory = std::malloc(size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) runtime::reportOutOfMemory();
    handler();
  }
}

// The non-throwing form keeps its promise: null when there is no memory.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size >= runtime::kCheckedRequest && !runtime::systemCanBack(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
#endif
