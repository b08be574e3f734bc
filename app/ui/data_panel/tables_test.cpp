// The node and edge tables' columns, headings and cells, and the pair that
// "add edge" picks, over small hand-made scenarios.
#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/ui/data_panel/edge_table_model.h"
#include "app/ui/data_panel/node_table_model.h"

namespace app {
namespace {

using testing::doc;
using Texts = std::vector<std::string>;

// Turns the table model's output into plain string lists, so a test can compare a whole row at
// once. Both helpers work the columns out again at each call, so they follow any problem, filter,
// commodity or language chosen since the last one.
class Tables : public testing::LogicTest {
 protected:
  Texts headings() {
    Texts out;
    for (const TableHeading& h : nodeHeadings(*state_, nodeColumns(*state_))) out.push_back(h.text);
    return out;
  }
  // The id must name a node of the open scenario, because the lookup is dereferenced right away.
  Texts cells(const char* id) { return nodeCells(*state_, *state_->scenario().node(id), nodeColumns(*state_)); }
};

// D is the one stop with a name; the others have to show their id. C carries a demand and a time
// window, while E has neither and so shows how missing values look.
const char* kStops = R"([
    {"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
    {"id": "C", "coordinates": [52.51, 13.41], "roles": ["customer"], "demand": 5, "timeWindow": [480, 600]},
    {"id": "E", "coordinates": [52.52, 13.42], "roles": ["customer"]},
    {"id": "T", "coordinates": [52.53, 13.43], "roles": ["transit"], "active": false}])";

TEST_F(Tables, NodeColumnsFollowTheProblemAndTheFilter) {
  open(doc(kStops));  // no problem: name, roles and coordinates only
  EXPECT_EQ(headings(), (Texts{"Name", "Roles", "Coordinates"}));
  EXPECT_EQ(cells("D"), (Texts{"Depot", text("role.depot"), "52.5000 / 13.4000"}));

  // R and W differ only in useTimeWindows, so any difference between their columns comes from that
  // switch.
  open(doc(kStops, R"(, "problems": [{"name": "R", "type": "vrp", "parameters": {"useTimeWindows": false}},
      {"name": "W", "type": "vrp", "parameters": {"useTimeWindows": true}},
      {"name": "F", "type": "mincostflow"}])"));

  state_->chooseProblem("R");
  // The depots' main field is their opening hours, a time window.
  const std::string hours = text("field.depotTime");
  EXPECT_EQ(headings(), (Texts{"Name", hours, "Demand", "Coordinates"}));
  EXPECT_EQ(cells("D"), (Texts{"Depot", "", "", "52.5000 / 13.4000"}));
  EXPECT_EQ(cells("E"), (Texts{"E", "", "", "52.5200 / 13.4200"}));  // no value and no default: empty, not 0

  state_->chooseProblem("W");  // time windows on: the extra column
  EXPECT_EQ(headings(), (Texts{"Name", hours, "Demand", "Time window", "Coordinates"}));
  // Windows are held in minutes of the day: 480 / 60 gives 08:00 and 600 / 60 gives 10:00. The
  // opening hours stay empty here, since C's window belongs in the customers' column.
  EXPECT_EQ(cells("C"), (Texts{"C", "", "5", "08:00 – 10:00", "52.5100 / 13.4100"}));
  const auto columns = nodeHeadings(*state_, nodeColumns(*state_));
  // Both time columns, the opening hours at 1 and the time window at 3, get a larger share of the
  // width than the demand at 2.
  EXPECT_EQ(columns[1].flex, 3);
  EXPECT_EQ(columns[2].flex, 2);
  EXPECT_EQ(columns[3].flex, 3);
  EXPECT_TRUE(columns[3].right);

  state_->setNodeFilter(std::string("customer"));  // the customer list's fields
  EXPECT_EQ(headings(), (Texts{"Name", "Demand", text("field.serviceTime"), text("field.timeWindow"), "Coordinates"}));

  state_->chooseProblem("F");
  state_->setNodeFilter(std::string("@transit"));  // value columns give way to the roles
  EXPECT_EQ(headings(), (Texts{"Name", "Roles", "Coordinates"}));
}

TEST_F(Tables, ChosenCommodityNarrowsTheDemandColumn) {
  open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supplies": {"G1": 4, "G2": 6}},
      {"id": "C", "coordinates": [1, 0], "roles": ["customer"], "demands": {"G1": 1.5, "G2": 2}}])",
           R"(, "commodities": [{"id": "G1"}, {"id": "G2"}],
      "problems": [{"name": "M", "type": "multicommodity"}])"),
       "M");
  EXPECT_EQ(headings(), (Texts{"Name", text("field.supplies"), text("field.demands"), "Coordinates"}));
  // Cell 2 is the demand column: 1.5 of G1 and 2 of G2 make 3.5.
  EXPECT_EQ(cells("C")[2], "3.5");  // the total over the commodities
  state_->setSolutionPart(std::string("G1"));
  // With one commodity chosen, the headings change to the singular fields and C shows G1's 1.5
  // alone.
  EXPECT_EQ(headings(), (Texts{"Name", text("field.supply"), "Demand", "Coordinates"}));
  EXPECT_EQ(cells("C"), (Texts{"C", "", "1.5", "1.0000 / 0.0000"}));
}

