/*
 * Checks the flow records from JSON to result: the fixture opens a small scenario, stores a
 * solution and compares the offsets, colours, points, labels and order of the records made from
 * it. One test goes on to the lines that solutionLines makes from the records. The last needs no
 * state, as it only compares segment keys with each other and with printf's output.
 */
#include "app/ui/map_view/map_flows.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_lines.h"
#include "app/ui/map_view/map_testing.h"

namespace app::map {
namespace {

using app::testing::doc;

// Four nodes on the equator, a to d from west to east, and one further north.
const char* kLine = R"([
    {"id": "a", "coordinates": [0, 0.0], "roles": ["depot"]},
    {"id": "b", "coordinates": [0, 0.1], "roles": ["customer"], "demand": 1},
    {"id": "c", "coordinates": [0, 0.2], "roles": ["customer"], "demand": 1},
    {"id": "d", "coordinates": [0, 0.3], "roles": ["customer"], "demand": 1},
    {"id": "n", "coordinates": [0.1, 0.1], "roles": ["customer"], "demand": 1}])";
const char* kVrp = R"(, "problems": [{"name": "V", "type": "vrp"}])";

// Writes each tour's stops as the JSON of its legs, one per pair of neighbours: "a", "b", "c"
// gives the legs a to b and b to c. A tour of one stop gets an empty list of legs.
std::string legs(std::initializer_list<std::initializer_list<const char*>> tours) {
  std::string out = R"({"routes": [)";
  bool firstTour = true;
  for (auto tour : tours) {
    out += firstTour ? "" : ",";
    firstTour = false;
    out += R"({"legs": [)";
    const char* previous = nullptr;
    bool firstLeg = true;
    for (const char* stop : tour) {
      if (previous) {
        out += std::string(firstLeg ? "" : ",") + R"({"from": ")" + previous + R"(", "to": ")" + stop + "\"}";
        firstLeg = false;
      }
      previous = stop;
    }
    out += "]}";
  }
  return out + "]}";
}

class FlowRecords : public ::testing::Test, public app::testing::LogicHarness {
 protected:
  std::vector<FlowRecord> of(const std::string& results) {
    AppState& s = open(doc(kLine, kVrp), std::string("V"));
    storeSolution(s, results);
    return flowRecords(s);
  }
};

TEST_F(FlowRecords, ToursSharingASegmentLieBesideEachOtherInTourOrder) {
  struct Case {
    const char* name;
    std::string results;
    std::vector<std::vector<double>> offsets;  // per record, per segment
  };
  // Records come in the order of the legs, so the second case lists a-b and b-n of tour 0, then
  // a-b and b-c of tour 1. Just a-b is shared and gets (0 - 0.5) * 4.5 = -2.25 and (1 - 0.5) * 4.5
  // = 2.25.
  const std::vector<Case> cases{
      {"one tour", legs({{"a", "b", "c"}}), {{0}, {0}}},
      {"two tours on a-b", legs({{"a", "b", "n"}, {"a", "b", "c"}}), {{-2.25}, {0}, {2.25}, {0}}},
      {"three tours on a-b", legs({{"a", "b"}, {"a", "b"}, {"a", "b"}}), {{-4.5}, {4.5 * 0}, {4.5}}},
      // The same segment twice in one tour counts once.
      {"a tour back and forth", legs({{"a", "b", "a"}, {"c", "d"}}), {{0}, {0}, {0}}},
      {"reversed direction shares the key", legs({{"a", "b"}, {"b", "a"}}), {{-2.25}, {2.25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto records = of(c.results);
    // Has to stop the test on a mismatch, because the loop below indexes c.offsets by record.
    ASSERT_EQ(records.size(), c.offsets.size());
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].offsets, c.offsets[i]) << i;
  }
}

TEST_F(FlowRecords, ColoursFollowTheTourNumberModuloEight) {
  std::initializer_list<const char*> tour{"a", "b"};
  // A lone tour takes the accent colour, which has the same value as the first of TOUR_COLORS.
  const auto one = of(legs({tour}));
  EXPECT_EQ(one[0].color, QColor::fromRgba(0xFF1D5FD1));
  const auto nine = of(legs({tour, tour, tour, tour, tour, tour, tour, tour, tour}));
  ASSERT_EQ(nine.size(), 9u);
  EXPECT_EQ(nine[1].color, QColor::fromRgba(0xFFC2185B));
  EXPECT_EQ(nine[8].color, nine[0].color);
  EXPECT_EQ(nine[0].label, "1");
}

TEST_F(FlowRecords, MissingNodesDrawNothingButKeepTheIndices) {
  // Five legs, of which the first ends at an unknown node: records 0 to 3 therefore stand for
  // connections 1 to 4.
  const auto records = of(R"({"routes": [{"legs": [{"from": "a", "to": "gone"}, {"from": "b", "to": "c"},
      {"from": "a", "to": "c", "path": ["a", "b", "c"]}, {"from": "a", "to": "d", "path": ["a", "zz", "d"]},
      {"from": "a", "to": "b", "path": ["a", "b"]}]}]})");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].index, 1);
  // Along its path through b: the joint once.
  EXPECT_EQ(records[1].points, (std::vector<GeoPoint>{{0, 0}, {0, 0.1}, {0, 0.2}}));
  EXPECT_EQ(records[1].offsets.size(), 2u);
  // A path naming a missing node, or of two ids, runs straight from end to end.
  EXPECT_EQ(records[2].points, (std::vector<GeoPoint>{{0, 0}, {0, 0.3}}));
  EXPECT_EQ(records[3].points, (std::vector<GeoPoint>{{0, 0}, {0, 0.1}}));
}

