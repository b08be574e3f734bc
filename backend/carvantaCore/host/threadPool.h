#pragma once
// A pool of at most N threads with one first-in-first-out queue without limit.
// Threads are started as tasks arrive, up to N, and idle threads are reused.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace carvantaCore {

class ThreadPool {
 public:
  explicit ThreadPool(std::size_t maxThreads = 8);
  // Runs the tasks still queued, then joins every thread.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues a task. An exception that leaves a task is dropped; the thread goes on.
  void submit(std::function<void()> task);

  // Blocks until the queue is empty and no task runs.
  void waitIdle();

  std::size_t threadCount() const;

 private:
  void run();

  const std::size_t maxThreads_;
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idleThreads_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace carvantaCore
