#pragma once
// Fixtures of the routing problems' tests: small scenarios written as JSON, a
// scenario solver over the fake matrix backend of scenarioTestSupport.h
// (1000 m per unit of |dlat| + |dlon|, a tenth of that in seconds), and the
// solution document of a made-up answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/json.h"
#include "carvantaCore/solver/scenario.h"
#include "carvantaCore/solver/scenarioTestSupport.h"

namespace carvantaCore::testing {

// A node at (lat, lon) with the given further fields.
inline base::Json node(const std::string& id, const std::string& name, double lat, double lon,
                       base::Json fields = base::Json::object()) {
  base::Json n = {{"id", id}, {"coordinates", {lat, lon}}};
  if (!name.empty()) n["name"] = name;
  for (const auto& [key, value] : fields.items()) n[key] = value;
  return n;
}

class RoutingTest : public ::testing::Test {
 protected:
  // scenario: the members of the document besides id and format (nodes, problems, units, ...).
  void load(base::Json document) {
    document["id"] = "S1";
    scenario = Scenario::read(document);
    solver = std::make_unique<ScenarioSolver>(scenario, backend);
  }

  const base::Record& problem(const std::string& name) { return problemNamed(*scenario, name); }

  base::Json prepare(const std::string& name, const base::Json& parameters = nullptr) {
    return solver->prepare(problem(name), parameters);
  }

  // The text of the ScenarioException of the preparation (empty when it passes).
  std::string failure(const std::string& name, const base::Json& parameters = nullptr) {
    try {
      prepare(name, parameters);
    } catch (const ScenarioException& e) {
      return e.what();
    }
    return "";
  }

  // The solution document for an answer of status solution with these results.
  base::Json finish(base::Json results) {
    return solver->finish({{"id", "J1"},
                           {"status", "solution"},
                           {"message", "Solution has been found"},
                           {"results", std::move(results)}});
  }

  FakeBackend backend;
  Scenario::Ptr scenario;
  std::unique_ptr<ScenarioSolver> solver;
};

}  // namespace carvantaCore::testing
