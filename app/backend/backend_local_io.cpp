#include "app/backend/backend_local_io.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "app/base/json_text.h"

namespace app {
namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kThisMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kThisMachine = EM_386;
#else
constexpr std::uint16_t kThisMachine = EM_NONE;
#endif

// An ELF program built for another processor: the system would refuse it with
// an "exec format error" that tells the user nothing.
bool builtForAnotherProcessor(const std::string& path) {
  if (kThisMachine == EM_NONE) return false;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(20);
  if (head.size() < 20 || !head.startsWith("\x7f"
                                           "ELF"))
    return false;
  const bool littleEndian = head[5] == 1;
  const auto b0 = static_cast<unsigned char>(head[18]), b1 = static_cast<unsigned char>(head[19]);
  const std::uint16_t machine =
      littleEndian ? static_cast<std::uint16_t>(b0 | (b1 << 8)) : static_cast<std::uint16_t>((b0 << 8) | b1);
  return machine != kThisMachine;
}

// Kills the child's whole process group (it leads one of its own), so that
// nothing it started outlives it.
void killGroup(const QProcess& process) {
  const qint64 pid = process.processId();
  if (pid > 0) ::kill(static_cast<pid_t>(-pid), SIGKILL);
}

// What one wake-up reads of the child's output at most: a child that writes
// without pause does not keep the UI thread from its other work.
constexpr std::size_t kStdoutPortion = 1u << 20;

}  // namespace

LocalBackend::LocalBackend(std::string executable, std::vector<std::string> arguments,
                           std::optional<std::string> workingDirectory, Timings timings, std::size_t maxLineBytes)
    : executable_(std::move(executable)),
      arguments_(std::move(arguments)),
      workingDirectory_(std::move(workingDirectory)),
      timings_(timings),
      maxLineBytes_(maxLineBytes) {}

LocalBackend::~LocalBackend() {
  // Normally close() has run. Otherwise the child loses its input, which makes a
  // backend stop by itself; its group is killed so that nothing outlives the app.
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->disconnect(this);
    killGroup(*process_);
    process_->waitForFinished(1000);
  }
  releaseStdout();
}

qint64 LocalBackend::processId() const { return process_ ? process_->processId() : 0; }

std::string LocalBackend::lastLines() const {
  const QStringList lines = stderr_.trimmed().split(QLatin1Char('\n'));
  const qsizetype from = std::max<qsizetype>(0, lines.size() - 5);
  return lines.mid(from).join(QLatin1Char('\n')).toStdString();
}

Task<void> LocalBackend::start() {
  if (executable_.empty()) throw BackendException(500, "no program for local computing - see settings");
  if (builtForAnotherProcessor(executable_)) throw BackendException(500, "wrongProcessor");

  // The child's stdout: the write end goes to the child only (both ends are
  // closed on exec, and the child's copy is made by dup2, which keeps it open).
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw BackendException(500, executable_ + ": " + std::strerror(errno));
  ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
  stdoutFd_ = out[0];
  const int childOut = out[1];
  stdoutNotifier_ = new QSocketNotifier(stdoutFd_, QSocketNotifier::Read, this);
  connect(stdoutNotifier_, &QSocketNotifier::activated, this, &LocalBackend::onStdout);

  auto* p = new QProcess(this);
  process_ = p;
  QStringList args;
  for (const auto& a : arguments_) args << QString::fromStdString(a);
  if (workingDirectory_) p->setWorkingDirectory(QString::fromStdString(*workingDirectory_));
  p->setStandardOutputFile(QProcess::nullDevice());
  p->setChildProcessModifier([childOut] {
    // Its own process group, so that a kill reaches the solver processes it started.
    ::setpgid(0, 0);
    if (::dup2(childOut, STDOUT_FILENO) < 0) ::_exit(127);
  });
  Completer<void> failedToStart;
  connect(p, &QProcess::readyReadStandardError, this, &LocalBackend::onStderr);
  connect(p, &QProcess::finished, this, [this] {
    stdoutEnded();
    exited_.complete();
  });
  connect(p, &QProcess::errorOccurred, this, [this, p, failedToStart](QProcess::ProcessError e) mutable {
    if (e != QProcess::FailedToStart) return;
    failedToStart.failWith(BackendException(500, executable_ + ": " + p->errorString().toStdString()));
  });
  p->start(QString::fromStdString(executable_), args);
  ::close(childOut);  // the child has its own copy; the output ends when the child's ends

  bool timedOut = false;
  try {
    co_await withTimeout(race(ready_.task(), failedToStart.task()), timings_.ready);
  } catch (const TimeoutError&) {
    timedOut = true;
  } catch (...) {
    // It stopped or never ran: nothing of it is left running.
    if (process_) {
      if (process_->state() != QProcess::NotRunning) {
        process_->disconnect(this);
        killGroup(*process_);
        process_->waitForFinished(1000);
      }
      process_->deleteLater();
      process_ = nullptr;
    }
    releaseStdout();
    throw;
  }
  if (timedOut) {
    const std::string message = "local solver does not start\n" + lastLines();
    co_await close();
    throw BackendException(500, message);
  }
}

