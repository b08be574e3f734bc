/*
 * Builds the bar at the top of the window: logo with file name and saved state, problem chooser,
 * file tools, solve and cancel, language, settings and help. The widgets read a shared AppState
 * and write the user's choices back to it, while file, solve, settings and help commands run
 * through the callbacks in HeaderActions. Texts, visibility and enabled flags are pulled from the
 * state by refresh(), which has to run again after the state changes. The problem, file and
 * language menus hold no lasting content: they are emptied and rebuilt on aboutToShow, just before
 * they open.
 */
#include "app/ui/header.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cstdlib>

#include "app/modules/modules.h"
#include "app/ui/icons.h"
#include "app/ui/logo.h"
#include "app/ui/messages.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Menu texts are plain: an "&" is shown, not taken as a mnemonic.
QString menuText(const std::string& text) { return q(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// QColor::name() gives "#rrggbb", so the alpha part of the colour is dropped.
QString css(QRgb rgb) { return QColor::fromRgba(rgb).name(); }

// The format is set before the text so that a name such as "<b>x</b>" is shown letter for letter
// and not read as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// One line cut with an ellipsis at `maxWidth`; the whole text stays readable
// in the property "fullText".
void setElided(QLabel* label, const QString& text, int maxWidth) {
  label->setProperty("fullText", text);
  // The cut is measured in pixels with the font the label has now. Set the font first, since a
  // later change of font does not cut the text again.
  label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, maxWidth));
  label->setMaximumWidth(maxWidth);
}

// Family and style come from `base`; size and weight are replaced. Qt 6 takes the weight as an
// enum, hence the cast from int.
QFont pixelFont(const QFont& base, int pixels, int weight) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("divider", true);
  line->setFixedSize(1, 28);
  return line;
}

