// Table import, part two: the check of every row, its deferred changes, and
// their application after geocoding.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/model/table_io.h"

namespace app {

struct TableImport::Context {
  const ModuleSpec* spec = nullptr;
  JsonObject parameters;
  Clock clock{"min"};
  std::optional<Network> network;
  // The network's edges, and the first of them per (from, to): any edge, and an
  // edge that is not directed in the network (which also joins to with from).
  std::vector<Edge> edges;
  std::map<std::pair<std::string, std::string>, std::size_t> firstEdge, firstUndirected;
  std::unordered_set<std::string> ids;
  std::unordered_map<std::string, std::string> names;  // normalised name -> id
  std::unordered_map<std::string, Node> nodes;         // the scenario's nodes by id
  int counter = 1;
  // The rows of the paste that may add a node, by their trimmed id cell (the
  // first row of an id: a repeat is refused) and by their normalised name (a
  // later row wins a name), to their index in `rows`. A node field of any row
  // may name such a node, whatever the order of the rows.
  std::unordered_map<std::string, std::size_t> pastedIds, pastedNames;
  // The ids under which the rows of this check add their nodes, by row index;
  // the deferred changes read them to name a node that the same paste adds.
  std::shared_ptr<std::unordered_map<std::size_t, std::string>> addedIds =
      std::make_shared<std::unordered_map<std::size_t, std::string>>();
  // Per accepted row, the rows its node fields name.
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> rowLinks;
  std::map<std::string, std::size_t> column;  // import column key -> table column
  std::vector<std::string> roleTexts;         // normalised "role.<r>" texts in roleOrder
  // The nodes of the scenario that the deferred updates change, by id (the first
  // of an id), made by the first of them: one pass instead of one per row.
  using NodeIndex = std::optional<std::unordered_map<std::string, Node>>;
  std::shared_ptr<NodeIndex> updated = std::make_shared<NodeIndex>();

