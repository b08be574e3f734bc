/*
 * Checks the exported sheets cell by cell against small hand-written solutions. The fixture opens
 * one scenario, stores a solution under a problem name and hands back the state, from which
 * solutionSheets builds the sheets; shown() flattens a sheet into text for comparison. Further
 * tests cover the copy as plain text and a round trip in which LibreOffice converts the workbooks
 * to CSV, compared with stored files.
 */
#include "app/model/solution_export.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/base/assets.h"
#include "app/base/json_text.h"
#include "app/model/table_io.h"
#include "app/testing/tools.h"

namespace app {
namespace {

using testing::runTool;

// One scenario serves all the problems. Its gaps are used by the tests: commodity c2 has no name,
// so its id becomes the column title, Beta has no time window, and "unknownKind" belongs to no
// module.
const char* kDoc = R"({"format": "carvanta", "units": {"distance": "km", "time": "min"},
"nodes": [
  {"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [420, 1080]},
  {"id": "A", "name": "Alpha", "coordinates": [52.4, 13.0], "roles": ["customer"], "demand": 3, "timeWindow": [480, 600]},
  {"id": "B", "name": "Beta", "coordinates": [52.6, 13.8], "roles": ["customer"], "demand": 2},
  {"id": "S", "name": "Store, north", "coordinates": [52.7, 13.1], "roles": ["supplier", "candidate"], "supply": 5},
  {"id": "P", "name": "Pick", "coordinates": [52.45, 13.3], "roles": ["pickup"], "amount": 4, "deliveryTo": "Q"},
  {"id": "Q", "name": "Drop", "coordinates": [52.55, 13.5], "roles": ["delivery"]}
],
"networks": {"Road": {"directed": false, "edges": [{"from": "D", "to": "A"}, {"from": "A", "to": "B"}]}},
"commodities": [{"id": "c1", "name": "Grain"}, {"id": "c2"}],
"problems": [
  {"name": "Round", "type": "tsp", "parameters": {"startNode": "D"}},
  {"name": "Tours", "type": "vrp", "parameters": {"useTimeWindows": true}},
  {"name": "Cover", "type": "mcp", "parameters": {}},
  {"name": "Goods", "type": "multicommodity", "parameters": {}},
  {"name": "Rides", "type": "pdp", "parameters": {}},
  {"name": "Streets", "type": "cpp", "network": "Road", "parameters": {"startNode": "D"}},
  {"name": "Plan", "type": "tpp", "parameters": {"isSingleSource": true, "note": "", "roles": {}}},
  {"name": "Sites", "type": "wlp", "parameters": {}},
  {"name": "Cont", "type": "contpmedian", "parameters": {}},
  {"name": "Plain", "type": "unknownKind", "parameters": {}}
]})";

// The second request has no vehicle, amount, ride or detour, so its row shows an amount of 0 and
// otherwise empty cells.
const char* kPdp = R"({"status": "solution", "valueUnit": "km",
 "results": {"routes": [{"vehicle": "V1", "capacity": 10, "load": 4, "maxLoad": 4, "distance": 30, "utilization": 0.4, "stops": 2,
   "legs": [{"from": "D", "to": "P", "value": 10, "amount": 0, "load": 4},
            {"from": "P", "to": "Q", "value": 12, "amount": 4, "load": 0},
            {"from": "Q", "to": "D", "value": 8, "amount": 0, "load": 0}]}],
  "requests": [{"pickup": "P", "delivery": "Q", "vehicle": "V1", "amount": 4, "direct": 10, "ride": 12, "detour": 1.2},
               {"pickup": "P", "delivery": "Q", "vehicle": null, "direct": 10}]}})";

// The street between A and B is used twice, once in each direction, which gives its two legs the
// passes 1/2 and 2/2.
const char* kCpp = R"({"status": "solution", "valueUnit": "km",
 "results": {"edges": [{"from": "D", "to": "A", "usages": 1}, {"from": "A", "to": "B", "usages": 2}],
  "routes": [{"legs": [{"from": "D", "to": "A", "value": 5}, {"from": "A", "to": "B", "value": 7},
                       {"from": "B", "to": "A", "value": 7}, {"from": "A", "to": "D", "value": 5}]}]}})";

