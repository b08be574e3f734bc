// The transportation model solved by the built modelling-language program:
// GLPK's example models, seeded random instances against the same problem
// built with GLPK's own API, and the heuristic of large instances.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "base/paths.h"
#include "pyCarvanta/Tpp.h"
#include "pyCarvanta/TppNumbers.h"
#include "pyCarvanta/modelRun_test.h"
#include "pyCarvanta/tppOracle_test.h"
#include "pyModra/ModraException.h"

namespace pyCarvanta {
namespace {

using base::Json;
namespace fs = std::filesystem;

// Each test runs the full model through `solve()`. The fixture holds what the tests share: the
// `options()` helper, and a logger `log_` whose collected lines several tests compare word for
// word.
class TppSolve : public ModelRunTest {
 protected:
  // Takes the caller's options by value and overwrites two of them, so a test names just the
  // settings it is about. A `modelFolder` or `logger` given by the caller is replaced.
  TppOptions options(TppOptions o = {}) {
    o.modelFolder = CARVANTA_MODEL_FOLDER;
    o.logger = &log_;
    return o;
  }
};

// GLPK's transp.mod: freight 90 per case and thousand miles, distances in
// thousands of miles; 950 cases of supply for 900 of demand.
TEST_F(TppSolve, GlpkTransportationExample) {
  const Json d = {{2.5, 1.7, 1.8}, {2.5, 1.8, 1.4}};
  Json costs = Json::array();
  for (const Json& row : d) {
    Json r = Json::array();
    // Freight per case, scaled down by 1000: 90 * 2.5 / 1000 = 0.225 for the first edge. The
    // expected objective 153.675 is on the same scale.
    for (const Json& v : row) r.push_back(90 * v.get<double>() / 1000);
    costs.push_back(r);
  }
  // Supply is 950 and demand 900, so demand is the short side and has to be met exactly. That is
  // why the total flow below is 900 and the destination flows equal the demands.
  Tpp model(costs, {350, 600}, {325, 300, 275},
            options({.sourceNames = {"Seattle", "San-Diego"}, .destinationNames = {"New-York", "Chicago", "Topeka"}}));
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_NEAR(model.getObjValue().get<double>(), 153.675, 1e-6);
  EXPECT_NEAR(model.getTotalCosts().get<double>(), 153.675, 1e-6);
  EXPECT_NEAR(model.getTotalFlow().get<double>(), 900, 1e-6);
  const Json dest = model.getDestinationFlows();
  for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(dest[j].get<double>(), Json({325, 300, 275})[j].get<double>(), 1e-6);
  // No fixed costs were given, so the total costs equal the objective and consist of the variable
  // part alone.
  EXPECT_EQ(model.getTotalFixedCosts(), 0);
  // Without a named log the solver's log lies in the private folder.
  EXPECT_EQ(fs::path(model.solverLogFile()), base::privateDir() / "HiGHS.log");
  // The list is compared as a whole, so order matters too. The time limit of 300 and the gap of
  // 0.001 are the defaults, as this test sets neither.
  EXPECT_EQ(model.runOptions(),
            (std::vector<std::string>{"-solver highs", "-opt highs log_file=" + model.solverLogFile(),
                                      "-opt highs time_limit=300", "-opt highs mip_rel_gap=0.001"}));
  EXPECT_TRUE(fs::exists(model.solverLogFile()));
  // A direct solve logs exactly two lines. The blank at the end of each belongs to the text, and
  // the objective is written with `tpp::numberText`, so the number must match digit for digit.
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"info|pyCarvanta.Tpp|    ... solving model ",
                                      "info|pyCarvanta.Tpp|    ... Solution has been found with obj value " +
                                          tpp::numberText(model.getObjValue()) + " "}));
}

