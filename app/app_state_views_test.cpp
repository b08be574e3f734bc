// The derived views of nodes and of stored solutions.
#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/model/solution_fixtures.h"

namespace app {
namespace {

using testing::doc;
using Ids = std::vector<std::string>;

// Keeps the order of the nodes, so a comparison with a literal list checks the order of a view as
// well as its members.
Ids idsOf(const std::vector<Node>& nodes) {
  Ids out;
  for (const Node& n : nodes) out.push_back(n.id());
  return out;
}

// Stores a solution of the chosen problem that fits the scenario as it is now.
void store(AppState& state, std::string_view results, std::string_view extra = "") {
  // The text of extra is spliced in right after the status, so it has to begin with a comma, as in
  // `, "valueUnit": "h"`. Left empty, the JSON is still well formed. The results are pasted in as
  // raw JSON, not quoted.
  JsonObject doc = readJson(std::string(R"({"format": "carvantaSolution", "status": "solution")") + std::string(extra) +
                            R"(, "results": )" + std::string(results) + "}")
                       .asObject();
  // The solution is stored with the edit count and the edges and nodes of this moment, which makes
  // it fit the scenario as it stands. A problem has to be chosen before, since its name is read
  // without a test, and an earlier solution of the same problem is replaced.
  const auto [edges, nodes] = state.structure();
  state.solutions[*state.problemName] = SolutionState{doc, state.editCount, edges, nodes};
}

// Adds nothing to the base fixture, which supplies open() and the preferences prefs_ that the
// tests read.
class Views : public testing::LogicTest {};

// Each node stands for one case: S and C have roles and amounts, T has no role, R has only the
// role transit, K has a role that a min cost flow does not use, and X is a customer that is
// switched off. The edges come with each test, since they decide which nodes are in transit.
const char* kFlowNodes = R"([
    {"id": "S", "name": "Mill", "coordinates": [0, 0], "roles": ["supplier"], "supply": 5},
    {"id": "T", "coordinates": [0, 1]},
    {"id": "R", "coordinates": [0, 2], "roles": ["transit"]},
    {"id": "K", "coordinates": [0, 3], "roles": ["candidate"]},
    {"id": "C", "coordinates": [1, 0], "roles": ["customer"], "demand": 5},
    {"id": "X", "coordinates": [1, 1], "roles": ["customer"], "active": false}])";

TEST_F(Views, RolesRelevanceAndTransitNodes) {
  AppState& state =
      open(doc(kFlowNodes, R"(, "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"}]}},
      "problems": [{"name": "F", "type": "mincostflow", "network": "net"}, {"name": "R", "type": "tsp",
        "parameters": {"startNode": "S"}}, {"name": "Odd", "type": "unknown"}])"),
           "F");
  EXPECT_EQ(state.problemRoles(), (Ids{"supplier", "customer"}));
  EXPECT_EQ(state.assignableRoles(), (Ids{"supplier", "customer", "transit"}));
  EXPECT_FALSE(state.combinedRoles());
  // Looks the node up in the current scenario on each call, so the lambda can be used again after
  // a change of problem or an edit. The id must exist, because the result is dereferenced without
  // a test.
  const auto node = [&](const char* id) { return *state.scenario().node(id); };
  EXPECT_TRUE(state.isTransit(node("T")));   // an edge end without a role of the problem
  EXPECT_TRUE(state.isTransit(node("R")));   // the role transit on no edge
  EXPECT_FALSE(state.isTransit(node("K")));  // candidate is no role here, and K is on no edge
  EXPECT_FALSE(state.isTransit(node("S")));
  EXPECT_TRUE(state.isRelevant(node("T")));
  EXPECT_FALSE(state.isRelevant(node("K")));
  EXPECT_FALSE(state.isRelevant(node("X")));  // inactive
  // S and C are also edge ends but play a role of the problem, so they are left out. The result
  // keeps the order of the nodes in the scenario.
  EXPECT_EQ(idsOf(state.nodesOf(std::string("@transit"))), (Ids{"T", "R"}));
  // The empty string asks for the nodes that are left over: no role of this problem and not in
  // transit. T has no role either, but its edges make it a transit node, so only K remains.
  EXPECT_EQ(idsOf(state.nodesOf(std::string(""))), (Ids{"K"}));
  // The filter by role does not look at the active flag, so X is listed although isRelevant
  // rejects it.
  EXPECT_EQ(idsOf(state.nodesOf(std::string("customer"))), (Ids{"C", "X"}));
  EXPECT_EQ(state.nodesOf(std::nullopt).size(), 6u);
  // T ends one edge and starts the other but is listed once.
  EXPECT_EQ(state.networkNodeIds(), (Ids{"S", "T", "C"}));
  EXPECT_EQ(state.symbolRoles(node("S")), (Ids{"supplier"}));
  // R stays a candidate although it already has the role transit, because no edge touches it. T is
  // missing since it is on an edge, X since it is a customer.
  EXPECT_EQ(state.transitCandidates(), (Ids{"R", "K"}));
  // The stage counts the steps along the edges from the source: S is 0, T is 1 and C, behind T, is
  // 2. An id that is not in the network has no stage, which differs from stage 0.
  EXPECT_EQ(state.stageOf("S"), 0);
  EXPECT_EQ(state.stageOf("C"), 2);
  EXPECT_EQ(state.stageOf("T"), 1);
  EXPECT_EQ(state.stageOf("nowhere"), std::nullopt);

  state.chooseProblem("R");  // a tsp: no roles, every active node takes part
  EXPECT_TRUE(state.problemRoles().empty());
  EXPECT_TRUE(state.isRelevant(node("K")));
  EXPECT_FALSE(state.isRelevant(node("X")));
  // A tsp has no roles, so the symbols come from the parameters: the start node is drawn as a
  // supplier, each other node asked here as a customer.
  EXPECT_EQ(state.symbolRoles(node("S")), (Ids{"supplier"}));
  EXPECT_EQ(state.symbolRoles(node("C")), (Ids{"customer"}));
  // With an open start the parameter startNode no longer singles out S, although it is still set,
  // and S gets the same symbol as the rest.
  state.edit([](Scenario& s) { s.problem("R")->parameters().set("tourType", "openStart"); });
  EXPECT_EQ(state.symbolRoles(node("S")), (Ids{"customer"}));

  state.chooseProblem("Odd");  // no module: the seven roles
  EXPECT_EQ(state.problemRoles().size(), 7u);
  EXPECT_TRUE(state.isRelevant(node("R")));
  EXPECT_FALSE(state.isRelevant(node("T")));
  EXPECT_EQ(state.spec(), nullptr);
}