// The assignments have rates but no costs, so the sheet must work the costs out itself. The nodes
// are there although this is no location problem.
const char* kTpp = R"({"status": "solution", "valueUnit": "km", "message": "Solution has been found",
 "results": {"solvingTime": 0.25, "summary": {"totalCosts": 10.5, "totalVarCosts": 10.5, "totalFlow": 5},
  "nodes": {"S": {"flow": 5}, "A": {"flow": 3}, "B": {"flow": 2}},
  "assignments": [{"from": "S", "to": "A", "flow": 3, "rate": 1.5}, {"from": "S", "to": "B", "flow": 2, "rate": 3}]}})";

// The closed depot stands before the open store, so the expected order shows that open locations
// are moved to the top.
const char* kWlp = R"({"status": "solution", "valueUnit": "km", "matrixInfo": {"source": "beeline"},
 "results": {"summary": {"objVal": 1136, "nrOfOpen": 1, "totalFixedCosts": 1000, "totalVarCosts": 136},
  "nodes": {"D": {"open": 0, "capacity": 10, "fixedCost": 800},
            "S": {"open": 1, "capacity": 10, "load": 5, "nrOfAssigned": 2, "utilization": 0.5, "fixedCost": 1000}},
  "assignments": [{"from": "S", "to": "A", "flow": 3, "value": 12.25, "costs": 36.75},
                  {"from": "S", "to": "B", "flow": 2, "value": 10, "costs": 20}]}})";

// F1 is not a node of the scenario and has no "open" value; its place comes from the solution. The
// total distance differs from the objective by a rounding error only.
const char* kCont = R"({"status": "solution", "valueUnit": "km",
 "results": {"objVal": 15, "summary": {"totalDistance": 15.0000001, "nrOfOpen": 1},
  "nodes": {"F1": {"coordinates": [52.45, 13.2], "load": 5, "nrOfAssigned": 2}},
  "assignments": [{"from": "F1", "to": "A", "flow": 3, "value": 5, "costs": 15}]}})";

// The last leg runs over A, which must show as "via" in its destination.
const char* kTsp = R"({"status": "solution", "valueUnit": "km", "created": "2026-12-31 10:00",
 "problem": {"parameters": {"startNode": "D", "tourType": "round"}},
 "results": {"objVal": 30.5, "summary": {"tourLength": 30.5, "nrOfNodes": 3, "longestLeg": 12},
  "routes": [{"legs": [{"from": "D", "to": "A", "value": 10.5}, {"from": "A", "to": "B", "value": 12},
                       {"from": "B", "to": "D", "value": 8, "path": ["B", "A", "D"]}]}]}})";

// The tour starts at 480, 08:00, and lasts 1500 minutes; it ends at 1980, which is 09:00 on the
// following day.
const char* kVrp = R"({"status": "solution", "valueUnit": "km",
 "results": {"routes": [{"vehicle": "V1", "capacity": 10, "load": 5, "distance": 20, "utilization": 0.5, "stops": 2,
   "duration": 1500, "start": 480, "end": 1980,
   "legs": [{"from": "D", "to": "A", "value": 10, "amount": 3, "departure": 480, "travel": 15, "arrival": 495, "waiting": 5, "service": 10},
            {"from": "A", "to": "D", "value": 10, "amount": 0, "departure": 510, "travel": 15, "arrival": 1980, "service": 0}]}]}})";

// Both coverage and share are fractions, 0.25 for 25 percent.
const char* kMcp = R"({"status": "solution", "valueUnit": "km",
 "results": {"summary": {"nrOfOpen": 1, "coverage": 0.25},
  "nodes": {"B": {"open": 0}, "D": {"open": 1, "load": 3, "nrOfAssigned": 1}},
  "assignments": [{"from": "D", "to": "A", "flow": 3, "value": 4.5, "share": 0.25}]}})";

// The second edge lacks Grain, rates, costs and a utilization, so it covers the empty cells under
// columns that the first edge opens.
const char* kFlows = R"({"status": "solution", "valueUnit": "costs",
 "results": {"summary": {"totalVarCosts": 6},
  "edges": [{"from": "D", "to": "A", "flow": 5, "flows": {"c1": 3, "c2": 2}, "rates": {"c1": 2}, "costs": 6, "utilization": 1},
            {"from": "A", "to": "B", "flow": 1, "flows": {"c2": 1}}]}})";

