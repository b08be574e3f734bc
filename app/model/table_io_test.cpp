/*
 * Exercises the import, the copy and the geocoding of tables on small scenarios, with a backend
 * whose geocoding answers are laid down by address. Each test opens a state through the fixture,
 * builds a TableImport from pasted text and compares mapping, errors, counts and the resulting
 * nodes as plain text. The fixture's places, failures and silent addresses are copied into a
 * backend when it is made, so a test fills them before it opens a state. The later tests copy
 * tables out and paste them back, expecting an unchanged scenario.
 */
#include "app/model/table_io.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/base/json_text.h"

namespace app {
namespace {

using testing::await;

// A backend that answers geocoding per address: a position, no hit, or a
// failure with an HTTP-like status. It records what it was asked.
class GeoBackend : public Backend {
 public:
  // An answer without hits that comes after the look-up limit of the tests.
  static Task<std::vector<GeoHit>> late() {
    // Twice the 200 ms that the fixture sets as the look-up limit, so the caller has given up
    // before this answer comes.
    co_await delay(std::chrono::milliseconds(400));
    co_return std::vector<GeoHit>();
  }

  // An address found in none of the three containers is answered with an empty list, which is the
  // plain case of no hit.
  std::map<std::string, GeoPoint> places;
  std::map<std::string, int> failures;  // address -> status
  std::set<std::string> silent;         // addresses never answered
  // In order of arrival, so a test can check both which addresses were asked and how often.
  std::vector<std::string> asked;

  Task<void> start() override { return ready(); }
  Task<void> close() override { return ready(); }
  Task<ProblemAnswer> solveScenario(JsonObject, std::string, StatusFunction) override {
    return Completer<ProblemAnswer>().task();
  }
  Task<void> cancel(std::string) override { return ready(); }
  Task<std::vector<GeoPoint>> route(std::vector<GeoPoint> points, std::string) override { return app::ready(points); }
  Task<std::pair<JsonObject, std::string>> convert(std::string, std::string) override {
    return failed<std::pair<JsonObject, std::string>>(std::make_exception_ptr(BackendException(500, "x")));
  }
  Task<JsonObject> coveringRadius(JsonObject, std::string) override { return app::ready(JsonObject()); }
  Task<std::optional<GeoHit>> reverse(GeoPoint) override { return app::ready(std::optional<GeoHit>()); }
  Task<std::vector<GeoHit>> geocode(std::string text, std::optional<GeoPoint>) override {
    // Recorded before the outcome is chosen, so failed and late requests are counted as well.
    asked.push_back(text);
    // A silent address wins over a failure, and a failure over a position, if one address is
    // entered in several of them.
    if (silent.count(text)) return late();
    if (const auto f = failures.find(text); f != failures.end())
      return failed<std::vector<GeoHit>>(std::make_exception_ptr(BackendException(f->second, "refused")));
    std::vector<GeoHit> hits;
    if (const auto p = places.find(text); p != places.end()) hits.push_back(GeoHit{p->second, JsonObject()});
    return app::ready(hits);
  }
};

// The ids matter for the expectations: N1 and N3 are taken, so added nodes receive N2, N4, N5 and
// so on. Road is undirected with one edge from B to N1, Rail is directed and empty, and the
// problem Plan names no network. Brandenburg has the id "B" and the only address.
const char* kDoc = R"({"format": "carvanta", "version": 1, "id": "t", "units": {"distance": "km", "time": "min"},
"nodes": [
  {"id": "N1", "name": "Berlin", "coordinates": [52.52, 13.405], "roles": ["supplier"], "supply": 40},
  {"id": "N3", "name": "Potsdam", "coordinates": [52.39, 13.06], "roles": ["customer"], "demand": 5},
  {"id": "B", "name": "Brandenburg", "coordinates": [52.41, 12.55], "roles": ["customer"], "address": "Brandenburg an der Havel"}
],
"networks": {"Road": {"directed": false, "edges": [{"from": "B", "to": "N1"}]},
             "Rail": {"directed": true, "edges": []}},
"vehicles": [{"id": "V1", "capacity": 10, "depot": "N1"}],
"problems": [
  {"name": "Flow", "type": "mincostflow", "network": "Road", "parameters": {}},
  {"name": "Rail flow", "type": "mincostflow", "network": "Rail", "parameters": {}},
  {"name": "Plan", "type": "tpp", "parameters": {}},
  {"name": "Tours", "type": "vrp", "parameters": {}},
  {"name": "Round", "type": "tsp", "parameters": {}}
]})";