  std::optional<std::string> nodeId(const std::string& text) const {
    const std::string t = trimText(text);
    if (ids.count(t)) return t;
    const auto n = names.find(nameKey(t));
    if (n != names.end()) return n->second;
    return std::nullopt;
  }
  // The pasted row that a node field's cell names: by the row's id cell, then
  // by its name, which wins over a scenario node's name, as the added node will
  // come after the scenario's nodes. None for a cell that is the id of a node of
  // the scenario or of a row added before (the plain look-up finds those).
  std::optional<std::size_t> pastedRow(const std::string& text) const {
    const std::string t = trimText(text);
    if (t.empty() || ids.count(t)) return std::nullopt;
    if (const auto p = pastedIds.find(t); p != pastedIds.end()) return p->second;
    if (const auto p = pastedNames.find(nameKey(t)); p != pastedNames.end()) return p->second;
    return std::nullopt;
  }
  std::string newId() {
    while (ids.count("N" + std::to_string(counter))) ++counter;
    return "N" + std::to_string(counter++);
  }
  std::optional<std::string> cell(const TableRow& row, const std::string& key) const {
    const auto c = column.find(key);
    if (c == column.end()) return std::nullopt;
    return row[c->second];
  }
};

namespace {

// Value or message key.
struct Read {
  Json value;
  std::optional<std::string> error;
};

std::optional<bool> yesNo(const std::string& cell) {
  static const std::set<std::string> yes{"ja", "yes", "si", "oui", "true", "wahr", "1", "x", "j", "y"};
  static const std::set<std::string> no{"nein", "no", "non", "false", "falsch", "0", "n"};
  const std::string k = normalize(cell);
  if (yes.count(k)) return true;
  if (no.count(k)) return false;
  return std::nullopt;
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

bool unlimitedWord(const std::string& cell) {
  const std::string l = lowerAscii(trimText(cell));
  return l == "m" || l == "\xE2\x88\x9E" || l == "unbegrenzt" || l == "unlimited" || l == "inf";
}

// The parts of a time-window cell: split at a dash (with any blanks around) or
// at "bis" or "to" between blanks.
std::vector<std::string> windowParts(const std::string& cell) {
  std::vector<std::string> parts;
  std::string current;
  const std::string l = lowerAscii(cell);
  for (std::size_t i = 0; i < cell.size();) {
    std::size_t dash = 0;
    if (cell[i] == '-')
      dash = 1;
    else if (cell.compare(i, 3, "\xE2\x80\x93") == 0 || cell.compare(i, 3, "\xE2\x80\x94") == 0)
      dash = 3;
    std::size_t word = 0;
    if (!dash && (cell[i] == ' ' || cell[i] == '\t') && i > 0) {
      std::size_t j = i;
      while (j < cell.size() && (cell[j] == ' ' || cell[j] == '\t')) ++j;
      for (const std::string w : {"bis", "to"})
        if (l.compare(j, w.size(), w) == 0 && j + w.size() < cell.size() &&
            (cell[j + w.size()] == ' ' || cell[j + w.size()] == '\t'))
          word = j + w.size() - i;
      if (!word) {
        // No word after these blanks: the whole run is text (one pass over a long run).
        current.append(cell, i, j - i);
        i = j;
        continue;
      }
    }
    if (dash || word) {
      parts.push_back(trimText(current));
      current.clear();
      i += dash ? dash : word;
      continue;
    }
    current += cell[i++];
  }
  parts.push_back(trimText(current));
  return parts;
}

// A time of day as the node list and its copies write it: a clock time, with
// seconds when it has any, followed for a time past the first day by the count
// of further days, as in "01:00 (+1)". None when the text is no such time.
std::optional<Json> timeOfDay(const Clock& clock, const std::string& text) {
  std::string t = trimText(text);
  std::int64_t days = 0;
  if (t.ends_with(')')) {
    const std::size_t open = t.rfind("(+");
    if (open == std::string::npos) return std::nullopt;
    const std::string count = t.substr(open + 2, t.size() - open - 3);
    // Up to nine digits: far beyond any plan, and the sum stays exact.
    if (count.empty() || count.size() > 9 ||
        !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    days = std::stoll(count);
    t = trimText(t.substr(0, open));
  }
  const std::optional<Json> time = clock.parseWithSeconds(t);
  if (!time || days == 0) return time;
  const Json day = *clock.parse("24:00");
  if (time->isInt() && day.isInt()) return Json(time->asInt() + days * day.asInt());
  return Json(time->asNumber() + static_cast<double>(days) * day.asNumber());
}

// The same roles, whatever their order.
bool sameRoles(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  return a == b;
}

// A time-window column cell without a final "uhr" or "h".
std::string withoutClockWord(const std::string& cell) {
  std::string t = trimText(cell);
  const std::string l = lowerAscii(t);
  if (l.size() >= 3 && l.compare(l.size() - 3, 3, "uhr") == 0)
    t.resize(t.size() - 3);
  else if (!l.empty() && l.back() == 'h')
    t.pop_back();
  return trimText(t);
}

}  // namespace

std::vector<std::string> TableImport::givenRoles_(const TableRow& row) const {
  std::vector<std::string> out;
  for (const auto& rc : roleColumns_()) {
    const std::string cell = trimText(row[rc.column]);
    if (cell.empty()) continue;
    const auto v = num_(cell);
    if (v && v->asNumber() == 0) continue;
    if (std::find(out.begin(), out.end(), rc.role) == out.end()) out.push_back(rc.role);
  }
  return out;
}

std::string TableImport::rowRole(const TableRow& row) const {
  if (role != "@auto") return role;
  bool zero = false;
  for (const auto& rc : roleColumns_()) {
    const std::string cell = trimText(row[rc.column]);
    if (cell.empty()) continue;
    const auto v = num_(cell);
    if (!v || v->asNumber() != 0) return rc.role;
    zero = true;
  }
  const auto assignable = assignableOfCheck_ ? *assignableOfCheck_ : state.assignableRoles();
  const auto has = [&](const char* r) {
    return std::find(assignable.begin(), assignable.end(), r) != assignable.end();
  };
  if (has("transit")) return "transit";
  if (zero && has("depot")) return "depot";
  return assignable.empty() ? "customer" : assignable.back();
}

std::vector<std::string> TableImport::newRoles_(const TableRow& row) const {
  const ModuleSpec* spec = state.spec();
  if (role == "@auto" && spec && spec->group == ModuleGroup::location) {
    auto given = givenRoles_(row);
    if (!given.empty()) return given;
  }
  return {rowRole(row)};
}

std::optional<std::vector<std::string>> TableImport::updatedRoles_(const Node& node, const TableRow& row) const {
  auto given = givenRoles_(row);
  if (given.empty()) return std::nullopt;
  const ModuleSpec* spec = state.spec();
  if (!(spec && spec->group == ModuleGroup::location)) given.resize(1);
  std::vector<std::string> detectable;
  for (const auto& rc : roleColumns_()) detectable.push_back(rc.role);
  const auto in = [](const std::vector<std::string>& list, const std::string& r) {
    return std::find(list.begin(), list.end(), r) != list.end();
  };
  const auto current = node.roles();
  std::vector<std::string> out;
  for (const auto& r : current)
    if (!in(detectable, r) || in(given, r)) out.push_back(r);
  for (const auto& r : given)
    if (!in(current, r)) out.push_back(r);
  if (out.size() == current.size() &&
      std::all_of(out.begin(), out.end(), [&](const auto& r) { return in(current, r); }))
    return std::nullopt;
  return out;
}

ImportCheck TableImport::check() {
  ImportCheck out;
  if (role == "@auto" && !canDetectRoles()) {
    const auto roles = state.problemRoles();
    role = roles.empty() ? "customer" : roles.back();
  }
  Context c;
  for (std::size_t j = 0; j < mapping.size(); ++j)
    if (mapping[j]) c.column.emplace(*mapping[j], j);
  if (kind == TableKind::nodes && !c.column.count("name")) {
    out.errors.push_back({0, "ui.import.needsName", {}});
    return out;
  }
  if (kind == TableKind::edges && (!c.column.count("from") || !c.column.count("to"))) {
    out.errors.push_back({0, "ui.import.needsFromTo", {}});
    return out;
  }
  c.spec = state.spec();
  roleColumnsOfCheck_ = roleColumns_();
  assignableOfCheck_ = state.assignableRoles();
  struct Forget {
    const TableImport& t;
    ~Forget() {
      t.roleColumnsOfCheck_.reset();
      t.assignableOfCheck_.reset();
    }
  } forget{*this};
  c.parameters = state.parameters();
  c.clock = state.clock();
  c.network = state.network();
  if (c.network) {
    c.edges = c.network->edges();
    for (std::size_t k = 0; k < c.edges.size(); ++k) {
      const Edge& e = c.edges[k];
      c.firstEdge.try_emplace({e.from(), e.to()}, k);
      if (!e.directedIn(*c.network)) c.firstUndirected.try_emplace({e.from(), e.to()}, k);
    }
  }
  for (const Node& n : state.scenario().nodes()) {
    const std::string id = n.id();
    c.ids.insert(id);
    c.names[nameKey(n.name())] = id;
    c.nodes.emplace(id, n);
  }
  for (const auto r : roleOrder) c.roleTexts.push_back(normalize(state.strings().call("role." + std::string(r))));

  const std::size_t first = firstDataRow();
  const auto blankRow = [](const TableRow& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); });
  };
  // Rows that may add a node; a node field may name any of them. A row that
  // names one that is then refused is checked again without it, until every
  // accepted row names only nodes that exist or are added.
  std::vector<std::size_t> pasted;
  const bool namesNodes = std::any_of(columns.begin(), columns.end(), [&](const TableColumn& col) {
    return col.field && col.field->kind == FieldKind::node && c.column.count(col.key);
  });
  if (kind == TableKind::nodes && mode == ImportMode::add && namesNodes)
    for (std::size_t i = first; i < rows.size(); ++i)
      if (!blankRow(rows[i])) pasted.push_back(i);
  for (;;) {
    // Without pasted rows to name, this pass is the only one.
    Context pass = pasted.empty() ? std::move(c) : c;
    pass.addedIds = std::make_shared<std::unordered_map<std::size_t, std::string>>();
    for (const std::size_t i : pasted) {
      if (const auto id = pass.cell(rows[i], "id"); id && !trimText(*id).empty())
        pass.pastedIds.try_emplace(trimText(*id), i);
      if (const std::string name = nameKey(pass.cell(rows[i], "name").value_or("")); !name.empty())
        pass.pastedNames[name] = i;
    }
    ImportCheck result;
    for (std::size_t i = first; i < rows.size(); ++i) {
      const TableRow& row = rows[i];
      if (blankRow(row)) continue;
      const int number = static_cast<int>(i - first) + (hasHeader ? 2 : 1);
      if (kind == TableKind::nodes)
        checkNode(pass, i, number, result);
      else
        checkEdge(pass, row, number, result);
    }
    const auto added = [&](std::size_t i) { return pass.addedIds->count(i) > 0; };
    const bool named = std::all_of(pass.rowLinks.begin(), pass.rowLinks.end(), [&](const auto& links) {
      return std::all_of(links.second.begin(), links.second.end(), added);
    });
    if (named) return result;
    std::erase_if(pasted, [&](std::size_t i) { return !added(i); });
  }
}