class Workbook : public ::testing::Test {
 protected:
  // Starts with the English texts, which the expected strings are written in, and with settings in
  // a temporary folder, so the user's own settings play no part.
  Workbook() : prefs_(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat) {
    state_ = std::make_unique<AppState>(Strings::load(resourceAssets(), "en"), prefs_, secrets_);
    state_->openScenario(Scenario::parse(kDoc));
  }
  // Selects the problem and stores the solution together with the present edit count and structure
  // of the scenario, so a scenario must be opened before this call. An earlier solution of the
  // same problem is replaced.
  AppState& solved(const std::string& problem, const char* solution) {
    state_->problemName = problem;
    state_->solutions[problem] =
        SolutionState{readJson(solution).asObject(), state_->editCount, state_->structure().first, {}};
    return *state_;
  }
  // A sheet as lines of cells joined by "|", bold rows marked with "*".
  static std::string shown(const XlsxSheet& sheet) {
    std::string out = sheet.name + "\n";
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
      out += sheet.boldRows.count(i) ? "*" : "";
      for (std::size_t j = 0; j < sheet.rows[i].size(); ++j) {
        const Json& v = sheet.rows[i][j];
        // Null cells become empty and numbers pass through plainText. That is why a percentage
        // worked out as a double appears as "50.0", while a whole number from the JSON appears as
        // "10".
        out += (j ? "|" : "") + (v.isNull() ? std::string() : v.isString() ? v.asString() : plainText(v));
      }
      out += "\n";
    }
    return out;
  }
  // The order matters: the settings file lies in dir_, and state_ was given prefs_ and secrets_.
  // Members are destroyed from the last to the first, so the state goes before what it was given.
  QTemporaryDir dir_;
  QSettings prefs_;
  MemorySecretStore secrets_;
  std::unique_ptr<AppState> state_;
};

TEST_F(Workbook, TspLegsWithRunningSums) {
  const auto sheets = solutionSheets(solved("Round", kTsp));
  // The route has no capacity, so there is no tours sheet, only the overview and the legs.
  ASSERT_EQ(sheets.size(), 2u);
  // "Tour type" stands only in the parameters stored with the solution, not in those of the
  // scenario's problem. The "D" of the start node is replaced by its name.
  EXPECT_EQ(shown(sheets[0]),
            "Overview\n*Problem|Round\nType|Travelling salesman\nStatus|Solved\nCreated|2026-12-31 10:00\n\n"
            "*Results|Value|Unit\n*Tour length (Objective)|30.5|km\nNodes|3|\nLongest leg|12|km\n\n"
            "*Parameters\nStart node|Depot\nTour type|Round trip\n");
  EXPECT_EQ(shown(sheets[1]),
            "Legs\n*Leg|From|To|Leg value (km)|Cumulated (km)\n1|Depot|Alpha|10.5|10.5\n"
            "2|Alpha|Beta|12|22.5\n3|Beta|Depot via Alpha|8|30.5\n");
}

TEST_F(Workbook, TimedToursAndLegs) {
  const auto sheets = solutionSheets(solved("Tours", kVrp));
  // Overview, tours and legs; without requests there is no rides sheet.
  ASSERT_EQ(sheets.size(), 3u);
  // Return on the next day; the arrival column shows the arrival plus the wait.
  EXPECT_EQ(shown(sheets[1]),
            "Tours\n*Tour|Stops|Amount|Utilisation (%)|Distance (km)|Total time (min)|Departure|Return\n"
            "Tour 1 · V1|2|5|50.0|20|1500|08:00|09:00 (+1)\n");
  // Alpha is reached at 495 and waits 5 minutes, hence 08:20. The second leg has no wait, so its
  // cell is empty and its arrival is unchanged.
  EXPECT_EQ(
      shown(sheets[2]),
      "Legs\n*Tour|Leg|From|To|Departure|Travel time (min)|Waiting (min)|Arrival|Time window|Service (min)|Amount|"
      "Distance (km)\nTour 1 · V1|1|Depot|Alpha|08:00|15|5|08:20|08:00 – 10:00|10|3|10\n"
      "Tour 1 · V1|2|Alpha|Depot|08:30|15||09:00 (+1)|07:00 – 18:00|0|0|10\n");
}

