#pragma once
// For tests only: runs the event loop until a task is done (or a limit passes).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <chrono>

#include "app/base/async.h"

namespace app::testing {

template <class T>
bool runUntilDone(const Task<T>& task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  QDeadlineTimer deadline(limit);
  while (!task.isDone() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return task.isDone();
}

template <class T>
T await(const Task<T>& task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  if (!runUntilDone(task, limit)) throw std::runtime_error("the task did not finish in time");
  return task.result();
}

// Runs the event loop for a while (for things that should NOT happen).
inline void spin(std::chrono::milliseconds duration) {
  QDeadlineTimer deadline(duration);
  while (!deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

template <class Pred>
bool spinUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  QDeadlineTimer deadline(limit);
  while (!pred() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  return pred();
}

// Sends the posted events, and those they post in turn, until none is left: the
// steps that a test left waiting end before the next test starts. A coroutine
// whose window has gone is destroyed at its next resume, and every resume is a
// posted event, so a chain of them needs as many turns of the loop; the program's
// end runs none, and a frame left waiting then is lost. Timers are not waited
// for. Gives up after `limit` on events that post themselves without end.
inline void settle(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  struct Counter : QObject {
    int delivered = 0;
    bool eventFilter(QObject*, QEvent*) override {
      ++delivered;
      return false;
    }
  } counter;
  QCoreApplication::instance()->installEventFilter(&counter);
  QDeadlineTimer deadline(limit);
  do {
    counter.delivered = 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (counter.delivered > 0 && !deadline.hasExpired());
  QCoreApplication::instance()->removeEventFilter(&counter);
}

// Settles the loop after each test of the program (its windows are gone by
// then), so that no step of a test runs into the next one or is still waiting
// when the program ends. For the tests' main, once.
inline void settleAfterEachTest() {
  struct Listener : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { settle(); }
  };
  ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

}  // namespace app::testing
