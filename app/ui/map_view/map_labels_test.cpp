#include "app/ui/map_view/map_labels.h"

#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_testing.h"

namespace app::map {
namespace {

using app::testing::doc;

// Every character 7 px wide, 14 px high: box sizes are easy to read.
LabelSizer fixedSizer(int* measured = nullptr) {
  return LabelSizer(
      [measured](const QString& text, const MapLabel&) {
        if (measured) ++*measured;
        return QSizeF(7.0 * text.size(), 14);
      },
      QStringLiteral("Test"));
}

MapCamera view() {
  MapCamera c;
  c.size = {800, 600};
  c.center = {0, 0};
  c.zoom = 10;
  return c;
}

MapLabel nodeLabel(GeoPoint at, std::string text) {
  MapLabel l;
  l.point = at;
  l.text = std::move(text);
  return l;
}

TEST(MapLabels, PointsAlongAPolylineByItsLengthInDegrees) {
  struct Case {
    std::vector<GeoPoint> points;
    double fraction;
    GeoPoint expected;
  };
  const std::vector<Case> cases{
      {{{0, 0}, {0, 4}}, 0.5, {0, 2}},
      {{{0, 0}, {0, 1}, {3, 1}}, 0.5, {1, 1}},  // 2 of 4 degrees: one into the second segment
      {{{0, 0}, {0, 1}, {3, 1}}, 0.25, {0, 1}},
      {{{0, 0}, {0, 1}, {3, 1}}, 1.0, {3, 1}},
      {{{5, 5}, {5, 5}}, 0.5, {5, 5}},  // two identical points: the first
      {{{2, 3}}, 0.7, {2, 3}},          // fewer than two points: the first
  };
  for (const Case& c : cases) {
    const GeoPoint p = labelAt(c.points, c.fraction);
    EXPECT_NEAR(p.lat, c.expected.lat, 1e-12);
    EXPECT_NEAR(p.lon, c.expected.lon, 1e-12);
  }
}

TEST(MapLabels, BoxesBesideAboveBelowOrCentredOnTheAnchor) {
  const QPointF p(100, 50);
  const QSizeF s(40, 20);
  EXPECT_EQ(labelRect(p, s, LabelSide::right), QRectF(114, 40, 40, 20));
  EXPECT_EQ(labelRect(p, s, LabelSide::left), QRectF(46, 40, 40, 20));
  EXPECT_EQ(labelRect(p, s, LabelSide::above), QRectF(80, 20, 40, 20));
  EXPECT_EQ(labelRect(p, s, LabelSide::below), QRectF(80, 60, 40, 20));
  EXPECT_EQ(labelRect(p, s, LabelSide::centred), QRectF(80, 40, 40, 20));
}

TEST(MapLabels, SizesArePaddedCappedAt220AndCachedWithABound) {
  int measured = 0;
  LabelSizer sizer = fixedSizer(&measured);
  MapLabel l = nodeLabel({0, 0}, "abcd");
  EXPECT_EQ(sizer.size(l), QSizeF(28 + 12, 14 + 4));
  EXPECT_EQ(sizer.size(l), QSizeF(40, 18));
  EXPECT_EQ(measured, 1);
  l.borderColor = 0xFF000000;
  l.borderWidth = 2;
  l.connection = true;  // another size, so another key
  EXPECT_EQ(sizer.size(l), QSizeF(28 + 12 + 4, 14 + 4 + 4));
  l.borderWidth = 1;  // the selected connection's label and another of the same text
  EXPECT_EQ(sizer.size(l), QSizeF(28 + 12 + 2, 14 + 4 + 2));
  EXPECT_EQ(sizer.size(nodeLabel({0, 0}, std::string(40, 'x'))).width(), 220 + 12);
  for (int i = 0; sizer.cached() < LabelSizer::maxEntries; ++i) sizer.size(nodeLabel({0, 0}, std::to_string(i)));
  sizer.size(nodeLabel({0, 0}, "one more"));
  EXPECT_EQ(sizer.cached(), 1u);
}

TEST(MapLabels, PlacementTakesTheFirstFreeSideAndAnchor) {
  LabelSizer sizer = fixedSizer();
  const MapCamera c = view();
  const GeoPoint centre{0, 0};
  const QPointF p = c.toScreen(centre);
  // Two labels at one place: the first to the right, the second to the left.
  auto placed = placeLabels({nodeLabel(centre, "first"), nodeLabel(centre, "second")}, {centre}, c, sizer);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].side, LabelSide::right);
  EXPECT_EQ(placed[1].side, LabelSide::left);
  EXPECT_EQ(placed[1].rect.right(), p.x() - 14);

