/*
 * Keeps a flag under a mutex and wakes waiters through a condition variable; the waits test the
 * flag itself, so a set() that came before the wait is not missed.
 */
#include "carvantaCore/host/oneShotEvent.h"

namespace carvantaCore {

void OneShotEvent::set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

bool OneShotEvent::isSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

void OneShotEvent::wait() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return set_; });
}

bool OneShotEvent::waitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return set_; });
}

}  // namespace carvantaCore
