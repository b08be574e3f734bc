/*
 * Paints a plain home screen straight from the app state: a title band and, below it, one text
 * line per item. Nothing is cached, since a change signal only schedules a repaint and painting
 * builds the lines anew.
 */
#include "app/ui/home_stand_in.h"

#include <QPainter>

#include "app/main.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kHeaderHeight = 56;

}  // namespace

HomeStandIn::HomeStandIn(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  // update() has several overloads; the empty qOverload picks the one without arguments.
  connect(&state_, &AppState::changed, this, qOverload<>(&QWidget::update));
}

QStringList HomeStandIn::lines() const {
  QStringList out;
  Scenario& scenario = state_.scenario();
  // The id stands in when the name is missing or is not a string.
  out << q(scenario.data().get("name").isString() ? scenario.data().get("name").asString() : scenario.id());
  for (const Problem& problem : scenario.problems()) {
    QString line = q(problem.name()) + QStringLiteral(" (") + q(problem.type()) + QStringLiteral(")");
    if (problem.name() == state_.problemName) line.prepend(QStringLiteral("▸ "));
    out << line;
  }
  // Status "failed" with message "no route" gives "failed: no route"; without a message the status
  // stands alone.
  if (state_.solveStatus) out << q(*state_.solveStatus + (state_.statusMessage ? ": " + *state_.statusMessage : ""));
  return out;
}

void HomeStandIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xf4, 0xf6, 0xf8));
  painter.fillRect(QRect(0, 0, width(), kHeaderHeight), QColor(0x1f, 0x4e, 0x79));
  QFont font = painter.font();
  font.setPixelSize(20);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(16, 0, width() - 32, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   q(app::windowTitle(state_)));
  font.setPixelSize(14);
  painter.setFont(font);
  // The y is a text baseline: 80 for the first line, then 102, 124 and so on.
  int y = kHeaderHeight + 24;
  const QStringList shown = lines();
  for (int i = 0; i < shown.size(); ++i) {
    painter.setPen(QColor(0x22, 0x22, 0x22));
    painter.drawText(16, y, shown[i]);
    y += 22;
  }
}

}  // namespace app
