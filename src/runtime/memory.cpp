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

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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

// The directory of the process's memory cgroup, from the unified
// hierarchy's line "0::<path>" of /proc/self/cgroup; false if there is none.
bool cgroupDirectory(char* directory, std::size_t capacity) {
  char text[1024];
  if (!readSmallFile("/proc/self/cgroup", text, sizeof text)) return false;
  const char* line = std::strstr(text, "0::");
  if (line == nullptr || (line != text && line[-1] != '\n')) return false;
  line += 3;
  std::size_t length = std::strcspn(line, "\n");
  static const char kRoot[] = "/sys/fs/cgroup";
  if (sizeof kRoot + length > capacity) return false;
  std::memcpy(directory, kRoot, sizeof kRoot - 1);
  std::memcpy(directory + sizeof kRoot - 1, line, length);
  directory[sizeof kRoot - 1 + length] = '\0';
  return true;
}

// The room left under the cgroup's memory limit, if it has one.
bool cgroupRoom(uint64_t& room) {
  char directory[512];
  if (!cgroupDirectory(directory, sizeof directory)) return false;
  char path[sizeof directory + 32];
  uint64_t limit, current;
  std::strcpy(path, directory);
  std::strcat(path, "/memory.max");
  if (!readNumber(path, limit)) return false;
  std::strcpy(path, directory);
  std::strcat(path, "/memory.current");
  if (!readNumber(path, current)) current = 0;
  room = limit > current ? limit - current : 0;
  return true;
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
void* operator new(std::size_t size) {
  if (size >= runtime::kCheckedRequest && !runtime::systemCanBack(size)) {
    throw std::bad_alloc();
  }
  if (size == 0) size = 1;
  for (;;) {
    if (void* memory = std::malloc(size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
#endif
