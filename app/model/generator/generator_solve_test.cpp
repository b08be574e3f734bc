// Every module's generated scenario sent to the real backend (bee-line distances):
// none is refused as invalid; each kind the backend solves gives a solution, the
// others are answered with 501.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/backend/backend.h"
#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/model/generator/generator.h"
#include "app/modules/modules.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

TEST(GeneratorSolve, TheBackendTakesEveryModulesScenario) {
  QTemporaryDir logs;
  ASSERT_TRUE(logs.isValid());
  setenv("CARV_STDIO", REAL_STDIO, 1);
  setenv("CARV_STDIO_ARGS", " --noMatrixCache  --osmConfig= ", 1);
  setenv("CARV_LOG_DIR", logs.path().toUtf8().constData(), 1);
  BackendPtr backend = createLocalBackend(defaultBackendSettings());
  await(backend->start(), 90s);

  const std::vector<City> cities = parseCities(*resourceAssets()("assets/data/cities.tsv"));
  auto solve = [&](Scenario doc) {
    doc.matrix().set("matrixSource", "beeline");
    return await(backend->solveScenario(doc.data(), "Problem", [](const ProblemAnswer&) {}), 120s);
  };
  for (const ModuleSpec* m : modules()) {
    GeneratorSettings s;
    s.module = m->id;
    s.countries = {"DE"};
    s.variation = 0.2;
    s.integers = true;
    s.seed = 4711;
    s.means = GeneratorPlan::of(*m).defaultMeans();
    Scenario doc = generate(s, cities, [](const std::string& c) { return c; },
                            {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"});
    if (m->id == "scp" || m->id == "mcp") doc.problems()[0].parameters().set("radius", 1000);
    try {
      const ProblemAnswer answer = solve(doc);
      if (m->id == "multistagewlp") {
        // Warehouses and edges of about 150 each on the sparse generated network do not
        // always carry the whole demand, even both ways; the generator then keeps its
        // depth-first orientation and no plan serves every customer (checked against a
        // maximum flow with the warehouse capacities). An answer, not a refusal.
        EXPECT_TRUE(answer.status == "solution" || answer.status == "noSolution") << answer.message;
        continue;
      }
      EXPECT_EQ(answer.status, "solution") << m->id << ": " << answer.message;
    } catch (const BackendException& e) {
      EXPECT_EQ(e.httpStatus(), 501) << m->id << ": " << e.message();
      // Only kinds the backend does not solve from a scenario yet.
      EXPECT_TRUE(m->id == "tpp" || m->id == "contpmedian" || m->id == "contpcentre") << m->id;
    }
  }

  // Three commodities over edges far wider than the demand: the orientation of the
  // network alone decides whether every customer gets each commodity.
  GeneratorSettings s;
  s.module = "multicommodity";
  s.countries = {"DE"};
  s.variation = 0.5;
  s.integers = true;
  s.cover = true;
  s.commodityCount = 3;
  s.means = GeneratorPlan::of(*moduleFor("multicommodity")).defaultMeans();
  s.means["edge.capacity"] = 2000;
  for (std::int64_t seed : {1, 8, 9}) {
    s.seed = seed;
    const ProblemAnswer answer = solve(generate(s, cities, [](const std::string& c) { return c; },
                                                {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"}));
    EXPECT_EQ(answer.status, "solution") << "seed " << seed << ": " << answer.message;
  }
  await(backend->close(), 60s);
  unsetenv("CARV_STDIO");
  unsetenv("CARV_STDIO_ARGS");
  unsetenv("CARV_LOG_DIR");
}

}  // namespace
}  // namespace app
