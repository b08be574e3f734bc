#pragma once
// Argument checks of the client's interface, the swap between [lat, lon] and
// [lon, lat], the text forms used in messages, and the configuration dump that
// the host writes once and every loader reads.
//
// Values are JSON values. A JSON array stands for both a list and a tuple; a
// truth value counts as an integer (true as 1), a real is never an integer.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "base/json.h"
#include "osm_data/exception.h"

namespace osm_data {

class Logging;

// What a load returns: (HTTP status, message), (200, "OK") when it is complete.
struct LoadResult {
  int status = 200;
  std::string message = "OK";
};

// The configuration of a loader: `conf` when it is given and not empty (checked and
// shared with the caller), else a fresh one read from the dump file.
std::shared_ptr<base::Json> configurationOf(std::shared_ptr<base::Json> conf);

// The checks return or throw OsmException; none changes its argument.
void checkConfig(const base::Json& conf);                    // a mapping (500)
void checkConfig(const base::Json* conf);                    // null pointer: refused like a non-mapping
void checkLog(const Logging* log);                           // a request log writer (500)
const base::Json& checkStrList(const base::Json& vec);       // a list of texts (500)
const base::Json& checkIntVector(const base::Json& vec);     // a list of integers (500)
const base::Json& checkIntMatrix(const base::Json& matrix);  // a list of lists of integers (500)
void checkSingleCoordinates(const base::Json& coordinates);  // one [lat, lon] in range (400)
void checkCoordinates(const base::Json& coordinates);        // a list of such points (400)

// A new list of the pairs with their two values exchanged (values keep their kind).
// Throws std::invalid_argument for an element that is not a pair.
base::Json transformCoords(const base::Json& coordinates);

// The text form of a value in messages and log lines: a text as it is, integers in
// decimal, reals in their shortest round-trip form (200.0, 1e-05), True/False, None.
std::string textForm(const base::Json& value);

// "(a, b)" or "(a, b, c)": numbers bare, texts in single quotes (quotes and control
// characters inside a text escaped).
std::string tupleText(const base::Json& items);

// Whether an answer counts as empty: null, an empty mapping, list or text, false or 0.
bool isEmptyAnswer(const base::Json& answer);

// Degrees to radians.
inline constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Whether a value names a travel mode: "car", "bike", "foot" or "wheelchair".
bool isTravelmode(const base::Json& mode);

// A value used as an integer: integers and truth values; throws std::invalid_argument otherwise.
std::int64_t integerOf(const base::Json& value);
// A value used as a real: any number or truth value; throws std::invalid_argument otherwise.
// True for a point of the globe: abs(lat) <= 90 and abs(lon) <= 180 (false for NaN and infinities).
bool isOnTheGlobe(double lat, double lon);
double realOf(const base::Json& value);

// The name of an error's kind, as in the catch-all messages: the class name
// without its namespaces ("OsmException", "out_of_range", "JsonParseError").
std::string errorKind(const std::exception& error);

// An address as it may appear in the request log and in messages: without user
// name, password, query and fragment, so that no key written into it leaks.
std::string loggableUrl(const std::string& url);

// The dump file of this backend. A host has a file of its own, "carvanta-backend-<pid>.dump" in
// the per-user private folder (mode 0700, the file 0600, written through a temporary name and a
// rename), so that hosts with different configurations do not overwrite each other; it hands the
// path to its solver processes in $CARV_CONF_DUMP, and removes the file at its stop.
inline constexpr const char* DUMP_FILE_VAR = "CARV_CONF_DUMP";
std::filesystem::path dumpFile();
// Removes this process's own dump file, when there is one; never throws.
void removeDumpFile() noexcept;
// Writes the configuration to the dump file.
void dumpConf(const base::Json& conf);
// A fresh configuration read from the dump file.
base::Json readConf();

}  // namespace osm_data