namespace {

// A cell read by the kind of its field.
Read readValue(const FieldSpec& field, const std::string& cell,
               const std::function<std::optional<std::string>(const std::string&)>& nodeId, const Strings& strings,
               const Clock& clock, bool decimalComma) {
  if (cell.empty()) return {};
  const auto num = [&](const std::string& text) { return parseNumber(text, decimalComma); };
  switch (field.kind) {
    case FieldKind::number:
    case FieldKind::integer:
    case FieldKind::unlimited: {
      if (field.kind == FieldKind::unlimited && unlimitedWord(cell)) return {Json("M"), std::nullopt};
      const bool time = field.unit == "@time";
      std::optional<Json> v = time && cell.find(':') != std::string::npos ? clock.parseDuration(cell) : num(cell);
      if (!v) return {Json(), time ? "ui.import.noDuration" : "ui.import.noNumber"};
      if (field.key == "maxCap" && v->asNumber() == 0) return {};
      if (field.kind == FieldKind::integer) {
        const double d = v->asNumber();
        if (d != std::floor(d) || std::fabs(d) >= 9.2e18) return {Json(), "ui.import.noInteger"};
        return {Json(static_cast<std::int64_t>(d)), std::nullopt};
      }
      return {*v, std::nullopt};
    }
    case FieldKind::boolean: {
      const auto b = yesNo(cell);
      if (!b) return {Json(), "ui.import.noYesNo"};
      return {Json(*b), std::nullopt};
    }
    case FieldKind::choice: {
      const std::string k = normalize(cell);
      for (const auto& choice : field.choices)
        if (normalize(choice) == k || normalize(strings.call("choice." + field.key + "." + choice)) == k)
          return {Json(choice), std::nullopt};
      return {Json(), "ui.import.noChoice"};
    }
    case FieldKind::node: {
      const auto id = nodeId(cell);
      if (!id) return {Json(), "ui.import.unknownNode"};
      return {Json(*id), std::nullopt};
    }
    case FieldKind::timeWindow: {
      const auto parts = windowParts(cell);
      Json ends[2];
      for (std::size_t k = 0; k < 2 && k < parts.size(); ++k) {
        if (parts[k].empty()) continue;
        auto v = timeOfDay(clock, parts[k]);
        if (!v) v = num(parts[k]);
        if (!v) return {Json(), "ui.import.noTimeWindow"};
        ends[k] = *v;
      }
      if (ends[0].isNumber() && ends[1].isNumber() && ends[0].asNumber() > ends[1].asNumber())
        return {Json(), "ui.import.noTimeWindow"};
      JsonArray pair;
      pair.push(ends[0]);
      pair.push(ends[1]);
      return {Json(pair), std::nullopt};
    }
    case FieldKind::text: return {Json(cell), std::nullopt};
    case FieldKind::commodities:
    case FieldKind::modes: return {};
  }
  return {};
}

}  // namespace

