// The runtime both programs share: start-up, the line writer, the CPU clock,
// the text form of a double, the failure report, the signal handlers and the
// two fatal limits (exhausted memory and call depth).
//
// Nothing here depends on the big-integer library, so the greeting program
// links it alone. The piece that knows the library's defect classes is
// src/runtime/defect_report.h.
//
// Invariants: every report is formatted into static storage and written to
// standard error in one write; the paths that end the process never return
// and never allocate once they have started writing.
#ifndef BIGINTS_RUNTIME_RUNTIME_H
#define BIGINTS_RUNTIME_RUNTIME_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace runtime {

// Ignores SIGPIPE, installs the one fatal-signal handler on an alternate
// stack and prepares the symboliser. The argument vector and the environment
// are kept, never read.
void startUp(int argc, char** argv);

// Writes the texts and a line feed as one line to standard output, under the
// stream's lock, then flushes. A line that cannot be written (a full device,
// a closed stream) ends the run: "Error: cannot write to standard output: "
// and the system's reason on standard error, exit status 1. A closed pipe
// (EPIPE) is no failure: its reader stopped early, and the run goes on.
void echoBinSafe(std::initializer_list<std::string_view> texts);

// CPU time of the calling thread in seconds; 0 when the clock cannot be read.
double cpuTime();

// "%.16g", with ".0" appended to a plain integer and every not-a-number
// spelled "nan".
std::string toString(double x);

// --- The failure report ----------------------------------------------------

// Records the calls active at this point (the raise hook of the library's
// defects). Costs nothing until it runs; allocates nothing.
void recordRaisePoint() noexcept;

// Writes the report of an unhandled error: the calls recorded by the last
// recordRaisePoint (or, when none were recorded, the current chain under the
// traceback header), then "Error: unhandled exception: <message> [<kind>]".
// Exits with status 1.
[[noreturn]] void reportUnhandled(const char* message, const char* kind) noexcept;

// For use inside a catch (...) block: exhausted memory ends with
// reportOutOfMemory, any other exception with reportUnhandled and the
// exception's unqualified type name as its kind.
[[noreturn]] void reportCurrentException() noexcept;

// "out of memory" and a line feed on standard error, exit status 1.
[[noreturn]] void reportOutOfMemory() noexcept;

// --- The call-depth limit ----------------------------------------------------

// What is counted: nested activations of the programs' own procedures, each
// of which opens with a CallDepthGuard. The library's operations are leaves
// that never call back into the programs and never recurse, so they are not
// counted; the unwinder still lists them in every report.
inline constexpr int kCallDepthLimit = 2000;

// Writes the traceback of the current chain and the depth-limit message, then
// exits with status 1.
[[noreturn]] void reportCallDepthLimit() noexcept;

#ifdef BIGINTS_RUNTIME_NO_CALL_TRACKING
// Built without the guard (and without the raise hook), to measure what the
// mechanism costs.
// Nothing to count; [[maybe_unused]] since the guards are otherwise unused.
class [[maybe_unused]] CallDepthGuard {};
#else
class CallDepthGuard {
 public:
  CallDepthGuard() {
    if (++depth_ >= kCallDepthLimit) reportCallDepthLimit();
  }
  ~CallDepthGuard() { --depth_; }
  CallDepthGuard(const CallDepthGuard&) = delete;
  CallDepthGuard& operator=(const CallDepthGuard&) = delete;

  static int depth() { return depth_; }

 private:
  // The programs are single-threaded.
  static inline int depth_ = 0;
};
#endif

// --- Memory ----------------------------------------------------------------

// Whether the system can still back a request of this many bytes with real
// memory (physical memory the kernel reports as available, plus free swap,
// within the process's memory cgroup limit when there is one). True when the
// figures cannot be read: then the allocator alone decides.
bool systemCanBack(std::size_t bytes) noexcept;
// The room left under the memory limit of the cgroup that cgroupText (the
// text of /proc/self/cgroup) names, in the cgroup file system mounted at
// root: the unified hierarchy's memory.max less memory.current, else the
// version-1 memory controller's memory.limit_in_bytes less
// memory.usage_in_bytes (under root/memory). False when neither limit can be
// read. Allocates nothing.
bool cgroupMemoryRoom(const char* cgroupText, const char* root, uint64_t& room) noexcept;

}  // namespace runtime

#endif  // BIGINTS_RUNTIME_RUNTIME_H
