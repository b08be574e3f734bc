/*
 * Lets the user change the interface language and the backend settings in one card. A language
 * choice goes straight to the application state, while backend edits collect in the copy b_ and
 * reach the state only through ok_(). The field and segment callbacks pass single changes to
 * edit_(), which replaces the copy and lets refresh_() bring the segments, the visible field group
 * and the warning in line with it. showSettings() loads the API key before it builds the dialog,
 * because the constructor takes the copy, and then waits until the card reports that it has
 * closed.
 */
#include "app/ui/dialogs/settings_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include "app/backend/backend_remote.h"
#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/inputs.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// A QPointer whose widget has been destroyed converts to null here, so a context that has gone
// counts as not on screen.
bool onScreen(const QWidget* context) { return context && context->isVisible(); }

// The languages offered, with their own names.
const std::pair<const char*, const char*> kLanguages[] = {
    {"de", "Deutsch"}, {"en", "English"}, {"es", "Espa\u00F1ol"}, {"fr", "Fran\u00E7ais"}};

// Stacks a label over an input and returns the box around both. The label comes back through the
// reference so that translate_() can change it later; the layout moves the input under the box,
// whatever parent it had before.
QWidget* labelled(FieldLabel*& label, const QString& text, QWidget* input, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label = new FieldLabel(text, std::nullopt, std::nullopt, box);
  column->addWidget(label);
  column->addWidget(input);
  return box;
}

std::string joinedArguments(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) out += (out.empty() ? "" : " ") + a;
  return out;
}

// Any run of white space separates two arguments, so " -m  x " gives {"-m", "x"}. Skipping empty
// parts makes a blank field give an empty list instead of one empty argument. Quotes are ordinary
// characters here.
std::vector<std::string> splitArguments(const QString& text) {
  std::vector<std::string> out;
  for (const QString& part : text.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    out.push_back(part.toStdString());
  return out;
}

}  // namespace

