// Editing nodes, edges, networks, records, problems and variants, and adopting
// the results of location problems.
#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/base/async_testing.h"
#include "app/model/solution_fixtures.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::doc;
using Ids = std::vector<std::string>;

// Lists the chosen network's edges in stored order as "from>to". The "!" is added when the edge's
// own data holds a boolean "directed", whatever its value, so a flag set on the network does not
// show here. A network must be chosen, as network() is dereferenced unchecked.
Ids edgeTexts(const AppState& s) {
  Ids out;
  for (const Edge& e : s.network()->edges())
    out.push_back(e.from() + ">" + e.to() + (e.data().get("directed").isBool() ? "!" : ""));
  return out;
}

// Ids come in document order. The tests below rely on new nodes being appended, since they also
// read them by index.
Ids nodeIds(AppState& s) {
  Ids out;
  for (const Node& n : s.scenario().nodes()) out.push_back(n.id());
  return out;
}

// Files a solver answer under the current problem's name, stamped with the edit count and
// structure of this moment, so it counts as fresh until the next edit. A problem must be chosen,
// and the results text must be one complete JSON value, because it is spliced unchanged into the
// surrounding object.
void store(AppState& state, std::string_view results) {
  const auto [edges, nodes] = state.structure();
  state.solutions[*state.problemName] = SolutionState{
      readJson(std::string(R"({"status": "solution", "results": )") + std::string(results) + "}").asObject(),
      state.editCount, edges, nodes};
}

class Edits : public testing::LogicTest {};

TEST_F(Edits, TheBookkeepingOfAnEdit) {
  AppState& s = open(doc(R"([{"id": "A", "coordinates": [0, 0]}])"));
  // The revision follows positions and the edit count follows changes that went through, so the
  // test keeps both to compare against.
  const int revision = s.coordinatesRevision, edits = s.editCount;
  s.edit([](Scenario& sc) { sc.node("A")->set("name", "Alpha"); });
  EXPECT_EQ(s.coordinatesRevision, revision);
  EXPECT_TRUE(s.unsaved);
  EXPECT_EQ(s.editCount, edits + 1);
  // Moving a node raises the coordinates revision, which the change of name above left alone.
  s.edit([](Scenario& sc) { sc.node("A")->setPosition({1, 2}); });
  EXPECT_EQ(s.coordinatesRevision, revision + 1);
  // A failing change passes its exception on and leaves the bookkeeping undone.
  EXPECT_THROW(s.edit([](Scenario&) { throw std::runtime_error("no"); }), std::runtime_error);
  // Two edits succeeded and the third threw, so the count stands at plus two.
  EXPECT_EQ(s.editCount, edits + 2);
}

