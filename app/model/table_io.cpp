// Table import, part one: the columns of node and edge tables, and the analysis
// of a paste (header, column matching, values, address columns, mode).
#include "app/model/table_io.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <span>

#include "app/modules/modules.h"

namespace app {

namespace {

// A column offered whatever problem is chosen. tableColumns puts these first and gives them a null
// field, which is how later code tells them from the fields of a problem.
struct Fixed {
  const char* key;
  const char* label;
};
// The order counts: it is the order of the columns in `columns`, and columnOf_ takes the earlier
// column when a header word fits two of them.
constexpr Fixed kEdgeColumns[] = {{"from", "ui.sol.from"}, {"to", "ui.sol.to"}, {"directed", "ui.import.directed"}};
constexpr Fixed kNodeColumns[] = {{"name", "ui.col.name"},
                                  {"id", "ui.col.id"},
                                  {"latitude", "ui.export.latitude"},
                                  {"longitude", "ui.export.longitude"},
                                  {"address", "ui.node.address"},
                                  {"roles", "ui.col.roles"},
                                  {"active", "ui.import.active"}};

// Header words that stand for the column `key`. They are compared for equality with the result of
// headerKey, so they have to be written the way normalize leaves them: lower case, and "kapazitat"
// for "Kapazität".
struct Aliases {
  const char* key;
  std::vector<std::string> words;
};
// Built once, on the first call. A word may stand under several keys: "von" belongs to both "from"
// and "timeWindow.from", and an edge table gives it to "from" because its fixed columns come
// first.
const std::vector<Aliases>& aliasTable() {
  static const std::vector<Aliases> table{
      {"name", {"name", "bezeichnung", "knoten", "node", "ort"}},
      {"id", {"id", "nr", "kennung"}},
      {"latitude", {"latitude", "lat", "breite", "breitengrad", "y"}},
      {"longitude", {"longitude", "lon", "lng", "long", "lange", "langengrad", "x"}},
      {"address", {"address", "adresse", "anschrift"}},
      {"roles", {"roles", "role", "rollen", "rolle"}},
      {"active", {"active", "aktiv"}},
      {"from", {"from", "von", "start", "source"}},
      {"to", {"to", "nach", "ziel", "target"}},
      {"directed", {"directed", "gerichtet"}},
      {"maxCap", {"kapazitat", "capacity", "maxcap", "durchsatz", "maxdurchsatz", "hochstdurchsatz"}},
      {"minCap", {"mincap", "mindestdurchsatz"}},
      {"demand", {"bedarf", "demand", "menge", "nachfrage"}},
      {"supply", {"supply", "angebot", "kapazitat"}},
      {"timeWindow", {"zeitfenster", "timewindow"}},
      {"timeWindow.from",
       {"startzeit", "beginn", "start", "von", "ab", "fruhestens", "earliest", "from", "starttime", "begin"}},
      {"timeWindow.to", {"endzeit", "ende", "end", "bis", "spatestens", "latest", "to", "endtime"}},
      {"serviceTime", {"servicezeit", "bedienzeit", "standzeit", "stoppzeit", "servicetime", "service"}},
  };
  return table;
}

// These three sets are looked up with header keys too. They are kept apart because proposeAddress_
// takes a street or a place as enough for an address, while a region word such as "plz" still
// needs the name beside it.
const std::set<std::string> kStreetWords{"strasse", "str",         "street", "hausnummer",
                                         "hausnr",  "housenumber", "number", "anschrift"};
const std::set<std::string> kPlaceWords{"ort", "stadt", "city", "town", "gemeinde", "place", "wohnort", "ortsteil"};
const std::set<std::string> kRegionWords{"plz",     "postleitzahl", "postcode", "postalcode", "zip",
                                         "zipcode", "land",         "country",  "staat",      "bundesland",
                                         "state",   "region",       "kreis",    "landkreis",  "district"};

// A header cell without its parenthesised parts, as a comparison key.
std::string headerKey(const std::string& cell) {
  std::string out;
  // Once an opening parenthesis has no closing one, no later one has: the rest
  // is taken as it is (a cell of many of them is not searched once per each).
  bool closable = true;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '(' && closable) {
      const auto close = cell.find(')', i);
      if (close != std::string::npos) {
        // Continuing from the closing parenthesis lets the loop's own increment step past it, so
        // "Bedarf (t)" keeps just the text before the parenthesis.
        i = close;
        continue;
      }
      closable = false;
    }
    out += cell[i];
  }
  return normalize(out);
}

