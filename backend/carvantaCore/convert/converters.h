#pragma once
// The six converters of the old formats. Each takes the parsed file, the
// scenario id (which also names the problem) and the origin text, and returns
// the scenario mapping with exactly one problem, not yet validated. SkipFile for
// a file that is not converted; ConvertError for a broken one.
#include <string>

#include "base/json.h"

namespace carvantaCore::convertX {

// Transportation problem (tpp); blocked pairs, capacities and fixed costs per
// connection become the directed network "connections".
base::Json convertTppx(const base::Json& data, const std::string& id, const std::string& source);
// Discrete location: wlp, pmedian, pcentre or mcp over candidates and customers.
base::Json convertDlpx(const base::Json& data, const std::string& id, const std::string& source);
// Continuous location: contpmedian or contpcentre over customers; the sources give p and the capacities.
base::Json convertClpx(const base::Json& data, const std::string& id, const std::string& source);
// Min-cost flow, or a shortest path when one unit goes from one node to another.
base::Json convertNwfx(const base::Json& data, const std::string& id, const std::string& source);
// Travelling salesman (tsp) or Chinese postman (cpp).
base::Json convertTspx(const base::Json& data, const std::string& id, const std::string& source);
// Vehicle routing with one vehicle record "V".
base::Json convertVrpx(const base::Json& data, const std::string& id, const std::string& source);

}  // namespace carvantaCore::convertX