// Holds the states and backends of one test. The protected members serve as its input (places,
// failures, silent) and as its record (geo, progress).
class Tables : public ::testing::Test {
 protected:
  // dir_ is declared before prefs_, so the directory exists when the settings file is named and is
  // removed after the settings are gone.
  Tables() : prefs_(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat) {}
  // Makes a fresh state in the given language and opens the document in it. An empty problem name
  // leaves the choice the state made on opening. The returned reference stays valid when open is
  // called again, because the earlier state is kept.
  AppState& open(const std::string& language, const std::string& problem, const std::string& doc = kDoc) {
    Timings t;
    // Short enough for the silent address to run into the limit without slowing the tests much.
    t.lookUp = std::chrono::milliseconds(200);
    // Earlier states stay alive: a test may still hold one.
    if (state_) earlier_.push_back(std::move(state_));
    state_ = std::make_unique<AppState>(Strings::load(resourceAssets(), language), prefs_, secrets_, t);
    // The factory is set before the scenario is opened, so that no other backend comes into use.
    // It copies the three containers as they are when it runs; changing them later does not reach
    // a backend already made.
    state_->setBackendFactory([this](const BackendSettings&, const Timings&) {
      // deleteLater leaves the destruction to the event loop, so the backend is not destroyed in
      // the middle of the call that drops its last reference.
      BackendPtr b(new GeoBackend, [](Backend* x) { x->deleteLater(); });
      geo = std::static_pointer_cast<GeoBackend>(b);
      geo->places = places;
      geo->failures = failures;
      geo->silent = silent;
      return b;
    });
    state_->openScenario(Scenario::parse(doc));
    if (!problem.empty()) state_->problemName = problem;
    return *state_;
  }
  // The node as one line of JSON, or "none" for an unknown id. It reads the state opened last
  // unless another one is passed, which a test needs once it has opened a second state.
  std::string node(const std::string& id, AppState* in = nullptr) {
    const auto n = (in ? in : state_.get())->scenario().node(id);
    return n ? writeJsonLine(Json(n->data())) : "none";
  }
  // One line per error: row number, message key and, where there are any, the arguments. An empty
  // string therefore means that nothing was reported.
  static std::string errors(const ImportCheck& c) {
    std::string out;
    for (const auto& e : c.errors)
      out += std::to_string(e.row) + " " + e.key + (e.args.empty() ? "" : " " + plainText(e.args)) + "\n";
    return out;
  }
  // The mapping as one comma-separated string, with "-" for a table column that stands for no
  // import column.
  static std::string keys(const TableImport& t) {
    std::string out;
    for (const auto& m : t.mapping) out += (out.empty() ? "" : ",") + m.value_or("-");
    return out;
  }
  // Runs apply to its end and returns its result; unless told otherwise it does not stop early.
  // The progress calls are added to the fixture's list, which is not emptied between two runs of
  // one test.
  ImportCheck applied(
      TableImport& t, StopFunction stopped = [] { return false; }) {
    return await(t.apply(stopped, [this](int done, int total) { progress.emplace_back(done, total); }));
  }

  QTemporaryDir dir_;
  QSettings prefs_;
  MemorySecretStore secrets_;
  std::vector<std::unique_ptr<AppState>> earlier_;
  std::unique_ptr<AppState> state_;
  std::map<std::string, GeoPoint> places;
  std::map<std::string, int> failures;
  std::set<std::string> silent;
  // The backend made last, for looking at what it was asked.
  std::shared_ptr<GeoBackend> geo;
  std::vector<std::pair<int, int>> progress;
};

// The cases without a header show the guess by values: "52,52" becomes a latitude in German, while
// the whole numbers 52 and 13 leave both columns open. Servicezeit stays unmapped for Plan, yet
// its header counts, because the cell "Name" alone is enough.
TEST_F(Tables, ColumnsFromHeadersAndValues) {
  struct Case {
    const char* language;
    const char* problem;
    const char* text;
    bool header;
    const char* mapping;
  } cases[] = {
      {"de", "Plan", "Name;Breite;Länge;Bedarf (t)\nX;52,1;13,1;4", true, "name,latitude,longitude,demand"},
      {"en", "Plan", "Name,Latitude,Longitude,Demand\nX,52.1,13.1,4", true, "name,latitude,longitude,demand"},
      {"en", "Plan", "NAME\tlat.\tLng\tSupply (t)\tIgnored\nX\t1\t2\t3\t4", true, "name,latitude,longitude,supply,-"},
      {"de", "Plan", "Name\nX", true, "name"},
      {"de", "Plan", "Berlin;52,52", false, "name,latitude"},
      {"de", "Plan", "Berlin;52,52;13,40\nPotsdam;52,39;13,06", false, "name,latitude,longitude"},
      {"de", "Plan", "Berlin;52;13\nPotsdam;52;13", false, "name,-,-"},
      {"de", "Plan", "Name;Bedarf;Menge\nX;1;2", true, "name,demand,-"},
      // An opening parenthesis without a closing one removes nothing.
      {"de", "Plan", "Name;(Bedarf (t\nX;1", true, "name,demand"},
      // Kapazität names the node capacity where there is one, not the supply.
      {"de", "Flow", "Name;Kapazität;Angebot\nX;1;2", true, "name,maxCap,supply"},
      {"de", "Plan", "Name;Kapazität\nX;1", true, "name,supply"},
      // A label of another problem kind, and a fuzzy prefix.
      {"de", "Plan", "Name;Servicezeit\nX;1", true, "name,-"},
      {"de", "Flow", "Name;Fehlmengenkosten;Kapazitaet\nX;1;2", true, "name,shortageCost,maxCap"},
      {"de", "Tours", "Name;Zeitfenster;Startzeit;Endzeit\nX;1;2;3", true,
       "name,timeWindow,timeWindow.from,timeWindow.to"},
      {"de", "Plan", "", false, ""},
      {"de", "Plan", "\n\n", false, ""},
  };
  for (const auto& c : cases) {
    // Each case opens a state of its own, since the column titles and the decimal comma depend on
    // the language and the columns on the problem.
    TableImport t(open(c.language, c.problem), TableKind::nodes, c.text);
    EXPECT_EQ(t.hasHeader, c.header) << c.text;
    EXPECT_EQ(keys(t), c.mapping) << c.text;
  }
  // Without a header the first two columns are taken as the ends of an edge; the 5 in the third is
  // not interpreted.
  TableImport edges(open("de", "Flow"), TableKind::edges, "Berlin;Potsdam;5");
  EXPECT_EQ(keys(edges), "from,to,-");
  // One column cannot hold both ends, so nothing is mapped, and the column is shown under its
  // number counted from 1.
  TableImport one(open("de", "Flow"), TableKind::edges, "Berlin");
  EXPECT_EQ(keys(one), "-");
  EXPECT_EQ(one.columnName(0), "Spalte 1");
}