// Words alike enough to be one: both at least 5 characters, differing only in
// their last three at most.
bool sameWord(const std::string& a, const std::string& b) {
  // Without the lower limit the three free characters would make short words alike: "nr" and "id"
  // share no letter, yet 0 + 3 reaches both lengths.
  if (a.size() < 5 || b.size() < 5) return false;
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  // "kapazitaet" and "kapazitat" share the 8 characters "kapazita"; 8 + 3 covers both lengths, 10
  // and 9, so they count as one word.
  return n + 3 >= a.size() && n + 3 >= b.size();
}

// Tells whether a field gets a column and records its key in `seen`. The key is recorded last, so
// a derived or hidden field does not keep a later visible field of the same key out.
bool usableField(const FieldSpec& f, const JsonObject& parameters, std::set<std::string>& seen) {
  if (f.derived || f.kind == FieldKind::commodities || f.kind == FieldKind::modes) return false;
  if (!f.isVisible(parameters)) return false;
  return seen.insert(f.key).second;
}

}  // namespace

// The fixed columns come first, then the fields the problem shows with its present parameters. The
// `field` pointers lead into the module's own field lists, so the columns must not outlive the
// module.
std::vector<TableColumn> tableColumns(AppState& state, TableKind kind) {
  std::vector<TableColumn> out;
  for (const Fixed& f :
       kind == TableKind::edges ? std::span<const Fixed>(kEdgeColumns) : std::span<const Fixed>(kNodeColumns))
    out.push_back({f.key, f.label, nullptr});
  const ModuleSpec* spec = state.spec();
  if (!spec) return out;
  const JsonObject parameters = state.parameters();
  std::set<std::string> seen;
  if (kind == TableKind::edges) {
    for (const FieldSpec& f : spec->edgeFields)
      if (usableField(f, parameters, seen)) out.push_back({f.key, f.label(), &f});
    return out;
  }
  const auto roles = spec->activeRoles(parameters);
  for (const RoleSpec* role : roles)
    for (const FieldSpec& f : role->fields) {
      if (!usableField(f, parameters, seen)) continue;
      // Counts the active roles that have this field, the present one included. A field of a
      // single role keeps that role's label; one shared by two or more takes the common "field."
      // label, since the column then serves all of them.
      const auto holders = std::count_if(roles.begin(), roles.end(), [&](const RoleSpec* r) {
        return std::any_of(r->fields.begin(), r->fields.end(), [&](const FieldSpec& g) { return g.key == f.key; });
      });
      out.push_back({f.key, holders < 2 ? f.label() : "field." + f.key, &f});
    }
  for (const FieldSpec& f : spec->extraNodeFields)
    if (usableField(f, parameters, seen)) out.push_back({f.key, f.label(), &f});
  return out;
}