TEST_F(Views, DemandCapacityAndDeliveries) {
  // The customers cover a given demand, none, and one that is switched off. The three pickups all
  // deliver to C1 at first: one with an amount, one without, one inactive.
  AppState& state = open(doc(R"([
      {"id": "C1", "coordinates": [0, 0], "roles": ["customer"], "demand": 5},
      {"id": "C2", "coordinates": [0, 0], "roles": ["customer"]},
      {"id": "C3", "coordinates": [0, 0], "roles": ["customer"], "demand": 2},
      {"id": "C4", "coordinates": [0, 0], "roles": ["customer"], "demand": 9, "active": false},
      {"id": "P1", "coordinates": [0, 0], "roles": ["pickup"], "amount": 3, "deliveryTo": "C1"},
      {"id": "P2", "coordinates": [0, 0], "roles": ["pickup"], "deliveryTo": "C1"},
      {"id": "P3", "coordinates": [0, 0], "roles": ["pickup"], "amount": 4, "deliveryTo": "C1", "active": false}])",
                             R"(, "problems": [{"name": "M", "type": "contpmedian", "parameters": {"p": 3}},
                                 {"name": "W", "type": "wlp"}])"),
                         "M");
  // C4 is inactive, so its 9 is left out; with it the sum would be 17.
  EXPECT_EQ(state.totalDemand(), 8.0);  // 5 + 1 for the one without + 2
  // The p = 3 locations must take the whole demand between them: 8 / 3 is 2.67, and rounding down
  // to 2 would leave room for only 6.
  EXPECT_EQ(state.minCapacity(), 3);    // ceil(8 / 3)
  state.edit([](Scenario& s) { s.node("C3")->set("demand", 4); });
  EXPECT_EQ(state.minCapacity(), 4);  // ceil(10 / 3)
  state.chooseProblem("W");
  EXPECT_EQ(state.minCapacity(), std::nullopt);  // discrete locations
  EXPECT_TRUE(state.combinedRoles());
  // Each entry pairs a pickup with its amount, in the order of the nodes. P2 has no amount and
  // counts as 0, unlike a customer without demand, who counts as 1. P3 is inactive and does not
  // appear.
  const auto d = state.deliveries(*state.scenario().node("C1"));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].first.id(), "P1");
  EXPECT_EQ(d[0].second, 3.0);
  EXPECT_EQ(d[1].second, 0.0);
  // After edits the deliveries follow: a pickup that names another node, one
  // switched on again, and none for a node that no pickup names.
  state.edit([](Scenario& s) {
    s.node("P1")->set("deliveryTo", "C2");
    s.node("P3")->setActive(true);
  });
  const auto after = state.deliveries(*state.scenario().node("C1"));
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].first.id(), "P2");
  EXPECT_EQ(after[1].first.id(), "P3");
  EXPECT_EQ(after[1].second, 4.0);
  ASSERT_EQ(state.deliveries(*state.scenario().node("C2")).size(), 1u);
  EXPECT_TRUE(state.deliveries(*state.scenario().node("C3")).empty());
}