namespace {

JsonObject columnArgs(const std::string& column, const std::string& value) {
  JsonObject a;
  a.set("column", column);
  a.set("value", value);
  return a;
}

// The values of a row, by key; null clears a value on update.
using RowValues = std::vector<std::pair<std::string, Json>>;

void setValue(RowValues& values, const std::string& key, Json value) {
  for (auto& [k, v] : values)
    if (k == key) {
      v = std::move(value);
      return;
    }
  values.emplace_back(key, std::move(value));
}

}  // namespace

RowValues TableImport::fieldValues(Context& c, const TableRow& row, int number, std::vector<ImportError>& errors,
                                   RowLinks& links) const {
  const auto nodeId = [&c](const std::string& text) { return c.nodeId(text); };
  RowValues values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TableColumn& col = columns[i];
    if (!col.field || col.key == "timeWindow.from" || col.key == "timeWindow.to") continue;
    const auto cell = c.cell(row, col.key);
    if (!cell) continue;
    if (col.field->kind == FieldKind::node) {
      // A node that this paste adds: its id is known once the row is accepted.
      if (const auto pasted = c.pastedRow(*cell)) {
        links.emplace_back(col.key, *pasted);
        setValue(values, col.key, Json());
        continue;
      }
    }
    Read r = readValue(*col.field, *cell, nodeId, state.strings(), c.clock, decimalComma_);
    if (r.error)
      errors.push_back({number, *r.error, columnArgs(titles_[i], *cell)});
    else
      setValue(values, col.key, r.value);
  }
  return values;
}

