/*
 * Builds the header, the node table and the form pane once; refresh() then brings them in line
 * with AppState. Clicks that change data go to AppState or to the TableActions callbacks, not
 * straight to the widgets. The order inside refresh() matters: the table step fills listed_, in
 * which the row of the selected node is then searched. menuKey_ and chips_ record what the menu
 * and the filter chips were built from, so that both keep their widgets while nothing about them
 * changes.
 */
#include "app/ui/data_panel/nodes_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/data_panel/node_form.h"
#include "app/ui/data_panel/node_table_model.h"
#include "app/ui/data_panel/panel_widgets.h"
#include "app/ui/row_table.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

// Where a new node goes when the scenario has none to take a position from.
constexpr double kDefaultLat = 52.52, kDefaultLon = 13.4;

// Puts the widgets side by side and makes the row their parent, so callers may create them without
// one. The number is the stretch: 0 adds no claim to spare width, 1 takes it.
QWidget* rowOf(QWidget* parent, std::initializer_list<std::pair<QWidget*, int>> items) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (const auto& [w, stretch] : items) {
    w->setParent(row);
    layout->addWidget(w, stretch);
  }
  return row;
}

}  // namespace

// Sets up widgets and connections only. Title, count, tooltips, menu entries, chips and rows come
// from refresh(), which has to run before the tab shows anything of the state.
NodesTab::NodesTab(AppState& state, TableActions tables, QWidget* parent)
    : QWidget(parent), state_(state), tables_(std::move(tables)) {
  setObjectName(QStringLiteral("nodesTab"));
  header_ = new QWidget(this);
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(16, 12, 16, 8);
  headerColumn->setSpacing(8);
  title_ = new QLabel;
  styleText(title_, colors::text, 16, true);
  count_ = new WrapLabel;
  count_->setObjectName(QStringLiteral("nodeCount"));
  styleText(count_, colors::muted, 13);
  add_ = makeOutlinedButton(QStringLiteral("+"), QString(), nullptr);
  add_->setObjectName(QStringLiteral("addNode"));
  delete_ = makeIconButton(IconKind::bin, QString(), nullptr);
  delete_->setObjectName(QStringLiteral("deleteNode"));
  // The title with the count line beside it, or below it when the two do not
  // fit; the buttons keep their room at the right.
  auto* titles = new QWidget;
  auto* titleFlow = new FlowLayout(titles, 8, true);
  titleFlow->addWidget(title_);
  titleFlow->addWidget(count_);
  headerColumn->addWidget(rowOf(header_, {{titles, 1}, {add_, 0}, {delete_, 0}}));
  filters_ = new QWidget;
  filters_->setObjectName(QStringLiteral("nodeFilter"));
  new FlowLayout(filters_, 6);
  menuButton_ = makeIconButton(QStringLiteral("▦"), QString(), nullptr);
  menuButton_->setObjectName(QStringLiteral("tableMenu"));
  headerColumn->addWidget(rowOf(header_, {{filters_, 1}, {menuButton_, 0}}));
  parts_ = new PartChooser(state_, header_);
  headerColumn->addWidget(parts_);
  menu_ = new QMenu(this);

  table_ = new RowTable(RowTable::Rows{}, RowTable::Look::blue(), RowTable::Height::rows);
  table_->setObjectName(QStringLiteral("nodeTable"));
  list_ = new Section(table_, 0);
  // The table takes the height of its rows: a short list stands at the top of
  // its card, not in the middle of the pane.
  list_->layout()->setAlignment(table_, Qt::AlignTop);

  // refresh() hands over the same three ratio callbacks with each new set of values, so a change
  // to one of them belongs in both places.
  layout_ = new ListAndMask(ListAndMask::Values{
                                .header = header_,
                                .list = list_,
                                .onRatioChanged = [this](double r) { state_.setListRatio(r); },
                                .onRatioChangeEnd = [this](double r) { state_.setListRatio(r, true); },
                                .onRatioReset = [this] { state_.setListRatio(0.5, true); },
                            },
                            this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(layout_);

  connect(add_, &QPushButton::clicked, this, &NodesTab::addNode_);
  connect(delete_, &QPushButton::clicked, this, &NodesTab::deleteNode);
  // popup() returns at once, unlike exec(); the chosen entry reports later through its own
  // triggered signal. The point is the lower left corner of the button in screen coordinates.
  connect(menuButton_, &QPushButton::clicked, this, [this] {
    if (menu_->isVisible()) {
      menu_->hide();
      return;
    }
    menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
  });
}

// The position comes from the selected node, else from the scenario's first node, else from the
// default. The new node thus starts exactly on top of an existing one, and the tool switched on at
// the end lets the user carry it away.
void NodesTab::addNode_() {
  GeoPoint at{kDefaultLat, kDefaultLon};
  if (const auto n = state_.node()) {
    at = n->position();
  } else {
    const auto nodes = state_.scenario().nodes();
    if (!nodes.empty()) at = nodes.front().position();
  }
  state_.addNode(at);
  state_.setPlacing(true);
}

void NodesTab::deleteNode() {
  const auto node = state_.node();
  if (!node) return;
  const auto usages = state_.scenario().usages(node->id());
  if (usages.empty()) {
    state_.deleteNode();
    return;
  }
  const Strings& s = state_.strings();
  std::vector<std::string> lines;
  for (const Usage& u : usages) lines.push_back(s.call(u.key, u.args));
  JsonObject args;
  args.set("node", node->name());
  // The id is copied because the answer arrives after this method has returned, when the selection
  // may have changed.
  const std::string id = node->id();
  QPointer<NodesTab> guard(this);
  askConfirm(this, s, s.call("ui.node.deleteUsed", args), lines, s.call("ui.node.deleteRefs"), s.call("ui.node.delete"),
             [guard, id](bool yes) {
               // guard turns null when the tab is destroyed, so it is tested before state_ is
               // reached through it. AppState::deleteNode() takes no id: if the question was about
               // N1 and N2 is selected by now, the yes is dropped rather than applied to N2.
               if (!yes || !guard || guard->state_.selectedNode != id) return;
               guard->state_.deleteNode();
             });
}

void NodesTab::refreshHeader_() {
  const Strings& s = state_.strings();
  title_->setText(q(s.call("ui.tab.nodes")));
  // Counts all nodes whatever the filter, so the count line and the menu do not depend on the
  // chosen chip.
  const std::size_t nodes = state_.countOf(std::nullopt);
  JsonObject args;
  args.set("n", static_cast<std::int64_t>(nodes));
  count_->setText(q(s.call("ui.nodes.count", args) + " · " + s.call("ui.nodes.hint")));
  add_->setText(QStringLiteral("+  ") + q(s.call("ui.node.add")));
  add_->setAccessibleName(q(s.call("ui.node.add")));
  delete_->setToolTip(q(s.call("ui.node.delete")));
  delete_->setAccessibleName(delete_->toolTip());
  delete_->setEnabled(state_.node().has_value());
  menuButton_->setToolTip(q(s.call("ui.table.menu")));
  menuButton_->setAccessibleName(menuButton_->toolTip());

  // The menu is made again only when its texts or switches change.
  const bool any = nodes > 0;
  // For example "de|1" for German with nodes. The key is never empty while menuKey_ starts empty,
  // so the first refresh fills the menu. Anything else that comes to affect the entries has to go
  // into this key, or the menu keeps its old state.
  const QString menuKey = q(s.language()) + (any ? QStringLiteral("|1") : QStringLiteral("|0"));
  if (menuKey != menuKey_) {
    menuKey_ = menuKey;
    refreshMenu_(any);
  }

  const ModuleSpec* m = state_.spec();
  const bool parts = m && m->usesCommodities && !state_.solutionParts().empty();
  parts_->setVisible(parts);
  // A hidden chooser is not refreshed; it catches up here once it is shown again.
  if (parts) parts_->refresh();
  refreshFilters_();
}

void NodesTab::refreshMenu_(bool any) {
  const Strings& s = state_.strings();
  // clear() deletes the actions the menu owns, and their connections with them, so pointers to
  // entries do not outlive a rebuild.
  menu_->clear();
  QAction* copy = menu_->addAction(q(s.call("ui.copy.nodes")));
  copy->setObjectName(QStringLiteral("copyNodes"));
  // An entry whose callback is empty stays disabled. A disabled QAction emits no triggered signal,
  // so the lambda below does not call an empty function.
  copy->setEnabled(any && tables_.copy);
  connect(copy, &QAction::triggered, this, [this] { tables_.copy(this, state_, TableKind::nodes); });
  QAction* paste = menu_->addAction(q(s.call("ui.import.nodes")));
  paste->setObjectName(QStringLiteral("importNodes"));
  paste->setEnabled(static_cast<bool>(tables_.paste));
  connect(paste, &QAction::triggered, this, [this] { tables_.paste(this, state_, TableKind::nodes); });
  QAction* locate = menu_->addAction(q(s.call("ui.geo.allTitle") + " …"));
  locate->setObjectName(QStringLiteral("locateAll"));
  locate->setEnabled(any && tables_.locateAll);
  connect(locate, &QAction::triggered, this, [this] { tables_.locateAll(this, state_); });
}

void NodesTab::refreshFilters_() {
  const Strings& s = state_.strings();
  struct Filter {
    // None stands for all nodes, the empty text for the others, "@transit" for transit nodes, and
    // anything else is a role. None and the empty text must not be mixed up.
    std::optional<std::string> value;
    std::string label;
  };
  std::vector<Filter> filters{{std::nullopt, s.call("ui.filter.all")}};
  const bool withProblem = state_.problem().has_value();
  const auto roles = withProblem ? state_.problemRoles() : std::vector<std::string>();
  for (const std::string& r : roles) filters.push_back({r, s.call("role." + r + ".plural")});
  const std::size_t transit = state_.countOf(std::string("@transit"));
  if (transit > 0) filters.push_back({std::string("@transit"), s.call("role.transit.plural")});
  // Without role chips there is nothing to be "other" than, so that chip is left out.
  const std::size_t others = roles.empty() ? 0 : state_.countOf(std::string(""));
  if (others > 0) filters.push_back({std::string(""), s.call("ui.filter.others")});
  std::vector<std::pair<std::optional<std::string>, QString>> chips;
  for (const Filter& f : filters) {
    const std::size_t count = !f.value                 ? state_.countOf(std::nullopt)
                              : *f.value == "@transit" ? transit
                              : f.value->empty()       ? others
                                                       : state_.countOf(f.value);
    // The count is part of the compared text: when a role goes from 2 nodes to 3, its text differs
    // and all chips are made again. A change of language does the same.
    chips.emplace_back(f.value, q(f.label + "  " + std::to_string(count)));
  }
  // The chips are made again only when one of them changes; else only the
  // chosen one follows the state.
  if (chips != chips_) {
    chips_ = chips;
    auto* flow = filters_->layout();
    emptyLayout(flow);
    // The old chips are still children of filters_ after the layout is emptied. They are hidden at
    // once but deleted later, because this can run inside the clicked signal of one of them, and a
    // sender must outlive its signal.
    for (QPushButton* old : filters_->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      old->hide();
      old->deleteLater();
    }
    for (const auto& [value, text] : chips) {
      auto* chip = new QPushButton(filters_);
      chip->setProperty("chip", true);
      chip->setCheckable(true);
      // The chip for all nodes is named "filter:*" and the one for the others "filter:", so the
      // two stay distinct.
      chip->setObjectName(q("filter:" + value.value_or("*")));
      chip->setText(text);
      connect(chip, &QPushButton::clicked, this, [this, value] { state_.setNodeFilter(value); });
      flow->addWidget(chip);
    }
  }
  // Layout items and chips_ share one order, so the index pairs them. Qt unchecks a checkable
  // button when it is clicked again; this loop restores the mark from the state, so the chosen
  // chip stays checked.
  for (std::size_t i = 0; i < chips_.size(); ++i)
    if (QLayoutItem* item = filters_->layout()->itemAt(static_cast<int>(i)))
      if (auto* chip = qobject_cast<QPushButton*>(item->widget()))
        chip->setChecked(state_.nodeFilter == chips_[i].first);
}

void NodesTab::refreshTable_() {
  // The rows and taps below refer to nodes by their index in this list, so it may only change
  // together with a new setRows.
  listed_ = state_.nodesOf(state_.nodeFilter);
  const auto columns = nodeColumns(state_);
  std::vector<RowTable::Column> headings;
  for (const TableHeading& h : nodeHeadings(state_, columns)) headings.push_back({q(h.text), h.flex, h.right});
  // The coordinates column. nodeHeadings gives at least a name and coordinates, so the subtraction
  // cannot wrap; with name, demand and coordinates it is 2.
  const std::size_t last = headings.size() - 1;
  table_->setRows(RowTable::Rows{
      .columns = headings,
      .count = static_cast<int>(listed_.size()),
      .row =
          [this, columns, last](int i) {
            // Called by the table for single rows after this method has returned, hence the copies
            // of columns and last. An index outside the list gives a row without cells.
            RowTable::Row row;
            if (i < 0 || static_cast<std::size_t>(i) >= listed_.size()) return row;
            const Node& n = listed_[static_cast<std::size_t>(i)];
            const auto texts = nodeCells(state_, n, columns);
            for (std::size_t c = 0; c < texts.size(); ++c) {
              RowTable::Cell cell{.text = q(texts[c])};
              // Only the name turns grey for a node that is not relevant; the coordinates are grey
              // in each row.
              if (c == 0 && !state_.isRelevant(n)) cell.color = QColor::fromRgba(colors::muted);
              if (c == last) cell.color = QColor::fromRgba(colors::muted);
              row.cells.push_back(cell);
            }
            row.selected = state_.selectedNode == n.id();
            return row;
          },
      .onTap =
          [this](int i) {
            if (i >= 0 && static_cast<std::size_t>(i) < listed_.size())
              state_.selectNode(listed_[static_cast<std::size_t>(i)].id(), true);
          },
  });
}

void NodesTab::refresh() {
  refreshHeader_();
  refreshTable_();
  const Strings& s = state_.strings();
  const auto node = state_.node();
  // The form is keyed by the identity of the node's data, not by its id, so renaming N1 to N7
  // keeps the form and the texts typed in it. Without a node the note takes its place.
  QWidget* mask = mask_.update(
      node ? std::optional(node->data().identity()) : std::nullopt, s, [this] { return new NodeForm(state_); },
      QStringLiteral("noNode"), "ui.node.none");
  // The cast gives null for the note. A kept form needs this call as much as a new one to show the
  // current values.
  if (auto* form = qobject_cast<NodeForm*>(mask)) form->refresh();
  // Stays empty when the filter hides the selected node, although the selection below still
  // carries its id.
  std::optional<int> row;
  for (std::size_t i = 0; i < listed_.size(); ++i)
    if (state_.selectedNode == listed_[i].id()) row = static_cast<int>(i);
  layout_->setValues(ListAndMask::Values{
      .header = header_,
      .list = list_,
      .mask = mask,
      .selection = state_.selectedNode ? QVariant(q(*state_.selectedNode)) : QVariant(),
      .selectedRow = row,
      .ratio = state_.listRatio,
      .onRatioChanged = [this](double r) { state_.setListRatio(r); },
      .onRatioChangeEnd = [this](double r) { state_.setListRatio(r, true); },
      .onRatioReset = [this] { state_.setListRatio(0.5, true); },
      .splitLabel = q(s.call("ui.split.list")),
  });
}

}  // namespace app
