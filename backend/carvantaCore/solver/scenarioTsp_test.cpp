/*
 * Checks how tsp problems are prepared for the solver and how its answers are mapped back. A test
 * loads a small scenario into the fixture and looks at the item that prepare builds, or at the
 * text that failure returns. Tests of the way back call prepare first and then give finish a
 * made-up answer in the item's units, with the route as positions. The matrix rounding and the
 * reachability check are also called directly, on matrices written out by hand.
 */
#include "carvantaCore/solver/scenarioTsp.h"

#include <gtest/gtest.h>

#include "carvantaCore/scenario/scenarioRecords.h"
#include "carvantaCore/solver/routingTestSupport.h"
#include "carvantaCore/solver/routingValues.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::node;

// Alpha, Beta and C (no name) on a line, 1 km apart.
Json lineScenario(Json units = {{"distance", "km"}, {"time", "min"}}) {
  // The expected numbers below rest on this line: A to B and B to C are 1 km each and A to C is 2
  // km, so the item's row from A is 0, 1000, 2000 in metres. C has an empty name, which is why
  // messages and labels show its id.
  return {{"units", units},
          {"nodes", {node("A", "Alpha", 0, 0), node("B", "Beta", 0, 1), node("C", "", 0, 2)}},
          {"problems", {{{"name", "T"}, {"type", "tsp"}}}}};
}

class Tsp : public testing::RoutingTest {};

// Expected ends are positions in the node order (A is 0, B is 1, C is 2), with null for a free
// end. openRoute is false just where both ends are the same node. Note that round overrides a
// given endNode and free drops a given startNode, while an explicit null startNode or endNode
// frees that end.
TEST_F(Tsp, tourTypesFixTheEndsOfTheTour) {
  load(lineScenario());
  struct Case {
    Json parameters;
    Json startNode, endNode;
    bool openRoute;
  } cases[] = {
      {Json::object(), 0, 0, false},
      {{{"endNode", "C"}}, 0, 2, true},
      {{{"endNode", "A"}}, 0, 0, false},
      {{{"tourType", "round"}, {"endNode", "C"}}, 0, 0, false},
      {{{"tourType", "open"}}, 0, nullptr, true},
      {{{"tourType", "openStart"}, {"endNode", "C"}}, nullptr, 2, true},
      {{{"tourType", "free"}, {"startNode", "B"}}, nullptr, nullptr, true},
      {{{"tourType", "path"}, {"startNode", "B"}, {"endNode", "C"}}, 1, 2, true},
      {{{"startNode", nullptr}}, nullptr, nullptr, true},
      {{{"endNode", nullptr}}, 0, nullptr, true},
      {{{"tourType", nullptr}, {"endNode", "B"}}, 0, 1, true},
  };
  for (const Case& c : cases) {
    const Json item = prepare("T", c.parameters);
    SCOPED_TRACE(c.parameters.dump());
    ASSERT_TRUE(item.contains("startNode") && item.contains("endNode"));  // kept when null
    EXPECT_EQ(item["startNode"], c.startNode);
    EXPECT_EQ(item["endNode"], c.endNode);
    EXPECT_EQ(item["openRoute"], c.openRoute);
    EXPECT_FALSE(item.contains("edges"));
  }
}

// The last case breaks two rules at once, a cost matrix without any cost and openStart without
// endNode. Its expected text names the costs, so the matrix mode has to be tested before the tour
// type.
TEST_F(Tsp, refusesEndsThatTheTourTypeCannotUse) {
  load(lineScenario());
  const std::pair<Json, std::string> cases[] = {
      {{{"tourType", "openStart"}}, "problem T: tourType openStart needs the parameter endNode"},
      {{{"tourType", "path"}, {"endNode", nullptr}}, "problem T: tourType path needs the parameter endNode"},
      {{{"tourType", "path"}, {"endNode", "A"}}, "problem T: tourType path needs an endNode other than startNode"},
      {{{"tourType", "sideways"}, {"endNode", "B"}},
       "problem T: wrong tourType sideways - round, open, openStart, free or path expected"},
      {{{"startNode", "X"}}, "problem T: unknown or inactive startNode X"},
      {{{"endNode", "Y"}}, "problem T: unknown or inactive endNode Y"},
      {{{"matrixMode", "costs"}, {"tourType", "openStart"}},
       "problem T: matrixMode costs needs costPerKm and/or costPerHour"},
  };
  for (const auto& [parameters, message] : cases) EXPECT_EQ(failure("T", parameters), message) << parameters.dump();
  // The tour type is tested before any matrix is fetched.
  backend.payloads.clear();
  // The payloads were cleared just before, so an empty list afterwards shows that this refusal
  // came without a request to the backend.
  failure("T", {{"tourType", "openStart"}});
  EXPECT_TRUE(backend.payloads.empty());
}

