#pragma once
// The start trace of a solver process. When CARV_WORKER_TRACE names a file, the
// steps of the start are appended to it as "14:03:09 pid 731 - workerMain", and
// until `started` the stacks of all threads are dumped into it every
// TRACE_INTERVAL, so that a process that hangs while starting shows where.
// Without the variable nothing happens. No function here ever throws.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

namespace carvantaCore::startTrace {

inline constexpr std::chrono::seconds TRACE_INTERVAL{20};

// The program entry's first line, "main module of the binary": the file is
// opened, appended to and closed again; no dumps are started.
void entryLine();

// Records one step; the first step opens the file and starts the dumps.
void step(std::string_view message);

// The process has started: no more dumps, then the step "started".
void started();

// One trace file with its dump watchdog (the machinery of the functions above).
class Tracer {
 public:
  Tracer(std::filesystem::path file, std::chrono::milliseconds interval);
  ~Tracer();  // stops the dumps and closes the file
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  // Opens the file on first use (and starts the dumps); false when it cannot be opened.
  bool step(std::string_view message);
  void started();

 private:
  void stopDumps();
  void watch();

  const std::filesystem::path file_;
  const std::chrono::milliseconds interval_;
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread watchdog_;
};

// The line of one step without its line end: "%H:%M:%S pid <pid> - <message>".
std::string stepLine(std::string_view message);

// Writes the stacks of every thread of this process to fd, most recent call first.
void dumpAllThreads(int fd);

}  // namespace carvantaCore::startTrace