// The steps build on each other: the columns must be complete before titles and header words are
// made, the words before the header is recognised, and the mapping before roles, mode and address
// columns are derived from it.
TableImport::TableImport(AppState& s, TableKind k, std::string_view text)
    : state(s), kind(k), rows(parseTable(text)), columns(tableColumns(s, k)) {
  // The user's language writes one and a half with a comma, or not.
  decimalComma_ = state.strings().number(1.5).find(',') != std::string::npos;
  // Walks over a copy because the loop body appends to `columns`, which would invalidate its
  // iterators. The two halves are added once, for the first time window field.
  for (const auto& c : std::vector<TableColumn>(columns))
    if (c.field && c.field->kind == FieldKind::timeWindow) {
      columns.push_back({"timeWindow.from", "ui.import.twFrom", c.field});
      columns.push_back({"timeWindow.to", "ui.import.twTo", c.field});
      break;
    }
  // titles_ and words_ run parallel to `columns`, index by index, so nothing may be inserted into
  // or removed from one of them alone.
  for (const auto& c : columns) titles_.push_back(state.strings().call(c.labelKey));
  for (std::size_t i = 0; i < columns.size(); ++i)
    words_.push_back({{headerKey(titles_[i]), normalize(columns[i].key)},
                      aliasesOf_(columns[i]),
                      columns[i].field ? otherLabels_(columns[i].key) : std::vector<std::string>()});
  mapping.assign(width(), std::nullopt);

  std::vector<std::optional<std::string>> headerKeys;
  if (!rows.empty())
    for (const auto& cell : rows.front()) headerKeys.push_back(columnOf_(cell));
  // One recognised cell could be chance in a row of data, so a table of two or more columns needs
  // two of them. A single column needs one, and a "name" cell is enough at any width.
  const auto known = std::count_if(headerKeys.begin(), headerKeys.end(), [](const auto& k) { return k.has_value(); });
  const bool named = std::any_of(headerKeys.begin(), headerKeys.end(), [](const auto& k) { return k == "name"; });
  hasHeader = (!rows.empty() && known >= (width() < 2 ? 1 : 2)) || named;
  if (hasHeader) {
    // An import column goes to the first cell that names it. In "Name;Bedarf;Menge" both later
    // cells mean demand, so the mapping becomes name, demand, none.
    std::set<std::string> taken;
    for (std::size_t j = 0; j < headerKeys.size(); ++j)
      if (headerKeys[j] && taken.insert(*headerKeys[j]).second) mapping[j] = headerKeys[j];
  } else {
    guessByValues_();
  }

  // The last role of the problem is the default, or "customer" where it has none. Detection by
  // values takes precedence, and it reads the mapping, which therefore has to be set by now.
  const auto roles = state.problemRoles();
  role = roles.empty() ? "customer" : roles.back();
  if (canDetectRoles()) role = "@auto";
  // Edge tables keep the mode "add" and get no address columns.
  if (kind == TableKind::edges) return;

  if (const auto nameColumn = indexOf("name")) {
    std::set<std::string> knownNames;
    for (const Node& n : state.scenario().nodes()) knownNames.insert(nameKey(n.name()));
    const auto dataRows = data();
    // Updating is proposed just when each data row names a known node; one new name keeps "add".
    // The test for emptiness is needed because all_of is true for no rows. Rows are indexed by a
    // column of the first row, so they must be as wide as it.
    if (!dataRows.empty() && std::all_of(dataRows.begin(), dataRows.end(), [&](const TableRow& r) {
          return knownNames.count(nameKey(r[*nameColumn])) > 0;
        }))
      mode = ImportMode::update;
  }
  proposeAddress_();
}

std::string nameKey(std::string_view name) {
  std::string key = normalize(name);
  if (!key.empty()) return key;
  const std::string text = trimText(name);
  return text.empty() ? text : "=" + text;  // "=" is never part of a comparison key
}

std::vector<TableRow> TableImport::data() const {
  // The limit matters when hasHeader is set while there are no rows: the first data row would then
  // be 1, past the end. The rows are copied.
  return {rows.begin() + static_cast<std::ptrdiff_t>(std::min(firstDataRow(), rows.size())), rows.end()};
}

// Gives the leftmost column if the mapping holds a key twice, which can happen because callers may
// write to it directly.
std::optional<std::size_t> TableImport::indexOf(const std::string& key) const {
  for (std::size_t j = 0; j < mapping.size(); ++j)
    if (mapping[j] == key) return j;
  return std::nullopt;
}

