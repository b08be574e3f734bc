/*
 * Checks the node symbols at three levels: the mark a role list gives, the look a node gets within
 * a small scenario, and the pixels a sprite shows for a look set by hand. The scenario tests open
 * a JSON document with a chosen problem, read looks, then call `storeSolution` and read them
 * again. The order matters, because a solution is filed under the chosen problem with the
 * structure and edit count of that moment. Looks are plain values, so one taken earlier does not
 * follow later changes of the state.
 */
#include "app/ui/map_view/map_symbols.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "app/app_state_logic_testing.h"
#include "app/model/solution_fixtures.h"
#include "app/ui/map_view/map_testing.h"
#include "app/ui/theme.h"

namespace app::map {
namespace {

using app::testing::doc;
using Kind = SymbolLook::Kind;

// The lists with two roles fix the precedence: beside "candidate", "pickup" still decides the
// mark, while "customer" gives way to it. An empty list counts as transit.
TEST(MapSymbols, MarksOfRoleLists) {
  struct Case {
    std::vector<std::string> roles;
    Mark mark;
  };
  const std::vector<Case> cases{
      {{"supplier", "customer"}, Mark::source},
      {{"depot"}, Mark::source},
      {{"pickup", "candidate"}, Mark::pickup},
      {{"customer", "candidate"}, Mark::location},
      {{"delivery"}, Mark::sink},
      {{"transit"}, Mark::transit},
      {{}, Mark::transit},
  };
  // `front()` on an empty vector is undefined, so the last case prints an empty text instead.
  for (const Case& c : cases) EXPECT_EQ(markOf(c.roles), c.mark) << (c.roles.empty() ? "" : c.roles.front());
}

class Symbols : public ::testing::Test, public app::testing::LogicHarness {
 protected:
  // Builds a fresh context on each call, so changes of solution or selection show at once. The id
  // must exist in the scenario, as the node is dereferenced unchecked.
  SymbolLook look(AppState& s, const char* id, bool showSolution = true) {
    // The context holds only a raw pointer to the analysis, so this local must live until
    // `symbolLook` has returned. With the layer off, or no analysis to be had, the pointer is
    // null.
    auto analysis = showSolution ? s.analysis() : std::nullopt;
    const SymbolContext context = symbolContext(s, showSolution, analysis ? &*analysis : nullptr);
    return symbolLook(s, *s.scenario().node(id), context);
  }
};

// T and X have no roles but lie on edges of the network; O is inactive and on no edge, which sets
// it apart in the test below.
const char* kFlow = R"([
    {"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 5},
    {"id": "T", "coordinates": [0, 1]},
    {"id": "X", "coordinates": [0, 3]},
    {"id": "O", "coordinates": [0, 4], "active": false},
    {"id": "C", "coordinates": [1, 0], "roles": ["customer"], "demand": 5}])";
const char* kFlowProblem = R"(, "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"},
    {"from": "X", "to": "C"}]}}, "problems": [{"name": "F", "type": "mincostflow", "network": "net"}])";

TEST_F(Symbols, NodesWithoutARoleAreTransitDiamondsNetworkNodesOrGreyDiscs) {
  AppState& s = open(doc(kFlow, kFlowProblem), std::string("F"));
  const SymbolLook t = look(s, "T");
  EXPECT_EQ(t.kind, Kind::transitGauge);
  EXPECT_EQ(t.fraction, 1);  // no solution: full, in the role's border
  EXPECT_EQ(t.border, Ui::roleColors("transit").border.rgba());
  const SymbolLook o = look(s, "O");  // takes no part
  EXPECT_EQ(o.kind, Kind::shape);
  EXPECT_EQ(o.mark, Mark::transit);
  EXPECT_EQ(o.fill, 0xFFA3ABB5u);
  EXPECT_EQ(o.border, 0xFFA3ABB5u);
  EXPECT_EQ(o.size, 18);

  // With a solution: the transit gauge follows the flow through the node.
  storeSolution(s, R"({"edges": [{"from": "S", "to": "T", "flow": 5}],
      "nodes": {"T": {"flow": 5, "utilization": 0.999}, "X": {"flow": 0}}})");
  EXPECT_EQ(look(s, "T").border, colors::warning);
  // The look keeps the exact utilization; a fraction already rounded to a hundredth would be 1 and
  // fail here.
  EXPECT_NEAR(look(s, "T").fraction, 0.999, 1e-9);
  EXPECT_EQ(look(s, "X").border, colors::inactive);  // no flow
  EXPECT_EQ(look(s, "X").fraction, 0);
}

