/*
 * Turns the solver state's connections into a table of flows, and its opened or closed nodes into
 * chips. The optional columns are chosen once from the whole list; the header and the row maker
 * use the same choice, so their cells line up. The header is built at once, the other rows on
 * request from a shared list, with the highlights read at that moment. The state is held by
 * reference and must outlive the table.
 */
#include "app/ui/solution_tab/flow_table.h"

#include <algorithm>
#include <memory>

#include "app/app_state.h"

namespace app {

namespace {

// One object with one of the keys is enough. An empty list gives false, so the optional columns
// are left out.
bool anyHas(const std::vector<JsonObject>& list, std::initializer_list<std::string_view> keys) {
  return std::any_of(list.begin(), list.end(), [&](const JsonObject& c) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return c.contains(k); });
  });
}

}  // namespace

SolutionTable flowTable(AppState& state) {
  const Strings& s = state.strings();
  // The row maker runs after this function has returned, so it shares ownership of the list.
  auto list = std::make_shared<const std::vector<JsonObject>>(state.connections());
  const bool parts = anyHas(*list, {"flows", "modes"});
  const bool rates = anyHas(*list, {"rate", "rates"});
  const bool utilization = anyHas(*list, {"utilization"});
  const ModuleSpec* spec = state.spec();

  SolutionTable table;
  std::vector<std::string> header{s.call("ui.sol.from"), s.call("ui.sol.to")};
  // Shares run parallel to the header: each column added below needs an entry in both. With parts
  // and rates they are 3, 3, 4, 0, 0, 0.
  table.shares = {3, 3};
  if (parts) {
    header.push_back(s.call(spec && spec->usesModes ? "ui.modes" : "ui.commodities"));
    table.shares.push_back(4);
  }
  header.push_back(s.call("result.flow"));
  table.shares.push_back(0);
  if (rates) {
    const auto [rateLabel, costLabel] = state.rateLabels();
    header.push_back(rateLabel);
    header.push_back(costLabel);
    table.shares.insert(table.shares.end(), {0, 0});
  }
  if (utilization) {
    header.push_back(s.call("ui.sol.utilization"));
    table.shares.push_back(0);
  }
  // The number of columns before the flow.
  const int left = parts ? 3 : 2;
  table.rows.push_back(solutionRow(
      header, left, [&state] { state.clearHighlights(); }, true));

  // The rows are made when the table asks for them.
  table.laterCount = static_cast<int>(list->size());
  table.later = [&state, list, parts, rates, utilization, left](int index) {
    const Strings& s = state.strings();
    const bool times = state.valuesAreTimes();
    const auto rateText = [&](double v) { return times ? state.valueText(v) : s.fixed(v, 2); };
    // The index is not checked: it must be from 0 to laterCount - 1.
    const JsonObject& c = (*list)[static_cast<std::size_t>(index)];
    const std::string from = cells::plain(c.get("from")), to = cells::plain(c.get("to"));
    std::vector<std::string> texts{cells::nodeName(state, c.get("from")), cells::nodeName(state, c.get("to"))};
    if (parts) texts.push_back(state.split(c));
    texts.push_back(cells::amount(s, c.get("flow")));
    if (rates) {
      const auto rate = cells::numberOf(c.get("rate"));
      texts.push_back(rate ? rateText(*rate) : state.rates(c));
      // Given costs come first, otherwise flow times rate: 12 at 2.5 gives 30. With neither, an
      // empty text keeps the later columns in place.
      if (const auto costs = cells::numberOf(c.get("costs")))
        texts.push_back(rateText(*costs));
      else if (rate)
        texts.push_back(rateText(cells::numberOf(c.get("flow")).value_or(0) * *rate));
      else
        texts.emplace_back();
    }
    if (utilization) texts.push_back(cells::percent(s, c.get("utilization")));
    // A highlighted node marks each flow that starts or ends there, so several rows can be
    // selected. The comparison uses the plain values, not the displayed names.
    const bool selected = state.highlightedFlow == index ||
                          (state.highlightedNode && (*state.highlightedNode == from || *state.highlightedNode == to));
    return solutionRow(
        std::move(texts), left, [&state, index] { state.selectFlow(index); }, false, selected);
  };
  return table;
}

std::vector<OpenChip> openChips(AppState& state) {
  std::vector<OpenChip> out;
  const ModuleSpec* spec = state.spec();
  // Location modules get no chips; without a spec the chips are still made.
  if (spec && spec->group == ModuleGroup::location) return out;
  const Strings& s = state.strings();
  for (const auto& [id, open] : state.openNodes())
    out.push_back(
        {cells::nodeName(state, Json(id)) + " · " + s.call(open ? "ui.sol.isOpen" : "ui.sol.isClosed"), open});
  return out;
}

}  // namespace app
