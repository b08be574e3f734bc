// Documents edited through the app's views pass the backend's own scenario check,
// so what the app saves is what the backend solves.
#include <gtest/gtest.h>

#include "app/model/scenario.h"
#include "app/modules/modules.h"
#include "base/json.h"
#include "carvantaCore/scenario/scenarioDocument.h"

namespace app {
namespace {

// The scenario goes through its saved text and the backend's own JSON reader, so the written form
// is tested too. Returning the error text instead of a bool makes a failed comparison print the
// reasons.
std::string backendVerdict(const Scenario& s) {
  base::Validated v = carvantaCore::Scenario::validate(base::parseJson(s.toText()));
  return v.ok() ? "ok" : base::errorsText("Scenario", v.errors);
}

TEST(ScenarioValidate, EditedDocumentsPassTheBackendCheck) {
  Scenario s = Scenario::empty();
  EXPECT_EQ(backendVerdict(s), "ok");

  std::string variant;
  // The callback captures variant by reference, so the assignment of peak further down switches
  // every later edit from base values to overrides.
  s.setActiveVariant([&]() -> VariantId {
    if (variant.empty()) return std::nullopt;
    return variant;
  });
  Node depot = s.addNode({52.52, 13.405}, {"depot"});
  Node a = s.addNode({52.12345678, 13.00000004}, {"customer", "supplier"});
  Node b = s.addNode({48.137, 11.575}, {});
  a.setRoles({"supplier", "customer", "customer"});
  b.setRoles({"customer", "pickup"});
  a.set("supply", 30);
  b.set("demand", 12.5);
  // This reference and the edges to a are what the later removal of a has to clean up.
  b.set("deliveryTo", a.id());
  b.set("timeWindow", readJson("[480, 600]"));
  a.setAddress("Hauptstraße 1, Berlin");
  b.setActive(false);

  JsonObject vehicle;
  vehicle.set("id", "T1");
  vehicle.set("name", "Truck");
  vehicle.set("capacity", 100);
  vehicle.set("depot", depot.id());
  s.vehicles().push(vehicle);

  Network road = s.addNetwork("Road", false);
  road.addEdge(depot.id(), a.id()).set("capacity", "M");
  road.addEdge(a.id(), b.id()).set("directed", true);
  s.addProblem("tpp", "Transport", moduleFor("tpp")->defaultParameters()).setNetwork(std::string("Road"));
  Problem tour = s.addProblem("tsp", "Tour", moduleFor("tsp")->defaultParameters());
  // The start node, the vehicle's depot and the first Road edge all hold the depot's id, so the
  // rename to Hub has to reach each of them.
  tour.parameters().set("startNode", depot.id());
  EXPECT_EQ(backendVerdict(s), "ok");

  std::string peak = s.addVariant("Peak", std::nullopt);
  variant = peak;
  s.node(b.id())->set("demand", 40);
  s.network("Road")->edges()[0].set("capacity", 5);
  tour.setVariant(peak);
  s.duplicateProblem("Tour", "Tour");
  // Copying from peak duplicates the overrides just made, so the check also covers copied values.
  s.addVariant("Peak copy", peak);
  EXPECT_EQ(backendVerdict(s), "ok");

  s.renameNode(depot.id(), "Hub");
  EXPECT_EQ(backendVerdict(s), "ok");
  s.removeNode(a.id());
  EXPECT_EQ(backendVerdict(s), "ok");
  // Tour and its duplicate both refer to peak at this point, so their variant has to be cleared
  // with it.
  s.removeVariant(peak);
  s.removeProblem("Tour 2");
  EXPECT_EQ(backendVerdict(s), "ok");

  // The check is real: a reference the edits did not repair is refused.
  s.node("Hub")->set("assignedTo", "nowhere");
  EXPECT_NE(backendVerdict(s), "ok");
}

}  // namespace
}  // namespace app
