#include "app/app_state.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/app_state_testing.h"
#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/base/json_text.h"
#include "app/model/generator/geocoded_places.h"
#include "app/model/geo.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::ScriptedBackend;
using State = testing::StateTest;

TEST_F(State, TwoNeedsOneStartAndResets) {
  auto state = make();
  auto a = state->getBackend();
  auto b = state->getBackend();
  EXPECT_EQ(made, 1);
  last->started.complete();
  EXPECT_EQ(await(a), await(b));
  EXPECT_EQ(last->starts, 1);
  EXPECT_TRUE(state->hasBackend());

  // Not while a solve runs, unless forced.
  state->solveStatus = "running";
  await(state->resetBackend());
  EXPECT_TRUE(state->hasBackend());
  await(state->resetBackend(true));
  EXPECT_FALSE(state->hasBackend());
  EXPECT_EQ(last->closes, 1);
  state->solveStatus.reset();

  // A start superseded by a reset: 499, and the started client is closed.
  auto c = state->getBackend();
  auto superseded = last;
  await(state->resetBackend());
  superseded->started.complete();
  try {
    await(c);
    FAIL();
  } catch (const BackendException& e) {
    EXPECT_EQ(e.httpStatus(), 499);
    EXPECT_EQ(e.message(), "the solver has been stopped");
  }
  EXPECT_GE(superseded->closes, 1);
  EXPECT_FALSE(state->hasBackend());
}

// A credential store that answers when the test says so.
class SlowSecrets : public SecretStore {
 public:
  Completer<std::optional<std::string>> answer;
  bool available() const override { return true; }
  Task<std::optional<std::string>> read(std::string) override { return answer.task(); }
  Task<void> write(std::string, std::string) override { return app::ready(); }
};

TEST_F(State, AStartThatCannotMakeAClientIsForgotten) {
  prefs_.setValue(QStringLiteral("backend.remote"), true);
  prefs_.setValue(QStringLiteral("backend.url"), QStringLiteral("not a url"));
  SlowSecrets secrets;
  AppState state(Strings::load(resourceAssets(), "en"), prefs_, secrets);
  int made = 0;
  state.setBackendFactory([&made](const BackendSettings& s, const Timings& t) {
    ++made;
    if (made == 1) return createBackend(s, t);  // fails: the address is no URL
    BackendPtr b(new ScriptedBackend, [](Backend* x) { x->deleteLater(); });
    std::static_pointer_cast<ScriptedBackend>(b)->started.complete();
    return b;
  });
  auto first = state.getBackend();  // waits for the key
  secrets.answer.complete(std::optional<std::string>());
  EXPECT_THROW(await(first), BackendException);
  // The failed start is not kept: the next need starts anew.
  EXPECT_TRUE(await(state.getBackend()));
  EXPECT_EQ(made, 2);
}

TEST_F(State, ASolvedProblemShowsItsSolution) {
  auto state = make();
  state->openScenario(Scenario::parse(R"({"format": "carvanta", "version": 1,
      "nodes": [{"id": "D", "coordinates": [0, 0], "roles": ["depot"]}, {"id": "A", "coordinates": [0, 1], "roles": ["customer"]}],
      "problems": [{"name": "Tour", "type": "tsp", "parameters": {"startNode": "D"}}, {"name": "Other", "type": "tsp"}]})"));
  auto b = state->getBackend();
  last->started.complete();
  await(b);
  last->answer = ProblemAnswer{"j1", "solution", "",
                               readJson(R"({"format": "carvantaSolution", "status": "solution",
      "results": {"routes": [{"legs": []}, {"legs": [], "vehicle": "Truck 2"}, {"legs": [], "vehicle": 7}]}})")
                                   .asObject()};
  state->selectedEdge = 1;
  state->highlightedFlow = 2;
  state->highlightedRoute = 0;
  state->highlightedNode = "A";
  await(state->solve());
  EXPECT_EQ(state->lastStatus, "solution") << state->statusMessage.value_or("");
  EXPECT_EQ(state->tab, DataTab::solution);
  EXPECT_FALSE(state->selectedEdge || state->highlightedFlow || state->highlightedRoute || state->highlightedNode);
  EXPECT_EQ(state->routeNames(), (std::vector<std::string>{"Tour 1", "Tour 2 \u00B7 Truck 2", "Tour 3 \u00B7 7"}));

  // Another problem chosen while its solve runs: stored, but the tab stays.
  const ProblemAnswer answer = *last->answer;
  last->answer.reset();
  state->tab = DataTab::nodes;
  state->solutions.clear();
  auto solving = state->solve();
  state->problemName = "Other";
  EXPECT_TRUE(state->routeNames().empty());
  last->job.complete(answer);
  await(solving);
  EXPECT_TRUE(state->solutions.contains("Tour"));
  EXPECT_EQ(state->tab, DataTab::nodes);
}

