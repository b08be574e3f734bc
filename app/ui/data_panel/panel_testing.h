#pragma once
// Test support of the data panel: a state over a hand-made scenario in a chosen
// language, the real panel in a shown window, and helpers that act as a user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/app_state_logic_testing.h"
#include "app/ui/data_panel/data_panel.h"
#include "app/ui/messages.h"
#include "app/ui/theme.h"

namespace app::testing {

class PanelTest : public ::testing::Test, public LogicHarness {
 public:
  // Opens the scenario in `language` and shows the panel in a 1440 x 900 window.
  DataPanel& show(const std::string& text, const std::string& language = "de",
                  std::optional<std::string> problem = std::nullopt) {
    open(text, std::move(problem));
    state_->setLanguage(language);
    window_ = std::make_unique<QWidget>();
    window_->resize(1440, 900);
    applyTheme(*window_);
    panel_ = new DataPanel(*state_, DataPanelCallbacks{}, window_.get());
    panel_->setGeometry(0, 0, 700, 900);
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    settle();
    return *panel_;
  }
  // Lets queued rebuilds and deletions run.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  template <class W = QWidget>
  W* find(const QString& name) const {
    return window_->findChild<W*>(name);
  }
  // Types into a line edit as a user: focus, select all, the keys, each key in
  // a turn of the event loop of its own (so the panels refresh in between).
  static void type(QLineEdit* input, const QString& text, bool replace = true) {
    ASSERT_NE(input, nullptr);
    QPointer<QLineEdit> guard(input);
    input->setFocus();
    if (replace) QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    if (replace) QTest::keyClick(input, Qt::Key_Backspace);
    settle();
    for (const QChar c : text) {
      ASSERT_TRUE(guard);
      QTest::keyClicks(guard.data(), QString(c));
      settle();
    }
  }
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    settle();
  }
  // The texts of the visible labels under `root`.
  static QStringList texts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
      if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
    return out;
  }
  std::string json() const { return state_->scenario().toText(); }
  std::string de(std::string_view key, const JsonObject& args = JsonObject()) const {
    return state_->strings().call(key, args);
  }

  std::unique_ptr<QWidget> window_;
  DataPanel* panel_ = nullptr;
};

}  // namespace app::testing
