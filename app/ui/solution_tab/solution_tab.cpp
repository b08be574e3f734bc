#include "app/ui/solution_tab/solution_tab.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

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

QWidget* flowRow(QWidget* parent, int spacing, FlowLayout** layout, bool centreRows = false) {
  auto* w = new QWidget(parent);
  *layout = new FlowLayout(w, spacing, centreRows);
  return w;
}

// The place of a table not made yet: in the focus chain where the table will
// be, named like it; `entered` runs when it takes the focus.
class Placeholder : public QWidget {
 public:
  Placeholder(QWidget* parent, const std::string& name, std::function<void()> entered)
      : QWidget(parent), entered_(std::move(entered)) {
    setFocusPolicy(Qt::TabFocus);
    if (!name.empty()) setAccessibleName(QString::fromStdString(name));
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    if (entered_) entered_();
  }

 private:
  std::function<void()> entered_;
};

// The card around a table takes the focus colour on its border while the table
// has the keyboard focus, so that a keyboard user sees where it is.
class FocusRing : public QObject {
 public:
  FocusRing(QWidget* table, Section* card) : QObject(table), card_(card) {
    card_->setStyleSheet(card_->styleSheet() + QStringLiteral(" QFrame#section[focused=\"true\"] { border-color: %1; }")
                                                   .arg(QColor::fromRgba(colors::accent).name()));
    table->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      card_->setProperty("focused", event->type() == QEvent::FocusIn);
      card_->style()->unpolish(card_);
      card_->style()->polish(card_);
      card_->update();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  Section* card_;
};

}  // namespace

SolutionTab::SolutionTab(AppState& state, std::function<void()> onSave, std::function<void()> onExport, QWidget* parent)
    : QScrollArea(parent), state_(state), onSave_(std::move(onSave)), onExport_(std::move(onExport)) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A solve's progress changes nothing the tab shows.
  connect(&state_, &AppState::changed, this, [this] {
    if (!state_.progressOnly()) schedule_();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (waiting_ > 0 && updatesEnabled()) makeShown_();
  });
  refresh();
}

void SolutionTab::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  if (stale_) schedule_();
}

void SolutionTab::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // A taller view shows more; the new sizes are laid out first.
  if (waiting_ > 0)
    QTimer::singleShot(0, this, [this] {
      if (waiting_ > 0 && updatesEnabled()) makeShown_();
    });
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

const std::vector<RowTable*>& SolutionTab::tables() {
  for (Slot& slot : slots_)
    if (!slot.table) make_(slot);
  tables_.clear();
  for (const Slot& slot : slots_) tables_.push_back(slot.table);
  return tables_;
}