// How a solve ends: a final answer other than a solution stores its document and
// tells its status with the translated job message; a failure of the backend is
// told by its kind.
TEST_F(State, TheOutcomeOfASolve) {
  const auto refused = [](int status, std::string message, bool outdated = false) {
    return std::make_exception_ptr(BackendException(status, std::move(message), outdated));
  };
  struct Case {
    const char* name;
    bool remote;
    std::exception_ptr failure;  // none: the job ends with "noSolution"
    std::string lastStatus, message;
  } cases[] = {
      {"no solution", false, nullptr, "noSolution", "No solution: No solution was found"},
      {"key refused by the server", true, refused(401, "key refused"), "apiKey",
       "The API key was refused: key refused"},
      {"401 of a local backend", false, refused(401, "key refused"), "error", "Error: key refused"},
      {"another processor", false, refused(500, "wrongProcessor"), "error",
       "The solver was built for another processor."},
      {"outdated backend", true, refused(404, "Not Found", true), "error", "The solver is outdated. Please update it."},
      {"backend error", false, refused(422, "invalid scenario: nodes"), "error", "Error: invalid scenario: nodes"},
      {"other error", false, std::make_exception_ptr(std::runtime_error("broken answer")), "error",
       "Error: broken answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_.setValue(QStringLiteral("backend.remote"), c.remote);
    prefs_.sync();
    auto state = make();
    state->openScenario(Scenario::parse(R"({"format": "carvanta", "version": 1,
        "nodes": [{"id": "D", "coordinates": [0, 0]}, {"id": "A", "coordinates": [0, 1]}],
        "problems": [{"name": "Tour", "type": "tsp", "parameters": {"startNode": "D"}}]})"));
    auto b = state->getBackend();
    last->started.complete();
    await(b);
    auto solving = state->solve();
    if (c.failure)
      last->job.fail(c.failure);
    else
      last->job.complete(ProblemAnswer{"j1", "noSolution", "No solution has been found",
                                       readJson(R"({"status": "noSolution", "results": {}})").asObject()});
    await(solving);
    EXPECT_EQ(state->lastStatus, c.lastStatus);
    EXPECT_EQ(state->statusMessage.value_or(""), c.message);
    EXPECT_EQ(state->solveStatus, std::nullopt);
    EXPECT_EQ(state->solutions.contains("Tour"), !c.failure);
  }
}

// The solution of a solve belongs to the problem that was sent, under the name
// it has when the answer comes. When that problem is gone before the answer
// comes, a problem of the same name over the same node ids must not show it.
TEST_F(State, ASolutionIsStoredForTheProblemThatWasSentOnly) {
  const std::string tsp = R"({"format": "carvanta", "version": 1,
      "nodes": [{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [0, 1]}],
      "problems": [{"name": "Tour", "type": "tsp", "parameters": {"startNode": "A"}},
                   {"name": "Other", "type": "tsp"}]})";
  const auto rename = [](AppState& s, const char* from, const char* to) {
    s.edit([&](Scenario& sc) { sc.problem(from)->setName(to); });  // as the parameters tab renames
    if (s.problemName == from) s.problemName = to;
  };
  struct Case {
    const char* name;
    std::function<void(AppState&)> duringTheSolve;
    std::optional<std::string> storedAs;  // none: stored for no problem
    std::string current;                  // the problem chosen at the end
  };
  const std::vector<Case> cases = {
      {"nothing changes", [](AppState&) {}, "Tour", "Tour"},
      {"a node value is edited", [](AppState& s) { s.edit([](Scenario& sc) { sc.nodes()[0].set("name", "a"); }); },
       "Tour", "Tour"},
      {"the problem is renamed", [&](AppState& s) { rename(s, "Tour", "North"); }, "North", "North"},
      {"the problem is renamed and another takes its old name",
       [&](AppState& s) {
         rename(s, "Tour", "North");
         rename(s, "Other", "Tour");
         s.chooseProblem("Tour");
       },
       "North", "Tour"},
      {"another file with that problem is opened", [&](AppState& s) { s.openScenario(Scenario::parse(tsp)); },
       std::nullopt, "Tour"},
      {"the problem is deleted and a new one gets its name",
       [](AppState& s) {
         s.deleteProblem("Tour");
         s.edit([](Scenario& sc) { sc.addProblem("tsp", "Tour", JsonObject()); });
         s.chooseProblem("Tour");
       },
       std::nullopt, "Tour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = make();
    state->openScenario(Scenario::parse(tsp));
    auto b = state->getBackend();
    last->started.complete();
    await(b);
    state->tab = DataTab::nodes;
    auto solving = state->solve();
    c.duringTheSolve(*state);
    last->job.complete(ProblemAnswer{"j1", "solution", "",
                                     readJson(R"({"format": "carvantaSolution", "status": "solution",
        "results": {"routes": [{"legs": []}]}})")
                                         .asObject()});
    await(solving);
    EXPECT_EQ(state->lastStatus, "solution");
    EXPECT_EQ(state->problemName, c.current);
    EXPECT_EQ(state->solutions.size(), c.storedAs ? 1u : 0u);
    if (c.storedAs) {
      EXPECT_TRUE(state->solutions.contains(*c.storedAs));
    }
    const bool shown = c.storedAs == c.current;
    EXPECT_EQ(state->solution().has_value(), shown);
    EXPECT_EQ(state->tab == DataTab::solution, shown);
  }
}