Task<void> LocalBackend::close() {
  if (!process_) co_return;
  QPointer<QProcess> p = process_;
  try {
    co_await withTimeout(call("shutdown", {}), timings_.shutdown);
  } catch (...) {
  }
  if (p && p->state() != QProcess::NotRunning) {
    p->closeWriteChannel();
    try {
      co_await withTimeout(exited_.task(), timings_.exit);
    } catch (...) {
    }
  }
  if (p && p->state() != QProcess::NotRunning) {
    killGroup(*p);
    p->kill();
    co_await exited_.task();
  }
  if (p) p->deleteLater();
  process_ = nullptr;
  releaseStdout();
}

Task<Json> LocalBackend::call(std::string method, JsonObject params) {
  if (!process_) return failed<Json>(std::make_exception_ptr(BackendException(500, "local solver is not running")));
  if (stopped_) return failed<Json>(std::make_exception_ptr(*stopped_));
  const std::int64_t id = nextId_++;
  Completer<Json> answer;
  pending_.emplace(id, answer);
  JsonObject request;
  request.set("jsonrpc", "2.0");
  request.set("id", id);
  request.set("method", method);
  request.set("params", params);
  std::string line = writeJsonLine(request);
  line += '\n';
  process_->write(line.data(), static_cast<qint64>(line.size()));
  return answer.task();
}

Task<Json> LocalBackend::callWithin(std::string method, JsonObject params, Timings::ms limit) {
  return withTimeout(call(std::move(method), std::move(params)), limit);
}

void LocalBackend::onStderr() {
  if (!process_) return;
  stderr_ += stderrDecoder_.decode(process_->readAllStandardError());
  if (stderr_.size() > 20000) stderr_ = stderr_.right(10000);
}

void LocalBackend::onStdout() {
  if (readStdout(kStdoutPortion)) stdoutClosed();
}