TEST_F(Workbook, UntimedLegsShowWaitsFromHalfAMinuteInTheScenariosTimeUnit) {
  // In minutes the waits are 0.4, 0.6, 15, 0.3, about 0.33 and about 0.67; the column is expected
  // for those above one half.
  struct Case {
    const char* unit;
    const char* waiting;
    bool column;
  } cases[] = {{"min", "0.4", false}, {"min", "0.6", true}, {"h", "0.25", true},
               {"h", "0.005", false}, {"s", "20", false},   {"s", "40", true}};
  for (const auto& c : cases) {
    std::string doc = kDoc;
    // The 13 characters replaced are exactly the member "time": "min" in kDoc, so its spelling
    // there must not change.
    doc.replace(doc.find(R"("time": "min")"), 13, std::string(R"("time": ")") + c.unit + "\"");
    // Opened anew for each case, because the time unit belongs to the scenario; the solution is
    // stored afterwards.
    state_->openScenario(Scenario::parse(doc));
    // The leg has no departure, which leads to the untimed form of the sheet, where the waiting
    // column is optional.
    const std::string solution =
        std::string(R"({"status": "solution", "valueUnit": "km", "results": {"routes": [{"legs": [)") +
        R"({"from": "D", "to": "A", "value": 10, "waiting": )" + c.waiting + "}]}]}}";
    const auto sheets = solutionSheets(solved("Round", solution.c_str()));
    ASSERT_EQ(sheets.size(), 2u);
    const std::string legs = shown(sheets[1]);
    // The heading with its unit stands for the whole column; the unit, the wait and the sheet are
    // printed on a failure.
    EXPECT_EQ(legs.find("Waiting (" + std::string(c.unit) + ")") != std::string::npos, c.column)
        << c.unit << " " << c.waiting << "\n"
        << legs;
  }
}

TEST_F(Workbook, LocationsAndFlows) {
  const auto cover = solutionSheets(solved("Cover", kMcp));
  ASSERT_EQ(cover.size(), 3u);
  // Beta comes first in the solution but is closed, so it moves below Depot and has empty cells
  // for customers and amount.
  EXPECT_EQ(shown(cover[1]), "Locations\n*Location|Status|Customers|Amount\nDepot|open|1|3\nBeta|closed||\n");
  EXPECT_EQ(shown(cover[2]), "Assignments\n*Location|Customer|Amount|Share (%)|Value (km)\nDepot|Alpha|3|25.0|4.5\n");
  // Without rates and utilisations only from, to and flow.
  const auto plain = solutionSheets(
      solved("Goods", R"({"status": "solution", "results": {"edges": [{"from": "D", "to": "A", "flow": 2.5}]}})"));
  // A sheet about the nodes may follow the connections, so the count is only a lower bound and the
  // test reads the second sheet.
  ASSERT_GE(plain.size(), 2u);
  EXPECT_EQ(shown(plain[1]), "Connections\n*From|To|Flow\nDepot|Alpha|2.5\n");
  const auto goods = solutionSheets(solved("Goods", kFlows));
  ASSERT_GE(goods.size(), 2u);
  // Grain and c2 each have an amount and a rate column. c2 has no rate on either edge, so its
  // column stays empty but is still there.
  EXPECT_EQ(shown(goods[1]),
            "Connections\n*From|To|Grain|c2|Flow|Grain: Cost rate (€)|c2: Cost rate (€)|Costs (€)|Utilisation (%)\n"
            "Depot|Alpha|3|2|5|2||6|100.0\nAlpha|Beta||1|1||||\n");
}

