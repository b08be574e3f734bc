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

// Wraps extra members in a minimal document. The text is appended directly after the version, so
// it must be empty or begin with a comma.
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
  // The fields are set directly, past the methods, to give each one a value that opening has to
  // clear. addingNodes, lastStatus and solutionPart are set too, because opening leaves those
  // three alone.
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
  // Taken just before the second opening, which must raise each counter by exactly one.
  const int revision = state->coordinatesRevision, edits = state->editCount;
  // Counting starts after the first opening, so the single notification expected below belongs to
  // the second.
  auto n = notifications(*state);
  state->openScenario(doc(R"(, "problems": [{"name": "A", "type": "nope"}, {"name": "B", "type": "nope"}])"),
                      std::string("b.crva"), std::string("/tmp/b.crva"));
  EXPECT_EQ(*n, 1);
  // Neither type has a module, so the search finds nothing and the first problem in the list is
  // taken.
  EXPECT_EQ(state->problemName, "A");  // all unknown: the first
  EXPECT_EQ(state->selectedNode, std::nullopt);
  EXPECT_EQ(state->tab, DataTab::parameters);
  // These are optionals, so a leftover highlightedRoute of 0 would still count as set and fail the
  // check.
  EXPECT_FALSE(state->selectedEdge || state->highlightedFlow || state->highlightedRoute || state->highlightedNode ||
               state->nodeFilter || state->edgeStart || state->statusMessage);
  EXPECT_FALSE(state->drawingEdge || state->placing || state->checksShown || state->unsaved);
  EXPECT_TRUE(state->solutions.empty());
  EXPECT_EQ(state->coordinatesRevision, revision + 1);
  EXPECT_EQ(state->editCount, edits + 1);
  // Opening does not touch these three, so they outlive the change of document.
  EXPECT_TRUE(state->addingNodes);
  EXPECT_EQ(state->lastStatus, "solution");
  EXPECT_EQ(state->solutionPart, "c1");
  EXPECT_EQ(state->fileName, "b.crva");
  // The first document was opened without a path and left no entry in the list.
  EXPECT_EQ(state->recentFiles(), std::vector<std::string>{"/tmp/b.crva"});

  // No problems, no nodes and no name: each falls back to nullopt instead of keeping the value of
  // the previous document.
  state->openScenario(doc(""));
  EXPECT_EQ(state->problemName, std::nullopt);
  EXPECT_EQ(state->fileName, std::nullopt);
}

TEST_F(Files, RecentFilesNewestFirstWithoutDuplicatesAtMostTen) {
  auto state = make();
  auto path = [](int i) { return "/data/s" + std::to_string(i) + ".crva"; };
  // Every document gets the same name here, as entries are told apart by their path.
  for (int i = 1; i <= 3; ++i) state->openScenario(doc(""), std::string("s"), path(i));
  EXPECT_EQ(state->recentFiles(), (std::vector<std::string>{path(3), path(2), path(1)}));
  // The third moves to the front, once.
  state->openScenario(doc(""), std::string("s"), path(1));
  EXPECT_EQ(state->recentFiles(), (std::vector<std::string>{path(1), path(3), path(2)}));
  // Before the loop the list reads 1, 3, 2. Eight new paths go in front, giving 11 down to 4, then
  // 1, 3, 2. That is eleven, one over the limit, so the entry at the end, path 2, falls out,
  // although path 1 was first opened earlier.
  for (int i = 4; i <= 11; ++i) state->openScenario(doc(""), std::string("s"), path(i));
  auto recent = state->recentFiles();
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent.front(), path(11));
  EXPECT_EQ(recent.back(), path(3));  // path(2), the oldest, dropped

  // Kept in the preferences, read by a later window.
  auto later = make();
  // Each addition is written to the preferences and synced at once, so a second state sees it
  // while the first is still alive.
  EXPECT_EQ(later->recentFiles(), recent);
  auto n = notifications(*later);
  later->removeRecent(path(5));
  // The expected list is reduced the same way, which also checks that the order of the others is
  // kept.
  std::erase(recent, path(5));
  EXPECT_EQ(later->recentFiles(), recent);
  later->clearRecent();
  EXPECT_TRUE(later->recentFiles().empty());
  // Clearing removes the key from the preferences instead of storing an empty list under it.
  EXPECT_FALSE(prefsText().contains(QStringLiteral("recentFiles")));
  // One notification for the removal and one for the clearing.
  EXPECT_EQ(*n, 2);
}

