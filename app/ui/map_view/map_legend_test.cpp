/*
 * Checks legendEntries against small documents opened through the logic harness, without creating
 * the widget. Expected labels are looked up by key with the harness's text function, so the tests
 * do not depend on the wording. The first test fixes the exact list for each problem type, the
 * second covers tours, repeated legs and the solution switch, and the third covers the rows tied
 * to road geometry.
 */
#include "app/ui/map_view/map_legend.h"

#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_testing.h"
#include "app/ui/theme.h"

namespace app::map {
namespace {

using app::testing::doc;
using Kind = LegendEntry::Kind;

// S is both supplier and depot, T has no role and so can only appear as a network node, and W is a
// candidate. The expected lists below rely on these combinations.
const char* kNodes = R"([
    {"id": "S", "coordinates": [0, 0], "roles": ["supplier", "depot"], "supply": 5},
    {"id": "T", "coordinates": [0, 1]},
    {"id": "C", "coordinates": [0, 2], "roles": ["customer"], "demand": 5},
    {"id": "W", "coordinates": [0, 3], "roles": ["candidate"], "capacity": 5}])";

class Legend : public ::testing::Test, public app::testing::LogicHarness {
 protected:
  // The cover switch is on but the circle list is empty, so a cover row can never appear in these
  // labels.
  std::vector<std::string> labels(AppState& s, bool showSolution = true) {
    std::vector<std::string> out;
    for (const LegendEntry& e : legendEntries(s, showSolution, true, {})) out.push_back(e.label);
    return out;
  }
  std::vector<std::string> t(std::initializer_list<const char*> keys) {
    std::vector<std::string> out;
    for (const char* k : keys) out.push_back(text(k));
    return out;
  }
};

TEST_F(Legend, RoleEntriesOfEachKindOfProblem) {
  struct Case {
    const char* problem;
    std::vector<const char*> keys;
  };
  // Ends inside the open "type" string: each use appends the type's name and closes the JSON.
  const std::string net = R"(, "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"}]}},
      "problems": [{"name": "P", "type": ")";
  // S shows only as a depot in vrp, and W only as a candidate in wlp, so the lists also check that
  // unused roles are left out.
  const std::vector<Case> cases{
      {"tsp", {"ui.tsp.start", "ui.tsp.stops", "ui.edges.beeline"}},
      {"shortestpath", {"ui.tsp.start", "ui.tsp.end", "ui.legend.networkNodes", "ui.edges.beeline"}},
      {"cpp", {"ui.tsp.start", "ui.legend.networkNodes", "ui.edges.beeline"}},
      {"vrp", {"role.depot.plural", "role.customer.plural", "ui.edges.beeline"}},
      {"wlp", {"role.candidate.plural", "role.customer.plural", "ui.edges.beeline"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    AppState& s = open(doc(kNodes, net + c.problem + R"(", "network": "net"}])"), std::string("P"));
    std::vector<std::string> expected;
    for (const char* k : c.keys) expected.push_back(text(k));
    // Comparing whole vectors checks the order and the absence of extra rows as well as the
    // labels.
    EXPECT_EQ(labels(s), expected);
  }
  AppState& s = open(doc(kNodes, net + R"(vrp"}])"), std::string("P"));
  const auto entries = legendEntries(s, true, true, {});
  EXPECT_EQ(entries[0].mark, Mark::source);  // a depot: the supplier's square and colours
  EXPECT_EQ(entries[0].fill, Ui::roleColors("supplier").fill.rgba());
  AppState& w = open(doc(kNodes, net + R"(wlp"}])"), std::string("P"));
  EXPECT_FALSE(legendEntries(w, true, true, {})[0].filled);  // candidates hollow
}

TEST_F(Legend, ToursRepeatedPassesAndTheSolutionSwitch) {
  AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "V", "type": "vrp"}])"), std::string("V"));
  std::string tours = R"({"routes": [)";
  // Nine tours are enough to see a colour come round again: index 8 must match index 0.
  for (int i = 0; i < 9; ++i) tours += std::string(i ? "," : "") + R"({"legs": [{"from": "S", "to": "C"}]})";
  // The edge used twice is what brings in the repeated-leg row.
  storeSolution(s, tours + R"(], "edges": [{"from": "S", "to": "C", "usages": 2}]})");
  const auto entries = legendEntries(s, true, true, {});
  std::vector<QRgb> colours;
  for (const LegendEntry& e : entries)
    if (e.kind == Kind::tour) colours.push_back(e.color);
  ASSERT_EQ(colours.size(), 9u);
  EXPECT_EQ(colours[8], colours[0]);
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](auto& e) { return e.kind == Kind::repeated; }));
  // The same stored solution, with the switch off, must leave only the rows of the problem.
  EXPECT_EQ(labels(s, false), t({"role.depot.plural", "role.customer.plural", "ui.edges.beeline"}));

  // One route, and no edge used twice, falls below the two names needed for tour rows.
  storeSolution(s, R"({"routes": [{"legs": [{"from": "S", "to": "C"}]}]})");
  const auto one = legendEntries(s, true, true, {});
  EXPECT_FALSE(std::any_of(one.begin(), one.end(), [](auto& e) { return e.kind == Kind::tour; }));
}

TEST_F(Legend, RoadsLoadingMissingAndCoverAlongRoads) {
  std::string roads = doc(kNodes, R"(, "problems": [{"name": "V", "type": "vrp"}])");
  // The 7 is the length of "beeline". If the document lacked that word, replace would throw
  // instead of quietly testing the wrong mode.
  roads.replace(roads.find("beeline"), 7, "osm");
  AppState& s = open(roads, std::string("V"));
  EXPECT_EQ(labels(s), t({"role.depot.plural", "role.customer.plural", "ui.edges.osm"}));
  // A default circle will do, since legendEntries looks only at whether the list is empty.
  std::vector<CoverCircle> circles(1);
  const auto withCover = legendEntries(s, true, true, circles);
  EXPECT_EQ(withCover.back().kind, Kind::coverRoads);
  EXPECT_EQ(legendEntries(s, true, false, circles).back().kind, Kind::edges);
  s.routeFailures["k"] = 4;  // given up after repeated failures
  // Confirms that the failure count set by hand is seen as missing before the legend is judged by
  // it.
  ASSERT_EQ(s.routesMissing(), 1);
  const auto entries = legendEntries(s, true, true, {});
  EXPECT_EQ(entries.back().kind, Kind::missing);
  JsonObject args;
  args.set("n", 1);
  EXPECT_EQ(entries.back().label, text("ui.routes.missing", args) + " · " + text("ui.routes.retry"));
}

}  // namespace
}  // namespace app::map