TEST_F(Workbook, PassesRidesFoundLocationsAndParameters) {
  const auto streets = solutionSheets(solved("Streets", kCpp));
  ASSERT_EQ(streets.size(), 2u);
  // The sums are doubles and so show a decimal place, while the leg values are shown as written in
  // the JSON.
  EXPECT_EQ(shown(streets[1]),
            "Legs\n*Leg|From|To|Leg value (km)|Cumulated (km)|Passes\n1|Depot|Alpha|5|5.0|\n"
            "2|Alpha|Beta|7|12.0|1/2\n3|Beta|Alpha|7|19.0|2/2\n4|Alpha|Depot|5|24.0|\n");
  const auto rides = solutionSheets(solved("Rides", kPdp));
  // Overview, tours, legs and rides, in this order.
  ASSERT_EQ(rides.size(), 4u);
  EXPECT_EQ(shown(rides[3]),
            "Rides\n*Pickup|Delivery|Tour|Amount|Direct (min)|Ride (min)|Detour (×)\n"
            "Pick|Drop|Tour 1 · V1|4|10|12|1.2\nPick|Drop||0|10||\n");
  // The search starts at 6, past the line end after "Legs", and so finds the end of the header
  // row. Only the title and the header are compared.
  EXPECT_EQ(shown(rides[2]).substr(0, shown(rides[2]).find('\n', 6)),
            "Legs\n*Tour|Leg|From|To|Amount|Load|Leg value (km)|Cumulated (km)");
  const auto cont = solutionSheets(solved("Cont", kCont));
  ASSERT_EQ(cont.size(), 3u);
  // The plain distance equals the objective within the tolerance: no row of its own.
  EXPECT_EQ(shown(cont[0]).find("15.0000001"), std::string::npos) << shown(cont[0]);
  // Without an "open" value the location counts as open, and the two coordinate columns appear
  // because the solver placed it.
  EXPECT_EQ(shown(cont[1]),
            "Locations\n*Location|Status|Customers|Amount|Latitude|Longitude\nLocation 1|open|2|5|52.45|13.2\n");
  const auto plan = solutionSheets(solved("Plan", kTpp));
  const std::string overview = shown(plan[0]);
  // "note" is empty and "roles" is an object, so only the single source setting is left, shown as
  // a word and not as true.
  EXPECT_NE(overview.find("\n*Parameters\nSingle source|yes\n"), std::string::npos) << overview;
  EXPECT_EQ(overview.find("note"), std::string::npos);
  EXPECT_NE(overview.find("\nSolving time (s)|0.25\n"), std::string::npos);
  EXPECT_EQ(overview.find("Message"), std::string::npos) << "a solution's message is not repeated";
  // The costs are worked out: 3 times 1.5 gives 4.5, and 2 times 3 gives 6.0.
  EXPECT_EQ(shown(plan[1]),
            "Connections\n*From|To|Flow|Cost rate (km)|Costs (km)\nStore, north|Alpha|3|1.5|4.5\n"
            "Store, north|Beta|2|3|6.0\n");
  const auto sites = solutionSheets(solved("Sites", kWlp));
  EXPECT_NE(shown(sites[0]).find("\nDistances from|Straight line\n"), std::string::npos) << shown(sites[0]);
  // One utilization in the solution is enough for the column; the closed depot has no value there
  // but keeps its capacity and opening cost.
  EXPECT_EQ(shown(sites[1]),
            "Locations\n*Location|Status|Customers|Amount|Capacity|Utilisation (%)|Opening cost (€)\n"
            "Store, north|open|2|5|10|50.0|1000\nDepot|closed|||10||800\n");
  EXPECT_EQ(shown(sites[2]),
            "Assignments\n*Location|Customer|Amount|Value (km)|Costs (km)\n"
            "Store, north|Alpha|3|12.25|36.75\nStore, north|Beta|2|10|20\n");
  // Without results only the overview; without a module nothing.
  EXPECT_EQ(solutionSheets(solved("Sites", R"({"status": "error", "message": "Problem could not be solved"})")).size(),
            1u);
  // The solution itself is complete; what is missing is a module for the type of the problem.
  EXPECT_TRUE(solutionSheets(solved("Plain", kTsp)).empty());
}

