/*
 * Imports nodes or edges from pasted table text, copies text to the clipboard and looks up
 * positions for the listed nodes. In the paste dialog a new text passes through parse_() into a
 * new TableImport, while a changed option only needs recheck_(); both end in rebuild_(), which
 * remakes controls, preview and summary. Applying and locating run as coroutines that report
 * progress and start over when lookupFailed() has obtained a new API key. Widgets can disappear
 * during a wait, so the coroutines hold them by QPointer and test them before going on.
 */
#include "app/ui/dialogs/table_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/icons.h"
#include "app/ui/solve_command.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

// Limit for the error lines in the summary; when there are more, an ellipsis line follows.
constexpr int kErrorLines = 8;
// Counts data rows only; a header row is shown in addition.
constexpr int kPreviewRows = 5;
// Width in pixels at which a cell's text is cut. The tooltip keeps the whole text.
constexpr int kCellWidth = 240;
constexpr QRgb kPreviewBackground = 0xFFF7F8FA;

QString q(const std::string& text) { return QString::fromStdString(text); }

bool onScreen(const QWidget* context) { return context && context->isVisible(); }

// name() leaves out the alpha part: 0xFFF7F8FA becomes #f7f8fa.
QString css(QRgb rgb) { return QColor::fromRgba(rgb).name(); }

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

// The clipboard's plain text, empty when there is none.
QString clipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->text() : QString();
}

// The settings with another API key (outside the coroutines, whose braced lists
// GCC 12 miscompiles).
BackendSettings withApiKey(const BackendSettings& settings, const std::string& key) {
  return settings.copyWith({.apiKey = key});
}

// The note after applying a pasted table.
std::string importNote(const Strings& t, const ImportCheck& check) {
  // The counts of added and updated rows are named even when they are 0; the other parts appear
  // only when they apply.
  std::vector<std::string> parts{t.call("ui.import.done", makeObject("added", check.added, "updated", check.updated))};
  if (!check.errors.empty())
    parts.push_back(t.call("ui.import.skipped", makeObject("n", static_cast<std::int64_t>(check.errors.size()))));
  if (check.timeWindowsOn) parts.push_back(t.call("ui.import.timeWindowsOn"));
  return joined(parts, " \u00B7 ");
}

// The format is set before the text because a QLabel otherwise guesses it, and pasted text such as
// <b>x</b> would show as bold x instead of as typed.
QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace

// Offers askApiKey() as a callable value with the arguments that lookupFailed() passes, so the
// question can be supplied through the services.
ApiKeyQuestion apiKeyDialog() {
  return [](QPointer<QWidget> context, AppState& state, std::string message, std::string actionKey) {
    return askApiKey(std::move(context), state, std::move(message), std::move(actionKey));
  };
}

// ---- paste dialog

