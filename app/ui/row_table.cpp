/*
 * Shows rows supplied by the owner's callbacks as a table that does its own painting, column
 * widths, background fades and reports to assistive technology. A refresh takes the old cached
 * rows out of the model, swaps in the new ones, measures and lays out the columns, then compares
 * old with new to find fades and changed selections. Model, delegate, header and accessible rows
 * read the one Rows value held by the table, so it must be replaced before the model is told.
 * Painting pulls rows through the model's cache, and the first drawing of a changed row starts its
 * fade.
 */
#include "app/ui/row_table.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/ui/theme.h"
#include "app/ui/tooltip.h"

namespace app {

namespace {

constexpr QRgb kRule = 0xFFEEF0F3;        // the thin rule above each row
constexpr QRgb kHeaderFill = 0xFFF7F8FA;  // header rows
constexpr int kBarWidth = 60;             // share bars: at most 60 x 6 px, then 6 px
constexpr int kBarHeight = 6;
constexpr int kBarGap = 6;

// Measuring and drawing both take their fonts from here; if they differed, texts would be cut
// short in columns sized for them.
QFont cellFont(const QWidget* widget, bool bold, int pixels = 13) {
  QFont font = widget->font();
  font.setPixelSize(pixels);
  font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
  return font;
}

// The inner box of a cell: padding at both ends of the row, a gap after each cell.
QRect innerRect(QRect cell, int column, int columns) {
  const int left = column == 0 ? RowTable::kPadding : 0;
  // With a gap of 8 and a padding of 10, a middle cell loses 8 px on the right and the last one 8
  // + (10 - 8) = 10.
  const int right = RowTable::kGap + (column + 1 == columns ? RowTable::kPadding - RowTable::kGap : 0);
  return cell.adjusted(left, 0, -right, 0);
}

// Adds back exactly what innerRect takes off, so the two must change together. An inner width of
// 50 in the first of three columns becomes 50 + 10 + 8 = 68.
int outerWidth(int inner, int column, int columns) {
  return inner + (column == 0 ? RowTable::kPadding : 0) + (column + 1 == columns ? RowTable::kPadding : RowTable::kGap);
}

// Two invalid colours count as equal whatever they hold, since both mean no background.
bool sameFill(const QColor& a, const QColor& b) { return a.isValid() == b.isValid() && (!a.isValid() || a == b); }

// A fade from or to no background runs through the other colour made clear,
// not through transparent black.
QColor orClear(const QColor& fill, const QColor& other) {
  if (fill.isValid()) return fill;
  QColor clear = other;
  clear.setAlpha(0);
  return clear;
}

}  // namespace

// The rows of a table for the view: each row is asked of the owner once per
// refresh, when it is first drawn or measured.
class RowTableModel : public QAbstractTableModel {
 public:
  explicit RowTableModel(QObject* parent) : QAbstractTableModel(parent) {}

  // `sameShape`: as many rows and columns as the rows shown (which the caller
  // has replaced already); `headings`: the columns' headings may differ.
  void setRows(const RowTable::Rows* rows, bool sameShape = false, bool headings = true) {
    // Rows of the same shape are announced as changed data; a reset would make the view drop the
    // state it keeps for its rows and columns.
    if (rows_ && sameShape) {
      rows_ = rows;
      cache_.assign(static_cast<size_t>(rows->count), std::nullopt);
      computed_ = 0;
      // The check on count avoids asking for an index in row -1 when the table is empty.
      if (rows->count > 0) emit dataChanged(index(0, 0), index(rows->count - 1, columnCount() - 1));
      if (headings) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
      return;
    }
    beginResetModel();
    rows_ = rows;
    // The cache gets its new size before the reset ends, because the view may ask for rows as soon
    // as it hears of it.
    cache_.assign(static_cast<size_t>(rows->count), std::nullopt);
    computed_ = 0;
    endResetModel();
  }

  // The rows computed so far (none where a row was not asked for), taken
  // before a refresh replaces them.
  std::vector<std::optional<RowTable::Row>> takeRows() { return std::exchange(cache_, {}); }

  // Asks the owner on first use and keeps the answer until the next refresh, so the returned
  // reference must not be held across one. The index is not checked here: RowTable::rowAt does
  // that for its callers. After takeRows the cache is empty, so setRows must come before the next
  // call.
  const RowTable::Row& row(int i) const {
    auto& slot = cache_[static_cast<size_t>(i)];
    if (!slot) {
      slot = rows_->row ? rows_->row(i) : RowTable::Row{};
      ++computed_;
    }
    return *slot;
  }
  int computed() const { return computed_; }
  const RowTable::Column& column(int c) const { return rows_->columns[static_cast<size_t>(c)]; }

