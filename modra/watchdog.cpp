/*
 * One thread sleeps on a condition variable until the deadline passes or the destructor cancels.
 */
#include "modra/watchdog.h"

namespace modra {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  thread_ = std::thread([this, deadline, action = std::move(onExpiry)] {
    std::unique_lock lock(mutex_);
    // The predicate also catches a cancellation notified before this wait began.
    if (changed_.wait_until(lock, deadline, [this] { return cancelled_; })) return;
    lock.unlock();
    action();
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  // An action already begun is waited out here.
  thread_.join();
}

}  // namespace modra
