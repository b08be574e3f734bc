/*
 * Builds the summary cards above a solution and works out how many fit side by side. summaryCards
 * first takes the result columns of the problem's module, with values from the results or their
 * "summary" object, then adds cards for unserved amounts and multiple receivers if an analysis is
 * given. Without results there are no cards at all. sameAs and columnValue keep a card from
 * repeating a value that another column already shows.
 */
#include "app/ui/solution_tab/solution_cards.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/model/solution_analysis.h"
#include "app/ui/solution_tab/solution_rows.h"

namespace app {

namespace {

JsonObject objectIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isObject() ? v->asObject() : JsonObject();
}

// The objective value lies at the top of the results, the other columns in the summary.
Json columnValue(const std::string& key, const JsonObject& results, const JsonObject& summary) {
  return key == "objVal" ? results.get("objVal") : summary.get(key);
}

// The unit picks the format; one that is unknown or absent gives a bare number.
std::string valueOf(AppState& state, const ResultColumn& column, double value) {
  const Strings& s = state.strings();
  const std::string unit = column.unit.value_or("");
  if (unit == "€") return money(state, value);
  if (unit == "@time") return state.clock().duration(value);
  if (unit == "@rate") return state.valuesAreTimes() ? money(state, value) : s.number(value, 2);
  if (unit == "EUR") return s.fixed(value, 2) + " €";
  if (unit == "×") return s.fixed(value, 2) + " ×";
  // Shares are stored as fractions: 0.18 reads "18 %".
  if (unit == "%") return s.number(value * 100, 0) + " %";
  return s.number(value, 2);
}

}  // namespace

// Two to five columns, however narrow or wide the space. The gaps lie between cards, so three
// columns lose two gaps before the rest is divided by three.
CardLayout cardLayout(int available) {
  const int columns = std::clamp(available / kCardStep, 2, 5);
  return {columns, static_cast<double>(available - kCardGap * (columns - 1)) / columns};
}

// The probe column exists only to reuse the comparison of ResultColumn::isSameAs.
bool sameAs(double value, const std::optional<std::string>& key, const JsonObject& results, const JsonObject& summary) {
  if (!key) return false;
  const ResultColumn probe{.sameAs = key};
  return probe.isSameAs(Json(value), columnValue(*key, results, summary));
}

// Needs a first role, and a second one unless the first is "candidate"; at() throws otherwise.
// summaryCards calls it with two or more roles.
std::string receivingSide(const SolutionAnalysis& analysis) {
  return analysis.roles.at(0) == "candidate" ? "location" : analysis.roles.at(1);
}

std::vector<SummaryCard> summaryCards(AppState& state, const std::optional<SolutionAnalysis>& analysis) {
  std::vector<SummaryCard> out;
  const auto shown = state.solution();
  const auto results = shown ? shown->results() : std::nullopt;
  if (!results) return out;
  const Strings& s = state.strings();
  const JsonObject summary = objectIn(*results, "summary");
  if (const ModuleSpec* spec = state.spec()) {
    const auto problem = state.problem();
    const JsonObject parameters =
        problem && problem->data().get("parameters").isObject() ? problem->parameters() : JsonObject();
    const std::string objectiveKey = spec->objective ? spec->objective(parameters) : std::string();
    const bool weighted = state.objectiveWeighted();
    for (const ResultColumn& column : spec->results) {
      const Json value = columnValue(column.key, *results, summary);
      if (!value.isNumber()) continue;
      const double v = value.asNumber();
      if (sameAs(v, column.sameAs, *results, summary)) continue;
      // Needs both a weighted objective and a column with a label for it. The value then loses its
      // unit and shows two fixed decimals.
      const bool useWeighted = weighted && column.weightedLabelKey;
      SummaryCard card{.key = column.key,
                       .label = s.call(useWeighted ? *column.weightedLabelKey : column.label()),
                       .value = useWeighted ? s.fixed(v, 2) : valueOf(state, column, v)};
      card.objective = column.key == objectiveKey;
      out.push_back(std::move(card));
    }
  }
  if (!analysis) return out;
  const auto& roles = analysis->roles;
  // Cards for missing amounts cover the first two roles at most.
  for (std::size_t i = 0; i < std::min<std::size_t>(2, roles.size()); ++i) {
    const std::string& role = roles[i];
    const auto uses = analysis->ofRole(role);
    // Candidates without any target have nothing to fall short of, so their card is left out.
    if (role == "candidate" && std::none_of(uses.begin(), uses.end(), [](const NodeUse* u) { return u->target; }))
      continue;
    const double missing = analysis->missing(role);
    // Amber when a receiver really lacks some of its amount: a solver's flows
    // may fall short of a demand by a rounding trace, which reads as 0 and is
    // no shortfall (the node uses count the receivers not fully served alike).
    const bool lacking = std::any_of(uses.begin(), uses.end(), [](const NodeUse* u) { return u->notFull(); });
    const std::string key = "ui.sol.missing." + role;
    // Only the second role can warn. The first may show a missing amount without the amber mark.
    out.push_back({.key = key, .label = s.call(key), .value = s.number(missing, 2), .warn = i == 1 && lacking});
  }
  if (roles.size() >= 2) {
    const std::string key = "ui.sol.multipleCount." + receivingSide(*analysis);
    out.push_back({.key = key, .label = s.call(key), .value = s.number(analysis->multipleReceivers(), 0)});
  }
  return out;
}

}  // namespace app
