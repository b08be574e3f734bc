/*
 * Shows how much of its target or capacity each node in the solution uses, and lets the user
 * narrow the list by filter chips. The view first counts the uses for the chips, then settles
 * which filter is in force, and only then copies the uses that pass it. Rows are made from those
 * copies when the table asks for them, with names and selection read from the app state at that
 * moment, so the state must outlive the view. Chip counts and the filter test apply the same
 * conditions; changing one without the other would make a chip promise a wrong number of rows.
 */
#include "app/ui/solution_tab/node_uses.h"

#include <algorithm>
#include <memory>
#include <set>

#include "app/app_state.h"
#include "app/model/solution_analysis.h"
#include "app/ui/solution_tab/solution_cards.h"
#include "app/ui/theme.h"

namespace app {

namespace {

// Joined with a role this makes a chip key, such as "notFull:customer"; the filter test cuts it
// off again to get the role.
const std::string kNotFull = "notFull:";

// Transit nodes are measured by utilisation, held between 0 and 1, and others by their share of
// the target. Without such a figure the cell has neither text nor bar.
SolutionCell barCell(const Strings& s, const NodeUse& use) {
  std::optional<double> share =
      use.through ? (use.utilization ? std::optional<double>(std::clamp(*use.utilization, 0.0, 1.0)) : std::nullopt)
                  : use.share();
  if (!share) return {};
  // The warning has opposite meanings: a transit node warns when it is full, any other node when
  // it falls short.
  const bool warn = use.through ? use.full() : use.notFull();
  SolutionCell cell{.text = s.number(*share * 100, 0) + " %"};
  cell.bar = CellBar{*share, warn ? colors::warning : Ui::roleColors(use.role).fill.rgba()};
  if (warn) cell.color = colors::warning;
  if (use.through) {
    JsonObject args;
    args.set("capacity", s.number(use.capacity.value_or(0), 2));
    // The tooltip uses the utilisation before clamping, so a value of 1.2 shows 100 % in the cell
    // and 120 % here.
    cell.tooltip = s.call("ui.sol.utilization") + " " + s.number(use.utilization.value_or(0) * 100, 0) + " % " +
                   s.call("ui.sol.ofCapacity", args);
  }
  return cell;
}

}  // namespace

// An unknown key lets nothing pass. Transit nodes never count as not fully served, whatever role
// they have.
bool passesFilter(const NodeUse& use, const std::string& filter) {
  if (filter == "all") return true;
  if (filter == "multiple") return use.multipleReceiver();
  if (filter == "through") return use.through;
  if (filter == "full") return use.full();
  if (filter.starts_with(kNotFull)) return use.role == filter.substr(kNotFull.size()) && use.notFull() && !use.through;
  return false;
}

NodeUsesView nodeUsesView(AppState& state, const SolutionAnalysis& analysis, const std::string& filter) {
  const Strings& s = state.strings();
  NodeUsesView view;
  const auto chip = [&](std::string key, const std::string& label, int count) {
    view.chips.push_back({std::move(key), label + "  " + s.number(count, 0), count});
  };
  const auto& uses = analysis.uses;
  chip("all", s.call("ui.filter.all"), static_cast<int>(uses.size()));
  // At most the first two roles get such a chip, and they get it even with a count of 0.
  for (std::size_t i = 0; i < std::min<std::size_t>(2, analysis.roles.size()); ++i) {
    const std::string& role = analysis.roles[i];
    const auto ofRole = analysis.ofRole(role);
    const auto n =
        std::count_if(ofRole.begin(), ofRole.end(), [](const NodeUse* u) { return u->notFull() && !u->through; });
    chip(kNotFull + role, s.call("ui.sol.notFull." + role), static_cast<int>(n));
  }
  // Several partners only make sense with a second role to receive from the first. This chip also
  // stays at a count of 0, unlike the transit and full chips below.
  if (analysis.roles.size() >= 2)
    chip("multiple", s.call("ui.sol.multiple." + receivingSide(analysis)), analysis.multipleReceivers());
  const std::vector<const NodeUse*> through = analysis.through();
  if (!through.empty()) chip("through", s.call("role.transit.plural"), static_cast<int>(through.size()));
  const auto full = std::count_if(uses.begin(), uses.end(), [](const NodeUse& u) { return u.full(); });
  if (full > 0) chip("full", s.call("ui.sol.full"), static_cast<int>(full));
  // A filter kept from an earlier solution may have no chip now. Falling back to "all" avoids an
  // empty table with no chip marked.
  view.filter = std::any_of(view.chips.begin(), view.chips.end(), [&](const NodeUseChip& c) { return c.key == filter; })
                    ? filter
                    : "all";
  for (NodeUseChip& c : view.chips) c.selected = c.key == view.filter;

  const bool utilizations =
      std::any_of(through.begin(), through.end(), [](const NodeUse* u) { return u->utilization.has_value(); });
  SolutionRow header =
      solutionRow({s.call("ui.col.name"), s.call("ui.col.roles"), s.call("ui.sol.target"), s.call("ui.sol.actual"),
                   s.call(utilizations ? "ui.sol.shareOrUtilization" : "ui.sol.share"), s.call("ui.sol.partners")},
                  2, nullptr, true);
  // The column with the bar is left-aligned, in the header here and in each row below; both must
  // name the same cell.
  header.alsoLeft = {4};
  view.table.rows.push_back(std::move(header));
  view.table.shares = {3, 2, 2, 2, 3, 1};
  auto found = std::make_shared<std::set<std::string>>();
  for (const auto& [id, position] : state.foundLocations()) found->insert(id);
  // The rows are made when the table asks for them.
  auto passing = std::make_shared<std::vector<NodeUse>>();
  // The uses are copied because the callback may run when the analysis passed in is gone.
  for (const NodeUse& use : uses)
    if (passesFilter(use, view.filter)) passing->push_back(use);
  view.table.laterCount = static_cast<int>(passing->size());
  view.table.later = [&state, passing, found](int i) {
    const Strings& s = state.strings();
    const NodeUse& use = (*passing)[static_cast<std::size_t>(i)];
    const std::string id = use.node.id();
    const bool selected = state.selectedNode == id;
    SolutionRow row;
    row.leftCells = 2;
    row.alsoLeft = {4};
    row.selected = selected;
    row.cells.push_back({.text = use.node.name(), .bold = selected || state.highlightedNode == id});
    row.cells.push_back({.text = s.call("role." + use.role), .color = colors::secondary});
    row.cells.push_back({.text = use.target ? s.number(*use.target, 2) : std::string()});
    row.cells.push_back({.text = s.number(use.actual, 2)});
    row.cells.push_back(barCell(s, use));
    // One line per partner for the tooltip, such as "S2: 3" and "Mill: 2"; the cell itself shows
    // only their number.
    std::string partners;
    for (const auto& [partner, quantity] : use.partners)
      partners += (partners.empty() ? "" : "\n") + cells::nodeName(state, Json(partner)) + ": " + s.number(quantity, 2);
    row.cells.push_back({.text = s.number(static_cast<double>(use.partners.size()), 0),
                         .tooltip = partners,
                         .bold = use.multipleReceiver()});
    // A found location is not a node of the scenario, so there is nothing to select and a tap only
    // highlights it.
    const bool isNode = !found->contains(id);
    row.onTap = [&state, id, isNode] {
      if (isNode)
        state.selectNode(id, true);
      else
        state.highlightNode(id);
    };
    return row;
  };
  if (passing->empty()) view.emptyText = s.call("ui.sol.noNodes");
  return view;
}

}  // namespace app