TEST_F(State, MinRadius) {
  EXPECT_EQ(writeJsonLine(*AppState::minRadiusOf(12.341)), "12.35");
  EXPECT_EQ(writeJsonLine(*AppState::minRadiusOf(12.34)), "12.34");
  const Json whole = *AppState::minRadiusOf(12.0);
  EXPECT_TRUE(whole.isInt());
  EXPECT_EQ(whole.asInt(), 12);
  EXPECT_FALSE(AppState::minRadiusOf(Json()));
}

TEST_F(State, ALegIsRetriedThenMissing) {
  Timings t;
  t.route = 1000ms;
  t.routeRetry = {20ms, 100ms, 300ms};
  auto state = make(t);
  auto start = state->getBackend();
  last->started.complete();
  await(start);
  last->failRoutes = true;
  const auto begin = std::chrono::steady_clock::now();
  state->queueRoute("k", {1, 2}, {3, 4}, "car");
  state->queueRoute("k", {1, 2}, {3, 4}, "car");  // pending: not asked twice
  EXPECT_EQ(state->routesLoading(), 1);
  ASSERT_TRUE(testing::spinUntil([&] { return state->routesMissing() == 1; }, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 420ms);  // 20 + 100 + 300
  EXPECT_EQ(last->routes, 4);
  EXPECT_EQ(state->routesLoading(), 0);

  last->failRoutes = false;
  state->retryRoutes();
  ASSERT_TRUE(testing::spinUntil([&] { return state->routeGeometries.contains("k"); }, 5s));
  EXPECT_EQ(state->routeGeometries["k"], (std::vector<GeoPoint>{{1, 2}, {3, 4}}));
  EXPECT_EQ(state->routesMissing(), 0);
}

// GeographicLib's GeodSolve, as the oracle of the distances near 100 km.
std::optional<double> geodSolve(GeoPoint a, GeoPoint b) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("GeodSolve"));
  if (program.isEmpty()) return std::nullopt;
  QProcess p;
  p.start(program, {QStringLiteral("-i")});
  p.write(QStringLiteral("%1 %2 %3 %4\n")
              .arg(a.lat, 0, 'g', 17)
              .arg(a.lon, 0, 'g', 17)
              .arg(b.lat, 0, 'g', 17)
              .arg(b.lon, 0, 'g', 17)
              .toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(10000);
  const auto f = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (f.size() != 3) return std::nullopt;
  return f[2].toDouble();
}

