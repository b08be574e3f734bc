/*
 * Finds the program to run and tells whether it offers the option -data-stdin. modraBinary builds
 * one candidate path and throws unless a regular file is there. supportsDataStdin looks for the
 * option in the program's help output and remembers the answer by path for the whole process.
 */
#include "pyModra/modraProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "base/childProcess.h"
#include "pyModra/ModraException.h"
#include "pyModra/ModraTools.h"

namespace pyModra {

namespace {

#if defined(__linux__)
constexpr const char* kPlatformFolder = "binLinux";
#elif defined(__APPLE__)
constexpr const char* kPlatformFolder = "binMac";
#elif defined(_WIN32)
constexpr const char* kPlatformFolder = "binWin";
#else
constexpr const char* kPlatformFolder = "bin";
#endif

std::filesystem::path packageFolder() {
  std::error_code ec;
  // Where this link cannot be read, ec is set instead of an exception thrown, and the current
  // folder serves as the base.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::current_path() : program.parent_path()) / "pyModra";
}

// What each probed program answered; lives as long as the process.
std::mutex gSupportMutex;
// Read and written under gSupportMutex.
std::map<std::string, bool> gDataStdinSupport;

bool probe(const std::string& modraBin, std::chrono::duration<double> limit) {
  try {
    const auto start = std::chrono::steady_clock::now();
    base::ChildProcess child({.argv = {modraBin, "-h"},
                              .stdinMode = base::StreamMode::null,
                              .stdoutMode = base::StreamMode::pipe,
                              .stderrMode = base::StreamMode::toStdout,
                              .environment = std::nullopt});
    const base::ChildProcess::Output output = child.communicate("", {}, limit);
    // The limit covers reading and exit together: if the output takes 3 of 5 seconds, 2 remain for
    // the wait.
    const auto left = limit - (std::chrono::steady_clock::now() - start);
    if (output.timedOut || !child.waitFor(left)) {
      stopProcessTree(&child);
      return false;
    }
    // The error stream shares this pipe, so help printed there counts too. The exit status is not
    // looked at.
    return output.out.find("-data-stdin") != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string modraBinary() {
  const char* home = std::getenv("MODRAHOME");
  // An empty MODRAHOME counts as unset.
  const std::filesystem::path candidate = home != nullptr && *home != '\0'
                                              ? std::filesystem::path(home) / "bin" / kModraProgramName
                                              : packageFolder() / kPlatformFolder / kModraProgramName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(candidate, ec)) {
    throw ModraException("Can't find Modra binary: " + candidate.string() +
                         " - set MODRAHOME to the MODRA installation (MODRAHOME/bin/" + kModraProgramName + ")");
  }
  return candidate.string();
}

bool supportsDataStdin(const std::string& modraBin, std::chrono::duration<double> limit) {
  {
    std::lock_guard lock(gSupportMutex);
    const auto it = gDataStdinSupport.find(modraBin);
    if (it != gDataStdinSupport.end()) return it->second;
  }
  // Probing without the lock keeps a slow program from holding up other threads. Two threads may
  // probe the same path at once; emplace then keeps the first answer.
  const bool supported = probe(modraBin, limit);
  std::lock_guard lock(gSupportMutex);
  // A failed or timed-out probe is remembered as false as well, so a later call with a longer
  // limit does not try again.
  gDataStdinSupport.emplace(modraBin, supported);
  return supported;
}

}  // namespace pyModra