void SolutionTab::refresh() {
  stale_ = false;
  std::vector<Piece> pieces = pieces_();
  std::string key;
  for (const Piece& p : pieces) key += p.key + '\x1f';
  // The same tab with other rows (a selection, an edit that leaves the rest):
  // the tables take their new rows in place, drawn at once as a new table
  // would be, and every other widget stays.
  if (widget() && key == shownKey_ && !slots_.empty()) {
    std::size_t t = 0;
    for (Piece& p : pieces) {
      if (!p.table || t >= slots_.size()) continue;
      Slot& slot = slots_[t++];
      if (slot.table)
        slot.table->setRows(rowsOf(std::move(*p.table), p.empty), false);
      else
        slot.rows = std::move(*p.table);
    }
    if (partChooser_) partChooser_->refresh();
    return;
  }
  shownKey_ = std::move(key);
  // Where the user scrolled to, down the tab and sideways in each table.
  const int scrolled = verticalScrollBar()->value();
  std::vector<int> sideways;
  for (const Slot& slot : slots_)
    sideways.push_back(slot.table ? slot.table->horizontalScrollBar()->value() : slot.sideways);
  slots_.clear();
  tables_.clear();
  waiting_ = 0;
  nodeUseChips_.clear();
  cards_ = nullptr;
  partChooser_ = nullptr;
  wideToggle_ = nullptr;
  save_ = export_ = copy_ = adopt_ = suppliers_ = nullptr;
  // Made in the viewport, where setWidget leaves it: moving a built tree to
  // another parent would work out the style of every widget in it again.
  auto* content = new QWidget(viewport());
  content->setObjectName(QStringLiteral("solutionTab"));
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  // Another set of tables starts at their left.
  const bool sameTables =
      sideways.size() == static_cast<std::size_t>(std::count_if(pieces.begin(), pieces.end(),
                                                                [](const Piece& p) { return p.table.has_value(); }));
  std::function<QWidget*(QWidget*)> heading;
  std::string name;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Piece& p = pieces[i];
    if (!p.table) {
      if (p.heading && i + 1 < pieces.size() && pieces[i + 1].table) {
        heading = std::move(p.make);
        name = std::move(p.name);
      } else
        column_->addWidget(p.make(content));
      continue;
    }
    // Each table waits for its turn on screen behind a placeholder of its
    // height, with the heading over it.
    Slot slot;
    slot.blue = p.blue;
    slot.empty = p.empty;
    slot.heading = std::exchange(heading, {});
    slot.name = std::exchange(name, {});
    if (!p.table->rows.empty())
      for (const SolutionCell& c : p.table->rows.front().cells) slot.kind += c.text + '\x1f';
    slot.kind += std::to_string(p.table->shares.empty()) + std::to_string(static_cast<bool>(slot.heading));
    const int rows = static_cast<int>(p.table->size()) - 1;
    slot.rows = std::move(*p.table);
    const std::size_t index = slots_.size();
    slot.holder = new Placeholder(content, slot.name, [this, index] {
      if (index >= slots_.size() || slots_[index].table) return;
      make_(slots_[index]);
      if (waiting_ > 0 && updatesEnabled()) makeShown_();
    });
    slot.holder->setFixedHeight(expectedHeight_(slot, rows));
    if (sameTables) slot.sideways = sideways[slots_.size()];
    column_->addWidget(slot.holder);
    slots_.push_back(std::move(slot));
    ++waiting_;
  }
  column_->addStretch(1);
  if (QWidget* old = takeWidget()) old->deleteLater();
  setWidget(content);
  // The new widgets get their sizes in the next turn of the event loop; the
  // position is set back then, the tables in view are made, and the tab is
  // drawn after that.
  setUpdatesEnabled(false);
  QPointer<QWidget> built(content);
  QTimer::singleShot(0, this, [this, built, scrolled] {
    setUpdatesEnabled(true);
    if (!built || widget() != built) return;
    verticalScrollBar()->setValue(scrolled);
    makeShown_();
  });
}

int SolutionTab::expectedHeight_(const Slot& slot, int rows) const {
  // Before any table of its kind was made: rows of one line, the section's
  // border and a heading of one line; after, their mean.
  int row = RowTable::kRowHeight, extra = 2, heading = 17 + column_->spacing();
  if (const auto known = measured_.find(slot.kind); known != measured_.end() && known->second.tables > 0) {
    const Measured& m = known->second;
    if (m.rows > 0) row = static_cast<int>(std::lround(static_cast<double>(m.rowPixels) / m.rows));
    extra = static_cast<int>(std::lround(static_cast<double>(m.extra) / m.tables));
    heading = static_cast<int>(std::lround(static_cast<double>(m.headings) / m.tables));
  }
  const int body = rows > 0 ? rows * row : (slot.empty.empty() ? 0 : RowTable::kRowHeight);
  return RowTable::kRowHeight + body + extra + (slot.heading ? heading : 0);
}

void SolutionTab::make_(Slot& slot) {
  if (slot.table || !slot.rows) return;
  RowTable* table =
      solutionTable(std::move(*slot.rows), slot.blue ? RowTable::Look::blue() : RowTable::Look::orange(), slot.empty);
  slot.rows.reset();
  QWidget* made = nullptr;
  if (slot.heading) {
    // The heading and the table as the column would hold them.
    made = new QWidget(widget());
    auto* pair = new QVBoxLayout(made);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(column_->spacing());
    slot.headingWidget = slot.heading(made);
    slot.heading = {};
    pair->addWidget(slot.headingWidget);
    auto* card = new Section(table, 0, made);
    new FocusRing(table, card);
    pair->addWidget(card);
  } else {
    auto* card = new Section(table, 0, widget());
    new FocusRing(table, card);
    made = card;
  }
  // In the focus chain and on screen where the placeholder was; a placeholder
  // with the focus hands it on to the table.
  table->setFocusPolicy(Qt::TabFocus);
  table->setTabKeyNavigation(false);
  if (!slot.name.empty()) table->setAccessibleName(QString::fromStdString(slot.name));
  QWidget* holder = slot.holder;
  delete column_->replaceWidget(holder, made);
  QWidget::setTabOrder(holder, table);
  slot.holder = made;
  slot.table = table;
  made->show();
  --waiting_;
  if (holder->hasFocus()) {
    settle_();
    table->setFocus(Qt::TabFocusReason);
    ensureWidgetVisible(table, 0, 0);
  }
  // Not deleted here: this may run in the placeholder's own focus event.
  holder->hide();
  holder->deleteLater();
}

