// Selection, highlights, the node filter, map tools and taps.
#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/base/async_testing.h"
#include "app/model/solution_fixtures.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::doc;

// The order of the nodes matters to the tests: S1 is the first row, C1 the first customer and N
// the last row. N has no "roles" at all, and S1 and C2 are not joined by an edge in the network
// below.
const char* kTransport = R"([
    {"id": "S1", "coordinates": [0, 0], "roles": ["supplier"], "supply": 10},
    {"id": "S2", "coordinates": [0, 1], "roles": ["supplier"], "supply": 5},
    {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 6},
    {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 4},
    {"id": "N", "coordinates": [2, 2]}])";

class Selection : public testing::LogicTest {
 protected:
  // Opens the nodes above with the edges S1 to C1 (index 0) and S2 to C2 (index 1). Problem T uses
  // that network, Plain names none. The text in rest follows the closed problem list, so it has to
  // start with a comma.
  AppState& transport(const char* rest = "") {
    AppState& s = open(doc(kTransport, std::string(R"(, "networks": {"net": {"edges": [{"from": "S1", "to": "C1"},
        {"from": "S2", "to": "C2"}]}}, "problems": [{"name": "T", "type": "tpp", "network": "net"},
        {"name": "Plain", "type": "tpp"}])") +
                                           rest));
    // The solution is put into the map directly, with no backend involved. It carries the edit
    // count and structure of the scenario just opened, so these must be read after open().
    const auto [edges, nodes] = s.structure();
    s.solutions["T"] =
        SolutionState{readJson(std::string(R"({"status": "solution", "results": )") + fixtures::tpp + "}").asObject(),
                      s.editCount, edges, nodes};
    return s;
  }
};

TEST_F(Selection, HighlightsToggleAndClearEachOther) {
  AppState& s = transport();
  s.selectFlow(1);
  EXPECT_EQ(s.highlightedFlow, 1);
  s.selectFlow(1);
  EXPECT_EQ(s.highlightedFlow, std::nullopt);  // the same row again removes it
  s.selectEdge(1);
  s.selectEdge(1);
  EXPECT_EQ(s.selectedEdge, 1);  // an edge stays selected
  // The tab is set to one that belongs to no highlight, so that the check below can tell that
  // highlightNode leaves the tab alone.
  s.setTab(DataTab::parameters);
  s.highlightNode(std::string("C2"));
  EXPECT_EQ(s.highlightedNode, "C2");
  EXPECT_EQ(s.selectedNode, "C2");
  EXPECT_EQ(s.selectedEdge, std::nullopt);
  EXPECT_EQ(s.tab, DataTab::parameters);
  s.selectRoute(0);
  EXPECT_EQ(s.highlightedNode, "C2");  // a route keeps the node
  // With true as second argument the call also switches the tab, here from parameters to solution.
  // It drops the node and the route that were both highlighted until now.
  s.selectFlow(2, true);
  EXPECT_EQ(s.highlightedNode, std::nullopt);
  EXPECT_EQ(s.highlightedRoute, std::nullopt);
  EXPECT_EQ(s.tab, DataTab::solution);
  s.selectEdge(0, true);
  EXPECT_EQ(s.tab, DataTab::network);
  EXPECT_EQ(s.highlightedFlow, std::nullopt);
  s.selectFlow(0);
  // Row 0 was highlighted before the part changed; the highlight does not outlive the change of
  // the list it counts in.
  s.setSolutionPart(std::string("c1"));
  EXPECT_EQ(s.highlightedFlow, std::nullopt);
  s.selectRoute(1);
  s.highlightNode(std::string("S1"));
  s.clearHighlights();
  EXPECT_FALSE(s.highlightedFlow || s.highlightedRoute || s.highlightedNode || s.selectedEdge);
}