// GLPK's fctp.mod: Balinski's 8 x 12 instance with fixed costs, balanced.
TEST_F(TppSolve, GlpkFixedChargeExample) {
  // `var` is the rate per unit shipped, while `fix` below is charged once for an edge that carries
  // flow, whatever the amount.
  const Json var = {{0.69, 0.64, 0.71, 0.79, 1.70, 2.83, 2.02, 5.64, 5.94, 5.94, 5.94, 7.68},
                    {1.01, 0.75, 0.88, 0.59, 1.50, 2.63, 2.26, 5.64, 5.85, 5.62, 5.85, 4.94},
                    {1.05, 1.06, 1.08, 0.64, 1.22, 2.37, 1.66, 5.64, 5.91, 5.62, 5.91, 4.94},
                    {1.94, 1.50, 1.56, 1.22, 1.98, 1.98, 1.36, 6.99, 6.99, 6.99, 6.99, 3.68},
                    {1.61, 1.40, 1.61, 1.33, 1.68, 2.83, 1.54, 4.26, 4.26, 4.26, 4.26, 2.99},
                    {5.29, 5.94, 6.08, 5.29, 5.96, 6.77, 5.08, 0.31, 0.21, 0.17, 0.31, 1.53},
                    {5.29, 5.94, 6.08, 5.29, 5.96, 6.77, 5.08, 0.55, 0.35, 0.40, 0.19, 1.53},
                    {5.29, 6.08, 6.08, 5.29, 5.96, 6.45, 5.08, 2.43, 2.30, 2.33, 1.81, 2.50}};
  const Json fix = {{11.0, 16.0, 18.0, 17.0, 10.0, 20.0, 17.0, 13.0, 15.0, 12.0, 14.0, 14.0},
                    {14.0, 17.0, 17.0, 13.0, 15.0, 13.0, 16.0, 11.0, 20.0, 11.0, 15.0, 10.0},
                    {12.0, 13.0, 20.0, 17.0, 13.0, 15.0, 16.0, 13.0, 12.0, 13.0, 10.0, 18.0},
                    {16.0, 19.0, 16.0, 11.0, 15.0, 12.0, 18.0, 12.0, 18.0, 13.0, 13.0, 14.0},
                    {19.0, 18.0, 15.0, 16.0, 12.0, 14.0, 20.0, 19.0, 11.0, 17.0, 16.0, 18.0},
                    {13.0, 20.0, 20.0, 17.0, 15.0, 12.0, 14.0, 11.0, 12.0, 19.0, 15.0, 16.0},
                    {11.0, 12.0, 15.0, 10.0, 17.0, 11.0, 11.0, 16.0, 10.0, 18.0, 17.0, 12.0},
                    {17.0, 10.0, 20.0, 12.0, 17.0, 20.0, 16.0, 15.0, 10.0, 12.0, 16.0, 18.0}};
  // Supplies and demands both add up to 210, so every source ships all it has and every
  // destination gets exactly its demand.
  const Json supply = {15.0, 20.0, 45.0, 35.0, 25.0, 35.0, 10.0, 25.0};
  const Json demand = {20.0, 15.0, 20.0, 15.0, 5.0, 20.0, 30.0, 10.0, 35.0, 25.0, 10.0, 5.0};
  // A gap of 0.0 asks for the automatic gap, which is 0 for so few nodes. With the default of
  // 0.001 the solver could stop about 0.47 away from 471.55, far outside the tolerance of 1e-6
  // used below.
  Tpp model(var, supply, demand, options({.fixedCosts = fix, .mipGap = 0.0}));
  EXPECT_EQ(model.mipGap(), 0.0);  // 20 nodes: the automatic gap is 0
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_NEAR(model.getObjValue().get<double>(), 471.55, 1e-6);
  EXPECT_NEAR(model.getTotalCosts().get<double>(), 471.55, 1e-6);
  EXPECT_NEAR(tpp::real(model.getTotalVarCosts()) + tpp::real(model.getTotalFixedCosts()), 471.55, 1e-6);
}

using tpp_oracle::Instance;

Json jsonOf(const std::vector<double>& v) { return Json(v); }
Json jsonOf(const std::vector<std::vector<double>>& v) { return Json(v); }
// Chooses between the two overloads above by the type held. An absent part of the instance becomes
// a JSON null.
template <typename T>
Json jsonOf(const std::optional<T>& v) {
  return v ? jsonOf(*v) : Json(nullptr);
}

