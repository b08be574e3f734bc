// Every operation of the state notifies its observers once; a refused one not at all.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/app_state_logic_testing.h"
#include "app/model/solution_fixtures.h"

namespace app {
namespace {

using testing::doc;

// F comes first and has a network; rows without a set-up rely on that when they draw or add edges.
// W and M name none. The single edge from S1 to T leaves others for addEdge and addAllEdges,
// commodity c1 serves setSolutionPart and deleteRecord, and V1 is there for the variant rows.
const std::string kDoc = doc(R"([
    {"id": "S1", "coordinates": [0, 0], "roles": ["supplier"], "supply": 5},
    {"id": "T", "coordinates": [0, 1], "roles": ["transit"]},
    {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 3},
    {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 2},
    {"id": "W1", "coordinates": [2, 0], "roles": ["candidate"]}])",
                             R"(, "commodities": [{"id": "c1"}], "vehicles": [{"id": "v"}],
    "variants": [{"id": "V1", "name": "Peak"}],
    "networks": {"net": {"edges": [{"from": "S1", "to": "T"}]}},
    "problems": [{"name": "F", "type": "mincostflow", "network": "net"}, {"name": "W", "type": "wlp"},
                 {"name": "M", "type": "contpmedian", "parameters": {"p": 1}}])");

// Plants a solution for the problem as if it had just been solved. The problem is chosen first
// because structure() takes no problem as argument: read earlier, it could describe the one chosen
// before.
void store(AppState& state, const std::string& problem, std::string_view results) {
  state.chooseProblem(problem);
  const auto [edges, nodes] = state.structure();
  state.solutions[problem] = SolutionState{
      readJson(std::string(R"({"status": "solution", "results": )") + std::string(results) + "}").asObject(),
      state.editCount, edges, nodes};
}

// One operation to measure. What setUp does is not counted, as the spy is attached after it;
// operation has to raise the signal exactly as often as notifications says.
struct Row {
  const char* name;
  std::function<void(AppState&)> setUp;
  std::function<void(AppState&)> operation;
  // Zero marks an operation that is refused or has nothing to do; the scenario text must then be
  // unchanged as well.
  int notifications;
};

