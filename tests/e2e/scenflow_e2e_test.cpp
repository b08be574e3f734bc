// Flow problems of a scenario solved through carvantaStdio: solveScenario, the
// job's end and the solution document of `result`, with bee-line matrices and
// without the matrix cache.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

// Every entry of fields is written over the base record, so a field named id, name or coordinates
// would replace the argument. Latitude comes first in the coordinates.
Json node(const std::string& id, const std::string& name, double lat, double lon, Json fields = Json::object()) {
  Json n = {{"id", id}, {"name", name}, {"coordinates", {lat, lon}}};
  for (const auto& [key, value] : fields.items()) n[key] = value;
  return n;
}

// Works as node does: fields are laid over from and to. Called without fields it gives an edge
// with neither capacity nor modes, as for T to K.
Json edge(const std::string& from, const std::string& to, Json fields = Json::object()) {
  Json e = {{"from", from}, {"to", to}};
  for (const auto& [key, value] : fields.items()) e[key] = value;
  return e;
}

// A source S and a sink K 0.02 degrees apart on the equator, a hub T halfway
// (reached by two parallel edges of capacity 6 and 3) and a detour over U north
// of T; distances in km.
Json flowScenario() {
  // The numbers fix the results the tests expect. Out of S lead 6 + 3 units to T and 5 to U, 14 in
  // all, while S supplies and K demands only 10. F is active but on no edge, and X is inactive and
  // used only by the network "closed"; both serve the warning and the refusals. The problems from
  // "Same" on, like "Back", are there to be refused.
  return {
      {"format", "carvanta"},
      {"version", 1},
      {"id", "flows"},
      {"units", {{"distance", "km"}, {"time", "min"}}},
      {"matrix", {{"matrixSource", "beeline"}}},
      {"nodes",
       {node("S", "Source", 0, 0, {{"roles", {"supplier"}}, {"supply", 10}}),
        node("T", "", 0, 0.01, {{"roles", {"transit"}}}),
        node("K", "Sink", 0, 0.02, {{"roles", {"customer"}}, {"demand", 10}}),
        node("U", "Detour", 0.01, 0.01, {{"roles", {"transit"}}}),
        node("F", "Far", 1, 1, {{"roles", {"supplier", "depot"}}, {"supply", 4}}),
        node("X", "Closed", 0.5, 0.5, {{"active", false}})}},
      {"networks",
       {{"net",
         {{"directed", true},
          {"edges",
           {edge("S", "T", {{"capacity", 6}}), edge("S", "T", {{"capacity", 3}}), edge("T", "K"),
            edge("S", "U", {{"capacity", 5}}), edge("U", "K", {{"capacity", 5}})}}}},
        {"closed", {{"edges", {edge("S", "X")}}}}}},
      {"problems",
       {{{"name", "Cheapest"}, {"type", "mincostflow"}, {"network", "net"}},
        {{"name", "Most"}, {"type", "maxflow"}, {"network", "net"}, {"parameters", {{"source", "S"}, {"sink", "K"}}}},
        {{"name", "Most by roles"}, {"type", "maxflow"}, {"network", "net"}, {"parameters", {{"endpoints", "roles"}}}},
        {{"name", "Way"},
         {"type", "shortestpath"},
         {"network", "net"},
         {"parameters", {{"startNode", "S"}, {"endNode", "K"}}}},
        {{"name", "Back"},
         {"type", "shortestpath"},
         {"network", "net"},
         {"parameters", {{"startNode", "K"}, {"endNode", "S"}}}},
        {{"name", "Same"},
         {"type", "shortestpath"},
         {"network", "net"},
         {"parameters", {{"startNode", "S"}, {"endNode", "S"}}}},
        {{"name", "No network"}, {"type", "maxflow"}},
        {{"name", "Inactive"}, {"type", "mincostflow"}, {"network", "closed"}},
        {{"name", "Off the network"},
         {"type", "maxflow"},
         {"network", "net"},
         {"parameters", {{"source", "F"}, {"sink", "K"}}}},
        {{"name", "No customers"},
         {"type", "maxflow"},
         {"network", "net"},
         {"parameters", {{"endpoints", "roles"}, {"roles", {{"destinations", "depot"}}}}}},
        {{"name", "No role"},
         {"type", "mincostflow"},
         {"network", "net"},
         {"parameters", {{"roles", {{"sources", "hub"}}}}}}}}};
}

