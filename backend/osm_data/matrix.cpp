/*
 * Loads distance and duration tables from the matrix service and repairs cells that cannot be
 * right. The constructor checks the arguments and fixes the rows and columns; loadMatrix then
 * splits the rows into steps, sends each through the scheduler and moves the answered rows to
 * their places. When the last step is in, checkDistances learns detour and time factors from the
 * plausible cells and fills the others in place. The points are kept in two orders, as given for
 * the great-circle distances and as sent for the requests. Failures inside the loading steps leave
 * as OsmException.
 */
#include "osm_data/matrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "osm_data/exception.h"

namespace osm_data {

using base::Json;

namespace {

// For three points this gives 0, 1, 2, which is what a null list of sources or destinations stands
// for.
std::vector<std::int64_t> allPoints(std::int64_t n) {
  std::vector<std::int64_t> out(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = i;
  return out;
}

// A checked index list; an empty list beside points is refused as a faulty
// request (400), since a table without rows or columns has nothing to load.
std::vector<std::int64_t> indicesOf(const Json& list, std::int64_t nrOfNodes, const std::string& name) {
  // The check comes before the conversion, so that integerOf meets only items that passed it.
  checkIntVector(list);
  std::vector<std::int64_t> out;
  for (const Json& item : list) out.push_back(integerOf(item));
  if (out.empty()) {
    if (nrOfNodes > 0) throw OsmException("Wrong " + name + " indices - no index given", 400);
    return out;
  }
  // minmax_element needs at least one item to point at, which the return above ensures. With three
  // points the indices 0 to 2 pass, while -1 and 3 are refused.
  const auto [low, high] = std::minmax_element(out.begin(), out.end());
  if (*low < 0 || *high > nrOfNodes - 1) throw OsmException("Wrong " + name + " indices - out of range");
  return out;
}

// Copies the half-open range from "from" up to but not including "to", so that the slices of
// neighbouring steps do not overlap.
Json indexList(std::vector<std::int64_t>::const_iterator from, std::vector<std::int64_t>::const_iterator to) {
  Json out = Json::array();
  for (auto it = from; it != to; ++it) out.push_back(*it);
  return out;
}

}  // namespace

double greatCircleDistance(double lat1, double lon1, double lat2, double lon2) {
  const double dlat = (lat2 - lat1) * kDegToRad;
  const double dlon = (lon2 - lon1) * kDegToRad;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1 * kDegToRad) * std::cos(lat2 * kDegToRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // a lies between 0 and 1 and c is the angle between the points in radians. One degree gives
  // about 0.0174533, and so about 111319.49 metres below.
  const double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
  return 6378.137 * c * 1000;
}

Matrix::Matrix(const Json& coords, const Json& sources, const Json& destinations, std::shared_ptr<Json> conf)
    : config_(configurationOf(std::move(conf))) {
  const Json& config = *config_;
  log_ = Logging(config.value("logFile", Json()), config.value("logging", Json()));
  // log_ is set before this line because the scheduler is given its address and writes its own
  // lines to the same log.
  osmScheduler_ = std::make_unique<Scheduler>(config_, &log_);
  // The value is also kept as it was configured, so that messages show it in that form and not
  // rounded down.
  maxTableSizeValue_ = config.at("servers").at("maxTableSize");
  if (!maxTableSizeValue_.is_number() || realOf(maxTableSizeValue_) < 1)
    throw OsmException("Wrong configuration: maxTableSize " + textForm(maxTableSizeValue_) + " is no positive number");
  // The check above guarantees at least 1 here; a fraction is cut off, so 2500.7 counts as 2500.
  maxTableSize_ = static_cast<std::int64_t>(std::floor(realOf(maxTableSizeValue_)));

  checkCoordinates(coords);
  origCoords_ = coords;
  coordinates_ = transformCoords(coords);
  nrOfNodes_ = static_cast<std::int64_t>(coords.size());

  // A given list is checked, and a null one beside it becomes all points. The null tests look at
  // the arguments and not at the members, since an empty member can also come from an empty list.
  if (!sources.is_null()) {
    sources_ = indicesOf(sources, nrOfNodes_, "source");
    if (destinations.is_null()) destinations_ = allPoints(nrOfNodes_);
  }
  if (!destinations.is_null()) {
    destinations_ = indicesOf(destinations, nrOfNodes_, "destinations");
    if (sources.is_null()) sources_ = allPoints(nrOfNodes_);
  }
  if (sources.is_null() && destinations.is_null()) {
    sources_ = allPoints(nrOfNodes_);
    destinations_ = allPoints(nrOfNodes_);
  }
  // Only the columns are limited, because rows can be spread over several requests. This also
  // ensures that at least one row fits into a step.
  if (static_cast<std::int64_t>(destinations_.size()) > maxTableSize_)
    throw OsmException("Size of request is to big. Max table size is " + textForm(maxTableSizeValue_));
}

// Fills both tables with zero rows, one per source, so that loadMatrix can assign rows by their
// index. It also discards the tables of an earlier load, even when the new load then fails.
void Matrix::initMatrices_() {
  distMatrix_ = Json::array();
  durasMatrix_ = Json::array();
  for (std::size_t r = 0; r < sources_.size(); ++r) {
    distMatrix_.push_back(Json(std::vector<int>(destinations_.size(), 0)));
    durasMatrix_.push_back(Json(std::vector<int>(destinations_.size(), 0)));
  }
}

LoadResult Matrix::loadMatrix(const Json& travelmode) {
  initMatrices_();
  if (!isTravelmode(travelmode))
    throw OsmException("Wrong travelmode " + textForm(travelmode) + " -'car', 'bike', 'foot' or 'wheelchair' expected.",
                       400);
  // This also guards the division below: with at least one point the constructor admits no empty
  // list of destinations.
  if (nrOfNodes_ == 0) throw OsmException("No coordinates available. Cannot generate distance or time matrix ");

  const auto nrOfSources = static_cast<std::int64_t>(sources_.size());
  // With 2500 cells and 60 destinations a step takes 41 rows, rounded down. 100 sources then need
  // (100 + 40) / 41 = 3 steps, of 41, 41 and 18 rows.
  const std::int64_t maxRowPerStep = maxTableSize_ / static_cast<std::int64_t>(destinations_.size());
  const std::int64_t nrOfSteps = (nrOfSources + maxRowPerStep - 1) / maxRowPerStep;
  const std::string steps = " of " + std::to_string(nrOfSteps);
  int status = 200;
  try {
    for (std::int64_t k = 0; k < nrOfSteps; ++k) {
      const std::string request = "request " + std::to_string(k + 1) + steps;
      log_.logging("getMatrix", request, "start");
      const std::int64_t stepStart = k * maxRowPerStep;
      const std::int64_t stepEnd = std::min(stepStart + maxRowPerStep, nrOfSources);
      Json payload = Json::object();
      // Each step sends all points, since sources and destinations are indices into the full list.
      payload["locations"] = coordinates_;
      payload["destinations"] = indexList(destinations_.begin(), destinations_.end());
      payload["travelmode"] = travelmode;
      payload["sources"] = indexList(sources_.begin() + stepStart, sources_.begin() + stepEnd);

      OpenUrlResult result = osmScheduler_->openUrl({.payload = std::move(payload), .mode = "matrix"});
      Json& answer = result.answer;
      // Tested before the status, so an empty answer gives this message even when the service
      // reported an error status.
      if (isEmptyAnswer(answer)) throw OsmException("Something went wrong while getting OSM distances ");
      if (result.status != 200) {
        // The members are read before the list is built: a missing one throws here.
        const Json& error = result.serverType == "osrm" ? answer : answer.at("error");
        const Json code = error.at("code"), message = error.at("message");
        const Json triple = Json::array({result.status, code, message});
        throw OsmException("Something went wrong while getting OSM distances : " + tupleText(triple) + " ",
                           result.status);
      }
      // at throws when a table is missing, and the handler below turns that into an OsmException.
      Json& distances = answer.at("distances");
      Json& durations = answer.at("durations");
      for (std::int64_t ii = 0; ii < stepEnd - stepStart; ++ii) {
        const auto row = static_cast<std::size_t>(stepStart + ii);
        // Row ii of the answer belongs to source stepStart + ii. Too few rows make at throw, while
        // rows beyond those requested are not read.
        distMatrix_[row] = std::move(distances.at(static_cast<std::size_t>(ii)));
        durasMatrix_[row] = std::move(durations.at(static_cast<std::size_t>(ii)));
      }
      status = result.status;
      log_.logging("getMatrix", request, "done");
    }
    // Runs once after the last step, so that the factors come from the whole table and not from
    // one part of it.
    checkDistances_();
  } catch (const OsmException& e) {
    // Keeps the message and status as they are; without this handler the next one would replace
    // them with its general message.
    throw OsmException(e.what(), e.statusCode());
  } catch (const std::exception& e) {
    throw OsmException("Something went wrong while getting OSM data: " + errorKind(e));
  }
  return {status, "OK"};
}

// The tables are passed by reference and changed in place; status and factors are copied from the
// result, which replaces those of an earlier load.
void Matrix::checkDistances_() {
  const CheckResult result =
      checkDistances({origCoords_, coordinates_, sources_, destinations_, distMatrix_, durasMatrix_});
  matrixStatus_ = result.matrixStatus;
  fillFactors_ = result.fillFactors;
}

namespace {

// The great-circle distances of the table's cells, row-major.
class BeeLines {
 public:
  explicit BeeLines(const CheckedTable& t) : cols_(t.destinations.size()) {
    auto point = [&](std::int64_t i) {
      const Json& p = t.origCoords[static_cast<std::size_t>(i)];
      return std::make_pair(realOf(p[0]), realOf(p[1]));
    };
    cells_.reserve(t.sources.size() * cols_);
    for (std::int64_t s : t.sources) {
      const auto [lat1, lon1] = point(s);
      for (std::int64_t d : t.destinations) {
        const auto [lat2, lon2] = point(d);
        cells_.push_back(greatCircleDistance(lat1, lon1, lat2, lon2));
      }
    }
  }
  double at(std::size_t row, std::size_t col) const {
    // Without this test an overlong row would silently read the distance of the next row's first
    // cell.
    if (col >= cols_) throw std::out_of_range("a table row has more cells than destinations");
    return cells_[row * cols_ + col];
  }

