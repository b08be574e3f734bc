// The route view's tables over tsp, vrp and pdp results: one plain table or
// the overview and one table per tour, the timed columns, the rides, and the
// selection the rows show and set.
#include "app/ui/solution_tab/route_view.h"

#include <gtest/gtest.h>

#include "app/model/clock.h"
#include "app/ui/solution_tab/solution_tab_testing.h"

namespace app {
namespace {

using testing::Texts;
using testing::textsOf;

// Inside this namespace the fixture hides the struct app::RouteView, so the tests take the result
// of routeView with auto.
class RouteView : public testing::SolutionModelTest {};

// The untimed layout with no optional column: five cells a row.
TEST_F(RouteView, TspIsOnePlainTableWithRunningSumAndVia) {
  AppState& s = routes("Tour", testing::kTsp, R"(, "valueUnit": "km")");
  const auto view = routeView(s);
  EXPECT_FALSE(view.tours);
  EXPECT_FALSE(view.rides);
  const auto rows = textsOf(view.single);
  EXPECT_EQ(rows[0], (Texts{"Leg", "From", "To", "Leg value", "Cumulated"}));
  EXPECT_EQ(rows[1], (Texts{"1", "Depot", "Mitte", "2.5 km", "2.5 km"}));
  EXPECT_EQ(rows[3], (Texts{"3", "Pankow", "Depot", "3.5 km", "7.5 km"}));  // the sum of the three legs
  // Row 0 is the header, so row 2 is the second leg. The via text is the second text of its end
  // cell; a leg without one has an empty text there.
  EXPECT_EQ(view.single.row(2).cells[2].second, "via C3, Depot");
  EXPECT_EQ(view.single.row(1).cells[2].second, "");
  // Cells 0 to 2 hold text and are left-aligned, which follows from the 3 that legTable gives to
  // solutionRow; the numbers from cell 3 on are not.
  EXPECT_TRUE(view.single.row(1).leftAligned(2));
  EXPECT_FALSE(view.single.row(1).leftAligned(3));
}

// There are routes here, but the first has no "capacity", so the legs of both go into the single
// table.
TEST_F(RouteView, ToursWithoutCapacityStayOneTable) {
  AppState& s = routes("Tour", R"({"routes": [
      {"legs": [{"from": "D", "to": "C1", "value": 1}, {"from": "C1", "to": "D", "value": "?"}]},
      {"legs": [{"from": "D", "to": "C2", "value": 2}]}]})");
  const auto view = routeView(s);
  EXPECT_FALSE(view.tours);
  // The header and two legs; the value "?" is no number.
  ASSERT_EQ(view.single.size(), 3u);                   // the leg without a numeric value is left out
  // Cell 4 is the running sum: 1 from the first tour plus 2 from the second, with nothing added
  // for the skipped leg.
  EXPECT_EQ(view.single.row(2).texts()[4], "3.00 €");  // the sum runs over all tours of the one table
}

TEST_F(RouteView, OneCapacitatedTourHasOverviewWithoutTotalOrColour) {
  AppState& s = routes("Routes", testing::kVrpOne, R"(, "valueUnit": "km")");
  const auto view = routeView(s);
  ASSERT_TRUE(view.tours);
  const auto overview = textsOf(view.overview);
  ASSERT_EQ(overview.size(), 2u);  // no total row for one tour
  EXPECT_EQ(overview[0], (Texts{"Tour", "Stops", "Amount", "Utilisation", "Distance"}));
  EXPECT_EQ(overview[1], (Texts{"Tour 1 · v1", "2", "7", "18 %", "7.5 km"}));
  ASSERT_EQ(view.sections.size(), 1u);
  EXPECT_FALSE(view.sections[0].color);
  // Name, amount and distance; without numeric start and end times the title ends there.
  EXPECT_EQ(view.sections[0].title, "Tour 1 · v1 · Amount 7 · 7.5 km");
  // Amounts without loads: positive ones only, zero shows nothing.
  const auto legs = textsOf(view.sections[0].legs);
  EXPECT_EQ(legs[0], (Texts{"Leg", "From", "To", "Amount", "Leg value", "Cumulated"}));
  EXPECT_EQ(legs[1][3], "3");
  EXPECT_EQ(legs[3][3], "");
}

