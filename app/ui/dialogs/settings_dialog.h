#pragma once
// The settings dialog: the language (at once) and the backend that computes,
// edited on a copy that takes effect with OK: the local program with its
// arguments and folder, or a remote server with its address and API key.
#include <QPointer>
#include <QWidget>

#include "app/app_state.h"
#include "app/base/async.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class DialogCard;
class FieldLabel;
class TextValueField;

class SettingsDialog : public QWidget {
  Q_OBJECT

 public:
  SettingsDialog(AppState& state, DialogCard* card);

  const BackendSettings& edited() const { return b_; }
  QComboBox* language() const { return language_; }
  QPushButton* localSegment() const { return local_; }
  QPushButton* remoteSegment() const { return remote_; }
  TextValueField* url() const { return url_; }
  TextValueField* apiKey() const { return apiKey_; }
  TextValueField* executable() const { return executable_; }
  TextValueField* arguments() const { return arguments_; }
  TextValueField* workDir() const { return workDir_; }

 private:
  void edit_(const BackendSettings::Changes& changes);
  void refresh_();
  void translate_();
  void ok_();

  AppState& state_;
  DialogCard* card_;
  BackendSettings b_;
  QComboBox* language_;
  std::string shownLanguage_;  // the language of the dialog's texts
  FieldLabel* languageLabel_ = nullptr;
  FieldLabel* backendLabel_ = nullptr;
  QLabel* localHelp_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* local_;
  QPushButton* remote_;
  QWidget* remoteFields_;
  QWidget* localFields_;
  TextValueField* url_;
  TextValueField* apiKey_;
  TextValueField* executable_;
  TextValueField* arguments_;
  TextValueField* workDir_;
};

// Shows the dialog when `context` is on screen; done when it is closed.
Task<void> showSettings(QPointer<QWidget> context, AppState& state);

}  // namespace app