TEST_F(Tables, CoordinatesInTheLanguage) {
  open(doc(kStops));
  state_->setLanguage("de");
  EXPECT_EQ(cells("D").back(), "52,5000 / 13,4000");
  EXPECT_EQ(withoutUnit("Service time (min)"), "Service time");
  // The text is cut at the first bracket, not the last, so "per (km)" goes as well.
  EXPECT_EQ(withoutUnit("Cost (€) per (km)"), "Cost");
  EXPECT_EQ(withoutUnit("Plain"), "Plain");
}

// Edges that all agree decide the arrow, whatever the network says. With mixed edges, or none, the
// network's own "directed" decides, and it counts as false when absent. An edge without the key
// takes the network's value: in the fifth case C to E is directed, which makes that network mixed.
TEST_F(Tables, EdgeHeaderArrow) {
  struct Case {
    const char* network;
    const char* arrow;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"edges": []})", "↔"},
           {R"({"directed": true, "edges": []})", "→"},
           {R"({"directed": false, "edges": [{"from": "D", "to": "C", "directed": true}]})", "→"},
           {R"({"directed": true, "edges": [{"from": "D", "to": "C", "directed": false}]})", "↔"},
           {R"({"directed": true, "edges": [{"from": "D", "to": "C", "directed": false},
               {"from": "C", "to": "E"}]})",
            "→"},
           {R"({"edges": [{"from": "D", "to": "C", "directed": true}, {"from": "C", "to": "E"}]})", "↔"}}) {
    open(doc(kStops, std::string(R"(, "networks": {"n": )") + c.network +
                         R"(}, "problems": [{"name": "P", "type": "tsp", "network": "n"}])"),
         "P");
    EXPECT_EQ(edgeHeaderArrow(*state_->network()), c.arrow) << c.network;
  }
}

TEST_F(Tables, EdgeCellsShowInfinityAndAllModes) {
  open(doc(kStops, R"(, "modes": [{"id": "M1", "name": "Rail"}],
      "networks": {"n": {"edges": [{"from": "D", "to": "C"}, {"from": "C", "to": "gone", "modes": {"M1": {}}}]}},
      "problems": [{"name": "P", "type": "multimodal", "network": "n"},
        {"name": "F", "type": "maxflow", "network": "n"}])"),
       "P");
  // Taken before the edit below, yet the last row read through it is expected to show the new
  // capacity.
  const Network net = *state_->network();
  const auto fields = shownEdgeFields(*state_);
  EXPECT_EQ(edgeCells(*state_, net, net.edges()[0], fields), (Texts{"Depot ↔ C", text("ui.modes.all")}));
  // No node has the id "gone", so the cell falls back to the raw id; the mode appears by its name,
  // not as M1.
  EXPECT_EQ(edgeCells(*state_, net, net.edges()[1], fields), (Texts{"C ↔ gone", "Rail"}));
  state_->chooseProblem("F");
  state_->edit([](Scenario& s) { s.network("n")->edges()[0].set("capacity", "M"); });
  // The fields are asked for again because they depend on the problem: the flow problem gives
  // three cells where the multimodal one gave two.
  EXPECT_EQ(edgeCells(*state_, net, net.edges()[0], shownEdgeFields(*state_)), (Texts{"Depot ↔ C", "", "∞"}));
}

// X has no role and C stands before S in the node list, so taking the first two nodes, or ignoring
// the roles, would give a different pair from the expected S to C.
TEST_F(Tables, AddEdgeTakesTheFirstFreePairOfTheRoles) {
  open(doc(R"([{"id": "X", "coordinates": [0, 0]}, {"id": "C", "coordinates": [0, 1], "roles": ["customer"]},
      {"id": "S", "coordinates": [1, 0], "roles": ["supplier"]},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"]}])",
           R"(, "networks": {"n": {"directed": true, "edges": []}},
      "problems": [{"name": "P", "type": "tpp", "network": "n"}])"),
       "P");
  ASSERT_TRUE(addFirstFreeEdge(*state_));
  const auto edges = state_->network()->edges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].from(), "S");
  EXPECT_EQ(edges[0].to(), "C");
  // The new edge also becomes the selected one, by its index in the network.
  EXPECT_EQ(state_->selectedEdge, 0);
  ASSERT_TRUE(addFirstFreeEdge(*state_));
  EXPECT_EQ(state_->network()->edges()[1].to(), "C2");
  // Every pair the stages allow is joined now (supplier to customer only).
  state_->edit([](Scenario& s) { s.network("n")->addEdge("X", "C"); });
  state_->edit([](Scenario& s) { s.network("n")->addEdge("X", "C2"); });
  state_->edit([](Scenario& s) { s.network("n")->addEdge("S", "X"); });
  // Four nodes have twelve directed pairs and five are joined by now. The seven left, such as C to
  // S or C to C2, are still free but must not be offered.
  EXPECT_FALSE(addFirstFreeEdge(*state_));
}

}  // namespace
}  // namespace app
