// Opening, importing, generating and saving documents, and the recent list.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/app_state_testing.h"
#include "app/base/async_testing.h"
#include "app/base/json_text.h"

namespace app {
namespace {

using testing::await;
using Files = testing::StateTest;

Scenario doc(const std::string& members) {
  return Scenario::parse(R"({"format": "carvanta", "version": 1)" + members + "}");
}

TEST_F(Files, OpeningChoosesTheProblemAndResetsTheSelection) {
  auto state = make();
  state->openScenario(doc(R"(, "nodes": [{"id": "N1", "coordinates": [1, 2]}, {"id": "N2", "coordinates": [3, 4]}],
      "problems": [{"name": "Odd", "type": "unknownKind"}, {"name": "Tour", "type": "tsp"}])"));
  EXPECT_EQ(state->problemName, "Tour");  // the first of a known kind
  EXPECT_EQ(state->selectedNode, "N1");

  // Everything a user picked in the old document goes; tools and outcome partly stay.
  state->tab = DataTab::solution;
  state->selectedEdge = 2;
  state->highlightedFlow = 1;
  state->highlightedRoute = 0;
  state->highlightedNode = "N2";
  state->nodeFilter = "customer";
  state->drawingEdge = true;
  state->edgeStart = "N1";
  state->placing = true;
  state->addingNodes = true;
  state->lastStatus = "solution";
  state->statusMessage = "old";
  state->solutionPart = "c1";
  state->solutions["Tour"] = SolutionState{};
  const int revision = state->coordinatesRevision, edits = state->editCount;
  auto n = notifications(*state);
  state->openScenario(doc(R"(, "problems": [{"name": "A", "type": "nope"}, {"name": "B", "type": "nope"}])"),
                      std::string("b.crva"), std::string("/tmp/b.crva"));
  EXPECT_EQ(*n, 1);
  EXPECT_EQ(state->problemName, "A");  // all unknown: the first
  EXPECT_EQ(state->selectedNode, std::nullopt);
  EXPECT_EQ(state->tab, DataTab::parameters);
  EXPECT_FALSE(state->selectedEdge || state->highlightedFlow || state->highlightedRoute || state->highlightedNode ||
               state->nodeFilter || state->edgeStart || state->statusMessage);
  EXPECT_FALSE(state->drawingEdge || state->placing || state->checksShown || state->unsaved);
  EXPECT_TRUE(state->solutions.empty());
  EXPECT_EQ(state->coordinatesRevision, revision + 1);
  EXPECT_EQ(state->editCount, edits + 1);
  EXPECT_TRUE(state->addingNodes);
  EXPECT_EQ(state->lastStatus, "solution");
  EXPECT_EQ(state->solutionPart, "c1");
  EXPECT_EQ(state->fileName, "b.crva");
  EXPECT_EQ(state->recentFiles(), std::vector<std::string>{"/tmp/b.crva"});

  state->openScenario(doc(""));
  EXPECT_EQ(state->problemName, std::nullopt);
  EXPECT_EQ(state->fileName, std::nullopt);
}

TEST_F(Files, RecentFilesNewestFirstWithoutDuplicatesAtMostTen) {
  auto state = make();
  auto path = [](int i) { return "/data/s" + std::to_string(i) + ".crva"; };
  for (int i = 1; i <= 3; ++i) state->openScenario(doc(""), std::string("s"), path(i));
  EXPECT_EQ(state->recentFiles(), (std::vector<std::string>{path(3), path(2), path(1)}));
  // The third moves to the front, once.
  state->openScenario(doc(""), std::string("s"), path(1));
  EXPECT_EQ(state->recentFiles(), (std::vector<std::string>{path(1), path(3), path(2)}));
  for (int i = 4; i <= 11; ++i) state->openScenario(doc(""), std::string("s"), path(i));
  auto recent = state->recentFiles();
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent.front(), path(11));
  EXPECT_EQ(recent.back(), path(3));  // path(2), the oldest, dropped

  // Kept in the preferences, read by a later window.
  auto later = make();
  EXPECT_EQ(later->recentFiles(), recent);
  auto n = notifications(*later);
  later->removeRecent(path(5));
  std::erase(recent, path(5));
  EXPECT_EQ(later->recentFiles(), recent);
  later->clearRecent();
  EXPECT_TRUE(later->recentFiles().empty());
  EXPECT_FALSE(prefsText().contains(QStringLiteral("recentFiles")));
  EXPECT_EQ(*n, 2);
}

TEST_F(Files, SavedImportedAndGenerated) {
  auto state = make();
  state->edit([](Scenario& s) { s.addNode({1, 2}, {"customer"}); });
  ASSERT_TRUE(state->unsaved);
  auto n = notifications(*state);
  state->saved("mine.crva", "/home/u/mine.crva");
  EXPECT_EQ(*n, 1);
  EXPECT_FALSE(state->unsaved);
  EXPECT_EQ(state->fileName, "mine.crva");
  EXPECT_EQ(state->filePath, "/home/u/mine.crva");
  EXPECT_EQ(state->recentFiles(), std::vector<std::string>{"/home/u/mine.crva"});

  // An older file goes through the backend's converter; the answer opens unsaved, without a path.
  auto converting = state->convertOld("old.TSPX", "<TSP/>");
  last->conversion =
      std::pair{readJson(R"({"format": "carvanta", "version": 1, "nodes": [{"id": "A", "coordinates": [1, 2]}],
                   "problems": [{"name": "Tour", "type": "tsp"}]})")
                    .asObject(),
                std::string("old.tspx.crva")};
  last->started.complete();
  const auto [document, name] = await(converting);
  EXPECT_EQ(last->converted, (std::vector<std::pair<std::string, std::string>>{{"old.TSPX", "<TSP/>"}}));
  *n = 0;
  state->openImported(document, name);
  EXPECT_EQ(*n, 1);
  EXPECT_TRUE(state->unsaved);
  EXPECT_EQ(state->fileName, "old.tspx.crva");
  EXPECT_EQ(state->filePath, std::nullopt);
  EXPECT_EQ(state->problemName, "Tour");
  EXPECT_EQ(state->selectedNode, "A");
  EXPECT_EQ(state->recentFiles().size(), 1u);  // an import is no file of the list