// A tooltip shown as plain text, whatever it holds.
QString plainTooltip(const QString& text) {
  // Qt guesses whether a tooltip is rich text. The span settles that guess, and the escaping then
  // makes "<" or "&" in a path appear as typed. "white-space: pre" keeps a long path from being
  // wrapped.
  return QStringLiteral("<span style=\"white-space: pre\">") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

// The uppercase caption of a section of a menu; it cannot be chosen.
void addMenuLabel(QMenu* menu, const std::string& text) {
  auto* label = plainLabel(q(text).toUpper(), menu);
  QFont font = pixelFont(label->font(), 11, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  label->setFont(font);
  label->setObjectName(QStringLiteral("menuLabel"));
  label->setStyleSheet(QStringLiteral("color: %1; padding: 8px 14px 4px 14px;").arg(css(colors::muted)));
  auto* action = new QWidgetAction(menu);
  // The action takes ownership of the label, so clearing the menu later removes both.
  action->setDefaultWidget(label);
  action->setEnabled(false);
  menu->addAction(action);
}

// The radio mark of a menu entry: filled in the accent colour when chosen.
class RadioMark : public QWidget {
 public:
  // The object name repeats the chosen state, so it can be read from the widget tree without
  // looking at the painting.
  RadioMark(bool filled, QWidget* parent) : QWidget(parent), filled_(filled) {
    setFixedSize(16, 16);
    setObjectName(filled ? QStringLiteral("radioOn") : QStringLiteral("radioOff"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(filled_ ? colors::accent : colors::inactive);
    p.setPen(QPen(colour, 1.5));
    // The ring spans 1.5 to 14.5 and its pen adds 0.75 on either side, so it reaches from 0.75 to
    // 15.25 and stays inside the 16 pixel widget. The dot below spans 4.5 to 11.5, which shares
    // the centre at 8.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (filled_) {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    }
  }

 private:
  bool filled_;
};

// A menu row of its own widgets that runs `onClick` when clicked.
class MenuRow : public QWidget {
 public:
  // `onClick` must hold a function, because it is called without a check.
  MenuRow(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
    setObjectName(QStringLiteral("menuRow"));
    // A plain QWidget subclass needs both attributes for the style sheet below: WA_Hover repaints
    // it when the mouse enters or leaves, and WA_StyledBackground makes it draw the background at
    // all.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#menuRow:hover { background: %1; }"
                                 " QToolButton { min-height: 26px; padding: 1px; }")
                      .arg(css(colors::chipSelected)));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Pressing on the row and releasing outside it does nothing, so a click can still be
    // abandoned. Labels in the row let the mouse event through to here, while an enabled tool
    // button keeps its own click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

QToolButton* iconButton(IconKind kind, int size, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(paintedIcon(kind, QColor::fromRgba(colors::text), size));
  button->setIconSize(QSize(size, size));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Opens `menu` below `button`, or closes it when it is open.
void toggleMenu(QMenu* menu, QWidget* button, int gap) {
  // While the menu is open, a mouse click on the button is used up by closing it, since newMenu
  // turns off the replay. This branch covers the other ways the button can be triggered with the
  // menu open.
  if (menu->isVisible()) {
    menu->close();
    return;
  }
  // The point is taken from the button's top left corner: a height of 44 and a gap of 6 put the
  // menu 50 pixels below the button's top edge. popup() returns at once and does not wait for a
  // choice.
  menu->popup(button->mapToGlobal(QPoint(0, button->height() + gap)));
}

QMenu* newMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setAttribute(Qt::WA_NoMouseReplay);  // a click on the opening button only closes it
  menu->setToolTipsVisible(true);
  return menu;
}

// Asks, then deletes the problem on the answer yes.
Task<void> deleteProblem(QPointer<QWidget> context, AppState& state, std::string name) {
  // The name is taken by value because the coroutine outlives the call that started it, and with
  // it the caller's string. `state` is a reference, so it is touched after the wait only once
  // `context` is known to be alive.
  const Strings& strings = state.strings();
  JsonObject args;
  args.set("name", name);
  std::vector<DialogButton> buttons;
  buttons.push_back({strings.call("ui.cancel"), false});
  buttons.push_back({strings.call("ui.problem.deleteYes"), true});
  const std::optional<int> answer = co_await askChoice(context, strings.call("ui.problem.deleteTitle"),
                                                       strings.call("ui.problem.deleteText", args), std::move(buttons));
  // The widget may have been destroyed while the question was open; the QPointer is then null. The
  // buttons were added as cancel (0) and yes (1), so 0 and an empty answer both end here without
  // deleting.
  if (!context || answer != 1) co_return;
  state.deleteProblem(name);
}

// Both fields are parts of text keys: the group "routing" is titled by "group.routing", and the
// kind "tsp" by "module.tsp". The kind is also what moduleFor() and newProblem() receive, so a
// changed spelling affects all three uses.
struct KindGroup {
  const char* group;
  std::vector<const char*> kinds;
};

// Built on the first call and kept from then on. The order here is the order in the menu, and a
// kind may be listed before it has a module; fillMenu_ then shows it disabled.
const std::vector<KindGroup>& newProblemKinds() {
  static const std::vector<KindGroup> table = {
      {"transport", {"tpp"}},
      {"location", {"wlp", "pmedian", "pcentre", "scp", "mcp", "contpmedian", "contpcentre"}},
      {"routing", {"tsp", "cpp", "vrp", "pdp"}},
      {"network", {"shortestpath", "mincostflow", "maxflow", "multicommodity", "multimodal", "multistagewlp"}},
  };
  return table;
}

// Language code and the name shown for it. The names do not go through the string tables, so they
// read the same whichever language is active.
const std::pair<const char*, const char*> kLanguages[] = {
    {"de", "Deutsch"}, {"en", "English"}, {"es", "Espa\u00F1ol"}, {"fr", "Fran\u00E7ais"}};

}  // namespace

// Drops the file name and shortens the home folder: with HOME set to "/home/u",
// "/home/u/data/x.json" becomes "~/data". Both kinds of slash count as separators, and a path
// without one is kept whole.
std::string folderText(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  std::string folder = cut != std::string::npos && cut > 0 ? path.substr(0, cut) : path;
  const char* home = std::getenv("HOME");
  if (!home) home = std::getenv("USERPROFILE");
  // An empty home value must be ruled out, because every string starts with the empty string and
  // would get a "~" in front. USERPROFILE is consulted when HOME is not set, not when it is set
  // but empty.
  if (home && *home && folder.starts_with(home)) folder = "~" + folder.substr(std::string_view(home).size());
  return folder;
}

// Keeps the end of the path, where the folders nearest the file are. The length is counted in
// QString's UTF-16 units, not bytes: a text of 55 becomes the ellipsis plus its last 39, which is
// 40 again.
std::string shortFolderText(const std::string& folder) {
  const QString text = q(folder);
  if (text.size() <= 40) return folder;
  return QString(QStringLiteral("\u2026") + text.right(39)).toStdString();
}

HeaderLogo::HeaderLogo(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(44);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new Logo(28, this));
  // Both labels sit in one container, so compact mode hides them with a single call and leaves
  // just the logo.
  names_ = new QWidget(this);
  auto* column = new QVBoxLayout(names_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  name_ = plainLabel(QString(), names_);
  name_->setObjectName(QStringLiteral("fileName"));
  name_->setFont(pixelFont(name_->font(), 14, QFont::Bold));
  state_ = plainLabel(QString(), names_);
  state_->setObjectName(QStringLiteral("savedState"));
  state_->setFont(pixelFont(state_->font(), 12, QFont::Normal));
  state_->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors::muted)));
  column->addWidget(name_);
  column->addWidget(state_);
  row->addWidget(names_);
}