std::string TableImport::title(const std::string& key) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].key == key) return titles_[i];
  return key;
}

// Falls back to a numbered name, counted from 1, when there is no header, the header cell is empty
// or the index lies outside the table.
std::string TableImport::columnName(std::size_t index) const {
  if (hasHeader && !rows.empty() && index < width() && !rows.front()[index].empty()) return rows.front()[index];
  JsonObject args;
  args.set("n", static_cast<std::int64_t>(index + 1));
  return state.strings().call("ui.import.column", args);
}

std::vector<std::string> TableImport::aliasesOf_(const TableColumn& column) const {
  for (const auto& a : aliasTable()) {
    if (column.key != a.key) continue;
    std::vector<std::string> words = a.words;
    // "kapazitat" is listed for both maxCap and supply. Where the problem has a maxCap column the
    // word belongs to that one alone, otherwise to supply.
    const bool hasMaxCap = std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c.key == "maxCap"; });
    if (column.key == "supply" && hasMaxCap) std::erase(words, "kapazitat");
    return words;
  }
  return {};
}

// Collects what the same field key is called in all modules, so that a table headed for another
// problem kind is still recognised. Repeated words do no harm, as the list is merely searched.
std::vector<std::string> TableImport::otherLabels_(const std::string& key) const {
  std::vector<std::string> out;
  const auto add = [&](const FieldSpec& f) {
    if (f.key == key) out.push_back(headerKey(state.strings().call(f.label())));
  };
  for (const ModuleSpec* m : modules()) {
    for (const RoleSpec& r : m->roles)
      for (const FieldSpec& f : r.fields) add(f);
    for (const FieldSpec& f : m->extraNodeFields) add(f);
    for (const FieldSpec& f : m->edgeFields) add(f);
  }
  return out;
}

// Tries all columns with one kind of word before going on to the next weaker kind: own title and
// key, aliases, titles of other problem kinds, then near matches. An exact match on a late column
// thus wins over a near match on an early one.
std::optional<std::string> TableImport::columnOf_(const std::string& cell) const {
  const std::string h = headerKey(cell);
  if (h.empty()) return std::nullopt;
  const auto has = [&h](const std::vector<std::string>& words) {
    return std::find(words.begin(), words.end(), h) != words.end();
  };
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (has(words_[i].own)) return columns[i].key;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (has(words_[i].aliases)) return columns[i].key;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (has(words_[i].otherLabels)) return columns[i].key;
  // Near matches are tried against titles, keys and aliases, but not against the titles of other
  // problem kinds.
  const auto alike = [&h](const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return sameWord(h, w); });
  };
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (alike(words_[i].own) || alike(words_[i].aliases)) return columns[i].key;
  return std::nullopt;
}

std::optional<Json> TableImport::num_(const std::string& cell) const { return parseNumber(cell, decimalComma_); }

void TableImport::guessByValues_() {
  // Edges are read by position: the first two columns are the ends, and further ones stay
  // unmapped. A single column gives no edge, so nothing is mapped.
  if (kind == TableKind::edges) {
    if (width() >= 2) {
      mapping[0] = "from";
      mapping[1] = "to";
    }
    return;
  }
  // Looks at every row, the first included, because guessing happens when no header was found. One
  // empty or unreadable cell rules a column out as a coordinate.
  const auto every = [&](std::size_t j, const std::function<bool(const std::string&)>& test) {
    return std::all_of(rows.begin(), rows.end(), [&](const TableRow& r) { return test(r[j]); });
  };
  // Nothing is mapped yet; what is found is kept here rather than searched for
  // in the mapping at every column (a pasted line can have many thousands).
  bool latitude = false, longitude = false, name = false;
  for (std::size_t j = 0; j < width(); ++j) {
    if (!latitude) {
      if (every(j, [&](const std::string& cell) {
            const auto v = num_(cell);
            // Asks for a fractional number, so whole numbers such as 52 are not mistaken for a
            // latitude; they could be any count. Longitude is looked for only to the right of a
            // latitude, and there a whole number will do.
            return v && v->isReal() && std::fabs(v->asNumber()) <= 90;
          })) {
        mapping[j] = "latitude";
        latitude = true;
        continue;
      }
    } else if (!longitude) {
      if (every(j, [&](const std::string& cell) {
            const auto v = num_(cell);
            return v && std::fabs(v->asNumber()) <= 180;
          })) {
        mapping[j] = "longitude";
        longitude = true;
        continue;
      }
    }
    if (!name && every(j, [](const std::string& cell) { return !cell.empty() && !parseNumber(cell).has_value(); })) {
      mapping[j] = "name";
      name = true;
    }
  }
}

