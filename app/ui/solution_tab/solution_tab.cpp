#include "app/ui/solution_tab/solution_tab.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_state.h"
#include "app/model/solution_analysis.h"
#include "app/model/table_io.h"
#include "app/ui/dialogs/table_dialogs.h"
#include "app/ui/messages.h"
#include "app/ui/solution_tab/flow_table.h"
#include "app/ui/solution_tab/locations_view.h"
#include "app/ui/solution_tab/node_uses.h"
#include "app/ui/solution_tab/route_view.h"
#include "app/ui/solution_tab/solution_frame.h"
#include "app/ui/solution_tab/solution_table_view.h"
#include "app/ui/solution_tab/summary_cards_widget.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* line(const std::string& text, QRgb color, QWidget* parent, int pixels = 14, bool bold = false) {
  auto* l = new QLabel(q(text), parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                       .arg(QColor::fromRgba(color).name())
                       .arg(pixels)
                       .arg(bold ? 600 : 400));
  return l;
}

QLabel* heading(const std::string& text, QWidget* parent) { return line(text, colors::text, parent, 14, true); }

// Four arrows to the corners (enlarge) or to the middle (shrink).
QIcon wideIcon(bool shrink) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor::fromRgba(colors::text), 1.6, Qt::SolidLine, Qt::RoundCap));
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) {
      const QPointF outer(10 + sx * 7, 10 + sy * 7), inner(10 + sx * 2.5, 10 + sy * 2.5);
      const QPointF tip = shrink ? inner : outer, from = shrink ? outer : inner;
      p.drawLine(from, tip);
      p.drawLine(tip, tip - QPointF(sx * 3.5, 0) * (shrink ? -1 : 1));
      p.drawLine(tip, tip - QPointF(0, sy * 3.5) * (shrink ? -1 : 1));
    }
  return QIcon(pm);
}

// A filter chip: the chosen one in blue and semi-bold.
QPushButton* chip(const std::string& text, bool selected, QWidget* parent) {
  auto* b = new QPushButton(q(text), parent);
  b->setProperty("chip", true);
  b->setCheckable(true);
  b->setChecked(selected);
  b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; font-weight: %3; }")
                       .arg(QColor::fromRgba(selected ? colors::variant : colors::secondary).name(),
                            QColor::fromRgba(selected ? colors::accent : colors::outline).name())
                       .arg(selected ? 600 : 400));
  return b;
}

QPushButton* outlined(const std::string& text, QWidget* parent) {
  auto* b = new QPushButton(q(text), parent);
  b->setProperty("outlined", true);
  return b;
}

QWidget* flowRow(QWidget* parent, int spacing, FlowLayout** layout) {
  auto* w = new QWidget(parent);
  *layout = new FlowLayout(w, spacing);
  return w;
}

}  // namespace

SolutionTab::SolutionTab(AppState& state, std::function<void()> onSave, std::function<void()> onExport, QWidget* parent)
    : QScrollArea(parent), state_(state), onSave_(std::move(onSave)), onExport_(std::move(onExport)) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(&state_, &AppState::changed, this, &SolutionTab::schedule_);
  refresh();
}

void SolutionTab::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  if (stale_) schedule_();
}

void SolutionTab::schedule_() {
  // A hidden tab is built when it is shown again.
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    refresh();
  });
}

void SolutionTab::refresh() {
  stale_ = false;
  // Where the user scrolled to, down the tab and sideways in each table.
  const int scrolled = verticalScrollBar()->value();
  std::vector<int> sideways;
  for (RowTable* t : tables_) sideways.push_back(t->horizontalScrollBar()->value());
  tables_.clear();
  nodeUseChips_.clear();
  cards_ = nullptr;
  partChooser_ = nullptr;
  wideToggle_ = nullptr;
  save_ = export_ = copy_ = adopt_ = suppliers_ = nullptr;
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("solutionTab"));
  build_(content);
  if (QWidget* old = takeWidget()) old->deleteLater();
  setWidget(content);
  // The new widgets get their sizes in the next turn of the event loop; the
  // positions are set back then, and the tab is drawn after that.
  setUpdatesEnabled(false);
  QPointer<QWidget> built(content);
  QTimer::singleShot(0, this, [this, built, scrolled, sideways] {
    setUpdatesEnabled(true);
    if (!built || widget() != built) return;
    verticalScrollBar()->setValue(scrolled);
    if (sideways.size() != tables_.size()) return;  // another layout: the tables start at their left
    for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i]->horizontalScrollBar()->setValue(sideways[i]);
  });
}

QWidget* SolutionTab::table_(QWidget* parent, SolutionTable table, bool blue, const std::string& empty) {
  RowTable* t = solutionTable(std::move(table), blue ? RowTable::Look::blue() : RowTable::Look::orange(), empty);
  tables_.push_back(t);
  return new Section(t, 0, parent);
}

