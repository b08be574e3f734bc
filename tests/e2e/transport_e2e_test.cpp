// Transportation problems over the line protocol: `solve` of a tpp item, its
// job's status and the answer of `result`, with given and computed cost rates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

class TransportE2e : public HostTest {};

const std::vector<std::string> kResultKeys = {"objVal",           "solvingTime", "totalCosts", "totalVarCosts",
                                              "totalFixedCosts",  "totalFlow",   "flows",      "sourceFlows",
                                              "destinationFlows", "minCostRate", "maxCostRate"};

TEST_F(TransportE2e, TppItemGivesTppResults) {
  // Source 1 is cheapest for everything but has 30 units; "M": no connection.
  const Json answer = solve({{"type", "tpp"},
                             {"supplies", {30, 50}},
                             {"demands", {20, 40, 15}},
                             {"varCosts", {{3, 1, 4}, {2, 5, "M"}}},
                             {"maxSolvingTime", 20}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  std::vector<std::string> keys = keysOf(r);
  EXPECT_EQ(keys, kResultKeys) << r.dump();
  // Destination 3 only from source 1 (15 at 4), destination 2 takes the other
  // 15 of source 1, the rest comes from source 2.
  EXPECT_EQ(r["objVal"], 15 * 4 + 15 * 1 + 25 * 5 + 20 * 2);
  EXPECT_EQ(r["flows"], (Json{{0.0, 15.0, 15.0}, {20.0, 25.0, 0}}));
  EXPECT_EQ(r["sourceFlows"], (Json{30.0, 45.0}));
  EXPECT_EQ(r["destinationFlows"], (Json{20.0, 40.0, 15.0}));
  EXPECT_EQ(r["totalFlow"], 75.0);
  EXPECT_EQ(r["minCostRate"], 1);
  EXPECT_EQ(r["maxCostRate"], 5);
  EXPECT_EQ(r["totalFixedCosts"], 0);
}

TEST_F(TransportE2e, TppWithoutSolutionAndWithComputedCosts) {
  // A balanced problem whose capacities cannot carry the demand.
  const Json none = solve({{"type", "tpp"},
                           {"supplies", {10, 10}},
                           {"demands", {20}},
                           {"varCosts", {{1}, {1}}},
                           {"capacities", {{5}, {5}}}});
  EXPECT_EQ(none["status"], "noSolution") << none.dump();

  const Json computed = solve({{"type", "tpp"},
                               {"supplies", {10, 10}},
                               {"demands", {5, 5, 5}},
                               {"sourceCoordinates", {{52.0, 13.0}, {52.1, 13.1}}},
                               {"destinationCoordinates", {{52.0, 13.01}, {52.1, 13.11}, {52.05, 13.05}}},
                               {"matrixSource", "beeline"}});
  ASSERT_EQ(computed["status"], "solution") << computed.dump();
  std::vector<std::string> keys = kResultKeys;
  keys.push_back("varCosts");
  keys.push_back("matrixInfo");
  EXPECT_EQ(keysOf(computed["results"]), keys) << computed.dump();
  EXPECT_EQ(computed["results"]["varCosts"].size(), 2u);
  EXPECT_TRUE(fitResultSchema({{"tpp", computed}}));
}

// A matrix entry that is neither a number nor the marker "M" (or null) fails
// the job with the text of the model's cost-matrix check, which names
// integers (reals pass it all the same).
TEST_F(TransportE2e, MatrixEntriesThatAreNoNumbers) {
  const Json base = {{"type", "tpp"}, {"supplies", {5, 5}}, {"demands", {4, 6}}, {"varCosts", {{1.5, 2}, {"M", 3}}}};
  std::vector<Json> items;
  for (const char* field : {"varCosts", "fixedCosts", "capacities"}) {
    Json item = base;
    item[field] = Json{{1, 2}, {3, "x"}};
    items.push_back(item);
  }
  for (const Json& item : items) {
    const Json answer = call("solve", item);
    ASSERT_TRUE(answer.contains("result")) << answer.dump();
    const Json status = finalStatus(answer["result"]["id"]);
    EXPECT_EQ(status["status"], "error") << item.dump();
    EXPECT_EQ(status["message"], "Carvanta error: Wrong matrix. Contains more than just integers.") << item.dump();
  }
}

// Cost rates of 1e18 and more have the optimum of the plain rates times the
// factor, at the same flows, also beside a demand of 1e30 (which only a part of
// the supply can meet); the solver called them infeasible (no solution), gave
// a point that was not the cheapest (1e300), or aborted from 1e25 on. Rates
// too far apart for any power of two to bring them within its reach end the
// job in an error that names the largest.
TEST_F(TransportE2e, HugeCostRatesGiveTheOptimumOfThePlainOnes) {
  const auto item = [](double factor, Json demands) {
    Json rates = {{3, 1, 4}, {2, 5, 9}};
    for (Json& row : rates)
      for (Json& r : row) r = r.get<double>() * factor;
    return Json{
        {"type", "tpp"}, {"supplies", {30, 50}}, {"demands", std::move(demands)}, {"varCosts", std::move(rates)}};
  };
  struct Case {
    Json item;
    double objVal;
    Json flows;
  };
  const Json flows = {{0, 15.0, 15.0}, {20.0, 25.0, 0}};
  const std::vector<Case> cases = {
      {item(1e18, {20, 40, 15}), 240e18, flows},
      {item(1e22, {20, 40, 15}), 240e22, flows},
      {item(1e300, {20, 40, 15}), 240e300, flows},
      // all 80 units go out: 20 to destination 1, 30 to destination 2, 30 to 3
      {item(1e18, {20, 40, 1e30}), 280e18, {{0, 10.0, 20.0}, {20.0, 30.0, 0}}},
  };
  for (const Case& c : cases) {
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << c.item.dump() << " " << answer.dump();
    const Json& r = answer["results"];
    EXPECT_NEAR(r["objVal"].get<double>() / c.objVal, 1, 1e-12) << r.dump();
    EXPECT_NEAR(r["totalCosts"].get<double>() / c.objVal, 1, 1e-12) << r.dump();
    ASSERT_EQ(r["flows"].size(), 2u) << r.dump();
    for (std::size_t i = 0; i < 2; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(r["flows"][i][j].get<double>(), c.flows[i][j].get<double>(), 1e-9) << r.dump();
  }
  // one rate of 1 among rates of 1e30
  Json apart = item(1, {20, 40, 15});
  apart["varCosts"] = {{3e30, 1, 4e30}, {2e30, 5e30, 9e30}};
  const Json refused = solve(apart);
  EXPECT_EQ(refused["status"], "error") << refused.dump();
  const std::string refusal = "the objective coefficient of x[1,1] is 3e+30: the solver takes none of 1e+25 or more";
  EXPECT_NE(refused.value("message", "").find(refusal), std::string::npos) << refused.dump();
}

// The bottleneck objective with rates of 1e13 and more, which stand in the
// model's rows (the largest rate in use, at least the rate of each used edge):
// from 1e15 on the job ended in an error that said the solver cannot decide,
// and at rates of 2.3e14 to 5.5e14 it gave 3.1e14 as the least largest rate.
// The largest rate in use is that of the plain rates times the factor: 5
// (source 2 must serve destination 2 at 5), also with single sourcing (then
// source 2 serves destinations 1 and 2), -2 where the rates are below 0, and
// 23 where the supplies run short (source 1 serves destination 1 at 23).
TEST_F(TransportE2e, HugeRatesOfTheBottleneckObjective) {
  struct Case {
    Json rates, supplies, demands;
    bool singleSource;
    double largest;
  };
  const Json demands = {20, 40, 15};
  const std::vector<Case> cases = {
      {{{3, 1, 4}, {2, 5, 9}}, {30, 50}, demands, false, 5},
      {{{3, 1, 4}, {2, 5, 9}}, {30, 60}, demands, true, 5},
      {{{-1, -2, -3}, {-3, -4, -1}}, {30, 50}, demands, false, -2},
      {{{23, 39, 55}, {32, 30, 3}, {13, 10, 31}}, {15, 26, 11}, {23, 35, 34}, false, 23},
  };
  for (const Case& c : cases)
    for (double factor : {1e13, 1e15, 1e20}) {
      SCOPED_TRACE(c.rates.dump() + " " + base::formatReal(factor));
      Json rates = c.rates;
      for (Json& row : rates)
        for (Json& r : row) r = r.get<double>() * factor;
      const Json answer = solve({{"type", "tpp"},
                                 {"supplies", c.supplies},
                                 {"demands", c.demands},
                                 {"varCosts", rates},
                                 {"objSense", "minimax"},
                                 {"isSingleSource", c.singleSource}});
      ASSERT_EQ(answer["status"], "solution") << answer.dump();
      const Json& r = answer["results"];
      EXPECT_NEAR(r["objVal"].get<double>() / factor, c.largest, 1e-9) << r.dump();
      EXPECT_NEAR(r["maxCostRate"].get<double>() / factor, c.largest, 1e-9) << r.dump();
      // the supplies or the demands, whichever are less, shipped in full over
      // edges within the largest rate
      double supply = 0, demand = 0, shipped = 0;
      for (const Json& s : c.supplies) supply += s.get<double>();
      for (const Json& d : c.demands) demand += d.get<double>();
      for (std::size_t i = 0; i < c.rates.size(); ++i)
        for (std::size_t j = 0; j < c.demands.size(); ++j) {
          const double f = r["flows"][i][j].get<double>();
          shipped += f;
          if (f > 1e-6) {
            EXPECT_LE(c.rates[i][j].get<double>(), c.largest) << r.dump();
          }
        }
      EXPECT_NEAR(shipped, std::min(supply, demand), 1e-6) << r.dump();
    }
}

// Single sourcing with demand ranges: the one source of a destination ships
// its demand, which the range only bounds, and the reported flows are those
// the objective counts, also where the range has no upper end.
TEST_F(TransportE2e, SingleSourcingWithDemandRanges) {
  struct Case {
    Json item;
    double objVal;
    Json flows;
  };
  const Json twoByTwo = {{"type", "tpp"},         {"varCosts", {{1, 2}, {3, 4}}}, {"supplies", {10, 10}},
                         {"demands", {2, 3}},     {"minDemands", {1, 1}},         {"maxDemands", {4, 5}},
                         {"isSingleSource", true}};
  Json maximising = twoByTwo;
  maximising["objSense"] = "max";
  Json unlimited = twoByTwo;
  unlimited["maxSupplies"] = {"M", "M"};
  unlimited["maxDemands"] = {"M", 4};
  const std::vector<Case> cases = {
      {twoByTwo, 8, {{2, 3}, {0, 0}}},
      {maximising, 18, {{0, 0}, {2, 3}}},
      {unlimited, 8, {{2, 3}, {0, 0}}},
  };
  for (const Case& c : cases) {
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << c.item.dump() << "\n" << answer.dump();
    const Json& r = answer["results"];
    EXPECT_NEAR(r["objVal"].get<double>(), c.objVal, 1e-6) << c.item.dump();
    EXPECT_NEAR(r["totalCosts"].get<double>(), c.objVal, 1e-6) << r.dump();
    for (std::size_t i = 0; i < c.flows.size(); ++i)
      for (std::size_t j = 0; j < c.flows[i].size(); ++j)
        EXPECT_NEAR(r["flows"][i][j].get<double>(), c.flows[i][j].get<double>(), 1e-6) << r.dump();
  }
}

// Negative rates: the bottleneck objective makes the largest rate of a used
// edge least, in the order of the rates, and objVal is that rate itself; under
// every sense the smallest and largest rates reported are those of the used
// edges, also where all of them are below 0 (as the contributions of a
// maximising problem without prices are).
TEST_F(TransportE2e, NegativeRates) {
  struct Case {
    const char* objSense;
    Json varCosts;
    Json supplies, demands;
    double objVal;
    Json flows;
    double minRate, maxRate;
  };
  const std::vector<Case> cases = {
      // Both plans of one edge per destination leave -1 or -2 as the largest.
      {"minimax", {{-1, -2}, {-3, -4}}, {5, 5}, {5, 5}, -2, {{0, 5}, {5, 0}}, -3, -2},
      {"minimax", {{-1, 5}, {3, -2}}, {5, 5}, {5, 5}, -1, {{5, 0}, {0, 5}}, -2, -1},
      // -2 x 5 - 1 x 5 beats 4 x 5 - 5 x 5.
      {"min", {{-2, 4}, {-5, -1}}, {5, 5}, {5, 5}, -15, {{5, 0}, {0, 5}}, -2, -1},
      {"max", {{-3, -7}}, {10}, {4, 6}, -54, {{4, 6}}, -7, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.objSense) + " " + c.varCosts.dump());
    const Json answer = solve({{"type", "tpp"},
                               {"varCosts", c.varCosts},
                               {"supplies", c.supplies},
                               {"demands", c.demands},
                               {"objSense", c.objSense},
                               {"mipGap", 0.0}});
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& r = answer["results"];
    EXPECT_EQ(r["objVal"].get<double>(), c.objVal) << r.dump();
    for (std::size_t i = 0; i < c.flows.size(); ++i)
      for (std::size_t j = 0; j < c.flows[i].size(); ++j)
        EXPECT_NEAR(r["flows"][i][j].get<double>(), c.flows[i][j].get<double>(), 1e-6) << r.dump();
    EXPECT_EQ(r["minCostRate"].get<double>(), c.minRate) << r.dump();
    EXPECT_EQ(r["maxCostRate"].get<double>(), c.maxRate) << r.dump();
  }
}

// A bottleneck problem with single sourcing and supply ranges on which cbc's
// preprocessing aborts (an assertion of its own) is solved all the same: the
// largest rate is 15, at which destination 1 is reached from source 1 (else
// only at 18), and the plan within it exists (cbc on our own model of it).
TEST_F(TransportE2e, SolverAbortInPreprocessing) {
  const Json answer =
      solve({{"type", "tpp"},
             {"varCosts", {{15, 14, 5, 2, 5, "M"}, {"M", 15, 10, "M", 19, 11}, {18, "M", 10, 9, 11, "M"}}},
             {"supplies", {18, 38, 38}},
             {"demands", {3, 10, 16, 12, 1, 25}},
             {"objSense", "minimax"},
             {"isSingleSource", true},
             {"minSupplies", {4, 19, 18}},
             {"maxSupplies", {18, 38, 45}},
             {"mipGap", 0.0}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  EXPECT_EQ(r["objVal"].get<double>(), 15) << r.dump();
  EXPECT_EQ(r["maxCostRate"], 15) << r.dump();
  // Every destination gets its whole demand from one source.
  const std::vector<double> demands = {3, 10, 16, 12, 1, 25};
  for (std::size_t j = 0; j < demands.size(); ++j) {
    int sources = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const double f = r["flows"][i][j].get<double>();
      if (f == 0) continue;
      ++sources;
      EXPECT_NEAR(f, demands[j], 1e-6) << r.dump();
    }
    EXPECT_EQ(sources, 1) << r.dump();
  }
}

// Fixed costs on more than 100 nodes take the relax-and-fix path, which reads
// the use of every edge after the relaxation: also of an edge that costs
// nothing to use and leads to a customer without demand.
TEST_F(TransportE2e, RelaxAndFixReadsAnEdgeWithoutCostOrDemand) {
  const int n = 5, m = 100;
  Json demands = Json::array({0});
  for (int j = 1; j < m; ++j) demands.push_back(1);
  Json varCosts = Json::array(), fixedCosts = Json::array();
  for (int i = 0; i < n; ++i) {
    Json costs = Json::array(), fixed = Json::array();
    for (int j = 0; j < m; ++j) {
      costs.push_back(1 + (i * 7 + j * 3) % 20);
      fixed.push_back(i == 0 && j == 0 ? 0 : 1 + (i + j) % 9);
    }
    varCosts.push_back(costs);
    fixedCosts.push_back(fixed);
  }
  const Json answer = solve({{"type", "tpp"},
                             {"supplies", Json::array({60, 60, 60, 60, 60})},
                             {"demands", demands},
                             {"varCosts", varCosts},
                             {"fixedCosts", fixedCosts},
                             {"maxSolvingTime", 30}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump().substr(0, 500);
  EXPECT_NEAR(answer["results"]["totalFlow"].get<double>(), 99, 1e-6);
}

// GLPK's example models transp.mod and fctp.mod as tpp items: their known
// optima, and the results in their order.
TEST_F(TransportE2e, GlpkExamplesAsTppItems) {
  Json transpCosts = Json::array();
  for (const Json& row : Json{{2.5, 1.7, 1.8}, {2.5, 1.8, 1.4}}) {
    Json r = Json::array();
    for (const Json& d : row) r.push_back(90 * d.get<double>() / 1000);  // freight 90 per case and 1000 miles
    transpCosts.push_back(r);
  }
  const Json transp = solve({{"type", "tpp"},
                             {"supplies", {350, 600}},
                             {"demands", {325, 300, 275}},
                             {"varCosts", transpCosts},
                             {"sourceNames", {"Seattle", "San-Diego"}},
                             {"destinationNames", {"New-York", "Chicago", "Topeka"}}});
  ASSERT_EQ(transp["status"], "solution") << transp.dump();
  EXPECT_EQ(keysOf(transp["results"]), kResultKeys);
  EXPECT_NEAR(transp["results"]["objVal"].get<double>(), 153.675, 1e-6);
  EXPECT_NEAR(transp["results"]["totalCosts"].get<double>(), 153.675, 1e-6);

  const Json fctp = solve({{"type", "tpp"},
                           {"supplies", {15.0, 20.0, 45.0, 35.0, 25.0, 35.0, 10.0, 25.0}},
                           {"demands", {20.0, 15.0, 20.0, 15.0, 5.0, 20.0, 30.0, 10.0, 35.0, 25.0, 10.0, 5.0}},
                           {"varCosts",
                            {{0.69, 0.64, 0.71, 0.79, 1.70, 2.83, 2.02, 5.64, 5.94, 5.94, 5.94, 7.68},
                             {1.01, 0.75, 0.88, 0.59, 1.50, 2.63, 2.26, 5.64, 5.85, 5.62, 5.85, 4.94},
                             {1.05, 1.06, 1.08, 0.64, 1.22, 2.37, 1.66, 5.64, 5.91, 5.62, 5.91, 4.94},
                             {1.94, 1.50, 1.56, 1.22, 1.98, 1.98, 1.36, 6.99, 6.99, 6.99, 6.99, 3.68},
                             {1.61, 1.40, 1.61, 1.33, 1.68, 2.83, 1.54, 4.26, 4.26, 4.26, 4.26, 2.99},
                             {5.29, 5.94, 6.08, 5.29, 5.96, 6.77, 5.08, 0.31, 0.21, 0.17, 0.31, 1.53},
                             {5.29, 5.94, 6.08, 5.29, 5.96, 6.77, 5.08, 0.55, 0.35, 0.40, 0.19, 1.53},
                             {5.29, 6.08, 6.08, 5.29, 5.96, 6.45, 5.08, 2.43, 2.30, 2.33, 1.81, 2.50}}},
                           {"fixedCosts",
                            {{11, 16, 18, 17, 10, 20, 17, 13, 15, 12, 14, 14},
                             {14, 17, 17, 13, 15, 13, 16, 11, 20, 11, 15, 10},
                             {12, 13, 20, 17, 13, 15, 16, 13, 12, 13, 10, 18},
                             {16, 19, 16, 11, 15, 12, 18, 12, 18, 13, 13, 14},
                             {19, 18, 15, 16, 12, 14, 20, 19, 11, 17, 16, 18},
                             {13, 20, 20, 17, 15, 12, 14, 11, 12, 19, 15, 16},
                             {11, 12, 15, 10, 17, 11, 11, 16, 10, 18, 17, 12},
                             {17, 10, 20, 12, 17, 20, 16, 15, 10, 12, 16, 18}}},
                           {"mipGap", 0.0}});  // the automatic gap of 20 nodes: 0
  ASSERT_EQ(fctp["status"], "solution") << fctp.dump();
  EXPECT_EQ(keysOf(fctp["results"]), kResultKeys);
  const Json& r = fctp["results"];
  EXPECT_NEAR(r["objVal"].get<double>(), 471.55, 1e-6);
  EXPECT_NEAR(r["totalCosts"].get<double>(), 471.55, 1e-6);
  EXPECT_NEAR(r["totalVarCosts"].get<double>() + r["totalFixedCosts"].get<double>(), 471.55, 1e-6);
  EXPECT_NEAR(r["totalFlow"].get<double>(), 210, 1e-6);
}

// Items whose optimum an independent solver gives, each with its flows: the
// fixed costs of a maximising problem are paid, not earned; a source whose
// rates are negative keeps its connections; an item that cbc's preprocessing
// answers with a point outside its supply ranges, and one whose supply range
// is empty, have no solution; an edge the solver leaves unused carries no flow
// and adds no rate, also where the solver's tolerance leaves a trace of flow on
// it. A rate outside the bounds for cost rates carries nothing, also when
// maximising. A fixed cost counts only on a connection that carries flow, also
// a negative one. The flows are those of the optimum within 1e-6; an edge
// without flow shows 0.
TEST_F(TransportE2e, TppOptimaOfAnIndependentSolver) {
  struct Case {
    const char* name;
    Json item;
    std::string status;
    double objVal;
    Json flows;
  };
  const std::vector<Case> cases = {
      {"max, fixed cost of the better rate above its gain",
       {{"type", "tpp"},
        {"supplies", {10}},
        {"demands", {10, 10}},
        {"varCosts", {{5, 4}}},
        {"fixedCosts", {{30, 0}}},
        {"objSense", "max"},
        {"mipGap", 0.0}},
       "solution",
       40,
       {{0, 10.0}}},
      {"min, a source with negative rates only",
       {{"type", "tpp"}, {"supplies", {10, 10}}, {"demands", {10}}, {"varCosts", {{-5}, {2}}}},
       "solution",
       -50,
       {{10.0}, {0}}},
      {"min, a source whose rates average below 0",
       {{"type", "tpp"}, {"supplies", {10, 10}}, {"demands", {5, 5}}, {"varCosts", {{3, -6}, {9, 9}}}},
       "solution",
       -15,
       {{5.0, 5.0}, {0, 0}}},
      {"a supply range whose minimum lies above its maximum",
       {{"type", "tpp"},
        {"supplies", {10, 10}},
        {"demands", {12}},
        {"varCosts", {{1}, {2}}},
        {"minSupplies", {8, 0}},
        {"maxSupplies", {6, 10}}},
       "noSolution",
       0,
       nullptr},
      {"single source, no source ships the largest demand within its range",
       {{"type", "tpp"},
        {"supplies", {17, 11, 23}},
        {"demands", {27, 2, 5}},
        {"varCosts", {{3, 1, 0}, {6, 6, 4}, {5, "M", "M"}}},
        {"minSupplies", {0, 1, 17}},
        {"isSingleSource", true},
        {"mipGap", 0.0}},
       "noSolution",
       0,
       nullptr},
      {"max, every rate of a destination above the largest rate allowed",
       {{"type", "tpp"},
        {"supplies", {45}},
        {"demands", {22, 23}},
        {"varCosts", {{4, 5}}},
        {"maxBlock", 3},
        {"objSense", "max"}},
       "noSolution",
       0,
       nullptr},
      {"max, a destination without connection from one source and above the largest rate from the other",
       {{"type", "tpp"},
        {"supplies", {20, 20}},
        {"demands", {15}},
        {"varCosts", {{"M"}, {5}}},
        {"maxBlock", 4},
        {"objSense", "max"}},
       "solution",
       -15e9,
       {{15.0}, {0}}},
      // The second destination takes nothing, so its connection carries
      // nothing and earns nothing of its negative fixed cost.
      {"min, a negative fixed cost of a connection that can carry nothing",
       {{"type", "tpp"},
        {"supplies", {10}},
        {"demands", {10, 0}},
        {"varCosts", {{2, 1}}},
        {"fixedCosts", {{0, -5}}},
        {"mipGap", 0.0}},
       "solution",
       20,
       {{10.0, 0}}},
      {"max, a negative fixed cost of a connection that can carry nothing",
       {{"type", "tpp"},
        {"supplies", {10}},
        {"demands", {10, 0}},
        {"varCosts", {{2, 1}}},
        {"fixedCosts", {{0, -5}}},
        {"objSense", "max"},
        {"mipGap", 0.0}},
       "solution",
       20,
       {{10.0, 0}}},
      {"minimax, a destination without connections beside the cheaper ones",
       {{"type", "tpp"},
        {"supplies", {30}},
        {"demands", {29, 1, 3}},
        {"varCosts", {{6, 4, "M"}}},
        {"objSense", "minimax"},
        {"mipGap", 0.0}},
       "solution",
       6,
       {{29.0, 1.0, 0}}},
  };
  const auto sameFlows = [](const Json& got, const Json& want) {
    if (!got.is_array() || got.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (!got[i].is_array() || got[i].size() != want[i].size()) return false;
      for (std::size_t j = 0; j < want[i].size(); ++j) {
        const double g = got[i][j].get<double>(), w = want[i][j].get<double>();
        if (w == 0 ? g != 0 : std::fabs(g - w) > 1e-6) return false;
      }
    }
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], c.status) << answer.dump();
    if (c.status != "solution") continue;
    const Json& r = answer["results"];
    EXPECT_NEAR(r["objVal"].get<double>(), c.objVal, 1e-6) << r.dump();
    EXPECT_TRUE(sameFlows(r["flows"], c.flows)) << r.dump();
    // The bottleneck is the largest rate of a used edge.
    if (c.item.value("objSense", "") == "minimax") {
      EXPECT_NEAR(r["maxCostRate"].get<double>(), c.objVal, 1e-6) << r.dump();
    }
  }
}

}  // namespace
}  // namespace e2e
