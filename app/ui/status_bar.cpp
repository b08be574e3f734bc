/*
 * Turns the application state into the row of small texts and the marker at the foot of the
 * window. Free functions work out the content: statusEntry() picks the marker and status text,
 * objectiveText() the objective, and shownMessage() shortens a long message. The constructor
 * builds the widgets once and ends with refresh(), which reads the state and fills them. Nothing
 * here watches the state, so refresh() has to be called after a change. The last status entry is
 * kept in shown_, so that an unchanged one leaves its marker and label alone.
 */
#include "app/ui/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The bar shows at most two lines of at most 640 px, which hold far fewer than
// 2,000 characters: a longer message (a refusal can name thousands of nodes) is
// cut there, so that its layout does not take seconds; the error dialog shows
// it whole.
constexpr qsizetype kShownMessage = 2000;

QString shownMessage(const std::string& message) {
  // Four bytes at most per character: the first bytes are enough to convert.
  const std::size_t bytes = static_cast<std::size_t>(kShownMessage) * 4;
  // The size in bytes is never below the size in UTF-16 units, so a message this short needs no
  // cut.
  if (message.size() <= static_cast<std::size_t>(kShownMessage)) return q(message);
  // The cut at byte 8,000 can split a character. UTF-8 spends at most three bytes per UTF-16 unit,
  // so over 2,600 units come out and the damaged end lies beyond the 2,000 kept.
  QString text = q(message.size() > bytes ? message.substr(0, bytes) : message);
  if (text.size() <= kShownMessage) return text;
  qsizetype cut = kShownMessage;
  // Never keep half of a surrogate pair: if unit 2,000 is the first half, only 1,999 units stay
  // before the ellipsis.
  if (text[cut - 1].isHighSurrogate()) --cut;
  return text.left(cut) + QChar(0x2026);
}

QLabel* smallLabel(QWidget* parent, QLabel* label = nullptr) {
  if (!label) label = new QLabel(parent);
  // Plain text, so that markup in a message, such as <b>, is shown literally.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colors::muted).name()));
  return label;
}

// Empty if there are no results, the key is missing or the value is not a number: the string "1.5"
// does not count.
std::optional<double> numberIn(const std::optional<JsonObject>& results, std::string_view key) {
  if (!results) return std::nullopt;
  const Json value = results->get(key);
  return value.isNumber() ? std::optional<double>(value.asNumber()) : std::nullopt;
}

}  // namespace

StatusEntry statusEntry(AppState& state) {
  const Strings& strings = state.strings();
  // A running solve comes first and hides the stored solution's state.
  if (state.solveStatus) return {.spinning = true, .dot = 0, .text = strings.call("ui.status." + *state.solveStatus)};
  const std::optional<SolutionState> solution = state.solution();
  if (!solution) return {.spinning = false, .dot = statusColors::none, .text = strings.call("ui.sol.none")};
  const std::string status = solution->status();
  // Staleness matters only for the status "solution"; any other status gets the failed colour,
  // even when the scenario was edited since.
  StatusEntry entry{.spinning = false,
                    .dot = status != "solution"      ? statusColors::failed
                           : state.solutionIsStale() ? statusColors::stale
                                                     : statusColors::solved,
                    .text = strings.call("ui.status." + status)};
  // With a solvingTime of 1.5 the English text becomes "Solved · in 1.50 s"; without a number it
  // stays "Solved".
  if (auto time = numberIn(solution->results(), "solvingTime")) {
    JsonObject args;
    args.set("time", strings.fixed(*time, 2) + " s");
    entry.text += " \u00B7 " + strings.call("ui.status.in", args);
  }
  return entry;
}

std::optional<std::string> objectiveText(AppState& state) {
  if (state.solveStatus) return std::nullopt;
  const std::optional<SolutionState> solution = state.solution();
  if (!solution) return std::nullopt;
  const auto value = numberIn(solution->results(), "objVal");
  if (!value) return std::nullopt;
  return state.strings().call("ui.sol.objVal") + " " + state.strings().fixed(*value, 2);
}

StatusDot::StatusDot(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(8, 8); }

void StatusDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  painter.drawEllipse(QRectF(0, 0, 8, 8));
}

StatusBar::StatusBar(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("statusBar"));
  // A QWidget subclass paints its style sheet background only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#statusBar { background: #ffffff; border-top: 1px solid %1; }")
                    .arg(QColor::fromRgba(colors::divider).name()));
  auto* row = new FlowLayout(this, 16, true);
  row->setContentsMargins(12, 6, 12, 6);
  auto* statusBox = new QWidget(this);
  auto* statusRow = new QHBoxLayout(statusBox);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(6);
  markerBox_ = new QWidget(statusBox);
  // The fixed size keeps the status text in place when an 8 px dot replaces the spinner.
  markerBox_->setFixedSize(12, 12);
  auto* markerLayout = new QHBoxLayout(markerBox_);
  markerLayout->setContentsMargins(0, 0, 0, 0);
  status_ = smallLabel(statusBox);
  statusRow->addWidget(markerBox_);
  statusRow->addWidget(status_);
  row->addWidget(statusBox);
  objective_ = smallLabel(this);
  row->addWidget(objective_);
  message_ = smallLabel(this, new WrapLabel(this));  // one line while the bar has room
  message_->setObjectName(QStringLiteral("statusMessage"));
  // Replaces the muted colour that smallLabel() has set.
  message_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(statusColors::failed).name()));
  message_->setWordWrap(true);
  message_->setMaximumWidth(640);
  // At most two lines; the error dialog shows a longer message whole.
  message_->setMaximumHeight(2 * message_->fontMetrics().lineSpacing() + 2);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  row->addWidget(message_);
  edges_ = smallLabel(this);
  row->addWidget(edges_);
  nodes_ = smallLabel(this);
  row->addWidget(nodes_);
  // Must come last, as it uses all the labels and the marker box.
  refresh();
}

void StatusBar::refresh() {
  const Strings& strings = state_.strings();
  const StatusEntry entry = statusEntry(state_);
  // On the first call shown_ is empty and differs from any entry, so a marker is always created.
  if (entry != shown_) {
    // A new marker only when it changes, so that the spinner keeps turning.
    if (!shown_ || shown_->spinning != entry.spinning || shown_->dot != entry.dot) {
      // Deleting the widget also takes it out of the box's layout. A pointer got earlier from
      // marker() is invalid from here on.
      delete marker_;
      if (entry.spinning) {
        marker_ = new Spinner(12, QColor::fromRgba(colors::accent), markerBox_);
      } else {
        marker_ = new StatusDot(QColor::fromRgba(entry.dot), markerBox_);
      }
      markerBox_->layout()->addWidget(marker_);
      markerBox_->layout()->setAlignment(marker_, Qt::AlignCenter);
    }
    status_->setText(q(entry.text));
    shown_ = entry;
  }
  const auto objective = objectiveText(state_);
  objective_->setVisible(objective.has_value());
  objective_->setText(q(objective.value_or("")));
  message_->setVisible(state_.statusMessage.has_value());
  message_->setText(shownMessage(state_.statusMessage.value_or("")));
  edges_->setText(q(strings.call(state_.scenario().usesRoads() ? "ui.edges.osm" : "ui.edges.beeline")));
  JsonObject count;
  const Json nodes = state_.scenario().data().get("nodes");
  // Nodes that are missing or not an array count as 0.
  count.set("n", static_cast<std::int64_t>(nodes.isArray() ? nodes.asArray().size() : 0));
  nodes_->setText(q(strings.call("ui.nodes.count", count)));
}

}  // namespace app
