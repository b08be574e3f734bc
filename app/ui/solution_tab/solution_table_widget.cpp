/*
 * Measures a solution table and paints it inside a scroll area that scrolls only sideways. The
 * constructor measures the content width of each column once; the canvas keeps no data of its own
 * and reads the table, the row positions and the column widths from its owner. Painting, taps and
 * tooltips use the same geometry functions, so a change in those moves what is drawn and what is
 * hit together. A resize does not measure again: it refits the height and repaints, and the widths
 * follow from the viewport's current width.
 */
#include "app/ui/solution_tab/solution_table_widget.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <numeric>

#include "app/ui/theme.h"

namespace app {

namespace {

constexpr QRgb kHeaderBackground = 0xFFF7F8FA;
constexpr QRgb kRule = 0xFFEEF0F3;
constexpr QRgb kSelectedBackground = 0xFFFFF1E3;
constexpr QRgb kSelection = 0xFFEF6C00;  // orange, as the map's selected lines
constexpr int kBarWidth = 60;
constexpr int kBarGap = 6;

QFont cellFont(const QFont& base, bool bold) {
  QFont f = base;
  f.setPixelSize(13);
  f.setWeight(bold ? QFont::DemiBold : QFont::Normal);
  return f;
}

QFont secondFont(const QFont& base) {
  QFont f = base;
  f.setPixelSize(11);
  return f;
}

}  // namespace

class SolutionTableCanvas : public QWidget {
 public:
  explicit SolutionTableCanvas(SolutionTableWidget* owner) : QWidget(owner), owner_(owner) { setMouseTracking(true); }