PasteDialog::PasteDialog(AppState& state, TableKind kind, const QString& initialText, TableDialogServices services,
                         DialogCard* card)
    : QWidget(card->content()), state_(state), kind_(kind), services_(std::move(services)), card_(card) {
  setObjectName(QStringLiteral("pasteDialog"));
  const Strings& t = state_.strings();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(
      secondaryLabel(q(t.call(kind_ == TableKind::nodes ? "ui.import.helpNodes" : "ui.import.helpEdges")), this));
  auto* field = new QHBoxLayout;
  field->setSpacing(8);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("pasteText"));
  text_->setPlaceholderText(q(t.call("ui.import.pasteHere")));
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setPixelSize(12);
  text_->setFont(mono);
  // The field's height follows the font: three to six lines plus 22 pixels. A line spacing of 15
  // gives 67 to 112 pixels.
  const int line = QFontMetrics(mono).lineSpacing();
  text_->setMinimumHeight(3 * line + 22);
  text_->setMaximumHeight(6 * line + 22);
  // Filled before textChanged is connected, so the first text is parsed once, by the call at the
  // end of the constructor.
  text_->setPlainText(initialText);
  field->addWidget(text_, 1);
  paste_ = new QToolButton(this);
  paste_->setObjectName(QStringLiteral("pasteButton"));
  paste_->setIcon(paintedIcon(IconKind::paste, QColor::fromRgba(colors::text), 20));
  paste_->setToolTip(q(t.call("ui.import.fromClipboard")));
  field->addWidget(paste_, 0, Qt::AlignTop);
  column->addLayout(field);
  // Only the content of this column is replaced by rebuild_(). The text field above it and the
  // progress line below stay, so typing is not interrupted by a rebuild.
  dynamicColumn_ = new QVBoxLayout;
  dynamicColumn_->setSpacing(12);
  column->addLayout(dynamicColumn_);
  progressText_ = plainLabel(QString(), this);
  progressText_->setObjectName(QStringLiteral("pasteProgress"));
  progressBar_ = new QProgressBar(this);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(6);
  column->addWidget(progressText_);
  column->addWidget(progressBar_);
  column->addStretch(1);

  cancel_ = card_->addTextButton(q(t.call("ui.cancel")));
  cancel_->setObjectName(QStringLiteral("pasteCancel"));
  apply_ = card_->addFilledButton(q(t.call("ui.import.apply")));
  apply_->setObjectName(QStringLiteral("pasteApply"));
  connect(text_, &QPlainTextEdit::textChanged, this, [this] { parse_(); });
  connect(paste_, &QToolButton::clicked, this, [this] { pasteClipboard_(); });
  // During an apply the button only raises stop_, which the run reads through its stop function;
  // the dialog stays open until the run has ended. Otherwise it reports a close without a result.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (applying()) {
      stop_ = true;
    } else if (onClosed) {
      onClosed(std::nullopt);
    }
  });
  connect(apply_, &QPushButton::clicked, this, [this] { startApply_(); });
  parse_();
}

// Frees what the last rebuild_() left in retired_; deleting null does nothing.
PasteDialog::~PasteDialog() { delete retired_; }

// Returns the choosers from the first column to the last, and an empty list while there is no
// preview.
std::vector<QComboBox*> PasteDialog::columnChoosers() const {
  std::vector<QComboBox*> out;
  if (!preview_) return out;
  for (auto* box : preview_->widget()->findChildren<QComboBox*>(QStringLiteral("columnChooser"))) out.push_back(box);
  std::sort(out.begin(), out.end(), [](QComboBox* a, QComboBox* b) { return a->x() < b->x(); });
  // The column number set in buildPreview_() decides the order. Being stable, this sort keeps the
  // order by position only among equal numbers.
  std::stable_sort(out.begin(), out.end(), [](QComboBox* a, QComboBox* b) {
    return a->property("column").toInt() < b->property("column").toInt();
  });
  return out;
}

// Row 0 stands for an error that belongs to no row, so its text is returned without a row number.
std::string PasteDialog::errorText(const ImportError& error) const {
  const Strings& t = state_.strings();
  const std::string text = t.call(error.key, error.args);
  if (error.row == 0) return text;
  return t.call("ui.import.row", makeObject("row", error.row, "text", text));
}

// The header, mode, role and mapping choices live in the TableImport, so a changed text starts
// with a new set of them. Blank text leaves no table at all.
void PasteDialog::parse_() {
  const std::string text = text_->toPlainText().toStdString();
  // Blank as the table text trims it (no-break spaces and the byte-order mark included).
  table_ = trimText(text).empty() ? nullptr : std::make_shared<TableImport>(state_, kind_, text);
  recheck_();
}

// For options changed in place on the table: the table stays, while its check and everything drawn
// from it are renewed. Without a table the old check is dropped too, or the summary would outlive
// its text.
void PasteDialog::recheck_() {
  if (table_)
    check_ = table_->check();
  else
    check_.reset();
  rebuild_();
}

void PasteDialog::pasteClipboard_() {
  text_->setPlainText(clipboardText());  // its change runs parse_
}