void SolutionTab::settle_() {
  // A table takes its height when it has its width: the layouts are run until
  // every height is known.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    column_->activate();
  }
}

void SolutionTab::makeShown_() {
  // Keeping the view in place moves the scroll bar, which asks for this again.
  if (!widget() || !column_ || making_) return;
  const QScopedValueRollback making(making_, true);
  QScrollBar* bar = verticalScrollBar();
  for (int round = 0; round < 64 && waiting_ > 0; ++round) {
    settle_();
    // Made from half a view above to a view below as well, so that scrolling finds them made.
    const int top = bar->value(), height = viewport()->height();
    const int from = top - height / 2, to = top + 2 * height;
    std::vector<Slot*> made;
    for (Slot& slot : slots_)
      if (!slot.table && slot.holder->y() + slot.holder->height() >= from && slot.holder->y() <= to)
        made.push_back(&slot);
    if (made.empty()) break;
    // What the user sees stays where it is: the first table in the view that
    // was made before (else the first table in it) keeps its place on screen,
    // whatever the tables made above it turn out to be.
    std::optional<std::size_t> anchor;
    for (bool before : {true, false}) {
      for (std::size_t i = 0; i < slots_.size() && !anchor; ++i)
        if (slots_[i].holder->y() >= top && (!before || slots_[i].table)) anchor = i;
      if (anchor) break;
    }
    const int anchorAt = anchor ? slots_[*anchor].holder->y() : 0;
    for (Slot* slot : made) make_(*slot);
    settle_();
    // The tables made tell how tall the others of their kind will be.
    for (const Slot* slot : made) {
      const RowTable* t = slot->table;
      const int rows = t->rows().count, body = rows > 0 ? rows * t->rowHeight() : 0;
      const int over = slot->headingWidget ? slot->headingWidget->height() + column_->spacing() : 0;
      Measured& m = measured_[slot->kind];
      ++m.tables;
      m.rows += rows;
      m.rowPixels += body;
      m.extra += slot->holder->height() - over - RowTable::kRowHeight - body;
      m.headings += over;
    }
    for (Slot& slot : slots_)
      if (!slot.table) slot.holder->setFixedHeight(expectedHeight_(slot, static_cast<int>(slot.rows->size()) - 1));
    settle_();
    for (Slot* slot : made) slot->table->horizontalScrollBar()->setValue(slot->sideways);
    if (anchor && slots_[*anchor].holder->y() != anchorAt) bar->setValue(top + slots_[*anchor].holder->y() - anchorAt);
  }
}

namespace {

// A widget of the tab and the key of what it shows.
SolutionTab::Piece widgetPiece(std::string key, std::function<QWidget*(QWidget*)> make) {
  return SolutionTab::Piece{.key = std::move(key), .make = std::move(make)};
}

// A widget that heads the table after it.
SolutionTab::Piece headingOver(SolutionTab::Piece piece) {
  piece.heading = true;
  return piece;
}

SolutionTab::Piece tablePiece(SolutionTable table, bool blue = false, std::string empty = "") {
  // A table of another length is made anew.
  std::string key = "table|" + std::to_string(blue) + "|" + empty + "|" + std::to_string(table.shares.empty()) + "|" +
                    std::to_string(table.size());
  return SolutionTab::Piece{.key = std::move(key), .table = std::move(table), .blue = blue, .empty = std::move(empty)};
}

std::string lineKey(const std::string& text, QRgb color, int pixels = 14, bool bold = false) {
  return "line|" + text + "|" + std::to_string(color) + "|" + std::to_string(pixels) + "|" + std::to_string(bold);
}

SolutionTab::Piece linePiece(const std::string& text, QRgb color, int pixels = 14, bool bold = false) {
  return widgetPiece(lineKey(text, color, pixels, bold),
                     [=](QWidget* parent) { return line(text, color, parent, pixels, bold); });
}

SolutionTab::Piece headingPiece(const std::string& text) { return linePiece(text, colors::text, 14, true); }

}  // namespace

