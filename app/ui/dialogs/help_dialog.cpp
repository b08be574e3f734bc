/*
 * Shows the help book in a card, with a searchable list of topics and the text of the chosen one.
 * The showHelp() without a library finds or creates the one kept by the window; the other loads
 * the book, builds the card around HelpPanes and suspends until the card closes. In the panes,
 * results_ holds the hits, topic_ the chosen id and shown_ the topic in the body; typing goes
 * through searchChanged_(), a tap or Enter through choose(). A topic's text becomes paragraphs,
 * lines and runs in parseHelpBody(), then one rich text label per line. Hits and shown_ point into
 * the book, so book_ has to live as long as they do.
 */
#include "app/ui/dialogs/help_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/icons.h"
#include "app/ui/theme.h"

namespace app {

namespace {

constexpr QRgb kShownTitle = 0xFF174BA6;
// The width applies when the panes lie side by side, the height when they are stacked;
// resizeEvent() uses one or the other.
constexpr int kListWidth = 300;
constexpr int kListHeight = 220;

QString q(const std::string& text) { return QString::fromStdString(text); }

// The null test comes first, as a QPointer whose widget has been deleted arrives here as null.
bool onScreen(const QWidget* context) { return context && context->isVisible(); }

// name() gives the form #rrggbb and drops the alpha: 0xFF174BA6 becomes "#174ba6".
QString css(QRgb rgb) { return QColor::fromRgba(rgb).name(); }

// One line of the body as a selectable label.
QLabel* bodyLabel(const HelpLine& line, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("helpLine"));
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // helpLineHtml() has already escaped the text, so only its own tags are read as markup by the
  // rich text label.
  label->setText(helpLineHtml(line));
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(css(colors::text)));
  return label;
}

// One entry of the result list; a tap chooses its topic.
class HelpEntry : public QFrame {
 public:
  // Takes copies of all it needs from the hit. An entry that still waits for its deletion
  // therefore does not depend on the results, which a new search replaces.
  HelpEntry(const HelpHit& hit, bool shown, std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("helpEntry"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("topicId", q(hit.topic->id));
    setProperty("shown", shown);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QFrame#helpEntry { border-radius: 6px; background: %1; }")
                      .arg(shown ? css(colors::chipSelected) : QStringLiteral("transparent")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(2);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("helpEntryTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setText(q(hit.topic->title));
    title->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(css(shown ? kShownTitle : colors::text)));
    column->addWidget(title);
    // Without a snippet there is no second label, and snippet_ stays null; resizeEvent() tests for
    // that.
    if (!hit.snippet.empty()) {
      snippet_ = new QLabel(this);
      snippet_->setObjectName(QStringLiteral("helpEntrySnippet"));
      snippet_->setTextFormat(Qt::PlainText);
      snippet_->setWordWrap(true);
      snippet_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(colors::muted)));
      full_ = q(hit.snippet);
      snippet_->setText(full_);
      column->addWidget(snippet_);
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a release of the left button over the entry counts, so dragging off it cancels the tap.
    // The action is copied into the posted call, as this entry may be deleted before or while it
    // runs.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      // The list is rebuilt by the tap: run it from the loop, not under this entry.
      detail::post([tap = onTap_] { tap(); });
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    if (!snippet_) return;
    // At most two lines, cut with an ellipsis.
    const int room = std::max(10, snippet_->width() * 2 - snippet_->fontMetrics().averageCharWidth() * 4);
    // The room is two label widths less four average characters, an allowance for what word wrap
    // leaves empty at a line's end: 250 px with characters of 6 px gives 500 - 24 = 476 px. The
    // lower bound of 10 keeps it positive while the label is still very narrow.
    snippet_->setText(snippet_->fontMetrics().elidedText(full_, Qt::ElideRight, room));
    snippet_->setMaximumHeight(snippet_->fontMetrics().lineSpacing() * 2 + 2);
  }

 private:
  std::function<void()> onTap_;
  QLabel* snippet_ = nullptr;
  // The uncut snippet. The label's own text may already be shortened, and cutting that again could
  // not bring words back when the list gets wider.
  QString full_;
};

}  // namespace