TEST_F(State, SearchBiasWithin100Km) {
  const GeoPoint centre{50, 8};
  // Two nodes north and south of the centre; the farther decides.
  for (const double delta : {0.85, 1.35}) {
    const std::vector<GeoPoint> nodes{{centre.lat + delta, centre.lon}, {centre.lat - delta, centre.lon}};
    const auto far1 = geodSolve(centre, nodes[0]), far2 = geodSolve(centre, nodes[1]);
    if (!far1 || !far2) GTEST_SKIP() << "GeodSolve (geographiclib-tools) is not installed";
    const bool within = std::llround(std::max(*far1, *far2) / 1000) <= 100;
    EXPECT_EQ(within, delta < 1.0);
    const auto bias = AppState::geocodeBias(nodes);
    EXPECT_EQ(bias.has_value(), within) << delta;
    if (bias) {
      EXPECT_NEAR(bias->lat, 50, 1e-12);
      EXPECT_NEAR(bias->lon, 8, 1e-12);
    }
  }
  EXPECT_FALSE(AppState::geocodeBias({}));

  // Through the state: the search carries "near" only for close nodes, never the excepted one.
  auto state = make();
  state->openScenario(Scenario::parse(R"({"format": "carvanta", "version": 1, "nodes": [
      {"id": "A", "coordinates": [50.5, 8]}, {"id": "B", "coordinates": [49.5, 8]},
      {"id": "F", "coordinates": [52, 8]}]})"));
  auto search = state->geocode("x", std::string("F"));
  last->started.complete();
  await(search);
  await(state->geocode("x"));
  ASSERT_EQ(last->nears.size(), 2u);
  ASSERT_TRUE(last->nears[0]);
  EXPECT_NEAR(last->nears[0]->lat, 50, 1e-9);
  EXPECT_FALSE(last->nears[1]);
}

TEST_F(State, PlaceAndPostcode) {
  auto state = make();
  auto ready = state->getBackend();
  last->started.complete();
  await(ready);
  last->hits = GeoHit::fromAnswer(
      readJson(R"({"hits": [[{"coordinates": [48, 11], "postcode": " 80331; 80333"}]]})").asObject());
  auto place = await(state->placeOf("München", std::nullopt));
  ASSERT_TRUE(place);
  EXPECT_EQ(place->first, (GeoPoint{48, 11}));
  EXPECT_EQ(place->second, "80331");
  // No postcode in the hit: one reverse look-up of its position.
  last->hits = GeoHit::fromAnswer(readJson(R"({"hits": [[{"coordinates": [48, 11]}]]})").asObject());
  last->reverseHit = GeoHit::fromJson(readJson(R"({"coordinates": [48, 11], "postcode": "80335, x"})").asObject());
  place = await(state->placeOf("München", std::nullopt));
  EXPECT_EQ(place->second, "80335");
  last->hits.clear();
  EXPECT_FALSE(await(state->placeOf("nowhere", std::nullopt)));
}