void TableImport::proposeAddress_() {
  // A table that already has a coordinate or address column needs no address put together from
  // parts.
  if (indexOf("latitude") || indexOf("longitude") || indexOf("address")) return;
  std::vector<std::size_t> proposed;
  bool streetOrPlace = false;
  for (std::size_t j = 0; j < width(); ++j) {
    if (mapping[j]) continue;
    // With a header, its words decide which unmapped columns belong to the address. Without one,
    // each unmapped column that has some text is proposed.
    if (hasHeader) {
      const std::string h = headerKey(rows.front()[j]);
      const bool street = kStreetWords.count(h) > 0, place = kPlaceWords.count(h) > 0;
      if (street || place || kRegionWords.count(h) > 0) proposed.push_back(j);
      streetOrPlace = streetOrPlace || street || place;
    } else if (std::any_of(rows.begin(), rows.end(), [&](const TableRow& r) { return !r[j].empty(); })) {
      proposed.push_back(j);
    }
  }
  if (const auto name = indexOf("name")) {
    // The name joins when the other columns name neither street nor place, as in "Name;PLZ", or
    // when it is itself headed as a place: in "Ort;Strasse" the first column is both name and
    // town.
    const bool namedPlace = hasHeader && kPlaceWords.count(headerKey(rows.front()[*name])) > 0;
    if (!streetOrPlace || namedPlace) proposed.push_back(*name);
  }
  // The name was appended last but may stand further left, and composedAddress joins the parts in
  // exactly this order.
  std::sort(proposed.begin(), proposed.end());
  addressColumns = proposed;
}

// Joins the chosen cells with commas and skips blank ones, so "Hauptstr. 1", "14467" and an empty
// town give "Hauptstr. 1, 14467". Columns beyond the row's end are passed over.
std::string TableImport::composedAddress(const TableRow& row) const {
  std::string out;
  for (std::size_t j : addressColumns) {
    if (j >= row.size()) continue;
    const std::string part = collapseSpace(row[j]);
    if (part.empty()) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

// Pairs each active role with the table column mapped to its main field. Roles without a main
// field, or whose main field is a time window, cannot be told by it and are left out.
std::vector<TableImport::RoleColumn> TableImport::roleColumns_() const {
  // A stored answer holds as long as the mapping stays as it is. Without one the columns are
  // worked out from the present mapping, so a change made by the dialog counts at once.
  if (roleColumnsOfCheck_) return *roleColumnsOfCheck_;
  std::vector<RoleColumn> out;
  const ModuleSpec* spec = state.spec();
  if (!spec) return out;
  const JsonObject parameters = state.parameters();
  for (const RoleSpec* r : spec->activeRoles(parameters)) {
    const FieldSpec* main = r->mainField();
    if (!main || main->kind == FieldKind::timeWindow) continue;
    if (const auto j = indexOf(main->key)) out.push_back({spec->nodeRole(*r, parameters), *j});
  }
  return out;
}

bool TableImport::canDetectRoles() const { return kind == TableKind::nodes && !roleColumns_().empty(); }

}  // namespace app
