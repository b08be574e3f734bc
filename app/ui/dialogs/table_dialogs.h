#pragma once
// The dialogs around pasted tables and node lists: the paste and import dialog
// (a preview of how the columns are read, corrections, errors by row, applying
// with the address look-ups), the clipboard side of the tables' copy actions,
// and the geocoding of the whole node list with its progress dialog. A refused
// API key of a remote server asks for a new one and runs again.
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/base/async.h"
#include "app/model/table_io.h"
#include "app/ui/messages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace app {

class DialogCard;

// Asks for a new API key with a message and the confirm button's key; none
// when the user cancels or leaves the field empty.
using ApiKeyQuestion = std::function<Task<std::optional<std::string>>(QPointer<QWidget> context, AppState& state,
                                                                      std::string message, std::string actionKey)>;

// The API key dialog of the solve command.
ApiKeyQuestion apiKeyDialog();

struct TableDialogServices {
  ApiKeyQuestion askApiKey = apiKeyDialog();  // none: a refused key is shown as a failure
  MessageTimings timings = {};
};

// The paste dialog for a node or edge table; done when it is closed and its
// note, if any, is shown.
Task<void> showPasteDialog(QPointer<QWidget> context, AppState& state, TableKind kind,
                           TableDialogServices services = {});

// Puts the text on the clipboard and notes the number of copied lines.
void copyText(QWidget* context, AppState& state, const std::string& text, const MessageTimings& timings = {});

// Locates every node of the filtered list that has an address, after a question.
Task<void> locateAll(QPointer<QWidget> context, AppState& state, TableDialogServices services = {});

// The common answer to a failed address look-up: a refused key of a remote
// server asks for a new one (true: stored, run again); anything else shows the
// failure, with the line that nothing was imported when `imported` is false.
Task<bool> lookupFailed(QPointer<QWidget> context, AppState& state, std::exception_ptr error,
                        std::optional<bool> imported, TableDialogServices services = {});

// The content of the paste dialog.
class PasteDialog : public QWidget {
  Q_OBJECT

 public:
  PasteDialog(AppState& state, TableKind kind, const QString& initialText, TableDialogServices services,
              DialogCard* card);
  ~PasteDialog() override;

  bool applying() const { return progress_.has_value(); }
  QPlainTextEdit* textField() const { return text_; }
  QToolButton* pasteButton() const { return paste_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* applyButton() const { return apply_; }
  TableImport* table() const { return table_.get(); }
  const std::optional<ImportCheck>& check() const { return check_; }
  // The lines of the preview (header row of drop-downs not counted).
  int previewRows() const { return previewRows_; }
  // The preview's column drop-downs, left to right.
  std::vector<QComboBox*> columnChoosers() const;
  // The text of one error line.
  std::string errorText(const ImportError& error) const;

  // Closes the dialog with the check of a finished apply (none: closed without).
  std::function<void(std::optional<ImportCheck>)> onClosed;

 private:
  friend struct PasteApply;
  void parse_();
  void recheck_();
  void pasteClipboard_();
  void startApply_();
  void rebuild_();
  void setProgress_(std::optional<std::pair<int, int>> progress);
  QWidget* buildControls_(QWidget* parent);
  QWidget* buildPreview_(QWidget* parent);
  QWidget* buildAddressChips_(QWidget* parent);
  QWidget* buildSummary_(QWidget* parent);

  AppState& state_;
  TableKind kind_;
  TableDialogServices services_;
  DialogCard* card_;
  QPlainTextEdit* text_;
  QToolButton* paste_;
  QWidget* dynamic_ = nullptr;
  QPointer<QWidget> retired_;
  QVBoxLayout* dynamicColumn_;
  QLabel* progressText_;
  QProgressBar* progressBar_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QScrollArea* preview_ = nullptr;
  int scroll_ = 0;
  int previewRows_ = 0;
  std::shared_ptr<TableImport> table_;
  std::optional<ImportCheck> check_;
  std::optional<std::pair<int, int>> progress_;
  bool stop_ = false;
};

}  // namespace app