// The header, two tours and the total make four overview rows.
TEST_F(RouteView, TwoToursHaveColoursTotalsAndTheirOwnRunningSums) {
  AppState& s = routes("Routes", testing::kVrpTwo, R"(, "valueUnit": "km")");
  const auto view = routeView(s);
  ASSERT_EQ(view.sections.size(), 2u);
  // Colours are compared as opaque ARGB numbers.
  EXPECT_EQ(view.sections[0].color, 0xFF1D5FD1u);
  EXPECT_EQ(view.sections[1].color, 0xFFC2185Bu);
  const auto overview = textsOf(view.overview);
  ASSERT_EQ(overview.size(), 4u);
  EXPECT_EQ(overview[3], (Texts{"Total", "3", "80", "80 %", "12 km"}));
  // The total is made as a header row, like row 0.
  EXPECT_TRUE(view.overview.row(3).header);
  const auto second = textsOf(view.sections[1].legs);
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[1][0], "1");
  // Less than the 12 km of the total row, because the sum starts anew with this tour.
  EXPECT_EQ(second[3][5], "7 km");  // the second tour's legs only
  // The colours repeat: the ninth tour looks like the first.
  EXPECT_EQ(tourColor(8), tourColor(0));
}

TEST_F(RouteView, TimedPdpLegsAndRides) {
  AppState& s = routes("Pickups", testing::kPdp, R"(, "valueUnit": "km")");
  const auto view = routeView(s);
  ASSERT_TRUE(view.tours);
  const auto legs = textsOf(view.sections[0].legs);
  EXPECT_EQ(legs[0], (Texts{"Leg", "From", "To", "Departure", "Travel time", "Waiting", "Arrival", "Service", "Amount",
                            "Load", "Distance"}));
  // Arrival 480 with 15 waiting is ready at 08:15; 1500 is 01:00 of the next day.
  EXPECT_EQ(legs[1], (Texts{"1", "Depot", "Mill", "07:45", "0:15 h", "0:15 h", "08:15", "0:01 h", "+3", "3", "10 km"}));
  // Ready at 495 plus 1 minute of service gives the departure 496, 08:16. Travel of 1004 minutes
  // (16:44 h) leads to 1500. The load falls from 3 to 0.5 by the 2.5 delivered.
  EXPECT_EQ(legs[2], (Texts{"2", "Mill", "Bakery", "08:16", "16:44 h", "", "01:00 (+1)", "0:05 h", "\u22122.5", "0.5",
                            "12 km"}));
  EXPECT_EQ(legs[3][8], "");  // zero shows nothing, even with loads
  const auto overview = textsOf(view.overview);
  // The five plain columns and the two for time.
  EXPECT_EQ(overview[0].size(), 7u);
  // From 465 (07:45) to 1545 (01:45 of the next day) are 1080 minutes.
  EXPECT_EQ(overview[1][5], "18:00 h");
  EXPECT_EQ(overview[1][6], "07:45 \u2013 01:45 (+1)");
  EXPECT_EQ(view.sections[0].title, "Tour 1 · v1 · Amount 2 · 31 km · 07:45 \u2013 01:45 (+1)");

  ASSERT_TRUE(view.rides);
  const auto rides = textsOf(*view.rides);
  EXPECT_EQ(rides[0], (Texts{"Pickup", "Delivery", "Tour", "Amount", "Direct", "Ride", "Detour"}));
  // The detour is the ride over the direct time, 30 / 20.
  EXPECT_EQ(rides[1], (Texts{"Mill", "Bakery", "Tour 1 · v1", "2", "0:20 h", "0:30 h", "1.50 \u00D7"}));
  // A missing detour leaves its cell empty, while a missing direct or ride time counts as 0 and
  // reads "0:00 h".
  EXPECT_EQ(rides[2], (Texts{"Mill", "Bakery", "Tour 1 · v1", "1", "0:00 h", "0:00 h", ""}));
  EXPECT_EQ(rides[3], (Texts{"Mill", "Bakery", "", "0", "0:00 h", "0:00 h", ""}));  // no vehicle
}

TEST_F(RouteView, CellFunctions) {
  const Clock minutes("min");
  struct Case {
    Json value;
    std::string duration;
  };
  // 0.4 and 0.6 lie on either side of the half-minute limit; 0.6 then shows as one minute. A null
  // value gives an empty text, as 0 does.
  for (const Case& c : {Case{0.4, ""}, Case{0.6, "0:01 h"}, Case{0, ""}, Case{Json(), ""}, Case{90, "1:30 h"}})
    EXPECT_EQ(routeCells::duration(minutes, c.value), c.duration) << plainText(c.value);
  // A string is not parsed, even if it reads like a time.
  EXPECT_EQ(routeCells::time(minutes, Json("08:00")), "");
  // Without "waiting" the arrival stands as it is, but waiting alone gives no time.
  EXPECT_EQ(routeCells::ready(readJson(R"({"arrival": 480})").asObject()), 480);
  EXPECT_EQ(routeCells::ready(readJson(R"({"waiting": 5})").asObject()), std::nullopt);

  testing::LogicHarness h;
  // An empty document is enough, since amount() needs nothing but the strings.
  const Strings& s = h.open(testing::doc("[]")).strings();
  struct AmountCase {
    Json value;
    bool loads;
    std::string text;
  };
  // The same -2.5 is signed with loads and left out without them; zero and text that is no number
  // give nothing either way they are read here.
  for (const AmountCase& c : {AmountCase{3, true, "+3"}, AmountCase{-2.5, true, "\u22122.5"}, AmountCase{3, false, "3"},
                              AmountCase{-2.5, false, ""}, AmountCase{0, true, ""}, AmountCase{Json("x"), true, ""}})
    EXPECT_EQ(routeCells::amount(s, c.value, c.loads), c.text) << plainText(c.value) << " " << c.loads;
}

