// Copies of node lists, edges and solutions as tab-separated text, and the
// geocoding of a node list.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/base/json_text.h"
#include "app/model/solution_export.h"
#include "app/model/table_io.h"

namespace app {

namespace {

std::string yesNoText(AppState& state, bool value) {
  return state.strings().call(value ? "ui.export.yes" : "ui.export.no");
}

// At most six decimals, no grouping, the decimal mark of the user's language:
// what the import reads back.
std::string numberText(AppState& state, double value) { return state.strings().number(value, 6, false); }

// The text by which a copied cell names a node: its name, which the import
// reads back by that name, unless another node has the same name (as the import
// compares names) or a node has it as its id; then its id, which the import
// looks up first. A name shared by two nodes would otherwise name the later one
// when pasted back.
class NodeRefs {
 public:
  explicit NodeRefs(AppState& state) : state_(state) {
    for (const Node& n : state.scenario().nodes()) {
      ++names_[nameKey(n.name())];
      ids_.insert(n.id());
    }
  }
  std::string text(const std::string& id) const {
    const std::string name = state_.nameOf(id);
    const auto count = names_.find(nameKey(name));
    const bool unique = count != names_.end() && count->second == 1;
    const std::string trimmed = trimText(name);
    return unique && (trimmed == id || !ids_.contains(trimmed)) ? name : id;
  }

 private:
  AppState& state_;
  std::unordered_map<std::string, int> names_;
  std::unordered_set<std::string> ids_;
};

std::optional<double> numberIn(const JsonArray& list, std::size_t i) {
  if (i < list.size() && list[i].isNumber()) return list[i].asNumber();
  return std::nullopt;
}

std::string fieldCell(AppState& state, const NodeRefs& refs, const FieldSpec& field, const Json& value) {
  if (value.isNull()) return "";
  switch (field.kind) {
    case FieldKind::timeWindow:
      if (value.isArray()) {
        const JsonArray list = value.asArray();
        const Clock clock = state.clock();
        // With the seconds of a time that has any, so that it pastes back unchanged.
        return clock.formatWithSeconds(numberIn(list, 0)) + "\xE2\x80\x93" +
               clock.formatWithSeconds(list.size() < 2 ? std::nullopt : numberIn(list, 1));
      }
      break;
    case FieldKind::boolean: return yesNoText(state, value.isBool() && value.asBool());
    case FieldKind::choice: {
      const std::string text = value.isString() ? value.asString() : plainText(value);
      const std::string key = "choice." + field.key + "." + text;
      return state.strings().has(key) ? state.strings().call(key) : text;
    }
    case FieldKind::node: return refs.text(value.isString() ? value.asString() : plainText(value));
    case FieldKind::unlimited:
      // Written as the sign the import reads back as unlimited; an empty cell
      // would clear the value when pasted back in update mode.
      if (value.isString() && value.asString() == "M") return "\xE2\x88\x9E";
      break;
    default: break;
  }
  if (value.isNumber()) return numberText(state, value.asNumber());
  return plainText(value);
}

std::string nodeCell(AppState& state, const NodeRefs& refs, const TableColumn& column, const Node& node) {
  const std::string& k = column.key;
  if (column.field) return fieldCell(state, refs, *column.field, node[k]);
  if (k == "name") return node.name();
  if (k == "id") return node.id();
  if (k == "latitude") return numberText(state, node.position().lat);
  if (k == "longitude") return numberText(state, node.position().lon);
  if (k == "address") return node.address().value_or("");
  if (k == "active") return yesNoText(state, node.active());
  if (k == "roles") {
    std::string out;
    for (const auto& r : node.roles()) out += (out.empty() ? "" : ", ") + state.strings().call("role." + r);
    return out;
  }
  return "";
}

std::string edgeCell(AppState& state, const NodeRefs& refs, const TableColumn& column, const Edge& edge,
                     const Network& network) {
  const std::string& k = column.key;
  if (column.field) return fieldCell(state, refs, *column.field, edge[k]);
  if (k == "from") return refs.text(edge.from());
  if (k == "to") return refs.text(edge.to());
  if (k == "directed") return yesNoText(state, edge.directedIn(network));
  return "";
}

}  // namespace

std::string copyTable(AppState& state, TableKind kind) {
  const auto columns = tableColumns(state, kind);
  const NodeRefs refs(state);
  Table body;
  if (kind == TableKind::nodes) {
    for (const Node& node : state.filteredNodes()) {
      TableRow row;
      for (const auto& col : columns) row.push_back(nodeCell(state, refs, col, node));
      body.push_back(std::move(row));
    }
  } else if (const auto network = state.network()) {
    for (const Edge& edge : network->edges()) {
      TableRow row;
      for (const auto& col : columns) row.push_back(edgeCell(state, refs, col, edge, *network));
      body.push_back(std::move(row));
    }
  }
  std::vector<std::size_t> kept;
  for (std::size_t j = 0; j < columns.size(); ++j) {
    const bool optional = columns[j].field || columns[j].key == "address";
    if (!optional || std::any_of(body.begin(), body.end(), [&](const TableRow& r) { return !r[j].empty(); }))
      kept.push_back(j);
  }
  Table out;
  TableRow header;
  for (std::size_t j : kept) header.push_back(state.strings().call(columns[j].labelKey));
  out.push_back(std::move(header));
  for (const auto& row : body) {
    TableRow cells;
    for (std::size_t j : kept) cells.push_back(row[j]);
    out.push_back(std::move(cells));
  }
  return tableText(out);
}

std::string copySolution(AppState& state) {
  // A scenario counted in seconds keeps the seconds of its times in the copy,
  // as the node list's copy does.
  const SheetTimes times = state.clock().unit() == "s" ? SheetTimes::withSeconds : SheetTimes::wholeMinutes;
  Table lines;
  for (const XlsxSheet& sheet : solutionSheets(state, times)) {
    if (sheet.rows.empty()) continue;
    if (!lines.empty()) lines.push_back({});
    lines.push_back({sheet.name});
    for (const auto& row : sheet.rows) {
      TableRow cells;
      for (const Json& v : row) {
        if (v.isNumber())
          cells.push_back(numberText(state, v.asNumber()));
        else if (v.isNull())
          cells.emplace_back();
        else if (v.isString())
          cells.push_back(v.asString());
        else
          cells.push_back(plainText(v));
      }
      lines.push_back(std::move(cells));
    }
  }
  return tableText(lines);
}

Task<std::pair<int, std::vector<std::string>>> locateNodes(AppState& state, std::vector<Node> nodes,
                                                           StopFunction stopped, ProgressFunction progress) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const Node& n : nodes) {
    const std::string address = trimText(n.address().value_or(""));
    if (!address.empty()) items.emplace_back(n.id(), address);
  }
  std::vector<std::string> missing;
  std::vector<std::string>* names = &missing;
  AppState* s = &state;
  const std::function<void(const std::string&, const std::string&)> notFound =
      [names, s](const std::string& id, const std::string&) { names->push_back(s->nameOf(id)); };
  const std::map<std::string, GeoPoint> located =
      co_await locate<std::string>(state, items, stopped, notFound, progress);
  if (!located.empty()) {
    state.edit([&](Scenario& scenario) {
      for (const auto& [id, position] : located)
        if (auto node = scenario.node(id)) node->setPosition(position);
    });
  }
  co_return std::make_pair(static_cast<int>(located.size()), missing);
}

}  // namespace app
