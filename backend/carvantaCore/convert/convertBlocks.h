#pragma once
// The building blocks that every converter shares: the node list, the reading of
// quantities that may be unlimited, the matrix settings and the scenario skeleton.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json.h"

namespace carvantaCore::convertX {

// Named node attributes in their order; a null value is no value and is not stored.
using Attributes = std::vector<std::pair<std::string, base::Json>>;

// The scenario's nodes, gathered from the rows of the file's tables. A place that
// several rows name (the same id, coordinates closer than 1e-06 degrees) becomes
// one node with the roles and attributes of all of them; the same id at another
// place gets the id followed by "#2", "#3", ... (the smallest free one).
// A row of a table as messages name it, "<source> <table> row <k>"; the text is
// made only when a message needs it.
struct RowLabel {
  const std::string* source = nullptr;
  std::string_view table{};
  std::size_t row = 0;
  std::string text() const;  // empty for no row
};
// The label of row k (counted from 1); source must outlive it.
RowLabel rowLabel(const std::string& source, std::string_view table, std::size_t k);

struct AddOptions {
  std::string_view idColumn = "ID";
  RowLabel where{};
};

class NodeList {
 public:
  // The node record the row went into. The reference stays valid for the list's
  // life; its id never changes.
  base::Json& add(const base::Json& row, const std::vector<std::string>& roles, const Attributes& attributes = {},
                  const AddOptions& options = {});
  // The id of an existing node (the text form of name, trimmed); ConvertError
  // (Value) "unknown node <text>" when there is none, after "<where>: " when the
  // caller names the row.
  std::string idOf(const base::Json& name, const RowLabel& where = {}) const;

  std::size_t size() const noexcept { return nodes_.size(); }
  const std::deque<base::Json>& nodes() const noexcept { return nodes_; }
  // The node records as a list, in the order they were first added, moved out of
  // the node list, which is then empty.
  base::Json take();

 private:
  std::string freeId(const std::string& id);

  std::deque<base::Json> nodes_;
  std::unordered_map<std::string, std::size_t> byId_;
  // For a repeated id, the suffix number from which the next free one is sought:
  // ids are only ever added, so the smallest free number never goes down.
  std::unordered_map<std::string, std::size_t> nextSuffix_;
};

// "M" for "M", else number(v) (nothing stays nothing).
base::Json unlimitedOrNumber(const base::Json& v);

// The matrix settings ({travelmode, matrixSource?, detourFactor?, costPerHour? |
// costPerKm?}) and the matrix kind ("distances", "times" or "costs") of the
// file's distance options; may set units["distance"] to "m". SkipFile "own matrix
// (DistFunc OwnDef)" and "planar coordinates (Map SimpleMap)".
std::pair<base::Json, std::string> matrixSettings(const base::Json& data, base::Json& units);

// The top level of the scenario document around what a converter built.
struct Skeleton {
  base::Json units;
  base::Json matrix;
  NodeList& nodes;  // its records move into the document
  base::Json problems;
  base::Json networks = nullptr;  // null or empty: {}
  base::Json vehicles = nullptr;  // null or empty: []
};
base::Json scenario(const base::Json& data, const std::string& id, const std::string& source, Skeleton parts);

// The rows of a table; ConvertError (Lookup) "<source>: no table <name>" when the file has none.
const base::Json& table(const base::Json& data, std::string_view name, const std::string& source);
// The cell of a row, null when the row has no such column or the cell is empty.
const base::Json& cell(const base::Json& row, std::string_view column);
// The cell of a row; ConvertError (Lookup) "<where>: no column <column>" when there is none.
const base::Json& requiredCell(const base::Json& row, std::string_view column, const RowLabel& where);

}  // namespace carvantaCore::convertX
