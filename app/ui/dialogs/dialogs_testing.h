#pragma once
// For the dialog tests: the real root of the app (its dialogs wired as in the
// program) on a state whose backend clients are scripted, shown as a window,
// and small helpers to find what the top dialog shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <map>
#include <memory>

#include "app/app_state_testing.h"
#include "app/base/async_testing.h"
#include "app/main.h"
#include "app/ui/messages.h"

namespace app::testing {

// A backend whose start succeeds at once and whose address look-ups follow the
// test: per address a position, none (not found) or a failure status; a look-up
// waits while `gate` is set until the test completes it.
class DialogBackend : public ScriptedBackend {
 public:
  struct Answer {
    std::optional<GeoPoint> position;
    int failStatus = 0;  // a BackendException with this status
  };
  std::map<std::string, Answer> answers;
  std::vector<std::string> asked;
  std::optional<Completer<void>> gate;
  std::optional<std::string> postcode;  // other addresses: a hit where asked, with this postcode
  int failuresLeft = 0;                 // the next look-ups fail with `failStatus` regardless
  int failStatus = 401;

  Task<void> start() override {
    ++starts;
    return app::ready();
  }
  Task<std::vector<GeoHit>> geocode(std::string text, std::optional<GeoPoint> near) override {
    asked.push_back(text);
    if (gate) co_await gate->task();
    if (failuresLeft > 0) {
      --failuresLeft;
      throw BackendException(failStatus, "key refused");
    }
    if (!answers.count(text) && postcode && near) {
      GeoHit hit;
      hit.position = *near;
      hit.properties.set("postcode", *postcode);
      co_return std::vector<GeoHit>{hit};
    }
    const Answer answer = answers.count(text) ? answers[text] : Answer{};
    if (answer.failStatus) throw BackendException(answer.failStatus, "look-up failed");
    std::vector<GeoHit> hits;
    if (answer.position) {
      GeoHit hit;
      hit.position = *answer.position;
      hits.push_back(hit);
    }
    co_return hits;
  }
};

class DialogsTest : public StateTest {
 protected:
  // The state's clients from now on: one shared DialogBackend, counting starts.
  std::shared_ptr<DialogBackend> scriptBackend() {
    auto backend = std::shared_ptr<DialogBackend>(new DialogBackend, [](Backend* b) { b->deleteLater(); });
    state().setBackendFactory([this, backend](const BackendSettings&, const Timings&) {
      ++made;
      return BackendPtr(backend);
    });
    return backend;
  }
  // The root with the program's screens, 1000 x 700, after its first frame.
  void openWindow(AppScreens screens = AppScreens::studio(), QSize size = {1000, 700}) {
    root = std::make_unique<CarvantaApp>(std::vector<std::string>{}, make(), host, std::move(screens));
    root->resize(size);
    root->show();
    root->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return root->hasWindow(); }));
    QApplication::setActiveWindow(root.get());
    (void)spinUntil([&] { return root->isActiveWindow(); }, std::chrono::milliseconds(1000));
  }
  // Dialogs still open end with the window; their waiting tasks then finish
  // from the event loop.
  void TearDown() override {
    root.reset();
    spin(std::chrono::milliseconds(30));
  }
  AppState& state() { return root->state(); }
  QWidget* context() { return root->home(); }
  DialogHost* dialogs() { return DialogHost::of(root.get()); }
  QWidget* top() { return dialogs()->top(); }
  // Where a key typed now goes.
  QWidget* keyTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : root.get();
  }
  // The button of the top dialog with this text.
  QAbstractButton* button(const QString& text) {
    if (!top()) return nullptr;
    for (auto* b : top()->findChildren<QAbstractButton*>())
      if (b->text() == text && b->isVisible()) return b;
    return nullptr;
  }
  QAbstractButton* buttonOf(const std::string& key) {
    return button(QString::fromStdString(state().strings().call(key)));
  }
  // The texts of the visible labels of the top dialog, in creation order.
  QStringList labels() {
    QStringList out;
    if (top())
      for (auto* l : top()->findChildren<QLabel*>())
        if (l->isVisibleTo(top())) out << l->text();
    return out;
  }
  std::string t(const std::string& key, const JsonObject& args = JsonObject()) {
    return state().strings().call(key, args);
  }
  QString qt(const std::string& key, const JsonObject& args = JsonObject()) {
    return QString::fromStdString(t(key, args));
  }

  ChannelHost host;
  std::unique_ptr<CarvantaApp> root;
};

}  // namespace app::testing
