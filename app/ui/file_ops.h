#pragma once
// The file operations of the main window: opening a scenario through the file
// dialog or by path, importing older text files through the backend, the
// example, a new or generated scenario, saving the scenario and its solution,
// and the solution workbook. Writes never leave a half-written file. Dialogs
// and the generator are behind interfaces so that tests answer them.
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/base/async.h"

namespace app {

// A group of file types of the open and save dialogs; the first extension is
// the one enforced on saving.
struct FileGroup {
  std::string label;
  std::vector<std::string> extensions;
  std::string typeIdentifier;  // empty where the platform filters by extension only
};

namespace fileGroups {
const FileGroup& scenario();
const FileGroup& solution();
const FileGroup& legacy();
const FileGroup& workbook();
}  // namespace fileGroups

// The platform's file dialogs (none: cancelled). A dialog that cannot be shown
// fails its task.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual Task<std::optional<std::string>> openFile(QWidget* context, std::vector<FileGroup> groups) = 0;
  virtual Task<std::optional<std::string>> saveFile(QWidget* context, FileGroup group, std::string suggested) = 0;
  // Whether an existing file may be replaced (asked when the extension turned
  // the chosen name into another file).
  virtual Task<bool> confirmReplace(QWidget* context, const Strings& strings, std::string path) = 0;
};

// Qt's own file dialogs (not the desktop's), modal over the context's window,
// and the replace question as a card of the window's dialog host.
class QtFileDialogs : public FileDialogs {
 public:
  Task<std::optional<std::string>> openFile(QWidget* context, std::vector<FileGroup> groups) override;
  Task<std::optional<std::string>> saveFile(QWidget* context, FileGroup group, std::string suggested) override;
  Task<bool> confirmReplace(QWidget* context, const Strings& strings, std::string path) override;
  // The name filter of a group: "Carvanta (*.crva)".
  static QString filterOf(const FileGroup& group);
};

// Writes the bytes through a temporary file that replaces the target only when
// complete; a failure throws and keeps the old file.
using FileWriter = std::function<void(const std::string& path, const QByteArray& bytes)>;
void writeFileSafely(const std::string& path, const QByteArray& bytes);

// The generator dialog: a generated scenario, none when the user closed it.
using GeneratorDialog = std::function<Task<std::optional<Scenario>>(QWidget* context, AppState& state)>;

// What the operations use of the world outside the state.
struct FileServices {
  std::shared_ptr<FileDialogs> dialogs = std::make_shared<QtFileDialogs>();
  FileWriter writer = writeFileSafely;
  GeneratorDialog generator = nullptr;  // none: generateProblem does nothing
  AssetReader assets = resourceAssets();
  // The busy dialog's stopwatch.
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// A light handle on the operations of one screen: copies share everything and
// read the state afresh when an operation starts. Every operation completes
// when its visible effect is done and reports its own failures on the screen;
// none fails its task. Nothing is shown once `context` has left the window.
class FileOps {
 public:
  FileOps(QWidget* context, AppState& state, FileServices services = {});

  // Opens a scenario or an older file chosen in the open dialog.
  Task<void> open() const;
  // Opens a path of the recent files or of the command line; a path that cannot
  // be read leaves the recent files.
  Task<void> openPath(std::string path) const;
  // Saves the scenario to its path, or through the save dialog (always for saveAs).
  Task<void> save(bool saveAs = false) const;
  // The current problem's solution as a document, and as a workbook.
  Task<void> saveSolution() const;
  Task<void> exportSolution() const;
  Task<void> openExample() const;
  // Imports an older file chosen in the open dialog.
  Task<void> importOld() const;
  Task<void> newScenario() const;
  Task<void> generateProblem() const;

  QWidget* context() const { return context_; }
  AppState& state() const { return *state_; }

  // The path with exactly one trailing "." + extension (repetitions of it,
  // in any case, removed first).
  static std::string withExtension(std::string path, std::string_view extension);
  // The names the save dialog proposes.
  static std::string scenarioName(AppState& state);
  static std::string solutionName(AppState& state);
  static std::string workbookName(AppState& state);

 private:
  friend struct FileSteps;
  QPointer<QWidget> context_;
  AppState* state_;
  std::shared_ptr<const FileServices> services_;
};

}  // namespace app
