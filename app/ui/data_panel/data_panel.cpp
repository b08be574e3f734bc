/*
 * Builds a bar of tabs above a stack of pages and keeps both in step with the shared AppState. A
 * click only writes the chosen tab to the state; the state's change signal then queues one
 * refresh, which relabels the bar, marks the chosen tab and brings its page to the front. When the
 * state holds a problem but no spec for it, a note takes the place of the pages. The tabs also
 * carry their own accessibility interface, so that assistive technology sees which one is
 * selected.
 */
#include "app/ui/data_panel/data_panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/data_panel/network_tab.h"
#include "app/ui/data_panel/nodes_tab.h"
#include "app/ui/data_panel/panel_widgets.h"
#include "app/ui/data_panel/parameters_tab.h"
#include "app/ui/dialogs/table_dialogs.h"
#include "app/ui/solution_tab/solution_tab.h"
#include "app/ui/theme.h"

namespace app {

namespace {

constexpr int kTabPadding = 14;  // on each side of a tab's label
// Indexed by the numeric value of DataTab, so the order here must follow that enum, and tabs_ may
// not hold more entries than this.
constexpr std::array<const char*, 4> kTabLabels{"ui.tab.parameters", "ui.tab.nodes", "ui.tab.network",
                                                "ui.tab.solution"};

// A tab of the bar, which tells assistive technology when it becomes or stops
// being the chosen tab.
class TabButton : public QPushButton {
 public:
  explicit TabButton(QWidget* parent) : QPushButton(parent) {
    // toggled fires for checking and unchecking alike, so a switch of tabs reports both the one
    // left and the one entered.
    connect(this, &QPushButton::toggled, this, [this] {
      if (!QAccessible::isActive()) return;
      QAccessible::State changed;
      // The event carries which state bits changed, not their new values; those are read back
      // through the interface's state().
      changed.selected = true;
      QAccessibleStateChangeEvent event(this, changed);
      QAccessible::updateAccessibility(&event);
    });
  }
};

// A tab for assistive technology: a button, selected when it is the chosen tab.
class TabAccessible : public QAccessibleWidget {
 public:
  explicit TabAccessible(TabButton* tab) : QAccessibleWidget(tab, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = tab()->isChecked();
    return state;
  }
  // Press is added by hand because the base is the plain widget interface, not Qt's own one for
  // buttons.
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      // click() takes the same path as the mouse, including the clicked handler that updates the
      // state.
      tab()->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  TabButton* tab() const { return static_cast<TabButton*>(widget()); }
};

QAccessibleInterface* tabAccessible(const QString&, QObject* object) {
  // TabButton has no Q_OBJECT, so the class name passed in cannot tell it from a QPushButton; the
  // cast can. Null leaves other objects to the remaining factories.
  auto* tab = dynamic_cast<TabButton*>(object);
  return tab ? new TabAccessible(tab) : nullptr;
}

// A tab: its label, semi-bold over an accent underline when chosen.
QPushButton* makeTab(QWidget* parent) {
  // The static initialiser installs the factory once, on the first tab made, however many panels
  // follow.
  static const bool accessible = (QAccessible::installFactory(&tabAccessible), true);
  (void)accessible;
  auto* b = new TabButton(parent);
  b->setObjectName(QStringLiteral("dataTab"));
  b->setCheckable(true);
  b->setFocusPolicy(Qt::TabFocus);
  b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                  " border-bottom: 2px solid transparent; border-radius: 0; min-height: 40px;"
                                  " padding: 0 %3px; }"
                                  "QPushButton:checked { color: %2; font-weight: 600; border-bottom-color: %2; }")
                       .arg(QColor::fromRgba(colors::secondary).name(), QColor::fromRgba(colors::accent).name())
                       .arg(kTabPadding));
  return b;
}

// The shared table dialogs for every action the owner leaves open.
TableActions withDialogs(TableActions t) {
  // The argument is a copy, so the owner's callbacks stay as given and only the empty ones are
  // filled in here.
  if (!t.copy) t.copy = [](QWidget* c, AppState& s, TableKind k) { copyText(c, s, copyTable(s, k)); };
  if (!t.paste) t.paste = [](QWidget* c, AppState& s, TableKind k) { (void)showPasteDialog(c, s, k); };
  if (!t.locateAll) t.locateAll = [](QWidget* c, AppState& s) { (void)locateAll(c, s); };
  return t;
}

}  // namespace