// Each addNode selects the node it made, which is why node() can be read right after it. F is the
// current problem from the start, as opening takes the first problem of a known type.
TEST_F(Edits, AddedNodesTakeTheirRoleFromTheFilter) {
  AppState& s = open(doc("[]", R"(, "networks": {"net": {"edges": []}},
      "problems": [{"name": "F", "type": "mincostflow", "network": "net"}, {"name": "R", "type": "tsp"}])"));
  s.addNode({1, 1});
  EXPECT_EQ(s.node()->roles(), Ids{"customer"});  // the last role of the problem
  EXPECT_EQ(s.tab, DataTab::nodes);
  // The filter may hold a role with a leading "@" or the bare role. Both forms yield the plain
  // role on the new node.
  s.setNodeFilter(std::string("@transit"));
  s.addNode({2, 2});
  EXPECT_EQ(s.node()->roles(), Ids{"transit"});
  // Adding a node that fits the filter leaves the filter in place.
  EXPECT_EQ(s.nodeFilter, "@transit");
  s.setNodeFilter(std::string("supplier"));
  s.addNode({3, 3});
  EXPECT_EQ(s.node()->roles(), Ids{"supplier"});
  // The filter comes before the problem when a role is chosen, so it is cleared here to let the
  // tsp decide.
  s.setNodeFilter(std::nullopt);
  s.chooseProblem("R");
  s.addNode({4, 4});
  EXPECT_TRUE(s.node()->roles().empty());  // tsp has no roles
  // Numbering runs on through the document, whatever problem or filter was active when a node was
  // added.
  EXPECT_EQ(nodeIds(s), (Ids{"N1", "N2", "N3", "N4"}));
}

// edgeProblem and edgeAllowed judge the exact order they are given, while addEdge may turn the
// pair round to find a permitted direction. edgeProblem returns a text key for the refusal, or
// nullopt when the edge may be added.
TEST_F(Edits, EdgeDirectionsOfTransportProblems) {
  AppState& s = open(doc(R"([
      {"id": "S1", "coordinates": [0, 0], "roles": ["supplier"]}, {"id": "S2", "coordinates": [0, 1], "roles": ["supplier"]},
      {"id": "T", "coordinates": [0, 2], "roles": ["transit"]},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"]}, {"id": "B", "coordinates": [1, 1], "roles": ["supplier", "customer"]}])",
                         R"(, "networks": {"net": {"edges": []}, "dir": {"directed": true, "edges": []}},
      "problems": [{"name": "T", "type": "tpp", "network": "net"}, {"name": "F", "type": "mincostflow", "network": "net"},
                   {"name": "P", "type": "shortestpath", "network": "net"}])"));
  // C1 to S1 runs from customer to supplier and is not permitted, but its reverse is, so addEdge
  // stores S1>C1 and reports success.
  EXPECT_TRUE(s.addEdge("C1", "S1"));
  EXPECT_EQ(edgeTexts(s), Ids{"S1>C1!"});  // from the supplier, and one way in an undirected network
  // Both nodes are suppliers, so turning the pair round does not help either.
  EXPECT_FALSE(s.addEdge("S1", "S2"));
  EXPECT_EQ(s.edgeProblem("S1", "S2"), "ui.edge.direction");
  // A loop is reported with the same key as a duplicate, not as a wrong direction.
  EXPECT_EQ(s.edgeProblem("S1", "S1"), "ui.edge.exists");
  EXPECT_EQ(s.edgeProblem("S1", "C1"), "ui.edge.exists");
  EXPECT_EQ(s.edgeProblem("C1", "S1"), "ui.edge.direction");  // the existing edge runs one way
  EXPECT_EQ(s.edgeProblem("S1", "B"), std::nullopt);          // a node of both sides is free
  EXPECT_FALSE(s.edgeAllowed("T", "C1"));                     // tpp goes straight

  // A mincostflow may pass through transit nodes, so the pair refused under tpp is allowed here,
  // though still in one direction.
  s.chooseProblem("F");
  EXPECT_TRUE(s.edgeAllowed("T", "C1"));
  EXPECT_FALSE(s.edgeAllowed("C1", "T"));
  // Turned round like the first edge: transit to customer is the permitted way.
  EXPECT_TRUE(s.addEdge("C1", "T"));
  EXPECT_EQ(edgeTexts(s).back(), "T>C1!");
  // The new edge becomes the selected one. It is the second in the network, hence index 1.
  EXPECT_EQ(s.selectedEdge, 1);

  s.chooseProblem("P");  // no transport: any direction, undirected edges
  EXPECT_TRUE(s.addEdge("S2", "T"));
  EXPECT_EQ(edgeTexts(s).back(), "S2>T");
  // S2>T carries no direction of its own and the network is undirected, so it also covers T>S2.
  EXPECT_EQ(s.edgeProblem("T", "S2"), "ui.edge.exists");
  // The check looks at the chosen network alone: "dir" has no edges yet, so the pair is free
  // there.
  s.chooseNetwork(std::string("dir"));
  EXPECT_EQ(s.edgeProblem("T", "S2"), std::nullopt);
  // Without a network there is nothing to add to, so edgeProblem names that reason and addEdge
  // refuses.
  s.chooseNetwork(std::nullopt);
  EXPECT_EQ(s.edgeProblem("T", "S2"), "ui.net.required");
  EXPECT_FALSE(s.addEdge("T", "S2"));
}

TEST_F(Edits, DeletingNodesAndEdges) {
  AppState& s = open(doc(
      R"([{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [0, 1]},
      {"id": "C", "coordinates": [0, 2]}])",
      R"(, "networks": {"net": {"edges": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"}, {"from": "A", "to": "C"}]}},
      "problems": [{"name": "P", "type": "cpp", "network": "net", "parameters": {"startNode": "B"}}])"));
  // Index 2 is the last of three edges. After the deletion two remain, so the selection falls back
  // to 1.
  s.selectEdge(2);
  s.deleteEdge();
  EXPECT_EQ(s.selectedEdge, 1);  // clamped to the new last edge
  // Deleting the first edge keeps index 0, which now means the edge that followed.
  s.selectEdge(0);
  s.deleteEdge();
  EXPECT_EQ(s.selectedEdge, 0);
  s.deleteEdge();
  EXPECT_EQ(s.selectedEdge, std::nullopt);
  // Taken after the last successful edge deletion, and used again at the end of the test to count
  // the node deletions.
  const int edits = s.editCount;
  s.deleteEdge();  // nothing left: refused
  EXPECT_EQ(s.editCount, edits);

  // The nodes stand as A, B, C. Removing B leaves A, C, and the selection keeps its place in the
  // list, which is now C.
  s.selectNode(std::string("B"));
  s.deleteNode();
  EXPECT_EQ(s.selectedNode, "C");  // the middle one: the following node
  // The problem started at B. Deleting the node also drops the parameter that named it, so no
  // reference to a missing node stays behind.
  EXPECT_FALSE(s.problem()->parameters().contains("startNode"));
  s.deleteNode();
  EXPECT_EQ(s.selectedNode, "A");  // the last one: the new last node
  s.deleteNode();
  EXPECT_EQ(s.selectedNode, std::nullopt);  // the only one
  s.deleteNode();
  // Three nodes were deleted. The fourth call had no selection and the earlier refused edge
  // deletion had no target, so neither counted.
  EXPECT_EQ(s.editCount, edits + 3);
}