TEST_F(FlowRecords, SelectionMarksRecordsAndPutsThemLast) {
  const std::string results = legs({{"a", "b", "c"}, {"a", "d"}});
  auto ids = [](const std::vector<FlowRecord>& records) {
    std::vector<std::pair<int, bool>> out;
    for (const FlowRecord& r : records) out.emplace_back(r.index, r.selected);
    return out;
  };
  AppState& s = open(doc(kLine, kVrp), std::string("V"));
  storeSolution(s, results);
  // Connections 0 and 1 are the legs of the first tour, connection 2 is a to d.
  s.selectFlow(0);
  EXPECT_EQ(ids(flowRecords(s)), (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {0, true}}));
  // Each selection replaces the one before: connection 0 is no longer marked here, nor is
  // connection 2 once the node is highlighted.
  s.selectRoute(1);
  EXPECT_EQ(ids(flowRecords(s)), (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, true}}));
  s.highlightNode(std::string("b"));
  // Node b is the end of connection 0 and the start of connection 1, so both are marked.
  EXPECT_EQ(ids(flowRecords(s)), (std::vector<std::pair<int, bool>>{{2, false}, {0, true}, {1, true}}));
}

TEST_F(FlowRecords, FlowsAreLabelledInTheLanguagesNotation) {
  AppState& s = open(doc(kLine, R"(, "problems": [{"name": "T", "type": "tpp"}])"), std::string("T"));
  storeSolution(s, R"({"edges": [{"from": "a", "to": "b", "flow": 2}, {"from": "a", "to": "c", "flow": 1234.567}]})");
  auto records = flowRecords(s);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].label, "2");
  EXPECT_EQ(records[1].label, "1,234.57");
  EXPECT_EQ(records[1].color, QColor::fromRgba(0xFF1D5FD1));
  s.setLanguage("de");
  // The records have to be made again, because a label is a finished text in the language set when
  // flowSet ran.
  EXPECT_EQ(flowRecords(s)[1].label, "1.234,57");
}

TEST_F(FlowRecords, SolutionLinesFadeWhenStaleAndDoubleARepeatedLeg) {
  AppState& s = open(doc(kLine, kVrp), std::string("V"));
  // The stored legs have no passes entry, which is what marks a record as repeated; it has to come
  // from the state's connections.
  storeSolution(s, R"({"routes": [{"legs": [{"from": "a", "to": "b"}, {"from": "b", "to": "a"}]}],
      "edges": [{"from": "a", "to": "b", "usages": 2}]})");
  MapCamera camera;
  camera.size = {800, 600};
  camera.center = {0, 0.1};
  camera.zoom = 10;
  s.selectFlow(1);
  const auto records = flowRecords(s);
  ASSERT_EQ(records.size(), 2u);
  auto lines = solutionLines(camera, records, false);
  ASSERT_EQ(lines.size(), 4u);  // each repeated leg with its white centre line
  EXPECT_EQ(lines[0].width, 8);
  EXPECT_EQ(lines[1].color, QColor(Qt::white));
  EXPECT_EQ(lines[1].width, 3);
  EXPECT_EQ(lines[2].color, QColor(0xEF, 0x6C, 0x00));  // the selected leg stays orange
  EXPECT_EQ(lines[2].width, 8);
  EXPECT_EQ(lines[3].hit, 1);
  auto stale = solutionLines(camera, records, true);
  EXPECT_NEAR(stale[0].color.alphaF(), 0.4, 0.01);
  EXPECT_EQ(stale[2].color.alpha(), 255);
}

TEST(MapFlows, SegmentKeysAreTheSameBothWays) {
  EXPECT_EQ(segmentKey({1, 2}, {3, 4}), segmentKey({3, 4}, {1, 2}));
  EXPECT_EQ(segmentKey({1, 2}, {3, 4}), "1.00000,2.00000|3.00000,4.00000");
  EXPECT_NE(segmentKey({1, 2}, {3, 4}), segmentKey({1, 2}, {3, 4.00001}));
  // Each coordinate as printf's "%.5f" writes it, ties and signs included.
  for (double v : {0.000005, 0.000015, 52.123455, -13.000005, -0.0, 179.999995, 1e-9}) {
    // Large enough for the values above: at most nine characters each, three separators and the
    // final zero make 40.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.5f,%.5f|%.5f,%.5f", v, v, v, v);
    EXPECT_EQ(segmentKey({v, v}, {v, v}), expected) << v;
  }
  // A position far outside the world is written in full: its longitude still counts.
  EXPECT_NE(segmentKey({1e100, 1}, {0, 0}), segmentKey({1e100, 2}, {0, 0}));
  // The longest case: 309 digits, a sign, a point and five decimals make 316 characters, which
  // have to fit appendFixed's buffer.
  EXPECT_NE(segmentKey({-1.7e308, 1}, {0, 0}), segmentKey({-1.7e308, 2}, {0, 0}));
}

}  // namespace
}  // namespace app::map
