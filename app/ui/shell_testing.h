#pragma once
// For the tests of the main screen: the app's entry with the real main screen
// in a shown window, its preferences and credential store of its own, file
// dialogs and window starts answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/main.h"
#include "app/secret_store.h"
#include "app/testing/tools.h"
#include "app/ui/main_screen.h"
#include "app/ui/messages.h"

namespace app::testing {

struct FakeDialogs : FileDialogs {
  std::optional<std::string> openChoice, saveChoice;  // none: the dialog is cancelled
  int opens = 0, saves = 0;
  Task<std::optional<std::string>> openFile(QWidget*, std::vector<FileGroup>) override {
    ++opens;
    return ready(openChoice);
  }
  Task<std::optional<std::string>> saveFile(QWidget*, FileGroup, std::string) override {
    ++saves;
    return ready(saveChoice);
  }
  Task<bool> confirmReplace(QWidget*, const Strings&, std::string path) override {
    replaceQuestions.push_back(path);
    return ready(replace);
  }
  std::vector<std::string> replaceQuestions;  // the files asked about
  bool replace = true;                        // the answer
};

struct FakeLauncher : WindowLauncher {
  int starts = 0;
  bool fail = false;
  Task<void> openNewWindow() override {
    ++starts;
    if (fail) return failed<void>(std::make_exception_ptr(std::runtime_error("the program cannot be started")));
    return ready();
  }
};

class ShellTest : public ::testing::Test {
 public:
  ShellTest() { preference("language", "en"); }
  ~ShellTest() override {
    if (app_) runUntilDone(app_->state().quit(), std::chrono::seconds(20));
    app_.reset();
  }

  // Written to the preference file before the window starts.
  void preference(const char* key, const QVariant& value) {
    QSettings prefs(prefsFile(), QSettings::IniFormat);
    prefs.setValue(QLatin1String(key), value);
  }
  std::optional<QVariant> stored(const char* key) {
    QSettings prefs(prefsFile(), QSettings::IniFormat);
    const QVariant value = prefs.value(QLatin1String(key));
    return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
  }
  QString prefsFile() const { return QString::fromStdString((folder.path() / "prefs.ini").string()); }

  // The app's entry with the main screen in a shown window of `size`.
  void start(QSize size = {1200, 800}) {
    AppScreens screens = AppScreens::studio();
    screens.home = [this](AppState& state, QWidget* parent) -> QWidget* {
      MainScreenParts parts = this->parts;
      parts.fileOps = [this](QWidget* context, AppState& s) {
        return FileOps(context, s, FileServices{.dialogs = dialogs});
      };
      parts.launcher = launcher;
      return new MainScreen(state, std::move(parts), parent);
    };
    auto store = std::make_unique<MemorySecretStore>();
    if (storedKey) await(store->write("backend.apiKey", *storedKey));
    app_ = main({}, host, screens, {.preferencesFile = prefsFile(), .secrets = std::move(store), .timings = timings});
    app_->resize(size);
    app_->show();
    app_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
    settle();
  }
  // The state's changes shown: the screen refreshes once per turn of the loop.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  MainScreen& screen() { return *static_cast<MainScreen*>(app_->home()); }
  AppState& state() { return app_->state(); }
  CarvantaApp& window() { return *app_; }
  DialogHost* dialogHost() { return DialogHost::of(app_.get()); }
  // Where a key typed now goes.
  QWidget* keyTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : app_.get();
  }

  void openExample() {
    const std::string text = *resourceAssets()("assets/examples/brandenburg.crva");
    state().openScenario(Scenario::parse(text), "brandenburg.crva");
    settle();
  }

  TempFolder folder;
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
  MainScreenParts parts;                 // what the test gives the screen besides dialogs and launcher
  std::optional<std::string> storedKey;  // in the credential store at the start
  Timings timings;
  ChannelHost host;

 protected:
  std::unique_ptr<CarvantaApp> app_;
};

}  // namespace app::testing