// Deleting a record must also clean up the places that name it: node maps, edge maps, their
// variant overrides, problem parameters and the part of the solution on view. The document below
// puts c1 in each of these, mostly beside a c2 that has to survive.
TEST_F(Edits, DeletingRecordsRepairsTheirReferences) {
  const std::string text =
      doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supplies": {"c1": 1, "c2": 2},
      "capacityFactors": {"c1": 3}, "variants": {"V1": {"supplies": {"c1": 5}, "demands": {"c2": 1}}}}])",
          R"(, "commodities": [{"id": "c1"}, {"id": "c2"}], "modes": [{"id": "m1"}, {"id": "m2"}],
      "vehicles": [{"id": "v", "depot": "S"}], "variants": [{"id": "V1", "name": "x"}],
      "networks": {"net": {"edges": [{"from": "S", "to": "S", "commodities": {"c1": {"capacity": 1}},
        "modes": {"m1": {"cost": 1}}, "variants": {"V1": {"commodities": {"c1": {}, "c2": {}}, "modes": {"m1": {}, "m2": {}}}}}]}},
      "problems": [{"name": "K", "type": "multicommodity", "network": "net", "parameters": {"commodities": ["c2", "c1", "c1"]}}])");
  AppState& s = open(text);
  // The view is set to the commodity about to go, so that the reset checked further down has
  // something to clear.
  s.setSolutionPart(std::string("c1"));
  s.deleteRecord("commodities", s.scenario().commodities()[0].asObject());
  const JsonObject node = s.scenario().data().get("nodes").asArray()[0].asObject();
  EXPECT_EQ(writeJsonLine(node.get("supplies")), R"({"c2":2})");
  EXPECT_FALSE(node.contains("capacityFactors"));  // emptied: removed
  // V1 supplied c1 only: it supplies nothing now, not the base's c2.
  EXPECT_EQ(writeJsonLine(node.get("variants")), R"({"V1":{"supplies":{},"demands":{"c2":1}}})");
  // Read once and used again after the mode is deleted below. A JsonObject refers to shared data,
  // so the later edit shows through this same handle.
  const JsonObject edge = s.network()->edges()[0].data();
  // c1 was the sole entry of the base map, so the whole key goes. The variant's map still holds c2
  // and stays.
  EXPECT_FALSE(edge.contains("commodities"));
  EXPECT_EQ(writeJsonLine(edge.get("variants")), R"({"V1":{"commodities":{"c2":{}},"modes":{"m1":{},"m2":{}}}})");
  // One entry is taken out of c2, c1, c1, so the list keeps its order and one c1.
  EXPECT_EQ(writeJsonLine(s.problem()->parameters().get("commodities")), R"(["c2","c1"])");
  // The part on view was c1, so the choice is cleared along with the record.
  EXPECT_EQ(s.solutionPart, std::nullopt);
  EXPECT_EQ(s.scenario().commodities().size(), 1u);

  // This takes m1. The variant's m2 must remain, and so must the commodity overrides repaired
  // earlier.
  s.deleteRecord("modes", s.scenario().modes()[0].asObject());
  EXPECT_EQ(writeJsonLine(edge.get("modes")), "{}");  // the only mode gone: the object stays
  EXPECT_EQ(writeJsonLine(edge.get("variants")), R"({"V1":{"commodities":{"c2":{}},"modes":{"m2":{}}}})");
  s.deleteRecord("vehicles", s.scenario().vehicles()[0].asObject());
  EXPECT_EQ(s.scenario().vehicles().size(), 0u);
}

