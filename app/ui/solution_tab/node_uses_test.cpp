// The node-use view: its chips and counts, the filters and their fall-back,
// the share bars and the partners, and what a tap on a row does.
#include "app/ui/solution_tab/node_uses.h"

#include <gtest/gtest.h>

#include "app/model/solution_analysis.h"
#include "app/ui/solution_tab/solution_tab_testing.h"
#include "app/ui/theme.h"

namespace app {
namespace {

using testing::doc;
using testing::storeSolution;
using testing::Texts;
using testing::textsOf;

// Two suppliers, a transit node at full capacity, and two customers, one
// served by both suppliers.
const char* kNodes = R"([
    {"id": "S1", "name": "Mill", "coordinates": [0, 0], "roles": ["supplier"], "supply": 10},
    {"id": "S2", "coordinates": [0, 1], "roles": ["supplier"], "supply": 5},
    {"id": "T", "coordinates": [0, 2]},
    {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 10},
    {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 5}])";
// F runs over the network and gives a transit node; W is a location problem on the same nodes,
// whose solution has none. The filter test switches between them.
const char* kRest = R"(, "networks": {"net": {"edges": [{"from": "S1", "to": "T"}, {"from": "T", "to": "C1"},
    {"from": "S2", "to": "C2"}, {"from": "S1", "to": "C2"}]}},
    "problems": [{"name": "F", "type": "mincostflow", "network": "net"}, {"name": "W", "type": "wlp"}])";
// The figures fit together: S1 sends 4 + 2 = 6 of 10 and leaves 4, S2 sends 3 of 5 and leaves 2,
// C1 gets 4 of 10 and lacks 6, and C2 gets 3 + 2 = 5, its whole demand. T passes on 4 with a
// capacity of 4 and is therefore full.
const char* kFlows = R"({"edges": [{"from": "S1", "to": "T", "flow": 4}, {"from": "T", "to": "C1", "flow": 4},
    {"from": "S2", "to": "C2", "flow": 3}, {"from": "S1", "to": "C2", "flow": 2}],
    "nodes": {"S1": {"unusedSupply": 4}, "S2": {"unusedSupply": 2}, "C1": {"unmetDemand": 6},
              "T": {"flow": 4, "capacity": 4, "utilization": 1}}})";

class NodeUses : public testing::SolutionModelTest {
 protected:
  // Reads the analysis from the state, so a solution must have been stored before the call.
  NodeUsesView view(AppState& s, const std::string& filter) { return nodeUsesView(s, *s.analysis(), filter); }
  // Starts at row 1 to skip the header, so an empty list means that no use passed the filter.
  static std::vector<std::string> names(const NodeUsesView& v) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < v.table.size(); ++i) out.push_back(v.table.row(i).cells[0].text);
    return out;
  }
};

// Both suppliers have supply left and only C1 lacks something, hence the counts 2 and 1. C2 is the
// one customer with two suppliers, and T is both the one transit node and the one full node.
TEST_F(NodeUses, ChipsCountsAndRows) {
  AppState& s = open(doc(kNodes, kRest), std::string("F"));
  storeSolution(s, kFlows);
  const NodeUsesView v = view(s, "all");
  std::vector<std::pair<std::string, std::string>> chips;
  for (const auto& c : v.chips) chips.emplace_back(c.key, c.label);
  EXPECT_EQ(chips,
            (std::vector<std::pair<std::string, std::string>>{{"all", "All nodes  5"},
                                                              {"notFull:supplier", "Suppliers not fully served  2"},
                                                              {"notFull:customer", "Customers not fully served  1"},
                                                              {"multiple", "Customers served more than once  1"},
                                                              {"through", "Transit nodes  1"},
                                                              {"full", "Full  1"}}));
  EXPECT_TRUE(v.chips[0].selected);
  const auto rows = textsOf(v.table);
  EXPECT_EQ(rows[0], (Texts{"Name", "Roles", "Target", "Actual", "Share or utilisation", "Partners"}));
  // Column 4 is left-aligned for its bar although it lies among right-aligned figures such as
  // column 3.
  EXPECT_TRUE(v.table.row(0).leftAligned(4));
  EXPECT_FALSE(v.table.row(0).leftAligned(3));

  // A customer with demand 10 and 4 received: 40 % in amber.
  std::vector<SolutionRow> all;
  // The rows are made on request, so they are kept in a vector first. The pointers below are taken
  // only once it has its final size, as growth would make them invalid.
  for (std::size_t i = 0; i < v.table.size(); ++i) all.push_back(v.table.row(i));
  const SolutionRow* c1 = nullptr;
  const SolutionRow* c2 = nullptr;
  const SolutionRow* t = nullptr;
  for (const SolutionRow& r : all) {
    if (r.cells[0].text == "C1") c1 = &r;
    if (r.cells[0].text == "C2") c2 = &r;
    if (r.cells[0].text == "T") t = &r;
  }
  ASSERT_TRUE(c1 && c2 && t);
  EXPECT_EQ(c1->texts(), (Texts{"C1", "Customer", "10", "4", "40 %", "1"}));
  ASSERT_TRUE(c1->cells[4].bar);
  EXPECT_DOUBLE_EQ(c1->cells[4].bar->share, 0.4);
  EXPECT_EQ(c1->cells[4].bar->color, colors::warning);
  EXPECT_EQ(c1->cells[4].color, colors::warning);
  // A customer served by two suppliers: partners 2 in semi-bold with both in the tooltip.
  EXPECT_EQ(c2->cells[5].text, "2");
  EXPECT_TRUE(c2->cells[5].bold);
  EXPECT_EQ(c2->cells[5].tooltip, "S2: 3\nMill: 2");
  // C2 has its full 5 of 5, so the bar keeps the colour of its role; only a shortfall turns it
  // amber.
  EXPECT_EQ(c2->cells[4].bar->color, Ui::roleColors("customer").fill.rgba());
  // A transit node at full use: amber bar with its utilisation in the tooltip.
  EXPECT_EQ(t->cells[4].text, "100 %");
  EXPECT_EQ(t->cells[4].bar->color, colors::warning);
  EXPECT_EQ(t->cells[4].tooltip, "Utilisation 100 % of capacity 4");
}

