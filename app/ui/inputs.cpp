/*
 * Runs the two form inputs and the movement of the focus between them. An edit in a number field
 * is filtered, parsed and validated before the owner's callback hears of it, while a text field
 * passes its edit straight on. Both watch their line edit through an event filter that hands real
 * focus changes to a DefaultOnFocus made on first use. What the owner stores comes back through
 * setValues, which decides whether the shown text may stay, and refresh_ then redraws hint and
 * error.
 */
#include "app/ui/inputs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/messages.h"
#include "app/ui/theme.h"
#include "app/ui/tooltip.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The message line under an input: plain text, at most two lines.
QLabel* makeErrorLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("inputError"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(QColor::fromRgba(colors::error).name()));
  label->setMaximumHeight(2 * label->fontMetrics().lineSpacing() + 2);
  label->hide();
  return label;
}

void showError(QLineEdit& input, QLabel& label, const std::optional<QString>& error) {
  label.setText(error.value_or(QString()));
  label.setVisible(error.has_value());
  const bool marked = error.has_value();
  // Qt does not apply style sheet rules again when a dynamic property changes, so the input is
  // unpolished and polished by hand. An unset property reads as false, so a first call without an
  // error does no work.
  if (input.property("error").toBool() != marked) {
    input.setProperty("error", marked);
    input.style()->unpolish(&input);
    input.style()->polish(&input);
  }
}

// A real change of the input's focus, or none: the window losing activation or
// a popup opening leaves the focus where it was.
std::optional<bool> focusChange(QEvent* event, const QLineEdit* input, bool& focused) {
  if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return std::nullopt;
  const bool in = event->type() == QEvent::FocusIn;
  if (!in) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // On a real loss QApplication already names another focus widget when FocusOut arrives.
    if (reason == Qt::ActiveWindowFocusReason || QApplication::focusWidget() == input) return std::nullopt;
  }
  // `focused` is the state last reported. When the window loses activation it stays true, so the
  // FocusIn on return is no change and a default is not cleared a second time.
  if (in == focused) return std::nullopt;
  focused = in;
  return in;
}

// The characters a number input takes: with a parser (clock times) digits, ":",
// "." and blanks; with a duration parser also "," and "-"; else no ":".
bool allowed(QChar c, bool clock, bool duration) {
  if (c.isDigit() || c.isSpace() || c == u'.') return true;
  // The clock case comes first: with both parsers set, "," and "-" are refused, just as parse_
  // prefers `parser`.
  if (clock) return c == u':';
  if (c == u',' || c == u'-') return true;
  return duration && c == u':';
}

// A ruler, the icon of the suggested value.
QIcon rulerIcon() {
  QPixmap pixmap(32, 32);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(colors::secondary), 1.4));
  painter.translate(8, 8);
  painter.rotate(-45);
  painter.drawRoundedRect(QRectF(-7, -3, 14, 6), 1, 1);
  // Ticks stand at -4, -2, 0, 2 and 4; those divisible by 4 are the long ones.
  for (int i = -4; i <= 4; i += 2) painter.drawLine(QPointF(i, -3), QPointF(i, i % 4 == 0 ? -0.5 : -1.5));
  return QIcon(pixmap);
}

// The scope in which Enter moves the focus: the dialog card of `context`, else its window.
QWidget* focusScope(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget()) {
    // Tested before isWindow(), so the climb stops at the direct child of the host and does not
    // run on to the window around it.
    if (qobject_cast<DialogHost*>(w->parentWidget())) return w;
    if (w->isWindow()) return w;
  }
  return nullptr;
}

bool isTextInput(const QWidget* w) {
  // The line edit inside an editable combo box belongs to the drop-down and does not count.
  if (qobject_cast<const QLineEdit*>(w)) return !qobject_cast<const QComboBox*>(w->parentWidget());
  return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// `widgets` in reading order: the top-most widget, unless others share its
// band of rows, in which case the left-most of that band; then the next.
std::vector<QWidget*> readingOrder(QWidget* scope, std::vector<QWidget*> widgets) {
  struct Item {
    QWidget* widget;
    QRect rect;
  };
  std::vector<Item> rest;
  // Positions are mapped into `scope`, so widgets nested in different parents can be compared.
  for (QWidget* w : widgets) rest.push_back({w, QRect(w->mapTo(scope, QPoint(0, 0)), w->size())});
  std::stable_sort(rest.begin(), rest.end(), [](const Item& a, const Item& b) { return a.rect.y() < b.rect.y(); });
  std::vector<QWidget*> order;
  while (!rest.empty()) {
    // The band is taken anew from the top-most widget left. With B at x 230, y 10 and A at x 10, y
    // 14, both 60 high, B sorts first, but A starts above B's lower edge at 70 and lies further
    // left, so A is picked and B follows. `pick` starts at the front, so every round removes one
    // widget and the loop ends.
    const QRect top = rest.front().rect;
    auto pick = rest.begin();
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      const bool inBand = it->rect.y() < top.y() + top.height() && top.y() < it->rect.y() + it->rect.height();
      if (inBand && it->rect.x() < pick->rect.x()) pick = it;
    }
    order.push_back(pick->widget);
    rest.erase(pick);
  }
  return order;
}

}  // namespace