void HeaderLogo::show(const std::string& fileName, const std::string& savedState, bool compact) {
  compact_ = compact;
  // The texts are updated in compact mode too, though they are hidden then. The cut starts from
  // the full name each time, not from an already shortened one.
  setElided(name_, q(fileName), 240);
  state_->setText(q(savedState));
  names_->setVisible(!compact);
}

// The button has no text of its own; name, badge and chevron are child widgets in a layout on top
// of it. They are transparent for the mouse, as clicks on them would otherwise not press the
// button.
ProblemChooser::ProblemChooser(AppState& state, QWidget* parent) : QPushButton(parent), state_(state) {
  setObjectName(QStringLiteral("problemChooser"));
  setProperty("outlined", true);
  setMinimumHeight(44);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 10, 0);
  row->setSpacing(8);
  name_ = plainLabel(QString(), this);
  name_->setFont(pixelFont(name_->font(), 14, QFont::DemiBold));
  name_->setAttribute(Qt::WA_TransparentForMouseEvents);
  badge_ = new TypeBadge(QString(), this);
  badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* chevron = new QLabel(this);
  chevron->setPixmap(iconPixmap(IconKind::chevronDown, QColor::fromRgba(colors::secondary), 14, devicePixelRatioF()));
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(name_, 0, Qt::AlignVCenter);
  row->addWidget(badge_, 0, Qt::AlignVCenter);
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  menu_ = newMenu(this);
  menu_->setObjectName(QStringLiteral("problemMenu"));
  connect(menu_, &QMenu::aboutToShow, this, [this] { fillMenu_(); });
  connect(this, &QPushButton::clicked, this, [this] { toggleMenu(menu_, this, 6); });
  // Runs last because it fills name_ and badge_, which have to exist by then.
  refresh();
}

// QPushButton would work out its size from its own text and icon, which are not used here, so the
// size comes from the layout of the child widgets.
QSize ProblemChooser::sizeHint() const { return layout()->sizeHint().expandedTo(QSize(0, 44)); }

void ProblemChooser::refresh() {
  const Strings& strings = state_.strings();
  setAccessibleName(q(strings.call("ui.chooseProblem")));
  const std::optional<Problem> problem = state_.problem();
  setElided(name_, q(problem ? problem->name() : strings.call("ui.noProblem")), 260);
  // Without a current problem the badge is hidden and keeps its old text; the name label shows the
  // "ui.noProblem" text instead.
  badge_->setVisible(problem.has_value());
  if (problem) badge_->setText(q(strings.call("module." + problem->type() + ".short")));
  // The size hint follows the texts just set, so the surrounding layout has to be told to ask for
  // it again.
  updateGeometry();
}

