/*
 * Checks the coroutine tasks with small coroutines on the real event loop. A task runs to its
 * first wait when called, a Completer supplies the result by hand, and a suspended waiter goes on
 * only once await or settle turns the loop. Expectations placed between completing and turning the
 * loop therefore see the state before a waiter has run.
 */
#include "app/base/async.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/base/async_testing.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

Task<int> twice(Task<int> input) {
  const int v = co_await input;
  co_return v * 2;
}

Task<void> record(Task<int> input, std::vector<int>* seen) { seen->push_back(co_await input); }

// With an input that is already done, the wait does not suspend and the throw happens inside the
// call; the promise stores it, so the caller still gets a Task.
Task<int> throwing(Task<int> input) {
  co_await input;
  throw std::runtime_error("broken");
}

TEST(Async, ManyWaitersResumedFromTheEventLoopOnly) {
  Completer<int> c;
  std::vector<int> seen;
  auto a = record(c.task(), &seen);
  auto b = record(c.task(), &seen);
  auto d = twice(c.task());
  c.complete(21);
  c.complete(99);  // ignored
  EXPECT_TRUE(seen.empty()) << "a waiter ran inside complete()";
  EXPECT_EQ(await(d), 42);
  await(a);
  await(b);
  EXPECT_EQ(seen, (std::vector<int>{21, 21}));
  // Awaiting a finished task goes on at once.
  EXPECT_EQ(await(twice(c.task())), 42);
}

TEST(Async, ErrorsReachEveryWaiter) {
  Completer<int> c;
  auto t1 = twice(c.task());
  auto t2 = throwing(ready(1));
  c.failWith(std::logic_error("no"));
  EXPECT_THROW(await(t1), std::logic_error);
  EXPECT_THROW(await(t2), std::runtime_error);
}

TEST(Async, RaceTakesTheFirstAndLeavesTheOtherRunning) {
  Completer<int> slow, fast;
  auto loser = twice(slow.task());
  auto r = race(loser, fast.task());
  fast.complete(7);
  EXPECT_EQ(await(r), 7);
  EXPECT_FALSE(loser.isDone());
  // The loser still waits for slow and goes on to 5 * 2 = 10, while the race keeps its 7.
  slow.complete(5);
  EXPECT_EQ(await(loser), 10);
  EXPECT_EQ(r.result(), 7);
}

TEST(Async, TimeoutAndDelay) {
  Completer<int> never;
  auto t = withTimeout(never.task(), 20ms);
  try {
    await(t);
    FAIL();
  } catch (const TimeoutError&) {
  }
  // The timer outlasts the result; if it fires later, its error meets a finished state and is
  // ignored.
  EXPECT_EQ(await(withTimeout(ready(3), 1000ms)), 3);
  auto d = delay(30ms);
  EXPECT_FALSE(d.isDone());
  await(d);
}

// Counts, from its destructor, the frames that are gone (ended or destroyed).
struct Gone {
  int* count;
  ~Gone() { ++*count; }
};

class Owner : public QObject {
 public:
  Task<void> waitAndMark(Task<int> input, bool* resumed) {
    co_await input;
    *resumed = true;
  }
  Task<void> waitFor(Task<void> step, int* gone) {
    const Gone mark{gone};
    co_await step;
  }
};

TEST(Async, AFrameWhoseContextDiedIsDestroyedNotResumed) {
  Completer<int> c;
  bool resumed = false;
  auto owner = std::make_unique<Owner>();
  auto t = owner->waitAndMark(c.task(), &resumed);
  // The frame is still waiting here, so its posted resume finds the context null and destroys it.
  owner.reset();
  c.complete(1);
  EXPECT_THROW(await(t), AbandonedError);
  EXPECT_FALSE(resumed);

  Owner alive;
  auto t2 = alive.waitAndMark(ready(2), &resumed);
  await(t2);
  EXPECT_TRUE(resumed);
}

TEST(Async, SettleEndsAChainOfFramesWhoseContextDied) {
  Completer<void> c;
  int gone = 0;
  auto owner = std::make_unique<Owner>();
  auto inner = owner->waitFor(c.task(), &gone);
  auto middle = owner->waitFor(inner, &gone);
  // Destroying a frame fails its task with AbandonedError, which posts the resume of the next one:
  // inner, middle, then outer.
  auto outer = owner->waitFor(middle, &gone);
  owner.reset();
  c.complete();
  EXPECT_EQ(gone, 0);  // every frame goes at its own resume, one turn of the loop after the last
  testing::settle();
  EXPECT_EQ(gone, 3);
  ASSERT_TRUE(outer.isDone());
  EXPECT_THROW(outer.result(), AbandonedError);
}

TEST(Async, SettleGivesUpOnEventsThatPostThemselvesWithoutEnd) {
  QObject context;
  int turns = 0;
  std::function<void()> again = [&] {
    ++turns;
    QTimer::singleShot(0, &context, again);
  };
  again();
  // Each turn posts another event, so only the limit ends this loop.
  testing::settle(100ms);
  EXPECT_GT(turns, 2);
}

}  // namespace
}  // namespace app
