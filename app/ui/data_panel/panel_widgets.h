#pragma once
// Small pieces the data tabs share: plain texts, icon buttons, the confirmation
// card and the notes that wait behind the one showing.
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/i18n/strings.h"
#include "app/ui/icons.h"

namespace app {

inline QString q(const std::string& text) { return QString::fromStdString(text); }

// A grey text shown in place of content.
QLabel* makeNote(QWidget* parent);
// A text in a colour and size (px), semi-bold when asked.
void styleText(QLabel* label, QRgb color, int pixels, bool bold = false);
// The heading of a form: a semi-bold main text of `pixels` (object name
// `mainName`, wrapped) and a grey note ("detail") after it on the same baseline.
QWidget* makeTitleRow(QWidget* parent, const QString& mainName, int pixels);
// A flat button with a glyph and a tooltip (an icon button).
QPushButton* makeIconButton(const QString& glyph, const QString& tooltip, QWidget* parent);
// The same with a painted icon, for pictures the app's font has no glyph of.
QPushButton* makeIconButton(IconKind icon, const QString& tooltip, QWidget* parent);
// An outlined button with a leading glyph.
QPushButton* makeOutlinedButton(const QString& glyph, const QString& text, QWidget* parent);

// A check box with its label on one line; a tap anywhere on the line outside
// the box runs `onRowTap` (the owner toggles the value there).
class CheckRow : public QWidget {
  Q_OBJECT

 public:
  explicit CheckRow(QWidget* parent = nullptr);
  QCheckBox* box;
  QLabel* label;
  std::function<void()> onRowTap;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// The lower pane of a list: the form of the selected record, or a note when
// nothing is selected. The form is made again only when another record is
// selected (by identity) or the language changes, so that a refresh keeps
// the form with its focus and scroll position.
class FormOrNote {
 public:
  // Makes the form with `makeForm` or the note (object name `noteName`, the
  // text of `noteKey`) when needed; returns the widget to show.
  QWidget* update(std::optional<std::uintptr_t> identity, const Strings& strings,
                  const std::function<QWidget*()>& makeForm, const QString& noteName, const std::string& noteKey);
  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
  QString key_;  // what the widget was made for
};

// A confirmation: title, one line per entry of `lines` ("• " in front), then a
// small grey note; answers true only through the confirm button.
void askConfirm(QWidget* context, const Strings& strings, const std::string& title,
                const std::vector<std::string>& lines, const std::string& note, const std::string& confirm,
                std::function<void(bool)> answer);

// A note at the bottom of the window that waits until the note showing is gone
// (showNote replaces it instead).
void queueNote(QWidget* context, const std::string& text);

}  // namespace app