TEST_F(Views, TextsOfValues) {
  // Time windows are minutes after midnight, so 480 is 08:00 and 1020 is 17:00. The mode m2 has an
  // empty name on purpose, to show what is printed in place of a name.
  AppState& state = open(doc(R"([{"id": "A", "name": "Alpha", "coordinates": [0, 0], "roles": ["customer"],
      "demand": 1234.5, "timeWindow": [480, 1020]}, {"id": "B", "coordinates": [0, 0]}])",
                             R"(, "modes": [{"id": "m1", "name": "Road"}, {"id": "m2", "name": ""}],
      "problems": [{"name": "V", "type": "vrp", "parameters": {"useTimeWindows": true}}])"),
                         "V");
  // The value is JSON text. A text of nullopt means there is nothing to show, which is not the
  // same as the empty text that `{}` gives.
  struct Case {
    const char* value;
    std::optional<std::string> text;
  };
  // An array prints as a range, and an end that is missing or no number stays blank while the dash
  // remains. Numbers get at most two decimals. An object of objects lists the names of the modes,
  // with the id where the name is empty (m2) or the mode unknown (m9). An object of numbers is
  // summed, skipping what is no number: 2 + 3.5 = 5.5.
  const Case cases[] = {
      {"null", std::nullopt},
      {R"("M")", "∞"},
      {"[480, 1020]", "480 – 1,020"},
      {"[480]", "480 – "},
      {"[]", " – "},
      {R"(["x", 2.5])", " – 2.5"},
      {"12.345", "12.35"},
      {R"({"m1": {"cost": 1}, "m2": {}, "m9": {}})", "Road, m2, m9"},
      {"{}", ""},
      {R"({"c1": 2, "c2": 3.5, "c3": "x"})", "5.5"},
      {R"("text")", "text"},
      {"true", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(state.fieldText(readJson(c.value)), c.text) << c.value;

  // This node is read before the edits below and still gives the new time window afterwards, so it
  // need not be fetched again.
  const Node a = *state.scenario().node("A");
  const ModuleSpec& vrp = *state.spec();
  // The field is picked by position. The assertion on its key stops the test if the order of roles
  // or fields in the module changes, before a wrong field is compared.
  const FieldSpec& tw = vrp.roles[1].fields[2];
  ASSERT_EQ(tw.key, "timeWindow");
  // The field decides the form: as a time window the pair prints as clock times, while fieldText
  // above prints the same pair as plain numbers.
  EXPECT_EQ(state.nodeFieldText(a, tw), "08:00 – 17:00");
  state.edit([](Scenario& s) { s.node("A")->set("timeWindow", readJson(R"(["x", 600])")); });
  EXPECT_EQ(state.nodeFieldText(a, tw), " – 10:00");  // an end that is no number stays empty
  // These specs are built by hand to try units on one stored value, whatever the module declares.
  // `@distance` is a placeholder that is replaced by the distance unit, here km, whereas the unit
  // € is not appended to the number.
  FieldSpec distance{.key = "demand", .unit = "@distance"};
  EXPECT_EQ(state.nodeFieldText(a, distance), "1,234.5 km");
  FieldSpec money{.key = "demand", .unit = "€"};
  EXPECT_EQ(state.nodeFieldText(a, money), "1,234.5");
  // A field of kind node holds an id and prints the name of that node. Without a value there is no
  // text at all, and an id that names no node is printed as it is, so a dangling reference stays
  // visible.
  FieldSpec target{.key = "deliveryTo", .kind = FieldKind::node};
  EXPECT_EQ(state.nodeFieldText(a, target), std::nullopt);
  state.edit([](Scenario& s) { s.node("B")->set("deliveryTo", "A"); });
  EXPECT_EQ(state.nodeFieldText(*state.scenario().node("B"), target), "Alpha");
  state.edit([](Scenario& s) { s.node("B")->set("deliveryTo", "gone"); });
  EXPECT_EQ(state.nodeFieldText(*state.scenario().node("B"), target), "gone");

  const auto data = state.nodeData(a);
  ASSERT_EQ(data.size(), 2u);  // demand and the time window; no service time
  EXPECT_EQ(data[0].first->key, "demand");
  EXPECT_EQ(data[0].second, "1,234.5");

  // Without a solution a value counts as money with two decimals. A unit passed in takes
  // precedence: `costs` means money again, and minutes turn into hours, 90 into 1:30.
  EXPECT_EQ(state.valueText(2.5), "2.50 €");  // no solution shown
  EXPECT_EQ(state.valueText(2.5, std::string("km")), "2.5 km");
  EXPECT_EQ(state.valueText(2.5, std::string("costs")), "2.50 €");
  EXPECT_EQ(state.valueText(90, std::string("min")), "1:30 h");
  // From here on the unit of the stored solution is the default, so the same 2.5 that printed as
  // money now reads as 2 hours and 30 minutes.
  store(state, R"({"routes": []})", R"(, "valueUnit": "h")");
  EXPECT_EQ(state.valueText(2.5), "2:30 h");
  EXPECT_TRUE(state.valuesAreTimes());
  EXPECT_TRUE(state.isRoute());

  EXPECT_EQ(state.via(readJson(R"({"path": ["A", "B"]})").asObject()), "");
  // Only the first and the last entry of the path are dropped. The inner A and B stay although
  // they equal the ends, and Q, which is no node, appears with its id.
  EXPECT_EQ(state.via(readJson(R"({"path": ["A", "A", "B", "Q", "B"]})").asObject()), "via Alpha, B, Q");
  EXPECT_EQ(state.via(readJson(R"({"from": "A"})").asObject()), "");
}

TEST_F(Views, SolutionsOfLocationProblems) {
  // W has no network, and the network net starts without edges. It is given to the problem P only
  // at the end, to change the structure under a stored solution.
  AppState& state = open(doc(R"([
      {"id": "W1", "coordinates": [0, 0], "roles": ["candidate"]},
      {"id": "W2", "coordinates": [0, 1], "roles": ["candidate"]},
      {"id": "W3", "coordinates": [0, 2], "roles": ["candidate"]},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4, "costFactor": 2},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"]},
      {"id": "C3", "coordinates": [1, 2], "roles": ["customer"]}])",
                             R"(, "networks": {"net": {"edges": []}},
      "problems": [{"name": "W", "type": "wlp"}, {"name": "M", "type": "contpmedian", "parameters": {"p": 2}},
                   {"name": "P", "type": "pmedian", "parameters": {"p": 1}}])"),
                         "W");
  // On an optional this checks that there is no answer, not that the answer is false. An unserved
  // customer is an optional holding false, as for C3 below.
  EXPECT_FALSE(state.customerServed("C1"));  // no solution yet
  store(state, fixtures::wlp);
  // The list follows the results, not the scenario: ZZ is no node here but is still listed, so an
  // id from it may not resolve to a node. A closed location is kept with false.
  EXPECT_EQ(state.openNodes(), (std::vector<std::pair<std::string, bool>>{{"W1", true}, {"W2", false}, {"ZZ", true}}));
  EXPECT_EQ(state.customerServed("W1"), std::nullopt);  // no customer
  EXPECT_EQ(state.customerServed("C1"), true);
  EXPECT_EQ(state.customerServed("C3"), false);
  EXPECT_EQ(state.customerServed("nowhere"), std::nullopt);
  // A new solve brings a new results map: the served customers are read again.
  store(state, R"({"nodes": {"W1": {"open": 1}}, "assignments": [{"from": "W1", "to": "C3", "flow": 1}]})");
  // No edit lies between the two calls of store, so the edit count is the same for both solutions.
  // Answers kept by edit count alone would still report C1 as served.
  EXPECT_EQ(state.customerServed("C1"), false);
  EXPECT_EQ(state.customerServed("C3"), true);
  const auto analysis = state.analysis();
  ASSERT_TRUE(analysis);
  EXPECT_EQ(analysis->uses.size(), 4u);  // W1, then three customers
  EXPECT_FALSE(state.objectiveWeighted());

  state.chooseProblem("M");
  // The problem M has no solution yet. Hidden means that there is one which no longer fits, so the
  // answer is no.
  EXPECT_FALSE(state.solutionHidden());
  store(state, fixtures::contpmedian);
  const auto found = state.foundLocations();
  ASSERT_EQ(found.size(), 2u);  // C1 is a node of the scenario, F3 has no position
  EXPECT_EQ(found[0].first, "F1");
  EXPECT_EQ(found[0].second.lat, 52.5);
  EXPECT_EQ(found[1].first, "F2");
  // A location that the solver found has no node, so its name is made from its number. A node
  // without a name and an unknown id both give the id back.
  EXPECT_EQ(state.nameOf("F2"), "Location 2");
  EXPECT_EQ(state.nameOf("C1"), "C1");
  EXPECT_EQ(state.nameOf("elsewhere"), "elsewhere");
  const auto located = state.analysis();
  ASSERT_TRUE(located);
  // The analysis supplies a node for the found location F1 as well, so its uses can be read like
  // those of scenario nodes.
  EXPECT_EQ(located->use("F1")->node.name(), "Location 1");
  EXPECT_EQ(located->use("F1")->partners.size(), 1u);
  EXPECT_TRUE(state.objectiveWeighted());  // contpmedian weighs by demand by default

  state.chooseProblem("P");
  store(state, fixtures::wlp);
  EXPECT_TRUE(state.objectiveWeighted());  // C1's cost factor 2
  // This edit raises the edit count but leaves the structure alone, so the solution stays visible.
  // With the factor at 1 no customer is weighted, and C1's demand of 4 does not count as a weight
  // here.
  state.edit([](Scenario& s) { s.node("C1")->set("costFactor", 1); });
  EXPECT_FALSE(state.objectiveWeighted());

  // A change of the structure hides the solution until the next solve.
  EXPECT_FALSE(state.solutionHidden());
  // Naming a network and adding an edge alter the edges that were stored with the solution. The
  // views then answer as if nothing had been solved, with empty lists and optionals, instead of
  // mixing old results with the new network.
  state.edit([](Scenario& s) {
    s.problem("P")->setNetwork(std::string("net"));
    s.network("net")->addEdge("W1", "C1");
  });
  EXPECT_TRUE(state.solutionHidden());
  EXPECT_FALSE(state.solution());
  EXPECT_TRUE(state.openNodes().empty());
  EXPECT_EQ(state.customerServed("C1"), std::nullopt);
  EXPECT_FALSE(state.analysis());
}

