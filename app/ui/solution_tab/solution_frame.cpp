/*
 * Turns the application state into plain texts and flags for the solution tab, without making
 * widgets. It fills the frame from the outside in and returns early twice: without a solution only
 * the absent line is set, and without results the status and warnings are kept but no detailed
 * view is chosen.
 */
#include "app/ui/solution_tab/solution_frame.h"

#include "app/app_state.h"
#include "app/model/core_texts.h"

namespace app {

SolutionFrame solutionFrame(AppState& state) {
  const Strings& s = state.strings();
  SolutionFrame f;
  const auto shown = state.solution();
  if (!shown) {
    f.absentWarn = state.solutionHidden();
    f.absent = s.call(f.absentWarn ? "ui.sol.hidden" : "ui.sol.none");
    return f;
  }
  f.shown = true;
  f.title = s.call("ui.tab.solution");
  f.wide = state.wideData();
  f.wideTooltip = s.call(state.splitRatio > 0.31 ? "ui.sol.wide" : "ui.sol.narrow");
  const std::string status = shown->status();
  f.status = s.call("ui.status." + status);
  f.statusOk = status == "solution";
  const Json message = shown->solution.get("message");
  if (!f.statusOk && message.isString() && !message.asString().empty()) f.message = coreMessage(s, message.asString());
  if (state.solutionIsStale()) f.stale = s.call("ui.sol.stale");
  f.warnings = coreWarnings(s, shown->solution);
  const auto results = shown->results();
  f.results = results.has_value();
  if (!results) return f;
  f.partChooser = !state.solutionParts().empty();
  const ModuleSpec* spec = state.spec();
  // The order decides: a route problem gets the route view whatever its results hold, and a
  // location problem whose results lack "nodes" falls through to the flow table.
  if (state.isRoute())
    f.detail = DetailView::route;
  else if (spec && spec->group == ModuleGroup::location && results->contains("nodes"))
    f.detail = DetailView::locations;
  else
    f.detail = DetailView::flow;
  return f;
}

}  // namespace app