void SolutionTab::build_(QWidget* content) {
  const Strings& s = state_.strings();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  const SolutionFrame frame = solutionFrame(state_);
  if (!frame.shown) {
    nodeUseFilter_ = "all";
    column->addWidget(line(frame.absent, frame.absentWarn ? colors::warning : colors::muted, content));
    column->addStretch(1);
    return;
  }

  // Title, wide toggle, status and message.
  FlowLayout* titleRow = nullptr;
  QWidget* title = flowRow(content, 8, &titleRow);
  titleRow->addWidget(line(frame.title, colors::text, title, 18, true));
  wideToggle_ = new QToolButton(title);
  wideToggle_->setIcon(wideIcon(frame.wide));
  wideToggle_->setToolTip(q(frame.wideTooltip));
  wideToggle_->setAutoRaise(true);
  connect(wideToggle_, &QToolButton::clicked, this, [this] { state_.toggleWideData(); });
  titleRow->addWidget(wideToggle_);
  titleRow->addWidget(line(frame.status, frame.statusOk ? 0xFF2E7D32 : 0xFFC62828, title, 14, true));
  if (!frame.message.empty()) titleRow->addWidget(line(frame.message, colors::muted, title));
  column->addWidget(title);
  if (!frame.stale.empty()) column->addWidget(line("\u26A0 " + frame.stale, colors::warning, content));
  for (const std::string& w : frame.warnings) column->addWidget(line(w, colors::warning, content));

  if (frame.results) {
    const auto analysis = state_.analysis();
    cards_ = new SummaryCardsRow(summaryCards(state_, analysis), q(s.call("ui.sol.objective")), content);
    column->addWidget(cards_);

    if (frame.partChooser) {
      partChooser_ = new PartChooser(state_, content);
      column->addWidget(partChooser_);
    }

    switch (frame.detail) {
      case DetailView::route: {
        RouteView view = routeView(state_);
        if (!view.tours) {
          column->addWidget(table_(content, std::move(view.single)));
          break;
        }
        column->addWidget(heading(s.call("ui.sol.overview"), content));
        column->addWidget(table_(content, std::move(view.overview)));
        for (TourSection& section : view.sections) {
          auto* head = new QWidget(content);
          auto* h = new QHBoxLayout(head);
          h->setContentsMargins(0, 0, 0, 0);
          h->setSpacing(8);
          if (section.color) {
            auto* bar = new QFrame(head);
            bar->setFixedSize(16, 4);
            bar->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(*section.color).name()));
            h->addWidget(bar);
          }
          h->addWidget(line(section.title, colors::text, head, 14, true), 1);
          column->addWidget(head);
          column->addWidget(table_(content, std::move(section.legs)));
        }
        if (view.rides) {
          column->addWidget(heading(s.call("ui.sol.rides"), content));
          column->addWidget(table_(content, std::move(*view.rides)));
        }
        break;
      }
      case DetailView::locations: {
        LocationsView view = locationsView(state_);
        column->addWidget(heading(s.call("ui.sol.locations"), content));
        column->addWidget(table_(content, std::move(view.locations)));
        column->addWidget(heading(s.call("ui.sol.assignments"), content));
        column->addWidget(table_(content, std::move(view.assignments)));
        if (view.adopt || view.toSuppliers) {
          FlowLayout* row = nullptr;
          QWidget* w = flowRow(content, 8, &row);
          if (view.adopt) {
            adopt_ = outlined(s.call("ui.sol.adoptLocations"), w);
            connect(adopt_, &QPushButton::clicked, this, [this] { state_.adoptFoundLocations(); });
            row->addWidget(adopt_);
          }
          if (view.toSuppliers) {
            suppliers_ = outlined(s.call("ui.sol.toSuppliers"), w);
            suppliers_->setToolTip(q(s.call("ui.sol.toSuppliersHint")));
            connect(suppliers_, &QPushButton::clicked, this, [this] { showNote(this, makeSuppliers(state_)); });
            row->addWidget(suppliers_);
          }
          column->addWidget(w);
        }
        if (!view.uncovered.empty()) column->addWidget(line(view.uncovered, colors::warning, content));
        break;
      }
      case DetailView::flow: column->addWidget(table_(content, flowTable(state_))); break;
      case DetailView::none: break;
    }

    const auto open = openChips(state_);
    if (!open.empty()) {
      column->addWidget(heading(s.call("ui.sol.open"), content));
      FlowLayout* row = nullptr;
      QWidget* w = flowRow(content, 6, &row);
      for (const OpenChip& c : open) {
        auto* l = line((c.open ? "\u2713 " : "\u2715 ") + c.text, c.open ? 0xFF2E7D32 : colors::inactive, w);
        l->setWordWrap(false);
        row->addWidget(l);
      }
      column->addWidget(w);
    }

    if (analysis) {
      column->addWidget(heading(s.call("ui.tab.nodes"), content));
      const NodeUsesView uses = nodeUsesView(state_, *analysis, nodeUseFilter_);
      nodeUseFilter_ = uses.filter;
      FlowLayout* row = nullptr;
      QWidget* w = flowRow(content, 6, &row);
      for (const NodeUseChip& c : uses.chips) {
        QPushButton* b = chip(c.label, c.selected, w);
        const std::string key = c.key;
        connect(b, &QPushButton::clicked, this, [this, key] {
          nodeUseFilter_ = key;
          schedule_();
        });
        row->addWidget(b);
        nodeUseChips_.push_back(b);
      }
      column->addWidget(w);
      column->addWidget(table_(content, uses.table, true, uses.emptyText));
    } else {
      nodeUseFilter_ = "all";
    }
  }

  // Save, export, copy.
  FlowLayout* buttons = nullptr;
  QWidget* w = flowRow(content, 8, &buttons);
  save_ = outlined(s.call("ui.sol.save"), w);
  export_ = outlined(s.call("ui.export.button"), w);
  copy_ = outlined(s.call("ui.copy.solution"), w);
  copy_->setEnabled(frame.results);
  connect(save_, &QPushButton::clicked, this, [this] {
    if (onSave_) onSave_();
  });
  connect(export_, &QPushButton::clicked, this, [this] {
    if (onExport_) onExport_();
  });
  connect(copy_, &QPushButton::clicked, this, [this] { copyText(this, state_, copySolution(state_)); });
  buttons->addWidget(save_);
  buttons->addWidget(export_);
  buttons->addWidget(copy_);
  column->addWidget(w);
  column->addStretch(1);
}

}  // namespace app