TEST_F(Views, RatesSplitsAndLabels) {
  AppState& state = open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 9},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 6}])",
                             R"(, "commodities": [{"id": "c1", "name": "Wheat"}, {"id": "c2"}],
      "modes": [{"id": "m1", "name": "Road"}],
      "problems": [{"name": "T", "type": "tpp", "parameters": {"objSense": "max"}},
                   {"name": "K", "type": "multicommodity"}])"),
                         "T");
  // The parameter objSense is already max, yet the labels speak of costs. They change only once a
  // solution with contributions is stored.
  EXPECT_EQ(state.rateLabels(), (std::pair<std::string, std::string>{"Cost rate", "Costs"}));
  store(state, fixtures::tppContribution, R"(, "valueUnit": "km")");
  EXPECT_TRUE(state.ratesAreContributions());
  EXPECT_EQ(state.rateLabels(), (std::pair<std::string, std::string>{"Contribution rate", "Contribution"}));
  EXPECT_TRUE(state.isTransport());
  EXPECT_FALSE(state.isRoute());
  EXPECT_TRUE(state.solutionParts().empty());
  // The rates keep commodities and modes in one object, while the amounts sit in two. The
  // commodity c9 is not in the scenario, so its id is printed.
  const auto record =
      readJson(R"({"flows": {"c1": 12.5, "c9": 1}, "modes": {"m1": 3}, "rates": {"c1": 90, "m1": 1.5}})").asObject();
  EXPECT_EQ(state.split(record), "Wheat 12.5 · c9 1 · Road 3");
  EXPECT_EQ(state.split(readJson(R"({"modes": {"m1": 3.456}})").asObject()), "Road 3.46");
  EXPECT_EQ(state.split(JsonObject()), "");
  EXPECT_EQ(state.rates(record), "Wheat 90.00 · Road 1.50");
  // The same solution is stored again with another unit to show that rates follow it: 90 minutes
  // become 1:30, and 1.5 minutes are rounded to 0:02.
  store(state, fixtures::tppContribution, R"(, "valueUnit": "min")");
  EXPECT_EQ(state.rates(record), "Wheat 1:30 h · Road 0:02 h");

  state.chooseProblem("K");
  ASSERT_EQ(state.solutionParts().size(), 2u);
  EXPECT_EQ(state.solutionParameters().size(), 0u);  // the problem has none
  // The parameters now come from the problem recorded inside the solution. The scenario's own
  // problem still has none, so they tell what was solved, not what is set at present.
  store(state, fixtures::multicommodity, R"(, "problem": {"parameters": {"isInteger": true}})");
  EXPECT_TRUE(state.solutionParameters().get("isInteger").asBool());
  state.setSolutionPart(std::string("c1"));
  EXPECT_EQ(state.connections().size(), 2u);
  const auto a = state.analysis();  // no network named: nothing in transit
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->through().empty());
}

