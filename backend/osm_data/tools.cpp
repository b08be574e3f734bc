/*
 * Checks JSON input before it is used, converts JSON values to numbers and texts, and hands the
 * configuration over through a dump file. The check functions throw OsmException with a fixed
 * message or the offending pair, and the list and matrix checks return their argument so that a
 * call can be nested in an expression. The number readers throw standard exceptions instead, so
 * the checks test the type before they read a value. dumpConf writes the configuration to the path
 * from dumpFile; readConf reads it back from there, and configurationOf falls back on it when it
 * is given nothing.
 */
#include "osm_data/tools.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "base/paths.h"
#include "base/text.h"
#include "osm_data/logging.h"

namespace osm_data {

using base::Json;

namespace {

const char* const kPairList = "OsmTools error: Wrong coordinates list. Contains more than just 2-tuples.";

// Booleans count as numbers here because integerOf and realOf read them as 1 and 0. A float such
// as 2.0 is not an integer.
bool isInteger(const Json& v) { return v.is_boolean() || v.is_number_integer(); }
bool isNumber(const Json& v) { return v.is_boolean() || v.is_number(); }

bool inRange(const Json& lat, const Json& lon) { return isOnTheGlobe(realOf(lat), realOf(lon)); }

[[noreturn]] void wrongCoordinate(const Json& lat, const Json& lon) {
  throw OsmException("Wrong coordinate: (" + textForm(lat) + ";" + textForm(lon) + ")", 400);
}

// The point must already be an array of two items, since indexing a const array past its end is
// undefined. The type tests come first: realOf would throw std::invalid_argument on a text, and
// the caller would not get the coordinate error.
void checkPoint(const Json& point) {
  const Json& lat = point[0];
  const Json& lon = point[1];
  if (!isNumber(lat) || !isNumber(lon) || !inRange(lat, lon)) wrongCoordinate(lat, lon);
}

std::string shortTypeName(const std::type_info& type) {
  std::string full = base::typeName(type);
  // Template arguments are no part of the kind's name.
  if (auto angle = full.find('<'); angle != std::string::npos) full.erase(angle);
  // Cutting the template arguments first matters: "a::Box<b::C>" becomes "a::Box" and then "Box",
  // while searching for the last "::" first would leave "C>".
  if (auto colon = full.rfind("::"); colon != std::string::npos) full.erase(0, colon + 2);
  return full;
}

}  // namespace

void checkConfig(const Json& conf) {
  if (!conf.is_object()) throw OsmException("OsmTools error: Wrong configuration object");
}

void checkConfig(const Json* conf) {
  if (conf == nullptr) throw OsmException("OsmTools error: Wrong configuration object");
  checkConfig(*conf);
}

void checkLog(const Logging* log) {
  if (log == nullptr) throw OsmException("OsmTools error: Wrong logging object");
}

// Returns the argument itself, not a copy, so a temporary passed in is gone after the full
// expression. An empty array passes.
const Json& checkStrList(const Json& vec) {
  if (!vec.is_array()) throw OsmException("OsmTools error: Wrong vector. It is not an array.");
  for (const Json& item : vec)
    if (!item.is_string()) throw OsmException("OsmTools error: Wrong vector. Contains more than just strings.");
  return vec;
}

const Json& checkIntVector(const Json& vec) {
  if (!vec.is_array()) throw OsmException("OsmTools error: Wrong vector. It is not an array.");
  for (const Json& item : vec)
    if (!isInteger(item)) throw OsmException("OsmTools error: Wrong vector. Contains more than just integers.");
  return vec;
}

// All rows are checked before any item, so [[1.5], 3] is reported as not an array. Rows may be
// empty or differ in length.
const Json& checkIntMatrix(const Json& matrix) {
  if (!matrix.is_array()) throw OsmException("OsmTools error: Wrong matrix. It is not an array.");
  for (const Json& row : matrix)
    if (!row.is_array()) throw OsmException("OsmTools error: Wrong matrix. It is not an array.");
  for (const Json& row : matrix)
    for (const Json& item : row)
      if (!isInteger(item)) throw OsmException("OsmTools error: Wrong matrix. Contains more than just integers.");
  return matrix;
}

void checkSingleCoordinates(const Json& coordinates) {
  if (!coordinates.is_array() || coordinates.size() != 2) throw OsmException(kPairList, 400);
  checkPoint(coordinates);
}

// Shape errors anywhere in the list win over range errors: [[95, 0], [1]] gives the pair message,
// not the wrong coordinate. The size pass also makes the indexing in checkPoint valid. An empty
// list passes.
void checkCoordinates(const Json& coordinates) {
  if (!coordinates.is_array()) throw OsmException("OsmTools error: Wrong coordinates list. It is not an array.", 400);
  for (const Json& point : coordinates)
    if (!point.is_array()) throw OsmException(kPairList, 400);
  for (const Json& point : coordinates)
    if (point.size() != 2) throw OsmException(kPairList, 400);
  for (const Json& point : coordinates) checkPoint(point);
}

// Swaps each pair, so [48.1, 11.5] becomes [11.5, 48.1]; a second call restores the order. The
// items' types and ranges are not looked at.
Json transformCoords(const Json& coordinates) {
  Json out = Json::array();
  for (const Json& pair : coordinates) {
    if (!pair.is_array() || pair.size() != 2) throw std::invalid_argument("a coordinate is not a pair");
    out.push_back(Json::array({pair[1], pair[0]}));
  }
  return out;
}

std::string textForm(const Json& value) { return base::textOf(value); }

// Expects an array: the first and last characters of its text are overwritten, which turns the
// brackets into parentheses.
std::string tupleText(const Json& items) {
  std::string text = base::textOf(items);  // "[a, 'b']": texts quoted and escaped
  text.front() = '(';
  text.back() = ')';
  return text;
}

// Zero, false and empty texts count as empty, like null and empty containers. NaN does not, as it
// compares unequal to 0.
bool isEmptyAnswer(const Json& answer) {
  switch (answer.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::object:
    case Json::value_t::array: return answer.empty();
    case Json::value_t::string: return answer.get_ref<const std::string&>().empty();
    case Json::value_t::boolean: return !answer.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return answer.get<std::int64_t>() == 0;
    case Json::value_t::number_float: return answer.get<double>() == 0.0;
    default: return false;
  }
}

bool isTravelmode(const Json& mode) {
  return mode == "car" || mode == "bike" || mode == "foot" || mode == "wheelchair";
}

// Unsigned values are tested first because is_number_integer is true for them too, and reading one
// above INT64_MAX as signed would wrap to a negative number. INT64_MAX itself passes, one more
// throws. Floats are refused, even whole ones.
std::int64_t integerOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) throw std::out_of_range("integer too large");
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  throw std::invalid_argument("not an integer: " + textForm(value));
}