// Translates an oracle instance into the model under test, so that both solve the same problem.
// The instance's parts replace those fields of `o`; gap, time limit, logger and model folder pass
// through as given. `rateLimit` is not carried over, because it restricts the oracle alone.
std::unique_ptr<Tpp> modelOf(const Instance& in, TppOptions o) {
  o.fixedCosts = jsonOf(in.fixedCosts);
  o.capacities = jsonOf(in.capacities);
  o.minSupplies = jsonOf(in.minSupplies);
  o.maxSupplies = jsonOf(in.maxSupplies);
  o.minDemands = jsonOf(in.minDemands);
  o.maxDemands = jsonOf(in.maxDemands);
  // The sense in `o` survives unless the instance maximises. The bottleneck test relies on this to
  // pass "minimax" through.
  o.objSense = in.maximise ? "max" : o.objSense;
  o.isSingleSource = in.singleSource;
  o.minBlock = in.minBlock ? Json(*in.minBlock) : Json(nullptr);
  o.maxBlock = in.maxBlock ? Json(*in.maxBlock) : Json(nullptr);
  return std::make_unique<Tpp>(jsonOf(in.costs), jsonOf(in.supplies), jsonOf(in.demands), std::move(o));
}

// The plan meets every constraint of the instance, and its costs add up.
void expectFeasiblePlan(const Tpp& model, const Instance& in) {
  // Everything is recomputed from the flow matrix and the instance's own data, and the model's
  // reported totals are then compared with the result. An error in the totals therefore shows up
  // even when the plan itself is right.
  const std::size_t m = in.supplies.size(), n = in.demands.size();
  const Json& flows = model.getFlows();
  std::vector<double> out(m, 0), got(n, 0);
  double var = 0, fixed = 0;
  std::vector<int> sourcesOf(n, 0);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const double f = tpp::real(flows[i][j]);
      EXPECT_GE(f, 0);
      // A flow this small counts as solver noise. Without the cut, a remainder such as 1e-12 would
      // add a whole fixed cost and count as a second source of the destination.
      if (f <= 1e-9) continue;
      out[i] += f, got[j] += f;
      var += f * in.costs[i][j];
      // Added once per used edge and not multiplied by the flow: 10 units on an edge with a fixed
      // cost of 5 add 5, not 50.
      if (in.fixedCosts) fixed += (*in.fixedCosts)[i][j];
      ++sourcesOf[j];
      if (in.capacities) {
        EXPECT_LE(f, (*in.capacities)[i][j] + 1e-6);
      }
      if (in.minBlock) {
        EXPECT_GE(in.costs[i][j], *in.minBlock);
      }
      if (in.maxBlock) {
        EXPECT_LE(in.costs[i][j], *in.maxBlock);
      }
    }
  // Where a maximum is given it takes the place of the plain supply or demand as the upper bound;
  // otherwise the plain figure is the bound.
  const auto maxS = in.maxSupplies.value_or(in.supplies), maxD = in.maxDemands.value_or(in.demands);
  for (std::size_t i = 0; i < m; ++i) {
    EXPECT_LE(out[i], maxS[i] + 1e-6) << "source " << i;
    if (in.minSupplies) {
      EXPECT_GE(out[i], (*in.minSupplies)[i] - 1e-6) << "source " << i;
    }
    EXPECT_NEAR(tpp::real(model.getSourceFlows()[i]), out[i], 1e-6);
  }
  for (std::size_t j = 0; j < n; ++j) {
    EXPECT_LE(got[j], maxD[j] + 1e-6) << "destination " << j;
    if (in.minDemands) {
      EXPECT_GE(got[j], (*in.minDemands)[j] - 1e-6) << "destination " << j;
    }
    if (in.singleSource) {
      EXPECT_LE(sourcesOf[j], 1) << "destination " << j;
    }
  }
  // The tolerance grows with the amount: costs of 4999 allow a difference of 0.005. The added 1
  // keeps it above zero when the costs are zero.
  EXPECT_NEAR(tpp::real(model.getTotalVarCosts()), var, 1e-6 * (1 + std::fabs(var)));
  EXPECT_NEAR(tpp::real(model.getTotalFixedCosts()), fixed, 1e-6 * (1 + fixed));
  EXPECT_NEAR(tpp::real(model.getTotalCosts()), var + fixed, 1e-6 * (1 + std::fabs(var + fixed)));
}

// Seeded random instances of one kind; `shape` sets its options.
struct Kind {
  const char* name;
  // Runs after the base instance has been drawn and changes it in place. It may draw more numbers
  // from the same generator, which shifts all instances drawn after it.
  std::function<void(Instance&, std::mt19937_64&)> shape;
};

