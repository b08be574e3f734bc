// The matrix kind of a problem, raw matrices from one request, and connection values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "carvantaCore/solver/scenario.h"
#include "carvantaCore/solver/scenarioTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::parseJson;
using ::testing::ElementsAre;
using testing::failureOf;
using testing::FakeBackend;
using testing::Probe;
using testing::readScenario;

// A scenario of nodes A, B, C with these units, matrix settings and parameters of its problem P.
struct Setting {
  std::string units = R"({"distance": "km", "time": "h"})";
  std::string matrix = "{}";
  std::string parameters = "{}";
};

// Each test builds its scenario as text and calls the solver's steps directly. The backend lives
// through the whole test, so its payloads add up over several calls of use.
class Matrices : public ::testing::Test {
 protected:
  // Replaces the solver, so a Probe reference from an earlier call is no longer valid afterwards.
  Probe& use(const Setting& setting) {
    scenario = readScenario(R"({"id": "S", "units": )" + setting.units + R"(, "matrix": )" + setting.matrix +
                            R"(, "nodes": [{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [1, 0]},
                                {"id": "C", "coordinates": [1, 2]}],
                            "problems": [{"name": "P", "type": "tpp", "parameters": )" +
                            setting.parameters + "}]}");
    solver = std::make_unique<Probe>(scenario, backend);
    solver->setup_(*scenario->problems().at(0), nullptr);
    return *solver;
  }
  Scenario::Ptr scenario;
  FakeBackend backend;
  // Declared last and so destroyed first, before the scenario and the backend it was built with.
  std::unique_ptr<Probe> solver;
};

// B is both a row and a column but has one place in the coordinates: index 1 in sources and in
// destinations.
TEST_F(Matrices, OneRequestSendsEveryNodeOnce) {
  Probe& p = use({});
  const auto [d, t] = p.rawMatrix_(p.nodesOf({"A", "B"}), p.nodesOf({"B", "C"}));
  ASSERT_EQ(backend.payloads.size(), 1u);
  EXPECT_EQ(backend.payloads[0], parseJson(R"({"coordinates": [[0.0, 0.0], [1.0, 0.0], [1.0, 2.0]],
      "sources": [0, 1], "destinations": [1, 2], "matrixMode": "both", "rounded": false,
      "travelmode": "car", "matrixSource": "osm", "detourFactor": 1.0, "timeFactor": 1.0, "noCache": false})"));
  // The fake service gives 1000 m and 100 s per unit of coordinate difference. A to C is 1 + 2 = 3
  // units, hence 3000 m and 300 s.
  EXPECT_EQ(d, parseJson("[[1000.0, 3000.0], [0.0, 2000.0]]"));
  EXPECT_EQ(t, parseJson("[[100.0, 300.0], [0.0, 200.0]]"));

  // Indexes follow the first appearance, so C is 0 and A is 1, and the second C reuses 0 without a
  // third point.
  p.rawMatrix_(p.nodesOf({"C", "A", "C"}), p.nodesOf({"C", "A", "C"}));
  EXPECT_EQ(backend.payloads[1]["coordinates"], parseJson("[[1.0, 2.0], [0.0, 0.0]]"));
  EXPECT_EQ(backend.payloads[1]["sources"], parseJson("[0, 1, 0]"));
  EXPECT_EQ(backend.payloads[1]["destinations"], backend.payloads[1]["sources"]);
}

TEST_F(Matrices, WhichOptionsTheRequestCarries) {
  Probe& p = use({.matrix = R"({"averageSpeed": 40, "costPerKm": 2, "costPerHour": 30, "matrixSource": "beeline"})"});
  p.rawMatrix_(p.nodesOf({"A"}), p.nodesOf({"B"}));
  const Json& payload = backend.payloads.back();
  EXPECT_EQ(payload["averageSpeed"], 40.0);
  EXPECT_EQ(payload["matrixSource"], "beeline");
  EXPECT_FALSE(payload.contains("costPerKm"));
  EXPECT_FALSE(payload.contains("costPerHour"));
  // The call of use runs before the arguments are evaluated, so solver is already the new one when
  // nodesOf is asked.
  use({}).rawMatrix_(solver->nodesOf({"A"}), solver->nodesOf({"B"}));
  EXPECT_FALSE(backend.payloads.back().contains("averageSpeed"));  // null is not sent
}

