/*
 * Maps a service name to its handler and turns the result into one answer or one exception. run()
 * constructs the handler, which does the work, and packs its content and status into an Outcome;
 * handleGeo() then raises a failure as CarvCoreException or builds the answer with the message in
 * front. Exceptions thrown by a handler's constructor pass through unchanged.
 */
#include "carvantaCore/geo/geoService.h"

#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/geoCodingHandler.h"
#include "carvantaCore/geo/matrixHandler.h"
#include "carvantaCore/geo/routeHandler.h"

namespace carvantaCore {

namespace {

// The common form of every handler's result. It owns its values, because the handler is destroyed
// when run() returns.
struct Outcome {
  base::Json content;
  std::string status;
  int httpStatus;
  std::string message;
};

// A template, so a handler needs no common base class, only status(), httpStatus() and message().
template <class Handler>
Outcome outcomeOf(const Handler& handler, base::Json content) {
  return {std::move(content), handler.status(), handler.httpStatus(), handler.message()};
}

Outcome run(const std::string& service, const base::Json& request, Logger& logger, MatrixService& matrices) {
  if (service == "matrix") {
    MatrixHandler handler(request, logger, matrices);
    return outcomeOf(handler, handler.takeContent());
  }
  if (service == "routing") {
    RouteHandler handler(request, logger, *matrices.osmClient());
    base::Json content = {{"route", handler.route()}};
    // The field is left out when no point was moved, so clients must treat it as optional.
    if (!handler.shifted().empty()) content["shifted"] = handler.shifted();
    return outcomeOf(handler, std::move(content));
  }
  if (service == "coordinates" || service == "search" || service == "reverse") {
    GeoCodingHandler handler(request, logger, service, *matrices.osmClient());
    // After a failure these fields hold null, but handleGeo() throws before they could reach an
    // answer.
    base::Json content = service == "coordinates"
                             ? base::Json{{"coordinates", handler.results()}, {"hits", handler.hits()}}
                             : base::Json{{"results", handler.results()}};
    return outcomeOf(handler, std::move(content));
  }
  throw CarvCoreException("unknown service " + service, 400);
}

}  // namespace

base::Json handleGeo(const std::string& service, const base::Json& request, Logger& logger, MatrixService& matrices) {
  Outcome outcome = run(service, request, logger, matrices);
  if (outcome.status != "ok") {
    // A failure must not reach the client with a success status.
    int status = outcome.httpStatus >= 400 ? outcome.httpStatus : 500;
    throw CarvCoreException(outcome.message, status);
  }
  base::Json answer = base::Json::object();
  // Reserved, so that adding a member never copies the matrices before it.
  answer.get_ref<base::Json::object_t&>().reserve(outcome.content.size() + 1);
  // Added first so that it opens the answer; the order of the members is part of the result.
  answer["message"] = outcome.message;
  // The values are moved, not copied, as matrices can be large; outcome is local and its content
  // is not read again.
  for (auto it = outcome.content.begin(); it != outcome.content.end(); ++it) answer[it.key()] = std::move(it.value());
  return answer;
}

}  // namespace carvantaCore
