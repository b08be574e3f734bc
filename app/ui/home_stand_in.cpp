#include "app/ui/home_stand_in.h"

#include <QFile>
#include <QPainter>
#include <QPointer>

#include "app/main.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kHeaderHeight = 56;

}  // namespace

HomeStandIn::HomeStandIn(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  connect(&state_, &AppState::changed, this, qOverload<>(&QWidget::update));
}

void HomeStandIn::showFailure(std::string text) {
  failure_ = std::move(text);
  update();
}

QStringList HomeStandIn::lines() const {
  QStringList out;
  Scenario& scenario = state_.scenario();
  out << q(scenario.data().get("name").isString() ? scenario.data().get("name").asString() : scenario.id());
  for (const Problem& problem : scenario.problems()) {
    QString line = q(problem.name()) + QStringLiteral(" (") + q(problem.type()) + QStringLiteral(")");
    if (problem.name() == state_.problemName) line.prepend(QStringLiteral("▸ "));
    out << line;
  }
  if (state_.solveStatus) out << q(*state_.solveStatus + (state_.statusMessage ? ": " + *state_.statusMessage : ""));
  if (failure_) out << q(*failure_);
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
  int y = kHeaderHeight + 24;
  const QStringList shown = lines();
  for (int i = 0; i < shown.size(); ++i) {
    painter.setPen(failure_ && i == shown.size() - 1 ? QColor(0xb0, 0x1c, 0x1c) : QColor(0x22, 0x22, 0x22));
    painter.drawText(16, y, shown[i]);
    y += 22;
  }
}

Task<void> openPathStandIn(QWidget* context, AppState& state, std::string path) {
  QPointer<QWidget> screen(context);
  auto show = [&](std::string text) {
    if (auto* home = qobject_cast<HomeStandIn*>(screen.data())) home->showFailure(std::move(text));
  };
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    state.removeRecent(path);
    show(state.strings().call("ui.recent.missing", [&] {
      JsonObject args;
      args.set("file", path);
      return args;
    }()));
    return app::ready();
  }
  const QByteArray bytes = file.readAll();
  try {
    Scenario scenario = Scenario::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const auto slash = path.find_last_of("/\\");
    state.openScenario(std::move(scenario), slash == std::string::npos ? path : path.substr(slash + 1), path);
  } catch (const std::exception& e) {
    JsonObject args;
    args.set("msg", std::string(e.what()));
    show(state.strings().call("ui.error.open", args));
  }
  return app::ready();
}

}  // namespace app