void TableImport::checkNode(Context& c, std::size_t index, int number, ImportCheck& out) {
  const TableRow& row = rows[index];
  std::vector<ImportError> errors;
  const auto fail = [&](const char* key, JsonObject args) { errors.push_back({number, key, std::move(args)}); };
  RowLinks links;
  RowValues values = fieldValues(c, row, number, errors, links);

  const std::string name = c.cell(row, "name").value_or("");
  if (name.empty()) fail("ui.import.noName", {});
  const std::string id = c.cell(row, "id").value_or("");

  std::optional<Node> match;
  if (mode == ImportMode::update) {
    auto known = c.nodes.find(trimText(id));
    if (id.empty() || known == c.nodes.end()) {
      const auto byName = c.names.find(nameKey(name));
      known = byName != c.names.end() ? c.nodes.find(byName->second) : c.nodes.end();
    }
    if (known != c.nodes.end()) match = known->second;
  }

  const auto from = c.cell(row, "timeWindow.from");
  const auto to = c.cell(row, "timeWindow.to");
  if (from || to) {
    Json ends[2];
    if (match) {
      const Json current = (*match)["timeWindow"];
      if (current.isArray()) {
        const JsonArray a = current.asArray();
        if (a.size() > 0) ends[0] = a[0];
        if (a.size() > 1) ends[1] = a[1];
      }
    }
    bool readable = true;
    const std::optional<std::string>* cells[2] = {&from, &to};
    const char* keys[2] = {"timeWindow.from", "timeWindow.to"};
    for (int k = 0; k < 2; ++k) {
      if (!*cells[k]) continue;
      const std::string& cell = **cells[k];
      ends[k] = Json();
      if (cell.empty()) continue;
      const auto t = timeOfDay(c.clock, withoutClockWord(cell));
      if (!t) {
        fail("ui.import.noTime", columnArgs(title(keys[k]), cell));
        readable = false;
      } else {
        ends[k] = *t;
      }
    }
    if (readable && ends[0].isNumber() && ends[1].isNumber() && ends[0].asNumber() > ends[1].asNumber())
      fail("ui.import.noTimeWindow",
           columnArgs(state.strings().call("field.timeWindow"), from.value_or("") + "\xE2\x80\x93" + to.value_or("")));
    if (ends[0].isNull() && ends[1].isNull()) {
      setValue(values, "timeWindow", Json());
    } else {
      JsonArray pair;
      pair.push(ends[0]);
      pair.push(ends[1]);
      setValue(values, "timeWindow", Json(pair));
    }
  }

  if (mode == ImportMode::update && !match) fail("ui.import.notFound", makeObject("name", name.empty() ? id : name));
  if (mode == ImportMode::add && !id.empty() && c.ids.count(trimText(id)))
    fail("ui.import.idExists", makeObject("id", id));

  std::optional<double> coordinates[2];
  const char* coordinateKeys[2] = {"latitude", "longitude"};
  for (int k = 0; k < 2; ++k) {
    const auto cell = c.cell(row, coordinateKeys[k]);
    if (!cell || cell->empty()) continue;
    const auto v = num_(*cell);
    const double limit = k == 0 ? 90 : 180;
    if (!v || !(std::fabs(v->asNumber()) <= limit))
      fail("ui.import.noCoordinate", columnArgs(title(coordinateKeys[k]), *cell));
    else
      coordinates[k] = v->asNumber();
  }
  const bool both = coordinates[0] && coordinates[1];

  std::optional<std::string> address;
  if (const auto cell = c.cell(row, "address")) {
    address = *cell;
  } else if (!addressColumns.empty() &&
             (!match || std::any_of(addressColumns.begin(), addressColumns.end(),
                                    [&](std::size_t j) { return j < mapping.size() && !mapping[j]; }))) {
    address = composedAddress(row);
  }
  bool locateRow = false;
  if (!both && address && !address->empty())
    locateRow = !match || normalize(match->address().value_or("")) != normalize(*address);
  // An address that the running apply did not locate: a new node is not added
  // (and no other row can name it), an updated node keeps its position.
  std::optional<ImportError> notLocated;
  if (locateRow && unlocated_.count(number)) {
    locateRow = false;
    notLocated = ImportError{number, "ui.import.addressNotFound", makeObject("address", *address)};
    if (!match) errors.push_back(*notLocated);
  }
  if (!match && !both && !locateRow && errors.empty()) fail("ui.import.noPosition", makeObject("name", name));

  std::optional<std::vector<std::string>> roles;
  if (const auto cell = c.cell(row, "roles"); cell && !cell->empty()) {
    std::vector<std::string> found;
    std::string part;
    const auto takePart = [&] {
      const std::string word = trimText(part);
      part.clear();
      const std::string k = normalize(word);
      if (k.empty()) return;
      for (std::size_t r = 0; r < roleOrder.size(); ++r)
        if (k == c.roleTexts[r] || k == normalize(roleOrder[r])) {
          found.emplace_back(roleOrder[r]);
          return;
        }
      fail("ui.import.noRole", makeObject("value", word));
    };
    for (char ch : *cell) {
      if (ch == ',' || ch == ';' || ch == '/')
        takePart();
      else
        part += ch;
    }
    takePart();
    roles = found;
  }

  std::optional<bool> active;
  if (const auto cell = c.cell(row, "active"); cell && !cell->empty()) {
    active = yesNo(*cell);
    if (!active) fail("ui.import.noYesNo", columnArgs(title("active"), *cell));
  }

  if (!roles && match && role == "@auto") roles = updatedRoles_(*match, row);

  if (c.spec) {
    const std::vector<std::string> nodeRoles = roles ? *roles : match ? match->roles() : newRoles_(row);
    const auto dropped = [&](const std::string& key) {
      const auto col = std::find_if(columns.begin(), columns.end(), [&](const auto& x) { return x.key == key; });
      const FieldSpec* f = col != columns.end() ? col->field : nullptr;
      return f && !f->exceptRoles.empty() && !c.spec->isForRoles(*f, nodeRoles, c.parameters);
    };
    std::erase_if(values, [&](const auto& kv) { return dropped(kv.first); });
    std::erase_if(links, [&](const auto& link) { return dropped(link.first); });
  }

  const auto window =
      std::find_if(values.begin(), values.end(), [](const auto& kv) { return kv.first == "timeWindow"; });
  // A node's own time window pasted back unchanged brings none: a copied list
  // pasted back leaves time windows that a problem does not use switched off.
  const bool sameWindow = match && window != values.end() && deepEquals(window->second, (*match)["timeWindow"]);
  if (window != values.end() && !window->second.isNull() && !sameWindow) {
    const std::vector<std::string> rowRoles = roles ? *roles : std::vector<std::string>{rowRole(row)};
    if (std::find(rowRoles.begin(), rowRoles.end(), "depot") == rowRoles.end()) out.timeWindowsGiven = true;
  }

  if (!errors.empty()) {
    // A new node whose address was not found keeps the id it was given before
    // geocoding unused, so the other rows keep theirs.
    if (notLocated && !match && id.empty()) c.newId();
    for (auto& e : errors) out.errors.push_back(std::move(e));
    return;
  }
  if (locateRow) out.toLocate.emplace_back(number, *address);
  if (notLocated) out.errors.push_back(*notLocated);
  if (!links.empty()) {
    std::vector<std::size_t> targets;
    for (const auto& link : links) targets.push_back(link.second);
    c.rowLinks.emplace_back(index, std::move(targets));
  }
  // The row's values with the ids of the pasted nodes it names, once every row is checked.
  const auto linked = [links, ids = c.addedIds](RowValues values) {
    for (const auto& [key, target] : links)
      if (const auto id = ids->find(target); id != ids->end()) setValue(values, key, Json(id->second));
    return values;
  };
  if (!match) {
    const std::string newId = id.empty() ? c.newId() : trimText(id);
    const std::vector<std::string> fallback = newRoles_(row);
    c.ids.insert(newId);
    c.names[nameKey(name)] = newId;
    (*c.addedIds)[index] = newId;
    ++out.added;
    std::optional<GeoPoint> given;
    if (both) given = GeoPoint{*coordinates[0], *coordinates[1]};
    out.changes.push_back([number, given, newId, name, address, active, roles, fallback, values, linked](
                              Scenario& scenario, const std::optional<Network>&, const LocatedRows& located) {
      std::optional<GeoPoint> position = given;
      if (const auto l = located.find(number); l != located.end()) position = l->second;
      if (!position) return;
      // Added under its new id at once: searching a fresh id that is then
      // replaced would cost a pass over all nodes for every row.
      Node node = scenario.addNode(newId, *position, roles ? *roles : fallback);
      node.set("name", Json(name));
      if (address && !address->empty()) node.setAddress(*address);
      if (active == false) node.setActive(false);
      for (const auto& [key, value] : linked(values))
        if (!value.isNull()) node.set(key, value);
    });
    return;
  }
  ++out.updated;
  const std::string matchedId = match->id();
  std::optional<GeoPoint> given;
  if (both) given = GeoPoint{*coordinates[0], *coordinates[1]};
  out.changes.push_back([number, given, matchedId, name, address, active, roles, values, linked, index = c.updated](
                            Scenario& scenario, const std::optional<Network>&, const LocatedRows& located) {
    if (!*index) {
      index->emplace();
      for (const Node& n : scenario.nodes()) (*index)->try_emplace(n.id(), n);
    }
    const auto found = (*index)->find(matchedId);
    if (found == (*index)->end()) return;
    Node* node = &found->second;
    // What the node holds already is left as stored: an unchanged copy pasted
    // back keeps a node without a name unnamed, its roles in their order and
    // 1.0 a real number, so the saved document stays the same.
    if (node->name() != name) node->set("name", Json(name));
    if (given) node->setPosition(*given);
    if (const auto l = located.find(number); l != located.end()) node->setPosition(l->second);
    if (address) node->setAddress(*address);
    if (roles && !sameRoles(node->roles(), *roles)) node->setRoles(*roles);
    if (active) node->setActive(*active);
    for (const auto& [key, value] : linked(values))
      if (!deepEquals((*node)[key], value)) node->set(key, value);
  });
}

