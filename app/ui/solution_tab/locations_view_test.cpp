// The locations view over warehouse, covering and continuous results: both
// tables, the served column and its note, and the two actions with the note
// that counts what they changed.
#include "app/ui/solution_tab/locations_view.h"

#include <gtest/gtest.h>

#include "app/ui/solution_tab/solution_tab_testing.h"

namespace app {
namespace {

using testing::doc;
using testing::storeSolution;
using testing::Texts;
using testing::textsOf;

// W2, W3 and C2 have no names, so they appear by id. C4 would be an unserved customer if it were
// not inactive, which lets the tests tell the two reasons for its absence apart from C3, an active
// customer.
const char* kSites = R"([
    {"id": "W1", "name": "North", "coordinates": [0, 0], "roles": ["candidate"]},
    {"id": "W2", "coordinates": [0, 1], "roles": ["candidate"]},
    {"id": "W3", "coordinates": [0, 2], "roles": ["candidate"]},
    {"id": "C1", "name": "Mitte", "coordinates": [1, 0], "roles": ["customer"], "demand": 4},
    {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 1},
    {"id": "C3", "name": "Spandau", "coordinates": [1, 2], "roles": ["customer"], "demand": 2},
    {"id": "C4", "coordinates": [1, 3], "roles": ["customer"], "demand": 2, "active": false}])";
// One problem of each kind the tests open, chosen by its name. The text continues the JSON object
// after the node list, hence the leading comma.
const char* kProblems = R"(, "problems": [{"name": "W", "type": "wlp"}, {"name": "M", "type": "mcp"},
    {"name": "P", "type": "pmedian", "parameters": {"p": 1}}, {"name": "K", "type": "contpmedian", "parameters": {"p": 2}}])";

class Locations : public testing::SolutionModelTest {
 protected:
  // Every call opens the document anew, so nodes adopted or changed earlier in a test do not carry
  // over to the next call.
  AppState& sites(const char* problem, std::string_view results, std::string_view extra = "") {
    AppState& s = open(doc(kSites, kProblems), std::string(problem));
    storeSolution(s, results, extra);
    return s;
  }
};

TEST_F(Locations, WarehouseTablesServedColumnAndUnservedNote) {
  AppState& s = sites("W", fixtures::wlp, R"(, "valueUnit": "costs")");
  const LocationsView v = locationsView(s);
  const auto locations = textsOf(v.locations);
  EXPECT_EQ(locations[0],
            (Texts{"Location", "Status", "Customers", "Amount", "Capacity", "Utilisation", "Opening cost"}));
  // Open ones first (W3 has no flag and counts as open), then the closed W2.
  EXPECT_EQ(locations[1], (Texts{"North", "open", "3", "7", "10", "70 %", "5.00 €"}));
  // W3 has no capacity or opening cost, yet the columns exist because other locations have them,
  // so its cells are blank. ZZ in the next row names no node and is shown by its id.
  EXPECT_EQ(locations[2], (Texts{"W3", "open", "0", "0", "", "", ""}));
  EXPECT_EQ(locations[3], (Texts{"ZZ", "open", "0", "3", "", "", ""}));
  // A closed location leaves customers and amount blank but keeps its capacity, utilisation and
  // opening cost.
  EXPECT_EQ(locations[4], (Texts{"W2", "closed", "", "", "5", "0 %", "5.00 €"}));
  const auto assignments = textsOf(v.assignments);
  EXPECT_EQ(assignments[0], (Texts{"Location", "Customer", "Amount", "Cost rate", "Costs", "Served"}));
  EXPECT_EQ(assignments[1], (Texts{"North", "Mitte", "4", "1.50 €", "6.00 €", "yes"}));
  // The second assignment has no costs to show: the cell stays blank and is not worked out from
  // amount and rate.
  EXPECT_EQ(assignments[2], (Texts{"North", "C2", "1", "2.00 €", "", "yes"}));
  // C3 is served by no location; the inactive C4 is not listed.
  ASSERT_EQ(assignments.size(), 5u);
  // The row of an unserved customer follows the three assignments, so it is row 4 when the header
  // is counted as row 0.
  EXPECT_EQ(assignments[4], (Texts{"\u2013", "Spandau", "0", "", "", "no"}));
  EXPECT_EQ(v.uncovered, "Not served: Spandau");
  EXPECT_TRUE(v.toSuppliers);
  EXPECT_FALSE(v.adopt);
}

// All three active customers are assigned, so only the type mcp keeps the served column. One share
// is enough to bring the share column, and 0.5 reads 50 %. The unit km is no time unit, which
// gives the plain heading "Value".
TEST_F(Locations, CoveringWithAllServedKeepsTheServedColumn) {
  AppState& s = sites("M", R"({"nodes": {"W1": {"open": 1, "load": 7, "nrOfAssigned": 3}, "W2": {"open": 0}},
      "assignments": [{"from": "W1", "to": "C1", "flow": 4, "value": 1, "share": 1},
                      {"from": "W1", "to": "C2", "flow": 1, "value": 2, "share": 0.5},
                      {"from": "W1", "to": "C3", "flow": 2, "value": 3}]})",
                      R"(, "valueUnit": "km")");
  const LocationsView v = locationsView(s);
  const auto a = textsOf(v.assignments);
  EXPECT_EQ(a[0], (Texts{"Location", "Customer", "Amount", "Share", "Value", "Served"}));
  EXPECT_EQ(a[2], (Texts{"North", "C2", "1", "50 %", "2 km", "yes"}));
  EXPECT_EQ(a.size(), 4u);
  EXPECT_TRUE(v.uncovered.empty());
}