TEST_F(Files, SavedImportedAndGenerated) {
  auto state = make();
  // An edit is the simplest way to make the document unsaved, so that saving has something to
  // reset.
  state->edit([](Scenario& s) { s.addNode({1, 2}, {"customer"}); });
  ASSERT_TRUE(state->unsaved);
  auto n = notifications(*state);
  // Saving takes over name and path, puts the path in the recent list and notifies once.
  state->saved("mine.crva", "/home/u/mine.crva");
  EXPECT_EQ(*n, 1);
  EXPECT_FALSE(state->unsaved);
  EXPECT_EQ(state->fileName, "mine.crva");
  EXPECT_EQ(state->filePath, "/home/u/mine.crva");
  EXPECT_EQ(state->recentFiles(), std::vector<std::string>{"/home/u/mine.crva"});

  // An older file goes through the backend's converter; the answer opens unsaved, without a path.
  auto converting = state->convertOld("old.TSPX", "<TSP/>");
  // convertOld is still waiting for the backend at this point. The answer has to be in place
  // before the start completes, because the conversion runs as soon as the coroutine goes on.
  last->conversion =
      std::pair{readJson(R"({"format": "carvanta", "version": 1, "nodes": [{"id": "A", "coordinates": [1, 2]}],
                   "problems": [{"name": "Tour", "type": "tsp"}]})")
                    .asObject(),
                std::string("old.tspx.crva")};
  last->started.complete();
  const auto [document, name] = await(converting);
  // Name and content reach the converter unchanged, with the extension still in upper case.
  EXPECT_EQ(last->converted, (std::vector<std::pair<std::string, std::string>>{{"old.TSPX", "<TSP/>"}}));
  *n = 0;
  // Opening marks a document as saved, so openImported sets the unsaved flag after it. It goes
  // through open() and not openScenario(), which is why there is a single notification.
  state->openImported(document, name);
  EXPECT_EQ(*n, 1);
  EXPECT_TRUE(state->unsaved);
  EXPECT_EQ(state->fileName, "old.tspx.crva");
  EXPECT_EQ(state->filePath, std::nullopt);
  EXPECT_EQ(state->problemName, "Tour");
  EXPECT_EQ(state->selectedNode, "A");
  // The one entry is the file saved earlier; an import has no path that could be added.
  EXPECT_EQ(state->recentFiles().size(), 1u);  // an import is no file of the list

  // A converter answer the views could not read is refused and changes nothing.
  EXPECT_THROW(state->openImported(readJson(R"({"nodes": [{"id": 7}]})").asObject(), "bad"), JsonFormatError);
  // The numeric id fails the type check, which runs before any state is replaced. So the previous
  // document, its name and the notification count all stay as they were.
  EXPECT_EQ(state->fileName, "old.tspx.crva");
  EXPECT_EQ(*n, 1);

  // The backend's failure reaches the caller.
  last->conversion.reset();
  // Written as try and catch, not EXPECT_THROW, because the status inside the exception is checked
  // too. FAIL() reports the case in which nothing is thrown.
  try {
    await(state->convertOld("x.VRPX", ""));
    FAIL();
  } catch (const BackendException& e) {
    EXPECT_EQ(e.httpStatus(), 504);
  }

  // A generated scenario has neither name nor path, and counts as unsaved because it exists
  // nowhere on disk yet.
  state->openGenerated(doc(R"(, "nodes": [{"id": "G", "coordinates": [5, 6]}])"));
  // The count was 1 after the import and the refused answer added nothing, so this opening makes
  // it 2.
  EXPECT_EQ(*n, 2);
  EXPECT_TRUE(state->unsaved);
  EXPECT_EQ(state->fileName, std::nullopt);
  EXPECT_EQ(state->filePath, std::nullopt);
}

TEST(IsOldFile, ByTheExtensionInAnyCase) {
  // Only the text after the last dot counts. A name without a dot is compared as a whole, so
  // "vrpx" matches. In "dir.tspx/file" the last dot lies in the folder name, which gives
  // "tspx/file" and no match, and "a.vrpx.bak" ends in "bak".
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
  // One and a half hours is 01:30, which shows that the clock takes its input in the document's
  // unit.
  EXPECT_EQ(state->clock().format(1.5), "01:30");
  // Without a time unit the document is in hours, as the backend reads it.
  state->openScenario(Scenario::parse(R"({"format": "carvanta", "id": "x", "nodes": [], "units": {"distance": "m"}})"));
  EXPECT_EQ(state->clock().unit(), "h");
  state->openScenario(Scenario::parse(R"({"format": "carvanta", "id": "x", "nodes": []})"));
  EXPECT_EQ(state->clock().unit(), "h");
  // The hour is a reading of the missing key, not a value stored in the document, so asking for
  // the clock must leave no trace in the data.
  EXPECT_FALSE(state->scenario().data().contains("units"));  // reading the unit adds nothing
  state->openScenario(Scenario::empty());                    // new documents are in minutes
  EXPECT_EQ(state->clock().unit(), "min");
}

