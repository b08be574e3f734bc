// The client with the built modelling-language program: real models translated
// and solved, their results read back into the session.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/paths.h"
#include "pyModra/pyModra.h"
#include "tests/modra/knapsackData.h"

namespace modraE2e {
namespace {

using base::Json;
using namespace pyModra;
namespace fs = std::filesystem;

std::string model(const std::string& name) { return std::string(MODRA_E2E_MODELS) + "/" + name; }

std::optional<std::string> refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const ModraException& e) {
    return e.msg();
  }
  return std::nullopt;
}

// Every session runs the built program, with the temporary folders of the
// client and of the program in a folder of the test's own, so that what a run
// leaves behind can be seen.
class ModraClient : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MODRAHOME", MODRA_E2E_MODRAHOME, 1);
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr) savedTmp_ = tmp;
    tmp_ = base::makeTempDir("modra_client_e2e_");
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (savedTmp_) {
      setenv("TMPDIR", savedTmp_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    std::error_code ec;
    fs::remove_all(tmp_, ec);
  }
  bool leftNothing() const { return fs::is_empty(tmp_); }

  fs::path tmp_;
  std::optional<std::string> savedTmp_;
};

// Two sources, three destinations; source 1 is used up and cheapest for
// destination 2, which source 2 serves with the rest at a cost higher by 4.
struct Transport {
  ModraSetPtr I = std::make_shared<ModraSet>("I");
  ModraSetPtr J = std::make_shared<ModraSet>("J");
  ModraParameterPtr a = std::make_shared<ModraParameter>("a", I);
  ModraParameterPtr b = std::make_shared<ModraParameter>("b", J);
  ModraParameterPtr c = std::make_shared<ModraParameter>("c", I, J);

  explicit Transport(const Json& supply) {
    I->setValues(Json::array({1, 2}));
    J->setValues(1, 3);
    a->setValues(supply);
    b->setValues(Json::array({20, 40, 15}));
    c->setValues(Json::array({{3, 1, 4}, {2, 5, 3}}));
  }
  void give(Modra& session) const {
    session.setSets(I, J);
    session.setParameters(a, b, c);
  }
};

TEST_F(ModraClient, TransportationLpGivesTheOptimumFlowsAndMarginals) {
  Modra session(model("transport.modra"));
  Transport(Json::array({30, 50})).give(session);
  session.setOption("-solver highs");
  session.solve();

  EXPECT_EQ(session.modraStatus(), MODRA_OK);
  ASSERT_EQ(session.solverStatus(), SOLVER_OK) << session.solverMessage();
  EXPECT_EQ(session.nrOfSolutions(), 1);
  EXPECT_EQ(session.nrOfVariables(), 6);
  EXPECT_EQ(session.nrOfConstraints(), 5);
  EXPECT_EQ(session.objectiveName(), "cost");
  EXPECT_EQ(session.objectiveSense(), "minimize");
  EXPECT_DOUBLE_EQ(session.solution()->value(), 165);

  const auto x = session.family("x");
  EXPECT_EQ(x->size(), 6u);
  EXPECT_DOUBLE_EQ(x->at({1, 2})->activity(), 30);
  EXPECT_DOUBLE_EQ(x->at({2, 2})->activity(), 10);
  EXPECT_DOUBLE_EQ(x->at({2, 1})->activity(), 20);
  EXPECT_DOUBLE_EQ(x->at({2, 3})->activity(), 15);
  EXPECT_DOUBLE_EQ(x->at({1, 1})->activity(), 0);
  EXPECT_EQ(x->at({1, 2})->type(), "C");

  // One more unit at source 1 moves one unit of destination 2 away from
  // source 2 and saves 4; source 2 has units left over.
  const auto supplies = session.family("supplies");
  EXPECT_DOUBLE_EQ(supplies->at(1)->marginal(), -4);
  EXPECT_DOUBLE_EQ(supplies->at(1)->activity(), 30);
  EXPECT_DOUBLE_EQ(supplies->at(2)->marginal(), 0);
  EXPECT_DOUBLE_EQ(session.family("demands")->at(2)->marginal(), 5);

  EXPECT_TRUE(leftNothing());
}

