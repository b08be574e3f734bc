// The example scenario with the real backend: it opens, and every problem the
// backend solves from a scenario is solved on bee-line distances without a
// finding before the solve.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/modules/modules.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

TEST(ExampleScenario, EveryProblemSolves) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  setenv("CARV_STDIO", REAL_STDIO, 1);
  setenv("CARV_STDIO_ARGS", " --noMatrixCache  --osmConfig= ", 1);
  setenv("CARV_LOG_DIR", dir.path().toUtf8().constData(), 1);
  QSettings prefs(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
  MemorySecretStore secrets;
  AppState state(Strings::load(resourceAssets(), "en"), prefs, secrets);
  state.openScenario(Scenario::parse(*resourceAssets()("assets/examples/brandenburg.crva")), "brandenburg.crva");

  const Scenario& example = state.scenario();
  EXPECT_GE(example.nodes().size(), 30u);
  std::set<std::string> kinds;
  bool variantUsed = false;
  for (const Problem& p : example.problems()) {
    kinds.insert(p.type());
    variantUsed = variantUsed || p.variant().has_value();
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"tsp", "vrp", "pdp", "tpp", "wlp", "pmedian", "scp", "mincostflow",
                                          "shortestpath"}));
  EXPECT_TRUE(variantUsed);

  for (const Problem& p : state.scenario().problems()) {
    state.problemName = p.name();
    await(state.solve(), 120s);
    EXPECT_FALSE(state.checksShown) << p.name() << ": " << state.statusMessage.value_or("");
    // Transportation problems are not solved from a scenario yet (501).
    if (p.type() == "tpp" && state.lastStatus == "error") {
      EXPECT_NE(state.statusMessage.value_or("").find("cannot be solved"), std::string::npos) << *state.statusMessage;
      continue;
    }
    EXPECT_EQ(state.lastStatus, "solution") << p.name() << ": " << state.statusMessage.value_or("");
  }
  await(state.quit(), 60s);
  unsetenv("CARV_STDIO");
  unsetenv("CARV_STDIO_ARGS");
  unsetenv("CARV_LOG_DIR");
}

}  // namespace
}  // namespace app
