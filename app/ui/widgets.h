#pragma once
// Small shared widgets of the main window, the data tabs, the forms and the
// dialogs. None of them stores anything: ratios and values belong to the state,
// and user actions are reported through callbacks.
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPropertyAnimation;
class QPushButton;
class QScrollArea;

namespace app {

class AppState;

// Two panes with a draggable divider band of 12 px between them. The first pane
// gets floor((length - 12) x ratio) px; the owner stores the ratio it is told
// and sets it back (the widget does not clamp). Assistive technology sees the
// band as a slider labelled `label`, valued in percent.
class SplitView : public QWidget {
  Q_OBJECT

 public:
  enum class Axis { horizontal, vertical };
  static constexpr int kBand = 12;
  static constexpr double kStep = 0.05;  // one step of the arrow keys or of assistive technology
  struct Callbacks {
    std::function<void(double)> onChanged;    // while dragging, unclamped
    std::function<void(double)> onChangeEnd;  // the end of a drag or a keyboard step
    std::function<void()> onReset;            // double click on the band
  };

  SplitView(Axis axis, double ratio, Callbacks callbacks, const QString& label, QWidget* first, QWidget* second,
            QWidget* parent = nullptr);

  Axis axis() const { return axis_; }
  double ratio() const { return ratio_; }
  void setAxis(Axis axis);
  void setRatio(double ratio);
  QWidget* band() const { return band_; }
  QWidget* first() const { return first_; }
  QWidget* second() const { return second_; }
  // The band's value text: round(ratio x 100) followed by " %"; with a delta,
  // the text of the value one step up or down.
  QString valueText(double delta = 0) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class SplitBand;
  int freeLength_() const;
  void layoutPanes_();
  void dragTo_(QPoint inSplit);
  void step_(double delta);

  Axis axis_;
  double ratio_;
  Callbacks callbacks_;
  QWidget* first_;
  QWidget* second_;
  QWidget* band_;
};

// The white card around a list or a form, with a thin border and inner space.
class Section : public QFrame {
  Q_OBJECT

 public:
  explicit Section(QWidget* child, int padding = 0, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 private:
  QWidget* child_;
};

// The short problem-kind badge: small bold letters on a light rounded background.
class TypeBadge : public QLabel {
  Q_OBJECT

 public:
  explicit TypeBadge(const QString& text, QWidget* parent = nullptr);
};

// What the reset icon of a value overridden in the active variant shows and does.
struct ValueReset {
  QString tooltip;
  std::function<void()> onReset;
};

// The label row of an input: the bare label, or a row of the label, an
// information icon (tooltip `help`) and an undo icon in the variant colour.
class FieldLabel : public QWidget {
  Q_OBJECT

 public:
  FieldLabel(const QString& label, std::optional<QString> help = std::nullopt,
             std::optional<ValueReset> reset = std::nullopt, QWidget* parent = nullptr);
  // Takes the values of a refresh in place, so that an input keeps its label row.
  void setValues(const QString& label, std::optional<QString> help, std::optional<ValueReset> reset);
  QLabel* text() const { return text_; }
  QWidget* helpIcon() const { return helpIcon_; }
  QWidget* resetIcon() const { return resetIcon_; }

 private:
  QLabel* text_;
  QWidget* helpIcon_ = nullptr;
  QWidget* resetIcon_ = nullptr;
  std::function<void()> onReset_;
};

// A layout that owns its items and places them itself inside its contents
// margins: the subclass says where in `place_`, which also gives the height the
// items take at a width.
class ItemListLayout : public QLayout {
 public:
  explicit ItemListLayout(QWidget* parent);
  ~ItemListLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;  // with the contents margins
  void setGeometry(const QRect& rect) override;

 protected:
  // Places the items in `rect`, the area inside the margins (with `apply`;
  // otherwise only measures), and returns the height they take.
  virtual int place_(const QRect& rect, bool apply) const = 0;
  const std::vector<QLayoutItem*>& items() const { return items_; }

 private:
  std::vector<QLayoutItem*> items_;
};

// Lays out children in rows: equal columns on a wide enough area (at least
// 360 px), one column below; full-width children take a row of their own; the
// children of one row stand on a common bottom edge.
class FieldGridLayout : public ItemListLayout {
 public:
  static constexpr int kGap = 12;
  static constexpr int kMinWideWidth = 360;
  explicit FieldGridLayout(int columns, QWidget* parent = nullptr);

