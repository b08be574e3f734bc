#pragma once
// The two inputs of every form: a localised number (or clock time, or duration)
// and a text. Both are bound to a value that their owner stores: they report
// edits through callbacks, and the owner hands the stored value back on each
// refresh (setValues). The shown text is replaced only when the stored value
// itself changed, so the user's own way of writing a number ("1,50") and an
// unreadable entry with its message survive refreshes, and focus stays put.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/base/message.h"
#include "app/i18n/strings.h"
#include "app/ui/widgets.h"

class QAction;
class QLabel;
class QLineEdit;

namespace app {

// Clears a default text when its input gains the focus and puts it back when the
// input is left empty. Only the shown text changes: no edit is reported, so the
// stored value stays the default. A user edit disarms it until the next reset.
class DefaultOnFocus {
 public:
  explicit DefaultOnFocus(bool armed) : armed_(armed) {}
  bool armed() const { return armed_; }
  const std::optional<QString>& saved() const { return saved_; }
  void typed() { armed_ = false; }
  void focus(QLineEdit& input, bool hasFocus);
  void reset(bool armed) {
    armed_ = armed;
    saved_.reset();
  }

 private:
  bool armed_;
  std::optional<QString> saved_;
};

// Moves the focus from the focused widget to the next text input of the focus
// scope of `context` (the dialog card it lies in, else its window) in reading
// order, wrapping to the start; buttons, chips and drop-downs are passed over.
// Nothing happens when nothing has the focus or no other text input can take it.
void focusNextField(QWidget* context);

// A localised number with label, unit, hint, validation and a suggested value.
class NumberField : public QWidget {
  Q_OBJECT

 public:
  using Parser = std::function<std::optional<double>(const std::string&)>;
  struct Values {
    QString label = {};
    std::optional<double> value = std::nullopt;
    std::function<void(std::optional<double>)> onChanged = {};
    const Strings* strings = nullptr;  // outlives the field
    int decimals = 6;                  // most fraction digits shown
    std::optional<QString> hint = std::nullopt;
    std::optional<QString> unit = std::nullopt;
    std::optional<QString> help = std::nullopt;
    std::optional<ValueReset> reset = std::nullopt;
    bool defaultOnFocus = false;
    // Extra validation of a readable value (none for an empty text).
    std::function<std::optional<Message>(std::optional<double>)> validate = {};
    // Replace the number notation (clock times); the formatter gives "" for none.
    std::function<std::string(std::optional<double>)> formatter = {};
    Parser parser = {};
    Parser durationParser = {};                          // reads texts that hold ":"
    std::optional<std::string> errorKey = std::nullopt;  // "error.number" when none
    std::optional<double> suggestion = std::nullopt;
    std::optional<QString> suggestionTooltip = std::nullopt;
  };

  explicit NumberField(Values values, QWidget* parent = nullptr);
  // The values of a refresh: the shown text stays when the new value is what it
  // reads or what the field had before; otherwise the new value is shown afresh.
  void setValues(Values values);

  const Values& values() const { return values_; }
  FieldLabel* labelRow() const { return label_; }
  QLineEdit* input() const { return input_; }
  QLabel* errorLabel() const { return errorLabel_; }
  QAction* suggestionAction() const { return ruler_; }
  const std::optional<QString>& error() const { return error_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString text_(std::optional<double> value) const;
  std::optional<double> parse_(const QString& text) const;
  void changed_(const QString& text);
  void edited_(const QString& text);
  void useSuggestion_();
  void setShown_(const QString& text);
  void refresh_();
  QString labelText_() const;
  DefaultOnFocus& defaultOnFocus_();

  Values values_;
  FieldLabel* label_;
  QLineEdit* input_;
  QLabel* errorLabel_;
  QAction* ruler_;
  std::optional<DefaultOnFocus> default_;
  std::optional<QString> error_;
  QString shown_;  // the text as this field last saw it
  bool focused_ = false;
};

// A text with label, hint, error, read-only mode and a commit on focus loss.
class TextValueField : public QWidget {
  Q_OBJECT

 public:
  struct Values {
    QString label = {};
    QString value = {};
    std::function<void(const QString&)> onChanged = {};
    bool readOnly = false;
    std::optional<QString> error = std::nullopt;
    std::optional<QString> hint = std::nullopt;
    std::function<void(const QString&)> onCommit = {};  // the focus left after a change
    bool defaultOnFocus = false;                        // never for a read-only input
  };

  explicit TextValueField(Values values, QWidget* parent = nullptr);
  // The values of a refresh: the shown text stays when the new value is the old
  // one or the text shown; otherwise the new value is shown afresh.
  void setValues(Values values);

  const Values& values() const { return values_; }
  FieldLabel* labelRow() const { return label_; }
  QLineEdit* input() const { return input_; }
  QLabel* errorLabel() const { return errorLabel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void edited_(const QString& text);
  void refresh_();
  bool armed_() const { return values_.defaultOnFocus && !values_.readOnly; }
  DefaultOnFocus& defaultOnFocus_();

  Values values_;
  FieldLabel* label_;
  QLineEdit* input_;
  QLabel* errorLabel_;
  std::optional<DefaultOnFocus> default_;
  std::optional<QString> focusText_;
  bool focused_ = false;
};

}  // namespace app
