/*
 * Checks the geometry, look and hit testing of map lines against fixed cameras and small
 * documents. The first tests call the helpers directly on hand-made points: sideways shift,
 * splitting by offset, dash patterns and the pick of a line under the pointer. The fixture tests
 * open a document in the logic harness, turn its state into lines and compare order, width, colour
 * and dashes before and after a solution is stored. The last test looks up the same kind of hits
 * through an index over projected lines, which must be built after the projection.
 */
#include "app/ui/map_view/map_lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app_state_logic_testing.h"
#include "app/base/json_text.h"
#include "app/model/solution_fixtures.h"
#include "app/ui/map_view/map_testing.h"

namespace app::map {
namespace {

using testing::doc;

// The centre at latitude and longitude 0 keeps lines along the equator or a meridian parallel to
// the screen axes, so a sideways shift shows up in one coordinate only.
MapCamera camera() {
  MapCamera c;
  c.size = QSizeF(864, 820);
  c.center = {0, 0};
  c.zoom = 10;
  return c;
}

TEST(MapLines, BesideShiftsToTheRightOfTravelForPositiveOffsets) {
  const MapCamera c = camera();
  // Eastwards along the equator: right of travel is south, screen y grows.
  const std::vector<GeoPoint> east{{0, -0.1}, {0, 0}, {0, 0.1}};
  for (double offset : {-4.5, -2.25, 0.0, 2.25, 4.5}) {
    SCOPED_TRACE(offset);
    auto shifted = beside(c, east, offset);
    ASSERT_EQ(shifted.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      QPointF before = c.toScreen(east[k]), after = c.toScreen(shifted[k]);
      EXPECT_NEAR(after.y() - before.y(), offset, 1e-6);
      EXPECT_NEAR(after.x(), before.x(), 1e-6);
    }
  }
  // Northwards: right of travel is east.
  auto north = beside(c, {{-0.1, 0}, {0.1, 0}}, 2.25);
  EXPECT_NEAR(c.toScreen(north[0]).x() - c.toScreen({-0.1, 0}).x(), 2.25, 1e-6);
  // Two equal points stay where they are; one point too.
  const std::vector<GeoPoint> same{{0.01, 0.01}, {0.01, 0.01}};
  // Without a direction of travel there is no right-hand side, so the points must come back
  // exactly equal, not just near.
  EXPECT_EQ(beside(c, same, 4.5), same);
  EXPECT_EQ(beside(c, {{1, 1}}, 4.5), (std::vector<GeoPoint>{{1, 1}}));
}

TEST(MapLines, PartsShiftEachRunOfEqualOffsetsOnItsOwn) {
  const MapCamera c = camera();
  const std::vector<GeoPoint> points{{0, -0.2}, {0, -0.1}, {0, 0}, {0, 0.1}};
  // There is one offset per segment, so four points take three. The two equal offsets give one
  // piece over points 0 to 2, the zero gives a second over points 2 and 3.
  auto pieces = parts(c, points, {2.25, 2.25, 0});
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_EQ(pieces[0].size(), 3u);
  EXPECT_NEAR(c.toScreen(pieces[0][2]).y() - c.toScreen(points[2]).y(), 2.25, 1e-6);
  // The next piece starts on the unshifted geometry at the joining point.
  EXPECT_EQ(pieces[1], (std::vector<GeoPoint>{points[2], points[3]}));
  // All offsets zero: one line on its own geometry; no offsets: unchanged.
  EXPECT_EQ(parts(c, points, {0, 0, 0}), (std::vector<std::vector<GeoPoint>>{points}));
  EXPECT_EQ(parts(c, points, {}), (std::vector<std::vector<GeoPoint>>{points}));
}

TEST(MapLines, DashesAreStretchedToWholePatternsInPenWidths) {
  struct Case {
    double length, width, dash, gap;
  } cases[] = {
      {110, 1, 6, 5},                              // ten patterns exactly
      {110, 2, 3, 2.5},                            // divided by the pen width
      {115, 1, 6 * 115.0 / 110, 5 * 115.0 / 110},  // ten patterns, stretched
      {3, 1, 6 * 3.0 / 11, 5 * 3.0 / 11},          // shorter than one: one pattern, squeezed
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.length);
    auto pattern = dashPattern(k.length, k.width);
    ASSERT_EQ(pattern.size(), 2);
    EXPECT_NEAR(pattern[0], k.dash, 1e-9);
    EXPECT_NEAR(pattern[1], k.gap, 1e-9);
    // The pattern counts in pen widths, as Qt's dash patterns do, so it is multiplied by the width
    // to compare it with the length in pixels.
    const double period = (pattern[0] + pattern[1]) * k.width;
    // The small addition keeps a rounding error from leaving the length just under a whole
    // multiple, where fmod would return almost a full period instead of almost 0.
    EXPECT_NEAR(std::fmod(k.length + 1e-9, period), 0, 1e-6);
  }
}

TEST(MapLines, TheTopmostLineWithinReachIsHit) {
  const MapCamera c = camera();
  std::vector<MapLine> lines(3);
  lines[0].points = {{0, -0.1}, {0, 0.1}}, lines[0].hit = 0;
  lines[1].points = {{0, -0.1}, {0, 0.1}}, lines[1].hit = 1;
  lines[2].points = {{0, -0.1}, {0, 0.1}};  // no hit value: never hit
  QPointF mid = c.toScreen({0, 0});
  EXPECT_EQ(lineAt(c, lines, mid + QPointF(0, 5.9), 12), 1u);
  EXPECT_EQ(lineAt(c, lines, mid + QPointF(0, 6.1), 12), std::nullopt);
  // A line wider than the minimum is hit over its own width: half of 20 is 10, so 9 px away still
  // counts.
  lines[1].width = 20;
  EXPECT_EQ(lineAt(c, lines, mid + QPointF(0, 9), 12), 1u);
}

const char* kTransport = R"([
    {"id": "S1", "coordinates": [0, 0], "roles": ["supplier"], "supply": 10},
    {"id": "S2", "coordinates": [0, 1], "roles": ["supplier"], "supply": 5},
    {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 6},
    {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 4}])";