// Adds nothing to HostTest, so these tests run with its host options; the test of many jobs needs
// others and has its own fixture.
class ScenflowE2e : public HostTest {};

// The document's frame, the key order of its results and its native results.
const Json& results(const Json& answer, const std::vector<std::string>& keys, const char* unit = "km") {
  // The checks are EXPECT because ASSERT needs a function returning void. The result is a
  // reference into answer, so callers keep the answer in a named variable as long as they read
  // from it.
  EXPECT_EQ(answer["status"], "solution") << answer.dump();
  const Json& doc = answer["solution"];
  EXPECT_EQ(doc["status"], "solution") << doc.dump();
  EXPECT_EQ(doc["valueUnit"], unit);
  EXPECT_EQ(doc["matrixInfo"]["source"], "beeline");
  // The keys are compared as a list, so their order counts as well as their presence.
  EXPECT_EQ(keysOf(doc["results"]), keys);
  // The document carries the job's own results unchanged under native, beside the edges, nodes or
  // routes made for the scenario.
  EXPECT_EQ(doc["results"]["native"], answer["results"]);
  return doc["results"];
}

TEST_F(ScenflowE2e, MinCostFlowFillsTheCheapWayAndSpillsOverTheDetour) {
  const Json scenario = flowScenario();
  // The rates come from the matrix and not from constants. Each step of 0.01 degrees is about 1.11
  // km, so a unit costs about 2.22 km over T and about 3.14 km over U.
  const double st = matrixKm(scenario, "S", "T"), tk = matrixKm(scenario, "T", "K"), su = matrixKm(scenario, "S", "U"),
               uk = matrixKm(scenario, "U", "K");
  const Json answer = solve(scenario, "Cheapest");
  const Json& r = results(answer, {"objVal", "edges", "solvingTime", "native"});
  // Of the 10 units, 6 + 3 = 9 fit on the parallel edges to T, and the last one has to go over U:
  // about 9 * 2.22 + 3.14 = 23.2.
  EXPECT_NEAR(r["objVal"].get<double>(), 9 * (st + tk) + 1 * (su + uk), 1e-6);
  const Json& edges = r["edges"];
  ASSERT_EQ(edges.size(), 5u) << edges.dump();
  struct Expected {
    const char *from, *to;
    double flow, rate;
    // Null marks an edge without a capacity, here T to K, and selects the shorter key list in the
    // loop below.
    Json capacity;
  } expected[] = {{"S", "T", 6, st, 6},
                  {"S", "T", 3, st, 3},
                  {"T", "K", 9, tk, nullptr},
                  {"S", "U", 1, su, 5},
                  {"U", "K", 1, uk, 5}};
  // Edges are matched by position, in the order the network gives them. The two edges from S to T
  // stay separate records, so from and to would not tell them apart.
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Json& e = edges[i];
    EXPECT_EQ(e["from"], expected[i].from);
    EXPECT_EQ(e["to"], expected[i].to);
    EXPECT_NEAR(e["flow"].get<double>(), expected[i].flow, 1e-6);
    EXPECT_NEAR(e["rate"].get<double>(), expected[i].rate, 1e-9);
    if (expected[i].capacity.is_null()) {
      EXPECT_EQ(keysOf(e), (std::vector<std::string>{"from", "to", "flow", "rate"}));
    } else {
      EXPECT_EQ(keysOf(e), (std::vector<std::string>{"from", "to", "flow", "rate", "capacity", "utilization"}));
      EXPECT_EQ(e["capacity"], expected[i].capacity);
      // The full edges give 6 / 6 and 3 / 3, so 1, and each half of the detour gives 1 / 5 = 0.2.
      EXPECT_NEAR(e["utilization"].get<double>(), expected[i].flow / expected[i].capacity.get<double>(), 1e-9);
    }
  }
  // The key is absent and not an empty list. F lies outside the network here too, but mincostflow
  // gives no warning for it, unlike maxflow by roles.
  EXPECT_FALSE(answer["solution"].contains("warnings"));
}