// The first solution has departures and a window at C1, so the column appears. The second has no
// departures, and the window alone must not bring it in.
TEST_F(RouteView, WindowsOnlyWhenTimedAndSomeEndHasOne) {
  AppState& s = open(testing::doc(R"([
      {"id": "D", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [420, 1080]},
      {"id": "C1", "coordinates": [52.6, 13.4], "roles": ["customer"], "demand": 1, "timeWindow": [480, 540]}])",
                                  R"(, "vehicles": [{"id": "v1", "capacity": 5, "depot": "D"}],
      "problems": [{"name": "R", "type": "vrp", "parameters": {"useTimeWindows": true}}])"),
                     std::string("R"));
  testing::storeSolution(s, R"({"routes": [{"capacity": 5, "legs": [
      {"from": "D", "to": "C1", "value": 4, "departure": 470, "arrival": 480},
      {"from": "C1", "to": "D", "value": 4, "departure": 490, "arrival": 500}]}]})");
  const auto view = routeView(s);
  const auto legs = textsOf(view.sections[0].legs);
  // Cell 7 follows the leg, its two ends and the four time columns.
  ASSERT_EQ(legs[0][7], "Time window");
  // The window belongs to the leg's end, C1: 480 to 540 minutes, not the 420 to 1080 of the depot
  // it starts from.
  EXPECT_EQ(legs[1][7], "08:00 – 09:00");
  testing::storeSolution(s, R"({"routes": [{"capacity": 5, "legs": [{"from": "D", "to": "C1", "value": 4}]}]})");
  // Called directly with one leg that also ends at C1, so only the missing "departure" can keep
  // the flag false.
  EXPECT_FALSE(routeFlags(s, {{0, readJson(R"({"from": "D", "to": "C1"})").asObject()}}).windowed);
}

TEST_F(RouteView, RowsSelectLegsAndToursAndRidesKeepTheirTour) {
  AppState& s = routes("Pickups", testing::kPdp);
  auto view = routeView(s);
  // Row 2 is the second leg, hence index 1 in the connection list.
  view.sections[0].legs.row(2).onTap();
  EXPECT_EQ(s.highlightedFlow, 1);
  // Whether a row is selected is fixed when the row is made, so the view is built again to see the
  // change.
  view = routeView(s);
  EXPECT_EQ(testing::selectedRows(view.sections[0].legs), std::vector<int>{2});
  view.sections[0].legs.row(2).onTap();  // a second tap clears it
  EXPECT_EQ(s.highlightedFlow, std::nullopt);

  s.highlightNode(std::string("Q1"));  // a leg that ends or starts there is selected
  EXPECT_EQ(testing::selectedRows(routeView(s).sections[0].legs), (std::vector<int>{2, 3}));

  view = routeView(s);
  // Overview row 1 is tour 0, as the header takes row 0.
  view.overview.row(1).onTap();
  EXPECT_EQ(s.highlightedRoute, 0);
  EXPECT_EQ(testing::selectedRows(routeView(s).overview), std::vector<int>{1});
  // The old view still works for taps: its handlers act on the live state, where the tour is now
  // highlighted, so this tap clears it.
  view.overview.row(1).onTap();
  EXPECT_EQ(s.highlightedRoute, std::nullopt);

  // Starts from a selected leg, to show that tapping a ride's tour drops it.
  s.selectFlow(0);
  view = routeView(s);
  view.rides->rows[1].onTap();
  EXPECT_EQ(s.highlightedRoute, 0);
  EXPECT_EQ(s.highlightedFlow, std::nullopt);  // the tour replaces the leg
  routeView(s).rides->rows[2].onTap();         // the same tour again: kept
  EXPECT_EQ(s.highlightedRoute, 0);
  routeView(s).rides->rows[3].onTap();  // no vehicle: nothing
  EXPECT_EQ(s.highlightedRoute, 0);
  // Tour 0 is still highlighted here, yet ride rows are not marked: ridesTable passes no selection
  // to them.
  EXPECT_TRUE(testing::selectedRows(*routeView(s).rides).empty());

  s.selectFlow(1);
  routeView(s).overview.row(0).onTap();  // the header clears every highlight
  EXPECT_EQ(s.highlightedFlow, std::nullopt);
}

}  // namespace
}  // namespace app
