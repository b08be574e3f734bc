#pragma once
// Asynchronous steps as C++20 coroutines on the Qt event loop.
//
// A Task starts at once and runs until its first wait; its result (a value or an
// exception) is kept in a shared state that any number of waiters may await.
// Waiters are always resumed from the event loop, never inside the code that
// completed the state (a signal handler, a socket callback). A coroutine that is
// a member function of a QObject takes that object as its context: when the
// object has been destroyed by the time the coroutine would be resumed, its frame
// is destroyed instead. Nothing here runs a nested event loop.
//
// Coroutines must take their arguments by value: a reference parameter may dangle
// at the first wait. Lambdas with captures must not be coroutines.
#include <QObject>
#include <QPointer>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace app {

// A wait that lasted longer than its limit. Deliberately no BackendException:
// callers tell a time-out apart from an answer of the backend.
class TimeoutError : public std::runtime_error {
 public:
  TimeoutError() : std::runtime_error("time-out") {}
};

// The result of a coroutine whose context object died before it finished.
class AbandonedError : public std::runtime_error {
 public:
  AbandonedError() : std::runtime_error("the operation was abandoned") {}
};

namespace detail {

// Runs fn from the event loop, soon.
void post(std::function<void()> fn);

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// A waiter is handed the finished state, so that it need not hold the state
// itself (which would make a cycle while the state is not done).
template <class T>
struct State : std::enable_shared_from_this<State<T>> {
  using Waiter = std::function<void(const State&)>;
  std::optional<Stored<T>> value;
  std::exception_ptr error;
  bool done = false;
  std::vector<Waiter> waiters;

  void finish() {
    done = true;
    if (waiters.empty()) return;
    post([self = this->shared_from_this(), w = std::move(waiters)] {
      for (const auto& fn : w) fn(*self);
    });
    waiters.clear();
  }
  void setValue(Stored<T> v) {
    if (done) return;
    value.emplace(std::move(v));
    finish();
  }
  void setError(std::exception_ptr e) {
    if (done) return;
    error = std::move(e);
    finish();
  }
  // fn runs from the event loop once the state is done (soon, when it already is).
  void then(Waiter fn) {
    if (done)
      post([self = this->shared_from_this(), fn = std::move(fn)] { fn(*self); });
    else
      waiters.push_back(std::move(fn));
  }
  Stored<T> get() const {
    if (error) std::rethrow_exception(error);
    return *value;
  }
};

// What every coroutine promise of ours knows: its context object, if any.
struct PromiseBase {
  QPointer<QObject> context;
  bool hasContext = false;

  PromiseBase() = default;
  template <class Self, class... Args>
  explicit PromiseBase(Self& self, Args&...) {
    if constexpr (std::is_base_of_v<QObject, std::remove_cvref_t<Self>>) {
      context = const_cast<std::remove_cvref_t<Self>*>(&self);
      hasContext = true;
    }
  }
  bool contextGone() const { return hasContext && context.isNull(); }
};

}  // namespace detail

template <class T>
class Task;

// Awaiting a state from a coroutine of ours.
template <class T>
struct StateAwaiter {
  std::shared_ptr<detail::State<T>> state;
  bool await_ready() const noexcept { return state->done; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::PromiseBase& promise = h.promise();
    QPointer<QObject> context = promise.context;
    const bool hasContext = promise.hasContext;
    state->then([h, context, hasContext](const detail::State<T>&) {
      if (hasContext && context.isNull())
        h.destroy();
      else
        h.resume();
    });
  }
  T await_resume() const {
    if constexpr (std::is_void_v<T>) {
      state->get();
    } else {
      return state->get();
    }
  }
};

