/*
 * Checks the pool's limit, order, reuse of threads, handling of exceptions and shutdown. Gate
 * holds tasks inside the pool so that the number running is known before a check is made; the
 * other tests use short tasks and waitIdle or the destructor.
 */
#include "carvantaCore/host/threadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "carvantaCore/host/oneShotEvent.h"

namespace carvantaCore {
namespace {

constexpr auto LONG = std::chrono::seconds(60);

// Tasks that block until released, and count how many run at once.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int maxRunning = 0;
  int started = 0;
  bool open = false;

  // Blocks its pool thread until release. Waiting gives up the mutex, so the other tasks can enter
  // and be counted.
  void task() {
    std::unique_lock lock(mutex);
    ++running;
    ++started;
    maxRunning = std::max(maxRunning, running);
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
    --running;
  }
  bool waitStarted(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, LONG, [&] { return started >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(ThreadPool, AtMostEightRunAndTheNinthWaitsForAFreeThread) {
  ThreadPool pool(8);
  Gate gate;
  for (int i = 0; i < 8; ++i) pool.submit([&] { gate.task(); });
  ASSERT_TRUE(gate.waitStarted(8));
  OneShotEvent ninth;
  pool.submit([&] { ninth.set(); });
  EXPECT_FALSE(ninth.waitFor(std::chrono::milliseconds(50)));  // all eight threads are busy
  gate.release();
  EXPECT_TRUE(ninth.waitFor(LONG));
  pool.waitIdle();
  EXPECT_EQ(gate.maxRunning, 8);
  EXPECT_EQ(pool.threadCount(), 8u);
}

// The worker reports the pool idle and counts itself as idle under one hold of the lock. After
// waitIdle, the next submit therefore finds 1 idle thread for 1 queued task and starts none.
TEST(ThreadPool, IdleThreadsAreReused) {
  ThreadPool pool(8);
  for (int i = 0; i < 20; ++i) {
    pool.submit([] {});
    pool.waitIdle();
  }
  EXPECT_EQ(pool.threadCount(), 1u);
}

// `order` needs no lock: a single pool thread writes it, and the test reads it after waitIdle.
TEST(ThreadPool, OneThreadRunsTasksFirstInFirstOut) {
  ThreadPool pool(1);
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) pool.submit([&order, i] { order.push_back(i); });
  pool.waitIdle();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(ThreadPool, AFailingTaskDoesNotStopItsThread) {
  ThreadPool pool(1);
  std::atomic<int> done{0};
  pool.submit([] { throw std::runtime_error("task failed"); });
  pool.submit([&] { ++done; });
  pool.waitIdle();
  EXPECT_EQ(done.load(), 1);
}

// The end of the block destroys the pool without waitIdle, so tasks still queued are run by the
// destructor. `done` lives outside the block and outlasts them.
TEST(ThreadPool, DestructionRunsWhatIsQueued) {
  std::atomic<int> done{0};
  {
    ThreadPool pool(2);
    for (int i = 0; i < 50; ++i) pool.submit([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 50);
}

}  // namespace
}  // namespace carvantaCore