class NetworkLines : public ::testing::Test, public testing::LogicHarness {
 protected:
  // Opens a transport problem with two complete edges and a third to X, which no node defines.
  // With `solved`, a solution is put straight into the state, stamped with the edit count and
  // structure read after opening, so that it belongs to the document as it stands.
  AppState& transport(bool solved) {
    AppState& s = open(doc(kTransport, R"(, "networks": {"net": {"edges": [{"from": "S1", "to": "C1"},
        {"from": "S2", "to": "C2"}, {"from": "S1", "to": "X"}]}},
        "problems": [{"name": "T", "type": "tpp", "network": "net"}])"),
                       std::string("T"));
    if (solved) {
      const auto [edges, nodes] = s.structure();
      s.solutions["T"] =
          SolutionState{readJson(std::string(R"({"status": "solution", "results": )") + fixtures::tpp + "}").asObject(),
                        s.editCount, edges, nodes};
    }
    return s;
  }
};

TEST_F(NetworkLines, SelectedLastDimmedUnderASolutionMissingEndsSkipped) {
  AppState& s = transport(false);
  auto lines = networkLines(s, true);
  ASSERT_EQ(lines.size(), 2u);  // the edge to a missing node draws nothing
  // The hit value is the index of the edge in the network, not the place in the list of lines.
  EXPECT_EQ(lines[0].hit, 0);
  EXPECT_EQ(lines[0].width, 3);
  EXPECT_EQ(lines[0].borderWidth, 1);
  EXPECT_FALSE(lines[0].dashed);

  s.selectEdge(0);
  lines = networkLines(s, true);
  // Selecting edge 0 moves its line to the end of the list, which is painted last, while its hit
  // value stays 0.
  EXPECT_EQ(lines.back().hit, 0);  // drawn on top
  EXPECT_EQ(lines.back().width, 5);
  EXPECT_EQ(lines.back().color, QColor(0xEF, 0x6C, 0x00));

  AppState& solved = transport(true);
  // Makes sure the stored solution really yields connections; otherwise the checks of the dimmed
  // look below would have nothing to rest on.
  ASSERT_FALSE(solved.connections().empty());
  lines = networkLines(solved, true);
  EXPECT_TRUE(lines[0].dashed);
  EXPECT_EQ(lines[0].width, 2);
  EXPECT_EQ(lines[0].borderWidth, 0);
  EXPECT_NEAR(lines[0].color.alphaF(), 0.45, 0.01);
  EXPECT_FALSE(networkLines(solved, false)[0].dashed);  // solution layer off: solid
}

}  // namespace
}  // namespace app::map