TEST_F(Matrices, KindAndUnitOfTheValues) {
  struct Case {
    Setting setting;
    // An empty defaultKind leaves the choice to the rates.
    std::string defaultKind, kind;
    Json unit;
  };
  // In order: an explicit mode beats the default and takes the time unit; one rate alone leads to
  // costs; a default of distances beats a rate; zero and null are no rates; a default of times
  // needs no mode.
  const std::vector<Case> cases = {
      {{.units = R"({"distance": "m", "time": "min"})", .parameters = R"({"matrixMode": "times"})"},
       "distances",
       "times",
       "min"},
      {{.matrix = R"({"costPerHour": 30})"}, "", "costs", "costs"},
      {{.matrix = R"({"costPerHour": 30})"}, "distances", "distances", "km"},
      {{.matrix = R"({"costPerKm": 0, "costPerHour": null})"}, "", "distances", "km"},
      {{.units = R"({"distance": "m", "time": "s"})"}, "times", "times", "s"},
  };
  for (const Case& c : cases) {
    // A new solver per case keeps the valueUnit of one case from showing up in the next.
    Probe& p = use(c.setting);
    EXPECT_EQ(p.kind_(c.defaultKind), c.kind) << c.setting.matrix << c.setting.parameters;
    EXPECT_EQ(p.valueUnit, c.unit) << c.setting.matrix << c.setting.parameters;
  }
  // The mode costs beats the default distances, and the zero rate then makes it fail.
  Probe& p = use({.matrix = R"({"costPerKm": 0})", .parameters = R"({"matrixMode": "costs"})"});
  EXPECT_EQ(failureOf([&] { p.kind_("distances"); }), "problem P: matrixMode costs needs costPerKm and/or costPerHour");
  // The failure comes before the unit is assigned, so valueUnit is still null.
  EXPECT_EQ(p.valueUnit, nullptr);
  // This call replaces the solver behind p, so only q may be used from here on.
  Probe& q = use({.parameters = R"({"matrixMode": "durations"})"});
  EXPECT_EQ(failureOf([&] { q.kind_(); }),
            "problem P: wrong matrixMode durations - distances, times or costs expected");
}

// Passes the kind by hand, so value_ is tested without kind_.
TEST_F(Matrices, ValueOfAConnection) {
  struct Case {
    Setting setting;
    std::string kind;
    double value;
  };
  // All cases value 12500 m and 900 s: 12.5 km, 12500 m, 15 min, then 12.5 * 2 = 25, and with the
  // hourly rate 25 + 0.25 * 40 = 35.
  const std::vector<Case> cases = {
      {{.units = R"({"distance": "km", "time": "h"})"}, "distances", 12.5},
      {{.units = R"({"distance": "m", "time": "h"})"}, "distances", 12500.0},
      {{.units = R"({"distance": "km", "time": "min"})"}, "times", 15.0},
      {{.units = R"({"distance": "m", "time": "s"})", .matrix = R"({"costPerKm": 2})"}, "costs", 25.0},
      {{.matrix = R"({"costPerKm": 2, "costPerHour": 40})"}, "costs", 35.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(use(c.setting).value_(c.kind, 12500, 900), c.value) << c.kind;
  // There is no fixed part in a cost: no distance and no time give 0 whatever the rate.
  EXPECT_EQ(use({.matrix = R"({"costPerKm": 2})"}).value_("costs", 0, 0), 0.0);
}

TEST_F(Matrices, OriginOfTheMatricesIsLaidOverInOrder) {
  Probe& p = use({});
  backend.info = parseJson(R"({"source": "osm", "status": "exact", "osmDate": "2024-01-01"})");
  p.rawMatrix_(p.nodesOf({"A"}), p.nodesOf({"B"}));
  p.rawMatrix_(p.nodesOf({"A"}), p.nodesOf({"C"}));
  // Only the source is new here, so status and osmDate must survive from the earlier answers.
  backend.info = parseJson(R"({"source": "cache"})");
  p.rawMatrix_(p.nodesOf({"A"}), p.nodesOf({"C"}));
  EXPECT_EQ(p.matrixInfo, parseJson(R"({"source": "cache", "status": "exact", "osmDate": "2024-01-01"})"));
  // An answer without origin changes nothing, so the source from the request before stays.
  backend.info = nullptr;
  p.rawMatrix_(p.nodesOf({"A"}), p.nodesOf({"C"}));
  EXPECT_EQ(p.matrixInfo["source"], "cache");
}

// With no nodes the request goes out with empty coordinates. The text has no "problem P" prefix
// because rawMatrix_ lets the backend's failure through as it is.
TEST_F(Matrices, AFailedRequestPassesUnchanged) {
  Probe& p = use({});
  EXPECT_EQ(failureOf([&] { p.rawMatrix_({}, {}); }), "matrix: no coordinates available");
  // The failure leaves rawMatrix_ before any origin is merged, so matrixInfo is still null.
  EXPECT_EQ(p.matrixInfo, nullptr);
}

}  // namespace
}  // namespace carvantaCore