// Settings go into the document's matrix record, parameters into the call of prepare. With
// costPerKm 2 the 1 km from A to B costs 2 units, which the item holds as 200 hundredths; times
// are held in seconds and distances in metres, whichever unit the scenario uses.
TEST_F(Tsp, matrixValuesBecomeWholeItemUnits) {
  struct Case {
    Json units, settings, parameters;
    Json row;  // the item's first row: from Alpha
  } cases[] = {
      {{{"distance", "km"}, {"time", "h"}}, Json::object(), Json::object(), {0, 1000, 2000}},
      {{{"distance", "m"}, {"time", "h"}}, Json::object(), Json::object(), {0, 1000, 2000}},
      {{{"distance", "km"}, {"time", "min"}}, Json::object(), {{"matrixMode", "times"}}, {0, 100, 200}},
      {{{"distance", "km"}, {"time", "h"}}, {{"costPerKm", 2}}, {{"matrixMode", "costs"}}, {0, 200, 400}},
  };
  for (const Case& c : cases) {
    Json document = lineScenario(c.units);
    document["matrix"] = c.settings;
    load(document);
    EXPECT_EQ(prepare("T", c.parameters)["distances"][0], c.row) << c.units.dump() << c.settings.dump();
  }
  // Halves go to the even neighbour: 2.5 becomes 2, but 3.5 becomes 4. A missing way becomes the
  // large NO_WAY number and is not scaled.
  EXPECT_EQ(tspDistances(Json::parse(R"([[0, 2.5], [3.5, "M"]])"), 1), Json::parse("[[0, 2], [4, 1000000000000]]"));
  // 0.125 and 0.375 are exact in binary, so the products 12.5 and 37.5 are true halves and test
  // the rounding rule rather than a floating point error.
  EXPECT_EQ(tspDistances(Json::parse("[[0.125, 0.375]]"), 100), Json::parse("[[12, 38]]"));
  EXPECT_EQ(tspDistances(Json::parse("[[1.5]]"), 60), Json::parse("[[90]]"));
}

// An undirected edge gives two arcs, while C to A sets its own directed flag and gives one. The
// second A to B edge adds nothing, so five arcs remain.
TEST_F(Tsp, edgesOfANetworkBecomeTheAllowedArcs) {
  Json document = lineScenario();
  document["networks"] = {{"roads",
                           {{"directed", false},
                            {"edges",
                             {{{"from", "A"}, {"to", "B"}},
                              {{"from", "B"}, {"to", "C"}},
                              {{"from", "C"}, {"to", "A"}, {"directed", true}},
                              {{"from", "A"}, {"to", "B"}}}}}}};
  document["problems"] = {{{"name", "T"}, {"type", "tsp"}, {"network", "roads"}, {"networkMode", "edges"}}};
  load(document);
  const Json item = prepare("T");
  EXPECT_EQ(item["edges"], Json::parse("[[0, 1], [1, 0], [1, 2], [2, 0], [2, 1]]"));
  // A to C is NO_WAY although C to A costs 2000, since that edge runs one way. The diagonal is
  // NO_WAY as well when the network is used edge by edge.
  EXPECT_EQ(item["distances"], Json::parse("[[1000000000000, 1000, 1000000000000], [1000, 1000000000000, 1000], "
                                           "[2000, 1000, 1000000000000]]"));
}

// Rows are the node left and columns the node reached. On the line, a round tour from A would have
// to leave and return through B, which is refused over edges but allowed with shortest ways. Two
// nodes pass, since there and back visits each once. With both ends free, even a matrix without
// any way passes this check.
TEST_F(Tsp, reachabilityOfEveryNode) {
  const std::string P = "problem P: ";
  const Json line = Json::parse(R"([["M", 1, "M"], [1, "M", 1], ["M", 1, "M"]])");      // A - B - C
  const Json oneWay = Json::parse(R"([["M", 1, "M"], ["M", "M", 1], [1, "M", "M"]])");  // A -> B -> C -> A
  const Json outOnly = Json::parse(R"([["M", 1, 1], ["M", "M", 1], ["M", 1, "M"]])");   // nothing reaches A
  const Json pair = Json::parse(R"([["M", 1], [1, "M"]])");

  Json document = lineScenario();
  load(document);
  std::vector<const base::Record*> three;
  for (const base::Record* n : scenario->record().records("nodes")) three.push_back(n);
  const std::vector<const base::Record*> two{three[0], three[1]};
  const std::vector<const base::Record*> one{three[0]};

  struct Case {
    const std::vector<const base::Record*>* nodes;
    Json values, start, end;
    bool overEdges;
    std::string message;  // empty: passes
  } cases[] = {
      {&three, line, "A", "A", true,
       P + "Alpha (A) has only one neighbour in the network - a tour over the edges visits every node once and "
           "cannot leave it on the way it came; use the shortest ways through the network (networkMode shortestPaths)"},
      {&three, line, "A", "C", true, ""},   // a passage from end to end
      {&three, line, "A", "A", false, ""},  // shortest ways may turn back
      {&two, pair, "A", "A", true, ""},
      {&three, oneWay, "A", "A", true, ""},
      {&three, outOnly, "A", "A", true,
       P + "no way to Alpha (A) from another node in the network - check the direction of its edges"},
      {&three, outOnly, "A", nullptr, true, ""},  // an open tour starts at A
      {&one, Json::parse("[[0]]"), "A", "A", false,
       P + "no way from Alpha (A) to another node in the network - check the direction of its edges"},
      {&three, Json::parse(R"([["M","M","M"],["M","M","M"],["M","M","M"]])"), nullptr, nullptr, true, ""},
  };
  for (const Case& c : cases) {
    // Stays empty when nothing is thrown, which is what a passing case expects.
    std::string message;
    try {
      checkReachable(*c.nodes, c.values, c.start, c.end, c.overEdges, P);
    } catch (const ScenarioException& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message) << c.values.dump() << " " << c.start << " " << c.end;
  }
}