// Follows what the constructor derives from the mapping: the proposed address columns, the default
// role and the mode.
TEST_F(Tables, AddressColumnsRolesAndMode) {
  AppState& state = open("de", "Plan");
  // Street, postcode and town are proposed without the name, as a street or town is present. The
  // double blank in the street shrinks to one, and the empty town leaves no trailing comma.
  TableImport full(state, TableKind::nodes, "Name;Strasse;PLZ;Ort\nA;Hauptstr.  1;14467;\n");
  EXPECT_EQ(keys(full), "name,-,-,-");
  EXPECT_EQ(full.addressColumns, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(full.composedAddress(full.rows[1]), "Hauptstr. 1, 14467");
  // No-break and narrow blanks from a spreadsheet count as white space too; a
  // cell of nothing else is left out.
  EXPECT_EQ(full.composedAddress({"A", "Hauptstr.\u00A0\u00A01", "\u202F14467\u00A0", "\u00A0"}), "Hauptstr. 1, 14467");
  // A postcode alone is no address, so the name column is proposed as well.
  TableImport postcode(state, TableKind::nodes, "Name;PLZ\nA;14467");
  EXPECT_EQ(postcode.addressColumns, (std::vector<std::size_t>{0, 1}));
  // "Ort" is an alias of the name and a place word at once, so column 0 is the node's name and
  // still part of its address.
  TableImport place(state, TableKind::nodes, "Ort;Strasse\nPotsdam;Am Markt 1");
  EXPECT_EQ(keys(place), "name,-");
  EXPECT_EQ(place.addressColumns, (std::vector<std::size_t>{0, 1}));
  // With coordinates in the table no address is proposed, even though a postcode column is there.
  TableImport located(state, TableKind::nodes, "Name;Breite;Länge;PLZ\nA;1,5;2,5;1");
  EXPECT_TRUE(located.addressColumns.empty());

  // The supply and demand columns make roles detectable.
  TableImport roles(state, TableKind::nodes, "Name;Angebot;Bedarf\nA;;1");
  EXPECT_EQ(roles.role, "@auto");
  // No column holds a supply or demand, so the role falls back to the last one of the problem.
  TableImport plain(state, TableKind::nodes, "Name;Breite;Länge\nA;1,5;2,5");
  EXPECT_EQ(plain.role, "customer");

  TableImport add(state, TableKind::nodes, "Name\nNeu");
  EXPECT_EQ(add.mode, ImportMode::add);
  // Names are compared by their key, so different case and a trailing full stop still meet known
  // nodes. As all three rows do, the mode becomes update; the single new name above keeps add.
  TableImport update(state, TableKind::nodes, "Name\nberlin\nPOTSDAM.\nBrandenburg");
  EXPECT_EQ(update.mode, ImportMode::update);
}

// Row numbers count the header line, so the first data row is reported as 2. A row with an error
// is left out of the counts while the others still go through, which is why a case can expect both
// errors and additions.
TEST_F(Tables, NodeRowChecks) {
  // Cells of any length: refused like other unreadable cells.
  const std::string hours(400, '1'), digits(100000, '1'), blanks(100000, ' ');
  struct Case {
    const char* problem;
    std::string text;
    std::string errors;
    // The counts expected of the check, followed by the mode, which is add unless a case says
    // otherwise.
    int added, updated;
    ImportMode mode = ImportMode::add;
  } cases[] = {
      {"Plan", "Name;Breite;Länge\nA;95;13\nB;52,1;\nC;52,1;13,2",
       R"(2 ui.import.noCoordinate {column: Breite, value: 95}
3 ui.import.noPosition {name: B}
)",
       1, 0},
      {"Plan", "Name;ID;Breite;Länge\n;X;1,5;2,5\nD;N1;1,5;2,5", R"(2 ui.import.noName
3 ui.import.idExists {id: N1}
)",
       0, 0},
      {"Plan", "Name;Rollen;Breite;Länge\nA;Kunde/Lieferant;1,5;2,5\nB;Kunde, foo;1,5;2,5",
       "3 ui.import.noRole {value: foo}\n", 1, 0},
      {"Plan", "Name;Aktiv;Breite;Länge\nA;Ja;1,5;2,5\nB;nein;1,5;2,5\nC;vielleicht;1,5;2,5",
       "4 ui.import.noYesNo {column: Aktiv, value: vielleicht}\n", 2, 0},
      {"Tours",
       "Name;Zeitfenster;Breite;Länge\nA;8:00-12:00;1,5;2,5\nB;12:00 - 8:00;1,5;2,5\nC;8:00;1,5;2,5\nD;8 bis 9;1,5;2,5",
       "3 ui.import.noTimeWindow {column: Zeitfenster, value: 12:00 - 8:00}\n", 3, 0},
      {"Tours", "Name;Startzeit;Endzeit;Breite;Länge\nA;8 Uhr;;1,5;2,5\nB;9:00;8:00;1,5;2,5\nC;x;;1,5;2,5",
       R"(3 ui.import.noTimeWindow {column: Zeitfenster, value: 9:00–8:00}
4 ui.import.noTime {column: Zeitfenster von, value: x}
)",
       1, 0},
      // Times past midnight with their count of further days, in one cell or two.
      {"Tours", "Name;Zeitfenster;Breite;Länge\nA;22:00–02:00 (+1);1,5;2,5\nB;01:00 (+2) - 23:00 (+1);1,5;2,5",
       "3 ui.import.noTimeWindow {column: Zeitfenster, value: 01:00 (+2) - 23:00 (+1)}\n", 1, 0},
      {"Tours",
       "Name;Startzeit;Endzeit;Breite;Länge\nA;22:00;02:00 (+1);1,5;2,5\nB;02:00 (+1);22:00;1,5;2,5\n"
       "C;8:00 (+x);;1,5;2,5\nD;(+1);;1,5;2,5",
       R"(3 ui.import.noTimeWindow {column: Zeitfenster, value: 02:00 (+1)–22:00}
4 ui.import.noTime {column: Zeitfenster von, value: 8:00 (+x)}
5 ui.import.noTime {column: Zeitfenster von, value: (+1)}
)",
       1, 0},
      {"Flow", "Name;Höchster Durchsatz;Bedarf;Rollen;Breite;Länge\nA;0;1;Kunde;1,5;2,5\nB;unbegrenzt;x;Kunde;1,5;2,5",
       "3 ui.import.noNumber {column: Bedarf, value: x}\n", 1, 0},
      {"Plan", "Name\nBerlin\nWien\nPotsdam", "3 ui.import.notFound {name: Wien}\n", 0, 2, ImportMode::update},
      {"Plan", "Name;Adresse\nNeu;Hauptstr. 1\nLeer;", "3 ui.import.noPosition {name: Leer}\n", 1, 0},
      {"Tours",
       "Name;Servicezeit;Breite;Länge\nA;" + hours + ":00;1,5;2,5\nB;" + digits + ":00;1,5;2,5\nC;0:30;1,5;2,5",
       "2 ui.import.noDuration {column: Servicezeit, value: " + hours +
           ":00}\n3 ui.import.noDuration {column: Servicezeit, value: " + digits + ":00}\n",
       1, 0},
      {"Tours",
       "Name;Zeitfenster;Breite;Länge\nA;8:00" + blanks + "bis" + blanks + "12:00;1,5;2,5\nB;8" + blanks +
           "- x;1,5;2,5",
       "3 ui.import.noTimeWindow {column: Zeitfenster, value: 8" + blanks + "- x}\n", 1, 0},
  };
  for (const auto& c : cases) {
    TableImport t(open("de", c.problem), TableKind::nodes, c.text);
    // Replaces the mode that the constructor proposed. The update case contains the unknown name
    // Wien, which would have left it at add and hidden the error for a node not found.
    t.mode = c.mode;
    const auto check = t.check();
    // Some texts are longer than 100000 characters, so a failure shows just their beginning.
    EXPECT_EQ(errors(check), c.errors) << c.text.substr(0, 100);
    EXPECT_EQ(check.added, c.added) << c.text.substr(0, 100);
    EXPECT_EQ(check.updated, c.updated) << c.text.substr(0, 100);
  }
}