void TableImport::checkEdge(Context& c, const TableRow& row, int number, ImportCheck& out) {
  std::vector<ImportError> errors;
  const auto fail = [&](const char* key, JsonObject args) { errors.push_back({number, key, std::move(args)}); };
  RowLinks links;  // none: an edge table adds no nodes
  const RowValues values = fieldValues(c, row, number, errors, links);
  const std::string fromCell = *c.cell(row, "from"), toCell = *c.cell(row, "to");
  const auto from = c.nodeId(fromCell), to = c.nodeId(toCell);
  if (!from) fail("ui.import.unknownNode", makeObject("value", fromCell));
  if (!to) fail("ui.import.unknownNode", makeObject("value", toCell));
  if (from && to && *from == *to) fail("ui.import.sameNode", makeObject("value", fromCell));
  std::optional<bool> directed;
  if (const auto cell = c.cell(row, "directed"); cell && !cell->empty()) {
    directed = yesNo(*cell);
    if (!directed) fail("ui.import.noYesNo", columnArgs(title("directed"), *cell));
  }
  if (!c.network || !errors.empty()) {
    for (auto& e : errors) out.errors.push_back(std::move(e));
    return;
  }
  // The first edge from -> to, or to -> from when that one is not directed.
  std::optional<std::size_t> existing;
  if (const auto k = c.firstEdge.find({*from, *to}); k != c.firstEdge.end()) existing = k->second;
  if (const auto k = c.firstUndirected.find({*to, *from}); k != c.firstUndirected.end())
    existing = std::min(existing.value_or(k->second), k->second);
  JsonObject pair;
  pair.set("from", fromCell);
  pair.set("to", toCell);
  if (mode == ImportMode::update && !existing) {
    out.errors.push_back({number, "ui.import.noEdge", pair});
    return;
  }
  if (mode == ImportMode::add && existing) {
    out.errors.push_back({number, "ui.import.edgeExists", pair});
    return;
  }
  if (existing)
    ++out.updated;
  else
    ++out.added;
  std::optional<JsonObject> edgeData;
  if (existing) edgeData = c.edges[*existing].data();
  out.changes.push_back([edgeData, a = *from, b = *to, directed, values](
                            Scenario& scenario, const std::optional<Network>& net, const LocatedRows&) {
    if (!net) return;
    std::optional<Edge> edge;
    if (edgeData)
      edge = Edge(*edgeData, scenario.activeVariant());
    else
      edge = Network(*net).addEdge(a, b);
    if (directed) {
      JsonObject own = edge->data();
      if (*directed == net->directed())
        own.remove("directed");
      else
        own.set("directed", *directed);
    }
    for (const auto& [key, value] : values)
      if (!deepEquals((*edge)[key], value)) edge->set(key, value);
  });
}