namespace app::map {
namespace {

// Only p1 qualifies: p2 names a node that does not exist, p3 leads to an inactive delivery and p4
// is itself inactive.
TEST(RequestLines, FromEveryActivePickupToItsActiveDelivery) {
  app::testing::LogicHarness h;
  AppState& s = h.open(app::testing::doc(R"([
      {"id": "d", "coordinates": [0, 0], "roles": ["depot"]},
      {"id": "p1", "coordinates": [0, 1], "roles": ["pickup"], "deliveryTo": "q1"},
      {"id": "p2", "coordinates": [0, 2], "roles": ["pickup"], "deliveryTo": "nobody"},
      {"id": "p3", "coordinates": [0, 3], "roles": ["pickup"], "deliveryTo": "q3"},
      {"id": "p4", "coordinates": [0, 4], "roles": ["pickup"], "deliveryTo": "q1", "active": false},
      {"id": "q1", "coordinates": [1, 1], "roles": ["delivery"]},
      {"id": "q3", "coordinates": [1, 3], "roles": ["delivery"], "active": false}])",
                                         R"(, "problems": [{"name": "P", "type": "pdp"}])"),
                       std::string("P"));
  auto lines = requestLines(s, true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points, (std::vector<GeoPoint>{{0, 1}, {1, 1}}));
  EXPECT_TRUE(lines[0].dashed);
  EXPECT_EQ(lines[0].width, 1.5);
  // This tests that the optional is empty; a hit value of 0 would count as true here and fail.
  EXPECT_FALSE(lines[0].hit);
  EXPECT_NEAR(lines[0].color.alphaF(), 0.8, 0.01);  // no solution yet: not faded
  // A solution without routes is enough to fade the request lines from 0.8 to 0.35, and switching
  // the solution layer off brings 0.8 back.
  storeSolution(s, R"({"routes": []})");
  EXPECT_NEAR(requestLines(s, true)[0].color.alphaF(), 0.35, 0.01);
  EXPECT_NEAR(requestLines(s, false)[0].color.alphaF(), 0.8, 0.01);
}

TEST(LineIndex, FindsTheTopmostLineThroughItsCells) {
  MapCamera c;
  c.size = {800, 600};
  c.center = {0, 0};
  c.zoom = 12;
  std::vector<MapLine> lines(3);
  lines[0].points = {{0, -0.1}, {0, 0.1}};
  lines[0].hit = 0;
  lines[1].points = {{-0.1, 0}, {0.1, 0}};
  lines[1].hit = 1;
  lines[2].points = {{0, -0.1}, {0, 0.1}};  // no hit value: never found
  ProjectedLines projected;
  // The index is built from the projected lines, so the projection has to come first.
  projected.build(lines, c);
  LineIndex index;
  index.build(lines, projected, 12);
  // The index works in world pixels; adding the camera's origin turns a screen position into one.
  auto at = [&](QPointF screen) { return index.at(screen + c.origin()); };
  EXPECT_EQ(at({400, 300}), 1u);    // the crossing: the later line is on top
  EXPECT_EQ(at({200, 305.9}), 0u);  // within half the minimum hit width
  EXPECT_EQ(at({200, 306.1}), std::nullopt);
  EXPECT_EQ(at({403, 100}), 1u);
  EXPECT_EQ(at({700, 500}), std::nullopt);
}

}  // namespace
}  // namespace app::map
