// The flow table over transport, network-flow and multi-commodity results, and
// the chips of opened and closed nodes.
#include "app/ui/solution_tab/flow_table.h"

#include <gtest/gtest.h>

#include "app/ui/solution_tab/solution_tab_testing.h"

namespace app {
namespace {

using testing::doc;
using testing::storeSolution;
using testing::Texts;
using testing::textsOf;

// T has no name, so the tables below show its id, while S and C appear as Mill and Bakery. T has
// no role either: it only passes on what S sends to C.
const char* kFlowNodes = R"([
    {"id": "S", "name": "Mill", "coordinates": [0, 0], "roles": ["supplier"], "supply": 5},
    {"id": "T", "coordinates": [0, 1]},
    {"id": "C", "name": "Bakery", "coordinates": [1, 0], "roles": ["customer"], "demand": 5}])";
// The text starts with a comma because it continues the JSON object after the node list. c2 and
// rail have no names, which covers the fall-back to the id. The edges over A and B belong to no
// listed node, so their rows show the bare ids.
const char* kFlowRest = R"(, "commodities": [{"id": "c1", "name": "Wheat"}, {"id": "c2"}],
    "modes": [{"id": "road", "name": "Road"}, {"id": "rail"}],
    "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"}, {"from": "S", "to": "C"},
                                   {"from": "A", "to": "B"}, {"from": "B", "to": "C"}]}},
    "problems": [{"name": "F", "type": "mincostflow", "network": "net"},
                 {"name": "K", "type": "multicommodity", "network": "net"},
                 {"name": "M", "type": "multimodal", "network": "net"}])";

class FlowTable : public testing::SolutionModelTest {
 protected:
  // Opens a fresh document for each call with the problem chosen by name, then stores the results
  // for it. The extra text is a further JSON member with its own leading comma, such as the value
  // unit.
  AppState& flows(const char* problem, const char* results, std::string_view extra = "") {
    AppState& s = open(doc(kFlowNodes, kFlowRest), std::string(problem));
    storeSolution(s, results, extra);
    return s;
  }
};

TEST_F(FlowTable, MinCostFlowHasNamesFlowRatesCostsAndNoPartColumn) {
  AppState& s = flows("F", fixtures::mincostflow);
  const SolutionTable t = flowTable(s);
  const auto rows = textsOf(t);
  EXPECT_EQ(rows[0], (Texts{"From", "To", "Flow", "Cost rate", "Costs"}));
  EXPECT_EQ(rows[1], (Texts{"Mill", "T", "5", "1.00", "5.00"}));  // costs: flow x rate
  EXPECT_EQ(rows[2], (Texts{"T", "Bakery", "5", "2.00", "10.00"}));
  // Only the two name columns get a width share here. They are also the two left-aligned cells, so
  // a new text column has to change both numbers.
  EXPECT_EQ(t.shares, (std::vector<int>{3, 3, 0, 0, 0}));
  EXPECT_EQ(t.row(1).leftCells, 2);
  EXPECT_TRUE(t.row(0).header);
}

// With all commodities shown, flow and costs are totals over the parts: 3 + 1 = 4, and 3 x 2.00 +
// 1 x 1.00 = 7.00. The second connection has no rate, so its costs stay blank instead of reading
// 0.
TEST_F(FlowTable, MultiCommodityShowsPartsRatesAndUtilisation) {
  AppState& s = flows("K", fixtures::multicommodity);
  const auto rows = textsOf(flowTable(s));
  EXPECT_EQ(rows[0], (Texts{"From", "To", "Commodities", "Flow", "Cost rate", "Costs", "Utilisation"}));
  EXPECT_EQ(rows[1], (Texts{"Mill", "T", "Wheat 3 · c2 1", "4", "Wheat 2.00 · c2 1.00", "7.00", "40 %"}));
  EXPECT_EQ(rows[2], (Texts{"T", "Bakery", "Wheat 3", "3", "", "", ""}));
  EXPECT_EQ(flowTable(s).row(1).leftCells, 3);
  EXPECT_EQ(flowTable(s).shares[2], 4);

  // One commodity: only its connections, with its own flow, rate and costs.
  s.setSolutionPart(std::string("c1"));
  // With one part chosen the parts column goes away and the figures are that part's own: 3 x 2.00
  // = 6.00, and 30 % instead of the 40 % of both together.
  const auto part = textsOf(flowTable(s));
  ASSERT_EQ(part.size(), 3u);  // the trace over S -> C is left out
  EXPECT_EQ(part[0], (Texts{"From", "To", "Flow", "Cost rate", "Costs", "Utilisation"}));
  EXPECT_EQ(part[1], (Texts{"Mill", "T", "3", "2.00", "6.00", "30 %"}));
}

TEST_F(FlowTable, MultiModalPartColumnIsModesAndTimesAreDurations) {
  AppState& s = flows("M", fixtures::multimodal, R"(, "valueUnit": "min")");
  const auto rows = textsOf(flowTable(s));
  EXPECT_EQ(rows[0][2], "Transport modes");
  EXPECT_EQ(rows[1], (Texts{"A", "B", "Road 4", "4", "Road 0:02 h", "0:06 h", "40 %"}));
}

// Row 0 is the header, so row 2 stands for connection 1. A second tap on the same row takes the
// highlight away again.
TEST_F(FlowTable, RowsSelectTheirConnectionAndTheHeaderClears) {
  AppState& s = flows("F", fixtures::mincostflow);
  flowTable(s).row(2).onTap();
  EXPECT_EQ(s.highlightedFlow, 1);
  EXPECT_EQ(testing::selectedRows(flowTable(s)), std::vector<int>{2});
  flowTable(s).row(2).onTap();
  EXPECT_EQ(s.highlightedFlow, std::nullopt);
  s.highlightNode(std::string("T"));  // both connections touch T
  EXPECT_EQ(testing::selectedRows(flowTable(s)), (std::vector<int>{1, 2}));
  flowTable(s).row(0).onTap();
  EXPECT_EQ(s.highlightedNode, std::nullopt);
}

TEST_F(FlowTable, OpenChipsOutsideLocationProblems) {
  AppState& s =
      open(doc(kFlowNodes, R"(, "problems": [{"name": "W", "type": "multistagewlp"}, {"name": "L", "type": "wlp"}])"),
           std::string("W"));
  // C has an entry without a flag and gets no chip, so three entries give two chips.
  storeSolution(s, R"({"nodes": {"S": {"open": 1}, "T": {"open": 0}, "C": {}}, "assignments": []})");
  const auto chips = openChips(s);
  ASSERT_EQ(chips.size(), 2u);
  EXPECT_EQ(chips[0].text, "Mill · open");
  EXPECT_TRUE(chips[0].open);
  EXPECT_EQ(chips[1].text, "T · closed");
  // The same flag under type wlp gives no chip.
  s.chooseProblem("L");
  storeSolution(s, R"({"nodes": {"S": {"open": 1}}, "assignments": []})");
  EXPECT_TRUE(openChips(s).empty());
}

}  // namespace
}  // namespace app