// Draws whole numbers from `lo` to `hi`, both included: for 1 and 20 the remainder is 0 to 19,
// plus 1. The sequence of `mt19937_64` is fixed by the C++ standard and the remainder adds nothing
// that depends on the library, so a seed gives the same instances everywhere.
std::vector<double> values(std::mt19937_64& rng, std::size_t count, int lo, int hi) {
  std::vector<double> out;
  for (std::size_t k = 0; k < count; ++k)
    out.push_back(lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1)));
  return out;
}

double total(const std::vector<double>& v) {
  double t = 0;
  for (double x : v) t += x;
  return t;
}

TEST_F(TppSolve, RandomInstancesAgreeWithGlpk) {
  // Each entry changes one aspect of a common base instance in which supply exceeds demand. The
  // order is part of the test data, as all kinds draw from one generator.
  const std::vector<Kind> kinds = {
      {"min, supply above demand", [](Instance&, std::mt19937_64&) {}},
      {"max, balanced",
       [](Instance& in, std::mt19937_64&) {
         in.maximise = true;
         // The base instance has more supply than demand, so the difference is negative and the
         // last supply shrinks until both totals are equal.
         in.supplies.back() += total(in.demands) - total(in.supplies);
       }},
      {"min, demand above supply",
       [](Instance& in, std::mt19937_64&) { std::swap(in.supplies[0], in.supplies[1]), in.demands[0] += 100; }},
      {"ranges",
       [](Instance& in, std::mt19937_64& rng) {
         // These ranges always leave a feasible plan. Minimum supplies are at most 5 and no supply
         // is below 5; together the minimums reach at most 4 * 5 = 20, while the maximum demands
         // reach at least 2 * 11 = 22.
         in.minSupplies = values(rng, in.supplies.size(), 0, 5);
         in.maxSupplies = in.supplies;
         in.minDemands = in.demands;
         in.maxDemands = values(rng, in.demands.size(), 10, 30);
         for (std::size_t j = 0; j < in.demands.size(); ++j) (*in.maxDemands)[j] += in.demands[j];
       }},
      {"capacities",
       [](Instance& in, std::mt19937_64& rng) {
         // Capacities of 2 to 12 can make an instance infeasible: a demand of 15 with two sources
         // whose edges carry 2 each gets at most 4.
         in.capacities = std::vector<std::vector<double>>();
         for (std::size_t i = 0; i < in.supplies.size(); ++i)
           in.capacities->push_back(values(rng, in.demands.size(), 2, 12));
       }},
      {"single source", [](Instance& in, std::mt19937_64&) { in.singleSource = true; }},
      {"blocking",
       [](Instance& in, std::mt19937_64&) {
         // Rates are drawn from 1 to 20, so the limits shut out 1 and 2 at the lower end and 18 to
         // 20 at the upper. Rates of exactly 3 and 17 stay usable.
         in.minBlock = 3;
         in.maxBlock = 17;
       }},
      {"fixed costs",
       [](Instance& in, std::mt19937_64& rng) {
         in.fixedCosts = std::vector<std::vector<double>>();
         for (std::size_t i = 0; i < in.supplies.size(); ++i)
           in.fixedCosts->push_back(values(rng, in.demands.size(), 5, 40));
       }},
  };
  // One generator serves all eight kinds with six rounds each, 48 instances in all. Changing the
  // seed, a range or the number of draws gives other instances, and the counts of solved and
  // refused ones at the end must then be checked again.
  std::mt19937_64 rng(2026);
  int solved = 0, refused = 0;
  for (const Kind& kind : kinds) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(kind.name) + ", round " + std::to_string(round));
      const std::size_t m = 2 + rng() % 3, n = 2 + rng() % 4;
      Instance in;
      for (std::size_t i = 0; i < m; ++i) in.costs.push_back(values(rng, n, 1, 20));
      in.demands = values(rng, n, 1, 15);
      in.supplies = values(rng, m, 5, 30);
      // Lifts the total supply to 5 above the demand where it falls short or is equal. With supply
      // 20 and demand 28 the first source gains 28 - 20 + 5 = 13, which makes 33.
      if (total(in.supplies) <= total(in.demands)) in.supplies[0] += total(in.demands) - total(in.supplies) + 5;
      kind.shape(in, rng);
      const tpp_oracle::Outcome oracle = tpp_oracle::solve(in);
      // At most 4 + 5 = 9 nodes, so the automatic gap is 0 and the objective can be held against
      // the oracle's optimum.
      auto model = modelOf(in, options({.mipGap = 0.0}));
      // Where the oracle finds no plan, the model must throw with exactly this text. There is no
      // objective to compare, so the round ends here.
      if (!oracle.feasible) {
        ++refused;
        try {
          model->solve();
          ADD_FAILURE() << "a solution where GLPK finds none: " << model->getObjValue();
        } catch (const TppException& e) {
          EXPECT_EQ(std::string(e.what()), "No solution has been found");
        }
        continue;
      }
      ++solved;
      model->solve();
      ASSERT_TRUE(model->isSolution());
      // Objectives are compared, not plans, because several plans can share the best value. The
      // model's own plan is checked for feasibility right after.
      EXPECT_NEAR(tpp::real(model->getObjValue()), oracle.objective, 1e-6 * (1 + std::fabs(oracle.objective)));
      expectFeasiblePlan(*model, in);
    }
  }
  // Both outcomes occur among the instances.
  EXPECT_GT(solved, 30);
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(leftovers().empty());
}