TEST_F(ModraClient, InfeasibleModelGivesSolverFailedWithTheSolversReason) {
  Modra session(model("transport.modra"));
  Transport(Json::array({10, 10})).give(session);  // 20 units for a demand of 75
  session.setOption("-solver highs");
  session.solve();

  EXPECT_EQ(session.modraStatus(), MODRA_OK);
  EXPECT_EQ(session.solverStatus(), SOLVER_FAILED);
  EXPECT_EQ(session.solverStatusText(), "SOLVER_FAILED");
  EXPECT_NE(session.solverMessage().find("infeasible"), std::string::npos) << session.solverMessage();
  EXPECT_EQ(refusal([&] { session.solution(); }), "ERROR: No Solution found so far");
  EXPECT_FALSE(session.hasModelAttr("x"));
  EXPECT_TRUE(leftNothing());
}

TEST_F(ModraClient, SyntaxErrorFailsWithTheErrorsLocation) {
  fs::path runFolder;
  {
    Modra session(model("syntax_error.modra"));
    auto I = std::make_shared<ModraSet>("I");
    I->setValues(1, 2);
    auto a = std::make_shared<ModraParameter>("a", I);
    a->setValues(Json::array({1, 2}));
    session.setSets(I);
    session.setParameters(a);
    const auto message = refusal([&] { session.solve(); });
    ASSERT_TRUE(message);
    EXPECT_EQ(message->rfind("ERROR: Modra finished with errors\n", 0), 0u) << *message;
    EXPECT_NE(message->find("error in module <"), std::string::npos) << *message;
    EXPECT_NE(message->find("at location <syntax_error.modra:6>"), std::string::npos) << *message;

    EXPECT_EQ(session.modraStatus(), MODRA_FAILED);
    EXPECT_EQ(session.solverStatus(), SOLVER_FAILED);
    const auto messages = session.modraMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->type(), "error");
    EXPECT_EQ(messages[0]->location(), "syntax_error.modra:6");
    EXPECT_FALSE(messages[0]->description().empty());
  }
  // The failed run's folder stays until the session ends, and goes with it.
  EXPECT_TRUE(leftNothing());
}

TEST_F(ModraClient, TimeLimitOnAHardMipReturnsTheBestIncumbent) {
  const Knapsack knapsack = makeKnapsack();
  Modra session(model("knapsack.modra"));
  setKnapsackData(session, knapsack);
  session.setOption("-solver highs");
  session.setOption("-opt highs time_limit=2");
  const auto start = std::chrono::steady_clock::now();
  session.solve();
  const auto took = std::chrono::steady_clock::now() - start;

  // 2 s, the program's grace after the limit and a wide margin for a loaded
  // machine: far below the minutes the search needs without a limit.
  EXPECT_LT(took, std::chrono::seconds(30));
  ASSERT_EQ(session.solverStatus(), SOLVER_OK) << session.solverMessage();
  EXPECT_NE(session.solverMessage().find("Time limit"), std::string::npos) << session.solverMessage();
  EXPECT_EQ(session.solution()->status(), "feasible");

  // The incumbent is a packing that fits, and its value is the objective.
  const auto x = session.family("x");
  ASSERT_EQ(x->size(), knapsack.values.size());
  double value = 0;
  std::vector<long long> used(knapsack.capacities.size(), 0);
  for (std::size_t j = 0; j < knapsack.values.size(); ++j) {
    const auto item = x->at(static_cast<int>(j + 1));
    EXPECT_EQ(item->type(), "B");
    const double taken = item->activity();
    ASSERT_TRUE(taken == 0 || taken == 1) << item->name() << " " << taken;
    if (taken == 0) continue;
    value += knapsack.values[j];
    for (std::size_t i = 0; i < used.size(); ++i) used[i] += knapsack.weights[i][j];
  }
  EXPECT_GT(value, 0);
  EXPECT_DOUBLE_EQ(session.solution()->value(), value);
  for (std::size_t i = 0; i < used.size(); ++i) EXPECT_LE(used[i], knapsack.capacities[i]) << "resource " << i + 1;
  EXPECT_TRUE(leftNothing());
}

}  // namespace
}  // namespace modraE2e