std::vector<SolutionTab::Piece> SolutionTab::pieces_() {
  const Strings& s = state_.strings();
  std::vector<Piece> out;
  const SolutionFrame frame = solutionFrame(state_);
  if (!frame.shown) {
    nodeUseFilter_ = "all";
    out.push_back(linePiece(frame.absent, frame.absentWarn ? colors::warning : colors::muted));
    return out;
  }

  // Title, wide toggle, status and message.
  out.push_back(widgetPiece("title|" + frame.title + "|" + std::to_string(frame.wide) + "|" + frame.wideTooltip + "|" +
                                frame.status + "|" + std::to_string(frame.statusOk) + "|" + frame.message,
                            [this, frame](QWidget* content) {
                              FlowLayout* titleRow = nullptr;
                              // Texts and the toggle (as tall as every tool button) on one middle line.
                              QWidget* title = flowRow(content, 8, &titleRow, true);
                              titleRow->addWidget(line(frame.title, colors::text, title, 18, true));
                              wideToggle_ = new QToolButton(title);
                              wideToggle_->setIcon(wideIcon(frame.wide));
                              wideToggle_->setToolTip(q(frame.wideTooltip));
                              wideToggle_->setAutoRaise(true);
                              connect(wideToggle_, &QToolButton::clicked, this, [this] { state_.toggleWideData(); });
                              titleRow->addWidget(wideToggle_);
                              titleRow->addWidget(
                                  line(frame.status, frame.statusOk ? 0xFF2E7D32 : 0xFFC62828, title, 14, true));
                              if (!frame.message.empty())
                                titleRow->addWidget(line(frame.message, colors::muted, title));
                              return title;
                            }));
  if (!frame.stale.empty()) out.push_back(linePiece("\u26A0 " + frame.stale, colors::warning));
  for (const std::string& w : frame.warnings) out.push_back(linePiece(w, colors::warning));

  if (frame.results) {
    const auto analysis = state_.analysis();
    const std::vector<SummaryCard> cards = summaryCards(state_, analysis);
    const QString objective = q(s.call("ui.sol.objective"));
    std::string cardsKey = "cards|" + objective.toStdString();
    for (const SummaryCard& c : cards)
      cardsKey += "|" + c.key + "\x1e" + c.label + "\x1e" + c.value + "\x1e" + std::to_string(c.objective) +
                  std::to_string(c.warn);
    out.push_back(widgetPiece(cardsKey, [this, cards, objective](QWidget* content) {
      cards_ = new SummaryCardsRow(cards, objective, content);
      return cards_;
    }));

    if (frame.partChooser)
      out.push_back(widgetPiece("parts", [this](QWidget* content) {
        partChooser_ = new PartChooser(state_, content);
        return partChooser_;
      }));

    switch (frame.detail) {
      case DetailView::route: {
        RouteView view = routeView(state_);
        if (!view.tours) {
          out.push_back(tablePiece(std::move(view.single)));
          break;
        }
        out.push_back(headingPiece(s.call("ui.sol.overview")));
        out.push_back(tablePiece(std::move(view.overview)));
        for (TourSection& section : view.sections) {
          const std::string title = section.title;
          const std::optional<QRgb> color = section.color;
          Piece tourHeading = headingOver(widgetPiece(
              "tour|" + title + "|" + (color ? std::to_string(*color) : std::string("-")),
              [title, color](QWidget* content) {
                auto* head = new QWidget(content);
                auto* h = new QHBoxLayout(head);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(8);
                if (color) {
                  auto* bar = new QFrame(head);
                  bar->setFixedSize(16, 4);
                  bar->setStyleSheet(
                      QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(*color).name()));
                  h->addWidget(bar);
                }
                h->addWidget(line(title, colors::text, head, 14, true), 1);
                return head;
              }));
          tourHeading.name = title;
          out.push_back(std::move(tourHeading));
          out.push_back(tablePiece(std::move(section.legs)));
        }
        if (view.rides) {
          out.push_back(headingPiece(s.call("ui.sol.rides")));
          out.push_back(tablePiece(std::move(*view.rides)));
        }
        break;
      }
      case DetailView::locations: {
        LocationsView view = locationsView(state_);
        out.push_back(headingPiece(s.call("ui.sol.locations")));
        out.push_back(tablePiece(std::move(view.locations)));
        out.push_back(headingPiece(s.call("ui.sol.assignments")));
        out.push_back(tablePiece(std::move(view.assignments)));
        if (view.adopt || view.toSuppliers) {
          const bool adopt = view.adopt, toSuppliers = view.toSuppliers;
          const std::string adoptText = s.call("ui.sol.adoptLocations"), suppliersText = s.call("ui.sol.toSuppliers"),
                            suppliersHint = s.call("ui.sol.toSuppliersHint");
          out.push_back(widgetPiece(
              "adopt|" + std::to_string(adopt) + std::to_string(toSuppliers) + "|" + adoptText + "|" + suppliersText +
                  "|" + suppliersHint,
              [=, this](QWidget* content) {
                FlowLayout* row = nullptr;
                QWidget* w = flowRow(content, 8, &row);
                if (adopt) {
                  adopt_ = outlined(adoptText, w);
                  connect(adopt_, &QPushButton::clicked, this, [this] { state_.adoptFoundLocations(); });
                  row->addWidget(adopt_);
                }
                if (toSuppliers) {
                  suppliers_ = outlined(suppliersText, w);
                  suppliers_->setToolTip(q(suppliersHint));
                  connect(suppliers_, &QPushButton::clicked, this, [this] { showNote(this, makeSuppliers(state_)); });
                  row->addWidget(suppliers_);
                }
                return w;
              }));
        }
        if (!view.uncovered.empty()) out.push_back(linePiece(view.uncovered, colors::warning));
        break;
      }
      case DetailView::flow: out.push_back(tablePiece(flowTable(state_))); break;
      case DetailView::none: break;
    }

    const auto open = openChips(state_);
    if (!open.empty()) {
      out.push_back(headingPiece(s.call("ui.sol.open")));
      std::string key = "open";
      for (const OpenChip& c : open) key += "|" + c.text + std::to_string(c.open);
      out.push_back(widgetPiece(key, [open](QWidget* content) {
        FlowLayout* row = nullptr;
        QWidget* w = flowRow(content, 6, &row);
        for (const OpenChip& c : open) {
          auto* l = line((c.open ? "\u2713 " : "\u2715 ") + c.text, c.open ? 0xFF2E7D32 : colors::inactive, w);
          l->setWordWrap(false);
          row->addWidget(l);
        }
        return w;
      }));
    }

    if (analysis) {
      out.push_back(headingPiece(s.call("ui.tab.nodes")));
      NodeUsesView uses = nodeUsesView(state_, *analysis, nodeUseFilter_);
      nodeUseFilter_ = uses.filter;
      std::string key = "uses";
      for (const NodeUseChip& c : uses.chips) key += "|" + c.key + "\x1e" + c.label + std::to_string(c.selected);
      out.push_back(widgetPiece(key, [this, chips = uses.chips](QWidget* content) {
        FlowLayout* row = nullptr;
        QWidget* w = flowRow(content, 6, &row);
        for (const NodeUseChip& c : chips) {
          QPushButton* b = chip(c.label, c.selected, w);
          const std::string chipKey = c.key;
          connect(b, &QPushButton::clicked, this, [this, chipKey] {
            nodeUseFilter_ = chipKey;
            schedule_();
          });
          row->addWidget(b);
          nodeUseChips_.push_back(b);
        }
        return w;
      }));
      out.push_back(tablePiece(std::move(uses.table), true, uses.emptyText));
    } else {
      nodeUseFilter_ = "all";
    }
  }

  // Save, export, copy.
  const std::string saveText = s.call("ui.sol.save"), exportText = s.call("ui.export.button"),
                    copyLabel = s.call("ui.copy.solution");
  const bool results = frame.results;
  out.push_back(widgetPiece("buttons|" + saveText + "|" + exportText + "|" + copyLabel + "|" + std::to_string(results),
                            [=, this](QWidget* content) {
                              FlowLayout* buttons = nullptr;
                              QWidget* w = flowRow(content, 8, &buttons);
                              save_ = outlined(saveText, w);
                              export_ = outlined(exportText, w);
                              copy_ = outlined(copyLabel, w);
                              copy_->setEnabled(results);
                              connect(save_, &QPushButton::clicked, this, [this] {
                                if (onSave_) onSave_();
                              });
                              connect(export_, &QPushButton::clicked, this, [this] {
                                if (onExport_) onExport_();
                              });
                              connect(copy_, &QPushButton::clicked, this,
                                      [this] { copyText(this, state_, copySolution(state_)); });
                              buttons->addWidget(save_);
                              buttons->addWidget(export_);
                              buttons->addWidget(copy_);
                              return w;
                            }));
  return out;
}

}  // namespace app