// The bottleneck: the smallest rate whose edges (those up to it) still carry
// a feasible flow, found by testing every rate with GLPK.
TEST_F(TppSolve, MinimaxIsTheSmallestFeasibleRate) {
  std::mt19937_64 rng(77);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t m = 2 + rng() % 3, n = 2 + rng() % 4;
    Instance in;
    std::vector<double> rates;
    for (std::size_t i = 0; i < m; ++i) {
      in.costs.push_back(values(rng, n, 1, 30));
      // Gathers the rates of all edges as candidates. The bottleneck must be one of them, as it is
      // the rate of some used edge.
      rates.insert(rates.end(), in.costs.back().begin(), in.costs.back().end());
    }
    in.demands = values(rng, n, 1, 15);
    in.supplies = values(rng, m, 5, 20);
    if (total(in.supplies) <= total(in.demands)) in.supplies[0] += total(in.demands) - total(in.supplies) + 3;
    std::sort(rates.begin(), rates.end());
    std::optional<double> bottleneck;
    // Rates are tried in ascending order, so the first feasible one is the smallest. Equal rates
    // merely repeat a test.
    for (double r : rates) {
      in.rateLimit = r;
      if (tpp_oracle::solve(in).feasible) {
        bottleneck = r;
        break;
      }
    }
    in.rateLimit.reset();
    // A rate must have been found: at the highest one every edge is open, and the supply has been
    // made larger than the demand.
    ASSERT_TRUE(bottleneck);
    auto model = modelOf(in, options({.objSense = "minimax", .mipGap = 0.0}));
    model->solve();
    ASSERT_TRUE(model->isSolution());
    EXPECT_NEAR(tpp::real(model->getObjValue()), *bottleneck, 1e-6);
    // The objective is a solver value and gets a tolerance. The highest rate in use has to equal
    // one of the given whole-number rates exactly.
    EXPECT_EQ(tpp::real(model->getMinMaxCostRate().second), *bottleneck);
    expectFeasiblePlan(*model, in);
  }
}

// The lines of the heuristic's passes: the adder of each pass in its shortest text.
std::vector<std::string> passLines(const std::vector<std::string>& lines) {
  // Cuts a line after its last " of ", which is four characters long. A line ending in "adder of
  // 0.1 " yields "0.1 ", and the blank at the end stays, so expected texts need it too.
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.find("... with cost tolerance adder of ") != std::string::npos) out.push_back(l.substr(l.rfind(" of ") + 4));
  return out;
}

// Two sources with units to spare, two destinations; with fixed costs, and
// capacities of 1 that cannot carry a demand of 20 when `starved`.
Instance smallFixedCost(bool starved) {
  // Unstarved, the best plan sends 10 units from source 1 to destination 1 and 10 from source 2 to
  // destination 2: 10 + 80 plus two fixed costs of 5, together 100. Starved, a destination can
  // receive 2 of its 10 units.
  Instance in;
  in.costs = {{1, 10}, {2, 8}};
  in.supplies = {30, 30};
  in.demands = {10, 10};
  in.fixedCosts = std::vector<std::vector<double>>{{5, 5}, {5, 5}};
  if (starved) in.capacities = std::vector<std::vector<double>>{{1, 1}, {1, 1}};
  return in;
}