namespace detail {

template <class T>
struct PromiseCore : PromiseBase {
  std::shared_ptr<State<T>> state = std::make_shared<State<T>>();
  using PromiseBase::PromiseBase;
  ~PromiseCore() {
    // A frame destroyed before its end (its context died): its waiters learn so.
    if (!state->done) state->setError(std::make_exception_ptr(AbandonedError()));
  }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { state->setError(std::current_exception()); }
};

template <class T>
struct Promise : PromiseCore<T> {
  using PromiseCore<T>::PromiseCore;
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& v) {
    this->state->setValue(T(std::forward<U>(v)));
  }
};

template <>
struct Promise<void> : PromiseCore<void> {
  using PromiseCore<void>::PromiseCore;
  Task<void> get_return_object();
  void return_void() { state->setValue(std::monostate{}); }
};

}  // namespace detail

// The running or finished result of an asynchronous step. Copies share it.
template <class T>
class Task {
 public:
  using promise_type = detail::Promise<T>;
  using value_type = T;

  explicit Task(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}

  bool isDone() const { return state_->done; }
  bool failed() const { return state_->done && state_->error != nullptr; }
  // The result; only when done. Rethrows the task's exception.
  T result() const {
    if constexpr (std::is_void_v<T>)
      state_->get();
    else
      return state_->get();
  }
  // fn runs from the event loop once the task is done.
  void then(std::function<void()> fn) const {
    state_->then([fn = std::move(fn)](const detail::State<T>&) { fn(); });
  }

  StateAwaiter<T> operator co_await() const { return {state_}; }
  const std::shared_ptr<detail::State<T>>& state() const { return state_; }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
  return Task<T>(this->state);
}
inline Task<void> Promise<void>::get_return_object() { return Task<void>(state); }
}  // namespace detail

// A result completed by hand (an answer line, a notification, a user's cancel);
// any number of coroutines may await its task. Later completions are ignored.
template <class T>
class Completer {
 public:
  Completer() : state_(std::make_shared<detail::State<T>>()) {}
  template <class U = T>
  requires(!std::is_void_v<U>) void complete(U value) { state_->setValue(std::move(value)); }
  void complete() requires std::is_void_v<T> { state_->setValue(std::monostate{}); }
  void fail(std::exception_ptr error) { state_->setError(std::move(error)); }
  template <class E>
  void failWith(E error) {
    fail(std::make_exception_ptr(std::move(error)));
  }
  bool isCompleted() const { return state_->done; }
  Task<T> task() const { return Task<T>(state_); }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

// Copies the result of `from` into `to` once `from` is done.
template <class T>
void forward(const Task<T>& from, std::shared_ptr<detail::State<T>> to) {
  from.state()->then([to](const detail::State<T>& source) {
    if (source.error)
      to->setError(source.error);
    else
      to->setValue(*source.value);
  });
}

// The result of whichever task finishes first. The other one is not cancelled:
// it runs on, and its result is dropped.
template <class T>
Task<T> race(const Task<T>& a, const Task<T>& b) {
  auto state = std::make_shared<detail::State<T>>();
  forward(a, state);
  forward(b, state);
  return Task<T>(state);
}

// A task that completes after `duration`.
Task<void> delay(std::chrono::milliseconds duration);

// The result of `task`, or TimeoutError when it takes longer than `limit`.
template <class T>
Task<T> withTimeout(const Task<T>& task, std::chrono::milliseconds limit) {
  auto state = std::make_shared<detail::State<T>>();
  forward(task, state);
  delay(limit).then([state] { state->setError(std::make_exception_ptr(TimeoutError())); });
  return Task<T>(state);
}

// A task that is already done.
template <class T>
Task<T> ready(T value) {
  auto state = std::make_shared<detail::State<T>>();
  state->setValue(std::move(value));
  return Task<T>(state);
}
inline Task<void> ready() {
  auto state = std::make_shared<detail::State<void>>();
  state->setValue(std::monostate{});
  return Task<void>(state);
}
template <class T>
Task<T> failed(std::exception_ptr error) {
  auto state = std::make_shared<detail::State<T>>();
  state->setError(std::move(error));
  return Task<T>(state);
}

}  // namespace app
