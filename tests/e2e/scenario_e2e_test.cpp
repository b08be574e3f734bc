// The scenario document through carvantaStdio: every solution document of a
// scenario names the scenario as it was received, by its id and the hash of its
// data, whatever data variant the problem solves.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "base/sha256.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

// Two stops, one network and a peak season in which Bonn needs more; the
// problems solve the base data and the peak season.
const char* kScenario = R"({
  "id": "demo", "name": "Demo", "description": "two stops and a peak season",
  "units": {"distance": "km", "time": "min"},
  "matrix": {"matrixSource": "beeline"},
  "nodes": [
    {"id": "A", "name": "K\u00f6ln", "coordinates": [50.94, 6.96], "roles": ["depot"]},
    {"id": "B", "name": "Bonn", "coordinates": [50.73, 7.1], "roles": ["customer"], "demand": 50,
     "variants": {"V1": {"demand": 80}}}
  ],
  "networks": {"road": {"edges": [{"from": "A", "to": "B"}]}},
  "variants": [{"id": "V1", "name": "Peak"}],
  "problems": [{"name": "Base", "type": "tsp"}, {"name": "Peak", "type": "tsp", "variant": "V1"}]
})";

// The data of kScenario as the hash reads it: every field of every record with
// its value or default, keys sorted, no blanks, ASCII only; the scenario's own
// name, description and problems left out. The given demand 50 is held as a
// real, the variant's 80 as read, the omitted serviceTime as the integer 0.
const char* kDataText =
    R"({"commodities":[],"format":"carvanta","id":"demo","matrix":{"averageSpeed":null,"costPerHour":null,)"
    R"("costPerKm":null,"detourFactor":1.0,"matrixSource":"beeline","noCache":false,"timeFactor":1.0,)"
    R"("travelmode":"car"},"modes":[],"networks":{"road":{"directed":false,"edges":[{"capacity":null,)"
    R"("commodities":null,"directed":null,"fixedCost":null,"from":"A","minFlow":0,"modes":null,"to":"B",)"
    R"("variants":null}]}},"nodes":[{"active":true,"address":null,"addressDetails":null,"amount":null,)"
    R"("assignedTo":null,"capacity":null,"capacityFactors":null,"coordinates":[50.94,6.96],"costFactor":1.0,)"
    R"("deliveryTo":null,"demand":null,"demands":null,"fixed":false,"fixedCost":null,"id":"A","maxCap":null,)"
    R"("maxDemand":null,"maxSupply":null,"minCap":0,"minDemand":null,"minSupply":null,"name":"K\u00f6ln",)"
    R"("price":null,"roles":["depot"],"serviceTime":0,"serviceTimePerUnit":0,"shortageCost":0,"supplies":null,)"
    R"("supply":null,"timeWindow":null,"unitCost":null,"variants":null},{"active":true,"address":null,)"
    R"("addressDetails":null,"amount":null,"assignedTo":null,"capacity":null,"capacityFactors":null,)"
    R"("coordinates":[50.73,7.1],"costFactor":1.0,"deliveryTo":null,"demand":50.0,"demands":null,"fixed":false,)"
    R"("fixedCost":null,"id":"B","maxCap":null,"maxDemand":null,"maxSupply":null,"minCap":0,"minDemand":null,)"
    R"("minSupply":null,"name":"Bonn","price":null,"roles":["customer"],"serviceTime":0,"serviceTimePerUnit":0,)"
    R"("shortageCost":0,"supplies":null,"supply":null,"timeWindow":null,"unitCost":null,)"
    R"("variants":{"V1":{"demand":80}}}],"units":{"distance":"km","time":"min"},)"
    R"("variants":[{"id":"V1","name":"Peak"}],"vehicles":[],"version":1})";

class ScenarioE2e : public HostTest {};

TEST_F(ScenarioE2e, SolutionsNameTheDataHashOfTheScenarioAsReceived) {
  const Json scenario = base::parseJson(kScenario);
  const Json expected = {{"id", "demo"}, {"hash", "sha256:" + base::sha256Hex(kDataText)}};
  for (const char* problem : {"Base", "Peak"}) {
    const Json answer = solve(scenario, problem);
    ASSERT_EQ(answer.value("status", ""), "solution") << problem << ": " << answer.dump();
    EXPECT_EQ(answer["solution"]["scenario"], expected) << problem;
  }
}

}  // namespace
}  // namespace e2e
