#pragma once
// Fixtures of the scenario solver's tests: a backend whose matrix answers follow
// the nodes' coordinates and that records every request, and a solver that opens
// its shared routines and state to the tests and can take a kind's preparation
// from the test.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore::testing {

// Distances: 1000 m per unit of |dlat| + |dlon| of the points (times a factor
// for one direction when `skew` says so); durations: a tenth of the distance in s.
class FakeBackend : public ScenarioBackend {
 public:
  std::vector<base::Json> payloads;
  base::Json info = {{"source", "beeline"}, {"status", "beeline"}, {"travelmode", "car"}};
  // Factor on the distance from point a to point b (default 1).
  std::function<double(const base::Json& a, const base::Json& b)> skew;
  std::function<base::Json(const base::Json& item)> solver;

  base::Json matrix(const base::Json& payload) override {
    payloads.push_back(payload);
    const base::Json& points = payload["coordinates"];
    if (points.empty()) throw ScenarioException("matrix: no coordinates available");
    base::Json d = base::Json::array(), t = base::Json::array();
    for (const base::Json& i : payload["sources"]) {
      base::Json dRow = base::Json::array(), tRow = base::Json::array();
      for (const base::Json& j : payload["destinations"]) {
        const base::Json& a = points[i.get<std::size_t>()];
        const base::Json& b = points[j.get<std::size_t>()];
        double metres = 1000.0 * (std::abs(a[0].get<double>() - b[0].get<double>()) +
                                  std::abs(a[1].get<double>() - b[1].get<double>()));
        if (skew) metres *= skew(a, b);
        dRow.push_back(metres);
        tRow.push_back(metres / 10.0);
      }
      d.push_back(std::move(dRow));
      t.push_back(std::move(tRow));
    }
    base::Json answer = {{"message", "time and distance matrix received"}, {"distances", d}, {"durations", t}};
    if (!info.is_null()) answer["matrixInfo"] = info;
    return answer;
  }

  base::Json solve(const base::Json& item) override { return solver ? solver(item) : ScenarioBackend::solve(item); }
};

class Probe : public ScenarioSolver {
 public:
  using ScenarioSolver::common_;
  using ScenarioSolver::costFactors_;
  using ScenarioSolver::edgeValues_;
  using ScenarioSolver::flowEnds_;
  using ScenarioSolver::kind_;
  using ScenarioSolver::matrix_;
  using ScenarioSolver::network_;
  using ScenarioSolver::networkMode_;
  using ScenarioSolver::node_;
  using ScenarioSolver::nodeOptions_;
  using ScenarioSolver::nodeResults_;
  using ScenarioSolver::path_;
  using ScenarioSolver::rate_;
  using ScenarioSolver::rawMatrix_;
  using ScenarioSolver::required_;
  using ScenarioSolver::role_;
  using ScenarioSolver::ScenarioSolver;
  using ScenarioSolver::setup_;
  using ScenarioSolver::shortestPaths_;
  using ScenarioSolver::summary_;
  using ScenarioSolver::value_;
  using ScenarioSolver::warn_;
  using ScenarioSolver::warnIgnored_;

  using ScenarioSolver::matrixInfo;
  using ScenarioSolver::nodes;
  using ScenarioSolver::opts;
  using ScenarioSolver::par;
  using ScenarioSolver::s;
  using ScenarioSolver::valueUnit;
  using ScenarioSolver::warningCodes;
  using ScenarioSolver::warnings;

  // When set, the preparation of every kind.
  std::function<Preparation(Probe&)> kind;

  // The nodes of these ids, in this order.
  NodeList nodesOf(const std::vector<std::string>& ids) const {
    NodeList out;
    for (const std::string& id : ids) out.push_back(&node_(base::Json(id), "node"));
    return out;
  }

 protected:
  Preparation kindMethod(const std::string& type) override {
    return kind ? kind(*this) : ScenarioSolver::kindMethod(type);
  }
};

inline Scenario::Ptr readScenario(const std::string& text) { return Scenario::read(base::parseJson(text)); }

// The problem of the scenario with this name.
inline const base::Record& problemNamed(const Scenario& scenario, const std::string& name) {
  for (const base::Record* problem : scenario.problems())
    if ((*problem)["name"] == name) return *problem;
  throw std::out_of_range("no problem " + name);
}

// The text of the ScenarioException that a step raises, or "no failure".
inline std::string failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const ScenarioException& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace carvantaCore::testing