// Two suppliers, three customers and, on request, a transit node between them. X is a customer too
// but inactive, so it must not appear in any of the edge counts. F comes first and is the problem
// in force after opening.
std::string flowNodes(bool withTransit) {
  return doc(std::string(R"([{"id": "S1", "coordinates": [0, 0], "roles": ["supplier"]},
      {"id": "S2", "coordinates": [0, 1], "roles": ["supplier"]},)") +
                 (withTransit ? R"({"id": "T", "coordinates": [0, 2], "roles": ["transit"]},)" : "") +
                 R"({"id": "C1", "coordinates": [1, 0], "roles": ["customer"]},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"]}, {"id": "C3", "coordinates": [1, 2], "roles": ["customer"]},
      {"id": "X", "coordinates": [2, 2], "roles": ["customer"], "active": false}])",
             R"(, "networks": {"net": {"edges": []}, "dir": {"directed": true, "edges": []}},
      "problems": [{"name": "F", "type": "mincostflow", "network": "net"}, {"name": "R", "type": "tsp", "network": "net"},
                   {"name": "M", "type": "maxflow", "network": "net"}])");
}

TEST_F(Edits, AllEdgesOfANetwork) {
  AppState& s = open(flowNodes(true));
  // With a transit node present, suppliers are not also joined straight to customers: 2 x 1 + 1 x
  // 3 = 5, without the 2 x 3 direct pairs.
  EXPECT_EQ(s.addAllEdges(), 5);  // two suppliers to the transit node, it to three customers
  EXPECT_EQ(edgeTexts(s), (Ids{"S1>T!", "S2>T!", "T>C1!", "T>C2!", "T>C3!"}));
  const int edits = s.editCount;
  EXPECT_EQ(s.addAllEdges(), 0);
  EXPECT_EQ(s.editCount, edits);  // nothing to add: no edit

  // A second harness gives a separate state, so the edges added to s cannot affect the counts for
  // t.
  testing::LogicHarness other;
  AppState& t = other.open(flowNodes(false));
  // No transit node here, so each supplier is joined to each active customer: 2 x 3 = 6.
  EXPECT_EQ(t.addAllEdges(), 6);
  t.chooseProblem("M");  // maxflow between fixed nodes: a single role
  EXPECT_EQ(t.addAllEdges(), 0);
  t.chooseProblem("R");  // a tsp: every pair of the five active nodes
  t.chooseNetwork(std::string("net"));
  // The six flow edges are still in "net", because R uses the same network as F. The cast keeps
  // the subtraction below in signed numbers.
  const int before = static_cast<int>(t.network()->edges().size());
  // Five nodes make ten unordered pairs; less the six already joined, four are added.
  EXPECT_EQ(t.addAllEdges(), 5 * 4 / 2 - before);  // the flow edges already join some pairs
  t.chooseNetwork(std::string("dir"));
  // In a directed network both directions are separate edges, so five nodes give 20, and "dir" was
  // empty before.
  EXPECT_EQ(t.addAllEdges(), 5 * 4);
  // These edges leave the direction to the network and carry no "directed" key of their own.
  EXPECT_FALSE(t.network()->edges()[0].data().contains("directed"));
  EXPECT_EQ(t.addAllEdges(), 0);
}

