/*
 * Turns backend operations into JSON POSTs below a base address, and failures into a
 * BackendException with a status and a message fit to show. post() does the network work and sorts
 * out how a request ended; post200() adds the rule that just status 200 counts as success; the
 * operations build the body and unpack the answer. solveScenario() submits once, then polls with
 * the returned id until the job's status is final. The shared state is client_: close() sets it to
 * null and aborts what is running, and later calls to post() fail with 503.
 */
#include "app/backend/backend_remote.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "app/base/json_text.h"

namespace app {
namespace {

// QHostAddress parses numeric addresses and looks nothing up, so the name localhost needs its own
// test. Another name that resolves to this computer does not count as loopback.
bool isLoopback(const QUrl& url) {
  const QString host = url.host();
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// The system's proxies, except for this computer itself.
class ProxyFactory : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    if (isLoopback(query.url())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return systemProxyForQuery(query);
  }
};

}  // namespace

bool keyMayGoTo(const QUrl& base) { return base.scheme() == QStringLiteral("https") || isLoopback(base); }

std::string answerMessage(const JsonObject& answer) {
  const Json message = answer.get("message");
  if (!message.isNull()) return plainText(message);
  const Json detail = answer.get("detail");
  if (!detail.isNull()) return plainText(detail);
  return plainText(answer);
}

RemoteBackend::RemoteBackend(QUrl base, std::string apiKey, Timings timings, std::size_t maxAnswerBytes)
    : base_(std::move(base)),
      apiKey_(std::move(apiKey)),
      timings_(timings),
      maxAnswerBytes_(maxAnswerBytes),
      client_(new QNetworkAccessManager(this)) {
  client_->setProxyFactory(new ProxyFactory);
  // A redirect may not take the key to another host, port or scheme.
  client_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

std::string RemoteBackend::shownBase() const { return base_.toString(QUrl::RemoveUserInfo).toStdString(); }

Task<void> RemoteBackend::start() { return ready(); }

Task<void> RemoteBackend::close() {
  if (client_) {
    // Requests still on their way end now: their callers learn that the client is
    // closed instead of waiting for an answer that would never be read.
    QNetworkAccessManager* client = client_;
    // Cleared before the aborts: abort() emits finished at once, and code that runs in answer to
    // it must already find the client closed. The replies are found as children of the manager.
    client_ = nullptr;
    for (QNetworkReply* reply : client->findChildren<QNetworkReply*>()) reply->abort();
    client->deleteLater();
  }
  return ready();
}

// Only a 404 whose detail is exactly "Not Found" marks the server as outdated; a 404 with another
// detail is an ordinary failure.
BackendException RemoteBackend::error(int status, const JsonObject& answer) const {
  const Json detail = answer.get("detail");
  const bool outdated = status == 404 && detail.isString() && detail.asString() == "Not Found";
  return BackendException(status, answerMessage(answer), outdated);
}

// The deadline, the size limit and close() all end a request the same way, by abort(), so two
// flags and the reply's error tell them apart afterwards. The order of the checks after the wait
// matters: an aborted reply may also lack an HTTP status and would otherwise be reported as not
// available.
Task<RemoteBackend::Answer> RemoteBackend::post(std::string path, JsonObject body, Timings::ms limit, bool readAnswer) {
  const auto closed = [this] {
    return BackendException(503, "server " + shownBase() + " not available: the client is closed");
  };
  if (!client_) throw closed();
  if (!apiKey_.empty() && !keyMayGoTo(base_))
    throw BackendException(400, "the API key is sent only over https or to this computer, not to " + shownBase());
  // resolved() replaces what follows the last slash of the base, so the base must end in one: with
  // /v1/ the path results gives /v1/results, with /v1 just /results.
  QNetworkRequest request(base_.resolved(QUrl(QString::fromStdString(path))));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  if (!apiKey_.empty()) request.setRawHeader("X-API-Key", QByteArray::fromStdString(apiKey_));
  const std::string text = writeJsonLine(body);
  QPointer<QNetworkReply> reply = client_->post(request, QByteArray::fromStdString(text));
  Completer<void> finished;
  // Shared with the handlers below, which set a flag before they call abort(): finished is emitted
  // inside abort(), so the reason must be on record by then.
  auto timedOut = std::make_shared<bool>(false);
  auto tooLarge = std::make_shared<bool>(false);
  connect(reply, &QNetworkReply::finished, this, [finished]() mutable { finished.complete(); });
  // The answer is kept in memory until it is complete: a server that sends without end is cut off.
  connect(reply, &QNetworkReply::readyRead, this, [reply, tooLarge, limit = maxAnswerBytes_] {
    // Nothing is read before the end, so the bytes available are the size of the body so far. With
    // a limit of 1000, 1000 bytes pass and 1001 abort.
    if (reply && static_cast<std::size_t>(reply->bytesAvailable()) > limit) {
      *tooLarge = true;
      reply->abort();
    }
  });
  QPointer<QTimer> deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, this, [reply, timedOut] {
    *timedOut = true;
    if (reply) reply->abort();
  });
  deadline->start(limit);
  co_await finished.task();
  if (deadline) deadline->stop();
  // A close() meanwhile ended the request, and its reply may be gone with the client.
  if (!reply) throw closed();
  // Deferred, so the reply can still be read below: no co_await follows that would hand control
  // back to the event loop.
  reply->deleteLater();
  if (reply->error() == QNetworkReply::OperationCanceledError && !*timedOut && !*tooLarge) throw closed();

  const std::string base = shownBase();
  if (*timedOut)
    throw BackendException(
        504, "no answer of the server " + base + " within " + std::to_string(limit.count() / 1000) + " s");
  if (*tooLarge)
    throw BackendException(
        502, "server " + base + ": the answer is larger than " + std::to_string(maxAnswerBytes_) + " bytes");
  // The HTTP status first: Qt also reports error statuses (401, 404) as errors.
  const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means that no HTTP answer arrived at all, as with a refused connection; Qt's own
  // text then gives the cause.
  if (!statusAttribute.isValid())
    throw BackendException(503, "server " + base + " not available: " + reply->errorString().toStdString());
  const int status = statusAttribute.toInt();
  if (reply->error() == QNetworkReply::InsecureRedirectError) {
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    throw BackendException(status, "server " + base + " redirects to another server: " +
                                       target.toString(QUrl::RemoveUserInfo).toStdString());
  }
  const QByteArray data = reply->readAll();
  Json value;
  try {
    value = readJsonLine(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
  } catch (const std::exception&) {
    if (!readAnswer) co_return Answer{status, JsonObject()};
    throw BackendException(status, "server " + base + ": no JSON answer (" + std::to_string(status) + ")");
  }
  // Wrapped as detail so that answerMessage() finds it: a 500 with the body "busy" gives the
  // message busy.
  if (!value.isObject()) co_return Answer{status, makeObject("detail", value)};
  co_return Answer{status, value.asObject()};
}

Task<JsonObject> RemoteBackend::post200(std::string path, JsonObject body) {
  const Answer a = co_await post(path, body, timings_.remoteCall);
  if (a.status != 200) throw error(a.status, a.body);
  co_return a.body;
}

// The variable last starts empty, so the first status polled is reported; after that onStatus runs
// only when the status changes, and a new final status is reported before it is returned. The
// submission gives just the id: its own status is not passed on.
Task<ProblemAnswer> RemoteBackend::solveScenario(JsonObject scenario, std::string problem, StatusFunction onStatus) {
  const Answer submitted =
      co_await post("scenario", makeObject("scenario", scenario, "problem", problem), timings_.remoteSubmit);
  if (submitted.status != 200) throw error(submitted.status, submitted.body);
  const std::string id = submitted.body.get("id").asString();
  std::optional<std::string> last;
  for (;;) {
    const Answer polled = co_await post("results", makeObject("id", id), timings_.remoteCall);
    // An answer that is no job status (a refused key, a missing path) is a failure,
    // not a job that ended in error.
    if (polled.status != 200 && !polled.body.contains("status")) throw error(polled.status, polled.body);
    const ProblemAnswer answer = ProblemAnswer::fromJson(polled.body);
    if (answer.status != last) {
      onStatus(answer);
      last = answer.status;
    }
    if (answer.isFinal()) co_return answer;
    co_await delay(timings_.poll);
  }
}

// The answer is not read: a server may confirm with any status and any body
// (204 without one); the job's own status ends the solve.
Task<void> RemoteBackend::cancel(std::string id) {
  // Only the answer is ignored: a timeout, a lost connection or a closed client still throw.
  co_await post("cancel", makeObject("id", id), timings_.remoteCall, false);
}

Task<std::vector<GeoPoint>> RemoteBackend::route(std::vector<GeoPoint> points, std::string travelmode) {
  JsonArray coordinates;
  for (const auto& p : points) coordinates.push(positionJson(p));
  const JsonObject a = co_await post200("routing", makeObject("coordinates", coordinates, "travelmode", travelmode));
  std::vector<GeoPoint> route;
  for (const Json& p : a.get("route").asArray()) route.push_back(positionFrom(p));
  co_return route;
}

Task<std::pair<JsonObject, std::string>> RemoteBackend::convert(std::string fileName, std::string content) {
  const JsonObject a = co_await post200("convert", makeObject("fileName", fileName, "content", content));
  co_return std::pair{a.get("scenario").asObject(), a.get("fileName").asString()};
}

Task<JsonObject> RemoteBackend::coveringRadius(JsonObject scenario, std::string problem) {
  co_return co_await post200("coveringRadius", makeObject("scenario", scenario, "problem", problem));
}

Task<std::optional<GeoHit>> RemoteBackend::reverse(GeoPoint position) {
  const JsonObject a = co_await post200("reverse", makeObject("coordinate", positionJson(position)));
  co_return GeoHit::fromReverse(a);
}

// GeoHit builds the request and reads the answer, so the form of both is kept out of this class.
Task<std::vector<GeoHit>> RemoteBackend::geocode(std::string text, std::optional<GeoPoint> near) {
  const JsonObject a = co_await post200("coordinates", GeoHit::request(text, near));
  co_return GeoHit::fromAnswer(a);
}

}  // namespace app