// Splits in three steps: paragraphs at blank lines, lines at line breaks, runs at each "**". For
// example "- a **b** c" gives a bullet line with the runs "a ", "b" in bold and " c". An empty
// body still gives one paragraph with one line without runs.
std::vector<HelpParagraph> parseHelpBody(std::string_view body) {
  std::vector<HelpParagraph> paragraphs;
  std::size_t start = 0;
  for (;;) {
    // A third line break in a row belongs to the next paragraph, which then starts with an empty
    // line.
    const std::size_t end = body.find("\n\n", start);
    const std::string_view block = body.substr(start, end == std::string_view::npos ? body.npos : end - start);
    HelpParagraph paragraph;
    std::size_t lineStart = 0;
    for (;;) {
      const std::size_t lineEnd = block.find('\n', lineStart);
      std::string_view text = block.substr(lineStart, lineEnd == block.npos ? block.npos : lineEnd - lineStart);
      HelpLine line;
      // The bullet mark is taken off before the search for bold marks, so it never appears in a
      // run. It counts only at the very start of a line.
      if (text.starts_with("- ")) {
        line.bullet = true;
        text.remove_prefix(2);
      }
      // Starts anew for each line: a bold mark that is not closed reaches to the end of its line
      // and no further.
      bool bold = false;
      std::size_t pieceStart = 0;
      for (;;) {
        const std::size_t mark = text.find("**", pieceStart);
        const std::string_view piece = text.substr(pieceStart, mark == text.npos ? text.npos : mark - pieceStart);
        // Marks at the edge of a line leave empty pieces: "**b**" splits into "", "b" and "", of
        // which only the bold "b" is kept.
        if (!piece.empty()) line.runs.push_back({std::string(piece), bold});
        if (mark == text.npos) break;
        bold = !bold;
        pieceStart = mark + 2;
      }
      paragraph.push_back(std::move(line));
      if (lineEnd == block.npos) break;
      lineStart = lineEnd + 1;
    }
    paragraphs.push_back(std::move(paragraph));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return paragraphs;
}

QString helpLineHtml(const HelpLine& line) {
  // The line height is set in the markup, as Qt style sheets have no property for it.
  QString html = QStringLiteral("<div style=\"line-height: 145%;\">");
  for (const HelpRun& run : line.runs) {
    // Escaped before the tags are added, so that characters such as < and & in a help text are
    // shown and not read as markup.
    const QString text = q(run.text).toHtmlEscaped();
    html += run.bold ? QStringLiteral("<span style=\"font-weight: 600;\">") + text + QStringLiteral("</span>") : text;
  }
  return html + QStringLiteral("</div>");
}

// The book must have at least one topic, since the first one is the last resort here and in
// rebuildBody_(); showHelp() checks this beforehand. An unknown topic id is accepted and leads to
// the first topic's text.
HelpPanes::HelpPanes(const Strings& strings, std::shared_ptr<const HelpBook> book, std::optional<std::string> topic,
                     const std::string& query, QWidget* parent)
    : QWidget(parent), strings_(strings), book_(std::move(book)) {
  setObjectName(QStringLiteral("helpPanes"));
  left_ = new QWidget(this);
  auto* leftColumn = new QVBoxLayout(left_);
  leftColumn->setContentsMargins(0, 0, 12, 0);
  leftColumn->setSpacing(8);
  search_ = new QLineEdit(left_);
  search_->setObjectName(QStringLiteral("helpSearch"));
  search_->setPlaceholderText(q(strings_.call("ui.help.search")));
  search_->setClearButtonEnabled(true);
  search_->addAction(paintedIcon(IconKind::search, QColor::fromRgba(colors::muted), 18), QLineEdit::LeadingPosition);
  // Set before textChanged is connected. Otherwise the starting query would run searchChanged_()
  // while the panes are still being built.
  search_->setText(q(query));
  leftColumn->addWidget(search_);
  listScroll_ = new QScrollArea(left_);
  listScroll_->setFrameShape(QFrame::NoFrame);
  listScroll_->setWidgetResizable(true);
  listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("helpList"));
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(2);
  listScroll_->setWidget(list_);
  list_->setStyleSheet(QStringLiteral("QWidget#helpList { background: #ffffff; }"));
  leftColumn->addWidget(listScroll_, 1);
  none_ = new QLabel(left_);
  none_->setObjectName(QStringLiteral("helpNone"));
  none_->setTextFormat(Qt::PlainText);
  none_->setText(q(strings_.call("ui.help.none")));
  none_->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors::muted)));
  none_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // The note has the same stretch as the list and takes its place; rebuildList_() shows one of the
  // two.
  leftColumn->addWidget(none_, 1);
  divider_ = new QFrame(this);
  divider_->setProperty("divider", true);
  body_ = new QScrollArea(this);
  body_->setObjectName(QStringLiteral("helpBody"));
  body_->setFrameShape(QFrame::NoFrame);
  body_->setWidgetResizable(true);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // Start: the given topic, else the first result of the query, else the first topic.
  results_ = book_->search(query);
  if (topic)
    topic_ = *topic;
  else if (!results_.empty())
    topic_ = results_.front().topic->id;
  else
    topic_ = book_->topics().front().id;
  rebuildList_();
  rebuildBody_();
  connect(search_, &QLineEdit::textChanged, this, [this] { searchChanged_(); });
  // Enter opens the first hit and does nothing when the search found none.
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    if (!results_.empty()) choose(results_.front().topic->id);
  });
  // The panes are placed by hand in resizeEvent() and not by a layout, so no minimum follows from
  // the children and it is stated here.
  setMinimumSize(200, 200);
}

