#pragma once
// The backend as a remote server: every operation is one POST of a JSON object
// below the server's base address; a solve is a submission and then polling.
#include <QNetworkAccessManager>
#include <QUrl>
#include <string>
#include <utility>

#include "app/backend/backend.h"
#include "base/httpClient.h"

namespace app {

class RemoteBackend : public Backend {
 public:
  // maxAnswerBytes: a longer answer body fails the request (502) instead of
  // filling the memory.
  RemoteBackend(QUrl base, std::string apiKey, Timings timings = {},
                std::size_t maxAnswerBytes = base::kMaxAnswerBytes);

  Task<void> start() override;
  Task<void> close() override;
  Task<ProblemAnswer> solveScenario(JsonObject scenario, std::string problem, StatusFunction onStatus) override;
  Task<void> cancel(std::string id) override;
  Task<std::vector<GeoPoint>> route(std::vector<GeoPoint> points, std::string travelmode) override;
  Task<std::pair<JsonObject, std::string>> convert(std::string fileName, std::string content) override;
  Task<JsonObject> coveringRadius(JsonObject scenario, std::string problem) override;
  Task<std::optional<GeoHit>> reverse(GeoPoint position) override;
  Task<std::vector<GeoHit>> geocode(std::string text, std::optional<GeoPoint> near) override;

  // The base address as messages show it: without user name or password.
  std::string shownBase() const;

 private:
  struct Answer {
    int status = 0;
    JsonObject body;
  };
  // With `readAnswer` false a body that is no JSON (an empty one, a page) is no
  // failure: the answer then has an empty body.
  Task<Answer> post(std::string path, JsonObject body, Timings::ms limit, bool readAnswer = true);
  Task<JsonObject> post200(std::string path, JsonObject body);
  BackendException error(int status, const JsonObject& answer) const;

  QUrl base_;
  std::string apiKey_;
  Timings timings_;
  std::size_t maxAnswerBytes_;
  QNetworkAccessManager* client_;
};

// The message text of a failed answer: "message", else "detail", else all of it.
std::string answerMessage(const JsonObject& answer);

// Whether the client sends an API key to this base address: only over https or
// to this computer.
bool keyMayGoTo(const QUrl& base);

}  // namespace app