// The generator's post-processing with the state's look-ups: the generated towns
// move to the geocoded place and get its postcode; a backend that cannot start
// fails the first batch and ends it.
TEST_F(State, GeneratedPlacesThroughTheStateLookUps) {
  auto state = make();
  auto ready = state->getBackend();
  last->started.complete();
  await(ready);
  const std::vector<City> cities{{"Cottbus", {51.75769, 14.32888}, "DE"}, {"Potsdam", {52.39886, 13.06566}, "DE"}};
  GeneratorSettings settings;
  settings.module = "tsp";
  settings.counts["nodes"] = 2;
  settings.seed = 4711;
  const CountryLabel label = [](const std::string& code) { return code == "DE" ? std::string("Germany") : code; };
  Scenario generated = generate(settings, cities, label, {{"Road", "Rail"}, "Random", "Net", "Tour", "Truck"});
  last->hits = GeoHit::fromAnswer(
      readJson(R"({"hits": [[{"coordinates": [51.7606, 14.3341], "postcode": "03046"}]]})").asObject());
  auto lookup = [&state](std::string text, std::optional<GeoPoint> near) { return state->placeOf(text, near); };
  await(withGeocodedPlaces(generated, lookup, label));
  ASSERT_EQ(last->nears.size(), 2u);
  for (const Node& n : generated.nodes()) {
    const std::string city = n.data().get("addressDetails").asObject().get("city").asString();
    if (city == "Cottbus") {
      EXPECT_EQ(n.position(), (GeoPoint{51.7606, 14.3341}));
      EXPECT_EQ(*n.address(), "03046 Cottbus, Germany");
    } else {
      EXPECT_EQ(*n.address(), "Potsdam, Germany") << "the place lies 100 km away";
    }
  }

  // No backend at all: every look-up of the first batch fails.
  auto broken = make();
  broken->setBackendFactory(
      [](const BackendSettings&, const Timings&) -> BackendPtr { throw BackendException(500, "no backend program"); });
  Scenario again = generate(settings, cities, label, {{"Road", "Rail"}, "Random", "Net", "Tour", "Truck"});
  const std::string before = again.toText();
  auto failing = [&broken](std::string text, std::optional<GeoPoint> near) { return broken->placeOf(text, near); };
  await(withGeocodedPlaces(again, failing, label));
  EXPECT_EQ(again.toText(), before);
}

TEST_F(State, TheKeyIsNeverInAReadableFile) {
  prefs_.setValue(QStringLiteral("backend.apiKey"), QStringLiteral("old-key"));
  prefs_.setValue(QStringLiteral("backend.remote"), true);
  prefs_.sync();
  {
    auto state = make();
    EXPECT_TRUE(prefsText().contains(QStringLiteral("old-key")));  // not read at start
    auto b = state->getBackend();
    last->started.complete();
    await(b);
    EXPECT_EQ(state->backendSettings().apiKey, "old-key");
    EXPECT_FALSE(prefsText().contains(QStringLiteral("old-key")));  // moved to the store
    EXPECT_EQ(await(secrets_.read("backend.apiKey")), "old-key");
    await(state->setBackendSettings(state->backendSettings().copyWith({.apiKey = "new-key"})));
    EXPECT_EQ(await(secrets_.read("backend.apiKey")), "new-key");
    EXPECT_FALSE(prefsText().contains(QStringLiteral("new-key")));
  }
  // Without a credential store the key lives in memory only.
  MemorySecretStore none(false);
  AppState state(Strings::load(resourceAssets(), "en"), prefs_, none);
  await(state.setBackendSettings(state.backendSettings().copyWith({.apiKey = "session-key"})));
  EXPECT_FALSE(none.available());
  EXPECT_FALSE(prefsText().contains(QStringLiteral("session-key")));
  await(state.loadApiKey());
  EXPECT_EQ(state.backendSettings().apiKey, "session-key");
}