// Ids are given in row order and pass over N3, which is taken: A becomes N2, B becomes N4 and C
// becomes N5. Cells left empty add no field, so C ends up without time window and demand.
TEST_F(Tables, AddedNodesTakeFreeIdsAndTheirValues) {
  AppState& state = open("de", "Tours");
  TableImport t(state, TableKind::nodes,
                "Name;Breite;Länge;Zeitfenster;Bedarf\nA;52,5;13,4;8:00-12:00;3\nB;52,6;13,5;8:00;\nC;1;2;;");
  const auto check = applied(t);
  EXPECT_EQ(errors(check), "");
  EXPECT_EQ(check.added, 3);
  // The document counts in minutes, so 8:00-12:00 is stored as 480 and 720. A single time such as
  // 8:00 in the next node gives the start and leaves the end open as null.
  EXPECT_EQ(
      node("N2"),
      R"({"id":"N2","name":"A","coordinates":[52.5,13.4],"roles":["customer"],"timeWindow":[480,720],"demand":3})");
  EXPECT_EQ(node("N4"),
            R"({"id":"N4","name":"B","coordinates":[52.6,13.5],"roles":["customer"],"timeWindow":[480,null]})");
  EXPECT_EQ(node("N5"), R"({"id":"N5","name":"C","coordinates":[1.0,2.0],"roles":["customer"]})");
  // Time windows of customers switch them on for the problem.
  EXPECT_TRUE(check.timeWindowsGiven);
  EXPECT_TRUE(check.timeWindowsOn);
  // The parameters were empty in the document; the import itself has written this one.
  EXPECT_EQ(writeJsonLine(Json(state.problem()->parameters())), R"({"useTimeWindows":true})");
  EXPECT_TRUE(state.unsaved);

  // The same rows again, now updating by name: positions replaced, an empty cell clears.
  TableImport again(state, TableKind::nodes, "Name;Breite;Länge;Bedarf\na;50;10;\nB;51;11;7");
  EXPECT_EQ(again.mode, ImportMode::update);
  const auto second = applied(again);
  EXPECT_EQ(second.updated, 2);
  // The parameter is on since the first import, and this table gives no time windows.
  EXPECT_FALSE(second.timeWindowsOn);
  EXPECT_EQ(node("N2"),
            R"({"id":"N2","name":"a","coordinates":[50.0,10.0],"roles":["customer"],"timeWindow":[480,720]})");
  EXPECT_EQ(
      node("N4"),
      R"({"id":"N4","name":"B","coordinates":[51.0,11.0],"roles":["customer"],"timeWindow":[480,null],"demand":7})");
}

// A capacity of 0 stores no field, while "unbegrenzt" and the infinity sign both store "M". The
// ids follow the rows: A is N2, B is N4, C is N5 and D is N6.
TEST_F(Tables, UnlimitedAndZeroCapacities) {
  AppState& state = open("de", "Flow");
  TableImport t(state, TableKind::nodes,
                "Name;Kapazität;Rollen;Breite;Länge\nA;0;Transitknoten;1;2\nB;unbegrenzt;Transitknoten;1;2\nC;∞;"
                "Transitknoten;1;2\nD;unbegrenzt;Kunde;1;2");
  const auto check = applied(t);
  EXPECT_EQ(errors(check), "");
  EXPECT_FALSE(state.scenario().node("N2")->data().contains("maxCap"));
  EXPECT_EQ(writeJsonLine((*state.scenario().node("N4"))["maxCap"]), R"("M")");
  EXPECT_EQ(writeJsonLine((*state.scenario().node("N5"))["maxCap"]), R"("M")");
  EXPECT_FALSE(state.scenario().node("N6")->data().contains("maxCap")) << "customers have no node capacity";
}