// Four passes are expected because the adders accumulate. The tolerance 0.6875 stands at 0.6875 +
// 0.1 + 0.2 = 0.9875 after the third pass, still below 1, and the adder 0.3 then takes it past 1.
TEST_F(TppSolve, HeuristicEndsWhenNoToleranceCanWiden) {
  auto model = modelOf(smallFixedCost(true), options());
  // Lowers the node count from which the heuristic is used, so that this model of 4 nodes goes
  // through it.
  model->setNodeHeuristics(2);
  try {
    model->solve();
    ADD_FAILURE() << "a solution of a starved instance";
  } catch (const TppException& e) {
    EXPECT_EQ(std::string(e.what()), " No solution has been found with relaxation");
  }
  EXPECT_FALSE(model->isSolution());
  // Tolerances 0.6875 and 0.78125 reach 1 after the adders 0, 0.1, 0.2 and 0.3 have added up.
  EXPECT_EQ(passLines(log_.lines), (std::vector<std::string>{"0 ", "0.1 ", "0.2 ", "0.30000000000000004 "}));
  EXPECT_EQ(log_.lines.front(), "info|pyCarvanta.Tpp|    ... solving relaxtion ");
  EXPECT_EQ(log_.lines.back(), "info|pyCarvanta.Tpp|        ... No solution has been found");
  EXPECT_FALSE(model->getSolutionStatus().empty());  // the solver's reason
}

// Clock and random draw are replaced where a case depends on them, so the outcome rests on neither
// the machine's speed nor chance. Two cases run out of time, and two reach the second stage with
// opposite draws.
TEST_F(TppSolve, HeuristicBudgetAndFixing) {
  // A clock that has spent 1000 s after its first reading.
  auto lateClock = [] { return [calls = 0]() mutable { return calls++ == 0 ? 0.0 : 1000.0; }; };
  // The failure texts differ in their blanks, and these tell the exits apart: the text for a
  // starved instance out of time has two blanks before "with", the one for a solvable instance has
  // no leading blank.
  struct Case {
    bool starved;
    std::function<double()> clock;
    // The value returned by every draw. A low one fixes a candidate edge, a high one leaves it
    // free.
    std::optional<double> draw;
    std::string failure;  // empty: a solution
  } cases[] = {
      {true, lateClock(), std::nullopt, " No solution has been found  with relaxation"},
      {false, lateClock(), std::nullopt, "No solution has been found with relaxation"},
      {false, nullptr, 0.99, ""},  // nothing fixed: the placeholder pair
      {false, nullptr, 0.0, ""},   // every candidate fixed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // The log is shared by all cases, and the checks below address lines by position, so each case
    // has to start with an empty one.
    log_.lines.clear();
    const Instance in = smallFixedCost(c.starved);
    auto model = modelOf(in, options());
    model->setNodeHeuristics(2);
    if (c.clock) model->setClock(c.clock);
    if (c.draw) model->setDraw([d = *c.draw] { return d; });
    if (!c.failure.empty()) {
      try {
        model->solve();
        ADD_FAILURE() << "a solution";
      } catch (const TppException& e) {
        EXPECT_EQ(std::string(e.what()), c.failure);
      }
      // The last pass had the whole seconds left, at least 1, and no gap.
      EXPECT_EQ(model->runOptions(),
                (std::vector<std::string>{"-solver highs", "-opt highs log_file=" + model->solverLogFile(),
                                          "-opt highs time_limit=1"}));
      continue;
    }
    model->solve();
    ASSERT_TRUE(model->isSolution());
    expectFeasiblePlan(*model, in);
    // The expected line takes its number from the logged line itself: the search starts before the
    // closing blank and finds the blank in front of the last word. So the wording is checked here,
    // not the value.
    EXPECT_EQ(log_.lines[2], "info|pyCarvanta.Tpp|        ... Solution has been found with obj value " +
                                 log_.lines[2].substr(log_.lines[2].rfind(' ', log_.lines[2].size() - 2) + 1));
    // This line follows directly on the relaxation's result, so no further pass ran once a
    // solution was found.
    EXPECT_EQ(log_.lines[3], "info|pyCarvanta.Tpp|    ... solving fixed model ");
    if (*c.draw > 0.5) {
      // Real edges are numbered from 1, so the pair of -1 cannot match one.
      EXPECT_EQ(model->fixedEdges(), (std::vector<TppEdge>{{-1, -1}}));
    } else {
      EXPECT_FALSE(model->fixedEdges().empty());
      EXPECT_NE(model->fixedEdges().front(), (TppEdge{-1, -1}));
    }
  }
}

