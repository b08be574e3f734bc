// The shared building blocks: merging places in the node list, the "#k" ids,
// addresses, the matrix settings and the scenario skeleton.
#include "carvantaCore/convert/convertBlocks.h"

#include <gtest/gtest.h>

#include "carvantaCore/convert/convertTestSupport.h"
#include "carvantaCore/convert/legacyReader.h"

namespace carvantaCore::convertX {
namespace {

using base::Json;
using testing::outcome;

// The entries of more are written last, so they can also replace ID, y or x.
Json row(const std::string& id, double y, double x, Json more = Json::object()) {
  Json r = {{"ID", id}, {"y", y}, {"x", x}};
  for (auto it = more.begin(); it != more.end(); ++it) r[it.key()] = it.value();
  return r;
}

TEST(NodeList, APlaceWithinOneMillionthOfADegreeIsOneNode) {
  NodeList nodes;
  // The null minSupply must not appear in the dump below, since null attributes are not stored.
  Json& first = nodes.add(row("A", 50, 8, {{"Name", "Alpha"}}), {"supplier"}, {{"supply", 5}, {"minSupply", nullptr}});
  // Both coordinates are 0.0000005 off, half the tolerance. The empty supply is not null and so
  // replaces 5, whereas the name "Other" is dropped because merging leaves the name alone.
  Json& again = nodes.add(row("A", 50.0000005, 8.0000005, {{"Name", "Other"}}), {"customer", "supplier"},
                          {{"demand", 3}, {"supply", ""}});
  // Equal addresses show that the second call returned the stored node itself and not a copy.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(nodes.size(), 1u);
  // Comparing the dumped text checks the key order too: demand follows supply because merging
  // appends new keys at the end.
  EXPECT_EQ(first.dump(), R"({"id":"A","name":"Alpha","coordinates":[50.0,8.0],"roles":["supplier","customer"],)"
                          R"("supply":"","demand":3})");
  // A value of nothing keeps the earlier value.
  nodes.add(row("A", 50, 8), {"supplier"}, {{"demand", nullptr}});
  EXPECT_EQ(first["demand"], 3);
}

TEST(NodeList, TheSameIdAtAnotherPlaceGetsTheSmallestFreeNumber) {
  NodeList nodes;
  nodes.add(row("A", 50, 8), {});
  nodes.add(row("A#2", 40, 8), {});  // a row of the file that already used the suffix
  // 0.00001 degrees is ten times the tolerance, so this is another place. The search starts at 2,
  // finds "A#2" taken by the row above and settles on 3.
  EXPECT_EQ(nodes.add(row("A", 50.00001, 8), {})["id"], "A#3");
  EXPECT_EQ(nodes.add(row("A", 50, 8.00001), {})["id"], "A#4");
  // Only the node of the bare id is compared: the place of A#3 is another node again.
  EXPECT_EQ(nodes.add(row("A", 50.00001, 8), {})["id"], "A#5");
  EXPECT_EQ(nodes.add(row("B", 1, 1), {})["id"], "B");
  // The suffix search is kept per id, so B starts at 2 although A has already reached 5.
  EXPECT_EQ(nodes.add(row("B", 2, 1), {})["id"], "B#2");
  // The name is trimmed before the lookup, and a suffixed node is reached only by its full id.
  EXPECT_EQ(nodes.idOf(" A#3 "), "A#3");
  EXPECT_EQ(outcome([&] { nodes.idOf("Z"); }), "ValueError: unknown node Z");
}

TEST(NodeList, IdsNamesAndAddressesFromTheRow) {
  struct Case {
    const char* why;
    Json row;
    const char* idColumn;
    const char* expected;
  };
  // The first case also shows that the id is trimmed while the name keeps its blanks. In the last
  // one the blank City and the empty Country leave no key, and Street is stored with its leading
  // blank.
  const Case cases[] = {
      {"an id of zero falls back to the name",
       {{"ID", 0}, {"Name", " Köln "}, {"y", 1}, {"x", 2}},
       "ID",
       R"({"id":"Köln","name":" Köln ","coordinates":[1.0,2.0],"roles":[]})"},
      {"neither id nor name",
       {{"ID", ""}, {"y", 1}, {"x", 2.5}},
       "ID",
       R"({"id":"","name":"","coordinates":[1.0,2.5],"roles":[]})"},
      {"a numeric name stays a number",
       {{"Name", 17}, {"y", 1}, {"x", 2}},
       "Name",
       R"({"id":"17","name":17,"coordinates":[1.0,2.0],"roles":[]})"},
      {"address cells with text only; a postcode read as a number loses its zero",
       {{"ID", "A"},
        {"y", 1},
        {"x", 2},
        {"Street", " Hauptstr. 1"},
        {"PostCode", 1067},
        {"City", " "},
        {"Country", ""}},
       "ID",
       R"({"id":"A","name":"A","coordinates":[1.0,2.0],"roles":[],)"
       R"("addressDetails":{"street":" Hauptstr. 1","postcode":"1067"}})"},
  };
  for (const Case& c : cases) {
    // A fresh list for each case, since several of them share the id "A" or would otherwise meet
    // earlier nodes.
    NodeList nodes;
    EXPECT_EQ(nodes.add(c.row, {}, {}, {.idColumn = c.idColumn}).dump(), c.expected) << c.why;
  }
  NodeList nodes;
  // Needs a named string: RowLabel holds only a pointer to the source, and the message is built
  // later from it.
  const std::string file = "f.TSPX";
  EXPECT_EQ(outcome([&] {
              nodes.add({{"ID", "A"}, {"x", 1}}, {}, {}, {.where = rowLabel(file, "NODES", 4)});
            }),
            "LookupError: f.TSPX NODES row 4: no column y");
  EXPECT_EQ(outcome([&] {
              nodes.add({{"ID", "A"}, {"x", 1}, {"y", "north"}}, {}, {}, {.where = rowLabel(file, "NODES", 4)});
            }),
            "ValueError: f.TSPX NODES row 4: y 'north' is not a number");
  // Both rows failed while their coordinates were read, before a node was made.
  EXPECT_EQ(nodes.size(), 0u);
}

TEST(MatrixSettings, DistanceOptionsGiveTheSettingsKindAndUnit) {
  struct Case {
    const char* options;  // lines of the OPTIONS section
    const char* settings;
    const char* kind;  // or the skip / error text
    const char* distance;
  };
  // A factor of 2 makes GreatCircleM a cost per km and still sets the unit to m. The factors 0 and
  // empty both act as 1, so those cases keep "distances". With OwnDef and SimpleMap together,
  // OwnDef decides the message.
  const Case cases[] = {
      {"", R"({"travelmode":"car"})", "distances", "km"},
      {"DistFunc\tGreatCircleM\nDistFactor\t2\n",
       R"({"travelmode":"car","matrixSource":"beeline","detourFactor":1.0,"costPerKm":2.0})", "costs", "m"},
      {"DistFunc\tOSM/TravelTimes\nDistFactor\t1,5\n", R"({"travelmode":"car","costPerHour":1.5})", "costs", "km"},
      {"DistFunc\tGreatCircleTravelTimes\n", R"({"travelmode":"car","matrixSource":"beeline","detourFactor":1.0})",
       "times", "km"},
      {"Distance\tGreatCircle\nDistFactor\t0\n", R"({"travelmode":"car","matrixSource":"beeline","detourFactor":1.0})",
       "distances", "km"},
      {"DistFunc\tOSM/DistancesM\nDistFactor\t\n", R"({"travelmode":"car"})", "distances", "m"},
      {"DistFunc\tOwnDef\nMap\tSimpleMap\n", "", "SkipFile: own matrix (DistFunc OwnDef)", ""},
      {"Map\tSimpleMap\n", "", "SkipFile: planar coordinates (Map SimpleMap)", ""},
      {"DistFactor\tdouble\n", "", "ValueError: option DistFactor: 'double' is not a number", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Json data = parse(std::string("X 1\nOPTIONS\n") + c.options, "x");
    // Built anew for each case because matrixSettings writes to it; "km" in the table means it was
    // left untouched.
    Json units = {{"distance", "km"}, {"time", "h"}};
    std::pair<Json, std::string> result;
    // result is filled only when nothing is thrown, so a failing case compares the message and
    // skips the other checks.
    const std::string failure = outcome([&] { result = matrixSettings(data, units); });
    if (failure != "ok") {
      EXPECT_EQ(failure, c.kind);
      continue;
    }
    EXPECT_EQ(result.first.dump(), c.settings);
    EXPECT_EQ(result.second, c.kind);
    EXPECT_EQ(units["distance"], c.distance);
  }
}

TEST(ScenarioSkeleton, KeysInOrderNameFromTheDescription) {
  NodeList nodes;
  nodes.add(row("A", 1, 2), {});
  const Json problems = Json::array({{{"name", "p"}, {"type", "tsp"}}});
  // problems is const and is copied into the skeleton, so it can serve both calls; nodes is passed
  // by reference and is empty after this one.
  const Json described = scenario(
      parse("TSPX 2.0\nA round trip\n", "x"), "tour", "tour.TSPX",
      {.units = {{"distance", "km"}}, .matrix = {{"travelmode", "car"}}, .nodes = nodes, .problems = problems});
  const std::vector<std::string> keys = base::keysOf(described);
  // Keys are compared as a list, so their order counts as well as their presence.
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "id", "name", "source", "units", "matrix", "nodes",
                                            "networks", "vehicles", "problems", "description"}));
  EXPECT_EQ(described["name"], "A round trip");
  EXPECT_EQ(described["source"], "tour.TSPX (TSPX 2.0)");
  EXPECT_EQ(described["networks"], Json::object());
  EXPECT_EQ(described["vehicles"], Json::array());

