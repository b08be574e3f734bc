#pragma once
// The route view of a solution with tours: the legs with their times, amounts
// and values (one table, or one per capacitated tour), the tour overview with
// its total and the rides of pickup-and-delivery requests.
#include <QRgb>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/json_value.h"
#include "app/ui/solution_tab/solution_rows.h"

namespace app {

class Clock;

// The colour of the i-th tour, as the map draws it.
QRgb tourColor(std::size_t index);

// Which columns the leg tables have, decided once over all legs of a solution.
struct RouteFlags {
  bool timed = false;     // some leg has "departure"
  bool windowed = false;  // timed, and the end of some leg has a time window
  bool amounts = false;
  bool loads = false;
  bool waits = false;  // some leg waits more than half a minute
  bool arrivals = false;
  bool passes = false;
};
// A leg with its index in the connection list (the selection key).
using IndexedLeg = std::pair<int, JsonObject>;
RouteFlags routeFlags(AppState& state, const std::vector<IndexedLeg>& legs);

namespace routeCells {
// A clock time of a number; empty for anything else.
std::string time(const Clock& clock, const Json& value);
// A duration of a number above half a minute; empty for anything else.
std::string duration(const Clock& clock, const Json& value);
// Arrival plus waiting (absent waiting counts 0); none without an arrival.
std::optional<double> ready(const JsonObject& leg);
// The time window text of a node; empty for none or no such node.
std::string window(AppState& state, const Json& nodeId);
// A signed amount with loads ("+3", "−2.5"); without loads only positive ones.
std::string amount(const Strings& strings, const Json& value, bool loads);
}  // namespace routeCells

// A leg table of the given legs (a header and one row per leg with a numeric
// value), with the running sum of the values from this table's first row.
SolutionTable legTable(AppState& state, const std::vector<IndexedLeg>& legs, const RouteFlags& flags);
SolutionTable overviewTable(AppState& state, const JsonArray& tours);
SolutionTable ridesTable(AppState& state, const JsonArray& requests, const JsonArray& tours);

struct TourSection {
  std::string title;
  std::optional<QRgb> color;  // a bar in the tour's colour, when there are two tours or more
  SolutionTable legs;
};

struct RouteView {
  bool tours = false;    // capacitated tours: overview and one table per tour
  SolutionTable single;  // all legs, without tours
  SolutionTable overview;
  std::vector<TourSection> sections;
  std::optional<SolutionTable> rides;
};
RouteView routeView(AppState& state);

}  // namespace app