  // The table is flat, so a valid parent has no rows; before the first setRows there are none
  // either.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() || !rows_ ? 0 : rows_->count; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !rows_ ? 0 : static_cast<int>(rows_->columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const RowTable::Row& r = row(index.row());
    const auto c = static_cast<size_t>(index.column());
    // A row may carry fewer cells than there are columns; the others read as empty.
    if (c >= r.cells.size()) return {};
    if (role == Qt::DisplayRole) return r.cells[c].text;
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return column(section).heading;
  }

 private:
  // Borrowed from the table, which passes the address of its own member; null until the first
  // setRows.
  const RowTable::Rows* rows_ = nullptr;
  // Filled from the const row(), hence mutable. An empty slot means the row was not asked for yet,
  // which the refresh code relies on to skip rows never drawn or measured.
  mutable std::vector<std::optional<RowTable::Row>> cache_;
  mutable int computed_ = 0;
};

namespace {

struct TextStyle {
  QColor color;
  bool bold;
};

// The widths cells need for their texts and bars, measured with the fonts of
// one table.
// Widths of cell texts in the table's three fonts, each text measured once
// while the widget's font stays (a refresh mostly shows the texts again).
class CellMeasure {
 public:
  using Widths = std::array<QHash<QString, int>, 3>;
  // The size limit is applied only here, at the start of a measuring pass, so texts that keep
  // changing cannot pile up from refresh to refresh. A single pass may still go beyond it.
  CellMeasure(const QWidget* widget, Widths& known)
      : normal_(cellFont(widget, false)),
        bold_(cellFont(widget, true)),
        small_(cellFont(widget, false, 12)),
        known_(known) {
    for (auto& widths : known_)
      if (widths.size() > kKnownWidths) widths.clear();
  }
  // The wider of the two lines decides, and a bar counts with the first line only. A text of 50 px
  // with a bar over a second line of 90 px needs max(50 + 66, 90) + 1 = 117.
  int width(const RowTable::Cell& cell, bool bold) const {
    const bool heavy = bold || cell.bold;
    const int first = advance(heavy ? bold_ : normal_, known_[heavy ? 1 : 0], cell.text);
    const int second = cell.second.isEmpty() ? 0 : advance(small_, known_[2], cell.second);
    const int bar = cell.bar ? kBarWidth + kBarGap : 0;
    return std::max(first + bar, second) + 1;
  }

 private:
  static constexpr qsizetype kKnownWidths = 20000;
  // The map is keyed by text alone, so each font needs its own map and all must be emptied when
  // the widget's font changes, as measure_ does.
  static int advance(const QFontMetrics& metrics, QHash<QString, int>& known, const QString& text) {
    if (const auto it = known.constFind(text); it != known.constEnd()) return *it;
    const int width = metrics.horizontalAdvance(text);
    known.insert(text, width);
    return width;
  }
  QFontMetrics normal_, bold_, small_;
  Widths& known_;
};

// Leaves its pen, brush, font and render hint set on the painter; both callers wrap it in save and
// restore.
void drawCellText(QPainter& painter, const QWidget* widget, QRect box, const RowTable::Cell& cell, bool right,
                  TextStyle style) {
  if (cell.bar) {
    // The bar shrinks in a narrow cell: a box of 40 px gives a bar of 34, and after the gap of 6
    // no width is left for the text.
    const int width = std::min(kBarWidth, std::max(0, box.width() - kBarGap));
    const QRectF track(box.left(), box.center().y() - kBarHeight / 2.0, width, kBarHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colors::divider));
    painter.drawRoundedRect(track, 3, 3);
    // Shares outside 0 to 1 are clamped. A share of 0.25 fills 15 of 60 px, and 0 leaves just the
    // grey track.
    const double share = std::clamp(*cell.bar, 0.0, 1.0);
    if (share > 0) {
      painter.setBrush(cell.barColor.isValid() ? cell.barColor : QColor::fromRgba(colors::accent));
      painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 3, 3);
    }
    box.setLeft(box.left() + width + kBarGap);
  }
  const QFont font = cellFont(widget, style.bold);
  const QFontMetrics metrics(font);
  const Qt::Alignment align = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  painter.setFont(font);
  painter.setPen(style.color);
  if (cell.second.isEmpty()) {
    painter.drawText(box, align, metrics.elidedText(cell.text, Qt::ElideRight, box.width()));
    return;
  }
  const QFont small = cellFont(widget, false, 12);
  const QFontMetrics smallMetrics(small);
  // Both lines and the 2 px between them are centred as one block: line heights of 16 and 14 make
  // 32, so the block starts 16 px above the middle.
  const int total = metrics.height() + 2 + smallMetrics.height();
  const int top = box.center().y() - total / 2;
  const QRect firstLine(box.left(), top, box.width(), metrics.height());
  const QRect secondLine(box.left(), top + metrics.height() + 2, box.width(), smallMetrics.height());
  painter.drawText(firstLine, align, metrics.elidedText(cell.text, Qt::ElideRight, box.width()));
  painter.setFont(small);
  painter.setPen(QColor::fromRgba(colors::muted));
  painter.drawText(secondLine, align, smallMetrics.elidedText(cell.second, Qt::ElideRight, box.width()));
}