// 11 sources and 90 destinations with fixed costs: more than 100 nodes, so the
// heuristic solves it. Source 1 holds more than its cheap destinations need,
// and its other rates lie far above its average: the first passes have too few
// edges and the tolerance widens. The plan is feasible and never better than
// GLPK's optimum (or, when GLPK stops at its limit, than the linear relaxation).
TEST_F(TppSolve, HeuristicOfALargeFixedCostInstance) {
  std::mt19937_64 rng(101);
  Instance in;
  in.demands = values(rng, 90, 1, 6);
  // Source 1 gets 5 units more than the first 80 destinations need. As the instance is balanced
  // and it must ship everything, at least 5 units have to travel on its edges with rates from 100
  // to 200.
  const double cheapDemand = total(std::vector<double>(in.demands.begin(), in.demands.begin() + 80));
  in.costs.push_back(values(rng, 80, 1, 5));
  for (double r : values(rng, 10, 100, 200)) in.costs[0].push_back(r);
  for (int i = 1; i < 11; ++i) in.costs.push_back(values(rng, 90, 1, 60));
  in.fixedCosts = std::vector<std::vector<double>>();
  for (int i = 0; i < 11; ++i) in.fixedCosts->push_back(values(rng, 90, 50, 200));
  // Balanced: every source ships all it has.
  in.supplies = {cheapDemand + 5};
  const double rest = total(in.demands) - in.supplies[0];
  // The ten other sources share the rest in whole units, and the last one takes what rounding
  // leaves. A rest of 33 gives 3 each, 30 in all, and the last source ends with 6.
  for (int i = 1; i < 11; ++i) in.supplies.push_back(std::floor(rest / 10));
  in.supplies.back() += total(in.demands) - total(in.supplies);
  auto model = modelOf(in, options({.maxSolvingTime = 120}));
  const auto started = std::chrono::steady_clock::now();
  model->solve();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(model->isSolution());
  expectFeasiblePlan(*model, in);
  // Asserted before lines are addressed from either end. Five is the shortest successful run: the
  // start, one adder, its result, the second stage and the final result.
  ASSERT_GE(log_.lines.size(), 5u);
  EXPECT_EQ(log_.lines[0], "info|pyCarvanta.Tpp|    ... solving relaxtion ");
  const std::vector<std::string> adders = passLines(log_.lines);
  // How many passes are needed is left open, so the adders must form a beginning of this list.
  // Adding 0.1 three times gives 0.30000000000000004 in doubles, and the next sum is 0.4 again.
  const std::vector<std::string> expected = {"0 ", "0.1 ", "0.2 ", "0.30000000000000004 ", "0.4 "};
  // Has to stop the test here, since the next line would otherwise step past the end of
  // `expected`.
  ASSERT_LE(adders.size(), expected.size());
  EXPECT_EQ(adders, std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(adders.size())));
  EXPECT_EQ(log_.lines[log_.lines.size() - 2], "info|pyCarvanta.Tpp|    ... solving fixed model ");
  EXPECT_EQ(log_.lines.back(), "info|pyCarvanta.Tpp|    ... Solution has been found with obj value " +
                                   tpp::numberText(model->getObjValue()) + " ");

  const tpp_oracle::Outcome best = tpp_oracle::solve(in, false, 10);
  const tpp_oracle::Outcome bound = tpp_oracle::solve(in, true);
  ASSERT_TRUE(bound.feasible);
  // An incumbent from a stopped search is no lower bound, as the heuristic may rightly beat it.
  // The relaxation drops requirements, so its optimum is never above the true one and can stand
  // in.
  const double floor = best.optimal ? best.objective : bound.objective;
  EXPECT_GE(tpp::real(model->getObjValue()), floor - 1e-6);
  // Time and distance from the bound are printed for information; no expectation depends on them.
  std::printf("heuristic %.2f in %.1f s after %zu passes; GLPK %s %.2f, relaxation %.2f\n",
              tpp::real(model->getObjValue()), seconds, adders.size(), best.optimal ? "optimum" : "incumbent",
              best.objective, bound.objective);
}