// Returns the entries from top to bottom. The stretch at the end of the layout has no widget and
// is passed over, and replaced entries have already left the layout.
std::vector<QWidget*> HelpPanes::entries() const {
  std::vector<QWidget*> out;
  for (int i = 0; i < listColumn_->count(); ++i)
    if (QWidget* w = listColumn_->itemAt(i)->widget()) out.push_back(w);
  return out;
}

// Searches the current column only; the bullets are labels too, but carry another name and are
// left out.
std::vector<QLabel*> HelpPanes::bodyLines() const {
  std::vector<QLabel*> out;
  if (!bodyColumn_) return out;
  for (QLabel* label : bodyColumn_->findChildren<QLabel*>(QStringLiteral("helpLine"))) out.push_back(label);
  return out;
}

void HelpPanes::choose(const std::string& id) {
  // Choosing the topic that is already shown changes nothing, so the body keeps its scroll
  // position. shown_ is compared as well, because after an unknown id it differs from topic_.
  if (id == topic_ && shown_ && shown_->id == id) return;
  topic_ = id;
  rebuildList_();
  rebuildBody_();
}

// Keeps the text being read as long as its topic is among the hits. With B shown, the hits A and B
// leave B in place, the hits A and C switch to A, and no hits leave B in the body beside the empty
// list's note.
void HelpPanes::searchChanged_() {
  results_ = book_->search(search_->text().toStdString());
  const bool listed = std::any_of(results_.begin(), results_.end(),
                                  [this](const HelpHit& hit) { return shown_ && hit.topic == shown_; });
  if (!results_.empty() && !listed) {
    topic_ = results_.front().topic->id;
    rebuildBody_();
  }
  // Comes after topic_ is settled, since the list marks the entry whose id equals it.
  rebuildList_();
}

void HelpPanes::rebuildList_() {
  // takeAt() hands the layout item over to the caller, hence the delete; the widget is separate
  // and is deleted later from the event loop. The stretch is removed here too and added again
  // below.
  while (QLayoutItem* item = listColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (const HelpHit& hit : results_) {
    const std::string id = hit.topic->id;
    // The tap runs later from the event loop, when the panes may be gone, so it holds a guarded
    // pointer and its own copy of the id.
    listColumn_->addWidget(new HelpEntry(
        hit, id == topic_,
        [self = QPointer<HelpPanes>(this), id] {
          if (self) self->choose(id);
        },
        list_));
  }
  // Keeps a short list at the top instead of spreading the entries over the height.
  listColumn_->addStretch(1);
  listScroll_->setVisible(!results_.empty());
  none_->setVisible(results_.empty());
}

void HelpPanes::rebuildBody_() {
  shown_ = book_->topic(topic_);
  // An id that the book does not know shows the first topic. topic_ keeps the unknown id, so no
  // entry is marked as chosen.
  if (!shown_) shown_ = &book_->topics().front();
  // Built without a parent; setWidget() below hands it to the scroll area, which owns it from then
  // on.
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("helpBodyColumn"));
  column->setStyleSheet(QStringLiteral("QWidget#helpBodyColumn { background: #ffffff; }"));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(16, 0, 8, 8);
  layout->setSpacing(0);
  auto* title = new QLabel(column);
  title->setObjectName(QStringLiteral("helpTopicTitle"));
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  title->setText(q(shown_->title));
  title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: %1;").arg(css(colors::text)));
  layout->addWidget(title);
  layout->addSpacing(12);
  for (const HelpParagraph& paragraph : parseHelpBody(shown_->body)) {
    for (const HelpLine& line : paragraph) {
      // The dot has a column of its own with a fixed width, so the wrapped lines of a bullet align
      // under its text and not under the dot.
      if (line.bullet) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* dot = new QLabel(QStringLiteral("\u2022"), column);
        dot->setObjectName(QStringLiteral("helpBullet"));
        dot->setFixedWidth(16);
        dot->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        row->addWidget(dot);
        row->addWidget(bodyLabel(line, column), 1);
        layout->addLayout(row);
        layout->addSpacing(4);
      } else {
        layout->addWidget(bodyLabel(line, column));
      }
    }
    layout->addSpacing(10);
  }
  layout->addStretch(1);
  body_->setWidget(column);  // deletes the old column
  // Follows at once, because until here the member still points to the column that setWidget() has
  // just deleted.
  bodyColumn_ = column;
}