// Paints each cell: the row's background, the rule above it, the selection bar
// on the first cell, then the texts.
class RowDelegate : public QStyledItemDelegate {
 public:
  RowDelegate(RowTable& table, const RowTable::Look& look) : QStyledItemDelegate(&table), table_(table), look_(look) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const RowTable::Row& row = table_.rowAt(index.row());
    const int column = index.column();
    const int columns = static_cast<int>(table_.rows().columns.size());
    const QRect rect = option.rect;
    const bool selected = row.selected && !row.header;
    painter->save();
    // The first cell drawn after a refresh may start the row's fade in this call; the row's other
    // cells then find it running and take their colour from the same animation.
    const QColor fill = table_.background(index.row());
    if (fill.isValid()) painter->fillRect(rect, fill);
    // The rule and the selection bar go over the fill, so they must be painted after it.
    if (!row.header) painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), QColor::fromRgba(kRule));
    if (selected && column == 0)
      painter->fillRect(QRect(rect.left(), rect.top(), RowTable::kBar, rect.height()), look_.selectedBar);
    if (static_cast<size_t>(column) < row.cells.size()) {
      const RowTable::Cell& cell = row.cells[static_cast<size_t>(column)];
      // Later choices win: a header row overrides the cell's colour and weight, and a selected row
      // does so when the look gives a text colour. measure_ repeats the same conditions for bold,
      // or the widths would not fit.
      TextStyle style{cell.color.isValid() ? cell.color : QColor::fromRgba(colors::text), cell.bold};
      if (row.header) style = {QColor::fromRgba(colors::muted), true};
      if (selected && look_.selectedText) style = {*look_.selectedText, true};
      drawCellText(*painter, &table_, innerRect(rect, column, columns), cell,
                   table_.rows().columns[static_cast<size_t>(column)].right, style);
    }
    painter->restore();
  }

 private:
  RowTable& table_;  // drawing a row may start its fade
  // Refers to the table's own member, so the delegate must not be used beyond the table's life.
  const RowTable::Look& look_;
};

// The header: grey semi-bold headings on a light grey band; a tap anywhere on
// it is one tap on the header.
class RowHeader : public QHeaderView {
 public:
  explicit RowHeader(RowTable& table) : QHeaderView(Qt::Horizontal, &table), table_(table) {
    // The view emits sectionClicked only for clickable sections, and the header tap hangs on that
    // signal.
    setSectionsClickable(true);
    setHighlightSections(false);
    // Fixed sections cannot be dragged; their widths come from layoutColumns_ alone.
    setSectionResizeMode(QHeaderView::Fixed);
    setStretchLastSection(false);
    setFixedHeight(RowTable::kRowHeight);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionClicked, this, [this](int) {
      if (table_.rows().onHeaderTap) table_.rows().onHeaderTap();
    });
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Fills the whole band first, so that it also covers the space to the right of the last
    // column.
    QPainter(viewport()).fillRect(viewport()->rect(), QColor::fromRgba(kHeaderFill));
    QHeaderView::paintEvent(event);
  }
  void paintSection(QPainter* painter, const QRect& rect, int section) const override {
    const auto& columns = table_.rows().columns;
    if (section < 0 || static_cast<size_t>(section) >= columns.size()) return;
    painter->save();
    painter->fillRect(rect, QColor::fromRgba(kHeaderFill));
    RowTable::Cell cell{.text = columns[static_cast<size_t>(section)].heading};
    // Headings are drawn semi-bold, and measure_ measures them so.
    drawCellText(*painter, &table_, innerRect(rect, section, static_cast<int>(columns.size())), cell,
                 columns[static_cast<size_t>(section)].right, {QColor::fromRgba(colors::muted), true});
    painter->restore();
  }

 private:
  RowTable& table_;
};