// A hand-written or older document may leave out a switch that the backend then
// reads from the problem's data. Opening it writes that reading into the
// problem's parameters, so the app shows and checks what will be solved; keys
// that are there stay as they are, and the document still counts as saved.
TEST_F(Files, OpeningWritesTheBackendsReadingOfLeftOutSwitches) {
  // D is the depot; A and B are customers, P a pickup for A, Q one for B; V1 and V2 are variants.
  const std::string nodes = R"("nodes": [
      {"id": "D", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [0, 600]},
      {"id": "A", "coordinates": [52.4, 13.1], "roles": ["customer", "delivery"], "demand": 1,
       "variants": {"V1": {"timeWindow": [60, 120]}}},
      {"id": "B", "coordinates": [52.7, 13.6], "roles": ["customer", "delivery"], "demand": 1},
      {"id": "P", "coordinates": [52.8, 13.2], "roles": ["pickup"], "amount": 1, "deliveryTo": "A"},
      {"id": "Q", "coordinates": [52.6, 13.9], "roles": ["pickup"], "amount": 1, "deliveryTo": "B"}],
    "variants": [{"id": "V1"}, {"id": "V2"}])";
  // The nodes with some texts replaced.
  const auto changed = [&](const std::vector<std::pair<std::string, std::string>>& edits) {
    // Works on a fresh copy, so the cases cannot affect one another. Each pair replaces the first
    // occurrence of its text, and later pairs see the result of earlier ones. If a text is not
    // found, replace() throws for the position, so a pattern that no longer fits the nodes cannot
    // pass unnoticed.
    std::string text = nodes;
    for (const auto& [from, to] : edits) text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Puts further members right behind B's id. The added text has to end with a comma, as B's other
  // members follow it.
  const auto atB = [](const std::string& more) {
    return std::pair<std::string, std::string>{R"("id": "B", )", R"("id": "B", )" + more};
  };
  // Shared by several rows below, where the same window counts or not depending on the part B
  // plays in the problem.
  const std::string windowAtB = changed({atB(R"("timeWindow": [60, 120], )")});
  // Three switches are covered. useTimeWindows depends on windows of nodes that are actually
  // served, so a depot, an inactive node or a delivery node no pickup names does not count.
  // tourType compares start and end: equal gives "round", different "path", a null end "open", a
  // null start "openStart", both null "free", and a missing start means the first node, D.
  // isCapacitated becomes true when capacities has a value.
  const struct Case {
    std::string what, nodes, problem, key;
    // Null here stands for a reading that needs no entry, such as a tsp with a start alone, where
    // opening must leave the key absent.
    Json expected;  // null: the key stays out
  } cases[] = {
      {"a customer's window", windowAtB, R"({"type": "vrp"})", "useTimeWindows", true},
      {"the depot's window alone", nodes, R"({"type": "vrp"})", "useTimeWindows", false},
      {"an empty window", changed({atB(R"("timeWindow": [], )")}), R"({"type": "vrp"})", "useTimeWindows", false},
      {"a window of two open ends", changed({atB(R"("timeWindow": [null, null], )")}), R"({"type": "vrp"})",
       "useTimeWindows", true},
      {"the window of an inactive customer", changed({atB(R"("timeWindow": [60, 120], "active": false, )")}),
       R"({"type": "vrp"})", "useTimeWindows", false},
      {"the window of the customer that the parameter makes the depot", windowAtB,
       R"({"type": "vrp", "parameters": {"depot": "B"}})", "useTimeWindows", false},
      {"the window of the customer that the first vehicle starts at",
       windowAtB +
           R"(, "vehicles": [{"id": "T", "capacity": 5, "depot": "B"}, {"id": "U", "capacity": 5, "depot": "D"}])",
       R"({"type": "vrp"})", "useTimeWindows", false},
      {"the window of the one depot node, a customer too",
       changed({{R"("roles": ["depot"])", R"("roles": ["depot", "customer"])"}}), R"({"type": "vrp"})",
       "useTimeWindows", false},
      {"a window of the problem's variant", nodes, R"({"type": "vrp", "variant": "V1"})", "useTimeWindows", true},
      {"a window of another variant", nodes, R"({"type": "vrp", "variant": "V2"})", "useTimeWindows", false},
      {"the window of a pickup standing for the customers",
       changed({{R"("id": "Q", )", R"("id": "Q", "timeWindow": [60, 120], )"}}),
       R"({"type": "vrp", "parameters": {"roles": {"destinations": "pickup"}}})", "useTimeWindows", true},
      {"a pdp pickup's window", changed({{R"("id": "Q", )", R"("id": "Q", "timeWindow": [60, 120], )"}}),
       R"({"type": "pdp"})", "useTimeWindows", true},
      {"the window of a pdp pickup's delivery node", windowAtB, R"({"type": "pdp"})", "useTimeWindows", true},
      {"the window of a delivery node that no pickup names",
       changed({atB(R"("timeWindow": [60, 120], )"), {R"("deliveryTo": "B")", R"("deliveryTo": "A")"}}),
       R"({"type": "pdp"})", "useTimeWindows", false},
      {"a customer's window under a given switch", windowAtB,
       R"({"type": "vrp", "parameters": {"useTimeWindows": false}})", "useTimeWindows", false},
      {"a path's end", nodes, R"({"type": "tsp", "parameters": {"startNode": "A", "endNode": "B"}})", "tourType",
       "path"},
      {"an end at the start", nodes, R"({"type": "tsp", "parameters": {"startNode": "A", "endNode": "A"}})", "tourType",
       "round"},
      {"an end at the first node", nodes, R"({"type": "tsp", "parameters": {"endNode": "D"}})", "tourType", "round"},
      {"an end away from the first node", nodes, R"({"type": "tsp", "parameters": {"endNode": "B"}})", "tourType",
       "path"},
      {"no end", nodes, R"({"type": "tsp", "parameters": {"startNode": "A", "endNode": null}})", "tourType", "open"},
      {"no start", nodes, R"({"type": "tsp", "parameters": {"startNode": null, "endNode": "B"}})", "tourType",
       "openStart"},
      {"neither end", nodes, R"({"type": "tsp", "parameters": {"startNode": null, "endNode": null}})", "tourType",
       "free"},
      {"a start alone", nodes, R"({"type": "tsp", "parameters": {"startNode": "A"}})", "tourType", nullptr},
      {"a given tour type", nodes,
       R"({"type": "tsp", "parameters": {"tourType": "open", "startNode": "A", "endNode": "B"}})", "tourType", "open"},
      {"capacities", nodes, R"({"type": "contpmedian", "parameters": {"p": 2, "capacities": 3}})", "isCapacitated",
       true},
      {"capacities of a p-centre", nodes, R"({"type": "contpcentre", "parameters": {"p": 1, "capacities": 3}})",
       "isCapacitated", true},
      {"no capacities", nodes, R"({"type": "contpmedian", "parameters": {"p": 2, "capacities": null}})",
       "isCapacitated", nullptr},
      {"capacities switched off", nodes,
       R"({"type": "contpmedian", "parameters": {"p": 2, "capacities": 3, "isCapacitated": false}})", "isCapacitated",
       false},
  };
  for (const Case& c : cases) {
    // Names the row in any failure message, as all rows share the same expectations.
    SCOPED_TRACE(c.what);
    // A new state for each row, so nothing carries over from the row before.
    auto state = make();
    std::string problem = c.problem;
    // The rows leave out the name, which is inserted right after the opening brace. Each problem
    // text must therefore begin with a brace and have at least one member after it.
    problem.insert(1, R"("name": "X", )");
    state->openScenario(doc(", " + c.nodes + R"(, "problems": [)" + problem + "]"));
    // find() gives a null pointer when the problem has no parameters at all, so that case is kept
    // apart from parameters without the key.
    const Json* parameters = state->scenario().problems().at(0).data().find("parameters");
    const bool given = parameters && parameters->asObject().contains(c.key);
    // A missing key is read as null, so one comparison below serves both the rows with a value and
    // those without.
    const Json value = given ? parameters->asObject().get(c.key) : Json();
    EXPECT_TRUE(deepEquals(value, c.expected)) << writeJson(value);
    // Needed beside the comparison above: a key written with an explicit null would pass there,
    // but must not have been written at all.
    EXPECT_EQ(given, !c.expected.isNull());
    // The switches are filled in before open() clears the unsaved flag, so completing the document
    // does not make it look changed.
    EXPECT_FALSE(state->unsaved);
  }
}

}  // namespace
}  // namespace app