// With the role "@auto" the filled supply or demand column decides the role of a row, and a 0
// counts as not filled.
TEST_F(Tables, AutomaticRoles) {
  AppState& state = open("de", "Plan");
  TableImport t(state, TableKind::nodes, "Name;Angebot;Bedarf;Breite;Länge\nA;0;5;1;2\nB;;;1;2\nC;7;;1;2");
  ASSERT_EQ(t.role, "@auto");
  // rows still contains the header line, so index 1 is the first data row. Its supply is 0 and its
  // demand 5, which makes it a customer.
  EXPECT_EQ(t.rowRole(t.rows[1]), "customer");
  EXPECT_EQ(t.rowRole(t.rows[2]), "customer");  // no transit in a transportation problem: the last role
  EXPECT_EQ(t.rowRole(t.rows[3]), "supplier");
  // The same empty cells give a different role here, because a flow problem has transit nodes.
  TableImport flow(open("de", "Flow"), TableKind::nodes, "Name;Angebot;Bedarf\nA;;");
  EXPECT_EQ(flow.rowRole(flow.rows[1]), "transit");
  // Updating by the values: a supplier that now has a demand becomes a customer.
  TableImport update(state, TableKind::nodes, "Name;Angebot;Bedarf\nBerlin;0;3");
  ASSERT_EQ(update.mode, ImportMode::update);
  applied(update);
  // The state has to be passed, as node() would otherwise read the flow state. The supply of 0 is
  // stored as given and does not keep Berlin a supplier.
  EXPECT_EQ(node("N1", &state),
            R"({"id":"N1","name":"Berlin","coordinates":[52.52,13.405],"roles":["customer"],"supply":0,"demand":3})");
}

// Road is undirected, so Berlin to Brandenburg counts as the stored edge from B to N1. Rows name
// nodes by name or by id: "B" in the last row is the id of Brandenburg, and that row is refused
// for its direction value alone.
TEST_F(Tables, EdgeRows) {
  AppState& state = open("de", "Flow");
  TableImport t(
      state, TableKind::edges,
      "Von;Nach;Einbahn\nBerlin;Brandenburg;\nBerlin;Potsdam;ja\nX;Potsdam;\nBerlin;berlin;\nPotsdam;B;vielleicht");
  const auto check = applied(t);
  EXPECT_EQ(errors(check), R"(2 ui.import.edgeExists {from: Berlin, to: Brandenburg}
4 ui.import.unknownNode {value: X}
5 ui.import.sameNode {value: Berlin}
6 ui.import.noYesNo {column: Einbahn, value: vielleicht}
)");
  // Of the five rows only Berlin to Potsdam goes in, and its "ja" is stored on the edge itself.
  EXPECT_EQ(check.added, 1);
  EXPECT_EQ(writeJsonLine(state.scenario().data().get("networks").asObject().get("Road")),
            R"({"directed":false,"edges":[{"from":"B","to":"N1"},{"from":"N1","to":"N3","directed":true}]})");

  // The new edge N1 -> N3 is directed of its own, so its reverse is no edge even
  // in this undirected network.
  TableImport own(state, TableKind::edges, "Von;Nach\nN3;N1\nN1;N3");
  own.mode = ImportMode::update;
  const auto ownCheck = own.check();
  EXPECT_EQ(errors(ownCheck), "2 ui.import.noEdge {from: N3, to: N1}\n");
  EXPECT_EQ(ownCheck.updated, 1);

  // In a directed network the reverse of B -> N1 is a new edge.
  TableImport rail(open("de", "Rail flow"), TableKind::edges, "Von;Nach\nN1;B\nN1;B");
  EXPECT_EQ(rail.check().added, 2);
  // Here the reverse is found, since the stored edge has no direction of its own and Road is
  // undirected.
  TableImport reverse(open("de", "Flow"), TableKind::edges, "Von;Nach;Einbahn\nBerlin;B;nein");
  reverse.mode = ImportMode::update;
  EXPECT_EQ(applied(reverse).updated, 1);
  TableImport missing(*state_, TableKind::edges, "Von;Nach\nBerlin;Potsdam");
  missing.mode = ImportMode::update;
  EXPECT_EQ(errors(missing.check()), "2 ui.import.noEdge {from: Berlin, to: Potsdam}\n");

  // Without a network: nothing to do, nothing to report.
  const int edits = open("de", "Plan").editCount;
  TableImport none(*state_, TableKind::edges, "Von;Nach\nBerlin;Potsdam");
  const auto quiet = applied(none);
  // Joins the error text and the count, so "0" stands for no error and no added edge at once.
  EXPECT_EQ(errors(quiet) + std::to_string(quiet.added), "0");
  EXPECT_EQ(state_->editCount, edits);
  // "Von" is recognised as a header because a table of one column needs a single known cell. The
  // missing second column is a problem of the whole table and is reported as row 0.
  TableImport noColumns(*state_, TableKind::edges, "Von\nBerlin");
  EXPECT_EQ(errors(noColumns.check()), "0 ui.import.needsFromTo\n");
  TableImport noName(*state_, TableKind::nodes, "Breite;Länge\n1,5;2,5");
  EXPECT_EQ(errors(noName.check()), "0 ui.import.needsName\n");
}