// One row for assistive technology: a button (a plain list item when the
// table takes no taps) named by its texts, selected with the selection; its
// press action is a tap.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowAccessible(RowTable* table, int row) : table_(table), row_(row) {}

  RowTable* table() const { return table_; }
  int row() const { return row_; }

  // A refresh can remove the row, or the table can be destroyed, while an assistive tool still
  // holds this interface. The pointer then turns null or the row falls outside the count, and the
  // queries below answer with empty values.
  bool isValid() const override { return table_ && row_ < table_->rows().count; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(table_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? table_->spokenText(row_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    QWidget* view = table_->viewport();
    // The row's place is relative to the viewport and is mapped to the screen, so a row scrolled
    // away gives a rectangle outside the visible part.
    return {view->mapToGlobal(QPoint(0, table_->rowViewportPosition(row_))), QSize(view->width(), table_->rowHeight())};
  }
  QAccessible::Role role() const override { return tappable_() ? QAccessible::Button : QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const RowTable::Row& row = table_->rowAt(row_);
    state.selectable = tappable_();
    state.selected = row.selected && !row.header;
    QWidget* view = table_->viewport();
    const QRect box(0, table_->rowViewportPosition(row_), view->width(), table_->rowHeight());
    // A row scrolled out of sight is offscreen but not invisible; invisible follows the table as a
    // whole.
    state.invisible = !table_->isVisible();
    state.offscreen = !view->visibleRegion().intersects(box);
    return state;
  }
  // Qt finds the press action only through this cast.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return tappable_() ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    // Calls the owner's handler directly, as the click handler of the table does, without a mouse
    // event.
    if (name == pressAction() && tappable_()) table_->rows().onTap(row_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Validity is tested first, because the other tests go through the table pointer and read the
  // row.
  bool tappable_() const { return isValid() && table_->rows().onTap && !table_->rowAt(row_).header; }

  QPointer<RowTable> table_;
  int row_;
};

// The table for assistive technology: a list whose children are its rows.
// The row interfaces are made when first asked for and live as long as it.
class RowTableAccessible : public QAccessibleWidget {
 public:
  explicit RowTableAccessible(RowTable* table) : QAccessibleWidget(table, QAccessible::List) {}
  ~RowTableAccessible() override {
    // The rows have no QObject whose end would release their interfaces, so the registered ones
    // are deleted here by id.
    for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return table()->rows().count; }
  // Hands out the same interface for the same index each time. Entries beyond a count that has
  // shrunk stay in the map unused and serve again if the count grows.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto it = rows_.find(index); it != rows_.end()) return QAccessible::accessibleInterface(it->second);
    auto* row = new RowAccessible(table(), index);
    rows_.emplace(index, QAccessible::registerAccessibleInterface(row));
    return row;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* row = dynamic_cast<const RowAccessible*>(child);
    // A row interface of another table is not a child of this one, even when its index would fit.
    return row && row->table() == table() ? row->row() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QWidget* view = table()->viewport();
    const QPoint at = view->mapFromGlobal(QPoint(x, y));
    if (!view->rect().contains(at)) return nullptr;
    // The qualified name picks the view's lookup by y coordinate; RowTable::rowAt takes a row
    // index instead. Below the last row the lookup gives -1, which child() turns into null.
    return child(table()->QTableView::rowAt(at.y()));
  }

 private:
  RowTable* table() const { return static_cast<RowTable*>(widget()); }

  mutable std::unordered_map<int, QAccessible::Id> rows_;
};

QAccessibleInterface* rowTableAccessible(const QString&, QObject* object) {
  auto* table = qobject_cast<RowTable*>(object);
  // Null for any other object lets Qt go on to its other factories.
  return table ? new RowTableAccessible(table) : nullptr;
}

}  // namespace

// No colour for selected texts is given, so they keep the colour and weight of their cells.
RowTable::Look RowTable::Look::blue() {
  return {.selectedBar = QColor::fromRgba(colors::accent),
          .selectedBackground = QColor::fromRgba(colors::chipSelected)};
}

