#pragma once
// The tables of the data tabs and the solution views: rows of text cells under
// a header, supplied by the owner's view model one row at a time, so that only
// the rows on screen (and those measured for content widths) are computed. The
// selection lives in the state: the owner marks selected rows and is told of
// taps; the table itself selects nothing and takes no keyboard focus. Each
// row is announced to assistive technology as a button (a row that cannot be
// tapped as a plain row), named by its texts and marked selected with the
// selection. A row whose background changes in a refresh fades into the new
// one over 200 ms.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QPropertyAnimation;
class QVariantAnimation;

namespace app {

class RowTableModel;

class RowTable : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 40;       // a row of one line
  static constexpr int kTwoLineHeight = 56;   // rows of a table with second lines
  static constexpr int kGap = 8;              // after each cell
  static constexpr int kPadding = 10;         // at both ends of a row
  static constexpr int kBar = 3;              // the selection bar on the left edge
  static constexpr int kMeasuredRows = 1000;  // rows measured for content widths
  static constexpr int kFadeMs = 200;         // a row's change of background

  struct Column {
    QString heading;
    int flex = 0;  // a share of the width left by the content columns; 0 for the content's width
    bool right = false;
  };
  struct Cell {
    QString text = {};
    QString second = {};                       // a second, smaller grey line; empty for none
    std::optional<double> bar = std::nullopt;  // a share 0..1 drawn as a bar before the text
    QColor barColor = {};
    QColor color = {};  // the text's colour; invalid for the main text colour
    bool bold = false;
    QString tooltip = {};  // plain text
  };
  struct Row {
    std::vector<Cell> cells = {};
    bool selected = false;
    bool header = false;  // drawn like the header (a total row); never selected
    std::optional<QColor> background = std::nullopt;
  };
  // How selected rows look: a bar on the left edge, a background and, when
  // given, a colour for all their texts, then semi-bold.
  struct Look {
    QColor selectedBar;
    QColor selectedBackground;
    std::optional<QColor> selectedText = std::nullopt;
    static Look blue();    // the node lists
    static Look orange();  // the edge table and the solution tables
  };
  struct Rows {
    std::vector<Column> columns = {};
    int count = 0;
    std::function<Row(int)> row = {};        // asked for row i when it is needed
    std::function<void(int)> onTap = {};     // a tap on row i
    std::function<void()> onHeaderTap = {};  // a tap on the header
    QString empty = {};                      // shown under the header when there are no rows
  };
  // fill: the table fills its area and scrolls up and down itself; rows: the
  // table is as tall as its rows, for a stack of tables in one scrolling column.
  enum class Height { fill, rows };

  explicit RowTable(Rows rows, Look look = Look::blue(), Height height = Height::fill, QWidget* parent = nullptr);
  ~RowTable() override;

  // The rows of a refresh; rows are asked again when shown, and the scroll
  // position stays. Without `fade`, a row whose background changed takes the
  // new one at once, as in a table made anew.
  void setRows(Rows rows, bool fade = true);
  // Scrolls so that row i stands at `alignment` of the visible height from the
  // top, over `animated` ms (0: at once).
  void scrollToRow(int row, double alignment = 0.3, int animatedMs = 200);

  const Rows& rows() const { return rows_; }
  const Row& rowAt(int i) const;
  // The background row i is drawn with now: during a fade, between the old and
  // the new one; invalid for none. A row on screen whose background a refresh
  // changed starts its fade when it is first drawn (or asked for) after it.
  QColor background(int i);
  // What assistive technology hears of row i: its texts, joined by commas.
  QString spokenText(int i) const;
  int rowHeight() const { return rowHeight_; }
  // How many rows the view model was asked for since the last refresh.
  int computedRows() const;
  // The cell under a point of the viewport, if any.
  std::optional<std::pair<int, int>> cellAt(QPoint viewportPos) const;

 protected:
  // wide: every column takes its content's width, extra width is shared equally.
  RowTable(Rows rows, Look look, Height height, bool wide, QWidget* parent);
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  std::vector<int> columnWidths_(int width) const;
  void layoutColumns_();
  void measure_();
  int naturalHeight_() const;
  QColor fillOf_(const Row& row) const;
  void noteShownFills_(const std::vector<std::optional<Row>>& before);
  void fade_(int row, const QColor& from, const QColor& to);
  void announceSelection_(const std::vector<std::optional<Row>>& before);

  Rows rows_;
  Look look_;
  Height height_;
  bool wide_;
  RowTableModel* model_;
  std::vector<int> content_;                   // measured width of each column
  std::array<QHash<QString, int>, 3> widths_;  // of texts in the normal, bold and small cell fonts
  QFont widthsFont_;                           // the widget's font when widths_ was measured
  int rowHeight_ = kRowHeight;
  QPointer<QPropertyAnimation> scrolling_;
  struct Fade {
    QVariantAnimation* animation;
    QColor target;  // invalid for none
  };
  std::unordered_map<int, Fade> fading_;         // by row, while its background changes
  std::unordered_map<int, QColor> shownBefore_;  // rows on screen at a refresh, not drawn since: their old fill
};

// A table whose columns take the width of their widest cell and share any
// extra width equally; a wider table scrolls sideways, and its sideways scroll
// position survives refreshes. As tall as its rows.
class WideTable : public RowTable {
  Q_OBJECT

 public:
  explicit WideTable(Rows rows, Look look = Look::orange(), QWidget* parent = nullptr);
};

}  // namespace app