  // The single line has neither version nor description: the name falls back to the id, the source
  // ends in "(TSPX )" and no description key is written.
  const Json plain = scenario(
      parse("TSPX\n", "x"), "tour", "old/tour.TSPX",
      {.units = {}, .matrix = {}, .nodes = nodes, .problems = problems, .vehicles = Json::array({{{"id", "V"}}})});
  EXPECT_EQ(plain["name"], "tour");
  EXPECT_EQ(plain["source"], "old/tour.TSPX (TSPX )");
  EXPECT_FALSE(plain.contains("description"));
  EXPECT_EQ(plain["vehicles"].size(), 1u);
}

// Only the exact "M" is the mark. The lower-case "m" goes through number, which hands back a text
// it cannot read, and "2,5" shows that a decimal comma is accepted.
TEST(UnlimitedOrNumber, TheMarkStaysEverythingElseIsReadAgain) {
  EXPECT_EQ(unlimitedOrNumber("M"), "M");
  EXPECT_EQ(unlimitedOrNumber(nullptr), nullptr);
  EXPECT_EQ(unlimitedOrNumber("2,5"), 2.5);
  EXPECT_EQ(unlimitedOrNumber(4), 4);
  EXPECT_EQ(unlimitedOrNumber("m"), "m");
}

}  // namespace
}  // namespace carvantaCore::convertX