RowTable::Look RowTable::Look::orange() {
  return {.selectedBar = QColor::fromRgba(0xFFC25A0E),
          .selectedBackground = QColor::fromRgba(0xFFFBEEE4),
          .selectedText = QColor::fromRgba(0xFFC25A0E)};
}

RowTable::RowTable(Rows rows, Look look, Height height, QWidget* parent)
    : RowTable(std::move(rows), look, height, false, parent) {}

RowTable::RowTable(Rows rows, Look look, Height height, bool wide, QWidget* parent)
    : QTableView(parent),
      rows_(std::move(rows)),
      look_(look),
      height_(height),
      wide_(wide),
      model_(new RowTableModel(this)) {
  // The static runs its initialiser once per process, so further tables do not install the factory
  // again.
  static const bool accessible = (QAccessible::installFactory(&rowTableAccessible), true);
  (void)accessible;
  setObjectName(QStringLiteral("rowTable"));
  setHorizontalHeader(new RowHeader(*this));
  setModel(model_);
  setItemDelegate(new RowDelegate(*this, look_));
  verticalHeader()->hide();
  // With fixed sections each row has the default height that measure_ sets.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // scrollToRow calculates in pixels and needs the scroll bar to count in pixels as well, not in
  // rows.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setStyleSheet(QStringLiteral("QTableView#rowTable { background: transparent; border: none; }"));
  viewport()->setAutoFillBackground(false);
  // In this mode layoutColumns_ gives the table a fixed height that holds all its rows, which
  // leaves nothing to scroll up or down.
  if (height_ == Height::rows) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // The handler is read at the time of the tap, so after a refresh the new one is called.
    if (index.isValid() && rows_.onTap) rows_.onTap(index.row());
  });
  setTooltip(viewport(), [this](QPoint pos) -> QString {
    const auto cell = cellAt(pos);
    if (!cell) return {};
    const Row& row = rowAt(cell->first);
    const auto c = static_cast<size_t>(cell->second);
    return c < row.cells.size() ? row.cells[c].tooltip : QString();
  });
  // The order counts: measure_ reads rows through the model, and layoutColumns_ needs the widths
  // that measure_ leaves in content_.
  model_->setRows(&rows_);
  measure_();
  layoutColumns_();
}

RowTable::~RowTable() = default;

void RowTable::setRows(Rows rows, bool fade) {
  // The new rows and column widths can move the scroll bars, so both positions are saved here and
  // put back after the layout. The bars clamp them, so a shorter table ends up at its last rows.
  const int across = horizontalScrollBar()->value();
  const int down = verticalScrollBar()->value();
  // Must come before the model gets the new rows, which empties the cache; the fades and the
  // selection changes are worked out from these old rows.
  const std::vector<std::optional<Row>> before = model_->takeRows();
  const auto sameColumn = [](const Column& a, const Column& b) {
    return a.heading == b.heading && a.flex == b.flex && a.right == b.right;
  };
  // A different number of columns also counts as a change, since both ranges are given with their
  // ends.
  const bool headings =
      !std::equal(rows_.columns.begin(), rows_.columns.end(), rows.columns.begin(), rows.columns.end(), sameColumn);
  // Compares old with new, so it has to stand before rows_ is overwritten.
  const bool sameShape = rows_.count == rows.count && rows_.columns.size() == rows.columns.size();
  rows_ = std::move(rows);
  model_->setRows(&rows_, sameShape, headings);
  measure_();
  layoutColumns_();
  horizontalScrollBar()->setValue(across);
  verticalScrollBar()->setValue(down);
  if (fade) {
    // Runs after layout and scrolling, so it looks at the rows now on screen and compares them by
    // index.
    noteShownFills_(before);
  } else {
    shownBefore_.clear();
    // Deleting a running animation does not emit finished, so the entries have to be cleared by
    // hand.
    for (auto& [row, running] : fading_) delete running.animation;
    fading_.clear();
  }
  announceSelection_(before);
  viewport()->update();
}

// A header row keeps the header's fill even when marked selected. Otherwise the row's own
// background goes before the look's selected one, and an invalid colour stands for none.
QColor RowTable::fillOf_(const Row& row) const {
  if (row.header) return QColor::fromRgba(kHeaderFill);
  if (row.selected) return row.background.value_or(look_.selectedBackground);
  return row.background.value_or(QColor());
}