void ProblemChooser::fillMenu_() {
  menu_->clear();
  // clear() deletes the actions the menu owns but not its submenus, which are children of the menu
  // and would pile up with each opening. Just the direct children are searched, because a nested
  // menu is deleted along with its parent and must not be deleted twice.
  for (QMenu* old : menu_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  const Strings& strings = state_.strings();
  JsonObject args;
  args.set("file", state_.fileName ? *state_.fileName : strings.call("ui.untitled"));
  addMenuLabel(menu_, strings.call("ui.problemsIn", args));
  const std::vector<Problem> problems = state_.scenario().problems();
  QPointer<QWidget> context(this);
  for (const Problem& problem : problems) {
    const std::string name = problem.name();
    auto* action = new QWidgetAction(menu_);
    // Shared by the mouse click on the row and the triggered signal of the action. The name is
    // copied, since the loop variable is gone by the time either runs. The menu has to be closed
    // by hand: the row is a widget of its own, and QMenu does not handle a click on it.
    auto choose = [this, name] {
      menu_->close();
      state_.chooseProblem(name);
    };
    auto* row = new MenuRow(choose, menu_);
    row->setProperty("problem", q(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 8, 4);
    layout->setSpacing(8);
    layout->addWidget(new RadioMark(state_.problemName == name, row));
    auto* label = plainLabel(QString(), row);
    label->setObjectName(QStringLiteral("problemName"));
    setElided(label, q(name), 320);
    label->setMinimumWidth(220);
    layout->addWidget(label, 1);
    layout->addWidget(new TypeBadge(q(strings.call("module." + problem.type() + ".short")), row), 0, Qt::AlignVCenter);
    auto* copy = iconButton(IconKind::copy, 16, row);
    copy->setObjectName(QStringLiteral("duplicateProblem"));
    copy->setToolTip(q(strings.call("ui.problem.duplicate")));
    connect(copy, &QToolButton::clicked, this, [this, name] {
      menu_->close();
      state_.duplicateProblem(name);
    });
    auto* bin = iconButton(IconKind::bin, 16, row);
    bin->setObjectName(QStringLiteral("deleteProblem"));
    bin->setToolTip(q(strings.call("ui.problem.delete")));
    // The last problem cannot be deleted: with one problem the button is disabled, with two both
    // rows can be deleted.
    bin->setEnabled(problems.size() >= 2);
    connect(bin, &QToolButton::clicked, this, [this, name, context] {
      menu_->close();
      deleteProblem(context, state_, name);
    });
    layout->addWidget(copy);
    layout->addWidget(bin);
    // The row now belongs to the action and the action to the menu, so the clear() at the next
    // opening removes them together.
    action->setDefaultWidget(row);
    connect(action, &QAction::triggered, this, choose);  // Enter on the entry
    menu_->addAction(action);
  }
  menu_->addSeparator();
  addMenuLabel(menu_, strings.call("ui.newProblem"));
  for (const KindGroup& group : newProblemKinds()) {
    QMenu* sub = newMenu(menu_);
    sub->setObjectName(QStringLiteral("group.") + QLatin1String(group.group));
    sub->setTitle(menuText(strings.call(std::string("group.") + group.group)));
    for (const char* kind : group.kinds) {
      QAction* entry = sub->addAction(menuText(strings.call(std::string("module.") + kind)));
      entry->setObjectName(QLatin1String(kind));
      // A kind without a module stays visible but disabled, with a tooltip giving the reason. The
      // tooltip shows because newMenu turns on tooltips for menu entries.
      const bool known = moduleFor(kind) != nullptr;
      entry->setEnabled(known);
      if (!known) {
        JsonObject type;
        type.set("type", std::string("module.") + kind);
        entry->setToolTip(plainTooltip(q(strings.call("ui.notYet", type))));
      }
      const std::string k = kind;
      connect(entry, &QAction::triggered, this, [this, k] { state_.newProblem(k); });
    }
    menu_->addMenu(sub);
  }
}

Header::Header(AppState& state, HeaderActions actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("header"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      QStringLiteral("QWidget#header { background: #ffffff; border-bottom: 1px solid %1; }").arg(css(colors::divider)));
  auto* row = new FlowLayout(this, 4, true);
  row->setContentsMargins(12, 6, 12, 6);
  logo_ = new HeaderLogo(this);
  row->addWidget(logo_);
  row->addWidget(separator(this));
  chooser_ = new ProblemChooser(state_, this);
  row->addWidget(chooser_);
  row->addWidget(separator(this));
  // The pointers refer to the member actions_, not to the parameter `actions`, which has already
  // been moved from and may be empty.
  const std::pair<IconKind, const std::function<void()>*> tools[] = {{IconKind::newDocument, &actions_.newScenario},
                                                                     {IconKind::openFolder, &actions_.open},
                                                                     {IconKind::disk, &actions_.save}};
  for (const auto& [kind, action] : tools) {
    QToolButton* tool = iconButton(kind, 20, this);
    // A callback that was not supplied leaves its button visible but disabled, and nothing is
    // connected to it. Settings and help below follow the same rule.
    tool->setEnabled(static_cast<bool>(*action));
    if (*action) connect(tool, &QToolButton::clicked, this, [fn = *action] { fn(); });
    fileTools_.push_back(tool);
    row->addWidget(tool);
  }
  // These names rely on the order of `tools` above, as do the labels in applyWidth_. Change the
  // three places together.
  fileTools_[0]->setObjectName(QStringLiteral("newTool"));
  fileTools_[1]->setObjectName(QStringLiteral("openTool"));
  fileTools_[2]->setObjectName(QStringLiteral("saveTool"));
  more_ = iconButton(IconKind::dots, 20, this);
  more_->setObjectName(QStringLiteral("fileMenuButton"));
  row->addWidget(more_);
  fileMenu_ = newMenu(this);
  fileMenu_->setObjectName(QStringLiteral("fileMenu"));
  connect(fileMenu_, &QMenu::aboutToShow, this, [this] { fillFileMenu_(); });
  connect(more_, &QToolButton::clicked, this, [this] { toggleMenu(fileMenu_, more_, 4); });
  row->addWidget(separator(this));

  solve_ = new QPushButton(this);
  solve_->setObjectName(QStringLiteral("solveButton"));
  solve_->setIcon(paintedIcon(IconKind::play, Qt::white, 18));
  solve_->setIconSize(QSize(18, 18));
  // Whether the button is enabled is decided in refresh(), as that depends on the state as well as
  // on the callback.
  if (actions_.solve) connect(solve_, &QPushButton::clicked, this, [this] { actions_.solve(); });
  row->addWidget(solve_);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  cancel_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; }").arg(css(colors::warning)));
  cancel_->setIconSize(QSize(16, 16));
  connect(cancel_, &QPushButton::clicked, this, [this] { state_.cancel(); });
  row->addWidget(cancel_);
  spinnerTimer_.setInterval(Spinner::kStepMs);
  connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
    // Steps of 30 degrees make a full turn in 12 ticks; after 330 the angle goes back to 0.
    spinnerAngle_ = (spinnerAngle_ + 30) % 360;
    cancel_->setIcon(QIcon(Spinner::frame(16, Qt::white, spinnerAngle_, devicePixelRatioF())));
  });

  auto* gap = new QWidget(this);  // 12 in all before the language
  gap->setFixedSize(8, 1);
  row->addWidget(gap);
  language_ = new QPushButton(this);
  language_->setObjectName(QStringLiteral("languageButton"));
  language_->setProperty("outlined", true);
  language_->setStyleSheet(QStringLiteral("QPushButton { min-height: 36px; padding: 0 10px; }"));
  language_->setIcon(paintedIcon(IconKind::globe, QColor::fromRgba(colors::text), 18));
  language_->setIconSize(QSize(18, 18));
  languageMenu_ = newMenu(this);
  languageMenu_->setObjectName(QStringLiteral("languageMenu"));
  connect(languageMenu_, &QMenu::aboutToShow, this, [this] { fillLanguageMenu_(); });
  connect(language_, &QPushButton::clicked, this, [this] { toggleMenu(languageMenu_, language_, 4); });
  row->addWidget(language_);
  settings_ = iconButton(IconKind::gear, 20, this);
  settings_->setObjectName(QStringLiteral("settingsButton"));
  settings_->setEnabled(static_cast<bool>(actions_.settings));
  if (actions_.settings) connect(settings_, &QToolButton::clicked, this, [this] { actions_.settings(); });
  row->addWidget(settings_);
  help_ = iconButton(IconKind::help, 20, this);
  help_->setObjectName(QStringLiteral("helpButton"));
  help_->setEnabled(static_cast<bool>(actions_.help));
  if (actions_.help) connect(help_, &QToolButton::clicked, this, [this] { actions_.help(); });
  row->addWidget(help_);
  // Needs the widgets created above, so it stays at the end of the constructor.
  refresh();
}

