/*
 * Turns input lines into calls of the core and writes the answers as lines. handleLine runs on the
 * reader's thread: it refuses a malformed line at once and queues the others. A pool thread then
 * runs handle, which gets the result from call, turns exceptions into error answers and passes the
 * answer to writeAnswer. Requests run side by side, so answers can leave in another order than the
 * requests came, and the client pairs them by id. lock_ covers the output only, not the calls of
 * the core.
 */
#include "carvantaCore/host/stdio.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/utf8.h"
#include "carvantaCore/common/errorReport.h"
#include "carvantaCore/common/exception.h"
#include "carvantaCore/common/validationError.h"
#include "carvantaCore/host/version.h"

namespace carvantaCore {

using base::Json;

namespace {

constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;
// Lies in the range that JSON-RPC leaves to servers; used for failures that the core reports with
// a message and an HTTP status.
constexpr int CORE_ERROR = -32000;

// White space as Unicode counts it: the ASCII blanks and separators and the
// spaces and line or paragraph separators beyond ASCII (no-break space, ideographic
// space and the like).
bool isWhiteSpace(char32_t c) {
  if (c <= 0x7F) return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the white-space character at line[pos], 0 when there is none.
std::size_t whiteSpaceAt(std::string_view line, std::size_t pos) {
  char32_t c = 0;
  std::size_t length = 0;
  // Bytes that do not decode count as no white space, so stripping stops at them.
  return base::decodeUtf8(line, pos, &c, &length) && isWhiteSpace(c) ? length : 0;
}

// The line without white space at either end.
std::string_view stripped(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size()) {
    const std::size_t n = whiteSpaceAt(line, first);
    if (n == 0) break;
    first += n;
  }
  std::size_t end = line.size();
  while (end > first) {
    // The last character starts after at most three continuation bytes.
    std::size_t start = end - 1;
    while (start > first && end - start < 4 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
    // The decoded character must fill the whole span. For "x" followed by the three bytes E3 80 80
    // (ideographic space), start goes back to E3, the length 3 matches and all three bytes are
    // cut. A blank followed by a stray continuation byte spans 2 but decodes as 1, so it stays.
    if (whiteSpaceAt(line, start) != end - start) break;
    end = start;
  }
  return line.substr(first, end - first);
}

// null, false, 0, "", [] and {} stand for "no params".
bool isFalseLike(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return !v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>() == 0;
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>() == 0;
    case Json::value_t::number_float: return v.get<double>() == 0.0;  // NaN is not false-like
    case Json::value_t::string: return v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return v.empty();
    default: return false;
  }
}

// Only a non-empty object is sent as data; the default null leaves the member out.
Json errorMember(int code, const std::string& message, const Json& data = nullptr) {
  Json error = {{"code", code}, {"message", message}};
  if (data.is_object() && !data.empty()) error["data"] = data;
  return error;
}

// A whole answer line's value: jsonrpc, id, then result or error.
Json answerWith(const Json& id, const char* member, Json value) {
  Json answer = {{"jsonrpc", "2.0"}};
  answer["id"] = id;
  answer[member] = std::move(value);
  return answer;
}

// Members of msg are assigned last, so a jsonrpc member in msg would replace the "2.0".
Json withJsonrpc(const Json& msg) {
  Json line = {{"jsonrpc", "2.0"}};
  for (auto it = msg.begin(); it != msg.end(); ++it) line[it.key()] = it.value();
  return line;
}

Json httpStatusData(int status) { return Json{{"httpStatus", status}}; }

// This is the id of the job inside params, not the id of the request. A missing id and one that is
// not a string are refused alike.
std::string jobIdOf(const Json& params) {
  auto it = params.find("id");
  if (it == params.end() || !it->is_string())
    throw RpcError(INVALID_PARAMS, "params.id is missing", httpStatusData(422));
  return it->get<std::string>();
}

}  // namespace

RpcError::RpcError(int code, const std::string& message, Json data)
    : std::runtime_error(message), code_(code), message_(message), data_(std::move(data)) {}

StdioServer::StdioServer(LineWriter& out) : out_(out), executor_(REQUEST_THREADS) {}

// Waits while all fields are still alive. Running requests reach the core through core_, so the
// core must outlive this wait.
StdioServer::~StdioServer() { executor_.waitIdle(); }

void StdioServer::send(const Json& msg) {
  writeText(base::writeProtocol(withJsonrpc(msg)));  // serialised before the lock is taken
}

// Once finishOutput has run, a line is dropped silently: the caller gets no exception and cannot
// tell.
void StdioServer::writeText(const std::string& text) {
  std::lock_guard lock(lock_);
  if (!outputFinished_) out_.writeLine(text);
}

void StdioServer::writePieces(const std::vector<std::string>& pieces) {
  std::lock_guard lock(lock_);
  if (!outputFinished_) out_.writeLinePieces(pieces);
}

void StdioServer::finishOutput() {
  // Taking the lock is the wait: a writer holds it until its whole line is out.
  std::lock_guard lock(lock_);
  outputFinished_ = true;
}

void StdioServer::notify(std::string_view method, const Json& params) {
  send(Json{{"method", method}, {"params", params}});
}

void StdioServer::notifyStatus(const Json& jobView) { notify("jobStatus", jobView); }

void StdioServer::handleLine(std::string_view rawLine) {
  const auto line = stripped(rawLine);
  if (line.empty()) return;
  auto refuse = [this](const Json& id, int code, const std::string& message) {
    writeText(base::writeProtocol(answerWith(id, "error", errorMember(code, message))));
  };
  Json msg;
  try {
    msg = base::parseJson(line);
  } catch (const std::exception& e) {
    refuse(nullptr, PARSE_ERROR, std::string("parse error: ") + e.what());
    return;
  }
  if (!msg.is_object()) {
    refuse(nullptr, INVALID_REQUEST, "invalid request");
    return;
  }
  auto method = msg.find("method");
  if (method == msg.end() || !method->is_string()) {
    // The id is sent back where there is one: {"id": 7} has no method and is refused with id 7 and
    // code -32600.
    refuse(msg.value("id", Json()), INVALID_REQUEST, "invalid request");
    return;
  }
  // The task owns the parsed message, because handleLine returns without waiting for it to run.
  executor_.submit([this, msg = std::move(msg)] { handle(msg); });
}

void StdioServer::handle(const Json& msg) {
  // A missing id and a null id are treated alike: the call runs, but no answer is written.
  const Json id = msg.value("id", Json());
  // No check is needed here, since handleLine queues only messages whose method is a string.
  const std::string method = msg["method"].get<std::string>();
  static const Json noParams = Json::object();
  const auto given = msg.find("params");
  // Refers to the static empty object or into msg, without a copy. "params": [] becomes {} and is
  // accepted, while [1] reaches call and is refused there.
  const Json& params = given == msg.end() || isFalseLike(*given) ? noParams : *given;

  Json answer;
  std::shared_ptr<const void> afterAnswer;
  try {
    answer = answerWith(id, "result", call(method, params, afterAnswer));
  } catch (const RpcError& e) {
    answer = answerWith(id, "error", errorMember(e.code(), e.message(), e.data()));
  } catch (const ValidationError& e) {
    answer = answerWith(
        id, "error", errorMember(INVALID_PARAMS, "invalid params", Json{{"httpStatus", 422}, {"errors", e.errors()}}));
  } catch (const CarvCoreException& e) {
    answer = answerWith(id, "error", errorMember(CORE_ERROR, e.message(), httpStatusData(e.httpStatus())));
  } catch (...) {
    // Of the four handlers only this one logs; the other three failures are told to the client
    // alone.
    const auto error = std::current_exception();
    logError(method + " - internal error - " + errorReport(error));
    answer = answerWith(id, "error", errorMember(INTERNAL_ERROR, "internal error: " + errorText(error)));
  }
  // The order matters. The answer is written first, then the things held for it are freed, and
  // only then is the stop signalled; signalled earlier, the host could finish the output and drop
  // the answer to shutdown. The stop also follows when shutdown had no id or its params were
  // refused.
  if (!id.is_null()) writeAnswer(method, id, std::move(answer));
  afterAnswer.reset();
  if (method == "shutdown") stopped_.set();
}

// Failures end in the log and are not passed on, so handle still frees afterAnswer and signals a
// stop. The inner try covers turning the answer into text, the outer one the writing.
void StdioServer::writeAnswer(const std::string& method, const Json& id, Json&& answer) {
  try {
    // A large answer (a matrix of thousands of points) is written in pieces and
    // released as it goes, never held as a value and a whole text at once.
    std::vector<std::string> pieces;
    try {
      pieces = base::writeProtocolPieces(std::move(answer));
    } catch (...) {
      // An answer without a JSON form still gets an answer, so the client never waits for ever.
      const auto error = std::current_exception();
      logError(method + " - answer cannot be serialised - " + errorReport(error));
      // answer has been moved from by now, but id is a separate copy made by handle and can still
      // be used.
      pieces = {base::writeProtocol(
          answerWith(id, "error", errorMember(INTERNAL_ERROR, "internal error: " + errorText(error))))};
    }
    writePieces(pieces);
  } catch (...) {
    logError(method + " - answer cannot be written - " + errorReport(std::current_exception()));
  }
}

void StdioServer::logError(const std::string& message) {
  // Before setCore there is no logger to reach, and the message is dropped.
  if (CoreInterface* core = core_.load()) core->logger().error("stdio", message);
}

Json StdioServer::call(const std::string& method, const Json& params, std::shared_ptr<const void>& afterAnswer) {
  // Tested before the method name, so an unknown method with params [1] gets -32602 and not
  // -32601.
  if (!params.is_object()) throw RpcError(INVALID_PARAMS, "params must be an object", httpStatusData(422));
  CoreInterface* core = core_.load();
  // Ends in the catch-all of handle, so the client gets an internal error.
  if (core == nullptr) throw std::logic_error("the core is not set");

  if (method == "solve") return core->submit(params);
  if (method == "convert") return core->convert(params);
  if (method == "coveringRadius") return core->coveringRadius(params);
  if (method == "solveScenario") return core->submitScenario(params);
  if (method == "status") {
    const std::string id = jobIdOf(params);
    auto view = core->jobView(id, true);
    if (!view) throw CarvCoreException("problem id: " + id + " not found", 400);
    return *view;
  }
  if (method == "result") {
    FetchResult fetched = core->fetch(jobIdOf(params));
    // Only this method fills afterAnswer; handle holds it until the answer has been written.
    afterAnswer = std::move(fetched.afterAnswer);
    return std::move(fetched.answer);
  }
  if (method == "cancel") return core->cancel(jobIdOf(params));
  if (std::find(GEO_METHODS.begin(), GEO_METHODS.end(), method) != GEO_METHODS.end()) return core->geo(method, params);
  if (method == "version") return Json{{"version", CORE_VERSION}, {"protocol", PROTOCOL_VERSION}};
  // Only gives the empty result; handle signals the stop after the answer.
  if (method == "shutdown") return Json::object();
  throw RpcError(METHOD_NOT_FOUND, "unknown method " + method);
}

}  // namespace carvantaCore