  // Rows come in two heights, so the row is searched for instead of divided out. A top edge
  // belongs to its row and a bottom edge to the next one: with two rows of 36 pixels, y = 36 is
  // row 1 and y = 72 gives -1.
  int rowAt(int y) const {
    const auto& rows = owner_->table_.rows;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (y >= owner_->rowTop_(i) && y < owner_->rowTop_(i) + owner_->rowHeight_(i)) return i;
    return -1;
  }
  // Takes x in canvas coordinates, as the canvas's own events deliver it, so sideways scrolling
  // needs no correction here.
  int columnAt(int x) const {
    const std::vector<int> widths = owner_->columnWidths();
    int left = 0;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
      if (x >= left && x < left + widths[static_cast<std::size_t>(c)]) return c;
      left += widths[static_cast<std::size_t>(c)];
    }
    return -1;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& rows = owner_->table_.rows;
    const std::vector<int> widths = owner_->columnWidths();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const SolutionRow& row = rows[static_cast<std::size_t>(i)];
      const QRect r(0, owner_->rowTop_(i), width(), owner_->rowHeight_(i));
      if (row.header)
        p.fillRect(r, QColor::fromRgba(kHeaderBackground));
      else if (row.selected)
        p.fillRect(r, QColor::fromRgba(kSelectedBackground));
      else
        p.fillRect(r, QColor::fromRgba(colors::surface));
      // Drawn after the background, which would cover it. The line sits inside the row's top pixel
      // and adds nothing to the row's height.
      if (!row.header) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor::fromRgba(kRule));
      if (row.selected) p.fillRect(QRect(r.left(), r.top(), 3, r.height()), QColor::fromRgba(kSelection));
      int left = 0;
      // A row with fewer cells than the widest row leaves its last columns blank.
      for (int c = 0; c < static_cast<int>(row.cells.size()) && c < static_cast<int>(widths.size()); ++c) {
        const SolutionCell& cell = row.cells[static_cast<std::size_t>(c)];
        const int w = widths[static_cast<std::size_t>(c)];
        paintCell(p, row, cell, QRect(left, r.top(), w, r.height()), row.leftAligned(c));
        left += w;
      }
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0 || event->button() != Qt::LeftButton) return;
    // The action may rebuild the owner: copy it before calling.
    const auto tap = owner_->table_.rows[static_cast<std::size_t>(row)].onTap;
    if (tap) tap();
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(e);
      const int row = rowAt(help->pos().y()), column = columnAt(help->pos().x());
      const auto& rows = owner_->table_.rows;
      std::string tip;
      // The column comes from the widest row, so a shorter row may have no cell there.
      if (row >= 0 && column >= 0 && column < static_cast<int>(rows[static_cast<std::size_t>(row)].cells.size()))
        tip = rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)].tooltip;
      if (tip.empty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
      return true;
    }
    return QWidget::event(e);
  }

 private:
  void paintCell(QPainter& p, const SolutionRow& row, const SolutionCell& cell, const QRect& area, bool left) {
    const QRect inner = area.adjusted(SolutionTableWidget::kPadding, 0, -SolutionTableWidget::kPadding, 0);
    const bool bold = row.header || row.selected || cell.bold;
    QColor color = QColor::fromRgba(colors::text);
    // The later assignments win: the selection colour beats the cell's own colour, which beats the
    // muted header colour.
    if (row.header) color = QColor::fromRgba(colors::muted);
    if (cell.color) color = QColor::fromRgba(*cell.color);
    if (row.selected) color = QColor::fromRgba(kSelection);
    QRect textArea = inner;
    if (cell.bar) {
      const QRect track(inner.left(), inner.center().y() - 3, kBarWidth, 6);
      QPainterPath path;
      path.addRoundedRect(track, 3, 3);
      p.fillPath(path, QColor::fromRgba(colors::divider));
      QPainterPath fill;
      // The share is clamped so that the fill stays within its track: 0.25 fills 15 of the 60
      // pixels, 1.4 fills all 60.
      fill.addRoundedRect(QRectF(track.left(), track.top(), kBarWidth * std::clamp(cell.bar->share, 0.0, 1.0), 6), 3,
                          3);
      p.fillPath(fill, QColor::fromRgba(cell.bar->color));
      // QRect::right() is left + width - 1, so the text starts 65 pixels after the bar's left
      // edge, within the 66 that measure_ reserves for bar and gap.
      textArea.setLeft(track.right() + kBarGap);
      // Text beside a bar stays next to it, even in a right-aligned column.
      left = true;
    }
    // The painter still has the previous cell's font; cellFont sets both size and weight, so
    // neither carries over.
    const QFont font = cellFont(p.font(), bold);
    p.setFont(font);
    p.setPen(color);
    const Qt::Alignment h = left ? Qt::AlignLeft : Qt::AlignRight;
    const QString text =
        QFontMetrics(font).elidedText(QString::fromStdString(cell.text), Qt::ElideRight, textArea.width());
    if (cell.second.empty()) {
      p.drawText(textArea, h | Qt::AlignVCenter, text);
      return;
    }
    // Two-line cells meet in the middle: the text sits at the bottom of the upper half, the second
    // text at the top of the lower one.
    const int half = textArea.height() / 2;
    p.drawText(QRect(textArea.left(), textArea.top(), textArea.width(), half), h | Qt::AlignBottom, text);
    p.setFont(secondFont(font));
    p.setPen(QColor::fromRgba(colors::muted));
    p.drawText(QRect(textArea.left(), textArea.top() + half, textArea.width(), half), h | Qt::AlignTop,
               QString::fromStdString(cell.second));
  }

  SolutionTableWidget* owner_;
};

SolutionTableWidget::SolutionTableWidget(SolutionTable table, QWidget* parent)
    : QScrollArea(parent), table_(std::move(table)), canvas_(new SolutionTableCanvas(this)) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The canvas grows with the viewport but not below its minimum size, the content width; that
  // limit is what makes the horizontal scroll bar appear.
  setWidgetResizable(true);
  setWidget(canvas_);
  // Comes last because it sizes the canvas and reads the viewport.
  measure_();
}

// One cell with a second text makes the whole row tall.
int SolutionTableWidget::rowHeight_(int row) const {
  const SolutionRow& r = table_.rows[static_cast<std::size_t>(row)];
  const bool twoLines =
      std::any_of(r.cells.begin(), r.cells.end(), [](const SolutionCell& c) { return !c.second.empty(); });
  return twoLines ? kTwoLineHeight : kRowHeight;
}

