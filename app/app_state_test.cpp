#include "app/app_state.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/base/json_text.h"
#include "app/model/geo.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

// A client whose start, routes and look-ups the test controls.
class ScriptedBackend : public Backend {
 public:
  Completer<void> started;
  int starts = 0, closes = 0, routes = 0;
  bool failRoutes = false;
  std::vector<std::optional<GeoPoint>> nears;
  std::vector<GeoHit> hits;
  std::optional<GeoHit> reverseHit;

  Task<void> start() override {
    ++starts;
    return started.task();
  }
  Task<void> close() override {
    ++closes;
    return ready();
  }
  Task<ProblemAnswer> solveScenario(JsonObject, std::string, StatusFunction) override { return Completer<ProblemAnswer>().task(); }
  Task<void> cancel(std::string) override { return ready(); }
  Task<std::vector<GeoPoint>> route(std::vector<GeoPoint> points, std::string) override {
    ++routes;
    if (failRoutes) return failed<std::vector<GeoPoint>>(std::make_exception_ptr(BackendException(502, "no route")));
    return app::ready(points);  // 2 points: drawn straight
  }
  Task<std::pair<JsonObject, std::string>> convert(std::string, std::string) override {
    return failed<std::pair<JsonObject, std::string>>(std::make_exception_ptr(BackendException(500, "x")));
  }
  Task<JsonObject> coveringRadius(JsonObject, std::string) override { return app::ready(JsonObject()); }
  Task<std::optional<GeoHit>> reverse(GeoPoint) override { return app::ready(reverseHit); }
  Task<std::vector<GeoHit>> geocode(std::string, std::optional<GeoPoint> near) override {
    nears.push_back(near);
    return app::ready(hits);
  }
};

class State : public ::testing::Test {
 protected:
  State() : prefs_(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat) {}
  std::unique_ptr<AppState> make(Timings t = Timings()) {
    auto s = std::make_unique<AppState>(Strings::load(resourceAssets(), "en"), prefs_, secrets_, t);
    s->setBackendFactory([this](const BackendSettings&, const Timings&) {
      ++made;
      BackendPtr b(new ScriptedBackend, [](Backend* x) { x->deleteLater(); });
      last = std::static_pointer_cast<ScriptedBackend>(b);
      return b;
    });
    return s;
  }
  QString prefsText() {
    prefs_.sync();
    QFile f(dir_.filePath(QStringLiteral("prefs.ini")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir dir_;
  QSettings prefs_;
  MemorySecretStore secrets_;
  int made = 0;
  std::shared_ptr<ScriptedBackend> last;
};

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
  p.write(QStringLiteral("%1 %2 %3 %4\n").arg(a.lat, 0, 'g', 17).arg(a.lon, 0, 'g', 17).arg(b.lat, 0, 'g', 17)
              .arg(b.lon, 0, 'g', 17).toUtf8());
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
  last->hits = GeoHit::fromAnswer(readJson(R"({"hits": [[{"coordinates": [48, 11], "postcode": " 80331; 80333"}]]})").asObject());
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

}  // namespace
}  // namespace app