TEST_F(Edits, NetworksOfTheProblem) {
  AppState& s = open(doc("[]", R"(, "networks": {"Road": {"edges": []}}, "problems": [{"name": "P", "type": "cpp"}])"));
  // Sets a selection so that the reset after creating a network can be seen.
  s.selectEdge(0);
  const int edits = s.editCount;
  // Names are trimmed first. A blank one is refused, and " Road " becomes the existing "Road" and
  // is refused too, in both cases without counting an edit.
  s.newNetwork("  ", false);
  s.newNetwork(" Road ", false);
  EXPECT_EQ(s.editCount, edits);
  // A successful call does several things at once: it stores the trimmed name, assigns the network
  // to the current problem, opens the network tab and drops the edge selection, whose index
  // belonged to the earlier network.
  s.newNetwork(" Rail ", true);
  EXPECT_EQ(s.problem()->network(), "Rail");
  EXPECT_TRUE(s.network()->directed());
  EXPECT_EQ(s.tab, DataTab::network);
  EXPECT_EQ(s.selectedEdge, std::nullopt);
  s.chooseNetwork(std::string("Road"));
  EXPECT_EQ(s.network()->name(), "Road");
}

TEST_F(Edits, LegsAreDrawnOnRoadsOnceTheirGeometryIsKnown) {
  AppState& s = open(doc(R"([{"id": "A", "coordinates": [0, 0]}])"));
  // The key joins travel mode, start and end with bars, and whole numbers keep a ".0". The cache
  // lookups below spell their keys the same way; a differently written number would miss the
  // entry.
  EXPECT_EQ(AppState::routeKey("car", {52.5, 13.0}, {48.1, 11.58}), "car|52.5,13.0|48.1,11.58");
  const auto straight = s.edgePoints({52.5, 13}, {48, 11});
  ASSERT_EQ(straight.size(), 2u);  // bee-line distances
  // No geometry is requested and no backend is even started while the distances are bee-line.
  EXPECT_EQ(s.routesLoading(), 0);
  EXPECT_FALSE(s.hasBackend());

  // The copied JsonObject still refers to the scenario's data, so set() changes the document
  // itself. Naming a travel mode here is what makes legs follow roads.
  s.edit([](Scenario& sc) { JsonObject(sc.data()).set("matrix", readJson(R"({"travelmode": "truck"})")); });
  EXPECT_EQ(s.edgePoints({52.5, 13}, {48, 11}).size(), 2u);  // queued, straight until it arrives
  // The geometry arrives asynchronously, so the test polls for its cache entry, for up to ten
  // seconds.
  ASSERT_TRUE(testing::spinUntil([&] { return s.routeGeometries.contains("truck|52.5,13.0|48.0,11.0"); }, 10s));
  EXPECT_EQ(s.edgePoints({52.5, 13}, {48, 11}).size(), 4u);
  // Two calls before and after the arrival cost one request: the second was answered from the
  // cache.
  EXPECT_EQ(backend_->routes, 1);
  // A failure is planted by hand under the key that the next call will look up, so that leg stays
  // a straight line of two points and sends no request.
  s.routeFailures["truck|1.0,2.0|3.0,4.0"] = 1;  // failed once: not asked again here
  EXPECT_EQ(s.edgePoints({1, 2}, {3, 4}).size(), 2u);
  EXPECT_EQ(s.routesLoading(), 0);
  EXPECT_EQ(backend_->routes, 1);
}