// Also accepts the number of rows, which gives the full table height; measure_ relies on that.
// Heights of 36, 52 and 36 give 88 for row 2 and 124 for row 3.
int SolutionTableWidget::rowTop_(int row) const {
  int top = 0;
  for (int i = 0; i < row; ++i) top += rowHeight_(i);
  return top;
}

void SolutionTableWidget::measure_() {
  std::size_t columns = 0;
  for (const SolutionRow& r : table_.rows) columns = std::max(columns, r.cells.size());
  content_.assign(columns, 0);
  for (const SolutionRow& r : table_.rows) {
    // Text is measured in bold even where it is painted in normal weight, so header, selected and
    // bold cells fit as well.
    const QFontMetrics bold(cellFont(font(), true)), second(secondFont(font()));
    for (std::size_t c = 0; c < r.cells.size(); ++c) {
      const SolutionCell& cell = r.cells[c];
      int w = bold.horizontalAdvance(QString::fromStdString(cell.text)) + 2;
      if (!cell.second.empty()) w = std::max(w, second.horizontalAdvance(QString::fromStdString(cell.second)) + 2);
      if (cell.bar) w += kBarWidth + kBarGap;
      // A text 50 pixels wide counts as 52, with a bar as 118, and with the padding on both sides
      // as 134.
      content_[c] = std::max(content_[c], w + 2 * kPadding);
    }
  }
  height_ = rowTop_(static_cast<int>(table_.rows.size()));
  const int total = std::accumulate(content_.begin(), content_.end(), 0);
  canvas_->setMinimumSize(total, height_);
  canvas_->setMaximumHeight(height_);
  fitHeight_();
}

// Spreads the viewport's spare width over the content widths by share. Contents of 100, 50 and 50
// in a viewport of 300 leave 100 spare; equal shares add 33 each, and the last column takes the
// remaining pixel: 133, 83 and 84.
std::vector<int> SolutionTableWidget::columnWidths() const {
  std::vector<int> widths = content_;
  const int total = std::accumulate(content_.begin(), content_.end(), 0);
  const int spare = std::max(0, viewport()->width() - total);
  if (spare == 0 || widths.empty()) return widths;
  std::vector<int> shares = table_.shares;
  // all_of is true for an empty list too, so missing shares and all-zero shares both mean an even
  // split.
  if (std::all_of(shares.begin(), shares.end(), [](int s) { return s == 0; })) shares.assign(widths.size(), 1);
  // Columns beyond the given shares get 0 and keep their content width; surplus shares are
  // dropped.
  shares.resize(widths.size(), 0);
  const int sum = std::accumulate(shares.begin(), shares.end(), 0);
  int given = 0, last = -1;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    // Skipping zeros also avoids a division by a zero sum when the shares left after the resize
    // are all 0.
    if (shares[c] == 0) continue;
    const int extra = spare * shares[c] / sum;
    widths[c] += extra;
    given += extra;
    last = static_cast<int>(c);
  }
  // Integer division rounds down; without this the columns would end a few pixels short of the
  // right edge.
  if (last >= 0) widths[static_cast<std::size_t>(last)] += spare - given;
  return widths;
}

// Mapping from the canvas takes the scroll position into account, so the left edge is negative
// once the table is scrolled sideways.
QRect SolutionTableWidget::rowRect(int row) const {
  const QRect inCanvas(0, rowTop_(row), canvas_->width(), rowHeight_(row));
  return QRect(canvas_->mapTo(this, inCanvas.topLeft()), inCanvas.size());
}

// With vertical scrolling off, the widget must be as tall as its rows, plus the scroll bar when
// the content is wider than the viewport. The result depends on the width and not on the height,
// so the resize that setFixedHeight triggers settles at once.
void SolutionTableWidget::fitHeight_() {
  const int total = std::accumulate(content_.begin(), content_.end(), 0);
  const bool scrolls = total > viewport()->width() && width() > 0;
  setFixedHeight(height_ + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
}

void SolutionTableWidget::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fitHeight_();
  // Column widths may all shift with the viewport, so the whole canvas is repainted.
  canvas_->update();
}

}  // namespace app