// Five rows cover the outcomes one by one: a hit, no hit, a 504, no answer in time, and a hit
// again after those, which shows that the earlier failures do not end the run.
TEST_F(Tables, GeocodingPerRow) {
  places = {{"Hauptstr. 1, Potsdam", {52.4, 13.05}}, {"Markt 2, Potsdam", {52.41, 13.06}}};
  failures = {{"Slow 3, Potsdam", 504}};
  silent = {"Mute 4, Potsdam"};  // no answer within the look-up limit
  AppState& state = open("de", "Plan");
  TableImport t(state, TableKind::nodes,
                "Name;Strasse;Ort\nA;Hauptstr. 1;Potsdam\nB;Nirgends 9;Potsdam\nC;Slow 3;Potsdam\nM;Mute 4;Potsdam\n"
                "D;Markt 2;Potsdam");
  const auto check = applied(t);
  // The three causes lead to the same message, each with the row number and the address that was
  // composed.
  EXPECT_EQ(errors(check), R"(3 ui.import.addressNotFound {address: Nirgends 9, Potsdam}
4 ui.import.addressNotFound {address: Slow 3, Potsdam}
5 ui.import.addressNotFound {address: Mute 4, Potsdam}
)");
  EXPECT_EQ(check.added, 2);
  // One request per row, so neither the 504 nor the time-out was tried again.
  EXPECT_EQ(geo->asked.size(), 5u);
  // Each look-up reports the number done before it starts, and a last call reports 5 of 5.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
  // Clears the fixture's set for the states opened below; the present backend keeps its own copy.
  silent.clear();
  testing::spin(std::chrono::milliseconds(500));  // the late answer arrives and is dropped
  EXPECT_EQ(
      node("N2"),
      R"({"id":"N2","name":"A","coordinates":[52.4,13.05],"roles":["customer"],"address":"Hauptstr. 1, Potsdam"})");
  // Ids are given out by the check, so the rows not found leave gaps.
  EXPECT_EQ(node("N7"),
            R"({"id":"N7","name":"D","coordinates":[52.41,13.06],"roles":["customer"],"address":"Markt 2, Potsdam"})");
  EXPECT_EQ(node("N4"), "none");

  // A refused key ends the import before any change.
  failures = {{"Markt 2, Potsdam", 401}};
  AppState& other = open("de", "Plan");
  const std::string before = other.scenario().toText();
  const int edits = other.editCount;
  TableImport refused(other, TableKind::nodes, "Name;Strasse;Ort\nA;Hauptstr. 1;Potsdam\nD;Markt 2;Potsdam");
  // Calls apply directly instead of through the helper, because the failed task itself is
  // examined.
  auto task = refused.apply([] { return false; }, [](int, int) {});
  ASSERT_TRUE(testing::runUntilDone(task));
  EXPECT_TRUE(task.failed());
  EXPECT_THROW(task.result(), BackendException);
  // Neither the text nor the edit count has moved, although one position had already been found.
  EXPECT_EQ(other.scenario().toText(), before);
  EXPECT_EQ(other.editCount, edits);

  // A stop after two rows imports those two and reports the rest.
  failures.clear();
  places["Markt 3, Potsdam"] = {1, 1};
  AppState& third = open("de", "Plan");
  TableImport stopped(third, TableKind::nodes,
                      "Name;Strasse;Ort\nA;Hauptstr. 1;Potsdam\nD;Markt 2;Potsdam\nE;Markt 3;Potsdam");
  // The stop is asked once before each look-up: the first two polls give false and the third gives
  // true, so the third address is not sent and its row is reported as not found.
  int polls = 0;
  const auto partial = applied(stopped, [&polls] { return ++polls > 2; });
  EXPECT_EQ(errors(partial), "4 ui.import.addressNotFound {address: Markt 3, Potsdam}\n");
  EXPECT_EQ(partial.added, 2);
  // Three nodes of the document and the two that were located.
  EXPECT_EQ(third.scenario().nodes().size(), 5u);
}

// Brandenburg's address differs from the stored one only in case, so it is not looked up again.
// Potsdam gets a new address and stands in row 3, the header being row 1.
TEST_F(Tables, UpdatedAddressIsLocatedAgain) {
  places = {{"Neustadt", {52.0, 12.0}}};
  AppState& state = open("de", "Plan");
  TableImport t(state, TableKind::nodes, "Name;Adresse\nBrandenburg;brandenburg an der havel\nPotsdam;Neustadt");
  const auto check = t.check();
  ASSERT_EQ(check.toLocate.size(), 1u);
  EXPECT_EQ(check.toLocate[0], std::make_pair(3, std::string("Neustadt")));
  // The position found replaces the old coordinates and the address is stored beside it; the
  // demand, which has no column here, stays.
  applied(t);
  EXPECT_EQ(
      node("N3"),
      R"({"id":"N3","name":"Potsdam","coordinates":[52.0,12.0],"roles":["customer"],"demand":5,"address":"Neustadt"})");
}

// ---- copies ----

TEST_F(Tables, CopiedNodeList) {
  // No node has an address or a time window at first, so the copies can show which columns appear
  // only once they are filled.
  const char* doc = R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "N1", "name": "A", "coordinates": [52.5, 13.25], "roles": ["depot"]},
              {"id": "N2", "name": "B", "coordinates": [1, 2], "roles": ["customer"], "active": false}],
    "networks": {"Road": {"directed": true, "edges": [{"from": "N1", "to": "N2"}]}},
    "problems": [{"name": "Tours", "type": "vrp", "network": "Road", "parameters": {}},
                 {"name": "Flow", "type": "mincostflow", "network": "Road", "parameters": {}}]})";
  AppState& de = open("de", "Tours", doc);
  // Numbers, titles, role names and yes or no follow the language of the state: 52,5 and "ja"
  // here, 52.5 and "yes" in the English copy.
  EXPECT_EQ(copyTable(de, TableKind::nodes),
            "Name\tID\tBreite\tLänge\tRollen\tAktiv\nA\tN1\t52,5\t13,25\tDepot\tja\nB\tN2\t1\t2\tKunde\tnein\n");
  AppState& en = open("en", "Tours", doc);
  EXPECT_EQ(
      copyTable(en, TableKind::nodes),
      "Name\tID\tLatitude\tLongitude\tRoles\tActive\nA\tN1\t52.5\t13.25\tDepot\tyes\nB\tN2\t1\t2\tCustomer\tno\n");
  // With one time window and one address set, both columns appear for all nodes, and the node
  // without them gets empty cells. 480 minutes become 08:00, and the open end leaves nothing after
  // the dash.
  en.scenario().node("N1")->set("timeWindow", readJson("[480, null]"));
  en.scenario().node("N1")->setAddress("Here");
  EXPECT_EQ(copyTable(en, TableKind::nodes),
            "Name\tID\tLatitude\tLongitude\tAddress\tRoles\tActive\tTime window\n"
            "A\tN1\t52.5\t13.25\tHere\tDepot\tyes\t08:00–\nB\tN2\t1\t2\t\tCustomer\tno\t\n");
  EXPECT_EQ(copyTable(en, TableKind::edges), "From\tTo\tOne way\nA\tB\tyes\n");
  // No problem has this name, so there is no network to take edges from, and just the header line
  // is left.
  en.problemName = "None";
  EXPECT_EQ(copyTable(en, TableKind::edges), "From\tTo\tOne way\n");
}

