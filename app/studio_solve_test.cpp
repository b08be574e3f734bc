// The studio end to end, without a display: the app's entry opens the example
// scenario named on its command line after the first frame, every problem is
// chosen and solved by the real backend from the runner's folder, the
// workbooks of the solutions open in LibreOffice, and quitting leaves no
// process behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <fstream>
#include <set>

#include "app/base/async_testing.h"
#include "app/main.h"
#include "app/model/solution_export.h"
#include "app/secret_store.h"
#include "app/testing/tools.h"

namespace app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The kinds the backend solves from a scenario; any other ends in an error.
const std::set<std::string> kSolvedKinds = {"tsp",         "tpp",           "cpp",         "vrp",     "pdp",
                                            "wlp",         "pmedian",       "pcentre",     "scp",     "mcp",
                                            "contpmedian", "contpcentre",   "mincostflow", "maxflow", "multicommodity",
                                            "multimodal",  "multistagewlp", "shortestpath"};

std::set<int> childrenOf(int pid) {
  std::set<int> out;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "children");
    for (int child; in >> child;) out.insert(child);
  }
  return out;
}

TEST(Studio, TheExampleOpensAndEveryProblemIsSolved) {
  testing::TempFolder folder;
  const fs::path example = folder.write("brandenburg.crva", *resourceAssets()("assets/examples/brandenburg.crva"));
  setenv("CARV_STDIO", RUNNER_STDIO, 1);  // the link in the runner's folder
  setenv("CARV_STDIO_ARGS", " --noMatrixCache  --osmConfig= ", 1);
  setenv("CARV_LOG_DIR", folder.path().c_str(), 1);
  setenv("CARV_TILE_URL", "", 1);  // the map draws its ground, no tiles from outside

  ChannelHost host;
  auto studio = main({example.string()}, host, AppScreens::studio(),
                     {.preferencesFile = QString::fromStdString((folder.path() / "prefs.ini").string()),
                      .secrets = std::make_unique<MemorySecretStore>()});
  studio->resize(1200, 800);
  studio->show();
  AppState& state = studio->state();
  ASSERT_TRUE(testing::spinUntil([&] { return state.fileName == "brandenburg.crva"; }, 10s));
  ASSERT_GE(state.scenario().problems().size(), 5u);

  std::vector<fs::path> workbooks;
  for (const Problem& problem : state.scenario().problems()) {
    state.problemName = problem.name();
    ASSERT_TRUE(testing::runUntilDone(state.solve(), 180s)) << problem.name() << " hangs";
    if (kSolvedKinds.contains(problem.type())) {
      EXPECT_EQ(state.lastStatus, "solution") << problem.name() << ": " << state.statusMessage.value_or("");
      const std::string bytes = solutionXlsx(state);
      ASSERT_FALSE(bytes.empty()) << problem.name();
      workbooks.push_back(folder.write("workbook" + std::to_string(workbooks.size()) + ".xlsx", bytes));
      EXPECT_FALSE(solutionSheets(state).empty()) << problem.name();
    } else {
      EXPECT_EQ(state.lastStatus, "error") << problem.name();
      EXPECT_FALSE(state.statusMessage.value_or("").empty()) << problem.name();
    }
  }
  EXPECT_FALSE(childrenOf(::getpid()).empty());  // the backend runs until the app ends
  ASSERT_TRUE(testing::runUntilDone(state.quit(), 60s));
  EXPECT_TRUE(testing::spinUntil([] { return childrenOf(::getpid()).empty(); }, 20s)) << "a process is left";
  unsetenv("CARV_STDIO");
  unsetenv("CARV_STDIO_ARGS");
  unsetenv("CARV_LOG_DIR");

  if (!testing::hasTool("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  std::vector<std::string> argv = {"soffice",
                                   "-env:UserInstallation=file://" + (folder.path() / "lo").string(),
                                   "--headless",
                                   "--convert-to",
                                   "csv",
                                   "--outdir",
                                   (folder.path() / "csv").string()};
  for (const fs::path& w : workbooks) argv.push_back(w.string());
  const testing::ToolRun run = testing::runTool(argv);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  for (const fs::path& w : workbooks) {
    const fs::path csv = folder.path() / "csv" / w.filename().replace_extension(".csv");
    ASSERT_TRUE(fs::exists(csv)) << w << " did not open: " << run.out << run.err;
    EXPECT_GT(fs::file_size(csv), 10u) << csv;  // the first sheet, read back
  }
}

}  // namespace
}  // namespace app
