/*
 * Fetches a road route in overlapping steps and repairs requests whose points cannot be connected.
 * The constructor checks the points and stores them as [lon, lat]; loadRoute then fills route_,
 * which getRoute and getShifted report on afterwards. For a refused step, requestRoute_ asks
 * unroutablePair which two points are at fault and shiftPoint_ to replace one, drawing places from
 * ShiftCandidates and testing them with routable_. The steps share coordinates_, so a moved point
 * is used by the retry and by later steps. Thinning happens on reading, and route_ keeps the full
 * geometry.
 */
#include "osm_data/routing.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "osm_data/exception.h"

namespace osm_data {

using base::Json;

namespace {

// snprintf cuts the text to the buffer, so a huge value loses its tail instead of overrunning the
// 64 bytes.
std::string sixDecimals(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", value);
  return buf;
}

// Accepts a string only if the whole of it is one number that fits 64 bits. Empty text, trailing
// characters and overflow all give nullopt, so twenty nines are refused and not wrapped.
std::optional<std::int64_t> numberOf(const std::string& digits) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A number in JSON form may still be NaN or infinite here, hence the second test; the type test
// comes first because get<double>() throws on a string.
bool isCoordinate(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // t is the position of the foot of the perpendicular along a-b, 0 at a and 1 at b. If both ends
  // coincide there is no direction to divide by, and the distance to a is used.
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
  // Clamping keeps the foot on the segment. For p = (1,0) and the segment (0,0)-(0.5,0), t is 2
  // and becomes 1, so the distance is 0.5; the endless line would give 0.
  t = std::clamp(t, 0.0, 1.0);
  const double cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

}  // namespace

ShiftCandidates::ShiftCandidates(double lat, double lon, double towardsLat, double towardsLon,
                                 std::vector<double> radii, int directions)
    : lat_(lat), lon_(lon), radii_(std::move(radii)) {
  if (directions < 1) throw std::invalid_argument("directions must be at least 1");
  mPerDegLat_ = 111320.0;
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is 55660 m,
  // half of that at the equator.
  mPerDegLon_ = 111320.0 * std::cos(lat * kDegToRad);
  const double dx = (towardsLon - lon) * mPerDegLon_;
  const double dy = (towardsLat - lat) * mPerDegLat_;
  // Angles count from east towards north, since dy is the first argument. A partner at the same
  // place gives no bearing, and the circle then starts due east.
  start_ = dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
  step_ = 2 * M_PI / directions;
  order_.push_back(0);
  // Positive k turns left, negative k right. With 8 directions the order is 0, 1, -1, 2, -2, 3,
  // -3, 4: for k = 4 the opposite turn ends in the same direction, so -4 is left out. An odd count
  // has no such case.
  for (int k = 1; k <= directions / 2; ++k) {
    order_.push_back(k);
    if (k != directions - k) order_.push_back(-k);
  }
}

std::optional<LatLon> ShiftCandidates::next() {
  // Once the last place is handed out, further calls keep returning nullopt. An empty radius list
  // ends here at once, before radii_ is indexed.
  if (produced_ >= size()) return std::nullopt;
  // The quotient picks the ring and the remainder the direction. With 8 directions, produced_ = 9
  // gives the second radius and order_[1], one step to the left.
  const double r = radii_[produced_ / order_.size()];
  const int k = order_[produced_ % order_.size()];
  ++produced_;
  const double angle = start_ + k * step_;
  return LatLon{lat_ + r * std::sin(angle) / mPerDegLat_, lon_ + r * std::cos(angle) / mPerDegLon_};
}

ShiftCandidates shiftCandidates(double lat, double lon, double towardsLat, double towardsLon, std::vector<double> radii,
                                int directions) {
  return ShiftCandidates(lat, lon, towardsLat, towardsLon, std::move(radii), directions);
}

namespace detail {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The two numbers of the first "between points <a> ... and <b>" in a server's
// message, where "..." is any stretch within one line that is followed by
// " and " and digits (the first such). Scanned by hand: the message comes from
// outside and may be of any length.
std::optional<std::pair<std::string, std::string>> pointsNamed(const std::string& text) {
  constexpr std::string_view lead = "between points ", joint = " and ";
  // Gives the index just past the run of digits that starts at the position, or the position
  // itself if there is no digit.
  const auto digitsFrom = [&](std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end;
  };
  for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
    const std::size_t first = at + lead.size(), firstEnd = digitsFrom(first);
    // A number followed by anything but a blank, as in "3x", rules out this occurrence only; the
    // search goes on with the next one.
    if (firstEnd == first || firstEnd >= text.size() || text[firstEnd] != ' ') continue;
    // Without a line break this is npos, which is above any position found, so the rest of the
    // text counts as the line.
    const std::size_t lineEnd = text.find_first_of("\r\n", firstEnd + 1);
    // The search starts after the blank behind the first number. In "3 and 4" that blank is
    // already used, so this " and " does not match.
    for (std::size_t k = text.find(joint, firstEnd + 1); k != std::string::npos && k < lineEnd;
         k = text.find(joint, k + 1)) {
      const std::size_t second = k + joint.size(), secondEnd = digitsFrom(second);
      if (secondEnd > second)
        return std::make_pair(text.substr(first, firstEnd - first), text.substr(second, secondEnd - second));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> unroutablePair(const std::string& serverTyp, const Json& data,
                                                                    std::int64_t nrOfCoords) {
  if (serverTyp != "ors") return std::nullopt;
  if (!data.is_object()) return std::nullopt;
  auto error = data.find("error");
  if (error == data.end() || !error->is_object()) return std::nullopt;
  auto code = error->find("code");
  // The code is compared as a double, so 2009 and 2009.0 are both recognised. A code given as text
  // is not.
  if (code == error->end() || !code->is_number() || code->get<double>() != ORS_ROUTE_NOT_FOUND) return std::nullopt;
  auto message = error->find("message");
  if (message == error->end() || !message->is_string()) return std::nullopt;
  if (const auto named = pointsNamed(message->get_ref<const std::string&>())) {
    const auto first = numberOf(named->first), second = numberOf(named->second);
    // Numbers too large for 64 bits end the reading here, even for a request of two points, which
    // would otherwise fall back to (0, 1).
    if (!first || !second) return std::nullopt;
    // The message's numbers are read as counting from 1: "3 ... and 4" becomes (2, 3). The order
    // of the message is kept, because shiftPoint_ tries the second position first.
    const std::int64_t a = *first - 1, b = *second - 1;
    if (a >= 0 && a < nrOfCoords && b >= 0 && b < nrOfCoords && a != b) return std::make_pair(a, b);
  }
  // Two points form only one pair, so the message need not name it.
  if (nrOfCoords == 2) return std::make_pair<std::int64_t, std::int64_t>(0, 1);
  return std::nullopt;
}

Json simplify(const Json& points, double tolerance) {
  const std::size_t n = points.size();
  if (n < 3) return points;
  std::vector<double> xs(n), ys(n);
  for (std::size_t i = 0; i < n; ++i) {
    xs[i] = realOf(points[i].at(0));
    ys[i] = realOf(points[i].at(1));
  }
  std::vector<bool> keep(n, false);
  keep[0] = keep[n - 1] = true;
  // Stretches still to be examined, as index pairs whose two ends are already kept. An explicit
  // stack takes the place of recursion, so a long route cannot exhaust the call stack.
  std::vector<std::pair<std::size_t, std::size_t>> runs{{0, n - 1}};
  while (!runs.empty()) {
    const auto [from, to] = runs.back();
    runs.pop_back();
    // Starting below zero lets the first inner point win even at distance 0. If at still equals
    // from afterwards, the stretch had no inner point and must not be split again.
    double farthest = -1;
    std::size_t at = from;
    for (std::size_t i = from + 1; i < to; ++i) {
      const double d = segmentDistance(xs[i], ys[i], xs[from], ys[from], xs[to], ys[to]);
      if (d > farthest) {
        farthest = d;
        at = i;
      }
    }
    if (at != from && farthest > tolerance) {
      keep[at] = true;
      runs.emplace_back(from, at);
      runs.emplace_back(at, to);
    }
  }
  // Stretches are finished in stack order, so the result is collected from the marks, which
  // restores the order of the route.
  Json out = Json::array();
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

}  // namespace detail

Routing::Routing(const Json& coords, std::shared_ptr<Json> conf) : config_(configurationOf(std::move(conf))) {
  const Json& config = *config_;
  log_ = Logging(config.value("logFile", Json()), config.value("logging", Json()));
  // The scheduler receives the address of log_, which is therefore set up on the line before.
  osmScheduler_ = std::make_unique<Scheduler>(config_, &log_);
  const Json& limit = config.at("servers").at("maxNodesInRoute");
  if (!limit.is_number())
    throw OsmException("Wrong configuration: maxNodesInRoute " + textForm(limit) + " is no number");
  // A step shares a point with the step before, so it needs two to move on.
  maxNodesInRoute_ = std::max<std::int64_t>(2, static_cast<std::int64_t>(std::floor(realOf(limit))));
  checkCoordinates(coords);
  // From here on the points are [lon, lat], the order the requests use; getShifted and route_ turn
  // them back to [lat, lon].
  coordinates_ = transformCoords(coords);
  nrOfNodes_ = coords.size();
}

Json Routing::payload_(const Json& coords, const Json& details) const {
  Json payload = Json::object();
  payload["coordinates"] = coords;
  payload["travelmode"] = travelmode_;
  // The flag is sent as text, not as a JSON boolean. Any value of details other than "simplified"
  // gives "false".
  payload["geometry_simplify"] = details == "simplified" ? "true" : "false";
  return payload;
}

std::string Routing::errorMessage_(const std::string& serverTyp, const Json& data) const {
  if (serverTyp != "osrm" && serverTyp != "ors")
    throw std::invalid_argument("no route errors of server type " + serverTyp);
  // OSRM puts code and message at the top level, openrouteservice under "error". A missing field
  // makes at() throw, which loadRoute reports by the kind of exception.
  const Json& error = serverTyp == "osrm" ? data : data.at("error");
  const Json code = error.at("code"), message = error.at("message");
  const Json pair = Json::array({code, message});
  return "Something went wrong while getting OSM routes : " + tupleText(pair) + " ";
}

// Sends the points first to last - 1 and repeats after a successful shift. The list is rebuilt
// from coordinates_ in each round, because shiftPoint_ changes it there.
OpenUrlResult Routing::requestRoute_(std::size_t first, std::size_t last, const Json& details) {
  std::size_t tries = 0;
  while (true) {
    Json coords = Json::array();
    for (std::size_t i = first; i < last; ++i) coords.push_back(coordinates_[i]);
    OpenUrlResult result = osmScheduler_->openUrl({.payload = payload_(coords, details), .mode = "routing"});
    if (isEmptyAnswer(result.answer)) throw OsmException("Something went wrong while getting OSM routes ");
    if (result.status == 200) return result;
    const std::string msg = errorMessage_(result.serverType, result.answer);
    const auto pair =
        detail::unroutablePair(result.serverType, result.answer, static_cast<std::int64_t>(coords.size()));
    // Allows as many shifts as the step has points. With two points, the third refusal is final
    // and its message is the one thrown.
    if (!pair || tries >= coords.size()) throw OsmException(msg, result.status);
    ++tries;
    // The pair counts within the request, so first is added to reach the index in coordinates_:
    // position 2 of a step starting at 49 is point 51.
    if (!shiftPoint_(first + static_cast<std::size_t>(pair->first), first + static_cast<std::size_t>(pair->second),
                     details))
      throw OsmException(msg, result.status);
  }
}

// Tests a connection by requesting a route of just these two points in the current travel mode. An
// OsmException counts as unreachable, so that the search can go on to the next place.
bool Routing::routable_(const Json& a, const Json& b, const Json& details) {
  try {
    const OpenUrlResult result =
        osmScheduler_->openUrl({.payload = payload_(Json::array({a, b}), details), .mode = "routing"});
    return result.status == 200 && !isEmptyAnswer(result.answer);
  } catch (const OsmException&) {
    return false;
  }
}

bool Routing::shiftPoint_(std::size_t i, std::size_t j, const Json& details) {
  for (const auto& [moved, other] : {std::make_pair(j, i), std::make_pair(i, j)}) {
    // A point is moved at most once, so shifted_ keeps the position the caller gave and not an
    // intermediate one.
    if (shifted_.count(moved) != 0) continue;
    // A copy, because coordinates_[moved] is overwritten before the log line below still needs the
    // old position.
    const Json before = coordinates_[moved];
    const double lon = realOf(before[0]), lat = realOf(before[1]);
    const double oLon = realOf(coordinates_[other][0]), oLat = realOf(coordinates_[other][1]);
    ShiftCandidates candidates(lat, lon, oLat, oLon);
    while (const auto candidate = candidates.next()) {
      const Json cand = Json::array({candidate->lon, candidate->lat});
      // The test request runs in the direction of the route, since a road may be passable one way
      // only.
      const bool forward = moved > other;
      const Json& from = forward ? coordinates_[other] : cand;
      const Json& to = forward ? cand : coordinates_[other];
      if (!routable_(from, to, details)) continue;
      shifted_[moved] = Json::array({before[1], before[0]});
      coordinates_[moved] = cand;
      log_.logging(
          "getRoute",
          "point " + std::to_string(moved) + " (" + textForm(before[1]) + ";" + textForm(before[0]) + ") unreachable",
          "shifted to (" + sixDecimals(candidate->lat) + ";" + sixDecimals(candidate->lon) + ")");
      return true;
    }
  }
  return false;
}

LoadResult Routing::loadRoute(const Json& travelmode, const Json& details) {
  const std::size_t n = nrOfNodes_;
  const auto m = static_cast<std::size_t>(maxNodesInRoute_);
  // Step k covers the points k*(m-1) .. k*(m-1)+m-1: at most m points, the first
  // one shared with the step before.
  const std::size_t nrOfSteps = n <= 1 ? 1 : (n - 1 + (m - 2)) / (m - 1);
  // Stored before the first request because payload_ reads the member; getRoute later uses it to
  // decide on thinning.
  travelmode_ = travelmode;
  if (!isTravelmode(travelmode))
    throw OsmException(
        "Wrong travelmode " + textForm(travelmode) + " - 'car', 'bike', 'foot' or 'wheelchair' expected.", 400);
  if (n == 0) throw OsmException("No coordinates available. Cannot generate distance or time matrix ");

  int status = 200;
  try {
    const std::string steps = " of " + std::to_string(nrOfSteps);
    for (std::size_t k = 0; k < nrOfSteps; ++k) {
      const std::string request = "request " + std::to_string(k + 1) + steps;
      log_.logging("getRoute", request, "start");
      // With m = 50 and 120 points the steps start at 0, 49 and 98 and end before 50, 99 and 120,
      // giving 50, 50 and 22 points.
      const std::size_t first = k * (m - 1);
      const std::size_t last = std::min(first + m, n);
      OpenUrlResult result = requestRoute_(first, last, details);
      // Points into result.answer, so it is valid only within this pass of the loop.
      const Json* geometry = nullptr;
      if (result.serverType == "osrm") {
        geometry = &result.answer.at("routes").at(0).at("geometry").at("coordinates");
      } else if (result.serverType == "ors") {
        geometry = &result.answer.at("features").at(0).at("geometry").at("coordinates");
        isOrs_ = true;
      } else {
        throw std::invalid_argument("no routes of server type " + result.serverType);
      }
      // The route goes to the app as it is: a step without points, or a point that is no
      // pair of finite numbers on the globe, fails the load.
      if (!geometry->is_array()) throw std::invalid_argument("the route geometry is not a list");
      if (geometry->empty()) throw std::invalid_argument("the route geometry has no points");
      for (const Json& point : *geometry)
        if (!point.is_array() || point.size() != 2 || !isCoordinate(point[0]) || !isCoordinate(point[1]) ||
            !isOnTheGlobe(point[1].get<double>(), point[0].get<double>()))
          throw std::invalid_argument("a point of the route geometry is not a pair of numbers on the globe");
      // Steps are appended whole. Where a service returns the waypoints themselves, the shared
      // point therefore stands twice in route_.
      for (Json& point : transformCoords(*geometry)) route_.push_back(std::move(point));
      status = result.status;
      log_.logging("getRoute", request, "done");
    }
  } catch (const OsmException& e) {
    // Errors already worded for the caller keep their text and status; other exceptions are
    // reduced below to a general text and their kind.
    throw OsmException(e.what(), e.statusCode());
  } catch (const std::exception& e) {
    throw OsmException("Something went wrong while getting OSM routes: " + errorKind(e));
  }
  return {status, shifted_.empty() ? "OK" : "OK - unreachable points shifted"};
}

Json Routing::getRoute() const {
  // The tolerances are degrees: 0.0001 is about 11 m of latitude, 0.0006 about 67 m. The size
  // compared is that of the route before thinning.
  if (isOrs_ && travelmode_ != "foot" && travelmode_ != "wheelchair")
    return detail::simplify(route_, route_.size() < 1000 ? 0.0001 : 0.0006);
  return route_;
}

Json Routing::getShifted() const {
  Json out = Json::array();
  for (const auto& [index, before] : shifted_) {
    Json entry = Json::object();
    entry["index"] = index;
    entry["coordinates"] = before;
    // Read from coordinates_ at the time of the call and swapped, so both positions in an entry
    // are [lat, lon].
    entry["shiftedTo"] = Json::array({coordinates_[index][1], coordinates_[index][0]});
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace osm_data
