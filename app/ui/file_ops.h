#pragma once
// The file operations of the main window: saving and saving as, the names the
// save dialog proposes, and writing that never leaves a half-written file.
// Dialogs are behind an interface so that tests choose the paths.
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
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

// The platform's file dialogs (none: cancelled).
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual Task<std::optional<std::string>> saveFile(QWidget* context, FileGroup group, std::string suggested) = 0;
  // Whether an existing file may be replaced (asked when the extension turned
  // the chosen name into another file).
  virtual Task<bool> confirmReplace(QWidget* context, std::string path) = 0;
};

// Writes the bytes through a temporary file that replaces the target only when
// complete; a failure throws and keeps the old file.
using FileWriter = std::function<void(const std::string& path, const QByteArray& bytes)>;
void writeFileSafely(const std::string& path, const QByteArray& bytes);

class FileOps {
 public:
  FileOps(QWidget* context, AppState& state, std::shared_ptr<FileDialogs> dialogs, FileWriter writer = writeFileSafely);

  // The path with exactly one trailing "." + extension (repetitions of it,
  // in any case, removed first).
  static std::string withExtension(std::string path, std::string_view extension);
  // The names the save dialog proposes.
  static std::string scenarioName(AppState& state);
  static std::string solutionName(AppState& state);
  static std::string workbookName(AppState& state);

  // Saves the scenario to its path, or through the save dialog (always for
  // saveAs); a note on success, the error dialog on failure.
  static Task<void> save(FileOps ops, bool saveAs = false);
  // Writes bytes to `path` or to the path chosen in the save dialog; the
  // written path, none when cancelled or failed (the error is shown).
  static Task<std::optional<std::string>> writeBytes(FileOps ops, QByteArray bytes, std::string suggested,
                                                     FileGroup group, std::optional<std::string> path);

 private:
  QPointer<QWidget> context_;
  AppState* state_;
  std::shared_ptr<FileDialogs> dialogs_;
  FileWriter writer_;
};

}  // namespace app
