#pragma once
// Test support: an application state over a small hand-made scenario, with a
// backend that answers look-ups at once and records what it was asked.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/base/json_text.h"

namespace app::testing {

class RecordingBackend : public Backend {
 public:
  int reverses = 0, routes = 0, radii = 0;
  JsonObject radius;  // the covering-radius answer

  Task<void> start() override { return ready(); }
  Task<void> close() override { return ready(); }
  Task<ProblemAnswer> solveScenario(JsonObject, std::string, StatusFunction) override {
    return Completer<ProblemAnswer>().task();
  }
  Task<void> cancel(std::string) override { return ready(); }
  Task<std::vector<GeoPoint>> route(std::vector<GeoPoint> points, std::string) override {
    ++routes;
    // A road of four points from the leg's ends, so that it is kept as a geometry.
    std::vector<GeoPoint> road{points.front(), points.front(), points.back(), points.back()};
    return app::ready(road);
  }
  Task<std::pair<JsonObject, std::string>> convert(std::string, std::string) override {
    return failed<std::pair<JsonObject, std::string>>(std::make_exception_ptr(BackendException(501, "no")));
  }
  Task<JsonObject> coveringRadius(JsonObject, std::string) override {
    ++radii;
    return app::ready(radius);
  }
  Task<std::optional<GeoHit>> reverse(GeoPoint) override {
    ++reverses;
    return app::ready(std::optional<GeoHit>());
  }
  Task<std::vector<GeoHit>> geocode(std::string, std::optional<GeoPoint>) override {
    return app::ready(std::vector<GeoHit>());
  }
};

// A backend whose solve reports the stages it is given and answers when told.
class SteppedBackend : public RecordingBackend {
 public:
  StatusFunction report;
  Completer<ProblemAnswer> answer;
  Task<ProblemAnswer> solveScenario(JsonObject, std::string, StatusFunction onStatus) override {
    report = std::move(onStatus);
    return answer.task();
  }
};

// A scenario document: the nodes' list text and further members (", ..." each).
inline std::string doc(std::string_view nodes, std::string_view rest = "") {
  return std::string(R"({"format": "carvanta", "version": 1, "id": "t", "name": "T",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"}, "nodes": )") +
         std::string(nodes) + std::string(rest) + "}";
}

class LogicHarness {
 public:
  LogicHarness() : prefs_(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat) {}

  AppState& open(const std::string& text, std::optional<std::string> problem = std::nullopt, Timings t = Timings()) {
    state_ = std::make_unique<AppState>(Strings::load(resourceAssets(), "en"), prefs_, secrets_, t);
    state_->setBackendFactory([this](const BackendSettings&, const Timings&) {
      BackendPtr b(new RecordingBackend, [](Backend* x) { x->deleteLater(); });
      backend_ = std::static_pointer_cast<RecordingBackend>(b);
      if (radius_) backend_->radius = *radius_;
      return b;
    });
    state_->openScenario(Scenario::parse(text));
    if (problem) state_->chooseProblem(*problem);
    return *state_;
  }
  std::string text(std::string_view key, const JsonObject& args = JsonObject()) const {
    return state_->strings().call(key, args);
  }

  QTemporaryDir dir_;
  QSettings prefs_;
  MemorySecretStore secrets_;
  std::unique_ptr<AppState> state_;
  std::shared_ptr<RecordingBackend> backend_;
  std::optional<JsonObject> radius_;
};

class LogicTest : public ::testing::Test, public LogicHarness {};

}  // namespace app::testing