// A document with three problems in a fixed order, so that position matters when one is deleted or
// copied. Node A has demand 1 in the base data and 5 under V1, which tells the tests which data is
// being read.
class Problems : public testing::LogicTest {
 protected:
  AppState& three() {
    return open(doc(R"([{"id": "A", "coordinates": [0, 0], "roles": ["customer"], "demand": 1,
        "variants": {"V1": {"demand": 5}}}])",
                    R"(, "variants": [{"id": "V1", "name": "Peak"}],
        "problems": [{"name": "One", "type": "tpp"}, {"name": "Two", "type": "wlp", "variant": "V1"}, {"name": "Three", "type": "vrp"}])"));
  }
  // Reads the fixture's current state, not one passed in, so it reflects the document opened last.
  Ids names() {
    Ids out;
    for (const Problem& p : state_->scenario().problems()) out.push_back(p.name());
    return out;
  }
};

TEST_F(Problems, DeletingProblems) {
  AppState& s = three();
  s.chooseProblem("Two");
  // An empty outcome is enough, since the test asks only whether the entry disappears with its
  // problem.
  s.solutions["Two"] = SolutionState{};
  s.deleteProblem("Two");
  EXPECT_EQ(s.problemName, "Three");  // the one that followed
  EXPECT_FALSE(s.solutions.contains("Two"));
  // One and Three are left and Three is at the end, so the selection moves back to One.
  s.deleteProblem("Three");
  EXPECT_EQ(s.problemName, "One");  // the last: the one before
  // An unknown name is ignored, and so is deleting the single remaining problem: the document
  // keeps at least one here.
  s.deleteProblem("nowhere");
  s.deleteProblem("One");  // the only one
  EXPECT_EQ(names(), Ids{"One"});

  // Opens the document afresh with all three problems, this time to delete one that is not
  // selected.
  AppState& t = three();
  t.chooseProblem("Three");
  t.deleteProblem("One");
  EXPECT_EQ(t.problemName, "Three");  // not the current one
  EXPECT_EQ(names(), (Ids{"Two", "Three"}));
}