// The analysis as one line per use, to compare two of them.
std::vector<std::string> usesOf(const std::optional<SolutionAnalysis>& a) {
  std::vector<std::string> out;
  if (!a) return out;
  for (const NodeUse& u : a->uses) {
    std::string line = u.node.id() + " " + u.role + " " + std::to_string(u.target.value_or(-1)) + " " +
                       std::to_string(u.actual) + " " + (u.through ? "through" : "");
    for (const auto& [partner, amount] : u.partners) line += " " + partner + "=" + std::to_string(amount);
    out.push_back(line);
  }
  return out;
}

// The checks, the filtered list, the analysis and the served customers are kept
// between changes; after each change of the scenario, problem, filter, part,
// language or stored solution they equal what a fresh state answers.
TEST_F(Views, CachedAnswersEqualFreshOnesOverChanges) {
  // One scenario serves two problems: W uses the candidates and the single demands, K the network
  // and the amounts per commodity. Switching between them changes what each kept answer must
  // contain.
  AppState& state = open(doc(R"([
      {"id": "W1", "coordinates": [0, 0], "roles": ["candidate"]},
      {"id": "W2", "coordinates": [0, 1], "roles": ["candidate"]},
      {"id": "W3", "coordinates": [0, 2], "roles": ["candidate"]},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 2},
      {"id": "C3", "coordinates": [1, 2], "roles": ["customer"]},
      {"id": "S", "coordinates": [2, 0], "roles": ["supplier"], "supplies": {"c1": 3, "c2": 2}},
      {"id": "T", "coordinates": [2, 1]},
      {"id": "C", "coordinates": [2, 2], "roles": ["customer"], "demands": {"c1": 3, "c2": 2}}])",
                             R"(, "commodities": [{"id": "c1", "name": "Wheat"}, {"id": "c2"}],
      "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"}, {"from": "S", "to": "C"}]}},
      "problems": [{"name": "W", "type": "wlp"}, {"name": "K", "type": "multicommodity", "network": "net"}])"),
                         "W");
  store(state, fixtures::wlp);
  // Builds a new harness at each step, so nothing kept from earlier steps can reach the other
  // state. The scenario travels as text. Language, solutions, filter and part are not taken from
  // that text and are copied by hand; without them the two states would differ for reasons other
  // than the cache.
  const auto compare = [&](const char* step) {
    testing::LogicHarness fresh;
    AppState& other = fresh.open(state.scenario().toText(), state.problemName);
    other.setLanguage(state.strings().language());
    other.solutions = state.solutions;
    other.nodeFilter = state.nodeFilter;
    other.solutionPart = state.solutionPart;
    for (int twice = 0; twice < 2; ++twice) {  // the second time from the cache
      EXPECT_EQ(state.nodeProblems(), other.nodeProblems()) << step;
      EXPECT_EQ(idsOf(state.filteredNodes()), idsOf(other.filteredNodes())) << step;
      EXPECT_EQ(usesOf(state.analysis()), usesOf(other.analysis())) << step;
      for (const Node& n : other.scenario().nodes())
        EXPECT_EQ(state.customerServed(n.id()), other.customerServed(n.id())) << step << " " << n.id();
    }
  };
  compare("opened");
  // Compare only shows that both states agree. Fixed answers like this one also catch the case
  // that both are wrong in the same way.
  EXPECT_EQ(state.customerServed("C1"), true);
  state.edit([](Scenario& s) { s.node("C1")->set("demand", 9); });
  compare("demand changed");
  state.setLanguage("de");
  compare("language");
  // The filter is a plain field, written without a setter or an edit. The kept list must therefore
  // be checked against the current filter when it is read; the same holds for solutionPart below.
  state.nodeFilter = "customer";
  compare("filter");
  store(state, R"({"nodes": {"W2": {"open": 1}}, "assignments": [{"from": "W2", "to": "C3", "flow": 1}]})");
  compare("new solution");
  EXPECT_EQ(state.customerServed("C1"), false);
  EXPECT_EQ(state.customerServed("C3"), true);
  // Switching a customer off changes the structure, so the solution is hidden, and compare checks
  // that the kept analysis and served customers are dropped too.
  state.edit([](Scenario& s) { s.node("C2")->setActive(false); });
  compare("structure changed");
  EXPECT_TRUE(state.solutionHidden());
  state.chooseProblem("K");
  store(state, fixtures::multicommodity);
  compare("flow problem");
  state.solutionPart = "c1";
  compare("part c1");
  state.solutionPart = "c2";
  compare("part c2");
  // The new scenario has the same node ids but other demands for C, so answers kept by id from the
  // old one would be wrong.
  Scenario replaced = Scenario::parse(state.scenario().toText());
  replaced.node("C")->set("demands", readJson(R"({"c1": 1, "c2": 1})"));
  state.setScenario(replaced);
  compare("scenario replaced");
}

