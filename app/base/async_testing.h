#pragma once
// For tests only: runs the event loop until a task is done (or a limit passes).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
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

}  // namespace app::testing