// The copy b_ is taken in the initializer list, so anything the fields should show, such as the
// loaded key, must be in the state's settings before construction.
SettingsDialog::SettingsDialog(AppState& state, DialogCard* card)
    : QWidget(card->content()), state_(state), card_(card), b_(state.backendSettings()) {
  setObjectName(QStringLiteral("settingsDialog"));
  const Strings& t = state_.strings();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  language_ = new QComboBox(this);
  language_->setObjectName(QStringLiteral("settingsLanguage"));
  language_->setFixedWidth(240);
  for (const auto& [code, name] : kLanguages) language_->addItem(QString::fromUtf8(name), QString::fromLatin1(code));
  // findData() gives -1 for a language outside the list; max() then selects the first entry
  // instead of leaving the box empty.
  language_->setCurrentIndex(std::max(0, language_->findData(q(t.language()))));
  // activated is emitted for a choice by the user and not for setCurrentIndex(), so the index set
  // in translate_() does not set the language again.
  connect(language_, &QComboBox::activated, this,
          [this](int index) { state_.setLanguage(language_->itemData(index).toString().toStdString()); });
  column->addWidget(labelled(languageLabel_, q(t.call("ui.language")), language_, this));

  auto* segments = new QWidget(this);
  auto* segmentRow = new QHBoxLayout(segments);
  segmentRow->setContentsMargins(0, 0, 0, 0);
  segmentRow->setSpacing(0);
  // A button group is exclusive by default: checking one segment unchecks the other.
  auto* group = new QButtonGroup(segments);
  local_ = new QPushButton(q(t.call("ui.backend.local")), segments);
  remote_ = new QPushButton(q(t.call("ui.backend.remote")), segments);
  for (QPushButton* segment : {local_, remote_}) {
    segment->setProperty("chip", true);
    segment->setCheckable(true);
    group->addButton(segment);
    segmentRow->addWidget(segment);
  }
  segmentRow->addStretch(1);
  // The change names only the mode. The address, key and local fields stay in b_, so switching
  // back and forth loses nothing.
  connect(local_, &QPushButton::clicked, this, [this] { edit_({.remote = false}); });
  connect(remote_, &QPushButton::clicked, this, [this] { edit_({.remote = true}); });
  column->addWidget(labelled(backendLabel_, q(t.call("ui.backend.title")), segments, this));

  remoteFields_ = new QWidget(this);
  auto* remoteColumn = new QVBoxLayout(remoteFields_);
  remoteColumn->setContentsMargins(0, 0, 0, 0);
  remoteColumn->setSpacing(12);
  url_ =
      new TextValueField({.label = q(t.call("ui.backend.url")),
                          .value = q(b_.url),
                          .onChanged = [this](const QString& text) { edit_({.url = text.trimmed().toStdString()}); }},
                         remoteFields_);
  url_->setObjectName(QStringLiteral("settingsUrl"));
  apiKey_ = new TextValueField(
      {.label = q(t.call("ui.backend.apiKey")),
       .value = q(b_.apiKey),
       .onChanged = [this](const QString& text) { edit_({.apiKey = text.trimmed().toStdString()}); }},
      remoteFields_);
  apiKey_->setObjectName(QStringLiteral("settingsApiKey"));
  // Masks the display only: text() still returns the key itself, which refilling the field in
  // translate_() depends on.
  apiKey_->input()->setEchoMode(QLineEdit::Password);
  remoteColumn->addWidget(url_);
  remoteColumn->addWidget(apiKey_);
  column->addWidget(remoteFields_);

  localFields_ = new QWidget(this);
  auto* localColumn = new QVBoxLayout(localFields_);
  localColumn->setContentsMargins(0, 0, 0, 0);
  localColumn->setSpacing(12);
  localHelp_ = secondaryLabel(q(t.call("ui.backend.localHelp")), localFields_);
  localColumn->addWidget(localHelp_);
  executable_ = new TextValueField(
      {.label = q(t.call("ui.backend.executable")),
       .value = q(b_.executable),
       .onChanged = [this](const QString& text) { edit_({.executable = text.trimmed().toStdString()}); }},
      localFields_);
  arguments_ =
      new TextValueField({.label = q(t.call("ui.backend.arguments")),
                          .value = q(joinedArguments(b_.arguments)),
                          .onChanged = [this](const QString& text) { edit_({.arguments = splitArguments(text)}); },
                          .hint = QStringLiteral("-m carvantaCore.stdio")},
                         localFields_);
  workDir_ = new TextValueField(
      {.label = q(t.call("ui.backend.workDir")),
       .value = q(b_.workingDirectory),
       .onChanged = [this](const QString& text) { edit_({.workingDirectory = text.trimmed().toStdString()}); }},
      localFields_);
  executable_->setObjectName(QStringLiteral("settingsExecutable"));
  arguments_->setObjectName(QStringLiteral("settingsArguments"));
  workDir_->setObjectName(QStringLiteral("settingsWorkDir"));
  localColumn->addWidget(executable_);
  localColumn->addWidget(arguments_);
  localColumn->addWidget(workDir_);
  column->addWidget(localFields_);

  cancel_ = card_->addTextButton(q(t.call("ui.cancel")));
  cancel_->setObjectName(QStringLiteral("settingsCancel"));
  okButton_ = card_->addFilledButton(q(t.call("ui.ok")));
  okButton_->setObjectName(QStringLiteral("settingsOk"));
  connect(cancel_, &QPushButton::clicked, this, [this] { card_->close(); });
  connect(okButton_, &QPushButton::clicked, this, [this] { ok_(); });
  // A language chosen here takes effect at once, in this dialog too (other
  // changes of the state leave the fields, and what is being typed, alone).
  shownLanguage_ = t.language();
  // With the dialog as context object the connection ends when the dialog is destroyed, so a later
  // change of the state cannot reach it.
  connect(&state_, &AppState::changed, this, [this] {
    if (state_.strings().language() != shownLanguage_) translate_();
  });
  // Must come after the segments, both field groups and the address field exist, since it touches
  // them all. It also hides the group that does not belong to the stored mode.
  refresh_();
}