// The settings dialog edits a copy of the state's settings, which hold no key
// until a remote start has read it: saving that copy keeps the stored key,
// wherever it was stored; a key cleared once it is known is removed.
TEST_F(State, SettingsSavedBeforeTheKeyWasReadKeepTheStoredKey) {
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "key in the plain preferences" : "key in the credential store");
    prefs_.clear();
    await(secrets_.write("backend.apiKey", ""));
    if (plain)
      prefs_.setValue(QStringLiteral("backend.apiKey"), QStringLiteral("stored-key"));
    else
      await(secrets_.write("backend.apiKey", "stored-key"));
    prefs_.setValue(QStringLiteral("backend.remote"), true);
    prefs_.sync();
    auto state = make();
    const BackendSettings shown = state->backendSettings();
    EXPECT_EQ(shown.apiKey, "");
    await(state->setBackendSettings(shown.copyWith({.url = "https://carvanta.example/v1/"})));
    EXPECT_EQ(await(secrets_.read("backend.apiKey")), "stored-key");
    EXPECT_FALSE(prefsText().contains(QStringLiteral("stored-key")));
    EXPECT_EQ(state->backendSettings().apiKey, "stored-key");
    EXPECT_EQ(state->backendSettings().url, "https://carvanta.example/v1/");

    await(state->setBackendSettings(state->backendSettings().copyWith({.apiKey = ""})));
    EXPECT_EQ(await(secrets_.read("backend.apiKey")), std::nullopt);
  }
}

// A credential store that answers a read when the test says so.
class SlowSecretStore : public SecretStore {
 public:
  bool available() const override { return true; }
  Task<std::optional<std::string>> read(std::string) override { return answer.task(); }
  Task<void> write(std::string, std::string value) override {
    written.push_back(value);
    return app::ready();
  }
  Completer<std::optional<std::string>> answer;
  std::vector<std::string> written;
};

// A key entered while a start still reads the stored one is the key in force:
// the late read does not bring the old key back.
TEST_F(State, AKeySetWhileTheStoredOneIsReadStays) {
  prefs_.setValue(QStringLiteral("backend.remote"), true);
  prefs_.sync();
  SlowSecretStore store;
  AppState state(Strings::load(resourceAssets(), "en"), prefs_, store);
  std::vector<std::string> keys;  // of the clients made
  state.setBackendFactory([&](const BackendSettings& s, const Timings&) {
    keys.push_back(s.apiKey);
    BackendPtr b(new ScriptedBackend, [](Backend* x) { x->deleteLater(); });
    last = std::static_pointer_cast<ScriptedBackend>(b);
    return b;
  });
  auto starting = state.getBackend();  // waits for the stored key
  await(state.setBackendSettings(state.backendSettings().copyWith({.apiKey = "new-key"})));
  store.answer.complete(std::optional<std::string>("old-key"));
  ASSERT_TRUE(testing::spinUntil([&] { return last != nullptr; }));
  last->started.complete();
  await(starting);
  EXPECT_EQ(state.backendSettings().apiKey, "new-key");
  EXPECT_EQ(keys, std::vector<std::string>{"new-key"});
  EXPECT_EQ(store.written, std::vector<std::string>{"new-key"});
}

// A store that refuses the read (a locked keyring whose prompt was dismissed)
// may still hold a key: saving the settings then does not remove it, and the
// next need reads again.
TEST_F(State, AStoreThatRefusedTheReadKeepsItsKey) {
  prefs_.setValue(QStringLiteral("backend.remote"), true);
  prefs_.sync();
  SlowSecretStore store;
  AppState state(Strings::load(resourceAssets(), "en"), prefs_, store);
  scripted(state);
  store.answer.fail(std::make_exception_ptr(std::runtime_error("locked")));
  auto starting = state.getBackend();
  ASSERT_TRUE(testing::spinUntil([&] { return last != nullptr; }));
  last->started.complete();
  await(starting);
  EXPECT_EQ(state.backendSettings().apiKey, "");  // the start goes on without a key
  store.answer = {};
  store.answer.complete(std::optional<std::string>("stored-key"));
  await(state.setBackendSettings(state.backendSettings()));  // the settings dialog's OK
  EXPECT_EQ(store.written, std::vector<std::string>{"stored-key"});  // not removed
  EXPECT_EQ(state.backendSettings().apiKey, "stored-key");
}

}  // namespace
}  // namespace app