TEST_F(ScenflowE2e, MaxFlowBetweenTwoNodesAndBetweenTheRoles) {
  const Json scenario = flowScenario();
  {
    const Json answer = solve(scenario, "Most");
    const Json& r = results(answer, {"objVal", "edges", "solvingTime", "native"});
    // Between two named nodes the supply of 10 at S sets no limit; only the capacities do: 6 + 3
    // over T and 5 over U make 14.
    EXPECT_NEAR(r["objVal"].get<double>(), 14, 1e-9);
    const double flows[] = {6, 3, 9, 5, 5};
    ASSERT_EQ(r["edges"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(r["edges"][i]["flow"].get<double>(), flows[i], 1e-9);
    EXPECT_EQ(answer["solution"]["problem"]["type"], "maxflow");
  }
  {
    // F supplies too, but no edge reaches it: warned about and left out.
    const Json answer = solve(scenario, "Most by roles");
    // With endpoints by role the results gain a nodes record with the flow of each end, and supply
    // and demand now bound the flow at 10, below the 14 the edges could take.
    const Json& r = results(answer, {"objVal", "edges", "nodes", "solvingTime", "native"});
    EXPECT_NEAR(r["objVal"].get<double>(), 10, 1e-9);
    EXPECT_EQ(r["nodes"], (Json{{"S", {{"flow", 10}}}, {"K", {{"flow", 10}}}}));
    EXPECT_EQ(answer["results"]["flows"].size(), 7u);  // the network's arcs and the two added ones
    // Only the sum into K is fixed. The way over T may carry 5 to 9 units and the one over U the
    // rest, so 9 + 1 and 5 + 5 are equally good and single edge flows are not checked.
    double intoK = 0;
    for (const Json& e : r["edges"])
      if (e["to"] == "K") intoK += e["flow"].get<double>();
    EXPECT_NEAR(intoK, 10, 1e-9);
    const Json& doc = answer["solution"];
    // The warning names the node by its name Far, not by its id F, in the text as well as in the
    // code record.
    EXPECT_EQ(doc["warnings"], Json::array({"maxflow: not in the network, ignored: Far"}));
    EXPECT_EQ(doc["warningCodes"], Json::array({{{"code", "notInNetwork"}, {"nodes", "Far"}}}));
  }
}

TEST_F(ScenflowE2e, ShortestPathIsOneRouteWithItsLegs) {
  const Json scenario = flowScenario();
  const double st = matrixKm(scenario, "S", "T"), tk = matrixKm(scenario, "T", "K");
  const Json answer = solve(scenario, "Way");
  const Json& r = results(answer, {"objVal", "routes", "summary", "solvingTime", "native"});
  EXPECT_EQ(answer["solution"]["problem"]["type"], "shortestpath");
  ASSERT_EQ(r["routes"].size(), 1u);
  const Json& route = r["routes"][0];
  // The way over T is about 2.22 km against 3.14 km over U, so the route must go through T.
  EXPECT_EQ(route["nodes"], Json::array({"S", "T", "K"}));
  ASSERT_EQ(route["legs"].size(), 2u);
  EXPECT_EQ(keysOf(route["legs"][0]), (std::vector<std::string>{"from", "to", "value"}));
  EXPECT_EQ(route["legs"][0]["from"], "S");
  EXPECT_EQ(route["legs"][1]["to"], "K");
  EXPECT_NEAR(route["legs"][0]["value"].get<double>(), st, 1e-9);
  EXPECT_NEAR(route["legs"][1]["value"].get<double>(), tk, 1e-9);
  // Compared without a tolerance: the objective has to be exactly the sum of the leg values shown,
  // added in route order.
  EXPECT_EQ(r["objVal"], route["legs"][0]["value"].get<double>() + route["legs"][1]["value"].get<double>());
  EXPECT_EQ(r["summary"], (Json{{"pathLength", r["objVal"]}, {"nrOfLegs", 2}}));
}

// Scenario jobs submitted while others end and are fetched: the answer of
// every one of them carries its solution document.
class ScenflowManyE2e : public HostTest {
 protected:
  // The override returns the whole set of options, so --noMatrixCache has to stand here beside
  // --maxProblems.
  StdioOptions hostOptions() const override { return StdioOptions{.args = {"--noMatrixCache", "--maxProblems", "4"}}; }
};

// One loop reads three kinds of messages in whatever order they come: jobStatus notifications,
// answers to submissions (ids s0, s1 and so on) and answers to result requests (ids beginning with
// r). A job is fetched as soon as both its id and its end are known, and the test ends after 120
// fetched answers.
TEST_F(ScenflowManyE2e, EveryFetchedScenarioJobHasItsDocument) {
  const Json request = {{"scenario", flowScenario()}, {"problem", "Way"}};
  const int total = 120;
  int sent = 0, fetched = 0;
  // Job ids answered to a submission, and job ids whose end came before that answer.
  std::set<std::string> jobs, ended;
  // Only sends; the answer with the job id is picked up later by the read loop. The counter sent
  // also numbers the requests, so their ids are unique.
  const auto submit = [&] {
    host->send(base::writeProtocol(Json{
        {"jsonrpc", "2.0"}, {"id", "s" + std::to_string(sent++)}, {"method", "solveScenario"}, {"params", request}}));
  };
  // Called once for each job, by whichever comes second: the answer to its submission or the
  // notice of its end.
  const auto fetch = [&](const std::string& id) {
    host->send(base::writeProtocol(
        Json{{"jsonrpc", "2.0"}, {"id", "r" + id}, {"method", "result"}, {"params", {{"id", id}}}}));
    // Every fetch sends the next submission right behind it, which keeps submitting, ending and
    // fetching interleaved. After the 8 at the start the first 112 fetches submit one more each,
    // and the last 8 none.
    if (sent < total) submit();
  };
  // These first submissions start the cycle; without them no job would end and nothing would be
  // fetched.
  for (int i = 0; i < 8; ++i) submit();
  while (fetched < total) {
    const Json m = host->readMessage();
    // Answers carry no method, so the default "" sends them on to the part below.
    if (m.value("method", "") == "jobStatus") {
      const std::string status = m["params"]["status"];
      const std::string id = m["params"]["id"];
      // Any other status counts as the end of the job, also a failed one; its fetched answer then
      // fails the check of the status.
      if (status == "waiting" || status == "running") continue;
      // erase returns 1 if the submission was already answered. Otherwise the end came first, and
      // the id waits in ended for that answer.
      if (jobs.erase(id)) {
        fetch(id);
      } else {
        ended.insert(id);
      }
      continue;
    }
    const std::string rid = m.value("id", "");
    // An error answer stops the test here, before its missing result is read and before the loop
    // waits for a job that will not come.
    ASSERT_TRUE(m.contains("result")) << m.dump();
    if (rid.rfind("s", 0) == 0) {
      const std::string id = m["result"]["id"];
      // The mirror of the case above: the end was seen first, so the job is fetched at once. An id
      // is thus in at most one of the two sets.
      if (ended.erase(id)) {
        fetch(id);
      } else {
        jobs.insert(id);
      }
      continue;
    }
    // What gets here answers a result request, since submissions and notifications have been dealt
    // with above.
    ++fetched;
    EXPECT_EQ(m["result"]["status"], "solution") << m.dump();
    EXPECT_TRUE(m["result"].contains("solution")) << m.dump();
  }
}

TEST_F(ScenflowE2e, PreparationRefusals) {
  const Json scenario = flowScenario();
  // Each case fails for one reason. The network is directed, so nothing leads back from K; X is
  // inactive; F is active but on no edge. With destinations of role depot only F would qualify,
  // and it is outside the network. No node has the role hub.
  const std::pair<const char*, const char*> cases[] = {
      {"Back", "problem Back: no way from Sink (K) to Source (S) in the network - check the direction of the edges"},
      {"Same", "problem Same: start and end are the same node"},
      {"No network", "problem No network: maxflow needs a network"},
      {"Inactive", "problem Inactive: unknown or inactive node of the network X"},
      {"Off the network", "problem Off the network: Far (F) is no node of the network"},
      {"No customers", "problem No customers: maxflow needs suppliers and customers in the network"},
      {"No role", "problem No role: no node with role hub in the network"},
  };
  for (const auto& [problem, message] : cases) {
    SCOPED_TRACE(problem);
    const Json error = refusal(scenario, problem);
    EXPECT_EQ(error["message"], message);
  }
}

// S supplies commodities A, B, C to K through two warehouses W1 and W2, one way
// and 0.01 degrees a step; truck is cheap but not offered between W1 and W2.
Json kindsScenario() {
  // The same quantities stand at S and K. "Goods" reads them per commodity and takes A and C, 4 +
  // 6 = 10; "Modes" and "Stages" use the plain supply and demand of 10. The edge from W2 to K
  // names no modes and is open to both.
  const Json quantities = {{"A", 4}, {"B", 1}, {"C", 6}};
  return {{"id", "kinds"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}}},
          {"nodes",
           {node("S", "Source", 0, 0, {{"roles", {"supplier"}}, {"supply", 10}, {"supplies", quantities}}),
            node("W1", "First", 0, 0.01, {{"roles", {"candidate"}}, {"fixedCost", 5}, {"capacity", 20}}),
            node("W2", "Second", 0, 0.02, {{"roles", {"candidate"}}, {"fixedCost", 5}}),
            node("K", "Sink", 0, 0.03, {{"roles", {"customer"}}, {"demand", 10}, {"demands", quantities}})}},
          {"commodities",
           {{{"id", "A"}, {"costPerKm", 1}}, {{"id", "B"}, {"costPerKm", 1}}, {{"id", "C"}, {"costPerKm", 2}}}},
          {"modes", {{{"id", "truck"}, {"costPerKm", 1}}, {{"id", "rail"}, {"costPerKm", 5}}}},
          {"networks",
           {{"chain",
             {{"directed", true},
              {"edges",
               {edge("S", "W1", {{"modes", {{"truck", Json::object()}, {"rail", Json::object()}}}}),
                edge("W1", "W2", {{"modes", {{"rail", Json::object()}}}}), edge("W2", "K")}}}},
            {"plain", {{"directed", true}, {"edges", {edge("S", "K")}}}}}},
          {"problems",
           {{{"name", "Goods"},
             {"type", "multicommodity"},
             {"network", "chain"},
             {"parameters", {{"commodities", {"C", "A"}}}}},
            {{"name", "Modes"}, {"type", "multimodal"}, {"network", "chain"}},
            {{"name", "Stages"},
             {"type", "multistagewlp"},
             {"network", "chain"},
             {"parameters", {{"isSingleSource", true}}}},
            {{"name", "No goods"},
             {"type", "multicommodity"},
             {"network", "chain"},
             {"parameters", {{"commodities", {"Z"}}}}},
            {{"name", "No warehouses"}, {"type", "multistagewlp"}, {"network", "plain"}}}}};
}