Task<ImportCheck> TableImport::apply(StopFunction stopped, ProgressFunction progress) {
  ImportCheck result = check();
  if (result.added + result.updated == 0) co_return result;
  std::set<int> missing;
  std::set<int>* m = &missing;
  const std::function<void(const int&, const std::string&)> notFound = [m](const int& row, const std::string&) {
    m->insert(row);
  };
  const LocatedRows located = co_await locate<int>(state, result.toLocate, stopped, notFound, progress);
  // Rows whose address was not found are checked again as such: each is
  // reported, a new node is not added, and a row that names it is refused
  // instead of naming a node that does not exist.
  if (!missing.empty()) {
    unlocated_ = std::move(missing);
    result = check();
    unlocated_.clear();
  }
  state.edit([&](Scenario& scenario) {
    const auto network = state.network();
    for (const auto& change : result.changes) change(scenario, network, located);
    const auto problem = state.problem();
    const ModuleSpec* spec = state.spec();
    if (problem && spec && result.timeWindowsGiven && !isOn(state.parameters(), "useTimeWindows") &&
        std::any_of(spec->parameters.begin(), spec->parameters.end(),
                    [](const FieldSpec& f) { return f.key == "useTimeWindows"; })) {
      problem->parameters().set("useTimeWindows", true);
      result.timeWindowsOn = true;
    }
  });
  std::stable_sort(result.errors.begin(), result.errors.end(),
                   [](const ImportError& a, const ImportError& b) { return a.row < b.row; });
  co_return result;
}

Task<std::optional<GeoPoint>> detail::locateOne(AppState& state, std::string address) {
  try {
    const std::vector<GeoHit> hits = co_await withTimeout(state.geocode(address), state.timings().lookUp);
    if (!hits.empty()) co_return hits.front().position;
  } catch (const TimeoutError&) {
  } catch (const BackendException& e) {
    if (e.httpStatus() != 504) throw;
  }
  co_return std::nullopt;
}

}  // namespace app