TEST_F(Views, WideData) {
  AppState& state = open(doc("[]"));
  // A ratio of 0.6 does not count as wide. The toggle goes to 0.3 and remembers the ratio it left,
  // so a second toggle can return to it.
  state.setSplitRatio(0.6);
  EXPECT_FALSE(state.wideData());
  state.toggleWideData();
  EXPECT_EQ(state.splitRatio, 0.3);
  EXPECT_TRUE(state.wideData());
  state.toggleWideData();
  EXPECT_EQ(state.splitRatio, 0.6);
  // Another starting ratio shows that the way back leads to the remembered value, not to a fixed
  // 0.6.
  state.setSplitRatio(0.5);
  state.toggleWideData();
  state.toggleWideData();
  EXPECT_EQ(state.splitRatio, 0.5);
  // With nothing remembered, 0.31 already counts as wide, so the toggle leads back and falls back
  // on 0.6.
  state.ratioBeforeWide.reset();
  state.setSplitRatio(0.31);
  state.toggleWideData();
  EXPECT_EQ(state.splitRatio, 0.6);
  EXPECT_EQ(prefs_.value(QStringLiteral("splitRatio")).toDouble(), 0.6);  // saved
}

// What the screens ask per node is cached by edit count and problem; over a
// sequence of edits it equals what a fresh state computes.
TEST_F(Views, CachedViewsEqualFreshOnesOverEdits) {
  // The network starts with the edge from S to T only. C joins it during the test, which changes
  // the transit nodes and the stages.
  AppState& state = open(doc(kFlowNodes, R"(, "networks": {"net": {"edges": [{"from": "S", "to": "T"}]}},
      "variants": [{"id": "V1", "name": "Peak"}],
      "problems": [{"name": "F", "type": "mincostflow", "network": "net"}, {"name": "W", "type": "wlp"}])"),
                         "F");
  const auto compare = [&](const char* step) {
    testing::LogicHarness fresh;
    AppState& other = fresh.open(state.scenario().toText(), state.problemName);
    EXPECT_EQ(state.problemRoles(), other.problemRoles()) << step;
    EXPECT_EQ(state.transitCandidates(), other.transitCandidates()) << step;
    EXPECT_EQ(state.nodeProblems(), other.nodeProblems()) << step;
    // The fresh state is not given the filter. Its side computes the list from nodesOf with the
    // filter of the tested state.
    EXPECT_EQ(idsOf(state.filteredNodes()), idsOf(other.nodesOf(state.nodeFilter))) << step;
    for (const Node& n : other.scenario().nodes()) {
      // Each state is asked about its own node object, matched by id, so the tested state can
      // answer from what it keeps.
      const Node mine = *state.scenario().node(n.id());
      EXPECT_EQ(state.isTransit(mine), other.isTransit(n)) << step << " " << n.id();
      EXPECT_EQ(state.isRelevant(mine), other.isRelevant(n)) << step << " " << n.id();
      EXPECT_EQ(state.stageOf(n.id()), other.stageOf(n.id())) << step << " " << n.id();
      EXPECT_EQ(state.symbolRoles(mine), other.symbolRoles(n)) << step << " " << n.id();
      std::vector<std::string> a, b;
      // The entries hold pointers to field specs. Key and text are compared instead, so the result
      // does not depend on where a spec lies in memory.
      for (const auto& [f, t] : state.nodeData(mine)) a.push_back(f->key + "=" + t);
      for (const auto& [f, t] : other.nodeData(n)) b.push_back(f->key + "=" + t);
      EXPECT_EQ(a, b) << step << " " << n.id();
    }
  };
  compare("opened");
  // Selects the node that deleteNode removes further down, as that call takes no id.
  state.selectNode(std::string("T"));
  state.addEdge("T", "C");
  compare("edge added");
  state.edit([](Scenario& s) { s.node("K")->setRoles({"supplier"}); });
  compare("roles changed");
  state.chooseVariant(std::string("V1"));
  state.edit([](Scenario& s) { s.node("S")->set("supply", -1); });
  compare("variant value");
  state.deleteNode();
  compare("node deleted");
  state.chooseProblem("W");
  compare("problem chosen");
  state.edit([](Scenario& s) { s.problem("W")->parameters().set("isCapacitated", true); });
  compare("parameter set");
}

