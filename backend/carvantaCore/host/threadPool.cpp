/*
 * Runs queued tasks on threads that are started on demand. mutex_ guards the queue, the counters
 * and the thread list; submit adds a task and perhaps a thread, and run takes tasks in order and
 * executes them without the lock. waitIdle relies on run raising running_ under the same lock that
 * removes the task.
 */
#include "carvantaCore/host/threadPool.h"

namespace carvantaCore {

// Zero becomes one, since without a thread no queued task would ever run.
ThreadPool::ThreadPool(std::size_t maxThreads) : maxThreads_(maxThreads == 0 ? 1 : maxThreads) {}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // A new thread only when no idle one will take the task.
    if (idleThreads_ < queue_.size() && threads_.size() < maxThreads_) threads_.emplace_back([this] { run(); });
  }
  work_.notify_one();
}

void ThreadPool::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

std::size_t ThreadPool::threadCount() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void ThreadPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idleThreads_;
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idleThreads_;
    if (queue_.empty()) return;  // stopping, nothing left to run
    auto task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    try {
      task();
    } catch (...) {
      // The task's owner reports its own failures.
    }
    // Destroys what the task captured while running_ still counts it, so waitIdle returns only
    // after that, and without the lock, so a destructor may call the pool.
    task = nullptr;
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace carvantaCore