// The copy as text uses the same sheets but separates cells with tabs, leaves out the bold marks
// and writes 25 where shown() gives 25.0.
TEST_F(Workbook, CopiedAsText) {
  solved("Cover", kMcp);
  const std::string text = copySolution(*state_);
  EXPECT_EQ(
      text,
      "Overview\nProblem\tCover\nType\tMaximal covering\nStatus\tSolved\n\nResults\tValue\tUnit\n"
      "Coverage\t25\t%\nLocations\t1\t\n\nLocations\nLocation\tStatus\tCustomers\tAmount\nDepot\topen\t1\t3\n"
      "Beta\tclosed\t\t\n\nAssignments\nLocation\tCustomer\tAmount\tShare (%)\tValue (km)\nDepot\tAlpha\t3\t25\t4.5\n");
  state_->strings();
  state_->problemName = "Round";
  // With no stored solution left the copy is a single line end, while the list of sheets is empty.
  state_->solutions.clear();
  EXPECT_EQ(copySolution(*state_), "\n");
  EXPECT_TRUE(solutionSheets(*state_).empty());
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// LibreOffice, a reader we did not write, opens the workbook of each kind and
// every sheet's CSV (cells as shown) equals its expected file. Set
// CARVANTA_WRITE_EXPECTED=1 to write the expected files anew.
TEST_F(Workbook, OpenedByLibreOffice) {
  // Skipped, not failed, on a machine without LibreOffice, so the rest of the tests can still pass
  // there.
  if (!testing::hasTool("soffice")) GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
  // The file name is the prefix of the expected CSV files; renaming one means renaming or
  // rewriting those files.
  struct Fixture {
    const char* file;
    const char* problem;
    const char* solution;
  } fixtures[] = {{"tsp", "Round", kTsp},
                  {"vrp", "Tours", kVrp},
                  {"pdp", "Rides", kPdp},
                  {"tpp", "Plan", kTpp},
                  {"multicommodity", "Goods", kFlows},
                  {"wlp", "Sites", kWlp},
                  {"mcp", "Cover", kMcp}};
  testing::TempFolder folder;
  // The profile lies in the temporary folder, so the run neither uses nor changes the user's own
  // LibreOffice settings. The workbook paths are appended below, so one start converts them all.
  std::vector<std::string> argv{"soffice",
                                "--headless",
                                "-env:UserInstallation=file://" + (folder.path() / "profile").string(),
                                "--convert-to",
                                "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                "--outdir",
                                (folder.path() / "csv").string()};
  std::map<std::string, std::vector<std::string>> sheetNames;
  // A fixed time in place of the system clock, so the workbooks do not depend on when the test
  // runs.
  const WallClock clock = [] { return std::time_t{1767225600}; };
  for (const auto& f : fixtures) {
    const auto sheets = solutionSheets(solved(f.problem, f.solution));
    // The names are noted while the sheets are built, since the name of a sheet is part of the
    // name of its CSV file.
    for (const auto& s : sheets) sheetNames[f.file].push_back(s.name);
    argv.push_back(folder.write(std::string(f.file) + ".xlsx", solutionXlsx(*state_, clock)).string());
  }
  const auto run = runTool(argv);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const bool write = qEnvironmentVariableIsSet("CARVANTA_WRITE_EXPECTED");
  const std::filesystem::path expected = APP_TEST_DATA "/workbooks";
  for (const auto& [file, names] : sheetNames)
    for (const auto& name : names) {
      // LibreOffice writes one file for each sheet, named after the workbook and the sheet, as in
      // "tsp-Legs.csv".
      const std::string csv = file + "-" + name + ".csv";
      // Read as binary, here and for the expected file, so that line ends and the encoding are
      // compared byte for byte.
      std::ifstream in(folder.path() / "csv" / csv, std::ios::binary);
      ASSERT_TRUE(in.good()) << csv << " was not written: " << run.out;
      const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // In this mode nothing is compared: the files just converted replace the expected ones, so
      // the changes have to be looked through before they are kept.
      if (write) {
        std::filesystem::create_directories(expected);
        std::ofstream(expected / csv, std::ios::binary) << got;
        continue;
      }
      std::ifstream want(expected / csv, std::ios::binary);
      ASSERT_TRUE(want.good()) << "no expected file " << csv;
      EXPECT_EQ(got, std::string((std::istreambuf_iterator<char>(want)), std::istreambuf_iterator<char>())) << csv;
    }
}

}  // namespace
}  // namespace app
