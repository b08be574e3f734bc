// The core's backend object of the scenario solvers: the geo request matrix.
#include "carvantaCore/solver/scenarioBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"
#include "carvantaCore/solver/scenarioTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::parseJson;
using ::testing::StartsWith;

// Returns the message of the ScenarioException that the step throws, or a fixed text when it
// throws nothing, so a missing refusal shows up in the comparison. Other exception types pass
// through and fail the test.
std::string failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const ScenarioException& e) {
    EXPECT_EQ(e.httpStatus(), 400);
    return e.what();
  }
  return "no failure";
}

TEST(CoreBackend, BothMatricesInOneAnswer) {
  testing::LineLogger log;
  MatrixService service;
  CoreBackend backend(log, service);
  // Sources 0 and 1 against destinations 1 and 2 give a 2 x 2 matrix whose row 1, column 0 leads
  // from point 1 to point 1.
  const Json answer = backend.matrix(parseJson(R"({"coordinates": [[52.0, 13.0], [52.1, 13.1], [52.2, 13.0]],
      "sources": [0, 1], "destinations": [1, 2], "matrixMode": "both", "rounded": false, "matrixSource": "beeline"})"));
  EXPECT_EQ(answer["message"], "time and distance matrix received");
  ASSERT_EQ(answer["distances"].size(), 2u);
  EXPECT_EQ(answer["distances"][0].size(), 2u);
  EXPECT_EQ(answer["distances"][1][0], 0.0);                 // point 1 to itself
  EXPECT_TRUE(answer["durations"][1][1].is_number_float());  // unrounded
  EXPECT_EQ(answer["matrixInfo"]["source"], "beeline");
}

TEST(CoreBackend, FailuresAreScenarioErrors) {
  testing::LineLogger log;
  MatrixService service;  // no web service: "osm" cannot be reached
  CoreBackend backend(log, service);
  EXPECT_EQ(failureOf([&] { backend.matrix(parseJson(R"({"coordinates": [], "matrixMode": "both"})")); }),
            "matrix: no coordinates available");
  // speed is not a declared field. Only the prefix is compared here, since the rest of the message
  // is worded elsewhere.
  EXPECT_THAT(failureOf([&] { backend.matrix(parseJson(R"({"coordinates": [[52, 13]], "speed": 3})")); }),
              StartsWith("matrix: "));
  EXPECT_THAT(failureOf([&] { backend.matrix(parseJson(R"({"coordinates": [[52, 13], [52.1, 13]]})")); }),
              StartsWith("matrix: "));
}

TEST(CoreBackend, ThroughTheFacadesGeoService) {
  std::string asked;
  // The stub fails with status 503 while failureOf expects 400, so the test also shows that the
  // status is replaced and only the message survives.
  CoreBackend backend([&](const std::string& service, const Json&) -> Json {
    asked = service;
    throw CarvCoreException("routing server unavailable", 503);
  });
  EXPECT_EQ(failureOf([&] { backend.matrix(parseJson(R"({"coordinates": [[52, 13]]})")); }),
            "matrix: routing server unavailable");
  EXPECT_EQ(asked, "matrix");
}

TEST(CoreBackend, ServesTheRawMatricesOfAProblem) {
  testing::LineLogger log;
  MatrixService service;
  CoreBackend backend(log, service);
  auto scenario = testing::readScenario(R"({"id": "S", "matrix": {"matrixSource": "beeline"},
      "nodes": [{"id": "A", "coordinates": [52.0, 13.0]}, {"id": "B", "coordinates": [52.1, 13.1]}],
      "problems": [{"name": "P", "type": "tsp"}]})");
  testing::Probe solver(scenario, backend);
  solver.setup_(*scenario->problems().at(0), nullptr);
  const auto [d, t] = solver.rawMatrix_(solver.nodesOf({"A", "B"}), solver.nodesOf({"A", "B"}));
  EXPECT_EQ(d[0][0], 0.0);
  // A tenth of a degree of latitude is already about 11 km, so a value above 10000 shows that raw
  // distances come in metres.
  EXPECT_GT(d[0][1].get<double>(), 10000.0);
  EXPECT_GT(t[1][0].get<double>(), 0.0);
  EXPECT_EQ(solver.matrixInfo["source"], "beeline");
}

}  // namespace
}  // namespace carvantaCore
