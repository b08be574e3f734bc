/*
 * Builds the framed boxes and flat icon buttons that lie over the map, and the tools box itself.
 * The tools box keeps no mode of its own: refresh() reads the flags in AppState and rebuilds the
 * row of widgets from them. Its buttons do no more than set those flags, so the box changes its
 * look when its owner calls refresh() after the state has changed.
 */
#include "app/ui/map_view/map_tools.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "app/app_state.h"
#include "app/ui/theme.h"

namespace app::map {

// The style rule names the box by its object name, because a QLabel inside is a QFrame too and
// would get the border from a plain QFrame rule. Setting another object name later would lose the
// look.
QFrame* mapBox(QWidget* parent, const char* name) {
  auto* box = new QFrame(parent);
  box->setObjectName(QLatin1String(name));
  box->setAutoFillBackground(true);
  box->setAttribute(Qt::WA_NoMousePropagation);
  // name() gives #rrggbb, so an alpha value in the theme colour is dropped here.
  box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 6px; }")
                         .arg(QLatin1String(name), QColor::fromRgba(app::colors::divider).name()));
  return box;
}

QToolButton* mapButton(QWidget* parent, MapIcon icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setIcon(mapIcon(icon, QColor::fromRgba(app::colors::text)));
  b->setIconSize(QSize(20, 20));
  b->setToolTip(tip);
  b->setFixedSize(40, 40);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

MapTools::MapTools(AppState& state, QWidget* parent) : QFrame(parent), state_(state) {
  setObjectName(QStringLiteral("mapTools"));
  setAutoFillBackground(true);
  setAttribute(Qt::WA_NoMousePropagation);  // a click on the hint is no tap on the ground
  setStyleSheet(QStringLiteral("QFrame#mapTools { background: white; border: 1px solid %1; border-radius: 6px; }")
                    .arg(QColor::fromRgba(app::colors::divider).name()));
  // The layout must be there before the first refresh(), which casts layout() to QHBoxLayout and
  // fills it.
  new QHBoxLayout(this);
  refresh();
}

QString MapTools::text(const char* key) const { return QString::fromStdString(state_.strings().call(key)); }

// If several flags are set, placing wins over adding nodes, and adding over drawing an edge. The
// icon and the cancel button below test in the same order; keep all three alike, or cancel would
// end another tool than the one shown.
void MapTools::refresh() {
  // Either the buttons or the active tool's hint, made again when that choice changes.
  const char* hint = state_.placing       ? "ui.node.placeHint"
                     : state_.addingNodes ? "ui.node.addHint"
                     : state_.drawingEdge ? (state_.edgeStart ? "ui.edge.drawEnd" : "ui.edge.drawStart")
                                          : nullptr;
  // The key joins all that decides the row's content: hint, network and language. Adding nodes in
  // a scenario with a network and language "en" gives "ui.node.addHint|net|en". It holds at least
  // one "|", so it never equals the empty shown_ of a new box and the first call builds the row.
  const QString key = QString::fromLatin1(hint ? hint : "") + (state_.network() ? QStringLiteral("|net") : QString()) +
                      QLatin1Char('|') + QString::fromStdString(state_.strings().language());
  if (key == shown_) return;
  shown_ = key;
  auto* row = static_cast<QHBoxLayout*>(layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    // A deferred delete, since the widget may be the very button whose click is still being
    // handled. The layout item is no QObject and belongs to the caller after takeAt(), so it is
    // deleted directly.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (!hint) {
    auto* add = mapButton(this, MapIcon::addLocation, text("ui.node.addOnMap"));
    add->setObjectName(QStringLiteral("mapAddNode"));
    QObject::connect(add, &QToolButton::clicked, this, [this] { state_.setAddingNodes(true); });
    row->addWidget(add);
    add->show();  // children made after the box was shown stay hidden otherwise
    if (state_.network()) {
      // A thin divider in the theme's colour, as between the zoom buttons.
      auto* divider = new QFrame(this);
      divider->setObjectName(QStringLiteral("mapToolsDivider"));
      divider->setFixedSize(1, 40);
      divider->setStyleSheet(
          QStringLiteral("background: %1; border: none;").arg(QColor::fromRgba(app::colors::divider).name()));
      row->addWidget(divider);
      auto* draw = mapButton(this, MapIcon::polyline, text("ui.edge.draw"));
      draw->setObjectName(QStringLiteral("mapDrawEdge"));
      QObject::connect(draw, &QToolButton::clicked, this, [this] { state_.setDrawingEdge(true); });
      row->addWidget(draw);
      divider->show();
      draw->show();
    }
    return;
  }
  row->setContentsMargins(10, 4, 4, 4);
  row->setSpacing(8);
  // The active tool's icon in the accent colour.
  auto* icon = new QLabel(this);
  const MapIcon kind = state_.placing ? MapIcon::target : state_.addingNodes ? MapIcon::addLocation : MapIcon::polyline;
  icon->setPixmap(mapIcon(kind, QColor::fromRgba(app::colors::accent)).pixmap(QSize(20, 20)));
  icon->setStyleSheet(QStringLiteral("border: none;"));
  auto* label = new QLabel(text(hint), this);
  label->setObjectName(QStringLiteral("mapToolHint"));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("border: none; font-size: 13px;"));
  auto* cancel = mapButton(this, MapIcon::close, text("ui.cancel"));
  cancel->setObjectName(QStringLiteral("mapToolCancel"));
  // The flags are read at the time of the click, not when the button was made.
  QObject::connect(cancel, &QToolButton::clicked, this, [this] {
    if (state_.placing)
      state_.setPlacing(false);
    else if (state_.addingNodes)
      state_.setAddingNodes(false);
    else
      state_.setDrawingEdge(false);
  });
  row->addWidget(icon);
  row->addWidget(label, 1);
  row->addWidget(cancel);
  for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(label), static_cast<QWidget*>(cancel)})
    w->show();
}

}  // namespace app::map