QColor RowTable::background(int i) {
  if (const auto before = shownBefore_.find(i); before != shownBefore_.end()) {
    const QColor from = before->second;
    // Erased before anything else, so that the fade is considered once per refresh, however many
    // cells ask.
    shownBefore_.erase(before);
    const QColor to = fillOf_(rowAt(i));
    const auto running = fading_.find(i);
    // A running fade is judged by its target, not by its present colour. A row fading from A to B
    // that is still B after a refresh fades on undisturbed; if it is now C, a new fade starts from
    // the colour shown at the refresh.
    if (running == fading_.end() ? !sameFill(from, to) : !sameFill(running->second.target, to)) fade_(i, from, to);
  }
  if (const auto it = fading_.find(i); it != fading_.end()) return it->second.animation->currentValue().value<QColor>();
  return fillOf_(rowAt(i));
}

// Empty texts are skipped, so no stray commas arise: cells "A", "" and "12" with the second line
// "kg" give "A, 12, kg".
QString RowTable::spokenText(int i) const {
  QStringList parts;
  for (const Cell& cell : rowAt(i).cells)
    for (const QString& text : {cell.text, cell.second})
      if (!text.isEmpty()) parts << text;
  return parts.join(QStringLiteral(", "));
}

// Notes what the rows on screen showed before a refresh, for those drawn
// before it: their old rows are known, so no row is asked for again here.
void RowTable::noteShownFills_(const std::vector<std::optional<Row>>& before) {
  shownBefore_.clear();
  // The visible region, not the viewport's full size: a table as tall as its rows may be mostly
  // scrolled out of the column around it.
  const QRect shown = viewport()->visibleRegion().boundingRect();
  // With nothing on screen there is nothing to fade, and running fades are dropped so that rows
  // show their final fill at once.
  if (!isVisible() || shown.isEmpty()) {
    for (auto& [row, fade] : fading_) delete fade.animation;
    fading_.clear();
    return;
  }
  const int first = std::max(0, QTableView::rowAt(shown.top()));
  int last = QTableView::rowAt(shown.bottom());
  // The view gives -1 when the rows end above the bottom edge; the last row is meant then.
  if (last < 0) last = rows_.count - 1;
  // Bounded by the screen, the new count and the old one. With 5 old rows, 8 new ones and row 5
  // last on screen, min(5, 7, 4) = 4; an empty old cache gives -1 and the loop does not run.
  last = std::min({last, rows_.count - 1, static_cast<int>(before.size()) - 1});
  for (int i = first; i <= last; ++i) {
    const auto running = fading_.find(i);
    if (running != fading_.end()) {
      // A row caught in mid-fade is noted with its present colour, not its old fill, so that a
      // following fade starts without a jump.
      shownBefore_[i] = running->second.animation->currentValue().value<QColor>();
    } else if (const auto& row = before[static_cast<size_t>(i)]) {
      shownBefore_[i] = fillOf_(*row);
    }
  }
}

void RowTable::fade_(int i, const QColor& from, const QColor& to) {
  // One animation per row at most; the earlier one is deleted before its entry goes.
  if (const auto running = fading_.find(i); running != fading_.end()) {
    delete running->second.animation;
    fading_.erase(running);
  }
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(kFadeMs);
  animation->setStartValue(orClear(from, to));
  animation->setEndValue(orClear(to, from));
  connect(animation, &QVariantAnimation::valueChanged, this, [this, i] {
    // The count may have shrunk while the fade runs, and then the row has no place to repaint.
    if (i < rows_.count) viewport()->update(QRect(0, rowViewportPosition(i), viewport()->width(), rowHeight_));
  });
  connect(animation, &QAbstractAnimation::finished, this, [this, i, animation] {
    // The entry is removed only if it still belongs to this animation, not to a later fade of the
    // same row.
    if (const auto it = fading_.find(i); it != fading_.end() && it->second.animation == animation) fading_.erase(it);
    // Deleted later, because this code runs inside a signal of the animation itself.
    animation->deleteLater();
    // Repaints once more after the entry is gone, so the row is drawn with its plain fill from
    // fillOf_.
    viewport()->update();
  });
  // Keeps the real target, invalid for none, rather than the clear colour used as the end value,
  // so that background() can compare it with a row's fill.
  fading_[i] = Fade{animation, to};
  animation->start();
}