bool LocalBackend::readStdout(std::size_t atMost) {
  char bytes[64 * 1024];
  for (std::size_t total = 0; stdoutFd_ >= 0 && total < atMost;) {
    const ssize_t n = ::read(stdoutFd_, bytes, sizeof bytes);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      takeStdout(bytes, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // Nothing more for now, or the end (also a pipe that cannot be read).
      return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
  }
  return false;
}

void LocalBackend::takeStdout(const char* bytes, std::size_t size) {
  if (overflow_) return;  // the child is being stopped; what it still writes is dropped
  stdoutBuffer_.append(bytes, static_cast<qsizetype>(size));
  // A long line arrives in many reads: only the bytes that came since the last
  // read are searched for its end.
  qsizetype start = 0;
  for (qsizetype end; (end = stdoutBuffer_.indexOf('\n', std::max(start, stdoutScanned_))) >= 0; start = end + 1) {
    qsizetype stop = end;
    if (stop > start && stdoutBuffer_[stop - 1] == '\r') --stop;
    onLine(std::string_view(stdoutBuffer_.constData() + start, static_cast<std::size_t>(stop - start)));
  }
  stdoutBuffer_.remove(0, start);
  stdoutScanned_ = stdoutBuffer_.size();
  if (static_cast<std::size_t>(stdoutBuffer_.size()) > maxLineBytes_) {
    // A line that does not end holds no answer we could read: the child is
    // stopped, and its end fails the calls as any end of its output does.
    overflow_ = "an output line longer than " + std::to_string(maxLineBytes_) + " bytes: stopped";
    stdoutBuffer_ = QByteArray();
    stdoutScanned_ = 0;
    if (process_) killGroup(*process_);
  }
}

// The child's output has ended: no answer can come any more. A child that lives
// on without it is stopped at once; its end then fails the calls, as every end
// of the backend does, with the last lines it wrote to stderr.
void LocalBackend::stdoutClosed() {
  releaseStdout();
  if (stopped_ || !process_ || process_->state() == QProcess::NotRunning) return;
  killGroup(*process_);
  process_->kill();
}

void LocalBackend::releaseStdout() {
  // The notifier may be the one whose signal runs now: it goes later, and it
  // watches the descriptor no more before that is closed.
  if (stdoutNotifier_) {
    stdoutNotifier_->setEnabled(false);
    stdoutNotifier_->deleteLater();
    stdoutNotifier_ = nullptr;
  }
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
  stdoutFd_ = -1;
}

void LocalBackend::onLine(std::string_view line) {
  // The line is read as UTF-8: a byte that is none (a Latin-1 letter in a solver's
  // message) becomes U+FFFD, so that its answer still reaches the caller.
  std::string decoded;
  if (!QByteArrayView(line.data(), static_cast<qsizetype>(line.size())).isValidUtf8()) {
    decoded = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toStdString();
    line = decoded;
  }
  JsonObject message;
  try {
    const Json value = readJsonLine(line);
    if (!value.isObject()) return;
    message = value.asObject();
  } catch (const std::exception&) {
    return;  // log text of the backend, not a protocol line
  }
  try {
    const Json id = message.get("id");
    if (id.isNull()) {
      const Json method = message.get("method");
      if (!method.isString()) return;
      if (method.asString() == "ready") {
        ready_.complete();
      } else if (method.asString() == "jobStatus") {
        const ProblemAnswer answer = ProblemAnswer::fromJson(message.get("params").asObject());
        if (auto f = onStatus_.find(answer.id); f != onStatus_.end()) {
          const StatusFunction fn = f->second;  // it may unregister itself
          fn(answer);
        } else if (!answer.isFinal()) {
          early_.insert_or_assign(answer.id, answer);
        }
        if (answer.isFinal()) {
          early_.erase(answer.id);
          finished_.insert(answer.id);
          if (auto w = waiters_.find(answer.id); w != waiters_.end()) w->second.complete();
        }
      }
      return;
    }
    if (!id.isInt()) return;
    auto found = pending_.find(id.asInt());
    if (found == pending_.end()) return;
    Completer<Json> completer = found->second;
    pending_.erase(found);
    if (const Json* error = message.find("error")) {
      const JsonObject e = error->isObject() ? error->asObject() : JsonObject();
      int status = 500;
      const Json data = e.get("data");
      if (data.isObject() && data.asObject().get("httpStatus").isInt())
        status = static_cast<int>(data.asObject().get("httpStatus").asInt());
      const Json text = e.get("message");
      const Json code = e.get("code");
      completer.failWith(BackendException(status, text.isString() ? text.asString() : plainText(text),
                                          code.isInt() && code.asInt() == -32601));
    } else {
      completer.complete(message.get("result"));
    }
  } catch (const std::exception&) {
    // A protocol line of an unexpected shape is ignored like any other stray text.
  }
}

void LocalBackend::stdoutEnded() {
  if (stopped_) return;
  onStderr();
  // What the child wrote before its end is still in the pipe.
  readStdout(maxLineBytes_);
  releaseStdout();
  if (overflow_) stderr_ += QLatin1Char('\n') + QString::fromStdString(*overflow_);
  const BackendException error(500, "local solver has stopped\n" + lastLines());
  stopped_ = error;
  ready_.failWith(error);
  failAll(error);
}

void LocalBackend::failAll(const BackendException& error) {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, completer] : pending) completer.failWith(error);
  for (auto& [id, completer] : waiters_) completer.failWith(error);
}

