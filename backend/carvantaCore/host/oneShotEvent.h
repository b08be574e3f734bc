#pragma once
// An event that is set once and stays set; setting it again changes nothing.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace carvantaCore {

class OneShotEvent {
 public:
  void set();
  bool isSet() const;
  void wait() const;
  // True when the event is set within the time-out.
  bool waitFor(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace carvantaCore