  void addWidget(QWidget* widget, bool fullWidth);
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;

 private:
  int place_(const QRect& rect, bool apply) const override;

  int columns_;
  std::vector<const QLayoutItem*> fullWidth_;
};

// Inputs in equal columns (the owners use 2, or 3 for coordinate and record rows).
class FieldGrid : public QWidget {
  Q_OBJECT

 public:
  explicit FieldGrid(int columns, QWidget* parent = nullptr);
  void add(QWidget* child, bool fullWidth = false);

 private:
  FieldGridLayout* layout_;
};

// A layout that places its items left to right and wraps them into new rows;
// with `centreRows` the items of a row are centred on its height.
class FlowLayout : public ItemListLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, bool centreRows = false);

  QSize sizeHint() const override;
  QSize minimumSize() const override;

 private:
  int place_(const QRect& rect, bool apply) const override;

  int gap_;
  bool centreRows_;
};

// A word-wrapping label that asks for its text on one line (up to its maximum
// width), so that a flow row gives it that room or a row of its own, where a
// longer text wraps; a plain wrapping label asks for a narrow block of lines.
class WrapLabel : public QLabel {
 public:
  explicit WrapLabel(QWidget* parent = nullptr);
  QSize sizeHint() const override;
};

// A header above a vertical split of a list and the form of its selected row,
// both panes scrolling up and down. When the selection changes (and when first
// shown) the selected row is scrolled to 30 % of the list pane's height.
class ListAndMask : public QWidget {
  Q_OBJECT

 public:
  struct Values {
    QWidget* header = nullptr;
    QWidget* list = nullptr;                        // the list, in a Section; its table holds the rows
    QWidget* mask = nullptr;                        // the form of the selected row, or a placeholder
    QVariant selection = {};                        // identifies the selected row; null for none
    std::optional<int> selectedRow = std::nullopt;  // the selected row's index in the list's table
    double ratio = 0.5;                             // the list pane's share
    std::function<void(double)> onRatioChanged = {};
    std::function<void(double)> onRatioChangeEnd = {};
    std::function<void()> onRatioReset = {};
    QString splitLabel = {};
  };
  static constexpr double kSelectedAt = 0.3;
  static constexpr int kScrollMs = 200;

  explicit ListAndMask(Values values, QWidget* parent = nullptr);
  // The values of a refresh. A header, list or mask other than the one shown
  // replaces it (the old one is deleted later); the same widget stays, with
  // its scroll position.
  void setValues(Values values);

  SplitView* split() const { return split_; }
  QScrollArea* maskArea() const { return maskArea_; }

 private:
  void place_(QScrollArea* area, QWidget* widget);
  void scrollToSelected_();

  Values values_;
  SplitView* split_;
  QScrollArea* listArea_;
  QScrollArea* maskArea_;
  QPointer<QPropertyAnimation> scrolling_;
};

// Chips that choose which commodity or mode of a solution is shown: a caption,
// a chip for all parts and one per record; the state's part is selected.
class PartChooser : public QWidget {
  Q_OBJECT

 public:
  explicit PartChooser(AppState& state, QWidget* parent = nullptr);
  // Takes the records, the captions and the chosen part from the state again.
  void refresh();

  QLabel* caption() const { return caption_; }
  const std::vector<QPushButton*>& chips() const { return chips_; }

 private:
  AppState& state_;
  QLabel* caption_;
  FlowLayout* flow_;
  std::vector<QPushButton*> chips_;
  std::vector<std::pair<std::optional<std::string>, QString>> shown_;  // (id, label) of each chip
};

// A turning arc: the progress indicator of running work.
class Spinner : public QWidget {
  Q_OBJECT

 public:
  Spinner(int size, QColor colour, QWidget* parent = nullptr);
  QColor colour() const { return colour_; }
  // One frame of the arc, for icons that spin (the arc starts at `angle`).
  static QPixmap frame(int size, QColor colour, int angle, qreal pixelRatio = 1.0);
  static constexpr int kStepMs = 80;  // 30 degrees per step

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  int angle_ = 0;
  QTimer timer_;
};

// Runs `refresh` once in the next turn of the event loop, however often it was
// asked for in this one: panels follow every change of the state without
// rebuilding once per notification.
class TurnRefresh : public QObject {
 public:
  TurnRefresh(QObject* owner, std::function<void()> refresh);
  void request();
  bool pending() const { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> refresh_;
};

}  // namespace app