Task<ProblemAnswer> LocalBackend::solveScenario(JsonObject scenario, std::string problem, StatusFunction onStatus) {
  const Json first = co_await call("solveScenario", makeObject("scenario", scenario, "problem", problem));
  const ProblemAnswer answer = ProblemAnswer::fromJson(first.asObject());
  const std::string id = answer.id;
  onStatus_[id] = onStatus;
  onStatus(answer);
  if (auto e = early_.find(id); e != early_.end()) {
    const ProblemAnswer since = e->second;
    early_.erase(e);
    if (since.status != answer.status && onStatus_.contains(id)) onStatus(since);
  }
  std::exception_ptr failure;
  try {
    if (!finished_.contains(id)) {
      // The answer and the end of the output can be read together: the end has
      // then failed every waiter before this one is made, and nothing would
      // complete it.
      if (stopped_) throw *stopped_;
      Completer<void> waiter;
      waiters_.emplace(id, waiter);
      co_await waiter.task();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  waiters_.erase(id);
  finished_.erase(id);
  onStatus_.erase(id);
  early_.erase(id);
  if (failure) std::rethrow_exception(failure);
  const Json last = co_await call("result", makeObject("id", id));
  co_return ProblemAnswer::fromJson(last.asObject());
}

Task<void> LocalBackend::cancel(std::string id) { co_await call("cancel", makeObject("id", id)); }

Task<std::vector<GeoPoint>> LocalBackend::route(std::vector<GeoPoint> points, std::string travelmode) {
  JsonArray coordinates;
  for (const auto& p : points) coordinates.push(positionJson(p));
  const Json answer = co_await call("routing", makeObject("coordinates", coordinates, "travelmode", travelmode));
  std::vector<GeoPoint> route;
  for (const Json& p : answer.asObject().get("route").asArray()) route.push_back(positionFrom(p));
  co_return route;
}

Task<std::pair<JsonObject, std::string>> LocalBackend::convert(std::string fileName, std::string content) {
  Json answer;
  try {
    answer = co_await callWithin("convert", makeObject("fileName", fileName, "content", content), timings_.localCall);
  } catch (const TimeoutError&) {
    throw BackendException(
        504, "no answer of the solver within " + std::to_string(timings_.localCall.count() / 1000) + " s");
  }
  const JsonObject a = answer.asObject();
  co_return std::pair{a.get("scenario").asObject(), a.get("fileName").asString()};
}

Task<JsonObject> LocalBackend::coveringRadius(JsonObject scenario, std::string problem) {
  const Json answer =
      co_await callWithin("coveringRadius", makeObject("scenario", scenario, "problem", problem), timings_.localCall);
  co_return answer.asObject();
}

Task<std::optional<GeoHit>> LocalBackend::reverse(GeoPoint position) {
  const Json answer =
      co_await callWithin("reverse", makeObject("coordinate", positionJson(position)), timings_.localCall);
  co_return GeoHit::fromReverse(answer.asObject());
}

Task<std::vector<GeoHit>> LocalBackend::geocode(std::string text, std::optional<GeoPoint> near) {
  const Json answer = co_await call("coordinates", GeoHit::request(text, near));
  co_return GeoHit::fromAnswer(answer.asObject());
}

}  // namespace app
