#pragma once
// Checks of texts (names of sets and parameters, index texts), and the stop of
// a child's whole process tree.
#include <sys/types.h>

#include <chrono>
#include <string_view>
#include <vector>

namespace base {
class ChildProcess;
}  // namespace base

namespace pyModra {

class ModraTools {
 public:
  ModraTools() = delete;
  // Tab, LF, VT, FF, CR or blank anywhere (ASCII only: a no-break space is none).
  static bool stringContainsWhitespace(std::string_view string);
  // Every character one of "-", "+", the digits, "." (the empty text passes).
  static bool strIsNumber(std::string_view str);
  // Every character an ASCII letter, a digit, "-", "_" or ".".
  static bool strIsValidIndex(std::string_view str);
  static bool strContains(std::string_view str0, std::string_view str1);
};

inline constexpr std::chrono::duration<double> kStopTimeout{2.0};

// Ends the child with every process it started. Does nothing for none or for a
// child that has ended. The descendants are collected before anything is
// signalled (an orphaned solver could no longer be found through its parent);
// then the child's process group, the child and the descendants get SIGTERM,
// `timeout` to end, and SIGKILL for what still runs. Returns once the child
// has ended or, after a further `timeout`, has been sent a kill.
void stopProcessTree(base::ChildProcess* process, std::chrono::duration<double> timeout = kStopTimeout);

namespace detail {
// All descendants of pid, each after its own descendants.
std::vector<pid_t> descendants(pid_t pid);
// Whether the process has not ended or one of pids (other than its own) still
// runs; a process that is gone, a zombie, or one we may not signal counts as ended.
bool isRunning(base::ChildProcess& process, const std::vector<pid_t>& pids);
}  // namespace detail

}  // namespace pyModra