TEST_F(Symbols, CandidatesBeforeAndAfterSolvingAndOnTheSpotOfAnotherNode) {
  AppState& s = open(doc(R"([
      {"id": "W1", "coordinates": [0, 0], "roles": ["candidate"], "capacity": 5},
      {"id": "W2", "coordinates": [0, 1], "roles": ["candidate"], "capacity": 5},
      {"id": "W3", "coordinates": [1, 1], "roles": ["candidate"], "capacity": 5, "active": false},
      {"id": "C1", "coordinates": [0.000005, 0.000005], "roles": ["customer"], "demand": 2},
      {"id": "C2", "coordinates": [0, 1.00002], "roles": ["customer"], "demand": 2}])",
                         R"(, "problems": [{"name": "W", "type": "wlp"}])"),
                     std::string("W"));
  const SymbolLook w1 = look(s, "W1");
  EXPECT_EQ(w1.mark, Mark::location);
  EXPECT_FALSE(w1.filled);  // before solving: white with the purple border
  EXPECT_FALSE(w1.faded);
  // C1 is 0.000005 degrees from W1 in both coordinates, which still counts as the same spot and
  // raises the size from 18 to 24.
  EXPECT_EQ(w1.size, 24);             // a customer on its spot
  EXPECT_EQ(look(s, "W2").size, 18);  // 0.00002 degrees away is another spot
  const SymbolLook w3 = look(s, "W3");
  EXPECT_EQ(w3.fill, colors::inactive);
  EXPECT_FALSE(w3.filled);
  storeSolution(s, R"({"nodes": {"W1": {"open": 1}, "W2": {"open": 0}}, "assignments": [{"from": "W1", "to": "C1"}]})");
  EXPECT_TRUE(look(s, "W1").filled);
  EXPECT_FALSE(look(s, "W2").filled);
  EXPECT_TRUE(look(s, "W2").faded);
  // The solution is still stored here; only the context leaves it out.
  EXPECT_FALSE(look(s, "W1", false).filled);  // the solution layer off: as before solving
}

TEST_F(Symbols, GaugesPiesBadgesAndTheSelectionRing) {
  AppState& s = open(doc(R"([
      {"id": "S1", "coordinates": [0, 0], "roles": ["supplier"], "supply": 10},
      {"id": "S2", "coordinates": [0, 1], "roles": ["supplier"], "supply": 5},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 6},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 4}])",
                         R"(, "problems": [{"name": "T", "type": "tpp"}])"),
                     std::string("T"));
  EXPECT_EQ(look(s, "C1").kind, Kind::shape);  // no solution yet
  storeSolution(s, R"({"nodes": {"S1": {"flow": 7}, "S2": {"flow": 1}, "C1": {"flow": 6}, "C2": {"flow": 2}},
      "assignments": [{"from": "S1", "to": "C1", "flow": 6},
      {"from": "S1", "to": "C2", "flow": 1}, {"from": "S2", "to": "C2", "flow": 1}]})");
  const SymbolLook s1 = look(s, "S1"), s2 = look(s, "S2"), c1 = look(s, "C1"), c2 = look(s, "C2");
  EXPECT_EQ(s1.kind, Kind::supplyGauge);
  // 7 sent of a supply of 10.
  EXPECT_NEAR(s1.fraction, 0.7, 1e-9);
  EXPECT_EQ(s1.badge, 0);  // a supplier never carries the badge
  // S2 sends only 1 of 5 and keeps its role's border, whereas a customer served in part gets the
  // warning colour.
  EXPECT_EQ(s2.border, Ui::roleColors("supplier").border.rgba());
  EXPECT_EQ(c1.kind, Kind::demandPie);
  EXPECT_EQ(c1.ring, Ui::roleColors("customer").border.rgba());
  EXPECT_EQ(c1.ringWidth, 2.5);
  // C1 has S1 as its single sender, and one sender shows no badge.
  EXPECT_EQ(c1.badge, 0);
  EXPECT_EQ(c2.ring, colors::warning);  // 2 of 4 delivered
  EXPECT_EQ(c2.ringWidth, 3);
  EXPECT_NEAR(c2.fraction, 0.5, 1e-9);
  EXPECT_EQ(c2.badge, 2);  // two senders
  EXPECT_FALSE(c2.selected);
  s.selectNode(std::string("C2"));
  EXPECT_TRUE(look(s, "C2").selected);
  // While drawing an edge the ring moves to the tapped start node.
  s.setDrawingEdge(true);
  // Drawing mode has to be on before the tap, so that the tap picks the start of an edge.
  s.tapNode("S1");
  EXPECT_FALSE(look(s, "C2").selected);
  EXPECT_TRUE(look(s, "S1").selected);
}