// The per-node answers the state keeps for the nodes of its scenario equal the
// answers read from a node's data (a copy of the node, which the state does not
// know), in every kind of problem and for roles in any order, repeated or unknown.
TEST_F(Views, KeptNodeAnswersEqualTheDataOnes) {
  // The role lists cover the awkward cases: B repeats customer and names it before supplier, U has
  // the unknown role helper, K is inactive, and T has no roles entry while E has an empty one.
  AppState& state = open(doc(R"([
      {"id": "S", "coordinates": [0, 0], "roles": ["supplier"]},
      {"id": "T", "coordinates": [0, 1]},
      {"id": "R", "coordinates": [0, 2], "roles": ["transit"]},
      {"id": "B", "coordinates": [0, 3], "roles": ["customer", "supplier", "customer"]},
      {"id": "D", "coordinates": [1, 0], "roles": ["depot", "pickup", "delivery"]},
      {"id": "U", "coordinates": [1, 1], "roles": ["helper", "customer"]},
      {"id": "K", "coordinates": [1, 2], "roles": ["candidate", "customer"], "active": false},
      {"id": "E", "coordinates": [1, 3], "roles": []}])",
                             R"(, "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "B"}]}},
      "problems": [{"name": "flow", "type": "mincostflow", "network": "net"}, {"name": "wlp", "type": "wlp"},
        {"name": "vrp", "type": "vrp"}, {"name": "pdp", "type": "pdp"}, {"name": "tsp", "type": "tsp",
        "parameters": {"startNode": "S"}}, {"name": "path", "type": "shortestpath", "network": "net",
        "parameters": {"startNode": "S", "endNode": "B"}}, {"name": "odd", "type": "unknown"}])"),
                         "flow");
  // One filter of each kind: none, transit, the nodes left over, two known roles and an unknown
  // one.
  const std::vector<std::optional<std::string>> filters{std::nullopt, "@transit", "", "supplier", "customer", "helper"};
  for (const char* problem : {"flow", "wlp", "vrp", "pdp", "tsp", "path", "odd"}) {
    state.chooseProblem(problem);
    for (const Node& kept : state.scenario().nodes()) {
      // The deep copy shares no data with the kept node, so the state cannot recognise it and has
      // to work out the answers from the data. The variant is passed along, since without it the
      // copy could yield other values.
      const Node copy(Json(kept.data()).deepCopy().asObject(), kept.variant());
      const std::string at = std::string(problem) + " " + kept.id();
      EXPECT_EQ(state.isTransit(kept), state.isTransit(copy)) << at;
      EXPECT_EQ(state.isRelevant(kept), state.isRelevant(copy)) << at;
      EXPECT_EQ(state.symbolRoles(kept), state.symbolRoles(copy)) << at;
      for (std::string_view role : roleOrder) EXPECT_EQ(state.playsRole(kept, role), state.playsRole(copy, role)) << at;
      // Asked apart from the loop because helper is not among the known roles.
      EXPECT_EQ(state.playsRole(kept, "helper"), state.playsRole(copy, "helper")) << at;
      for (const auto& f : filters)
        EXPECT_EQ(state.passes(kept, f), state.passes(copy, f)) << at << " " << f.value_or("*");
    }
    // The count has to match the length of the list for each filter, including the unknown role.
    for (const auto& f : filters) EXPECT_EQ(state.countOf(f), state.nodesOf(f).size()) << problem;
  }
  // The answers follow an edit of the roles.
  state.chooseProblem("vrp");
  // E has an empty role list, so it takes no part in a vrp. The answer was already asked for in
  // the loop above, so the edit has to replace a kept one.
  EXPECT_FALSE(state.isRelevant(*state.scenario().node("E")));
  state.edit([](Scenario& s) { s.node("E")->setRoles({"customer"}); });
  EXPECT_TRUE(state.isRelevant(*state.scenario().node("E")));
  EXPECT_TRUE(state.playsRole(*state.scenario().node("E"), "customer"));
}

}  // namespace
}  // namespace app