// Remakes the changing part from table_, check_ and progress_. It is often called from a signal of
// a widget inside that part, such as a column chooser, so the old part goes through retirePart()
// and retired_ while the widget may still be emitting.
void PasteDialog::rebuild_() {
  // Kept for the next preview, so that choosing a column far to the right does not lose the place.
  // The pointer is cleared next, because the preview it names goes away with the old part.
  if (preview_) scroll_ = preview_->horizontalScrollBar()->value();
  preview_ = nullptr;
  retirePart(retired_, dynamic_, dynamicColumn_);
  dynamic_ = new QWidget(this);
  auto* column = new QVBoxLayout(dynamic_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  previewRows_ = 0;
  // Text that yields no columns has nothing to map or preview.
  if (table_ && table_->width() > 0) {
    column->addWidget(buildControls_(dynamic_));
    column->addWidget(buildPreview_(dynamic_));
    // Composing an address from several columns is offered for nodes only, and only while no
    // column is itself mapped to the address.
    if (kind_ == TableKind::nodes &&
        std::none_of(table_->mapping.begin(), table_->mapping.end(), [](const auto& m) { return m == "address"; }))
      column->addWidget(buildAddressChips_(dynamic_));
  }
  if (check_) column->addWidget(buildSummary_(dynamic_));
  dynamicColumn_->addWidget(dynamic_);
  dynamic_->show();

  const bool busy = applying();
  const Strings& t = state_.strings();
  text_->setEnabled(!busy);
  paste_->setEnabled(!busy);
  cancel_->setText(q(t.call(busy ? "ui.geo.stop" : "ui.cancel")));
  // At least one row must have an effect: 0 added and 2 updated enable the button, errors alone do
  // not.
  apply_->setEnabled(!busy && check_ && check_->added + check_->updated > 0);
  // progress_ may be read only during a run, hence the test of busy first. A total of 0 means that
  // nothing has to be looked up, so the bar stays hidden.
  const bool showProgress = busy && progress_->second > 0;
  progressText_->setVisible(showProgress);
  progressBar_->setVisible(showProgress);
  if (showProgress) {
    progressText_->setText(
        q(t.call("ui.geo.progress", makeObject("done", progress_->first, "total", progress_->second))));
    progressBar_->setRange(0, progress_->second);
    progressBar_->setValue(progress_->first);
  }
  // A running apply is to be ended through stop_, not by dismissing the card over it.
  card_->setDismissible(!busy);
  card_->contentChanged();
}

// The handlers write the choice into table_ first and then call recheck_(), which replaces these
// very widgets. The choice survives in the table, and the new widgets are set from it.
QWidget* PasteDialog::buildControls_(QWidget* parent) {
  const Strings& t = state_.strings();
  const bool busy = applying();
  auto* row = new QWidget(parent);
  auto* flow = new FlowLayout(row, 12);
  auto* header = new QCheckBox(q(t.call("ui.import.header")), row);
  header->setObjectName(QStringLiteral("pasteHeader"));
  header->setChecked(table_->hasHeader);
  header->setEnabled(!busy);
  connect(header, &QCheckBox::clicked, this, [this](bool on) {
    table_->hasHeader = on;
    recheck_();
  });
  flow->addWidget(header);
  auto* segments = new QWidget(row);
  auto* segmentRow = new QHBoxLayout(segments);
  segmentRow->setContentsMargins(0, 0, 0, 0);
  segmentRow->setSpacing(0);
  auto* group = new QButtonGroup(segments);
  for (const auto& [mode, key] :
       {std::pair{ImportMode::add, "ui.import.add"}, {ImportMode::update, "ui.import.update"}}) {
    auto* segment = new QPushButton(q(t.call(key)), segments);
    segment->setObjectName(mode == ImportMode::add ? QStringLiteral("modeAdd") : QStringLiteral("modeUpdate"));
    segment->setProperty("chip", true);
    segment->setCheckable(true);
    segment->setChecked(table_->mode == mode);
    segment->setEnabled(!busy);
    group->addButton(segment);
    connect(segment, &QPushButton::clicked, this, [this, mode = mode] {
      table_->mode = mode;
      recheck_();
    });
    segmentRow->addWidget(segment);
  }
  flow->addWidget(segments);
  const bool rolesMapped =
      std::any_of(table_->mapping.begin(), table_->mapping.end(), [](const auto& m) { return m == "roles"; });
  // One role for the new nodes is asked for only where nodes are added and no column supplies
  // roles.
  if (kind_ == TableKind::nodes && !rolesMapped && table_->mode == ImportMode::add) {
    auto* chooser = new QWidget(row);
    auto* line = new QHBoxLayout(chooser);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The text may end in a colon, which is not wanted beside the box: "Role: " becomes "Role".
    QString label = q(t.call("ui.import.role")).trimmed();
    if (label.endsWith(QLatin1Char(':'))) label.chop(1);
    line->addWidget(plainLabel(label.trimmed(), chooser));
    auto* roles = new QComboBox(chooser);
    roles->setObjectName(QStringLiteral("pasteRole"));
    roles->setFixedWidth(320);
    // "@auto" is stored in table_->role like a role key, so it is offered only when the table can
    // work out roles itself.
    if (table_->canDetectRoles()) roles->addItem(q(t.call("ui.import.autoRole")), QStringLiteral("@auto"));
    std::vector<std::string> assignable = state_.assignableRoles();
    // Keeps the chooser from being empty when the state names no assignable role.
    if (assignable.empty()) assignable = {"customer"};
    for (const std::string& role : assignable) roles->addItem(q(t.call("role." + role)), q(role));
    roles->setCurrentIndex(std::max(0, roles->findData(q(table_->role))));
    roles->setEnabled(!busy);
    connect(roles, &QComboBox::activated, this, [this, roles](int index) {
      table_->role = roles->itemData(index).toString().toStdString();
      recheck_();
    });
    line->addWidget(roles);
    flow->addWidget(chooser);
  }
  return row;
}

// Grid row 0 holds a chooser for each column, so table row r stands in grid row r + 1. Besides
// returning the frame, it sets preview_ and previewRows_.
QWidget* PasteDialog::buildPreview_(QWidget* parent) {
  const Strings& t = state_.strings();
  const bool busy = applying();
  auto* frame = new QScrollArea(parent);
  frame->setObjectName(QStringLiteral("pastePreview"));
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The grid keeps its own width instead of being squeezed into the frame, so a wide table scrolls
  // sideways.
  frame->setWidgetResizable(false);
  auto* grid = new QWidget;
  grid->setObjectName(QStringLiteral("previewGrid"));
  auto* cells = new QGridLayout(grid);
  cells->setContentsMargins(0, 0, 0, 0);
  cells->setHorizontalSpacing(0);
  cells->setVerticalSpacing(0);
  const std::size_t width = table_->width();
  const QString lightCell = QStringLiteral("background: %1; border-bottom: 1px solid %2; padding: 4px 8px;")
                                .arg(css(kPreviewBackground), css(colors::divider));
  for (std::size_t c = 0; c < width; ++c) {
    auto* box = new QComboBox(grid);
    box->setObjectName(QStringLiteral("columnChooser"));
    // columnChoosers() sorts by this number.
    box->setProperty("column", static_cast<int>(c));
    box->setStyleSheet(QStringLiteral("QComboBox { border: none; background: %1; color: %2; font-weight: 600;"
                                      " font-size: 12px; padding: 4px 8px; }")
                           .arg(css(kPreviewBackground), css(colors::accent)));
    // The entry carries an invalid QVariant, which the handler below turns into an unmapped
    // column.
    box->addItem(q(t.call("ui.import.ignore")), QVariant());
    for (const TableColumn& column : table_->columns) {
      bool taken = false;
      // Leaves out keys that another column already has, so these boxes cannot map two columns to
      // one key. If column 0 is mapped to "address", the box of column 1 does not list it, while
      // the box of column 0 still does.
      for (std::size_t other = 0; other < width; ++other)
        if (other != c && table_->mapping[other] == column.key) taken = true;
      if (!taken) box->addItem(q(t.call(column.labelKey)), q(column.key));
    }
    const auto& mapped = table_->mapping[c];
    // An unmapped column shows entry 0, which is the one for ignoring it.
    box->setCurrentIndex(mapped ? std::max(0, box->findData(q(*mapped))) : 0);
    box->setEnabled(!busy);
    // The key is read and stored before recheck_(), because the rebuild replaces the boxes, this
    // one included.
    connect(box, &QComboBox::activated, this, [this, box, c](int index) {
      const QVariant key = box->itemData(index);
      table_->mapping[c] = key.isValid() ? std::optional<std::string>(key.toString().toStdString()) : std::nullopt;
      recheck_();
    });
    cells->addWidget(box, 0, static_cast<int>(c));
  }
  // With a header and 20 rows in all, six are shown, the header and five data rows; without a
  // header it is five. A shorter table is shown whole.
  const std::size_t shown = std::min<std::size_t>(table_->rows.size(), kPreviewRows + (table_->hasHeader ? 1 : 0));
  for (std::size_t r = 0; r < shown; ++r) {
    const bool header = table_->hasHeader && r == 0;
    for (std::size_t c = 0; c < width; ++c) {
      // Relies on each row having at least width() cells.
      const QString text = q(table_->rows[r][c]);
      auto* cell = new QLabel(grid);
      cell->setObjectName(QStringLiteral("previewCell"));
      cell->setTextFormat(Qt::PlainText);
      cell->setText(cell->fontMetrics().elidedText(text, Qt::ElideRight, kCellWidth));
      cell->setToolTip(text);
      cell->setStyleSheet(header ? lightCell + QStringLiteral(" color: %1; font-weight: 600;").arg(css(colors::muted))
                                 : QStringLiteral("border-bottom: 1px solid %1; padding: 4px 8px; color: %2;")
                                       .arg(css(colors::divider), css(colors::text)));
      cells->addWidget(cell, static_cast<int>(r) + 1, static_cast<int>(c));
    }
  }
  previewRows_ = static_cast<int>(shown);
  // The scroll area does not resize its widget, so the grid must have its final size, with all
  // cells in place, before it is handed over.
  grid->adjustSize();
  frame->setWidget(grid);
  // There is no vertical scroll bar, so the frame must hold the whole grid and the horizontal bar,
  // plus 4 pixels. A grid of 150 and a bar of 14 make 168.
  frame->setFixedHeight(grid->sizeHint().height() + frame->horizontalScrollBar()->sizeHint().height() + 4);
  frame->horizontalScrollBar()->setValue(scroll_);
  preview_ = frame;
  return frame;
}

// Lets the user pick the columns that together form the address. The picks are column indexes in
// table_->addressColumns, and the chips are checked from that list at each rebuild.
QWidget* PasteDialog::buildAddressChips_(QWidget* parent) {
  const Strings& t = state_.strings();
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(plainLabel(q(t.call("ui.import.addressFrom")), box));
  auto* chips = new QWidget(box);
  auto* flow = new FlowLayout(chips, 6);
  for (std::size_t c = 0; c < table_->width(); ++c) {
    auto* chip = new QPushButton(q(table_->columnName(c)), chips);
    chip->setObjectName(QStringLiteral("addressChip"));
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    const auto& chosen = table_->addressColumns;
    chip->setChecked(std::find(chosen.begin(), chosen.end(), c) != chosen.end());
    chip->setEnabled(!applying());
    connect(chip, &QPushButton::clicked, this, [this, c](bool on) {
      auto& list = table_->addressColumns;
      // Erasing first keeps an index from standing in the list twice, and sorting makes the order
      // of clicks irrelevant: column 3 and then column 1 give {1, 3}.
      std::erase(list, c);
      if (on) list.push_back(c);
      std::sort(list.begin(), list.end());
      recheck_();
    });
    flow->addWidget(chip);
  }
  column->addWidget(chips);
  const std::vector<TableRow> data = table_->data();
  // The example is composed from the first data row, so it needs a chosen column and at least one
  // row; front() must not be called on an empty list.
  if (!table_->addressColumns.empty() && !data.empty()) {
    QLabel* example = secondaryLabel(
        q(t.call("ui.import.addressExample", makeObject("address", table_->composedAddress(data.front())))), box);
    example->setObjectName(QStringLiteral("addressExample"));
    column->addWidget(example);
  }
  return box;
}

// Reads check_ without a test, so it may be called only while there is one, as rebuild_() does.
// With 11 errors the headline says 11, eight of them are listed and an ellipsis line closes the
// list.
QWidget* PasteDialog::buildSummary_(QWidget* parent) {
  const Strings& t = state_.strings();
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  std::vector<std::string> parts{
      t.call("ui.import.result", makeObject("added", check_->added, "updated", check_->updated))};
  if (!check_->toLocate.empty())
    parts.push_back(t.call("ui.import.toLocate", makeObject("n", static_cast<std::int64_t>(check_->toLocate.size()))));
  if (!check_->errors.empty())
    parts.push_back(t.call("ui.import.errors", makeObject("n", static_cast<std::int64_t>(check_->errors.size()))));
  QLabel* summary = plainLabel(q(joined(parts, " \u00B7 ")), box);
  summary->setObjectName(QStringLiteral("pasteSummary"));
  summary->setWordWrap(true);
  summary->setStyleSheet(QStringLiteral("font-weight: 600;"));
  column->addWidget(summary);
  const QString warning = QStringLiteral("color: %1;").arg(css(colors::warning));
  const std::size_t shown = std::min<std::size_t>(check_->errors.size(), kErrorLines);
  for (std::size_t i = 0; i < shown; ++i) {
    QLabel* line = plainLabel(q(errorText(check_->errors[i])), box);
    line->setObjectName(QStringLiteral("pasteError"));
    line->setWordWrap(true);
    line->setStyleSheet(warning);
    column->addWidget(line);
  }
  if (check_->errors.size() > kErrorLines) {
    QLabel* more = plainLabel(QStringLiteral("\u2026"), box);
    // Shares its object name with the error lines, so a search by that name finds nine labels once
    // there are more than eight errors.
    more->setObjectName(QStringLiteral("pasteError"));
    more->setStyleSheet(warning);
    column->addWidget(more);
  }
  return box;
}

// Rebuilds at each report, which brings the new numbers to the bar and sets which controls can be
// used.
void PasteDialog::setProgress_(std::optional<std::pair<int, int>> progress) {
  progress_ = progress;
  rebuild_();
}

// The apply of the paste dialog, which outlives neither the dialog's table nor
// its retries after a new API key.
struct PasteApply {
  static Task<void> run(QPointer<PasteDialog> self);
  static Task<bool> once(QPointer<PasteDialog> self);  // true: run again
};

// One attempt at the import. What it needs later is copied out of the dialog first, because the
// dialog may be destroyed during the wait; after that it is reached only through the guarded
// pointer. True comes only from lookupFailed(), when a new key makes another attempt worthwhile.
Task<bool> PasteApply::once(QPointer<PasteDialog> self) {
  if (!self || !self->table_) co_return false;
  // Shares ownership, so the table lives until apply() has finished even if the dialog goes first.
  const std::shared_ptr<TableImport> table = self->table_;
  AppState& state = self->state_;
  const TableDialogServices services = self->services_;
  // A stop requested in an earlier attempt must not end this one.
  self->stop_ = false;
  const int total = self->check_ ? static_cast<int>(self->check_->toLocate.size()) : 0;
  self->setProgress_(std::make_pair(0, total));
  // A destroyed dialog counts as a request to stop.
  const StopFunction stopped = [self] { return !self || self->stop_; };
  const ProgressFunction report = [self](int done, int all) {
    if (self) self->setProgress_(std::make_pair(done, all));
  };
  // co_await is not allowed inside a catch block, so the exception is kept here and dealt with
  // afterwards.
  std::exception_ptr error;
  std::optional<ImportCheck> result;
  try {
    result = co_await table->apply(stopped, report);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return false;
  // Ends the busy state for both outcomes, before the dialog is closed or rebuilt.
  self->progress_.reset();
  if (!error) {
    // This closes the card, so the dialog is not touched after it.
    if (self->onClosed) self->onClosed(result);
    co_return false;
  }
  // The dialog stays open with its text and choices; the new check also rebuilds the controls so
  // that they can be used again.
  self->recheck_();
  // The false says that nothing was imported, which adds a sentence to the error message.
  co_return co_await lookupFailed(QPointer<QWidget>(self.data()), state, error, false, services);
}

// The loop also ends when the dialog has gone, because once() then returns false.
Task<void> PasteApply::run(QPointer<PasteDialog> self) {
  bool again = true;
  while (again) again = co_await once(self);
}

void PasteDialog::startApply_() {
  // A second run would share stop_ and progress_ with the first.
  if (applying() || !table_) return;
  PasteApply::run(this);
}

Task<void> showPasteDialog(QPointer<QWidget> context, AppState& state, TableKind kind, TableDialogServices services) {
  const QString clipboard = clipboardText();
  // The clipboard is taken over only if it looks like a table, that is, contains a tab or a line
  // break: "a\tb" is, a single word is not.
  const QString initial =
      clipboard.contains(QLatin1Char('\t')) || clipboard.contains(QLatin1Char('\n')) ? clipboard : QString();
  if (!onScreen(context)) co_return;
  const Strings& t = state.strings();
  auto* card =
      new DialogCard(context, 760, q(t.call(kind == TableKind::nodes ? "ui.import.nodes" : "ui.import.edges")));
  card->setObjectName(QStringLiteral("pasteCard"));
  auto* dialog = new PasteDialog(state, kind, initial, services, card);
  card->body()->addWidget(dialog);
  Completer<std::optional<ImportCheck>> closed;
  // The result is handed over before the card closes, since the card's own callback offers an
  // empty one, which stands for a close without an import.
  dialog->onClosed = [closed, card](std::optional<ImportCheck> check) mutable {
    closed.complete(std::move(check));
    card->close();
  };
  card->setOnClosed([closed]() mutable { closed.complete(std::optional<ImportCheck>()); });
  card->open(true);
  dialog->textField()->setFocus(Qt::PopupFocusReason);
  const std::optional<ImportCheck> check = co_await closed.task();
  // No result means that the dialog was left without an import, so there is nothing to report.
  if (!check || !onScreen(context)) co_return;
  showNote(context, importNote(state.strings(), *check), services.timings);
}

// ---- copying

void copyText(QWidget* context, AppState& state, const std::string& text, const MessageTimings& timings) {
  // The text is copied even when the context is not on screen; only the note depends on that.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(q(text));
  if (!onScreen(context)) return;
  // Counts line breaks, so "a\nb\n" is reported as 2.
  const auto lines = std::count(text.begin(), text.end(), '\n');
  showNote(context, state.strings().call("ui.copy.done", makeObject("n", static_cast<std::int64_t>(lines))), timings);
}

// ---- geocoding of the node list

namespace {

// The progress dialog of one run: it follows (done, total) and only Stop ends it.
struct LocateProgress {
  // Guarded pointers, because the card and its children can be destroyed while the run still
  // reports; set() then skips them.
  QPointer<DialogCard> card;
  QPointer<QLabel> text;
  QPointer<QProgressBar> bar;
  bool stop = false;

  void show(QWidget* context, const Strings& t, int total) {
    card = new DialogCard(context, 420, q(t.call("ui.geo.allTitle")));
    card->setObjectName(QStringLiteral("locateProgress"));
    text = plainLabel(QString(), card->content());
    text->setObjectName(QStringLiteral("locateProgressText"));
    card->body()->addWidget(text);
    bar = new QProgressBar(card->content());
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    card->body()->addWidget(bar);
    QPushButton* stopButton = card->addTextButton(q(t.call("ui.geo.stop")));
    stopButton->setObjectName(QStringLiteral("locateStop"));
    // Only raises the flag; locateOnce() closes the card when the run has ended. The handler uses
    // this object, which locateOnce() keeps alive through a shared pointer during the run.
    QObject::connect(stopButton, &QPushButton::clicked, card, [this] { stop = true; });
    set(t, 0, total);
    card->open(false);
  }
  void set(const Strings& t, int done, int total) {
    if (text) text->setText(q(t.call("ui.geo.progress", makeObject("done", done, "total", total))));
    if (bar) {
      bar->setRange(0, total);  // 0..0: moving without a value
      bar->setValue(done);
    }
  }
};

std::string missingNote(const Strings& t, int located, const std::vector<std::string>& missing) {
  std::string note = t.call("ui.geo.allDone", makeObject("n", located));
  if (!missing.empty()) {
    // Names the first ten at most, so with 12 missing nodes the last two are not listed.
    const std::vector<std::string> first(missing.begin(), missing.begin() + std::min<std::size_t>(missing.size(), 10));
    note += " \u00B7 " + t.call("ui.geo.allMissing", makeObject("names", joined(first, ", ")));
  }
  return note;
}

// One run over the nodes; true when it should run again (a new API key).
Task<bool> locateOnce(QPointer<QWidget> context, AppState& state, std::vector<Node> nodes,
                      TableDialogServices services) {
  const int total = static_cast<int>(nodes.size());
  // Shared with the stop and report functions, which hold copies of the pointer.
  auto progress = std::make_shared<LocateProgress>();
  progress->show(context, state.strings(), total);
  const StopFunction stopped = [progress] { return progress->stop; };
  // The strings are fetched from the state at each report, so a language changed during the run
  // shows in the next progress text.
  AppState* s = &state;
  const ProgressFunction report = [progress, s](int done, int all) { progress->set(s->strings(), done, all); };
  std::exception_ptr error;
  std::pair<int, std::vector<std::string>> result;
  try {
    result = co_await locateNodes(state, nodes, stopped, report);
  } catch (...) {
    error = std::current_exception();
    result.first = 0;
  }
  // The dialog never outlives the run, also when the context has gone.
  if (progress->card) progress->card->close();
  // Gives the event loop a turn, so that the closing of the card can be handled before a note or
  // another dialog appears.
  co_await delay(std::chrono::milliseconds(0));
  if (!onScreen(context)) co_return false;
  if (!error) {
    showNote(context, missingNote(state.strings(), result.first, result.second), services.timings);
    co_return false;
  }
  // No import is involved here, so nullopt leaves the sentence about nothing being imported out of
  // the message.
  const bool again = co_await lookupFailed(context, state, error, std::nullopt, services);
  co_return again&& onScreen(context);
}

Task<void> locateRun(QPointer<QWidget> context, AppState& state, std::vector<Node> nodes,
                     TableDialogServices services) {
  // The list is copied for each attempt, so a repeat starts with all the nodes again.
  bool again = true;
  while (again) again = co_await locateOnce(context, state, nodes, services);
}

}  // namespace

// Takes the nodes that pass the current filter and have an address. They are copied before the
// confirmation, so a later change of the filter does not alter what the user agreed to.
Task<void> locateAll(QPointer<QWidget> context, AppState& state, TableDialogServices services) {
  std::vector<Node> nodes;
  for (const Node& node : state.filteredNodes()) {
    // Trimmed, so that an address of blanks counts as none.
    const QString address = q(node.address().value_or("")).trimmed();
    if (!address.isEmpty()) nodes.push_back(node);
  }
  const Strings& t = state.strings();
  if (nodes.empty()) {
    showNote(context, t.call("ui.geo.noAddresses"), services.timings);
    co_return;
  }
  const bool yes = co_await askConfirmation(
      context, t, t.call("ui.geo.allText", makeObject("n", static_cast<std::int64_t>(nodes.size()))), "ui.geo.allStart",
      t.call("ui.geo.allTitle"));
  if (!yes || !onScreen(context)) co_return;
  co_await locateRun(context, state, std::move(nodes), std::move(services));
}

// Turns the error of a failed lookup into a question for a new key or into a message. It returns
// true only when a key was given and set and the context is still on screen, which tells the
// caller to run again.
Task<bool> lookupFailed(QPointer<QWidget> context, AppState& state, std::exception_ptr error,
                        std::optional<bool> imported, TableDialogServices services) {
  if (!onScreen(context)) co_return false;
  // Remains as the text when the exception is of neither type caught below.
  std::string text = "?";
  bool refusedKey = false;
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    text = e.message();
    // Status 401 leads to the question only with a remote backend; with a local one it is reported
    // like other errors.
    refusedKey = e.httpStatus() == 401 && state.backendSettings().remote;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  const Strings& t = state.strings();
  // Without a question among the services, a refused key also ends in the plain error message.
  if (refusedKey && services.askApiKey) {
    const std::optional<std::string> key =
        co_await services.askApiKey(context, state, t.call("ui.apiKey.refused") + ": " + text, "ui.apiKey.useGeo");
    if (!key || !onScreen(context)) co_return false;
    // The settings are read after the wait for the answer, so only the key is replaced in what is
    // current by then. Awaited, so that the next attempt starts after the change.
    co_await state.setBackendSettings(withApiKey(state.backendSettings(), *key));
    co_return onScreen(context);
  }
  std::string message = t.call("ui.geo.failed", makeObject("error", text));
  // Comparing the optional itself keeps nullopt out: only a value that is present and false adds
  // the sentence.
  if (imported == false) message += "\n" + t.call("ui.import.nothing");
  (void)showError(context, t, message);
  co_return false;
}

}  // namespace app