bool isOnTheGlobe(double lat, double lon) {
  return std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;  // false for NaN and infinities
}

double realOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  throw std::invalid_argument("not a number: " + textForm(value));
}

// typeid on a reference to a polymorphic class gives the dynamic type, so the name is that of the
// exception actually thrown.
std::string errorKind(const std::exception& error) { return shortTypeName(typeid(error)); }

// Drops the query, the fragment and any user data before the host: "user:pw@host/a?b=1" becomes
// "host/a".
std::string loggableUrl(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  const auto scheme = out.find("://");
  const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const auto hostEnd = out.find('/', hostStart);
  // Searching backwards from the end of the host ignores an '@' in the path and, with several
  // before the host, finds the last, so a password containing '@' is removed whole.
  const auto at = out.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
  if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  return out;
}

// A filled configuration is returned as the same shared object, so later changes are seen by all
// holders. A null pointer or an empty value leads to the dump file, and readConf throws if that
// cannot be read.
std::shared_ptr<Json> configurationOf(std::shared_ptr<Json> conf) {
  if (conf && !isEmptyAnswer(*conf)) {
    checkConfig(*conf);
    return conf;
  }
  return std::make_shared<Json>(readConf());
}

// An empty variable counts as unset. The process id in the default name keeps processes apart; a
// forked child therefore gets another path than its parent.
std::filesystem::path dumpFile() {
  if (const char* handed = std::getenv(DUMP_FILE_VAR); handed && *handed) return handed;
  return base::privateDir() / ("carvanta-backend-" + std::to_string(::getpid()) + ".dump");
}

// The variable test must match the one in dumpFile, or a file handed in from outside would be
// deleted.
void removeDumpFile() noexcept {
  try {
    if (const char* handed = std::getenv(DUMP_FILE_VAR); handed && *handed) return;  // the host's, not ours
    std::error_code ignored;
    std::filesystem::remove(dumpFile(), ignored);
  } catch (...) {  // no private folder: nothing was written there
  }
}

void dumpConf(const Json& conf) {
  checkConfig(conf);
  // An unusable private folder fails with its own message, which names the folder and why.
  const std::filesystem::path file = dumpFile();
  try {
    base::writeFileAtomic(file, base::writeProtocol(conf));
  } catch (const std::exception& e) {
    throw OsmException("Something went wrong while writing configuration to dump file: " + errorKind(e));
  }
}

// The path lookup is inside the try, so its failure gets the general message too, unlike in
// dumpConf. Only the kind of the error is passed on, not its text.
Json readConf() {
  try {
    Json conf = base::parseJson(base::readFile(dumpFile()));
    checkConfig(conf);
    return conf;
  } catch (const std::exception& e) {
    throw OsmException("Something went wrong while reading configuration to dump file: " + errorKind(e));
  }
}

}  // namespace osm_data