TEST_F(Selection, MovingTheSelectionByRows) {
  AppState& s = transport();
  // With nothing selected, a step forward enters the list at its first row and a step back at its
  // last, so the selection is cleared before both tries.
  s.selectNode(std::nullopt);
  s.setTab(DataTab::nodes);
  s.moveSelection(+1);
  EXPECT_EQ(s.selectedNode, "S1");
  s.selectNode(std::nullopt);
  s.setTab(DataTab::nodes);
  s.moveSelection(-1);
  EXPECT_EQ(s.selectedNode, "N");
  s.moveSelection(+1);
  EXPECT_EQ(s.selectedNode, "N");  // the last row stays
  // Rows count from 0: N is row 4, and 4 - 2 = 2 is C1.
  s.moveSelection(-2);
  EXPECT_EQ(s.selectedNode, "C1");
  EXPECT_EQ(s.tab, DataTab::nodes);

  s.setTab(DataTab::network);
  // No edge is selected yet, so the step back enters at the last of the two edges. A step of +5
  // from there is cut off at index 1 rather than refused or wrapped round.
  s.moveSelection(-1);
  EXPECT_EQ(s.selectedEdge, 1);
  s.moveSelection(+5);
  EXPECT_EQ(s.selectedEdge, 1);
  s.moveSelection(-1);
  EXPECT_EQ(s.selectedEdge, 0);

  s.setTab(DataTab::solution);  // three assignments
  s.moveSelection(+1);
  EXPECT_EQ(s.highlightedFlow, 0);
  // From row 0 these three steps lead to 1, 2 and 2 again. Since selectFlow on the highlighted row
  // would remove the highlight, a move that ends on the same row must not act as such a toggle.
  s.moveSelection(+1);
  s.moveSelection(+1);
  s.moveSelection(+1);
  EXPECT_EQ(s.highlightedFlow, 2);  // a move at the last row keeps the highlight

  s.setTab(DataTab::parameters);
  // The parameters tab has no rows to move through, so the highlight from the solution tab stays.
  s.moveSelection(+1);
  EXPECT_EQ(s.highlightedFlow, 2);
}

TEST_F(Selection, TheNodeFilterAndTheSelectedNode) {
  AppState& s = transport();
  s.selectNode(std::string("S2"));
  s.setNodeFilter(std::string(""));
  EXPECT_EQ(s.selectedNode, "N");  // the first node without a role of the problem
  // The selected N does not pass the filter, so the selection goes to the first node in document
  // order that does.
  s.setNodeFilter(std::string("customer"));
  EXPECT_EQ(s.selectedNode, "C1");
  s.setNodeFilter(std::string("customer"));
  EXPECT_EQ(s.selectedNode, "C1");  // it passes: kept
  s.setNodeFilter(std::string("@transit"));
  EXPECT_EQ(s.selectedNode, std::nullopt);  // tpp has no transit nodes
  // Selecting a node hidden by the filter shows its role.
  s.setNodeFilter(std::string("customer"));
  // S2 is a supplier and the filter shows customers. The selection wins over the filter: the
  // filter changes so that the node can be seen.
  s.selectNode(std::string("S2"));
  EXPECT_EQ(s.nodeFilter, "supplier");
  s.selectNode(std::string("N"));
  EXPECT_EQ(s.nodeFilter, "");
  // Choosing a problem drops a role filter the problem does not have.
  s.edit([](Scenario& sc) { sc.addProblem("vrp", "Tour", JsonObject()); });
  // The filter is set while T is chosen, a problem with suppliers. The vrp problem has no such
  // role, so keeping the filter would leave a role that cannot be chosen there.
  s.setNodeFilter(std::string("supplier"));
  s.chooseProblem("Tour");
  EXPECT_EQ(s.nodeFilter, std::nullopt);
}

TEST_F(Selection, MapToolsExcludeEachOther) {
  AppState& s = transport();
  s.setPlacing(true);
  // Each switch-on is followed by a look at the tool before it: adding nodes ends placing, and
  // drawing ends adding.
  s.setAddingNodes(true);
  EXPECT_TRUE(s.addingNodes);
  EXPECT_FALSE(s.placing);
  s.setDrawingEdge(true);
  EXPECT_TRUE(s.drawingEdge);
  EXPECT_FALSE(s.addingNodes);
  s.setPlacing(true);
  EXPECT_TRUE(s.drawingEdge);  // placing leaves drawing as it is
  s.selectNode(std::string("C1"));
  EXPECT_FALSE(s.placing);  // a new selection ends placing
  // Plain names no network, so the drawing that was still on has nothing to add edges to and ends
  // with the choice.
  s.chooseProblem("Plain");
  EXPECT_FALSE(s.drawingEdge);
  s.setDrawingEdge(true);
  EXPECT_FALSE(s.drawingEdge);  // no network: drawing stays off
}