void DefaultOnFocus::focus(QLineEdit& input, bool hasFocus) {
  // After typed() this return also covers the loss of focus, so an input the user emptied stays
  // empty.
  if (!armed_) return;
  if (hasFocus) {
    if (!saved_ && !input.text().isEmpty()) {
      // clear() and setText() do not emit textEdited, so the fields' edited_ handlers stay out of
      // this.
      saved_ = input.text();
      input.clear();
    }
    return;
  }
  if (saved_) {
    if (input.text().isEmpty()) input.setText(*saved_);
    saved_.reset();
  }
}

void focusNextField(QWidget* context) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !context) return;
  QWidget* scope = focusScope(context);
  if (!scope) return;
  std::vector<QWidget*> nodes;
  for (QWidget* w : scope->findChildren<QWidget*>())
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(scope)) nodes.push_back(w);
  nodes = readingOrder(scope, std::move(nodes));
  const auto at = std::find(nodes.begin(), nodes.end(), focused);
  std::vector<QWidget*> candidates;
  if (at == nodes.end()) {
    candidates = nodes;
  } else {
    // First what follows the focused widget, then what stands before it; the widget itself is left
    // out.
    candidates.assign(at + 1, nodes.end());
    candidates.insert(candidates.end(), nodes.begin(), at);
  }
  for (QWidget* w : candidates) {
    // Text inputs are sorted out here and not while collecting, because the focused widget may be
    // of another kind and its place in the order is still needed.
    if (!isTextInput(w) || !w->isEnabled() || !w->isVisible()) continue;
    w->setFocus(Qt::TabFocusReason);
    return;
  }
}

// ---- NumberField

NumberField::NumberField(Values values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = new FieldLabel(labelText_(), values_.help, values_.reset, this);
  input_ = new QLineEdit(this);
  input_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  input_->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
  ruler_ = input_->addAction(rulerIcon(), QLineEdit::TrailingPosition);
  errorLabel_ = makeErrorLabel(this);
  column->addWidget(label_);
  column->addWidget(input_);
  column->addWidget(errorLabel_);
  setShown_(text_(values_.value));
  input_->installEventFilter(this);
  connect(input_, &QLineEdit::textEdited, this, &NumberField::edited_);
  connect(input_, &QLineEdit::returnPressed, this, [this] { focusNextField(input_); });
  connect(ruler_, &QAction::triggered, this, &NumberField::useSuggestion_);
  refresh_();
}

void NumberField::setValues(Values values) {
  const std::optional<double> previous = values_.value;
  values_ = std::move(values);
  // parse_ already uses the new parser and strings. "1,50" stays for a stored 1.5 because it reads
  // as 1.5; "-" stays for an unchanged 4 because of the second test.
  const bool keep = values_.value == parse_(input_->text()) || values_.value == previous;
  if (!keep) {
    setShown_(text_(values_.value));
    error_.reset();
    // Also forgets the saved default, which would otherwise bring the old value back when the
    // input is left empty.
    defaultOnFocus_().reset(values_.defaultOnFocus);
  }
  label_->setValues(labelText_(), values_.help, values_.reset);
  refresh_();
}

DefaultOnFocus& NumberField::defaultOnFocus_() {
  // Made on first use, armed as the field is then.
  if (!default_) default_.emplace(values_.defaultOnFocus);
  return *default_;
}

QString NumberField::labelText_() const {
  return values_.unit ? values_.label + QStringLiteral(" (") + *values_.unit + QStringLiteral(")") : values_.label;
}

QString NumberField::text_(std::optional<double> value) const {
  if (values_.formatter) return q(values_.formatter(value));
  if (!value || !values_.strings) return QString();
  return q(values_.strings->number(*value, values_.decimals, false));
}

// None stands for both empty and unreadable text; changed_ tells them apart by looking at the
// text.
std::optional<double> NumberField::parse_(const QString& text) const {
  const std::string plain = text.toStdString();
  if (values_.parser) return values_.parser(plain);
  if (values_.durationParser && text.contains(u':')) return values_.durationParser(plain);
  if (!values_.strings) return std::nullopt;
  return values_.strings->parse(plain);
}

