#include "app/base/async.h"

#include <QCoreApplication>
#include <QTimer>

namespace app {
namespace detail {

void post(std::function<void()> fn) {
  // The application object is the context: the call is dropped only when the
  // application itself has gone, and then nothing is left to resume.
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

}  // namespace detail

Task<void> delay(std::chrono::milliseconds duration) {
  Completer<void> done;
  QTimer::singleShot(duration, QCoreApplication::instance(), [done]() mutable { done.complete(); });
  return done.task();
}

}  // namespace app