TEST_F(Selection, TapsOnNodesDrawEdgesOrSelect) {
  AppState& s = transport();
  s.setTab(DataTab::solution);
  // tapNode returns the key of a message to show, or nothing when there is none to tell. C2 is the
  // end of a connection, so the tap highlights it and the solution tab stays.
  EXPECT_EQ(s.tapNode("C2"), std::nullopt);  // on a connection: highlighted
  EXPECT_EQ(s.highlightedNode, "C2");
  EXPECT_EQ(s.tab, DataTab::solution);
  s.tapNode("N");  // on none: selected, the nodes tab shown
  EXPECT_EQ(s.selectedNode, "N");
  EXPECT_EQ(s.tab, DataTab::nodes);

  // While drawing, the first tap stores the start in edgeStart and the second one tries the edge.
  // A refused second tap also ends the drawing, which is why it is switched on again before the
  // next try.
  s.setDrawingEdge(true);
  EXPECT_EQ(s.tapNode("S1"), std::nullopt);
  EXPECT_EQ(s.edgeStart, "S1");
  EXPECT_EQ(s.tapNode("S1"), "ui.edge.exists");  // the same node twice
  EXPECT_FALSE(s.drawingEdge);
  s.setDrawingEdge(true);
  s.tapNode("S1");
  // Both nodes are suppliers, so neither direction makes an edge.
  EXPECT_EQ(s.tapNode("S2"), "ui.edge.direction");
  s.setDrawingEdge(true);
  // The customer is tapped first, yet the stored edge runs from S1 to C2: the roles decide the
  // direction, not the order of the taps. The network had two edges, so the new one gets index 2.
  s.tapNode("C2");
  EXPECT_EQ(s.tapNode("S1"), std::nullopt);  // added, from the supplier
  EXPECT_EQ(s.network()->edges().back().from(), "S1");
  EXPECT_EQ(s.tab, DataTab::network);
  EXPECT_EQ(s.selectedEdge, 2);

  // The first node deleted or renamed before the second tap: no edge to nowhere.
  struct Case {
    const char* name;
    // Runs between the two taps, when N is already stored as the start of the edge.
    std::function<void(AppState&)> meanwhile;
  } gone[] = {
      {"deleted",
       [](AppState& st) {
         st.selectNode("N", true);
         st.deleteNode();
       }},
      {"renamed", [](AppState& st) { st.edit([](Scenario& sc) { sc.renameNode("N", "Hub"); }); }},
  };
  for (const Case& c : gone) {
    SCOPED_TRACE(c.name);
    // The scenario is opened anew for each case, because the one before has deleted or renamed N.
    AppState& t = transport();
    t.setDrawingEdge(true);
    t.tapNode("N");
    c.meanwhile(t);
    // Edges and edits are counted after the change in between, so that what it did itself is not
    // taken for an effect of the second tap.
    const auto before = t.network()->edges().size();
    const int edits = t.editCount;
    t.tapNode("C1");
    EXPECT_EQ(t.network()->edges().size(), before);
    EXPECT_EQ(t.editCount, edits);
    EXPECT_FALSE(t.drawingEdge);
  }
}

TEST_F(Selection, TapsOnTheMap) {
  AppState& s = transport();
  const std::string before = s.scenario().toText();
  const int edits = s.editCount;
  // No tool is on, so the tap must leave both the text and the edit count alone, and must not
  // start a backend.
  s.tapMap({10, 10});
  EXPECT_EQ(s.scenario().toText(), before);
  EXPECT_EQ(s.editCount, edits);
  EXPECT_FALSE(s.hasBackend());  // no address looked up

  // The filter gives the new node its role, and the tap leaves that node selected, so node()
  // returns it below.
  s.setNodeFilter(std::string("customer"));
  s.setAddingNodes(true);
  s.tapMap({52.5, 13.0});
  const auto added = s.node();
  ASSERT_TRUE(added);
  EXPECT_EQ(added->roles(), std::vector<std::string>{"customer"});
  EXPECT_EQ(s.tapRevision, s.coordinatesRevision);
  // The address is looked up asynchronously. No backend exists until that look-up needs one, hence
  // the null test before its counter is read.
  ASSERT_TRUE(testing::spinUntil([&] { return backend_ && backend_->reverses == 1; }, 10s));

  // Adding is switched off first so that the next tap moves N instead of adding another node.
  s.setAddingNodes(false);
  s.selectNode(std::string("N"));
  s.setPlacing(true);
  // Taken before the tap to show that placing a node raises the revision by exactly one.
  const int revision = s.coordinatesRevision;
  s.tapMap({3, 4});
  EXPECT_EQ(s.scenario().node("N")->position().lat, 3.0);
  EXPECT_FALSE(s.placing);
  EXPECT_EQ(s.coordinatesRevision, revision + 1);
  EXPECT_EQ(s.tapRevision, s.coordinatesRevision);
  ASSERT_TRUE(testing::spinUntil([&] { return backend_->reverses == 2; }, 10s));
}

}  // namespace
}  // namespace app