// Tells assistive technology which rows drawn before the refresh changed
// their selection.
void RowTable::announceSelection_(const std::vector<std::optional<Row>>& before) {
  // Leaves early when no one listens, as the loop below could ask the owner for rows just to
  // compare them.
  if (!QAccessible::isActive()) return;
  const int n = std::min(rows_.count, static_cast<int>(before.size()));
  for (int i = 0; i < n; ++i) {
    // The test for an old row comes first, so a new row is asked for only where an old one was
    // known.
    if (!before[static_cast<size_t>(i)] || before[static_cast<size_t>(i)]->selected == rowAt(i).selected) continue;
    QAccessible::State changed;
    // The state in this event names what changed, not its new value, so it is true for deselection
    // too.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    event.setChild(i);
    QAccessible::updateAccessibility(&event);
  }
}

// Outside the range it gives a shared empty row, so callers need no check of their own. A
// reference into the cache is good until the next setRows.
const RowTable::Row& RowTable::rowAt(int i) const {
  static const Row none;
  return i >= 0 && i < rows_.count ? model_->row(i) : none;
}

int RowTable::computedRows() const { return model_->computed(); }

std::optional<std::pair<int, int>> RowTable::cellAt(QPoint viewportPos) const {
  const QModelIndex index = indexAt(viewportPos);
  if (!index.isValid()) return std::nullopt;
  return std::pair{index.row(), index.column()};
}