TEST_F(Problems, NewAndDuplicatedProblems) {
  AppState& s = three();
  const int edits = s.editCount;
  // A type the app does not know creates nothing and is not counted as an edit.
  s.newProblem("nothing");
  EXPECT_EQ(s.editCount, edits);
  // Both get their name from the type's title. The second finds it taken and receives the suffix
  // 2.
  s.newProblem("wlp");
  s.newProblem("wlp");
  EXPECT_EQ(s.problemName, "Warehouse location 2");
  EXPECT_EQ(s.tab, DataTab::parameters);
  // The defaults are written into the new problem's parameters, so they can be read from the
  // document.
  EXPECT_FALSE(s.problem()->parameters().get("isCapacitated").asBool());  // the defaults

  s.chooseProblem("Two");
  // A highlighted flow, the solution tab and a stored outcome are set up first, to show that none
  // of them carries over to the copy.
  s.selectFlow(1);
  s.setTab(DataTab::solution);
  s.solutions["Two"] = SolutionState{};
  // The copy is inserted right behind its original, not at the end of the list, and keeps the
  // original's variant.
  s.duplicateProblem("Two");
  EXPECT_EQ(names(), (Ids{"One", "Two", "Copy of Two", "Three", "Warehouse location", "Warehouse location 2"}));
  EXPECT_EQ(s.problemName, "Copy of Two");
  EXPECT_EQ(s.tab, DataTab::parameters);
  EXPECT_EQ(s.highlightedFlow, std::nullopt);
  EXPECT_FALSE(s.solutions.contains("Copy of Two"));
  EXPECT_EQ(s.problem()->variant(), "V1");
  // The plain copy name is taken by now, so the numbering rule for new problems applies here as
  // well.
  s.duplicateProblem("Two");
  EXPECT_EQ(s.problemName, "Copy of Two 2");
}

TEST_F(Problems, Variants) {
  AppState& s = three();
  s.chooseProblem("Two");  // on V1
  // A new variant starts from the variant the current problem is on, gets a trimmed name, and is
  // at once assigned to that problem.
  s.newVariant(" Peak copy ");
  const auto variants = s.scenario().variants();
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[1].get("name").asString(), "Peak copy");
  // The id is generated, so the test reads it back instead of assuming its form.
  const std::string copied = variants[1].get("id").asString();
  EXPECT_EQ(s.problem()->variant(), copied);
  EXPECT_EQ(s.scenario().node("A")->operator[]("demand").asInt(), 5);  // the copy starts with V1's values
  // With no variant chosen, the next new one has nothing to copy and starts without overrides.
  s.chooseVariant(std::nullopt);
  s.newVariant("Empty");
  const std::string empty = *s.problem()->variant();
  EXPECT_EQ(s.scenario().node("A")->operator[]("demand").asInt(), 1);  // from the base data: no overrides
  EXPECT_FALSE(s.scenario().node("A")->differs("demand"));
  // Unlike a new network's name, a blank name is accepted here: it is stored as an empty text and
  // shown as the id.
  s.renameVariant(empty, "   ");
  EXPECT_EQ(s.scenario().variantName(empty), empty);  // an empty name shows the id
  EXPECT_EQ(s.scenario().variants().back().get("name").asString(), "");
  // Three variants existed: V1, the copy and the empty one. The problem is on the empty one, so
  // the deleted variant is not in use.
  s.deleteVariant(copied);
  EXPECT_EQ(s.scenario().variants().size(), 2u);
}