 private:
  std::size_t cols_;
  std::vector<double> cells_;
};

}  // namespace

// Works in two passes over the distances, because the factors are known only after the last
// plausible cell. The first pass sums those cells and notes the positions of the others, and the
// second fills the noted ones.
CheckResult checkDistances(const CheckedTable& t) {
  CheckResult result;
  const BeeLines beeLines(t);

  double sDistOsm = 0, sDistGc = 0, sTime = 0;
  std::vector<std::pair<std::size_t, std::size_t>> pIndices;
  for (std::size_t r = 0; r < t.distances.size(); ++r) {
    const Json& row = t.distances[r];
    if (!row.is_array()) throw std::invalid_argument("a table row is not a list");
    for (std::size_t c = 0; c < row.size(); ++c) {
      const double gc = beeLines.at(r, c);
      const Json& dist = row[c];
      if (dist.is_null()) {
        pIndices.emplace_back(r, c);
        continue;
      }
      const double d = realOf(dist);
      if (d == 0) {
        // Compares the places and not the indices, so two different points at the same coordinates
        // keep their zero distance.
        const Json& from = t.coordinates[static_cast<std::size_t>(t.sources[r])];
        const Json& to = t.coordinates[static_cast<std::size_t>(t.destinations[c])];
        if (realOf(from[0]) != realOf(to[0]) || realOf(from[1]) != realOf(to[1])) pIndices.emplace_back(r, c);
      } else if (d * 1.01 < gc) {
        // For a great-circle distance of 111319 metres, a road of 110000 is too short (111100 with
        // the tolerance), while 110300 stands (111403).
        pIndices.emplace_back(r, c);
      } else if (const double time = realOf(t.durations.at(r).at(c)); time < 0) {
        // No road takes negative time: the cell is filled, and its time stays out of the factors.
        pIndices.emplace_back(r, c);
      } else {
        sDistGc += gc;
        sDistOsm += d;
        sTime += time;
      }
    }
  }

  // The sum is zero when no plausible cell joins two different places. Factors of 1 then avoid a
  // division by zero, and filled cells take the plain great-circle distance, in metres and in
  // seconds alike.
  const bool learnt = sDistGc != 0;
  const double detourFactor = learnt ? sDistOsm / sDistGc : 1.0;
  const double timeFactor = learnt ? sTime / sDistGc : 1.0;
  for (const auto& [r, c] : pIndices) {
    const double gc = beeLines.at(r, c);
    t.distances[r].at(c) = gc * detourFactor;
    // The duration is replaced together with the distance, even when the service gave a usable
    // one.
    t.durations.at(r).at(c) = gc * timeFactor;
  }
  if (!pIndices.empty()) {
    result.matrixStatus = "unexact";
    result.fillFactors = Json::object();
    result.fillFactors["detourFactor"] = learnt ? Json(detourFactor) : Json(1);
    result.fillFactors["timeFactor"] = learnt ? Json(timeFactor) : Json(1);
    result.fillFactors["nrOfFilledValues"] = pIndices.size();
  }

  // Runs over exact tables too, and what it replaces changes neither the status nor the number of
  // filled values.
  for (std::size_t r = 0; r < t.durations.size(); ++r) {
    Json& row = t.durations[r];
    if (!row.is_array()) throw std::invalid_argument("a table row is not a list");
    for (std::size_t c = 0; c < row.size(); ++c) {
      Json& duration = row[c];
      // An empty duration beside a zero distance is left as it is. The test below compares
      // indices, so two points at one place get 0 times the factor.
      if (!(duration.is_number() || duration.is_boolean())) continue;
      const double time = realOf(duration);
      // A negative time left in a cell the fill did not take (one place to itself) counts as zero.
      if (time < 0 || (time == 0 && t.sources[r] != t.destinations.at(c))) duration = beeLines.at(r, c) * timeFactor;
    }
  }
  return result;
}

}  // namespace osm_data
