// The example scenario shipped with the app passes the backend's scenario check.
#include <gtest/gtest.h>

#include "app/base/assets.h"
#include "app/model/scenario.h"
#include "base/json.h"
#include "carvantaCore/scenario/scenarioDocument.h"

namespace app {
namespace {

TEST(ExampleScenario, PassesTheBackendCheck) {
  const auto text = resourceAssets()("assets/examples/brandenburg.crva");
  ASSERT_TRUE(text);
  const Scenario example = Scenario::parse(*text);
  EXPECT_EQ(example.toText(), *text) << "written in the app's own form";
  base::Validated v = carvantaCore::Scenario::validate(base::parseJson(*text));
  EXPECT_TRUE(v.ok()) << base::errorsText("Scenario", v.errors);
}

}  // namespace
}  // namespace app