void HelpPanes::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width(), h = height();
  // Side by side at a width of 920, the list takes 0 to 300, the divider 1 px and the body the
  // remaining 619.
  if (sideBySide()) {
    left_->setGeometry(0, 0, kListWidth, h);
    divider_->setGeometry(kListWidth, 0, 1, h);
    body_->setGeometry(kListWidth + 1, 0, w - kListWidth - 1, h);
  } else {
    // Stacked, the list takes 220 px, then come the divider and 8 px of space. The body starts at
    // 229: a height of 600 leaves it 371, and a height below 229 is held at 0 instead of going
    // negative.
    left_->setGeometry(0, 0, w, kListHeight);
    divider_->setGeometry(0, kListHeight, w, 1);
    body_->setGeometry(0, kListHeight + 9, w, std::max(0, h - kListHeight - 9));
  }
}

Task<void> showHelp(QPointer<QWidget> context, AppState& state, HelpLibrary& library, std::optional<std::string> topic,
                    std::optional<std::string> query) {
  std::shared_ptr<const HelpBook> book = library.load(state.strings().language());
  // HelpPanes takes the first topic without asking, so an empty book has to stop here.
  if (book->topics().empty()) throw AssetError("the help book has no topics");
  if (!onScreen(context)) co_return;
  // The closing callback holds a copy that completes the same task as the one awaited at the end.
  Completer<void> done;
  auto* card = new DialogCard(context, 920, QString(), 640);
  card->setObjectName(QStringLiteral("helpDialog"));
  // The row built below, with icon, title and close button, takes the place of the card's own
  // title.
  card->title()->hide();
  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  auto* icon = new QLabel(card);
  icon->setPixmap(iconPixmap(IconKind::help, QColor::fromRgba(colors::accent), 24));
  head->addWidget(icon);
  auto* title = new QLabel(card);
  title->setTextFormat(Qt::PlainText);
  title->setText(q(state.strings().call("ui.help.title")));
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
  head->addWidget(title, 1);
  auto* close = new QToolButton(card);
  close->setObjectName(QStringLiteral("helpClose"));
  close->setIcon(paintedIcon(IconKind::cross, QColor::fromRgba(colors::text), 18));
  close->setToolTip(q(state.strings().call("ui.close")));
  close->setAutoRaise(true);
  head->addWidget(close);
  card->body()->addLayout(head);
  auto* panes = new HelpPanes(state.strings(), book, topic, query.value_or(""), card->content());
  card->body()->addWidget(panes, 1);
  QObject::connect(close, &QToolButton::clicked, card, [card] { card->close(); });
  // Tied to the closing of the card and not to the button, so other ways of closing it end the
  // wait as well.
  card->setOnClosed([done]() mutable { done.complete(); });
  card->open(true);
  panes->search()->setFocus(Qt::PopupFocusReason);
  co_await done.task();
}

namespace {

// The name by which showHelp() finds the object among the window's direct children. The cast there
// relies on no other child bearing it.
const QString kWindowHelp = QStringLiteral("windowHelpLibrary");

// The help books of one window, kept as long as the window.
class WindowHelp : public QObject {
 public:
  explicit WindowHelp(QObject* parent) : QObject(parent), library(resourceAssets()) { setObjectName(kWindowHelp); }
  HelpLibrary library;
};

}  // namespace

// Not a coroutine itself: it picks the window's library and returns the task of the other
// overload, or a finished one if the context has gone.
Task<void> showHelp(QPointer<QWidget> context, AppState& state, std::optional<std::string> topic,
                    std::optional<std::string> query) {
  if (!context) return ready();
  QWidget* window = context->window();
  // WindowHelp declares no Q_OBJECT and so cannot be looked up by its type; it is found as a
  // QObject by name and then cast.
  auto* help = static_cast<WindowHelp*>(window->findChild<QObject*>(kWindowHelp, Qt::FindDirectChildrenOnly));
  // Created at the first call for a window and owned by it; later calls use the same library.
  if (!help) help = new WindowHelp(window);
  return showHelp(context, state, help->library, std::move(topic), std::move(query));
}

}  // namespace app