// Copies five documents in four languages and pastes each copy twice: over the scenario it came
// from, which must not change, and into an empty one, which must end up with the same nodes.
TEST_F(Tables, CopiedNodesPasteBack) {
  // Names with a tab, a line break and quotation marks check that such cells survive the
  // tab-separated text. The coordinates need all six decimals, and "M" has to come back as the
  // text and not as a number.
  const char* flow = R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "N1", "name": "Tab\there", "coordinates": [52.123456, 13.5], "roles": ["supplier"], "supply": 12.5},
              {"id": "K7", "name": "Line\nbreak", "coordinates": [-1.5, 2], "roles": ["customer"], "demand": 1500, "shortageCost": 2.25},
              {"id": "N3", "name": "Hub \"x\"", "coordinates": [0.000001, -179.999999], "roles": ["transit"], "active": false,
               "address": "Somewhere 1", "minCap": 1, "maxCap": "M"}],
    "problems": [{"name": "Plan", "type": "mincostflow", "parameters": {}}]})";
  // Times past midnight carry their count of further days ("01:00 (+1)").
  const char* tours = R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [0, 4320]},
              {"id": "A", "name": "Night", "coordinates": [52.1, 13.1], "roles": ["customer"], "demand": 3, "timeWindow": [1320, 1560]},
              {"id": "B", "name": "Next day", "coordinates": [52.2, 13.2], "roles": ["customer"], "demand": 4, "timeWindow": [1500, null]}],
    "problems": [{"name": "Plan", "type": "vrp", "parameters": {"useTimeWindows": true}}]})";
  // In hours 30.25 is 6:15 on the following day, and 49 to 50.5 is 1:00 to 2:30 two days on, so
  // both the day count and the fractions have to be read back.
  const char* hours = R"({"format": "carvanta", "units": {"time": "h"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [6.5, 30.25]},
              {"id": "A", "name": "Later", "coordinates": [52.1, 13.1], "roles": ["customer"], "demand": 3, "timeWindow": [49, 50.5]}],
    "problems": [{"name": "Plan", "type": "vrp", "parameters": {"useTimeWindows": true}}]})";
  // Counted in seconds: times with seconds keep them.
  const char* seconds = R"({"format": "carvanta", "units": {"time": "s"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [0, 86459]},
              {"id": "A", "name": "Early", "coordinates": [52.1, 13.1], "roles": ["customer"], "demand": 3,
               "timeWindow": [28830, 36000], "serviceTime": 95}],
    "problems": [{"name": "Plan", "type": "vrp", "parameters": {"useTimeWindows": true}}]})";
  // Pickups before the deliveries they name, which a fresh paste adds too.
  const char* pairs = R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "P1", "name": "Hof", "coordinates": [50.3, 11.9], "roles": ["pickup"], "amount": 2, "deliveryTo": "X1"},
              {"id": "P2", "name": "Gera", "coordinates": [50.9, 12.1], "roles": ["pickup"], "amount": 3, "deliveryTo": "P2"},
              {"id": "X1", "name": "Kiel", "coordinates": [54.3, 10.1], "roles": ["delivery"]}],
    "problems": [{"name": "Plan", "type": "pdp", "parameters": {}}]})";
  // In the last document P1 names X1, which comes later in the list, and P2 names itself; both
  // references must be resolved within the same paste.
  for (const char* doc : {flow, tours, hours, seconds, pairs}) {
    const Scenario original = Scenario::parse(doc);
    const std::string type = original.problems().front().type();
    for (const char* language : {"de", "en", "fr", "es"}) {
      AppState& state = open(language, "Plan", doc);
      // A deep copy keeps the values from before the import apart from whatever the import does to
      // the live data.
      const Json before = Json(state.scenario().data()).deepCopy();
      const std::string text = copyTable(state, TableKind::nodes);
      // Pasting over its own source must propose an update, as every name is known, and must then
      // count all nodes as updated without altering any value.
      TableImport back(state, TableKind::nodes, text);
      ASSERT_TRUE(back.hasHeader) << language;
      EXPECT_EQ(back.mode, ImportMode::update) << language << "\n" << text;
      const auto check = applied(back);
      EXPECT_EQ(errors(check), "") << language << "\n" << text;
      EXPECT_EQ(check.updated, static_cast<int>(original.nodes().size())) << language;
      EXPECT_TRUE(deepEquals(Json(state.scenario().data()), before)) << language << "\n" << text;

      // The empty scenario takes over the units because the text carries clock times: 08:00 is 480
      // in a document counting minutes but 8 in one counting hours. Type and time windows are set
      // so that the same fields have columns.
      AppState& empty = open(language, "Plan",
                             R"({"format": "carvanta", "units": )" + writeJsonLine(Json(original.data().get("units"))) +
                                 R"(, "problems": [{"name": "Plan", "type": ")" + type +
                                 R"(", "parameters": {"useTimeWindows": true}}]})");
      TableImport fresh(empty, TableKind::nodes, text);
      EXPECT_EQ(fresh.mode, ImportMode::add);
      const auto added = applied(fresh);
      EXPECT_EQ(errors(added), "") << language;
      EXPECT_EQ(added.added, static_cast<int>(original.nodes().size()));
      // Nodes are compared pair by pair in their order, ids included, since the copy has an ID
      // column. The size is asserted first because the loop uses one index for both lists.
      const auto nodes = original.nodes();
      const auto copied = empty.scenario().nodes();
      ASSERT_EQ(copied.size(), nodes.size());
      for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(deepEquals(Json(copied[i].data()), Json(nodes[i].data())))
            << language << ": " << writeJsonLine(Json(copied[i].data())) << " against "
            << writeJsonLine(Json(nodes[i].data()));
    }
  }
}