// An operation may change several things at once, such as the scenario, the selection and the tab.
// Observers must hear of it once, so nested calls must not each send a signal of their own.
TEST(StateNotifications, OnePerOperationNoneWhenRefused) {
  const auto none = [](AppState&) {};
  // Some rows look alike but differ in what they expect: an edit whose function does nothing still
  // notifies, while a second addAllEdges finds no edge to add and stays silent. An edge from C1 to
  // C2 is refused because both are customers.
  const std::vector<Row> rows = {
      {"setTab", none, [](AppState& s) { s.setTab(DataTab::network); }, 1},
      {"selectNode", none, [](AppState& s) { s.selectNode(std::string("C1")); }, 1},
      {"highlightNode", none, [](AppState& s) { s.highlightNode(std::string("C1")); }, 1},
      {"selectFlow", none, [](AppState& s) { s.selectFlow(0, true); }, 1},
      {"selectEdge", none, [](AppState& s) { s.selectEdge(0, true); }, 1},
      {"selectRoute", none, [](AppState& s) { s.selectRoute(0); }, 1},
      {"clearHighlights", none, [](AppState& s) { s.clearHighlights(); }, 1},
      {"setSolutionPart", none, [](AppState& s) { s.setSolutionPart(std::string("c1")); }, 1},
      {"setNodeFilter", none, [](AppState& s) { s.setNodeFilter(std::string("customer")); }, 1},
      {"moveSelection in the node list", [](AppState& s) { s.setTab(DataTab::nodes); },
       [](AppState& s) { s.moveSelection(1); }, 1},
      {"moveSelection on the parameters tab", none, [](AppState& s) { s.moveSelection(1); }, 0},
      {"moveSelection in an empty solution", [](AppState& s) { s.setTab(DataTab::solution); },
       [](AppState& s) { s.moveSelection(1); }, 0},
      {"setAddingNodes", none, [](AppState& s) { s.setAddingNodes(true); }, 1},
      {"setPlacing", none, [](AppState& s) { s.setPlacing(true); }, 1},
      {"setDrawingEdge", none, [](AppState& s) { s.setDrawingEdge(true); }, 1},
      {"setDrawingEdge without a network", [](AppState& s) { s.chooseProblem("W"); },
       [](AppState& s) { s.setDrawingEdge(true); }, 0},
      {"tapNode starting an edge", [](AppState& s) { s.setDrawingEdge(true); }, [](AppState& s) { s.tapNode("T"); }, 1},
      {"tapNode ending an edge",
       [](AppState& s) {
         // The first tap belongs to the set-up, as it sends a signal itself. The measured tap on
         // C1 adds the edge from T and ends the drawing, all with one signal.
         s.setDrawingEdge(true);
         s.tapNode("T");
       },
       [](AppState& s) { s.tapNode("C1"); }, 1},
      {"tapNode ending a refused edge",
       [](AppState& s) {
         // Here the second tap hits T again. The edge is refused, but the drawing mode still ends,
         // and observers must learn of that: one signal rather than none.
         s.setDrawingEdge(true);
         s.tapNode("T");
       },
       [](AppState& s) { s.tapNode("T"); }, 1},
      {"tapNode selecting", none, [](AppState& s) { s.tapNode("C2"); }, 1},
      {"tapMap adding a node", [](AppState& s) { s.setAddingNodes(true); },
       [](AppState& s) {
         s.tapMap({5, 5});
       },
       1},
      {"tapMap placing a node",
       [](AppState& s) {
         // The order matters: a new selection ends placing, so selecting C1 after setPlacing would
         // switch the tool off and the tap would move nothing.
         s.selectNode(std::string("C1"));
         s.setPlacing(true);
       },
       [](AppState& s) {
         s.tapMap({5, 5});
       },
       1},
      {"tapMap without a tool", none,
       [](AppState& s) {
         // Without a tool a tap on the map has no effect, so there is nothing to tell.
         s.tapMap({5, 5});
       },
       0},
      {"toggleWideData", none, [](AppState& s) { s.toggleWideData(); }, 1},
      {"edit", none, [](AppState& s) { s.edit([](Scenario&) {}); }, 1},
      {"addNode", none,
       [](AppState& s) {
         s.addNode({3, 3});
       },
       1},
      {"addEdge", none, [](AppState& s) { s.addEdge("T", "C2"); }, 1},
      {"addEdge refused", none, [](AppState& s) { s.addEdge("C1", "C2"); }, 0},
      {"deleteNode", [](AppState& s) { s.selectNode(std::string("C2")); }, [](AppState& s) { s.deleteNode(); }, 1},
      {"deleteNode without a selection", [](AppState& s) { s.selectNode(std::nullopt); },
       [](AppState& s) { s.deleteNode(); }, 0},
      {"deleteEdge", [](AppState& s) { s.selectEdge(0); }, [](AppState& s) { s.deleteEdge(); }, 1},
      {"deleteEdge without a selection", none, [](AppState& s) { s.deleteEdge(); }, 0},
      {"deleteRecord", none,
       [](AppState& s) { s.deleteRecord("commodities", s.scenario().commodities()[0].asObject()); }, 1},
      {"addAllEdges", none, [](AppState& s) { s.addAllEdges(); }, 1},
      {"addAllEdges with nothing to add", [](AppState& s) { s.addAllEdges(); }, [](AppState& s) { s.addAllEdges(); },
       0},
      {"chooseNetwork", none, [](AppState& s) { s.chooseNetwork(std::nullopt); }, 1},
      {"newNetwork", none, [](AppState& s) { s.newNetwork("Rail", true); }, 1},
      {"newNetwork of a taken name", none, [](AppState& s) { s.newNetwork("net", true); }, 0},
      {"newProblem", none, [](AppState& s) { s.newProblem("tsp"); }, 1},
      {"newProblem of an unknown kind", none, [](AppState& s) { s.newProblem("xyz"); }, 0},
      {"chooseProblem", none, [](AppState& s) { s.chooseProblem("W"); }, 1},
      {"duplicateProblem", none, [](AppState& s) { s.duplicateProblem("W"); }, 1},
      {"duplicateProblem of an unknown one", none, [](AppState& s) { s.duplicateProblem("xyz"); }, 0},
      {"deleteProblem", none, [](AppState& s) { s.deleteProblem("F"); }, 1},
      {"deleteProblem of the only one",
       [](AppState& s) {
         // Leaves M as the last problem. Deleting that one is refused, so a scenario that has
         // problems keeps at least one.
         s.deleteProblem("F");
         s.deleteProblem("W");
       },
       [](AppState& s) { s.deleteProblem("M"); }, 0},
      {"newVariant", none, [](AppState& s) { s.newVariant("x"); }, 1},
      {"renameVariant", none, [](AppState& s) { s.renameVariant("V1", "y"); }, 1},
      {"chooseVariant", none, [](AppState& s) { s.chooseVariant(std::string("V1")); }, 1},
      {"deleteVariant", none, [](AppState& s) { s.deleteVariant("V1"); }, 1},
      {"openLocationsToSuppliers", [](AppState& s) { store(s, "W", fixtures::wlp); },
       [](AppState& s) { s.openLocationsToSuppliers(); }, 1},
      {"adoptFoundLocations", [](AppState& s) { store(s, "M", fixtures::contpmedian); },
       [](AppState& s) { s.adoptFoundLocations(); }, 1},
  };
  for (const Row& row : rows) {
    // Every row gets a harness and a freshly opened document of its own, so no row depends on what
    // an earlier one deleted, renamed or selected.
    testing::LogicHarness harness;
    AppState& state = harness.open(kDoc);
    row.setUp(state);
    // Attached after the set-up and before the operation, so that the count covers the operation
    // alone.
    QSignalSpy spy(&state, &AppState::changed);
    const std::string before = state.scenario().toText();
    row.operation(state);
    // The count is read straight after the operation, with no event loop run in between here, so a
    // signal sent when a later asynchronous answer arrives, such as an address look-up after a
    // tap, is not part of it. The row's name goes into the message because the loop carries on
    // after a failure.
    EXPECT_EQ(spy.count(), row.notifications) << row.name;
    // The text is compared for silent rows only. A row that notifies may well leave it as it is:
    // setTab, for one, changes the view and not the scenario.
    if (row.notifications == 0) {
      EXPECT_EQ(state.scenario().toText(), before) << row.name;
    }
  }
}

}  // namespace
}  // namespace app