// A failure of the program itself leaves as its exception, not as a missing solution.
TEST_F(TppSolve, AFailureOfTheProgramIsNoMissingSolution) {
  // An installation folder with an empty `bin`: the folder exists, but the program cannot be found
  // in it.
  const fs::path empty = tmp_ / "noModra";
  fs::create_directories(empty / "bin");
  setenv("MODRAHOME", empty.c_str(), 1);
  // Supply 5 equals the demands 2 + 3, so the instance itself is solvable and the missing program
  // is what stops the run.
  Tpp model({{1, 2}}, {5}, {2, 3}, options());
  try {
    model.solve();
    ADD_FAILURE() << "a solution without the program";
  } catch (const pyModra::ModraException& e) {
    EXPECT_NE(e.msg().find("Can't find Modra binary"), std::string::npos) << e.msg();
  }
  EXPECT_FALSE(model.isSolution());
}

// Which side of the balance is an equation: the short side is met exactly, the
// long side only bounds; supply ranges with an unlimited maximum make the
// supply the long side.
TEST_F(TppSolve, ValueModeDecidesWhichSideIsMetExactly) {
  // With the rates used below, the expected flows follow by hand. For supplies 3 and 4 against
  // demands 5 and 5, all 7 units are shipped; the cheaper destination 1 gets its 5 and destination
  // 2 the remaining 2. With an unlimited maximum, source 1 serves all 10.
  struct Case {
    const char* name;
    Json supplies, demands;
    TppOptions o;
    Json sourceFlows, destinationFlows;
  } cases[] = {
      {"demand below supply", {10, 10}, {4, 5}, {}, {9.0, 0}, {4.0, 5.0}},
      {"demand above supply", {3, 4}, {5, 5}, {}, {3.0, 4.0}, {5.0, 2.0}},
      {"balanced", {3, 6}, {5, 4}, {}, {3.0, 6.0}, {5.0, 4.0}},
      {"unlimited supply range", {3, 4}, {5, 5}, {.maxSupplies = Json::array({"M", 4})}, {10.0, 0}, {5.0, 5.0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Source 1 is the cheaper one everywhere; destination 1 the cheaper one.
    Tpp model({{1, 2}, {3, 4}}, c.supplies, c.demands, options(c.o));
    model.solve();
    ASSERT_TRUE(model.isSolution());
    // Totals per node are compared, not single flows. Destination 2 costs 1 more than destination
    // 1 from either source, so several plans can be equally cheap while their totals agree.
    EXPECT_EQ(model.getSourceFlows(), c.sourceFlows);
    EXPECT_EQ(model.getDestinationFlows(), c.destinationFlows);
  }
}

// A destination without a connection gets an edge from every source: at the
// rate bigM (minimising) or the value -bigM (maximising); its flow is costed
// and rated at bigM either way.
TEST_F(TppSolve, ADestinationWithoutConnectionsIsServedAtBigM) {
  for (const char* sense : {"min", "max"}) {
    SCOPED_TRACE(sense);
    // Both spellings of a missing connection appear, "M" and null, and together they leave
    // destination 2 without a usable rate.
    Tpp model(base::parseJson(R"([[1, "M"], [2, null]])"), {5, 5}, {3, 3}, options({.objSense = sense}));
    model.solve();
    ASSERT_TRUE(model.isSolution());
    // The edges of destination 1 come first and the two added ones follow, which is why positions
    // 2 and 3 are checked below.
    EXPECT_EQ(model.edges(), (std::vector<TppEdge>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // When maximising, the sign is turned so that such an edge stays the least attractive choice.
    const Json far = std::string(sense) == "max" ? Json(-bigM) : Json(bigM);
    EXPECT_EQ(model.edgeValues()[2], far);
    EXPECT_EQ(model.edgeValues()[3], far);
    EXPECT_EQ(model.getMinMaxCostRate().second, bigM);
    // Destination 2 takes 3 units at `bigM`. The 3 units of destination 1 cost 3 * 1 when
    // minimising and 3 * 2 when maximising, as the dearer source is then the better one.
    EXPECT_NEAR(tpp::real(model.getTotalVarCosts()), 3.0 * bigM + (std::string(sense) == "max" ? 6 : 3), 1);
  }
}

}  // namespace
}  // namespace pyCarvanta