DataPanel::DataPanel(AppState& state, DataPanelCallbacks callbacks, QWidget* parent)
    : QWidget(parent), state_(state), callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("dataPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QScrollArea(this);
  bar->setObjectName(QStringLiteral("tabBar"));
  bar->setFrameShape(QFrame::NoFrame);
  bar->setWidgetResizable(true);
  bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* row = new QWidget(bar);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(8, 0, 8, 0);
  rowLayout->setSpacing(0);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i] = makeTab(row);
    rowLayout->addWidget(tabs_[i]);
    const auto tab = static_cast<DataTab>(i);
    connect(tabs_[i], &QPushButton::clicked, this, [this, tab] {
      // Qt has already toggled the checkable button when clicked arrives. Putting the check back
      // to match the state keeps a click on the chosen tab from unchecking it, and leaves
      // refresh() to move the mark.
      tabs_[static_cast<std::size_t>(tab)]->setChecked(state_.tab == tab);  // until the rebuild
      state_.setTab(tab);
    });
  }
  rowLayout->addStretch(1);
  bar->setWidget(row);
  bar->setFixedHeight(row->sizeHint().height() + 2);
  column->addWidget(bar);

  stack_ = new QStackedWidget(this);
  note_ = makeNote(stack_);
  parameters_ = new ParametersTab(state_, stack_);
  nodes_ = new NodesTab(state_, withDialogs(callbacks_.tables), stack_);
  network_ = new NetworkTab(state_, withDialogs(callbacks_.tables), stack_);
  // The owner may supply its own solution page; otherwise the standard one is built. Either way it
  // joins the same stack.
  solution_ = callbacks_.solutionTab ? callbacks_.solutionTab(state_, callbacks_, stack_)
                                     : new SolutionTab(state_, callbacks_.onSave, callbacks_.onExport, stack_);
  for (QWidget* w : {static_cast<QWidget*>(note_), static_cast<QWidget*>(parameters_), static_cast<QWidget*>(nodes_),
                     static_cast<QWidget*>(network_), solution_})
    stack_->addWidget(w);
  column->addWidget(stack_, 1);

  // A solve's progress changes nothing the panel shows.
  connect(&state_, &AppState::changed, this, [this] {
    if (!state_.progressOnly()) schedule_();
  });
  refresh();
}

QWidget* DataPanel::content() const { return stack_->currentWidget(); }

void DataPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  schedule_();
}

void DataPanel::schedule_() {
  // Several changes before control returns to the event loop, say three in one handler, lead to a
  // single refresh.
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the refresh, so that a change made during it can queue another one.
    pending_ = false;
    refresh();
  });
}

void DataPanel::refresh() {
  const Strings& s = state_.strings();
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const QString label = QString::fromStdString(s.call(kTabLabels[i]));
    tabs_[i]->setText(label);
    // The chosen tab's label is semi-bold, wider than the regular one the tab
    // measures itself by: room for the semi-bold label, so that it is never
    // cut and no tab changes its width when chosen.
    tabs_[i]->ensurePolished();
    QFont semiBold = tabs_[i]->font();
    semiBold.setWeight(QFont::DemiBold);
    // A label 60 pixels wide in semi-bold gets 60 + 2 * 14 + 2 = 90 pixels.
    tabs_[i]->setMinimumWidth(QFontMetrics(semiBold).horizontalAdvance(label) + 2 * kTabPadding + 2);
    // This emits toggled but not clicked, so marking the tab never writes back to the state.
    tabs_[i]->setChecked(static_cast<std::size_t>(state_.tab) == i);
    tabs_[i]->setAccessibleName(tabs_[i]->text());
  }
  const auto problem = state_.problem();
  // The bar is already up to date here, so tabs can still be chosen while the note shows; the
  // pages are left unrefreshed.
  if (problem && !state_.spec()) {
    JsonObject args;
    args.set("type", "module." + problem->type());
    note_->setText(QString::fromStdString(s.call("ui.notYet", args)));
    stack_->setCurrentWidget(note_);
    return;
  }
  switch (state_.tab) {
    case DataTab::parameters:
      parameters_->refresh();
      stack_->setCurrentWidget(parameters_);
      break;
    case DataTab::nodes:
      nodes_->refresh();
      stack_->setCurrentWidget(nodes_);
      break;
    case DataTab::network:
      network_->refresh();
      stack_->setCurrentWidget(network_);
      break;
    // No refresh is passed on to this page, so whichever widget fills it must follow the state by
    // itself.
    case DataTab::solution: stack_->setCurrentWidget(solution_); break;
  }
}

}  // namespace app
