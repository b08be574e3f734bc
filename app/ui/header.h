#pragma once
// The toolbar at the top of the main screen: the logo with the file's name and
// saved state, the problem chooser, the file tools and their menu, solve or
// cancel, the language, the settings and the help. It keeps no state: every
// control reads the state when it is refreshed, and menus fill themselves
// when they open.
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"

class QLabel;
class QMenu;

namespace app {

// What the header's controls run; a command that is not given leaves its
// control disabled.
struct HeaderActions {
  std::function<void()> newScenario, open, save, saveAs, importOld, openExample, generateProblem, exportSolution;
  std::function<void(const std::string& path)> openRecent;
  std::function<void()> newWindow, solve, settings, help, about;
};

// The folder of a recent path as the menu shows it: the text before the last
// "/" or "\" (the whole path when there is none after the first character),
// with the home folder (HOME, else USERPROFILE) shortened to "~".
std::string folderText(const std::string& path);
// The folder as shown in one line: "…" and the last 39 characters of a
// longer one than 40 characters.
std::string shortFolderText(const std::string& folder);

// The logo and, unless compact, the file name over its saved state.
class HeaderLogo : public QWidget {
  Q_OBJECT

 public:
  explicit HeaderLogo(QWidget* parent = nullptr);
  void show(const std::string& fileName, const std::string& savedState, bool compact);
  QLabel* nameLabel() const { return name_; }
  QLabel* stateLabel() const { return state_; }
  bool compact() const { return compact_; }

 private:
  QWidget* names_;
  QLabel* name_;
  QLabel* state_;
  bool compact_ = false;
};

// The button of the problem chooser: the current problem's name, its badge
// and a chevron; its menu lists, adds, duplicates and deletes problems.
class ProblemChooser : public QPushButton {
  Q_OBJECT

 public:
  ProblemChooser(AppState& state, QWidget* parent = nullptr);
  void refresh();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  QMenu* menu() const { return menu_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* badge() const { return badge_; }

 private:
  void fillMenu_();

  AppState& state_;
  QLabel* name_;
  QLabel* badge_;
  QMenu* menu_;
};

class Header : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideToolsFrom = 1100;  // file tools with their labels
  static constexpr int kFullLogoFrom = 700;    // the file name beside the logo

  Header(AppState& state, HeaderActions actions, QWidget* parent = nullptr);
  void refresh();

  HeaderLogo* logo() const { return logo_; }
  ProblemChooser* chooser() const { return chooser_; }
  // New, open and save, in this order.
  const std::vector<QToolButton*>& fileTools() const { return fileTools_; }
  QToolButton* moreButton() const { return more_; }
  QMenu* fileMenu() const { return fileMenu_; }
  QPushButton* solveButton() const { return solve_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* languageButton() const { return language_; }
  QMenu* languageMenu() const { return languageMenu_; }
  QToolButton* settingsButton() const { return settings_; }
  QToolButton* helpButton() const { return help_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyWidth_();
  void fillFileMenu_();
  void fillLanguageMenu_();

  AppState& state_;
  HeaderActions actions_;
  HeaderLogo* logo_;
  ProblemChooser* chooser_;
  std::vector<QToolButton*> fileTools_;
  QToolButton* more_;
  QMenu* fileMenu_;
  QPushButton* solve_;
  QPushButton* cancel_;
  QPushButton* language_;
  QMenu* languageMenu_;
  QToolButton* settings_;
  QToolButton* help_;
  bool wideTools_ = true;
  QTimer spinnerTimer_;
  int spinnerAngle_ = 0;
};

}  // namespace app