TEST_F(Problems, AdoptingLocationResults) {
  AppState& s = open(doc(
      R"([
      {"id": "W1", "coordinates": [0, 0], "roles": ["candidate"]},
      {"id": "W2", "coordinates": [0, 1], "roles": ["candidate"]},
      {"id": "W3", "coordinates": [0, 2], "roles": ["candidate", "supplier"], "supply": 2},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4}])",
      R"(, "problems": [{"name": "W", "type": "wlp"}, {"name": "M", "type": "contpmedian", "parameters": {"p": 2}}])"));
  // Covers the four cases: W1 open without a supply, W2 closed, W3 open with a supply already
  // given, and ZZ open but no node of the document.
  store(s, R"({"nodes": {"W1": {"open": 1, "load": 7}, "W2": {"open": 0, "load": 0}, "W3": {"open": 1, "load": 3},
      "ZZ": {"open": 1, "load": 1}}, "assignments": []})");
  s.openLocationsToSuppliers();
  // The candidate role is kept beside the new one. The supply of 7 checked next is the load from
  // the result, as the node had none.
  EXPECT_EQ(s.scenario().node("W1")->roles(), (Ids{"supplier", "candidate"}));
  EXPECT_EQ(s.scenario().node("W1")->operator[]("supply").asInt(), 7);
  EXPECT_EQ(s.scenario().node("W2")->roles(), Ids{"candidate"});
  EXPECT_EQ(s.scenario().node("W3")->operator[]("supply").asInt(), 2);  // had a supply
  // ZZ names no existing node and none is created for it, so there are still four.
  EXPECT_EQ(nodeIds(s).size(), 4u);

  // Outcomes are kept per problem, so M needs its own. Storing it now also stamps it with the edit
  // count after the adoption above.
  s.chooseProblem("M");
  store(s, fixtures::contpmedian);
  s.openLocationsToSuppliers();
  // The result holds two found locations that are not nodes yet. Both are appended: 4 + 2 = 6, the
  // first of them at index 4.
  ASSERT_EQ(nodeIds(s).size(), 6u);
  const Node f1 = s.scenario().nodes()[4];
  EXPECT_EQ(f1.name(), "Location 1");
  EXPECT_EQ(f1.roles(), Ids{"supplier"});
  EXPECT_EQ(f1["supply"].asInt(), 4);
  EXPECT_EQ(f1.position().lat, 52.5);
  EXPECT_EQ(s.scenario().node("C1")->roles(), (Ids{"supplier", "customer"}));  // its own entry reads as open

  // Adds the same two places again, now as candidates instead of suppliers. They sit at 6 and 7,
  // and names such as "Location 1" may repeat.
  s.adoptFoundLocations();
  ASSERT_EQ(nodeIds(s).size(), 8u);
  EXPECT_EQ(s.scenario().nodes()[6].name(), "Location 1");
  EXPECT_EQ(s.scenario().nodes()[7].roles(), Ids{"candidate"});
  // The adoption was itself an edit, so the stored outcome is now older than the document. The
  // call below works from it all the same.
  EXPECT_TRUE(s.solutionIsStale());
  s.adoptFoundLocations();  // again: added again
  EXPECT_EQ(nodeIds(s).size(), 10u);
}

// Under a data variant an existing node's supply is an override of that variant,
// while a node made from a found location gets it in its own data.
TEST_F(Problems, AdoptedSuppliesUnderAVariant) {
  AppState& s = open(doc(R"([
      {"id": "W1", "coordinates": [0, 0], "roles": ["candidate"]},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4}])",
                         R"(, "variants": [{"id": "V1", "name": "Peak"}],
      "problems": [{"name": "W", "type": "wlp", "variant": "V1"},
                   {"name": "M", "type": "contpmedian", "variant": "V1", "parameters": {"p": 2}}])"));
  store(s, R"({"nodes": {"W1": {"open": 1, "load": 7}}, "assignments": []})");
  s.openLocationsToSuppliers();
  // data() gives the raw entry without the variant applied, which shows where the supply was
  // written: the base stays untouched and V1 holds the 7.
  const JsonObject w1 = s.scenario().node("W1")->data();
  EXPECT_TRUE(w1.get("supply").isNull());
  EXPECT_EQ(writeJsonLine(w1.get("variants")), R"({"V1":{"supply":7}})");

  s.chooseProblem("M");
  store(s, fixtures::contpmedian);
  s.openLocationsToSuppliers();
  // Two nodes plus two found locations; the new ones are at index 2 and 3.
  ASSERT_EQ(nodeIds(s).size(), 4u);
  const JsonObject found = s.scenario().nodes()[2].data();
  EXPECT_EQ(found.get("name").asString(), "Location 1");
  EXPECT_EQ(found.get("supply").asInt(), 4);
  // A node that did not exist before has no base value to protect, so its supply is not placed in
  // an override.
  EXPECT_TRUE(found.get("variants").isNull());
  EXPECT_EQ(s.scenario().nodes()[3].data().get("supply").asInt(), 2);
}

}  // namespace
}  // namespace app
