#pragma once
// The backend as a child process: carvantaStdio speaking JSON-RPC 2.0, one JSON
// object per line, on its stdin and stdout; its stderr is kept as a short tail
// for error messages.
#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QStringDecoder>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/backend/backend.h"
#include "base/httpClient.h"

namespace app {

class LocalBackend : public Backend {
 public:
  // maxLineBytes: a longer output line (a child that writes without end) stops
  // the child instead of filling the memory.
  LocalBackend(std::string executable, std::vector<std::string> arguments, std::optional<std::string> workingDirectory,
               Timings timings = {}, std::size_t maxLineBytes = base::kMaxAnswerBytes);
  ~LocalBackend() override;

  Task<void> start() override;
  Task<void> close() override;
  Task<ProblemAnswer> solveScenario(JsonObject scenario, std::string problem, StatusFunction onStatus) override;
  Task<void> cancel(std::string id) override;
  Task<std::vector<GeoPoint>> route(std::vector<GeoPoint> points, std::string travelmode) override;
  Task<std::pair<JsonObject, std::string>> convert(std::string fileName, std::string content) override;
  Task<JsonObject> coveringRadius(JsonObject scenario, std::string problem) override;
  Task<std::optional<GeoHit>> reverse(GeoPoint position) override;
  Task<std::vector<GeoHit>> geocode(std::string text, std::optional<GeoPoint> near) override;
  bool hasStopped() const override { return stopped_.has_value(); }

  // The child's process id while it runs (0 otherwise), for tests and logs.
  qint64 processId() const;
  // The tail of the child's stderr, as error messages quote it.
  std::string lastLines() const;
  std::size_t stderrSize() const { return static_cast<std::size_t>(stderr_.size()); }

 private:
  Task<Json> call(std::string method, JsonObject params);
  Task<Json> callWithin(std::string method, JsonObject params, Timings::ms limit);
  void onStdout();
  // Reads what the child wrote so far; true once its output has ended.
  bool readStdout(std::size_t atMost);
  void takeStdout(const char* bytes, std::size_t size);
  void stdoutClosed();
  void releaseStdout();
  void onStderr();
  void onLine(std::string_view line);
  void stdoutEnded();
  void failAll(const BackendException& error);

  std::string executable_;
  std::vector<std::string> arguments_;
  std::optional<std::string> workingDirectory_;
  Timings timings_;
  std::size_t maxLineBytes_;
  std::optional<std::string> overflow_;  // why the child was stopped, once its output overflowed
  QPointer<QProcess> process_;
  // The child's stdout is a pipe of our own: QProcess tells of the end of its
  // output only when the child ends, and a child that closes it but lives on
  // would leave every call waiting.
  int stdoutFd_ = -1;
  QPointer<QSocketNotifier> stdoutNotifier_;
  std::int64_t nextId_ = 1;
  std::map<std::int64_t, Completer<Json>> pending_;
  Completer<void> ready_;
  Completer<void> exited_;
  std::map<std::string, Completer<void>> waiters_;
  std::set<std::string> finished_;
  std::map<std::string, StatusFunction> onStatus_;
  // The last open status of a job that came before its solve registered for
  // statuses: it is read in the same pass as the first answer, and the job may
  // send no other until it ends.
  std::map<std::string, ProblemAnswer> early_;
  QString stderr_;
  QStringDecoder stderrDecoder_{QStringDecoder::Utf8};
  QByteArray stdoutBuffer_;
  qsizetype stdoutScanned_ = 0;  // the bytes of the buffer known to hold no line end
  std::optional<BackendException> stopped_;
};

}  // namespace app