  // Partly off the screen on the right: placed there. Wholly off: no label,
  // although its left box would be visible.
  const GeoPoint edge = c.toGeo({770, 250});
  const GeoPoint beyond = c.toGeo({787, 350});  // its right box starts at 801
  placed = placeLabels({nodeLabel(edge, "edge"), nodeLabel(beyond, "beyond")}, {}, c, sizer);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].label, 0u);
  EXPECT_EQ(placed[0].side, LabelSide::right);

  // A connection label whose middle is taken tries 0.35, 0.65, ... centred.
  MapLabel flow;
  flow.connection = flow.boxed = true;
  flow.text = "7";
  const std::vector<GeoPoint> line{c.toGeo({100, 300}), c.toGeo({700, 300})};
  flow.point = labelAt(line, 0.5);
  for (double f : {0.35, 0.65, 0.25, 0.75, 0.15, 0.85}) flow.alternatives.push_back(labelAt(line, f));
  placed = placeLabels({nodeLabel(c.toGeo({386, 300}), "block"), flow}, {c.toGeo({400, 300})}, c, sizer);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[1].side, LabelSide::centred);
  EXPECT_NEAR(placed[1].rect.center().x(), 100 + 0.35 * 600, 1e-6);
  EXPECT_NEAR(placed[1].rect.center().y(), 300, 1e-6);

  // A symbol blocks a box that overlaps it by more than a pixel.
  placed = placeLabels({nodeLabel(centre, "x")}, {centre, c.toGeo(p + QPointF(30, 0))}, c, sizer);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].side, LabelSide::left);
}

class LabelCollection : public ::testing::Test, public app::testing::LogicHarness {};

TEST_F(LabelCollection, InOrderOfPriorityAndOnlyNodesWithoutTheSolution) {
  AppState& s = open(doc(R"([
      {"id": "a", "name": "Alpha", "coordinates": [0, 0], "roles": ["supplier"], "supply": 1},
      {"id": "i", "name": "Idle", "coordinates": [0, 1], "roles": ["customer"], "active": false},
      {"id": "b", "name": "Beta", "coordinates": [0, 2], "roles": ["customer"], "demand": 1}])",
                         R"(, "problems": [{"name": "T", "type": "tpp"}])"),
                     std::string("T"));
  storeSolution(s, R"({"edges": [{"from": "a", "to": "b", "flow": 1}]})");
  s.selectNode(std::string("b"));
  s.selectFlow(0);
  auto texts = [](const std::vector<MapLabel>& labels) {
    std::vector<std::string> out;
    for (const MapLabel& l : labels) out.push_back(l.text);
    return out;
  };
  const auto records = flowRecords(s);
  const auto labels = collectLabels(s, records, true);
  EXPECT_EQ(texts(labels), (std::vector<std::string>{"Beta", "1", "Alpha", "Idle"}));
  EXPECT_EQ(labels[1].textColor, 0xFFC25A0Eu);  // the selected connection
  EXPECT_EQ(labels[1].borderColor, 0xFFEF6C00u);
  EXPECT_EQ(labels[1].borderWidth, 2);
  EXPECT_EQ(labels[1].alternatives.size(), 6u);
  EXPECT_EQ(labels[3].textColor, 0xFF5B6470u);  // a node that takes no part
  EXPECT_FALSE(labels[0].borderColor);
  EXPECT_EQ(texts(collectLabels(s, records, false)), (std::vector<std::string>{"Beta", "Alpha", "Idle"}));
  s.selectFlow(0);  // cleared: the connection's own colour, in its darker text blue
  const auto plain = collectLabels(s, flowRecords(s), true);
  EXPECT_EQ(plain[1].textColor, 0xFF174BA6u);
  EXPECT_EQ(plain[1].borderColor, 0xFF1D5FD1u);
}

}  // namespace
}  // namespace app::map