void RowTable::scrollToRow(int row, double alignment, int animatedMs) {
  if (row < 0 || row >= rows_.count) return;
  QScrollBar* bar = verticalScrollBar();
  // The viewport position shifts with scrolling, and adding the bar's value undoes that. Row 20 at
  // 40 px with the bar at 100 stands at 700, so at 800 in the content; in a view of 400 px an
  // alignment of 0.3 takes off 120 and gives 680.
  const int target =
      std::clamp(rowViewportPosition(row) + bar->value() - static_cast<int>(viewport()->height() * alignment),
                 bar->minimum(), bar->maximum());
  if (animatedMs <= 0) {
    // A running animation would otherwise go on writing its own values over this one.
    if (scrolling_) scrolling_->stop();
    bar->setValue(target);
    return;
  }
  if (scrolling_) scrolling_->stop();  // a newer request wins
  auto* animation = new QPropertyAnimation(bar, "value", this);
  // A guarded pointer: it turns null when the animation deletes itself on stopping.
  scrolling_ = animation;
  animation->setDuration(animatedMs);
  // No start value is set, so the animation begins at the bar's present position.
  animation->setEndValue(target);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RowTable::measure_() {
  const size_t n = rows_.columns.size();
  content_.assign(n, 0);
  bool second = false;
  // Flex columns need no measure: only content columns ask for rows here.
  const bool anyContent =
      wide_ || std::any_of(rows_.columns.begin(), rows_.columns.end(), [](const Column& c) { return c.flex <= 0; });
  // Known widths hold for one font only, so they are dropped when the widget's font has changed.
  if (font() != widthsFont_) {
    for (auto& widths : widths_) widths.clear();
    widthsFont_ = font();
  }
  const CellMeasure measure(this, widths_);
  // The heading sets the least width of a column before any cell is looked at.
  for (size_t c = 0; c < n; ++c) content_[c] = measure.width(Cell{.text = rows_.columns[c].heading}, true);
  if (!anyContent) {
    rowHeight_ = kRowHeight;
  } else {
    // Rows past this limit do not widen a column; longer texts there are cut with an ellipsis.
    const int measured = std::min(rows_.count, kMeasuredRows);
    for (int i = 0; i < measured; ++i) {
      const Row& row = rowAt(i);
      for (size_t c = 0; c < n && c < row.cells.size(); ++c) {
        // Must agree with the weight the delegate draws with, or semi-bold texts would not fit
        // their column.
        const bool bold = row.header || row.cells[c].bold || (row.selected && look_.selectedText);
        content_[c] = std::max(content_[c], measure.width(row.cells[c], bold));
        second = second || !row.cells[c].second.isEmpty();
      }
    }
    // One second line among the measured rows makes all rows of the table taller.
    rowHeight_ = second ? kTwoLineHeight : kRowHeight;
  }
  for (size_t c = 0; c < n; ++c) content_[c] = outerWidth(content_[c], static_cast<int>(c), static_cast<int>(n));
  // All rows share one height; naturalHeight_ multiplies it by the count and a fade repaints a
  // strip of it.
  verticalHeader()->setDefaultSectionSize(rowHeight_);
  verticalHeader()->setMinimumSectionSize(rowHeight_);
}

std::vector<int> RowTable::columnWidths_(int width) const {
  const std::vector<int>& content = content_;
  if (wide_) {
    std::vector<int> widths = content;
    const int total = std::accumulate(content.begin(), content.end(), 0);
    // Content wider than the view keeps its widths, and the table scrolls sideways.
    if (total >= width || content.empty()) return widths;
    const int n = static_cast<int>(content.size());
    const int extra = width - total;
    // The first columns take the remainder one pixel each: 11 extra px over 3 columns are shared
    // as 4, 4 and 3.
    for (int c = 0; c < n; ++c) widths[static_cast<size_t>(c)] += extra / n + (c < extra % n ? 1 : 0);
    return widths;
  }
  std::vector<int> widths(content.size(), 0);
  int fixed = 0, shares = 0;
  for (size_t c = 0; c < content.size(); ++c) {
    const int flex = rows_.columns[c].flex;
    if (flex > 0) {
      shares += flex;
    } else {
      widths[c] = content[c];
      fixed += content[c];
    }
  }
  // When the content columns alone overfill the width, the flex columns get 0 rather than a
  // negative share.
  const int rest = std::max(0, width - fixed);
  // Cumulative rounding: the shares add up to the rest, no pixel lost or gained.
  int before = 0, edge = 0;
  for (size_t c = 0; c < content.size(); ++c) {
    const int flex = rows_.columns[c].flex;
    if (flex <= 0) continue;
    before += flex;
    // Each column ends at the rounded share of all flex so far. A rest of 100 for three columns of
    // flex 1 puts the edges at 33, 67 and 100, so the widths are 33, 34 and 33.
    const int next = static_cast<int>(std::lround(static_cast<double>(rest) * before / shares));
    widths[c] = next - edge;
    edge = next;
  }
  return widths;
}

void RowTable::layoutColumns_() {
  const std::vector<int> widths = columnWidths_(viewport()->width());
  for (size_t c = 0; c < widths.size(); ++c) horizontalHeader()->resizeSection(static_cast<int>(c), widths[c]);
  if (height_ == Height::rows) {
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    const bool sideways = total > viewport()->width();
    // The sideways scroll bar takes its height from the viewport, so it is added; otherwise it
    // would cover part of the last row.
    const int wanted = naturalHeight_() + (sideways ? horizontalScrollBar()->sizeHint().height() : 0);
    // Setting the height can bring a resize event, which calls this method again; the comparison
    // ends that circle.
    if (height() != wanted) setFixedHeight(wanted);
  }
}

int RowTable::naturalHeight_() const {
  // An empty table keeps the height of one row for its message, or none without a message. Three
  // rows of 40 px give a body of 120.
  const int body = rows_.count > 0 ? rows_.count * rowHeight_ : (rows_.empty.isEmpty() ? 0 : kRowHeight);
  return horizontalHeader()->height() + body + 2 * frameWidth();
}

QSize RowTable::sizeHint() const {
  const int width = std::accumulate(content_.begin(), content_.end(), 0) + 2 * frameWidth();
  return {width, height_ == Height::rows ? naturalHeight_() : QTableView::sizeHint().height()};
}

QSize RowTable::minimumSizeHint() const {
  // The least width is 0, so the table never holds its layout wide.
  return {0, height_ == Height::rows ? naturalHeight_() : horizontalHeader()->height() + kRowHeight};
}

void RowTable::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // Comes after the base class, since the widths are worked out from the viewport's new width.
  layoutColumns_();
}

void RowTable::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (rows_.count > 0 || rows_.empty.isEmpty()) return;
  // Paint events of a scroll area belong to its viewport, so the painter must be opened there. The
  // message is drawn after the base class has painted.
  QPainter painter(viewport());
  painter.setFont(cellFont(this, false));
  painter.setPen(QColor::fromRgba(colors::muted));
  painter.drawText(viewport()->rect().adjusted(12, 12, -12, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   rows_.empty);
}

// Passes wide as true, which makes columnWidths_ ignore flex and measure_ look at rows even when
// all columns have one.
WideTable::WideTable(Rows rows, Look look, QWidget* parent)
    : RowTable(std::move(rows), look, Height::rows, true, parent) {}

}  // namespace app