TEST_F(Tsp, routeBecomesLegsAndSummaryInTheScenarioUnit) {
  load(lineScenario());
  prepare("T");
  // The legs of this route add up to 4 km, not to 12345 m. The expected tourLength of 12.345
  // therefore shows that it comes from objVal and is not summed from the legs.
  const Json document = finish({{"objVal", 12345}, {"solvingTime", 0.5}, {"route", {0, 2, 1, 0}}});
  EXPECT_EQ(document["status"], "solution");
  EXPECT_EQ(document["valueUnit"], "km");
  const Json& results = document["results"];
  EXPECT_EQ(results["objVal"], 12.345);
  EXPECT_EQ(results["routes"], Json::parse(R"([{"nodes": ["A", "C", "B", "A"], "legs": [
      {"from": "A", "to": "C", "value": 2.0}, {"from": "C", "to": "B", "value": 1.0},
      {"from": "B", "to": "A", "value": 1.0}]}])"));
  // nrOfNodes is 3 although the route lists A twice: the return to the start is not counted.
  EXPECT_EQ(results["summary"], Json::parse(R"({"tourLength": 12.345, "nrOfNodes": 3, "longestLeg": 2.0})"));
  EXPECT_EQ(results["native"]["objVal"], 12345);
  // The order of the keys is part of what is checked, not just their presence.
  const std::vector<std::string> keys = base::keysOf(results);
  EXPECT_EQ(keys, (std::vector<std::string>{"objVal", "routes", "summary", "solvingTime", "native"}));
}

// No networkMode is given, and the network is then used through its shortest ways: no edges in the
// item, and 2000 m from A to C by way of B.
TEST_F(Tsp, shortestWaysThroughTheNetworkGiveEveryLegItsPath) {
  Json document = lineScenario();
  document["networks"] = {{"roads", {{"edges", {{{"from", "A"}, {"to", "B"}}, {{"from", "B"}, {"to", "C"}}}}}}};
  document["problems"] = {{{"name", "T"}, {"type", "tsp"}, {"network", "roads"}}};
  load(document);
  const Json item = prepare("T");
  EXPECT_EQ(item["distances"][0], Json::parse("[0, 1000, 2000]"));
  EXPECT_FALSE(item.contains("edges"));
  const Json results = finish({{"objVal", 4000}, {"solvingTime", 0.1}, {"route", {0, 2, 1, 0}}})["results"];
  const Json& route = results["routes"][0];
  EXPECT_EQ(route["legs"][0]["path"], Json::parse(R"(["A", "B", "C"])"));
  EXPECT_EQ(route["legs"][1]["path"], Json::parse(R"(["C", "B"])"));
  // The leg paths are joined with each shared node written once: A B C, then C B, then B A give A
  // B C B A.
  EXPECT_EQ(route["path"], Json::parse(R"(["A", "B", "C", "B", "A"])"));
}

// The path from A to C by B exists, so prepare succeeds. The answer then goes straight from A to
// C, which has no edge, and the mapper's failure has to end up as an error document instead of
// leaving finish as an exception.
TEST_F(Tsp, aRouteOverAMissingWayMakesTheDocumentAnError) {
  Json document = lineScenario();
  document["networks"] = {{"roads", {{"edges", {{{"from", "A"}, {"to", "B"}}, {{"from", "B"}, {"to", "C"}}}}}}};
  document["problems"] = {{{"name", "T"}, {"type", "tsp"}, {"network", "roads"}, {"networkMode", "edges"}}};
  load(document);
  prepare("T", {{"tourType", "path"}, {"endNode", "C"}});
  const Json doc = finish({{"objVal", 3}, {"solvingTime", 0.1}, {"route", {0, 2, 1}}});
  EXPECT_EQ(doc["status"], "error");
  EXPECT_EQ(doc["message"],
            "problem T: no tour through all nodes in the network - no way from Alpha to C - the tour visits every node "
            "once over the edges; use the shortest ways through the network (networkMode shortestPaths)");
  EXPECT_FALSE(doc.contains("results"));
}

}  // namespace
}  // namespace carvantaCore