TEST_F(ScenflowE2e, MultiCommodityMultiModalAndMultiStage) {
  const Json scenario = kindsScenario();
  const double d1 = matrixKm(scenario, "S", "W1"), d2 = matrixKm(scenario, "W1", "W2"),
               d3 = matrixKm(scenario, "W2", "K");
  {
    const Json answer = solve(scenario, "Goods");
    const Json& r = results(answer, {"objVal", "edges", "solvingTime", "native"}, "costs");
    // Every unit takes the whole chain, and B is left out: 4 units at 1 and 6 units at 2 per km
    // make 16 per km, about 53.4 over 3.34 km.
    EXPECT_NEAR(r["objVal"].get<double>(), (d1 + d2 + d3) * (4 * 1 + 6 * 2), 1e-6);
    ASSERT_EQ(r["edges"].size(), 3u);
    const Json& e = r["edges"][1];
    EXPECT_EQ(keysOf(e), (std::vector<std::string>{"from", "to", "flow", "flows", "rates", "costs"}));
    EXPECT_EQ(keysOf(e["flows"]), (std::vector<std::string>{"A", "C"}));  // the scenario's order
    EXPECT_NEAR(e["flow"].get<double>(), 10, 1e-6);
    EXPECT_NEAR(e["rates"]["C"].get<double>(), 2 * d2, 1e-9);
    EXPECT_NEAR(e["costs"].get<double>(), d2 * 16, 1e-6);
  }
  {
    const Json answer = solve(scenario, "Modes");
    const Json& r = results(answer, {"objVal", "edges", "summary", "solvingTime", "native"}, "costs");
    EXPECT_EQ(keysOf(r["summary"]), (std::vector<std::string>{"totalVarCosts", "totalFixedCosts"}));
    // Truck at 1 per km serves the outer steps, rail at 5 the middle one, so the ten units cost
    // about 10 * 7 * 1.11 = 77.8.
    EXPECT_NEAR(r["objVal"].get<double>(), 10 * (d1 + 5 * d2 + d3), 1e-6);
    ASSERT_EQ(r["edges"].size(), 3u);
    const char* used[] = {"truck", "rail", "truck"};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(keysOf(r["edges"][i]), (std::vector<std::string>{"from", "to", "flow", "modes", "rates", "costs"}));
      // Only the mode that carries flow is listed: the first edge offers rail too, but truck is
      // cheaper.
      EXPECT_EQ(keysOf(r["edges"][i]["modes"]), std::vector<std::string>{used[i]});
    }
  }
  {
    const Json answer = solve(scenario, "Stages");
    const Json& r = results(answer, {"objVal", "edges", "nodes", "summary", "solvingTime", "native"});
    // Both warehouses lie on the only way and must open, which adds 5 + 5 to the ten units'
    // distance.
    EXPECT_NEAR(r["objVal"].get<double>(), 10 * (d1 + d2 + d3) + 10, 1e-6);
    EXPECT_EQ(r["summary"]["nrOfOpen"], 2);
    EXPECT_EQ(r["summary"]["totalOpeningCosts"], answer["results"]["totalOpeningCosts"]);
    EXPECT_EQ(r["nodes"]["W1"]["open"], 1);
    EXPECT_EQ(r["nodes"]["W1"]["capacity"], 20);
    // The ten units fill half of the capacity of 20.
    EXPECT_NEAR(r["nodes"]["W1"]["utilization"].get<double>(), 0.5, 1e-9);
    EXPECT_EQ(r["nodes"]["W2"]["open"], 1);
    ASSERT_EQ(r["edges"].size(), 3u);
    EXPECT_EQ(keysOf(r["edges"][0]), (std::vector<std::string>{"from", "to", "flow", "rate", "used"}));
  }
  const std::pair<const char*, const char*> refusals[] = {
      {"No goods", "problem No goods: multicommodity needs commodities"},
      {"No warehouses", "problem No warehouses: multistagewlp needs nodes with role candidate (warehouses)"}};
  for (const auto& [problem, message] : refusals) EXPECT_EQ(refusal(scenario, problem)["message"], message);
  Json noModes = scenario;
  noModes["modes"] = Json::array();
  // The edges lose their modes as well, so that none still names truck or rail; erasing the key
  // where it is absent, as from W2 to K, does nothing.
  for (Json& e : noModes["networks"]["chain"]["edges"]) e.erase("modes");
  EXPECT_EQ(refusal(noModes, "Modes")["message"], "problem Modes: multimodal needs modes");
  // Supplies and demands per commodity are needed at every end of the network.
  Json noSupplies = scenario;
  // An empty record counts as missing, just as the erased key of K does below.
  noSupplies["nodes"][0]["supplies"] = Json::object();
  EXPECT_EQ(refusal(noSupplies, "Goods")["message"], "problem Goods: supplies per commodity missing at Source (S)");
  Json noDemands = scenario;
  noDemands["nodes"][3].erase("demands");
  EXPECT_EQ(refusal(noDemands, "Goods")["message"], "problem Goods: demands per commodity missing at Sink (K)");
  Json minCap = scenario;
  minCap["nodes"][1]["minCap"] = 1;
  // This one is refused by the model and not by the preparation, so the job ends with status error
  // and a document that carries the message; solve is used here instead of refusal.
  const Json refused = solve(minCap, "Modes");
  EXPECT_EQ(refused["status"], "error");
  EXPECT_EQ(refused["solution"]["status"], "error");
  EXPECT_EQ(refused["solution"]["message"],
            "Carvanta error: Minimal capacities of the nodes are not supported by MultiModalFlow");
}

TEST_F(ScenflowE2e, TheExampleScenarioSolvesAndItsResultsFitTheSchema) {
  const Json scenario = base::parseJson(base::readFile(FLOWS_EXAMPLE));
  std::vector<std::pair<std::string, Json>> answers;
  // The names must match problems of the example file, and all answers are collected so that one
  // schema check covers them.
  for (const char* problem :
       {"Cheapest flow", "Throughput", "Port to Stuttgart", "Two commodities", "Road and rail", "Hubs to open"}) {
    SCOPED_TRACE(problem);
    const Json answer = solve(scenario, problem);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    EXPECT_EQ(answer["solution"]["status"], "solution");
    answers.emplace_back("", answer);
  }
  EXPECT_TRUE(fitResultSchema(answers));
}

}  // namespace
}  // namespace e2e