void Header::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The texts and styles depend on the width alone. A pure change of height, such as when the row
  // wraps, needs no new pass.
  if (event->size().width() != event->oldSize().width()) applyWidth_();
}

// Chooses between the wide and narrow forms of the file tools and the logo. refresh() calls it as
// well, because the labels and the file name also change with the language and the state.
void Header::applyWidth_() {
  const Strings& strings = state_.strings();
  wideTools_ = width() >= kWideToolsFrom;
  // One key for each entry of fileTools_, in the same order; a fourth tool would need a fourth
  // key, or the loop reads past the end.
  const char* labels[] = {"ui.new", "ui.open", "ui.save"};
  for (std::size_t i = 0; i < fileTools_.size(); ++i) {
    QToolButton* tool = fileTools_[i];
    const QString label = q(strings.call(labels[i]));
    tool->setText(label);
    tool->setToolButtonStyle(wideTools_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    tool->setIconSize(wideTools_ ? QSize(18, 18) : QSize(20, 20));
    // The tooltip stands in for the label when just the icon is shown; next to a visible label it
    // would repeat it.
    tool->setToolTip(wideTools_ ? QString() : label);
  }
  logo_->show(state_.fileName ? *state_.fileName : strings.call("ui.untitled"),
              strings.call(state_.unsaved ? "ui.modified" : "ui.saved.state"), width() < kFullLogoFrom);
}

// Brings the whole bar in line with the state. Solve and cancel take turns: cancel is visible
// exactly while solveStatus holds a value.
void Header::refresh() {
  const Strings& strings = state_.strings();
  applyWidth_();
  chooser_->refresh();
  more_->setToolTip(q(strings.call("ui.saveAs")));
  const bool solving = state_.solveStatus.has_value();
  solve_->setText(q(strings.call("ui.solve")));
  // Solving needs both a callback and a spec from the state; with either missing the button is
  // disabled.
  solve_->setEnabled(actions_.solve && state_.spec() != nullptr);
  solve_->setVisible(!solving);
  cancel_->setText(q(strings.call("ui.cancel")));
  cancel_->setToolTip(q(strings.call("ui.solvingCancel")));
  cancel_->setVisible(solving);
  // A running timer is left alone. Starting it again would begin its interval anew, and frequent
  // refreshes during a solve could then keep the spinner from moving.
  if (solving && !spinnerTimer_.isActive()) {
    // The first tick comes one interval after the start, so the current frame is set here to avoid
    // a button without an icon until then.
    cancel_->setIcon(QIcon(Spinner::frame(16, Qt::white, spinnerAngle_, devicePixelRatioF())));
    spinnerTimer_.start();
  } else if (!solving) {
    spinnerTimer_.stop();
  }
  language_->setText(q(strings.language()).toUpper());
  language_->setToolTip(q(strings.call("ui.language")));
  settings_->setToolTip(q(strings.call("ui.settings")));
  help_->setToolTip(q(strings.call("ui.help.menu")) + QStringLiteral(" (F1)"));
  // Texts and visibility have changed, so sizes remembered by the layout no longer hold.
  layout()->invalidate();
}

void Header::fillFileMenu_() {
  fileMenu_->clear();
  // The recent files submenu of the previous opening is a child of the menu that clear() leaves
  // behind.
  for (QMenu* old : fileMenu_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  const Strings& strings = state_.strings();
  // Adds one entry, disabled if its callback is empty. The helper itself captures by reference and
  // is used within this call, but the connected lambda holds its own copy of `fn`, because it runs
  // after this method has returned.
  auto add = [&](QMenu* menu, const std::string& key, const std::function<void()>& fn, const char* name) {
    QAction* action = menu->addAction(menuText(strings.call(key)));
    action->setObjectName(QLatin1String(name));
    action->setEnabled(static_cast<bool>(fn));
    if (fn) connect(action, &QAction::triggered, this, [fn] { fn(); });
    return action;
  };
  add(fileMenu_, "ui.saveAs", actions_.saveAs, "saveAs");

  QMenu* recent = newMenu(fileMenu_);
  recent->setObjectName(QStringLiteral("recentMenu"));
  recent->setTitle(menuText(strings.call("ui.recent")));
  const std::vector<std::string> paths = state_.recentFiles();
  for (const std::string& path : paths) {
    auto* action = new QWidgetAction(recent);
    // Both menus are closed by hand because a click on the row does not pass through QMenu's own
    // handling. Holding the plain pointer to `recent` works because the row lives inside that menu
    // and is deleted with it.
    auto openIt = [this, recent, path] {
      recent->close();
      fileMenu_->close();
      if (actions_.openRecent) actions_.openRecent(path);
    };
    auto* row = new MenuRow(openIt, recent);
    row->setProperty("path", q(path));
    row->setMaximumWidth(280);
    row->setToolTip(plainTooltip(q(path)));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(14, 4, 14, 4);
    column->setSpacing(0);
    const auto cut = path.find_last_of("/\\");
    auto* file = plainLabel(QString(), row);
    file->setObjectName(QStringLiteral("recentFile"));
    // 252 is the row's maximum of 280 less the margins of 14 on both sides. A path without a
    // separator is shown whole as the file name.
    setElided(file, q(cut == std::string::npos ? path : path.substr(cut + 1)), 252);
    auto* folder = plainLabel(q(shortFolderText(folderText(path))), row);
    folder->setObjectName(QStringLiteral("recentFolder"));
    folder->setFont(pixelFont(folder->font(), 12, QFont::Normal));
    folder->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors::muted)));
    column->addWidget(file);
    column->addWidget(folder);
    action->setDefaultWidget(row);
    connect(action, &QAction::triggered, this, openIt);
    recent->addAction(action);
  }
  // With no recent files the submenu is still added below, but it has no entries and no command to
  // clear them.
  if (!paths.empty()) {
    recent->addSeparator();
    QAction* clear = recent->addAction(menuText(strings.call("ui.recent.clear")));
    clear->setObjectName(QStringLiteral("clearRecent"));
    connect(clear, &QAction::triggered, this, [this] { state_.clearRecent(); });
  }
  fileMenu_->addMenu(recent);

  add(fileMenu_, "ui.import", actions_.importOld, "importOld");
  add(fileMenu_, "ui.example", actions_.openExample, "openExample");
  add(fileMenu_, "ui.generator.menu", actions_.generateProblem, "generateProblem");
  QAction* window = add(fileMenu_, "ui.newWindow", actions_.newWindow, "newWindow");
  // QMenu shows what follows the tab in its shortcut column. This is text alone and does not
  // register the key.
  window->setText(window->text() + QStringLiteral("\tCtrl+Shift+N"));
  QAction* exportSolution = add(fileMenu_, "ui.export.menu", actions_.exportSolution, "exportSolution");
  const std::optional<SolutionState> solution = state_.solution();
  // Replaces the flag set by `add`: besides the callback there must be a solution that has
  // results. The order of the tests matters, since an empty optional must not be dereferenced.
  exportSolution->setEnabled(actions_.exportSolution && solution && solution->results());
  fileMenu_->addSeparator();
  add(fileMenu_, "ui.about.menu", actions_.about, "about");
}

void Header::fillLanguageMenu_() {
  languageMenu_->clear();
  // The group is a child of the menu and not one of its actions, so clear() does not remove it.
  for (QActionGroup* old : languageMenu_->findChildren<QActionGroup*>()) delete old;
  // An action group is exclusive by default, which keeps a single language checked.
  auto* group = new QActionGroup(languageMenu_);
  for (const auto& [code, name] : kLanguages) {
    QAction* action = languageMenu_->addAction(QString::fromUtf8(name));
    action->setObjectName(QLatin1String(code));
    action->setCheckable(true);
    action->setChecked(state_.strings().language() == code);
    group->addAction(action);
    const std::string language = code;
    // triggered is sent when the user picks an entry, not by the setChecked call above, so filling
    // the menu does not itself switch the language.
    connect(action, &QAction::triggered, this, [this, language] { state_.setLanguage(language); });
  }
}

}  // namespace app
