#pragma once
// How every screen talks to the user: a dialog host inside the main window (a
// scrim and a stack of cards, focus kept in the top card), short notes that
// vanish by themselves, the error dialog and the busy dialog around a long task.
// Nothing here runs a nested event loop: dialogs answer through callbacks and
// tasks, and every continuation checks that its context still exists.
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/async.h"
#include "app/base/timings.h"
#include "app/i18n/strings.h"

class QFrame;
class QLabel;

namespace app {

// The overlay of one window: it covers the window while a card is up, takes
// every pointer event outside the cards and keeps the focus in the top card.
class DialogHost : public QWidget {
  Q_OBJECT

 public:
  // The host of the window of `context`, made on first use.
  static DialogHost* of(QWidget* context);

  // Shows `card` on top of the stack. A dismissible card is closed by Escape or
  // a tap outside it, after `onDismiss` has run.
  void push(QWidget* card, bool dismissible, std::function<void()> onDismiss = {});
  // Whether Escape and a tap outside close `card` from now on.
  void setDismissible(QWidget* card, bool dismissible);
  // Removes `card` (anywhere in the stack) and deletes it later.
  void close(QWidget* card);
  int depth() const { return static_cast<int>(cards_.size()); }
  QWidget* top() const;
  // Places the cards again, after one of them changed its size hint.
  void relayout() { place_(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  explicit DialogHost(QWidget* window);
  ~DialogHost() override;
  void place_();
  void dismissTop_();
  void keepFocus_(QWidget* now);

  struct Card {
    QPointer<QWidget> widget;
    bool dismissible;
    std::function<void()> onDismiss;
  };
  std::vector<Card> cards_;
};

// The look of every dialog's card: white, rounded corners and a thin border.
void styleAsCard(QFrame& card);

struct MessageTimings {
  std::chrono::milliseconds note = Timings{}.note;
  std::chrono::milliseconds busyMinimum = Timings{}.busyMinimum;
  // The busy dialog's stopwatch (tests inject their own).
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// A floating note at the bottom of the window; it replaces the note showing.
// Nothing happens when the context is gone or hidden.
void showNote(QWidget* context, const std::string& text, const MessageTimings& timings = {});
// The note showing in the window of `context`, if any (for tests and screens).
QLabel* currentNote(QWidget* context);

// A modal error with the message as selectable, scrolling plain text; done when
// closed (at once when the context is gone or hidden).
Task<void> showError(QPointer<QWidget> context, const Strings& strings, std::string message);

// A modal question with the text button "ui.cancel" first and the filled
// button `confirmKey` second: true for the confirm button only (Escape, a tap
// outside and a context that is gone or hidden count as no). A title, when
// given, stands above the text.
Task<bool> askConfirmation(QPointer<QWidget> context, const Strings& strings, std::string text, std::string confirmKey,
                           std::string title = {});

// One button of a question; the filled one confirms, the others are text buttons.
struct DialogButton {
  std::string label;  // finished text
  bool filled = false;
};

// A modal question with a title (none when empty), a plain text and buttons in the given order;
// the index of the chosen button, none when the dialog is closed otherwise (a
// tap outside it, Escape) or the context is gone.
Task<std::optional<int>> askChoice(QPointer<QWidget> context, std::string title, std::string text,
                                   std::vector<DialogButton> buttons);
// The card of the question on top of the window of `context`, if any.
QWidget* choiceCard(QWidget* context);

namespace detail {
// The shared part of busy: shows the card and calls `start` once it is on
// screen; `finish` closes it after the least time. Returns the card.
struct BusyRun {
  QPointer<QWidget> card;
  bool finished = false;
  std::chrono::steady_clock::time_point started;
};
QWidget* openBusyCard(QWidget* context, const std::string& text, const std::string& cancelLabel,
                      std::function<void()> onCancel);
void closeBusyCard(const std::shared_ptr<BusyRun>& run);
Task<void> restBusy(std::shared_ptr<BusyRun> run, MessageTimings timings);
}  // namespace detail

// A modal progress dialog around `task`: the task's result, none once the user
// cancelled (the cancel action then runs once), or the task's failure. The
// dialog stays at least `busyMinimum` on screen and cannot be dismissed.
template <class T>
Task<std::optional<T>> busy(QPointer<QWidget> context, std::string text, std::function<Task<T>()> task,
                            std::string cancelLabel, std::function<void()> cancel, MessageTimings timings = {}) {
  auto run = std::make_shared<detail::BusyRun>();
  run->started = timings.now();
  Completer<std::optional<T>> result;
  run->card = detail::openBusyCard(context, text, cancelLabel, [run, result, cancel]() mutable {
    if (run->finished) return;
    run->finished = true;
    detail::closeBusyCard(run);
    result.complete(std::optional<T>());
    if (cancel) cancel();
  });
  // The task starts once the dialog has been drawn.
  detail::post([run, result, task, timings]() mutable {
    if (run->finished) return;
    Task<T> work = task ? task() : Task<T>(std::make_shared<detail::State<T>>());
    work.then([run, result, work, timings]() mutable {
      if (run->finished) return;
      detail::restBusy(run, timings).then([run, result, work]() mutable {
        if (run->finished) return;
        run->finished = true;
        detail::closeBusyCard(run);
        if (work.failed()) {
          result.fail(work.state()->error);
        } else {
          result.complete(std::optional<T>(work.result()));
        }
      });
    });
  });
  return result.task();
}

}  // namespace app
