#pragma once
// A deadline over work that cannot be interrupted from inside (GLPK's translation
// runs in this process and has no way to be stopped): when the limit passes before
// the watchdog is destroyed, its action runs on the watchdog's own thread.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace modra {

class Watchdog {
 public:
  // The action must not return to the watched work (it ends the process, for instance).
  Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry);
  // Cancels the action unless it has begun, and waits for the thread.
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
  std::thread thread_;
};

}  // namespace modra
