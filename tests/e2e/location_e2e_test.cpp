// Location and covering problems over the line protocol: `solve` of one item
// per kind and of OR-Library instances, the job's status and the answer of
// `result`.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/hostTest.h"
#include "tests/e2e/orlibInstances.h"

namespace e2e {
namespace {

using base::Json;

class LocationE2e : public HostTest {};

const std::vector<std::string> kAssignmentKeys = {"objVal", "solvingTime", "activeSources", "assignments", "shares"};
const std::vector<std::string> kCoveringKeys = {"objVal", "solvingTime", "activeSources", "coveringSources",
                                                "assignments"};

TEST_F(LocationE2e, OneItemPerKind) {
  // Three candidate sources, four customers; source 2 (index 1) is far from all.
  const Json costs = {{1, 2, 9, 9}, {20, 20, 20, 20}, {9, 9, 1, 2}};
  struct Kind {
    Json item;
    std::vector<std::string> keys;
    Json objVal;
  };
  const std::vector<Kind> kinds = {
      {{{"type", "pmedian"}, {"p", 2}, {"varCosts", costs}}, kAssignmentKeys, 6.0},
      {{{"type", "pcentre"}, {"p", 2}, {"varCosts", costs}}, kAssignmentKeys, 2.0},
      {{{"type", "wlp"}, {"varCosts", costs}, {"fixedCosts", {10, 1, 10}}, {"demands", {1, 1, 1, 1}}},
       kAssignmentKeys,
       26.0},
      {{{"type", "scp"}, {"distances", costs}, {"radius", 2}}, kCoveringKeys, 2.0},
      {{{"type", "mcp"}, {"distances", costs}, {"radius", 2}, {"maxSrcCost", 1}, {"demands", {1, 1, 1, 3}}},
       kCoveringKeys,
       4.0},
  };
  for (const Kind& k : kinds) {
    const Json answer = solve(k.item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& r = answer["results"];
    EXPECT_EQ(keysOf(r), k.keys) << r.dump();
    EXPECT_NEAR(r["objVal"].get<double>(), k.objVal.get<double>(), 1e-6) << r.dump();
  }
  const Json median = solve(kinds[0].item)["results"];
  EXPECT_EQ(median["activeSources"], (Json{1, 0, 1}));
  EXPECT_EQ(median["assignments"], (Json{0, 0, 2, 2}));
  EXPECT_EQ(median["shares"], (Json{{1.0, 1.0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1.0, 1.0}}));
  const Json mcp = solve(kinds[4].item)["results"];
  EXPECT_EQ(mcp["activeSources"], (Json{0, 0, 1}));
  EXPECT_EQ(mcp["coveringSources"], (Json{Json::array(), Json::array(), {2}, {2}}));
  EXPECT_EQ(mcp["assignments"], (Json{-1, -1, 2, 2}));
}

// The same items with costs of 1e20 (and covered demands of 1e30), and a
// postman's tour over edges of 1e20: the optimum is that of the plain numbers
// times the factor. The solver called them infeasible, or the job refused
// objective coefficients of 1e25 and more; the p-centre, whose costs stand in
// the model's rows (the largest distance in use), ended in an error that said
// the solver cannot decide, also demand-weighted and with split shares.
TEST_F(LocationE2e, HugeCostsOfTheIntegerModelsGiveTheOptimumOfThePlainOnes) {
  const Json costs = {{1, 2, 9, 9}, {20, 20, 20, 20}, {9, 9, 1, 2}};
  Json huge = costs;
  for (Json& row : huge)
    for (Json& c : row) c = c.get<double>() * 1e20;
  const std::vector<std::pair<Json, double>> kinds = {
      {{{"type", "pmedian"}, {"p", 2}, {"varCosts", huge}}, 6e20},
      {{{"type", "wlp"}, {"varCosts", huge}, {"fixedCosts", {1e21, 1e20, 1e21}}, {"demands", {1, 1, 1, 1}}}, 26e20},
      {{{"type", "scp"}, {"distances", costs}, {"radius", 2}, {"fixedCosts", {1e20, 1e20, 1e20}}}, 2e20},
      {{{"type", "mcp"}, {"distances", costs}, {"radius", 2}, {"maxSrcCost", 1}, {"demands", {1e30, 1e30, 1e30, 3e30}}},
       4e30},
      // the triangle once round and the edge to node 3 there and back
      {{{"type", "cpp"},
        {"edges", {{0, 1}, {1, 2}, {2, 0}, {0, 3}}},
        {"edgeWeights", {1e20, 1e20, 2e20, 3e20}},
        {"startNode", 0}},
       10e20},
      {{{"type", "pcentre"}, {"p", 2}, {"varCosts", huge}}, 2e20},
      // the weighted costs of the first and third source reach 6e20 at the fourth customer
      {{{"type", "pcentre"},
        {"p", 2},
        {"varCosts", huge},
        {"demands", {1, 2, 1, 3}},
        {"isDemandWeighted", true},
        {"isSingleSource", false}},
       6e20},
  };
  for (const auto& [item, objVal] : kinds) {
    const Json answer = solve(item);
    ASSERT_EQ(answer["status"], "solution") << item.dump() << " " << answer.dump();
    EXPECT_NEAR(answer["results"]["objVal"].get<double>() / objVal, 1, 1e-12) << answer.dump();
  }
  const Json centre = solve(kinds[5].first)["results"];
  EXPECT_EQ(centre["activeSources"], (Json{1, 0, 1})) << centre.dump();
  EXPECT_EQ(centre["assignments"], (Json{0, 0, 2, 2})) << centre.dump();
}

TEST_F(LocationE2e, ByCoordinatesAndWithoutSolution) {
  const Json computed = solve({{"type", "pmedian"},
                               {"p", 1},
                               {"sourceCoordinates", {{52.0, 13.0}, {52.1, 13.1}}},
                               {"destinationCoordinates", {{52.0, 13.01}, {52.01, 13.0}, {52.1, 13.11}}},
                               {"matrixSource", "beeline"}});
  ASSERT_EQ(computed["status"], "solution") << computed.dump();
  std::vector<std::string> keys = kAssignmentKeys;
  keys.push_back("varCosts");
  keys.push_back("matrixInfo");
  EXPECT_EQ(keysOf(computed["results"]), keys) << computed.dump();
  EXPECT_EQ(computed["results"]["activeSources"], (Json{1, 0}));

  // A customer beyond the radius of every source.
  const Json none = solve({{"type", "scp"}, {"distances", {{1, 50}, {2, 60}}}, {"radius", 10}});
  EXPECT_EQ(none["status"], "noSolution") << none.dump();
  // A wrong p is refused with the handler's message.
  const Json answer = call("solve", {{"type", "pmedian"}, {"p", 0}, {"varCosts", {{1, 2}, {3, 4}}}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const Json status = finalStatus(answer["result"]["id"]);
  EXPECT_EQ(status["status"], "error") << status.dump();
  EXPECT_NE(status.dump().find("wrong p 0 - between 1 and the number of sources 2 expected"), std::string::npos)
      << status.dump();
  // Data that the modelling-language program refuses (a cost that is no
  // number) fail the job with the program's message: never "no solution".
  host->send(
      R"({"jsonrpc": "2.0", "id": "nan", "method": "solve", "params": {"type": "pmedian", "p": 1, "varCosts": [[NaN, 1], [2, 3]]}})");
  const Json nan = host->readAnswer("nan", &seen);
  ASSERT_TRUE(nan.contains("result")) << nan.dump();
  const Json failed = finalStatus(nan["result"]["id"]);
  EXPECT_EQ(failed["status"], "error") << failed.dump();
  EXPECT_NE(failed.dump().find("NaN is not a valid value"), std::string::npos) << failed.dump();
  // So does a cost too large for the solver of an integer program, which
  // would otherwise end it with a crash.
  const Json huge = call("solve", {{"type", "pmedian"}, {"p", 1}, {"varCosts", {{1e29, 1}, {2, 3}}}});
  ASSERT_TRUE(huge.contains("result")) << huge.dump();
  const Json refused = finalStatus(huge["result"]["id"]);
  EXPECT_EQ(refused["status"], "error") << refused.dump();
  EXPECT_NE(refused.dump().find("the objective coefficient of x[1,1] is 1e+29"), std::string::npos) << refused.dump();
}

// An entry of a matrix that is no number fails the job with the text of the
// model's check: the cost-matrix check of the assignment models names
// integers (reals pass it all the same), the distance-matrix check of the
// covering models numbers.
TEST_F(LocationE2e, MatrixEntriesThatAreNoNumbers) {
  const std::string integers = "Carvanta error: Wrong matrix. Contains more than just integers.";
  const std::string numbers = "Carvanta error: Wrong matrix. Contains more than just numbers.";
  struct Case {
    Json item;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"type", "pmedian"}, {"p", 1}, {"varCosts", {{1.5, "a"}, {2, 3}}}}, integers},
      {{{"type", "pcentre"}, {"p", 1}, {"varCosts", {{1, 2}, {nullptr, 3}}}}, integers},
      {{{"type", "wlp"}, {"varCosts", {{1, "M"}, {2, 3}}}, {"fixedCosts", {1, 1}}, {"demands", {1, 1}}}, integers},
      {{{"type", "scp"}, {"distances", {{1, "a"}, {2, 3}}}, {"radius", 2}}, numbers},
      {{{"type", "mcp"}, {"distances", {{1, 2}, {"a", 3}}}, {"radius", 2}, {"maxSrcCost", 1}, {"demands", {1, 1}}},
       numbers},
  };
  for (const Case& c : cases) {
    const Json answer = call("solve", c.item);
    ASSERT_TRUE(answer.contains("result")) << answer.dump();
    const Json status = finalStatus(answer["result"]["id"]);
    EXPECT_EQ(status["status"], "error") << c.item.dump();
    EXPECT_EQ(status["message"], c.message) << c.item.dump();
  }
}

// A source that costs nothing to open and reaches no customer is no term of
// any row of the model: the models still read it back.
TEST_F(LocationE2e, SourceThatCostsNothingAndCoversNothing) {
  const Json distances = {{8, 3}, {15, 14}};
  struct Case {
    Json item;
    double objVal;
  };
  const std::vector<Case> cases = {
      {{{"type", "scp"}, {"distances", distances}, {"radius", 9}, {"fixedCosts", {15, 0}}}, 15},
      {{{"type", "mcp"},
        {"distances", distances},
        {"radius", 9},
        {"maxSrcCost", 20},
        {"demands", {2, 3}},
        {"fixedCosts", {15, 0}}},
       5},
  };
  for (const Case& c : cases) {
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& r = answer["results"];
    EXPECT_NEAR(r["objVal"].get<double>(), c.objVal, 1e-9) << r.dump();
    EXPECT_EQ(r["activeSources"][0], 1) << r.dump();
    EXPECT_EQ(r["coveringSources"], (Json{{0}, {0}})) << r.dump();
    EXPECT_EQ(r["assignments"], (Json{0, 0})) << r.dump();
  }

  // Capacitated warehouses on 16 customers (the relax-and-fix path): the third
  // has no fixed cost, no supply and no connection (every cost 1000000000).
  Json varCosts = {Json::array(), Json::array(), Json::array()};
  for (int j = 0; j < 16; ++j) {
    varCosts[0].push_back(1 + (j * 3) % 7);
    varCosts[1].push_back(2 + (j * 5) % 9);
    varCosts[2].push_back(1000000000);
  }
  const Json wlp = solve({{"type", "wlp"},
                          {"varCosts", varCosts},
                          {"fixedCosts", {10, 12, 0}},
                          {"supplies", {40, 40, 0}},
                          {"demands", Json(std::vector<int>(16, 1))},
                          {"isCapacitated", true}});
  ASSERT_EQ(wlp["status"], "solution") << wlp.dump();
  // Both connected warehouses open cost 68, the first alone 71.
  EXPECT_GE(wlp["results"]["objVal"].get<double>(), 68 - 1e-9) << wlp.dump();
  EXPECT_LE(wlp["results"]["objVal"].get<double>(), 71 + 1e-9) << wlp.dump();
}

// A truth value in a cost or distance matrix or among the demands is the number
// 1 or 0, as for every other number check of the models.
TEST_F(LocationE2e, TruthValuesCountAsOneAndZero) {
  struct Case {
    Json item;
    double objVal;
  };
  const std::vector<Case> cases = {
      {{{"type", "pmedian"}, {"p", 1}, {"varCosts", {{true, 2}, {3, 4}}}}, 3},
      {{{"type", "pcentre"}, {"p", 1}, {"varCosts", {{true, 2}, {3, 4}}}}, 2},
      {{{"type", "pcentre"},
        {"p", 1},
        {"varCosts", {{1, 2}, {3, 4}}},
        {"demands", {true, 1}},
        {"isDemandWeighted", true}},
       2},
      {{{"type", "wlp"}, {"varCosts", {{false, 2}, {3, 9}}}, {"fixedCosts", {1, 1}}, {"demands", {1, 1}}}, 3},
      // only the second source covers the first customer, at distance false
      {{{"type", "mcp"}, {"distances", {{5, 5}, {false, 9}}}, {"radius", 2}, {"maxSrcCost", 1}, {"demands", {1, 1}}},
       1},
  };
  for (const Case& c : cases) {
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << c.item.dump() << "\n" << answer.dump();
    EXPECT_NEAR(answer["results"]["objVal"].get<double>(), c.objVal, 1e-9) << c.item.dump();
  }
}

// Capacitated instances whose every source is open: the solver's preprocessing
// leaves nothing to branch on, and the answer must still be the optimum
// (found by trying every assignment).
TEST_F(LocationE2e, CapacitatedMediansThatPreprocessingSolvesAway) {
  struct Case {
    Json item;
    double objVal;
  };
  const Json small = {{"type", "pmedian"},
                      {"p", 3},
                      {"varCosts", {{5, 18}, {15, 20}, {0, 17}}},
                      {"supplies", {8, 3, 6}},
                      {"demands", {4, 4}},
                      {"isCapacitated", true}};
  Json weighted = small;
  weighted["isDemandWeighted"] = true;
  const std::vector<Case> cases = {
      {small, 18},
      {weighted, 72},
      {{{"type", "pmedian"},
        {"p", 5},
        {"varCosts", {{12, 0}, {11, 12}, {0, 0}, {0, 19}, {2, 0}}},
        {"supplies", {1, 7, 1, 1, 3}},
        {"demands", {2, 2}},
        {"isCapacitated", true}},
       11},
  };
  for (const Case& c : cases) {
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    EXPECT_NEAR(answer["results"]["objVal"].get<double>(), c.objVal, 1e-9) << c.item.dump();
  }
}

// A supply far beyond every demand (1e30: as good as unlimited) bounds nothing;
// it is no reason for "no solution".
TEST_F(LocationE2e, HugeSuppliesAreNoLimit) {
  const Json costs = {{5, 1}, {2, 3}};
  const Json supplies = {1e30, 1e30};
  const Json demands = {1, 1};
  struct Case {
    Json item;
    double objVal;
  };
  const std::vector<Case> cases = {
      {{{"type", "pmedian"}, {"p", 1}, {"varCosts", costs}}, 5},
      {{{"type", "pcentre"}, {"p", 1}, {"varCosts", costs}}, 3},
      {{{"type", "wlp"}, {"varCosts", costs}, {"fixedCosts", {1, 1}}}, 5},
  };
  for (Case c : cases) {
    c.item["supplies"] = supplies;
    c.item["demands"] = demands;
    c.item["isCapacitated"] = true;
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    EXPECT_NEAR(answer["results"]["objVal"].get<double>(), c.objVal, 1e-9) << c.item.dump();
  }
}

// OR-Library instances through the handlers: within the item's gap of the
// best-known value and never below it. The p-median instances take the
// relax-and-fix path, whose random fixing can keep an optimal pair out of the
// integer run: their items allow 1 %.
class OrLibrary : public LocationE2e {
 protected:
  void SetUp() override {
    folder = instancesFolder();
    if (!folder) GTEST_SKIP() << "CARVANTA_INSTANCES is not set";
    LocationE2e::SetUp();
  }
  void expectWithinGap(const Json& answer, double best, double gap) {
    ASSERT_EQ(answer["status"], "solution") << answer.dump().substr(0, 500);
    const double value = answer["results"]["objVal"].get<double>();
    EXPECT_GE(value, best - 1e-6);
    EXPECT_LE(value, best * (1 + gap) + 1e-6);
  }
  std::optional<std::filesystem::path> folder;
};

TEST_F(OrLibrary, PMedianInstances) {
  for (const char* name : {"pmed1", "pmed2"}) {
    Json item = pmedInstance(*folder / "orlib_pmed" / (std::string(name) + ".txt"));
    item["type"] = "pmedian";
    item["mipGap"] = 0.01;
    item["maxSolvingTime"] = 120;
    expectWithinGap(solve(item), bestKnown(*folder / "orlib_pmed", name), 0.01);
  }
}

TEST_F(OrLibrary, PCentreOnPmed1) {
  Json item = pmedInstance(*folder / "orlib_pmed" / "pmed1.txt");
  item["type"] = "pcentre";
  item["maxSolvingTime"] = 60;
  const Json answer = solve(item);
  ASSERT_EQ(answer["status"], "solution") << answer.dump().substr(0, 500);
  const Json& r = answer["results"];
  int open = 0;
  for (const Json& v : r["activeSources"]) open += v.get<int>();
  EXPECT_EQ(open, 5);
  double largest = 0;
  for (std::size_t j = 0; j < r["assignments"].size(); ++j) {
    const int i = r["assignments"][j];
    ASSERT_GE(i, 0);
    EXPECT_EQ(r["activeSources"][i], 1);
    largest = std::max(largest, item["varCosts"][i][j].get<double>());
  }
  EXPECT_EQ(r["objVal"].get<double>(), largest);
}

TEST_F(OrLibrary, Cap71AsSingleSourceWlp) {
  Json item = capInstance(*folder / "orlib_cap" / "cap71.txt");
  item["type"] = "wlp";
  item["isCapacitated"] = true;
  item["isSingleSource"] = true;
  item["mipGap"] = 0.001;
  item["maxSolvingTime"] = 120;
  expectWithinGap(solve(item), bestKnown(*folder / "orlib_cap", "cap71"), 0.001);
}

TEST_F(OrLibrary, Scp41) {
  Json item = scpInstance(*folder / "orlib_scp" / "scp41.txt");
  item["type"] = "scp";
  item["radius"] = 0;
  item["maxSolvingTime"] = 120;
  expectWithinGap(solve(item), bestKnown(*folder / "orlib_scp", "scp41"), 0.001);
}

}  // namespace
}  // namespace e2e
