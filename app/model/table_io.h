#pragma once
// Pasted node and edge tables: which import column each table column is (by
// header words in several languages, aliases, labels of other problem kinds, a
// fuzzy prefix, or the values), the check of every row before anything changes,
// and the application of the accepted rows in one edit after their addresses
// are geocoded one at a time. Also the copies of node lists, edges and
// solutions as tab-separated text, and the geocoding of a node list.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/base/async.h"
#include "app/model/table_text.h"
#include "app/modules/module_spec.h"

namespace app {

enum class TableKind { nodes, edges };
enum class ImportMode { add, update };

// One column of a node or edge table; `field` is none for the fixed columns.
struct TableColumn {
  std::string key;
  std::string labelKey;
  const FieldSpec* field = nullptr;
};

// The columns of a node or edge table for the chosen problem: the same for the
// import and the copy.
std::vector<TableColumn> tableColumns(AppState& state, TableKind kind);

// A reported problem of a row (1-based, the header line counted; 0 for the table).
struct ImportError {
  int row = 0;
  std::string key;
  JsonObject args;
};

// Positions found by geocoding, by row number.
using LocatedRows = std::map<int, GeoPoint>;
// One node or edge added or changed: run with the scenario, the chosen problem's
// network and the located positions.
using ImportChange = std::function<void(Scenario&, const std::optional<Network>&, const LocatedRows&)>;

struct ImportCheck {
  int added = 0;
  int updated = 0;
  std::vector<ImportError> errors;
  std::vector<std::pair<int, std::string>> toLocate;  // (row number, address)
  std::vector<ImportChange> changes;
  bool timeWindowsGiven = false;
  bool timeWindowsOn = false;
};

using StopFunction = std::function<bool()>;
using ProgressFunction = std::function<void(int done, int total)>;

// One analysed paste. The paste dialog changes hasHeader, mapping, mode, role
// and addressColumns directly and then asks for a new check. The state outlives it.
class TableImport {
 public:
  TableImport(AppState& state, TableKind kind, std::string_view text);

  AppState& state;
  TableKind kind;
  Table rows;
  std::vector<TableColumn> columns;
  bool hasHeader = false;
  std::vector<std::optional<std::string>> mapping;  // per table column: an import column key or none
  ImportMode mode = ImportMode::add;
  std::string role;  // for rows without stated roles, or "@auto"
  std::vector<std::size_t> addressColumns;

  std::size_t width() const { return rows.empty() ? 0 : rows.front().size(); }
  std::size_t firstDataRow() const { return hasHeader ? 1 : 0; }
  std::vector<TableRow> data() const;
  bool canDetectRoles() const;
  std::string columnName(std::size_t index) const;
  std::string composedAddress(const TableRow& row) const;
  std::string rowRole(const TableRow& row) const;

  // Counts, messages and deferred changes; the scenario is not touched.
  ImportCheck check();
  // Checks again, geocodes the rows to locate and applies the accepted rows in
  // one edit. A geocoding failure other than no hit, a time-out or a 504 fails
  // the task and changes nothing. The object must live until the task ends.
  Task<ImportCheck> apply(StopFunction stopped, ProgressFunction progress);

 private:
  struct Context;
  struct RoleColumn {
    std::string role;
    std::size_t column;
  };
  std::optional<std::string> columnOf_(const std::string& cell) const;
  std::vector<std::string> aliasesOf_(const TableColumn& column) const;
  std::vector<std::string> otherLabels_(const std::string& key) const;
  void guessByValues_();
  void proposeAddress_();
  std::vector<RoleColumn> roleColumns_() const;
  std::optional<Json> num_(const std::string& cell) const;
  std::vector<std::string> givenRoles_(const TableRow& row) const;
  std::vector<std::string> newRoles_(const TableRow& row) const;
  std::optional<std::vector<std::string>> updatedRoles_(const Node& node, const TableRow& row) const;
  // The values of a row's field cells (the two sides of a time window apart, for
  // the node check to join); a cell that does not read adds its error.
  // A node field naming a node that the same paste adds is left empty there and
  // listed in `links` as (key, row index in `rows`).
  using RowLinks = std::vector<std::pair<std::string, std::size_t>>;
  std::vector<std::pair<std::string, Json>> fieldValues(Context& c, const TableRow& row, int number,
                                                        std::vector<ImportError>& errors, RowLinks& links) const;
  void checkNode(Context& c, std::size_t index, int number, ImportCheck& out);
  void checkEdge(Context& c, const TableRow& row, int number, ImportCheck& out);
  std::string title(const std::string& key) const;
  std::optional<std::size_t> indexOf(const std::string& key) const;

  // What every row asks during one check, computed once for it.
  mutable std::optional<std::vector<RoleColumn>> roleColumnsOfCheck_;
  mutable std::optional<std::vector<std::string>> assignableOfCheck_;
  // Row numbers whose address the running apply did not locate.
  std::set<int> unlocated_;
  bool decimalComma_ = false;
  std::vector<std::string> titles_;  // per import column, in the user's language
  // Per import column, the words a header cell is matched against, found once:
  // the title's header key and the key's comparison key, the aliases, and the
  // titles the key has in other problem kinds.
  struct ColumnWords {
    std::vector<std::string> own, aliases, otherLabels;
  };
  std::vector<ColumnWords> words_;
};

// Geocodes each item's address (one at a time, at most the state's look-up
// limit each, `stopped` asked before each); items without a position go to
// notFound. No hit, a time-out and a 504 count as not found; any other failure
// fails the task.
template <class K>
Task<std::map<K, GeoPoint>> locate(AppState& state, std::vector<std::pair<K, std::string>> items, StopFunction stopped,
                                   std::function<void(const K&, const std::string&)> notFound,
                                   ProgressFunction progress);

// The key by which a pasted text names a node: its comparison key, or for a
// name without letters a to z or digits (Москва, 東京) the trimmed name itself,
// so that such names do not all share the empty key. Empty for an empty text.
std::string nameKey(std::string_view name);

// The node list or the current network's edges as tab-separated text with a
// header line whose titles the import recognises.
std::string copyTable(AppState& state, TableKind kind);
// Every sheet of the shown solution's workbook as one tab-separated text.
std::string copySolution(AppState& state);
// Geocodes the given nodes' addresses and moves the found ones in one edit:
// (number of nodes located, names of those not found).
Task<std::pair<int, std::vector<std::string>>> locateNodes(AppState& state, std::vector<Node> nodes,
                                                           StopFunction stopped, ProgressFunction progress);

// ---- template definition ----

namespace detail {
// One geocoding answer: the first hit's position, none for no hit, a time-out
// or a 504; other failures propagate.
Task<std::optional<GeoPoint>> locateOne(AppState& state, std::string address);
}  // namespace detail

template <class K>
Task<std::map<K, GeoPoint>> locate(AppState& state, std::vector<std::pair<K, std::string>> items, StopFunction stopped,
                                   std::function<void(const K&, const std::string&)> notFound,
                                   ProgressFunction progress) {
  std::map<K, GeoPoint> found;
  const int total = static_cast<int>(items.size());
  for (int i = 0; i < total; ++i) {
    const K& key = items[static_cast<std::size_t>(i)].first;
    const std::string& address = items[static_cast<std::size_t>(i)].second;
    if (!stopped()) {
      progress(i, total);
      const std::optional<GeoPoint> position = co_await detail::locateOne(state, address);
      if (position) found[key] = *position;
    }
    if (found.find(key) == found.end()) notFound(key, address);
  }
  progress(total, total);
  co_return found;
}

}  // namespace app
