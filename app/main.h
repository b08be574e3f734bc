#pragma once
// The app's entry and the root of its screens. The root keeps the window's
// state, pushes the window title and the help topics to the host whenever they
// change, and opens the files named at start once the first frame is drawn.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/async.h"
#include "app/help/help.h"
#include "app/host_bridge.h"

namespace app {

struct MainScreenParts;

// What the root takes of the main window's screens: the window's own (tests
// may put stand-ins in their place).
struct AppScreens {
  // The home screen of the window's state, a child of `parent`.
  std::function<QWidget*(AppState& state, QWidget* parent)> home;
  // Opens one path on behalf of the screen `context`; shows its own failures.
  std::function<Task<void>(QWidget* context, AppState& state, std::string path)> openPath;
  // Gives the root its look.
  std::function<void(QWidget& root)> theme;
  // The about and help dialogs the host's menu asks for (none: nothing shown).
  std::function<void(QWidget* context, AppState& state)> showAbout;
  std::function<void(QWidget* context, AppState& state, std::optional<std::string> topic,
                     std::optional<std::string> query)>
      showHelp;

  // The window's own screens: the main screen with the map, opening through
  // the file operations with the platform's dialogs, the app's theme and its
  // about and help dialogs. `adapt` may change the main screen's parts before
  // the screen is made (a harness answers the file dialogs and new windows).
  static AppScreens studio(std::function<void(MainScreenParts&)> adapt = nullptr);
};

// "<file name or Untitled>[ •] – Carvanta Studio".
std::string windowTitle(const AppState& state);

// The "helpTopics" message of a book: the menu's texts and every topic with its
// search text (title, keywords and body without markup).
Json helpTopicsMessage(const Strings& strings, const HelpBook& book);

class CarvantaApp : public QWidget {
  Q_OBJECT

 public:
  // `host` outlives the root.
  CarvantaApp(std::vector<std::string> files, std::unique_ptr<AppState> state, HostBridge& host,
              AppScreens screens = AppScreens::studio(), QWidget* parent = nullptr);
  ~CarvantaApp() override;

  AppState& state() { return *state_; }
  const std::vector<std::string>& files() const { return files_; }
  QWidget* home() const { return home_; }
  // Whether the first frame has been drawn (before it, files are not opened).
  bool hasWindow() const { return hasWindow_; }

  // Logs the paths and opens the first of them once the window exists.
  Task<void> openFiles(std::vector<std::string> paths);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void setWindowTitle_(const std::string& title);
  void sendHelpTopics_();
  Task<void> afterFirstFrame_();
  void menuCall_(const std::string& method, const Json& arguments);

  std::vector<std::string> files_;
  std::unique_ptr<AppState> state_;
  HostBridge& host_;
  AppScreens screens_;
  QWidget* home_ = nullptr;
  HelpLibrary help_;
  std::optional<std::string> lastTitle_, lastHelpLanguage_;
  bool hasWindow_ = false;
  bool frameWatched_ = false;
};

struct AppSetup;

// The entry: numbers and dates of Qt in en_US (the app writes its own), the state
// of a new window, and the root with the files of the command line (arguments
// that do not start with "-"). Starts no backend. Needs a QApplication.
std::unique_ptr<CarvantaApp> main(const std::vector<std::string>& arguments, HostBridge& host,
                                  AppScreens screens = AppScreens::studio(), AppSetup setup = {});

}  // namespace app
