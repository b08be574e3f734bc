#pragma once
// For the dialog tests: the real root of the app (its dialogs wired as in the
// program) on a state whose backend clients are scripted, shown as a window,
// and small helpers to find what the top dialog shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <memory>

#include "app/app_state_testing.h"
#include "app/main.h"
#include "app/ui/messages.h"

namespace app::testing {

template <class Pred>
bool spinUntil(Pred pred, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!pred() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return pred();
}

class DialogsTest : public StateTest {
 protected:
  // The root with the program's screens, 1000 x 700, after its first frame.
  void openWindow(AppScreens screens = AppScreens::standIns(), QSize size = {1000, 700}) {
    root = std::make_unique<CarvantaApp>(std::vector<std::string>{}, make(), host, std::move(screens));
    root->resize(size);
    root->show();
    root->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return root->hasWindow(); }));
    (void)QTest::qWaitForWindowActive(root.get());
  }
  void TearDown() override { root.reset(); }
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