// Writes new texts into the existing widgets instead of rebuilding them. The new language is
// recorded first, so a further change signal in the same language does nothing.
void SettingsDialog::translate_() {
  const Strings& t = state_.strings();
  shownLanguage_ = t.language();
  card_->title()->setText(q(t.call("ui.settings")));
  languageLabel_->setValues(q(t.call("ui.language")), std::nullopt, std::nullopt);
  backendLabel_->setValues(q(t.call("ui.backend.title")), std::nullopt, std::nullopt);
  local_->setText(q(t.call("ui.backend.local")));
  remote_->setText(q(t.call("ui.backend.remote")));
  localHelp_->setText(q(t.call("ui.backend.localHelp")));
  const std::pair<TextValueField*, const char*> fields[] = {{url_, "ui.backend.url"},
                                                            {apiKey_, "ui.backend.apiKey"},
                                                            {executable_, "ui.backend.executable"},
                                                            {arguments_, "ui.backend.arguments"},
                                                            {workDir_, "ui.backend.workDir"}};
  for (const auto& [field, key] : fields) {
    // Starts from the field's present values and replaces only label and text; whatever else they
    // hold goes back unchanged.
    TextValueField::Values values = field->values();
    values.label = q(t.call(key));
    // Read from the input and not from b_, which holds the trimmed or split form: " -m  x " in the
    // arguments field is {"-m", "x"} there.
    values.value = field->input()->text();
    field->setValues(std::move(values));
  }
  cancel_->setText(q(t.call("ui.cancel")));
  okButton_->setText(q(t.call("ui.ok")));
  language_->setCurrentIndex(std::max(0, language_->findData(q(t.language()))));
  refresh_();  // the warning under the address, in the new language
}

// Touches only the dialog's copy, so dropping the dialog drops the edit as well.
void SettingsDialog::edit_(const BackendSettings::Changes& changes) {
  b_ = b_.copyWith(changes);
  refresh_();
}

// Derives what is shown from b_, so it can run after any edit and as often as needed. setChecked()
// does not emit clicked, so the segment handlers do not call back into edit_().
void SettingsDialog::refresh_() {
  local_->setChecked(!b_.remote);
  remote_->setChecked(b_.remote);
  remoteFields_->setVisible(b_.remote);
  localFields_->setVisible(!b_.remote);
  // The remote client sends no key to a plain-http host other than this
  // computer: say so under the address rather than fail at the first call.
  const bool insecure = !b_.url.empty() && !b_.apiKey.empty() && !keyMayGoTo(QUrl(q(b_.url)));
  TextValueField::Values values = url_->values();
  // This runs after every keystroke in the fields, so the typed text is handed back as it stands;
  // the trimmed address from b_ would take away a blank just typed.
  values.value = url_->input()->text();
  values.error = insecure ? std::optional<QString>(q(state_.strings().call("ui.backend.insecure"))) : std::nullopt;
  url_->setValues(std::move(values));
  // Comes last because the choice of group and the error line can both change the room the content
  // needs.
  card_->contentChanged();
}

void SettingsDialog::ok_() {
  // Unchanged settings while a solve runs leave the backend alone: closing it
  // would end the job.
  const bool unchanged = b_ == state_.backendSettings();
  // While no solve runs, even unchanged settings are handed over; changed ones are handed over
  // during a solve too. The result is not awaited, so the card closes without waiting for the
  // change to finish.
  if (!(unchanged && state_.solveStatus)) (void)state_.setBackendSettings(b_);
  card_->close();
}

Task<void> showSettings(QPointer<QWidget> context, AppState& state) {
  if (!onScreen(context)) co_return;
  // The dialog shows the stored API key (masked): read it now if nothing has
  // needed it yet, or the key field would stand empty over a stored key.
  co_await state.loadApiKey();
  // The context may have been hidden or destroyed while the key was loading, and the card is built
  // on it.
  if (!onScreen(context)) co_return;
  auto* card = new DialogCard(context, 520, q(state.strings().call("ui.settings")));
  card->setObjectName(QStringLiteral("settingsCard"));
  card->body()->addWidget(new SettingsDialog(state, card));
  Completer<void> done;
  // Cancel and OK both just close the card, so this callback is the one place that ends the wait
  // below.
  card->setOnClosed([done]() mutable { done.complete(); });
  card->open(true);
  co_await done.task();
}

}  // namespace app