void NumberField::edited_(const QString& typed) {
  // Characters the field does not take are dropped as they are typed or pasted.
  const bool clock = static_cast<bool>(values_.parser);
  const bool duration = static_cast<bool>(values_.durationParser);
  QString text;
  const int typedCursor = input_->cursorPosition();
  int cursor = typedCursor;
  for (int i = 0; i < typed.size(); ++i) {
    if (allowed(typed[i], clock, duration)) {
      text += typed[i];
    } else if (i < typedCursor) {
      // Keeps the caret beside the same characters: an "x" typed into "15" gives "1x5" with the
      // caret at 2, and dropping the "x" moves it to 1. setText() would leave it at the end.
      --cursor;
    }
  }
  if (text != typed) {
    input_->setText(text);
    input_->setCursorPosition(cursor);
  }
  // An edit whose new characters were all dropped ends here and is not reported.
  if (text == shown_) return;
  shown_ = text;
  changed_(text);
}

void NumberField::changed_(const QString& text) {
  // Disarmed before the owner is told, so that a reset made by a setValues from the callback
  // lasts.
  defaultOnFocus_().typed();
  const std::optional<double> value = parse_(text);
  std::optional<QString> error;
  if (!text.trimmed().isEmpty() && !value) {
    JsonObject args;
    args.set("label", values_.label.toStdString());
    if (values_.strings) error = q(values_.strings->call(values_.errorKey.value_or("error.number"), args));
  } else if (values_.validate) {
    const std::optional<Message> message = values_.validate(value);
    if (message && values_.strings) error = q(values_.strings->message(*message));
  }
  error_ = error;
  refresh_();
  if (!error_ && values_.onChanged) values_.onChanged(value);
}

// Setting the text by program emits no textEdited, so changed_ is called directly. The owner
// receives the value read back from the shown text, with the digits that text_ wrote.
void NumberField::useSuggestion_() {
  if (!values_.suggestion) return;
  setShown_(text_(values_.suggestion));
  changed_(shown_);
}

void NumberField::setShown_(const QString& text) {
  shown_ = text;
  if (input_->text() != text) input_->setText(text);
}

void NumberField::refresh_() {
  input_->setPlaceholderText(focused_ ? QString() : values_.hint.value_or(QString()));
  showError(*input_, *errorLabel_, error_);
  // A field without a value differs from any suggestion, so the ruler shows there too.
  const bool suggest = values_.suggestion && values_.suggestion != values_.value;
  ruler_->setVisible(suggest);
  ruler_->setToolTip(values_.suggestionTooltip.value_or(QString()));
  // The button the input made for the action shows our own tooltip.
  for (QToolButton* button : input_->findChildren<QToolButton*>())
    if (button->defaultAction() == ruler_) setTooltip(button, values_.suggestionTooltip.value_or(QString()));
}

bool NumberField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    if (const std::optional<bool> now = focusChange(event, input_, focused_)) {
      defaultOnFocus_().focus(*input_, *now);
      // Clearing or restoring the default changed the text. If shown_ still held "10" after the
      // clearing, pasting "10" would look like no change in edited_ and go unreported.
      shown_ = input_->text();
      refresh_();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- TextValueField

TextValueField::TextValueField(Values values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = new FieldLabel(values_.label, std::nullopt, std::nullopt, this);
  input_ = new QLineEdit(this);
  input_->setText(values_.value);
  errorLabel_ = makeErrorLabel(this);
  column->addWidget(label_);
  column->addWidget(input_);
  column->addWidget(errorLabel_);
  input_->installEventFilter(this);
  connect(input_, &QLineEdit::textEdited, this, &TextValueField::edited_);
  connect(input_, &QLineEdit::returnPressed, this, [this] { focusNextField(input_); });
  refresh_();
}

void TextValueField::setValues(Values values) {
  const QString previous = values_.value;
  values_ = std::move(values);
  // After typing "B" the owner hands "B" back: it differs from the old value but equals the text,
  // so the input and its caret are left alone.
  if (values_.value != previous && values_.value != input_->text()) {
    input_->setText(values_.value);
    defaultOnFocus_().reset(armed_());
  }
  label_->setValues(values_.label, std::nullopt, std::nullopt);
  refresh_();
}

DefaultOnFocus& TextValueField::defaultOnFocus_() {
  if (!default_) default_.emplace(armed_());
  return *default_;
}

void TextValueField::edited_(const QString& text) {
  defaultOnFocus_().typed();
  if (values_.onChanged) values_.onChanged(text);
}

void TextValueField::refresh_() {
  input_->setReadOnly(values_.readOnly);
  input_->setPlaceholderText(focused_ ? QString() : values_.hint.value_or(QString()));
  showError(*input_, *errorLabel_, values_.error);
}

bool TextValueField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    if (const std::optional<bool> now = focusChange(event, input_, focused_)) {
      if (*now) {
        // Taken before the default is cleared, and compared below after it is restored, so a visit
        // without typing commits nothing.
        focusText_ = input_->text();
        defaultOnFocus_().focus(*input_, true);
        refresh_();
      } else {
        defaultOnFocus_().focus(*input_, false);
        refresh_();
        if (focusText_ && *focusText_ != input_->text()) {
          focusText_.reset();
          if (values_.onCommit) values_.onCommit(input_->text());
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace app