// The stored 96.5 differs from 4 x 12 x 2 = 96, so the check also proves that the costs are shown
// as stored and not worked out again. With the customer served and a type other than scp or mcp,
// there is no served column.
TEST_F(Locations, DemandWeightedPmedianRatesItsCostsWithoutUnit) {
  AppState& s = open(doc(R"([{"id": "W1", "coordinates": [0, 0], "roles": ["candidate"]},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4, "costFactor": 2}])",
                         R"(, "problems": [{"name": "P", "type": "pmedian", "parameters": {"p": 1}}])"),
                     std::string("P"));
  storeSolution(s, R"({"nodes": {"W1": {"open": 1}}, "assignments": [{"from": "W1", "to": "C1", "flow": 4,
      "value": 12, "costs": 96.5}]})",
                R"(, "valueUnit": "min")");
  const auto a = textsOf(locationsView(s).assignments);
  EXPECT_EQ(a[0], (Texts{"Location", "Customer", "Amount", "Travel time", "Rating"}));
  EXPECT_EQ(a[1], (Texts{"W1", "C1", "4", "0:12 h", "96.50"}));
}

// Found locations have ids that no node of the scenario has. They get a made-up name, the same in
// both tables, and their coordinates rounded to five decimals.
TEST_F(Locations, FoundLocationsShowCoordinatesAndAreAdoptedTwice) {
  AppState& s = sites("K", R"({"nodes": {"F1": {"coordinates": [52.123456, 13.5], "load": 4, "nrOfAssigned": 1},
      "F2": {"coordinates": [48.1, 11.6], "load": 2, "nrOfAssigned": 1}},
      "assignments": [{"from": "F1", "to": "C1", "flow": 4, "value": 3}, {"from": "F2", "to": "C2", "flow": 2, "value": 1}]})",
                      R"(, "valueUnit": "km")");
  LocationsView v = locationsView(s);
  const auto l = textsOf(v.locations);
  EXPECT_EQ(l[0].back(), "Coordinates");
  EXPECT_EQ(l[1], (Texts{"Location 1", "open", "1", "4", "52.12346 / 13.50000"}));
  EXPECT_EQ(textsOf(v.assignments)[1][0], "Location 1");
  ASSERT_TRUE(v.adopt);
  const std::size_t before = s.scenario().nodes().size();
  s.adoptFoundLocations();
  v = locationsView(s);
  EXPECT_TRUE(v.adopt);  // the found ids are still no nodes
  s.adoptFoundLocations();
  const auto nodes = s.scenario().nodes();
  // Each of the two adoptions adds two nodes. Positions before and before + 2 therefore both come
  // from F1: same name, but ids of their own.
  ASSERT_EQ(nodes.size(), before + 4);
  EXPECT_EQ(nodes[before].name(), "Location 1");
  EXPECT_NE(nodes[before].id(), nodes[before + 2].id());
  EXPECT_EQ(nodes[before + 2].name(), "Location 1");
}

// The note counts the locations that were really made suppliers: open ones
// that name a node or a found location, not every row that reads as open.
TEST_F(Locations, SupplierNoteCountsWhatChanged) {
  AppState& s = sites("W", fixtures::wlp);
  const LocationsView v = locationsView(s);
  ASSERT_TRUE(v.toSuppliers);
  EXPECT_EQ(makeSuppliers(s), "2 locations are suppliers now.");  // W1 and W3; ZZ is no node, W2 is closed
  const auto roles = s.scenario().node("W1")->roles();
  EXPECT_NE(std::find(roles.begin(), roles.end(), "supplier"), roles.end());
  // The supply becomes 7, the amount that the locations table shows for W1.
  EXPECT_EQ(s.scenario().node("W1")->operator[]("supply").asInt(), 7);
  EXPECT_EQ(s.scenario().node("W2")->roles(), std::vector<std::string>{"candidate"});

  AppState& k = sites("K", fixtures::contpmedian);
  const std::size_t before = k.scenario().nodes().size();
  EXPECT_EQ(makeSuppliers(k), "3 locations are suppliers now.");  // F1, F2 and the node C1; F3 is neither
  // Three locations were changed but only F1 and F2 are new nodes; C1 was in the scenario already
  // and just gains the role.
  EXPECT_EQ(k.scenario().nodes().size(), before + 2);
}

// Covers the three kinds of taps: a location highlights its node, an assignment highlights its
// connection, and an unserved customer is selected as a node.
TEST_F(Locations, RowsHighlightSelectAndKeepTheTab) {
  AppState& s = sites("W", fixtures::wlp);
  s.setTab(DataTab::solution);
  locationsView(s).locations.row(1).onTap();
  EXPECT_EQ(s.highlightedNode, "W1");
  LocationsView v = locationsView(s);
  EXPECT_EQ(testing::selectedRows(v.locations), std::vector<int>{1});
  EXPECT_EQ(testing::selectedRows(v.assignments), (std::vector<int>{1, 2, 3}));  // all from W1
  // The same row tapped again removes the highlight, which leaves a clean start for the connection
  // checks below.
  v.locations.row(1).onTap();
  EXPECT_EQ(s.highlightedNode, std::nullopt);
  locationsView(s).assignments.row(2).onTap();
  EXPECT_EQ(s.highlightedFlow, 1);
  locationsView(s).assignments.row(4).onTap();  // the unserved C3
  EXPECT_EQ(s.selectedNode, "C3");
  EXPECT_EQ(s.tab, DataTab::solution);
  // Highlighting a connection and selecting a node are separate marks: row 2 is still highlighted
  // after the tap on C3, so both rows count as selected.
  EXPECT_EQ(testing::selectedRows(locationsView(s).assignments), (std::vector<int>{2, 4}));
}

}  // namespace
}  // namespace app