TEST_F(NodeUses, FiltersAndFallBack) {
  AppState& s = open(doc(kNodes, kRest), std::string("F"));
  storeSolution(s, kFlows);
  struct Case {
    const char* filter;
    std::vector<std::string> names;
  };
  // Each key has a chip in this solution, so the filter in force must be the one asked for, and
  // the names show which uses it lets through.
  for (const Case& c : {Case{"notFull:customer", {"C1"}}, Case{"multiple", {"C2"}}, Case{"through", {"T"}},
                        Case{"full", {"T"}}, Case{"notFull:supplier", {"Mill", "S2"}}}) {
    const NodeUsesView v = view(s, c.filter);
    EXPECT_EQ(v.filter, c.filter);
    EXPECT_EQ(names(v), c.names) << c.filter;
  }
  // A solution without transit nodes: the through filter falls back to all.
  s.chooseProblem("W");
  storeSolution(s, R"({"nodes": {"S1": {"open": 1}}, "assignments": [{"from": "S1", "to": "C2", "flow": 5}]})");
  // No transit node means no such chip, so the view shows all nodes and needs no empty text.
  const NodeUsesView v = view(s, "through");
  EXPECT_EQ(v.filter, "all");
  EXPECT_TRUE(v.chips[0].selected);
  EXPECT_TRUE(v.emptyText.empty());
  // No use passes: the empty text instead of rows.
  const NodeUsesView none = view(s, "multiple");
  EXPECT_TRUE(names(none).empty());
  EXPECT_EQ(none.emptyText, "No nodes in the solution");
}

// The receivers' chip has another wording when locations serve them. F1 serves both customers, but
// each customer has only one location, so the count is 0.
TEST_F(NodeUses, LocationChipAndFoundLocationTaps) {
  AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "K", "type": "contpmedian", "parameters": {"p": 1}}])"),
                     std::string("K"));
  storeSolution(s, R"({"nodes": {"F1": {"coordinates": [52.5, 13.0], "load": 15, "nrOfAssigned": 2}},
      "assignments": [{"from": "F1", "to": "C1", "flow": 10}, {"from": "F1", "to": "C2", "flow": 5}]})");
  NodeUsesView v = view(s, "all");
  const auto multiple = std::find_if(v.chips.begin(), v.chips.end(), [](const auto& c) { return c.key == "multiple"; });
  ASSERT_NE(multiple, v.chips.end());
  EXPECT_EQ(multiple->label, "Customers served by several locations  0");
  ASSERT_EQ(v.table.row(1).cells[0].text, "Location 1");
  v.table.row(1).onTap();  // a found location: highlighted, twice removed again
  EXPECT_EQ(s.highlightedNode, "F1");
  // The view is built anew between the taps, which shows that the highlight lives in the state and
  // not in the view.
  view(s, "all").table.row(1).onTap();
  EXPECT_EQ(s.highlightedNode, std::nullopt);
  s.setTab(DataTab::solution);
  // C1 is a node of the scenario, so the tap selects it, where the tap on F1 only highlighted.
  view(s, "all").table.row(2).onTap();  // a node: selected, the tab stays
  EXPECT_EQ(s.selectedNode, "C1");
  EXPECT_EQ(s.tab, DataTab::solution);
  v = view(s, "all");
  EXPECT_TRUE(v.table.row(2).selected);
  EXPECT_TRUE(v.table.row(2).cells[0].bold);
}

}  // namespace
}  // namespace app
