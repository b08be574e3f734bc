// Every module's generated document passes the backend's own scenario check.
#include <gtest/gtest.h>

#include "app/base/assets.h"
#include "app/model/generator/generator.h"
#include "app/modules/modules.h"
#include "base/json.h"
#include "carvantaCore/scenario/scenarioDocument.h"

namespace app {
namespace {

// Runs each module with whole numbers and with decimals, since the two write different kinds of
// JSON numbers.
TEST(GeneratorValidate, EveryModulesDocumentPassesTheBackendCheck) {
  const std::vector<City> cities = parseCities(*resourceAssets()("assets/data/cities.tsv"));
  for (const ModuleSpec* m : modules())
    for (bool integers : {true, false}) {
      GeneratorSettings s;
      s.module = m->id;
      s.countries = {"DE", "AT", "CH"};
      s.variation = 0.25;
      s.integers = integers;
      s.cover = true;
      s.commodityCount = 2;
      s.costPerKm = 0.8;
      s.seed = 4711;
      s.means = GeneratorPlan::of(*m).defaultMeans();
      // Fields without a default mean would otherwise stay null, and the check would never see a
      // value in them.
      for (auto& [key, mean] : s.means) mean = mean.value_or(5);  // a mean for every field
      const Scenario doc = generate(s, cities, [](const std::string& c) { return c; },
                                    {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"});
      // Goes through the text and the backend's own parser, so what is checked is the document as
      // it is written, not the objects in memory.
      base::Validated v = carvantaCore::Scenario::validate(base::parseJson(doc.toText()));
      // Names the module and lists the errors, and the loop goes on to the others.
      EXPECT_TRUE(v.ok()) << m->id << ": " << base::errorsText("Scenario", v.errors);
    }
}

}  // namespace
}  // namespace app
