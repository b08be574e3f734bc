/*
 * Runs the solve command as a coroutine and tells the user how it ended, with a dialog for the API
 * key where needed. solve waits for the state; on the status "apiKey" it waits for askApiKey,
 * stores the key and starts over, while other endings leave the loop. The dialog answers through a
 * Completer whose task the caller awaits; its buttons, the Return key and the card's destruction
 * all lead there. The window can vanish during a wait, so the context is a QPointer and is checked
 * before it is used again.
 */
#include "app/ui/solve_command.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/theme.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// A QPointer turns null when its widget is deleted; a hidden widget counts as gone too.
bool onScreen(const QPointer<QWidget>& context) { return context && context->isVisible(); }

std::string trimmed(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

Task<void> solve(QPointer<QWidget> context, AppState& state, MessageTimings timings) {
  for (;;) {
    // A start that the state refuses (no problem, or a solve runs already)
    // leaves the outcome of an earlier solve, which is not told again.
    const bool starts = state.problem() && !state.solveStatus;
    co_await state.solve();
    // The flag was taken before the wait because the solve itself changes solveStatus.
    if (!starts || !onScreen(context)) co_return;
    if (state.lastStatus == "apiKey") {
      const std::optional<std::string> key = co_await askApiKey(context, state, state.statusMessage);
      // Closing the dialog or leaving the key blank ends the command without an error dialog.
      if (!key || !onScreen(context)) co_return;
      BackendSettings::Changes change;
      change.apiKey = *key;
      BackendSettings settings = state.backendSettings().copyWith(change);
      co_await state.setBackendSettings(std::move(settings));
      if (!onScreen(context)) co_return;
      continue;  // a fresh solve with the new key
    }
    if (state.lastStatus == "cancelled") {
      showNote(context, state.strings().call("ui.solve.cancelled"), timings);
    } else if (state.statusMessage) {
      co_await showError(context, state.strings(), *state.statusMessage);
    }
    co_return;
  }
}

// Not a coroutine: the card is already up when this returns, and a later signal completes the
// task.
Task<std::optional<std::string>> askApiKey(QPointer<QWidget> context, AppState& state,
                                           std::optional<std::string> message, std::string action) {
  Completer<std::optional<std::string>> answer;
  if (!onScreen(context)) {
    // The task is completed before it is returned, so a caller without a visible window goes on at
    // once with no key.
    answer.complete(std::optional<std::string>());
    return answer.task();
  }
  const Strings& strings = state.strings();
  const std::string stored = state.backendSettings().apiKey;
  DialogHost* host = DialogHost::of(context);
  auto* card = new QFrame(host);
  card->setObjectName(QStringLiteral("apiKeyDialog"));
  card->setStyleSheet(
      QStringLiteral("QFrame#apiKeyDialog { background: #ffffff; border: 1px solid %1; border-radius: 12px; }")
          .arg(QColor::fromRgba(colors::divider).name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(10);
  auto* title = new QLabel(q(strings.call("ui.apiKey.title")), card);
  title->setTextFormat(Qt::PlainText);
  title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
  column->addWidget(title);
  auto* content = new QWidget(card);
  content->setFixedWidth(420);
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  // Without a stored key the dialog says that one is needed, otherwise that the stored one is
  // invalid.
  auto* question = new QLabel(q(strings.call(stored.empty() ? "ui.apiKey.needed" : "ui.apiKey.invalid")), content);
  question->setObjectName(QStringLiteral("apiKeyQuestion"));
  question->setTextFormat(Qt::PlainText);
  question->setWordWrap(true);
  inner->addWidget(question);
  auto* detail = new QLabel(q(message.value_or("")), content);
  detail->setObjectName(QStringLiteral("apiKeyMessage"));
  // QLabel guesses the format by default and would render a message that looks like HTML; plain
  // text shows it literally.
  detail->setTextFormat(Qt::PlainText);
  detail->setWordWrap(true);
  detail->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgba(colors::muted).name()));
  inner->addWidget(detail);
  auto* label = new QLabel(q(strings.call("ui.backend.apiKey")), content);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colors::secondary).name()));
  inner->addSpacing(6);
  inner->addWidget(label);
  auto* field = new QLineEdit(q(stored), content);
  field->setObjectName(QStringLiteral("apiKeyField"));
  field->setEchoMode(QLineEdit::Password);
  field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
  inner->addWidget(field);
  column->addWidget(content);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(q(strings.call("ui.cancel")), card);
  cancel->setProperty("flat", true);
  auto* confirm = new QPushButton(q(strings.call(action)), card);
  confirm->setObjectName(QStringLiteral("apiKeyConfirm"));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);

  // One dialog can complete the answer more than once: with the key on confirming, then with none
  // when the card is destroyed. The code relies on the first call being the one that counts.
  auto none = [answer]() mutable { answer.complete(std::optional<std::string>()); };
  auto accept = [host, card, field, answer]() mutable {
    // Read before the card is closed, since the field belongs to it. The entry "  new-key " gives
    // "new-key"; blanks alone give no key.
    const std::string key = trimmed(field->text());
    host->close(card);
    answer.complete(key.empty() ? std::optional<std::string>() : std::optional<std::string>(key));
  };
  QObject::connect(cancel, &QPushButton::clicked, card, [host, card, none]() mutable {
    host->close(card);
    none();
  });
  QObject::connect(confirm, &QPushButton::clicked, card, accept);
  QObject::connect(field, &QLineEdit::returnPressed, card, accept);
  // Covers a card that is deleted without a click or a key press; otherwise the caller would wait
  // forever.
  QObject::connect(card, &QObject::destroyed, host, none);
  host->push(card, true, none);
  field->setFocus(Qt::PopupFocusReason);
  return answer.task();
}

// Searches the whole window, so the context may be any widget in it. Hidden cards are skipped; of
// several visible ones the last found is returned.
QWidget* apiKeyCard(QWidget* context) {
  if (!context) return nullptr;
  QWidget* shown = nullptr;
  for (QWidget* card : context->window()->findChildren<QWidget*>(QStringLiteral("apiKeyDialog")))
    if (card->isVisible()) shown = card;
  return shown;
}

}  // namespace app