  // A converter answer the views could not read is refused and changes nothing.
  EXPECT_THROW(state->openImported(readJson(R"({"nodes": [{"id": 7}]})").asObject(), "bad"), JsonFormatError);
  EXPECT_EQ(state->fileName, "old.tspx.crva");
  EXPECT_EQ(*n, 1);

  // The backend's failure reaches the caller.
  last->conversion.reset();
  try {
    await(state->convertOld("x.VRPX", ""));
    FAIL();
  } catch (const BackendException& e) {
    EXPECT_EQ(e.httpStatus(), 504);
  }

  state->openGenerated(doc(R"(, "nodes": [{"id": "G", "coordinates": [5, 6]}])"));
  EXPECT_EQ(*n, 2);
  EXPECT_TRUE(state->unsaved);
  EXPECT_EQ(state->fileName, std::nullopt);
  EXPECT_EQ(state->filePath, std::nullopt);
}

TEST(IsOldFile, ByTheExtensionInAnyCase) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"a/b/round.TSPX", true}, {"x.tppx", true}, {"x.ClPx", true},      {"x.dlpx", true}, {"x.nwfx", true},
      {"x.vrpx", true},         {"vrpx", true},   {"a.crva", false},     {"a.TSP", false}, {"a.tspx.crva", false},
      {"dir.tspx/file", false}, {"", false},      {"a.vrpx.bak", false}, {"a.", false}};
  for (const auto& [path, old] : cases) EXPECT_EQ(AppState::isOldFile(path), old) << path;
}

TEST_F(Files, ClockInTheScenariosTimeUnit) {
  auto state = make();
  state->openScenario(doc(R"(, "units": {"distance": "km", "time": "h"})"));
  EXPECT_EQ(state->clock().unit(), "h");
  EXPECT_EQ(state->clock().format(1.5), "01:30");
  // Without a time unit the document is in hours, as the backend reads it.
  state->openScenario(Scenario::parse(R"({"format": "carvanta", "id": "x", "nodes": [], "units": {"distance": "m"}})"));
  EXPECT_EQ(state->clock().unit(), "h");
  state->openScenario(Scenario::parse(R"({"format": "carvanta", "id": "x", "nodes": []})"));
  EXPECT_EQ(state->clock().unit(), "h");
  EXPECT_FALSE(state->scenario().data().contains("units"));  // reading the unit adds nothing
  state->openScenario(Scenario::empty());                    // new documents are in minutes
  EXPECT_EQ(state->clock().unit(), "min");
}

}  // namespace
}  // namespace app