// A reference written by name must lead back to the same node. X1 and X2 share a name key, and N9
// is called like the id X1, so a name would be ambiguous for all three.
TEST_F(Tables, CopiedReferencesToNodesOfOneNamePasteBack) {
  // Two deliveries of one name (as the import compares names), and a node named
  // like another node's id: such references are copied by id, the others by name.
  const char* doc = R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
              {"id": "P1", "name": "Hof", "coordinates": [50.3, 11.9], "roles": ["pickup"], "amount": 2, "deliveryTo": "X1"},
              {"id": "P2", "name": "Gera", "coordinates": [50.9, 12.1], "roles": ["pickup"], "amount": 3, "deliveryTo": "X2"},
              {"id": "P3", "name": "Jena", "coordinates": [50.9, 11.6], "roles": ["pickup"], "amount": 4, "deliveryTo": "N9"},
              {"id": "X1", "name": "Neustadt", "coordinates": [49.3, 8.1], "roles": ["delivery"]},
              {"id": "X2", "name": "neustadt.", "coordinates": [50.7, 11.7], "roles": ["delivery"]},
              {"id": "N9", "name": "X1", "coordinates": [51.1, 13.7], "roles": ["delivery"]}],
    "networks": {"Road": {"directed": true, "edges": [{"from": "X1", "to": "P1"}, {"from": "X2", "to": "P1"},
                                                      {"from": "P1", "to": "N9"}, {"from": "N9", "to": "X1"}]}},
    "problems": [{"name": "Pairs", "type": "pdp", "network": "Road", "parameters": {}}]})";
  AppState& state = open("en", "Pairs", doc);
  const Json before = Json(state.scenario().data()).deepCopy();
  const std::string nodes = copyTable(state, TableKind::nodes), edges = copyTable(state, TableKind::edges);
  // P1 shows X1 and P2 shows X2 in the last column, both ids, since "Neustadt" and "neustadt."
  // would be the same name. P3 shows N9, because its name "X1" would lead to the other node.
  EXPECT_EQ(nodes,
            "Name\tID\tLatitude\tLongitude\tRoles\tActive\tAmount\tDeliver to\n"
            "Depot\tD\t52.5\t13.4\tDepot\tyes\t\t\nHof\tP1\t50.3\t11.9\tPickup\tyes\t2\tX1\n"
            "Gera\tP2\t50.9\t12.1\tPickup\tyes\t3\tX2\nJena\tP3\t50.9\t11.6\tPickup\tyes\t4\tN9\n"
            "Neustadt\tX1\t49.3\t8.1\tDelivery\tyes\t\t\nneustadt.\tX2\t50.7\t11.7\tDelivery\tyes\t\t\n"
            "X1\tN9\t51.1\t13.7\tDelivery\tyes\t\t\n");
  // P1 appears as "Hof", which no other node is called; the three ambiguous nodes appear as ids.
  EXPECT_EQ(edges, "From\tTo\tOne way\nX1\tHof\tyes\nX2\tHof\tyes\nHof\tN9\tyes\nN9\tX1\tyes\n");
  // The kind of table, its text and the number of rows that the update must report.
  const std::tuple<TableKind, std::string, int> pastes[] = {{TableKind::nodes, nodes, 7}, {TableKind::edges, edges, 4}};
  for (const auto& [kind, text, rows] : pastes) {
    TableImport back(state, kind, text);
    // Set for both kinds, because an edge table would otherwise be taken as new edges.
    back.mode = ImportMode::update;
    const auto check = applied(back);
    EXPECT_EQ(errors(check), "") << text;
    EXPECT_EQ(check.updated, rows);
    EXPECT_TRUE(deepEquals(Json(state.scenario().data()), before)) << state.scenario().toText();
  }
}

// Locates the nodes of an existing list instead of pasted rows. One address has a position, one is
// changed to an unknown one, and Brandenburg's has no entry either.
TEST_F(Tables, LocateNodes) {
  places = {{"Markt 1", {52.1234567, 13.0000005}}};
  AppState& state = open("de", "Plan");
  state.edit([](Scenario& s) {
    // The blanks around the address check that it is trimmed before it is sent; the list of
    // requests below shows "Markt 1".
    s.node("N1")->setAddress("  Markt 1 ");
    s.node("N3")->setAddress("Nowhere");
  });
  const int edits = state.editCount;
  const auto [located, missing] = await(locateNodes(
      state, state.scenario().nodes(), [] { return false; }, [](int, int) {}));
  EXPECT_EQ(located, 1);
  // The nodes not found are returned by name and in their order, not by address.
  EXPECT_EQ(missing, (std::vector<std::string>{"Potsdam", "Brandenburg"}));
  EXPECT_EQ(geo->asked, (std::vector<std::string>{"Markt 1", "Nowhere", "Brandenburg an der Havel"}));
  // Positions are rounded to six decimals: 52.1234567 becomes 52.123457 and 13.0000005 becomes
  // 13.000001.
  EXPECT_EQ(writeJsonLine(state.scenario().node("N1")->data().get("coordinates")), "[52.123457,13.000001]");
  // A node whose address was not found keeps its old position.
  EXPECT_EQ(writeJsonLine(state.scenario().node("N3")->data().get("coordinates")), "[52.39,13.06]");
  // However many nodes are located, they are moved in a single edit.
  EXPECT_EQ(state.editCount, edits + 1);
}

}  // namespace
}  // namespace app
