/*
 * Turns rows of a parsed legacy file into the parts of a scenario document: nodes, matrix settings
 * and the top level around them. NodeList::add merges or appends a row's place and keeps byId_ in
 * step with nodes_, so that idOf can resolve names used by other tables; rows must be added before
 * they are looked up. matrixSettings may change the units passed to it, so it has to run before
 * they move into the Skeleton. scenario comes last, because it empties the node list.
 */
#include "carvantaCore/convert/convertBlocks.h"

#include <algorithm>
#include <cmath>

#include "carvantaCore/convert/convertErrors.h"
#include "carvantaCore/convert/legacyReader.h"
#include "carvantaCore/convert/legacyText.h"

namespace carvantaCore::convertX {

using base::Json;
using Kind = ConvertError::Kind;

namespace {

// One shared null lets cell return a reference even when it has no value to point at.
const Json& nothing() {
  static const Json null;
  return null;
}

// Goes through requiredCell, not cell, so a missing column is a Lookup failure while an empty cell
// reaches the number check and is a Value failure.
double coordinate(const Json& row, std::string_view column, const RowLabel& where) {
  const Json& v = requiredCell(row, column, where);
  if (!v.is_number())
    fail(Kind::Value, where.text() + ": " + std::string(column) + " " + quoted(v) + " is not a number");
  return v.get<double>();
}

// Applied to latitude and longitude separately and as a strict bound: 0.0000005 apart merges,
// 0.00001 apart does not.
constexpr double kSamePlace = 1e-06;

struct AddressColumn {
  const char* key;
  const char* column;
};
constexpr AddressColumn ADDRESS_COLUMNS[] = {
    {"street", "Street"}, {"postcode", "PostCode"}, {"city", "City"}, {"country", "Country"}};

}  // namespace

std::string RowLabel::text() const {
  return source ? *source + " " + std::string(table) + " row " + std::to_string(row) : std::string();
}

RowLabel rowLabel(const std::string& source, std::string_view table, std::size_t k) { return {&source, table, k}; }

const Json& table(const Json& data, std::string_view name, const std::string& source) {
  const Json& tables = data.at("tables");
  auto it = tables.find(std::string(name));
  if (it == tables.end()) fail(Kind::Lookup, source + ": no table " + std::string(name));
  return *it;
}

const Json& cell(const Json& row, std::string_view column) {
  auto it = row.find(std::string(column));
  // The reader gives an empty cell (also one that a short row lacks) as the empty
  // text: like a missing column, it holds no value.
  if (it == row.end() || (it->is_string() && it->get_ref<const std::string&>().empty())) return nothing();
  return *it;
}

const Json& requiredCell(const Json& row, std::string_view column, const RowLabel& where) {
  auto it = row.find(std::string(column));
  if (it == row.end()) fail(Kind::Lookup, where.text() + ": no column " + std::string(column));
  return *it;
}

Json& NodeList::add(const Json& row, const std::vector<std::string>& roles, const Attributes& attributes,
                    const AddOptions& options) {
  // A falsy id, such as 0 or an empty cell, gives way to Name. With both falsy the id is the empty
  // text, and further such rows at other places become "#2", "#3".
  const Json* idCell = &cell(row, options.idColumn);
  if (isFalsy(*idCell)) idCell = &cell(row, "Name");
  std::string id = isFalsy(*idCell) ? std::string() : std::string(trim(textForm(*idCell)));
  // Both coordinates are read before anything is stored, so a row that fails here leaves the list
  // unchanged.
  const double lat = coordinate(row, "y", options.where);
  const double lon = coordinate(row, "x", options.where);

  // Only the node holding the bare id is compared. A place already stored as "A#3" is not found
  // again through "A" and gets a further number.
  if (auto it = byId_.find(id); it != byId_.end()) {
    Json& node = nodes_[it->second];
    const Json& c = node["coordinates"];
    if (std::fabs(c[0].get<double>() - lat) < kSamePlace && std::fabs(c[1].get<double>() - lon) < kSamePlace) {
      Json& have = node["roles"];
      for (const std::string& role : roles)
        if (std::find(have.begin(), have.end(), Json(role)) == have.end()) have.push_back(role);
      // The later row wins: any non-null value, even an empty text, replaces the earlier one. The
      // node's name and address stay those of the first row.
      for (const auto& [name, v] : attributes)
        if (!v.is_null()) node[name] = v;
      return node;
    }
    id = freeId(id);
  }

  Json node = Json::object();
  node["id"] = id;
  const Json& name = cell(row, "Name");
  node["name"] = isFalsy(name) ? Json(id) : name;
  // Latitude comes first; the comparison in the merge branch relies on this order.
  node["coordinates"] = Json::array({lat, lon});
  node["roles"] = Json(roles);
  Json address = Json::object();
  for (const AddressColumn& a : ADDRESS_COLUMNS) {
    const Json& v = cell(row, a.column);
    if (v.is_null()) continue;
    std::string text = textForm(v);
    // trim only decides whether there is text at all; the stored value keeps its blanks.
    if (!trim(text).empty()) address[a.key] = std::move(text);
  }
  if (!address.empty()) node["addressDetails"] = std::move(address);
  for (const auto& [key, v] : attributes)
    if (!v.is_null()) node[key] = v;
  // nodes_.size() is the index the node is about to get, so this must precede push_back. The deque
  // keeps references returned earlier valid as it grows.
  byId_.emplace(id, nodes_.size());
  nodes_.push_back(std::move(node));
  return nodes_.back();
}

std::string NodeList::freeId(const std::string& id) {
  // k refers into the map, so the search position survives the call. With "A" and "A#2" present,
  // the first repeat tries 2 and returns "A#3"; the next starts at 3, finds it taken and returns
  // "A#4".
  std::size_t& k = nextSuffix_.try_emplace(id, 2).first->second;
  std::string candidate = id + "#" + std::to_string(k);
  while (byId_.count(candidate)) candidate = id + "#" + std::to_string(++k);
  return candidate;
}

std::string NodeList::idOf(const Json& name, const RowLabel& where) const {
  std::string id(trim(textForm(name)));
  if (!byId_.count(id)) fail(Kind::Value, (where.source ? where.text() + ": " : "") + "unknown node " + id);
  return id;
}

Json NodeList::take() {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(nodes_.size());
  for (Json& node : nodes_) out.push_back(std::move(node));
  // byId_ holds indexes into nodes_, so the containers have to be emptied together.
  nodes_.clear();
  byId_.clear();
  nextSuffix_.clear();
  return out;
}

Json unlimitedOrNumber(const Json& v) {
  if (v.is_string() && v.get_ref<const std::string&>() == "M") return "M";
  return number(v);
}

std::pair<Json, std::string> matrixSettings(const Json& data, Json& units) {
  const std::string distFunc = textForm(option(data, "DistFunc", "OSM"));
  // Tested before Map, so a file with both options is skipped for its own matrix.
  if (distFunc == "OwnDef") throw SkipFile("own matrix (DistFunc OwnDef)");
  if (option(data, "Map") == Json("SimpleMap")) throw SkipFile("planar coordinates (Map SimpleMap)");
  Json matrix = {{"travelmode", "car"}};
  // A prefix match, which also takes in GreatCircleM and GreatCircleTravelTimes.
  if (distFunc.rfind("GreatCircle", 0) == 0 || option(data, "Distance") == Json("GreatCircle")) {
    matrix["matrixSource"] = "beeline";
    matrix["detourFactor"] = 1.0;
  }
  Json factorValue = number(option(data, "DistFactor", 1));
  // A missing, empty or zero factor counts as 1 and therefore leaves the matrix unpriced.
  if (isFalsy(factorValue)) factorValue = 1;
  if (!factorValue.is_number()) fail(Kind::Value, "option DistFactor: " + quoted(factorValue) + " is not a number");
  const double factor = factorValue.get<double>();
  std::string kind;
  const bool times = distFunc.find("TravelTimes") != std::string::npos;
  // Any factor other than 1 turns the matrix into costs: OSM/TravelTimes with 1,5 gives kind
  // "costs" and costPerHour 1.5, while a distance option would give costPerKm.
  if (factor == 1) {
    kind = times ? "times" : "distances";
  } else {
    kind = "costs";
    matrix[times ? "costPerHour" : "costPerKm"] = factor;
  }
  if (distFunc == "OSM/DistancesM" || distFunc == "GreatCircleM") units["distance"] = "m";
  return {std::move(matrix), std::move(kind)};
}

Json scenario(const Json& data, const std::string& id, const std::string& source, Skeleton parts) {
  const std::string& description = data.at("description").get_ref<const std::string&>();
  Json s = Json::object();
  s["format"] = "carvanta";
  s["version"] = 1;
  s["id"] = id;
  s["name"] = description.empty() ? id : description;
  s["source"] = source + " (" + data.at("type").get<std::string>() + " " + data.at("version").get<std::string>() + ")";
  s["units"] = std::move(parts.units);
  s["matrix"] = std::move(parts.matrix);
  s["nodes"] = parts.nodes.take();
  s["networks"] = isFalsy(parts.networks) ? Json::object() : std::move(parts.networks);
  s["vehicles"] = isFalsy(parts.vehicles) ? Json::array() : std::move(parts.vehicles);
  s["problems"] = std::move(parts.problems);
  if (!description.empty()) s["description"] = description;
  return s;
}

}  // namespace carvantaCore::convertX