TEST(MapSymbols, SpritesPaintTheShapeAroundTheirCentre) {
  // 52 / 2 puts the centre at pixel (26, 26).
  const QPoint c(SPRITE_SIDE / 2, SPRITE_SIDE / 2);
  SymbolLook sink;
  sink.mark = Mark::sink;
  sink.fill = 0xFF3DA672;
  QImage image = symbolSprite(sink);
  EXPECT_EQ(image.pixelColor(c), QColor(Qt::white));
  // With the default size of 18 the shape reaches 9 pixels from the centre: 7 is still in its
  // colour, while 24 is outside it but inside the image.
  EXPECT_EQ(image.pixelColor(c + QPoint(7, 0)), QColor(0x3D, 0xA6, 0x72));
  EXPECT_EQ(image.pixelColor(c + QPoint(24, 0)).alpha(), 0);
  SymbolLook pie = sink;
  pie.kind = Kind::demandPie;
  pie.size = 19;
  pie.fraction = 0;  // only the white disc and the ring
  pie.ring = 0xFF2A7A52;
  image = symbolSprite(pie);
  // The probes lie on the diagonals, away from the sector's straight edges, where smoothing could
  // blend the colours. Image y grows downwards, so (3, -3) is the upper right quarter.
  EXPECT_EQ(image.pixelColor(c + QPoint(-3, -3)), QColor(Qt::white));
  pie.fraction = 0.25;  // the sector from twelve to three o'clock
  image = symbolSprite(pie);
  EXPECT_EQ(image.pixelColor(c + QPoint(3, -3)), QColor(0x3D, 0xA6, 0x72));
  EXPECT_EQ(image.pixelColor(c + QPoint(-3, 3)), QColor(Qt::white));
  SymbolLook selected = sink;
  selected.selected = true;
  image = symbolSprite(selected);
  // 13 pixels from the centre is 4 beyond the shape's edge, where the selection ring runs.
  EXPECT_EQ(image.pixelColor(c + QPoint(9 + 3 + 1, 0)), QColor::fromRgba(colors::accent));
  // Selection takes part in equality, so the two looks cannot share a cached sprite.
  EXPECT_FALSE(sink == selected);
  SymbolLook near = pie;
  near.fraction = 0.251;  // the same sprite: fractions to a hundredth
  EXPECT_TRUE(near.quantized() == pie.quantized());
  // Equal keys must hash alike, or a lookup in a hashed cache could miss the sprite already
  // stored.
  EXPECT_EQ(SymbolLook::Hash()(near.quantized()), SymbolLook::Hash()(pie.quantized()));
}

}  // namespace
}  // namespace app::map
