#pragma once
// The one screen of a window: the header, the map and the data panel side by
// side (or stacked on a narrow window) and the status bar. It binds the
// window's keyboard shortcuts, moves the list selection with the arrow keys,
// asks before the window closes over unsaved changes and starts further
// windows. It keeps no scenario data: every part reads the state when it is
// refreshed, once per turn of the event loop after the state changed.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/ui/file_ops.h"
#include "app/ui/header.h"
#include "app/ui/messages.h"
#include "app/ui/new_window_io.h"

class QKeyEvent;

namespace app {

class SplitView;
class StatusBar;
class TurnRefresh;

// The data pane beside the map, given the screen's file operations (for
// saving and exporting the shown solution).
using DataPaneFactory = std::function<QWidget*(AppState& state, FileOps fileOps, QWidget* parent)>;

struct MainScreenParts {
  // The file operations bound to the screen (none: with the platform's dialogs).
  std::function<FileOps(QWidget* context, AppState& state)> fileOps;
  DataPaneFactory dataPane;                                       // none: an empty pane
  std::function<QWidget*(AppState& state, QWidget* parent)> map;  // none: the map pane
  std::shared_ptr<WindowLauncher> launcher;                       // none: the program again
  // The dialogs of the help, settings and about; none leaves their controls disabled.
  std::function<void(QWidget* context, AppState& state, std::optional<std::string> topic,
                     std::optional<std::string> query)>
      showHelp;
  std::function<void(QWidget*context, AppState&state)> showSettings, showAbout;
  bool canGenerate = false;  // whether the file operations have a generator dialog
  MessageTimings timings = {};
};

class MainScreen : public QWidget {
  Q_OBJECT

 public:
  // Map and data panel stand side by side from this width on.
  static constexpr int kSideBySideFrom = 900;
  static constexpr double kDefaultSplit = 0.6;

  MainScreen(AppState& state, MainScreenParts parts, QWidget* parent = nullptr);
  ~MainScreen() override;

  AppState& state() const { return state_; }
  Header* header() const { return header_; }
  SplitView* split() const { return split_; }
  StatusBar* statusBar() const { return statusBar_; }
  QWidget* mapPane() const { return map_; }
  QWidget* dataPane() const { return data_; }
  const FileOps& fileOps() const { return *fileOps_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  HeaderActions headerActions_();
  bool key_(QKeyEvent* event);
  bool dialogUp_() const;
  void help_();
  Task<void> newWindow_();
  Task<void> exitRequested_();
  void exit_();

  AppState& state_;
  MainScreenParts parts_;
  std::optional<FileOps> fileOps_;
  Header* header_ = nullptr;
  SplitView* split_ = nullptr;
  StatusBar* statusBar_ = nullptr;
  QWidget* map_ = nullptr;
  QWidget* data_ = nullptr;
  TurnRefresh* refresh_ = nullptr;
  QPointer<QWidget> guarded_;  // the top-level window whose close is guarded
  bool asking_ = false, closing_ = false, focused_ = false;
};

}  // namespace app
