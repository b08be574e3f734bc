// The map widget on the offscreen platform, driven by QTest mouse events.
#include "app/ui/map_view/map_widget.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_colors.h"
#include "app/ui/map_view/map_legend.h"
#include "app/ui/map_view/map_overlays.h"
#include "app/ui/map_view/map_symbols.h"
#include "app/ui/map_view/map_testing.h"

namespace app::map {
namespace {

using testing::doc;

const char* kNodes = R"([
    {"id": "S1", "coordinates": [52.40, 13.00], "roles": ["supplier"], "supply": 10},
    {"id": "C1", "coordinates": [52.60, 13.50], "roles": ["customer"], "demand": 6},
    {"id": "C2", "coordinates": [52.30, 13.80], "roles": ["customer"], "demand": 4}])";

const char* kNetwork = R"(, "networks": {"net": {"edges": [{"from": "S1", "to": "C1"}]}},
    "problems": [{"name": "T", "type": "tpp", "network": "net"}])";

class MapWidgetTest : public ::testing::Test, public testing::LogicHarness {
 protected:
  MapWidget& show(AppState& s) {
    widget_ = std::make_unique<MapWidget>(s);
    widget_->resize(864, 820);
    widget_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget_.get()));
    QApplication::processEvents();
    return *widget_;
  }
  // Lets a ground tap pass the double-click wait.
  static void afterDoubleClickWait() { QTest::qWait(QApplication::doubleClickInterval() + 60); }
  QPoint at(GeoPoint p) const { return widget_->camera().toScreen(p).toPoint(); }
  std::unique_ptr<MapWidget> widget_;
};

TEST_F(MapWidgetTest, OpeningFitsTheNodesAndStoresTheVisibleArea) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  QApplication::processEvents();
  for (const Node& n : s.scenario().nodes()) {
    QPointF p = w.camera().toScreen(n.position());
    EXPECT_GE(p.x(), 56 - 1e-6);
    EXPECT_LE(p.x(), 864 - 56 + 1e-6);
  }
  ASSERT_TRUE(s.visibleArea);
  EXPECT_LT(s.visibleArea->first.lat, 52.30);
  EXPECT_GT(s.visibleArea->second.lon, 13.80);
}

TEST_F(MapWidgetTest, AnEmptyScenarioKeepsTheInitialCamera) {
  AppState& s = open(doc("[]"));
  MapWidget& w = show(s);
  EXPECT_EQ(w.camera().center, (GeoPoint{52.4, 13.4}));
  EXPECT_EQ(w.camera().zoom, 8);
}

// A file may hold positions far outside the world: the map still draws every
// node, and a candidate on the spot of a customer there is still told apart.
TEST_F(MapWidgetTest, NodesFarOutsideTheWorldAreDrawnLikeTheOthers) {
  AppState& s = open(doc(R"([
      {"id": "W1", "coordinates": [1e308, -1e308], "roles": ["candidate"]},
      {"id": "C1", "coordinates": [1e308, -1e308], "roles": ["customer"], "demand": 2},
      {"id": "W2", "coordinates": [-1e308, 1e308], "roles": ["candidate"]},
      {"id": "C2", "coordinates": [52.5, 13.4], "roles": ["customer"], "demand": 1}])",
                         R"(, "networks": {"net": {"edges": [{"from": "C2", "to": "C1"}]}},
      "problems": [{"name": "W", "type": "wlp"}, {"name": "F", "type": "mincostflow", "network": "net"}])"),
                     std::string("W"));
  MapWidget& w = show(s);
  QApplication::processEvents();
  std::vector<std::string> drawn;
  for (const SceneMarker& m : w.scene().markers) drawn.push_back(m.id);
  EXPECT_EQ(drawn, (std::vector<std::string>{"W1", "W2", "C1", "C2"}));
  const SymbolContext context = symbolContext(s, true, nullptr);
  EXPECT_EQ(symbolLook(s, *s.scenario().node("W1"), context).size, 24);  // the customer on its spot
  EXPECT_EQ(symbolLook(s, *s.scenario().node("W2"), context).size, 18);

  // An edge to such a node is drawn and looked for under the pointer.
  s.chooseProblem("F");
  QApplication::processEvents();
  EXPECT_EQ(w.scene().network.size(), 1u);
  for (int x = 0; x < w.width(); x += 48)
    for (int y = 0; y < w.height(); y += 41) QTest::mouseMove(&w, QPoint(x, y));
}

// The painted node symbols as assistive technology reads them: name and selection.
std::map<QString, bool> symbolsSeen(MapWidget& w) {
  std::map<QString, bool> seen;
  QAccessibleInterface* map = QAccessible::queryAccessibleInterface(&w);
  for (int i = 0; i < map->childCount(); ++i)
    if (QAccessibleInterface* c = map->child(i); c && !c->object() && c->role() == QAccessible::Button) {
      EXPECT_EQ(map->indexOfChild(c), i);
      seen[c->text(QAccessible::Name)] = c->state().selected;
    }
  return seen;
}

TEST_F(MapWidgetTest, AssistiveTechnologySeesEachNodeSymbolAsAButtonWithItsSelection) {
  AppState& s = open(doc(R"([
      {"id": "S1", "name": "Plant", "coordinates": [52.40, 13.00], "roles": ["supplier"], "supply": 10},
      {"id": "C1", "coordinates": [52.60, 13.50], "roles": ["customer"], "demand": 6},
      {"id": "C2", "coordinates": [52.30, 13.80], "roles": ["customer"], "demand": 4}])",
                         kNetwork),
                     std::string("T"));
  MapWidget& w = show(s);
  s.selectNode(std::nullopt);
  QApplication::processEvents();
  using Seen = std::map<QString, bool>;
  EXPECT_EQ(symbolsSeen(w), (Seen{{"Plant", false}, {"C1", false}, {"C2", false}}));
  s.selectNode("C1");
  QApplication::processEvents();
  EXPECT_EQ(symbolsSeen(w), (Seen{{"Plant", false}, {"C1", true}, {"C2", false}}));
  // While an edge is drawn, its start node is the selected one.
  s.setDrawingEdge(true);
  QTest::mouseClick(&w, Qt::LeftButton, {}, at({52.40, 13.00}));
  QApplication::processEvents();
  EXPECT_EQ(symbolsSeen(w), (Seen{{"Plant", true}, {"C1", false}, {"C2", false}}));
  // The symbol under a point, and where it lies on the screen.
  QAccessibleInterface* map = QAccessible::queryAccessibleInterface(&w);
  QAccessibleInterface* c2 = map->childAt(w.mapToGlobal(at({52.30, 13.80})).x(), w.mapToGlobal(at({52.30, 13.80})).y());
  ASSERT_TRUE(c2);
  EXPECT_EQ(c2->text(QAccessible::Name), QStringLiteral("C2"));
  EXPECT_EQ(c2->rect().size(), QSize(44, 44));
  EXPECT_EQ(c2->rect().topLeft(), w.mapToGlobal(at({52.30, 13.80})) - QPoint(22, 22));
  // A node out of view is not offered; a deleted one is gone.
  w.zoomStep(4);
  QApplication::processEvents();
  EXPECT_LT(symbolsSeen(w).size(), 3u);
  w.fitProblem();
  s.edit([](Scenario& sc) { sc.removeNode("C2"); });
  QApplication::processEvents();
  EXPECT_EQ(symbolsSeen(w).count(QStringLiteral("C2")), 0u);
  EXPECT_FALSE(c2->isValid());
}

TEST_F(MapWidgetTest, AClickWithTheAddToolAddsANodeWhereClicked) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  s.setAddingNodes(true);
  const QPoint click(300, 500);
  const GeoPoint expected = w.camera().toGeo(click);
  const MapCamera before = w.camera();
  QTest::mouseClick(&w, Qt::LeftButton, {}, click);
  EXPECT_EQ(s.scenario().nodes().size(), 3u);  // not before the double-click interval
  afterDoubleClickWait();
  ASSERT_EQ(s.scenario().nodes().size(), 4u);
  GeoPoint added = s.scenario().nodes().back().position();
  EXPECT_NEAR(added.lat, expected.lat, 1e-6);
  EXPECT_NEAR(added.lon, expected.lon, 1e-6);
  QTest::qWait(700);  // no refit after a tap
  EXPECT_EQ(w.camera().zoom, before.zoom);
  EXPECT_EQ(w.camera().center, before.center);
}

// The map repeats sideways: a node added or moved by a tap past the date line
// is stored within -180..180 degrees (the backend refuses any other longitude)
// and stays under the pointer, on the same picture of the map.
TEST_F(MapWidgetTest, ATapPastTheDateLineStoresTheSamePlaceWithinTheWorld) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  MapCamera c = w.camera();
  c.center = {10, 179};
  c.zoom = 3;
  w.setCamera(c);
  QApplication::processEvents();
  const struct {
    const char* tool;
    QPoint click;
    double turns;  // whole worlds east of the world's own copy
  } cases[] = {{"add", {700, 400}, 1}, {"move", {100, 300}, -1}, {"add", {300, 400}, 0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.tool);
    if (std::string_view(t.tool) == "add") {
      s.setAddingNodes(true);
    } else {
      s.setAddingNodes(false);
      s.selectNode("C1");
      s.setPlacing(true);
    }
    const GeoPoint tapped = w.camera().toGeo(t.click);
    const double shift = w.camera().center.lon - 360 * t.turns;
    QTest::mouseClick(&w, Qt::LeftButton, {}, t.click);
    afterDoubleClickWait();
    const GeoPoint stored = s.node()->position();
    EXPECT_NEAR(stored.lat, tapped.lat, 1e-6);
    EXPECT_NEAR(stored.lon, tapped.lon - 360 * t.turns, 1e-6);
    EXPECT_GE(stored.lon, -180);
    EXPECT_LT(stored.lon, 180);
    EXPECT_NEAR(w.camera().center.lon, shift, 1e-9);
    EXPECT_EQ(w.camera().zoom, 3);
    EXPECT_LT(QLineF(w.camera().toScreen(stored), t.click).length(), 0.01);
    QApplication::processEvents();
    const SymbolButton* symbol = w.symbolButton(s.node()->id());  // drawn on screen, under the pointer
    ASSERT_NE(symbol, nullptr);
    EXPECT_LE(QLineF(symbol->rect.center(), t.click).length(), 1.5);
  }
}

// Whether every node of `ids` lies inside the view with the fit's margin.
bool fitted(const MapWidget& w, AppState& s, std::initializer_list<const char*> ids) {
  for (const char* id : ids) {
    const QPointF p = w.camera().toScreen(s.scenario().node(id)->position());
    if (p.x() < 56 - 1e-6 || p.x() > w.width() - 56 + 1e-6 || p.y() < 56 - 1e-6 || p.y() > w.height() - 56 + 1e-6)
      return false;
  }
  return true;
}

TEST_F(MapWidgetTest, TheFitButtonFitsTheProblemsNodesAndCoordinateEditsRefitOnceAfterAPause) {
  AppState& s = open(doc(R"([
      {"id": "S1", "coordinates": [52.40, 13.00], "roles": ["supplier"], "supply": 10},
      {"id": "C1", "coordinates": [52.60, 13.50], "roles": ["customer"], "demand": 6},
      {"id": "W", "coordinates": [47.00, 8.00], "roles": ["candidate"]}])",
                         R"(, "problems": [{"name": "P", "type": "tpp"}])"),
                     std::string("P"));
  MapWidget& w = show(s);
  ASSERT_TRUE(fitted(w, s, {"S1", "C1", "W"}));
  const double all = w.camera().zoom;
  w.findChild<QToolButton*>(QStringLiteral("mapFit"))->click();
  EXPECT_TRUE(fitted(w, s, {"S1", "C1"}));
  EXPECT_GT(w.camera().zoom, all + 2);  // the candidate takes no part in the problem
  // Nodes that all take no part: the button fits every node.
  s.edit([](Scenario& sc) {
    for (const char* id : {"S1", "C1"}) sc.node(id)->setActive(false);
  });
  QApplication::processEvents();
  w.findChild<QToolButton*>(QStringLiteral("mapFit"))->click();
  EXPECT_TRUE(fitted(w, s, {"S1", "C1", "W"}));
  EXPECT_NEAR(w.camera().zoom, all, 1e-9);

  // A run of coordinate edits, as typed into the node form: one fit, 600 ms after the last.
  w.findChild<QToolButton*>(QStringLiteral("mapZoomIn"))->click();
  const MapCamera before = w.camera();
  for (double lon : {16.0, 18.0}) {
    s.edit([lon](Scenario& sc) { sc.node("C1")->setPosition({54.0, lon}); });
    QTest::qWait(350);
    EXPECT_EQ(w.camera().zoom, before.zoom);
    EXPECT_EQ(w.camera().center, before.center);
  }
  QTest::qWait(400);
  EXPECT_TRUE(fitted(w, s, {"S1", "C1", "W"}));
  EXPECT_LT(w.camera().zoom, before.zoom);
}

TEST_F(MapWidgetTest, AFoundLocationShowsItsCardAndAClickHighlightsItsConnections) {
  AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "M", "type": "contpmedian"}])"), std::string("M"));
  storeSolution(s, R"({"nodes": {"F1": {"coordinates": [52.45, 13.40], "nrOfAssigned": 2, "load": 10}},
      "assignments": [{"from": "F1", "to": "C1", "flow": 6}, {"from": "F1", "to": "C2", "flow": 4}]})");
  MapWidget& w = show(s);
  QApplication::processEvents();
  const QPoint found = at({52.45, 13.40});
  ASSERT_EQ(w.markerAt(found), std::nullopt);  // no node of the scenario
  QTest::mouseMove(&w, found);
  QTest::qWait(150);
  EXPECT_TRUE(w.tooltip().text().isEmpty());  // not before its delay
  QTest::qWait(250);
  const QString card = w.tooltip().text();
  EXPECT_TRUE(card.contains(QStringLiteral("52.45000 / 13.40000"))) << card.toStdString();
  EXPECT_TRUE(card.contains(QString::fromStdString(s.nameOf("F1")))) << card.toStdString();
  // Its lines are named like the location, not by the solution's own id.
  const QPoint line = (found + at({52.60, 13.50})) / 2;
  QTest::mouseMove(&w, QPoint(20, 790));
  QTest::mouseMove(&w, line);
  ASSERT_TRUE(w.hoverCard().isVisible());
  EXPECT_EQ(w.hoverCard().title().toStdString(), s.nameOf("F1") + " → C1");
  QTest::mouseMove(&w, found);
  QTest::mouseClick(&w, Qt::LeftButton, {}, found);
  QApplication::processEvents();
  EXPECT_EQ(s.highlightedNode, std::optional<std::string>("F1"));
  std::vector<int> selected;
  for (const FlowRecord& r : flowRecords(s))
    if (r.selected) selected.push_back(r.index);
  EXPECT_EQ(selected, (std::vector<int>{0, 1}));
  // Without the solution layer the found location is gone from the map.
  w.setLayersOpen(true);
  w.findChild<QCheckBox*>(QStringLiteral("ui.layer.solution"))->click();
  QApplication::processEvents();
  for (const SceneMarker& m : w.scene().markers) EXPECT_FALSE(m.found) << m.id;
}

// A tap waits for a possible second click of a double click; a click elsewhere
// within that wait is a tap of its own and does not swallow the first.
TEST_F(MapWidgetTest, QuickClicksEachAddANodeOrSelectWhatTheyHit) {
  AppState& s = open(doc(kNodes, kNetwork), std::string("T"));
  MapWidget& w = show(s);
  s.setAddingNodes(true);
  const QPoint first(300, 500), second(600, 400);
  const GeoPoint firstAt = w.camera().toGeo(first), secondAt = w.camera().toGeo(second);
  QTest::mouseClick(&w, Qt::LeftButton, {}, first);
  QTest::mouseClick(&w, Qt::LeftButton, {}, second);
  afterDoubleClickWait();
  auto nodes = s.scenario().nodes();
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_NEAR(nodes[3].position().lat, firstAt.lat, 1e-6);
  EXPECT_NEAR(nodes[4].position().lon, secondAt.lon, 1e-6);

  // Then the ground and at once the edge S1-C1, in its middle.
  const GeoPoint s1 = s.scenario().node("S1")->position(), c1 = s.scenario().node("C1")->position();
  const QPoint edge = at({(s1.lat + c1.lat) / 2, (s1.lon + c1.lon) / 2});
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(200, 650));
  QTest::mouseClick(&w, Qt::LeftButton, {}, edge);
  afterDoubleClickWait();
  EXPECT_EQ(s.scenario().nodes().size(), 6u);
  EXPECT_EQ(s.selectedEdge, std::optional<int>(0));

  // A drag within the wait moves the map, not the place that was tapped.
  const GeoPoint tapped = w.camera().toGeo(QPoint(450, 720));
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(450, 720));
  QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(600, 600));
  QTest::mouseMove(&w, QPoint(640, 620));
  QTest::mouseMove(&w, QPoint(700, 650));
  afterDoubleClickWait();
  QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(700, 650));
  nodes = s.scenario().nodes();
  ASSERT_EQ(nodes.size(), 7u);
  EXPECT_NEAR(nodes.back().position().lat, tapped.lat, 1e-6);
  EXPECT_NEAR(nodes.back().position().lon, tapped.lon, 1e-6);
}

TEST_F(MapWidgetTest, WithTheLayerPanelOpenOneClickClosesItAndAdds) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  w.findChild<QToolButton*>(QStringLiteral("mapLayers"))->click();
  ASSERT_TRUE(w.layersOpen());
  s.setAddingNodes(true);
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(300, 500));
  afterDoubleClickWait();
  EXPECT_FALSE(w.layersOpen());
  EXPECT_EQ(s.scenario().nodes().size(), 4u);
}

TEST_F(MapWidgetTest, ADoubleClickZoomsOneLevelAboutThePointerAndAddsNothing) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  s.setAddingNodes(true);
  const double zoom = w.camera().zoom;
  const QPoint click(250, 300);
  const GeoPoint under = w.camera().toGeo(click);
  QTest::mouseDClick(&w, Qt::LeftButton, {}, click);
  afterDoubleClickWait();
  EXPECT_NEAR(w.camera().zoom, zoom + 1, 1e-9);
  EXPECT_NEAR(w.camera().toScreen(under).x(), 250, 1e-6);
  EXPECT_EQ(s.scenario().nodes().size(), 3u);
}

TEST_F(MapWidgetTest, DrawingAnEdgeByTwoMarkerClicksOrRefusingTheSameNodeTwice) {
  AppState& s = open(doc(kNodes, kNetwork), std::string("T"));
  MapWidget& w = show(s);
  QString note;
  QObject::connect(&w, &MapWidget::note, &w, [&](const QString& key) { note = key; });
  s.setDrawingEdge(true);
  QTest::mouseClick(&w, Qt::LeftButton, {}, at({52.40, 13.00}) + QPoint(15, -15));  // inside the 44-px box
  EXPECT_EQ(s.edgeStart, "S1");
  QTest::mouseClick(&w, Qt::LeftButton, {}, at({52.30, 13.80}));
  ASSERT_EQ(s.network()->edges().size(), 2u);
  EXPECT_EQ(s.network()->edges().back().to(), "C2");
  EXPECT_EQ(s.tab, DataTab::network);
  EXPECT_TRUE(note.isEmpty());

  s.setDrawingEdge(true);
  QTest::mouseClick(&w, Qt::LeftButton, {}, at({52.60, 13.50}));
  QTest::mouseClick(&w, Qt::LeftButton, {}, at({52.60, 13.50}));
  EXPECT_EQ(note, QStringLiteral("ui.edge.exists"));
  EXPECT_EQ(s.network()->edges().size(), 2u);
}

TEST_F(MapWidgetTest, AClickOnANetworkLineSelectsTheEdgeAndShowsTheNetworkTab) {
  AppState& s = open(doc(kNodes, kNetwork), std::string("T"));
  MapWidget& w = show(s);
  QApplication::processEvents();
  const QPoint middle = (at({52.40, 13.00}) + at({52.60, 13.50})) / 2;
  QTest::mouseClick(&w, Qt::LeftButton, {}, middle + QPoint(0, 3));
  EXPECT_EQ(s.selectedEdge, 0);
  EXPECT_EQ(s.tab, DataTab::network);
  QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.pixelColor(middle), QColor(0xEF, 0x6C, 0x00));  // the selection's orange
}

// After an edit the solution is drawn faded: its lines at 40 % over the ground,
// the same where two of them cross (no darker), and what the user does next
// shows at once.
TEST_F(MapWidgetTest, AStaleSolutionIsDrawnFadedAndEvenWhereItsLinesCross) {
  AppState& s = open(doc(R"([
      {"id": "A", "coordinates": [52.40, 13.00], "roles": ["depot"]},
      {"id": "B", "coordinates": [52.40, 13.60], "roles": ["customer"], "demand": 1},
      {"id": "C", "coordinates": [52.70, 13.60], "roles": ["customer"], "demand": 1},
      {"id": "D", "coordinates": [52.70, 13.00], "roles": ["customer"], "demand": 1}])",
                         R"(, "problems": [{"name": "V", "type": "vrp"}])"),
                     std::string("V"));
  // Two diagonals of the square cross in its middle.
  storeSolution(s, R"({"routes": [{"legs": [{"from": "A", "to": "C"}, {"from": "C", "to": "B"},
      {"from": "B", "to": "D"}, {"from": "D", "to": "A"}]}]})");
  MapWidget& w = show(s);
  w.findChild<QCheckBox*>(QStringLiteral("ui.layer.labels"))->setChecked(false);  // the legs' numbers
  QApplication::processEvents();
  const QPoint a = at({52.40, 13.00}), b = at({52.40, 13.60}), c = at({52.70, 13.60}), d = at({52.70, 13.00});
  const QPoint crossing = (a + c) / 2, onAC = a + (c - a) / 4, onBD = b + (d - b) / 4;
  const QColor line(0x1D, 0x5F, 0xD1), ground = colors::ground;
  auto faded = [&](double share) {
    auto mix = [&](int under, int over) { return static_cast<int>(std::lround(under + (over - under) * share)); };
    return QColor(mix(ground.red(), line.red()), mix(ground.green(), line.green()), mix(ground.blue(), line.blue()));
  };
  auto near = [](QColor shown, QColor wanted) {
    return std::abs(shown.red() - wanted.red()) <= 3 && std::abs(shown.green() - wanted.green()) <= 3 &&
           std::abs(shown.blue() - wanted.blue()) <= 3;
  };
  QImage shot = w.grab().toImage();
  for (QPoint p : {crossing, onAC, onBD}) EXPECT_EQ(shot.pixelColor(p), line) << p.x() << "," << p.y();

  s.edit([](Scenario& scenario) { scenario.node("D")->set("name", "Dock"); });
  ASSERT_TRUE(s.solutionIsStale());
  QApplication::processEvents();
  shot = w.grab().toImage();
  for (QPoint p : {crossing, onAC, onBD}) EXPECT_PRED2(near, shot.pixelColor(p), faded(0.4)) << p.x() << "," << p.y();
  EXPECT_FALSE(near(shot.pixelColor(crossing), faded(1 - 0.6 * 0.6)));  // two strokes at 40 % over each other

  // A tap on a leg selects it: orange and opaque, over the faded ones.
  QTest::mouseClick(&w, Qt::LeftButton, {}, onAC);
  ASSERT_EQ(s.highlightedFlow, 0);
  shot = w.grab().toImage();
  for (QPoint p : {crossing, onAC}) EXPECT_EQ(shot.pixelColor(p), colors::selection) << p.x() << "," << p.y();
  EXPECT_PRED2(near, shot.pixelColor(onBD), faded(0.4));
}

TEST_F(MapWidgetTest, ZoomButtonsKeepTheCentreAndStayWithinBounds) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  const GeoPoint centre = w.camera().center;
  const double zoom = w.camera().zoom;
  auto* in = w.findChild<QToolButton*>(QStringLiteral("mapZoomIn"));
  auto* out = w.findChild<QToolButton*>(QStringLiteral("mapZoomOut"));
  in->click();
  EXPECT_NEAR(w.camera().zoom, zoom + 1, 1e-9);
  EXPECT_EQ(w.camera().center, centre);
  out->click();
  out->click();
  EXPECT_NEAR(w.camera().zoom, zoom - 1, 1e-9);
  for (int i = 0; i < 30; ++i) in->click();
  EXPECT_EQ(w.camera().zoom, 22);
  for (int i = 0; i < 30; ++i) out->click();
  EXPECT_EQ(w.camera().zoom, 0);
}

TEST_F(MapWidgetTest, ADragPansWithoutTapping) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  s.setAddingNodes(true);
  const QPointF before = w.camera().toScreen({52.40, 13.00});
  QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(400, 400));
  QTest::mouseMove(&w, QPoint(420, 410));
  QTest::mouseMove(&w, QPoint(460, 430));
  QTest::qWait(80);  // the pointer rests before the release: no fling
  QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(460, 430));
  afterDoubleClickWait();
  const QPointF after = w.camera().toScreen({52.40, 13.00});
  EXPECT_NEAR(after.x() - before.x(), 60, 1e-6);
  EXPECT_NEAR(after.y() - before.y(), 30, 1e-6);
  EXPECT_EQ(s.scenario().nodes().size(), 3u);
  // The moved symbols show where the camera now puts them, cached or not: the
  // customer's ring 7 px right of its centre.
  const QPoint ring = at({52.60, 13.50}) + QPoint(7, 0);
  EXPECT_EQ(w.grab().toImage().pixelColor(ring), QColor(0x3D, 0xA6, 0x72));
  QTest::qWait(200);  // the layers settle and render again
  EXPECT_EQ(w.grab().toImage().pixelColor(ring), QColor(0x3D, 0xA6, 0x72));
}

TEST_F(MapWidgetTest, TheGroundShowsWhereNoTileIsDrawn) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.pixelColor(430, 60), QColor(0xE9, 0xED, 0xF1));
  const QPoint c1 = at({52.60, 13.50});
  EXPECT_EQ(shot.pixelColor(c1), QColor(Qt::white));                        // a customer's white disc
  EXPECT_EQ(shot.pixelColor(c1 + QPoint(7, 0)), QColor(0x3D, 0xA6, 0x72));  // in its ring
  // The boxes over the map, the collapsed layer panel among them, are white.
  for (const char* name : {"mapLayersBox", "mapZoomBox", "mapTools"}) {
    const QRect box = w.findChild<QWidget*>(QLatin1String(name))->geometry();
    EXPECT_EQ(shot.pixelColor(box.topLeft() + QPoint(4, 4)), QColor(Qt::white)) << name;
    EXPECT_EQ(shot.pixelColor(box.bottomRight() - QPoint(4, 4)), QColor(Qt::white)) << name;
  }
  EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("mapLayersBox"))->geometry().topRight(), QPoint(864 - 12 - 1, 12));
  // The zoom box's three buttons with a thin divider between each two.
  const auto* fit = w.findChild<QToolButton*>(QStringLiteral("mapFit"));
  const auto* in = w.findChild<QToolButton*>(QStringLiteral("mapZoomIn"));
  const auto* out = w.findChild<QToolButton*>(QStringLiteral("mapZoomOut"));
  const QPoint box = w.findChild<QWidget*>(QStringLiteral("mapZoomBox"))->pos();
  EXPECT_EQ(in->y() - fit->y(), 41);
  EXPECT_EQ(out->y() - in->y(), 41);
  for (const QToolButton* below : {in, out})
    EXPECT_EQ(shot.pixelColor(box + QPoint(20, below->y() - 1)), QColor(0xE2, 0xE5, 0xEA));
}

TEST_F(MapWidgetTest, NetworkNodesLookAsTheLegendShowsThem) {
  // The middle node T of each network: a transit gauge where flow passes it, a
  // network node where a path or a postman's tour only runs through it.
  const char* nodes = R"([{"id": "S", "coordinates": [52.40, 13.00], "roles": ["supplier"], "supply": 5},
      {"id": "T", "coordinates": [52.50, 13.40]},
      {"id": "C", "coordinates": [52.60, 13.80], "roles": ["customer"], "demand": 5}])";
  struct Case {
    const char* problem;
    QColor centre;
    const char* legend;
  };
  const Case cases[] = {
      {R"({"name": "P", "type": "cpp", "network": "n", "parameters": {"startNode": "S"}})", QColor(0x2F, 0x6F, 0x73),
       "ui.legend.networkNodes"},
      {R"({"name": "P", "type": "shortestpath", "network": "n", "parameters": {"startNode": "S", "endNode": "C"}})",
       QColor(0x2F, 0x6F, 0x73), "ui.legend.networkNodes"},
      {R"({"name": "P", "type": "mincostflow", "network": "n"})", QColor(0xB0, 0x25, 0x6A), "role.transit.plural"},
  };
  for (const Case& c : cases) {
    AppState& s = open(doc(nodes, std::string(R"(, "networks": {"n": {"edges": [{"from": "S", "to": "T"},
        {"from": "T", "to": "C"}]}}, "problems": [)") + c.problem + "]"),
                       std::string("P"));
    MapWidget& w = show(s);
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.pixelColor(at({52.50, 13.40})), c.centre) << c.problem;
    const auto& entries = w.legend().entries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const LegendEntry& e) { return e.label == text(c.legend); });
    ASSERT_NE(entry, entries.end()) << c.problem;
    EXPECT_EQ(QColor::fromRgba(entry->fill), c.centre) << c.problem;
  }
}

TEST_F(MapWidgetTest, HoveringALegShowsItsCardAndATapSelectsIt) {
  AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "V", "type": "vrp"}])"), std::string("V"));
  storeSolution(s, R"({"routes": [{"legs": [{"from": "S1", "to": "C1", "amount": 3}]}]})");
  MapWidget& w = show(s);
  s.selectNode(std::nullopt);  // a rebuild with the solution
  const QPoint middle = (at({52.40, 13.00}) + at({52.60, 13.50})) / 2;
  QTest::mouseMove(&w, middle + QPoint(0, 2));
  const HoverCard& card = w.hoverCard();
  ASSERT_TRUE(card.isVisible());
  EXPECT_EQ(card.title(), QStringLiteral("1. S1 → C1"));
  EXPECT_EQ(card.detail(), QString::fromStdString(text("ui.sol.amount") + " 3"));
  EXPECT_EQ(card.pos(), middle + QPoint(14, 16));
  EXPECT_TRUE(card.testAttribute(Qt::WA_TransparentForMouseEvents));
  // A change of the state while the pointer rests keeps the card, told afresh.
  s.selectNode("C2");
  QApplication::processEvents();
  EXPECT_TRUE(card.isVisible());
  EXPECT_EQ(card.title(), QStringLiteral("1. S1 → C1"));
  QTest::mouseMove(&w, QPoint(20, 790));
  EXPECT_FALSE(card.isVisible());
  // From the line straight onto a box over the map: the card goes as well.
  for (const char* box : {"mapLegend", "mapZoomBox", "mapTools"}) {
    QTest::mouseMove(&w, middle + QPoint(0, 2));
    ASSERT_TRUE(card.isVisible()) << box;
    QTest::mouseMove(&w, w.findChild<QWidget*>(QLatin1String(box))->geometry().center());
    EXPECT_FALSE(card.isVisible()) << box;
  }
  QTest::mouseClick(&w, Qt::LeftButton, {}, middle);
  EXPECT_EQ(s.highlightedFlow, 0);
  EXPECT_EQ(s.tab, DataTab::solution);
}

// A flow's rate and costs read as the flow table writes them: numbers with two
// decimals, or durations when the solution's values are times.
TEST_F(MapWidgetTest, AFlowsCardWritesItsRateAndCostsInTheSolutionsValueUnit) {
  struct Case {
    const char* valueUnit;
    const char* rate;
    const char* costs;
  };
  const Case cases[] = {{"km", "90.00", "270.00"}, {"costs", "90.00", "270.00"}, {"min", "1:30 h", "4:30 h"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valueUnit);
    AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "T", "type": "tpp"}])"), std::string("T"));
    storeSolution(s, R"({"assignments": [{"from": "S1", "to": "C1", "flow": 3, "rate": 90}]})",
                  std::string(R"(, "valueUnit": ")") + c.valueUnit + "\"");
    MapWidget& w = show(s);
    s.selectNode(std::nullopt);  // a rebuild with the solution
    const QPoint middle = (at({52.40, 13.00}) + at({52.60, 13.50})) / 2;
    QTest::mouseMove(&w, QPoint(20, 790));
    QTest::mouseMove(&w, middle + QPoint(0, 2));
    const HoverCard& card = w.hoverCard();
    ASSERT_TRUE(card.isVisible());
    const auto [rate, costs] = s.rateLabels();
    EXPECT_EQ(card.detail().toStdString(),
              text("result.flow") + " 3 · " + rate + " " + c.rate + " · " + costs + " " + c.costs);
  }
}

TEST_F(MapWidgetTest, ALegsCardShowsAWaitOfHalfAMinuteOrMoreInEveryTimeUnit) {
  struct Case {
    const char* unit;
    double waiting;
    const char* shown;  // the wait as the card writes it, or none
  };
  const Case cases[] = {
      {"min", 0.5, nullptr}, {"min", 0.6, "0:01 h"}, {"h", 0.25, "0:15 h"},
      {"h", 0.008, nullptr}, {"s", 0.6, nullptr},    {"s", 40, "0:01 h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.waiting));
    std::string scenario = doc(kNodes, R"(, "problems": [{"name": "V", "type": "vrp"}])");
    scenario.replace(scenario.find(R"("time": "min")"), 13, std::string(R"("time": ")") + c.unit + "\"");
    AppState& s = open(scenario, std::string("V"));
    storeSolution(s, R"({"routes": [{"legs": [{"from": "S1", "to": "C1", "amount": 3, "waiting": )" +
                         std::to_string(c.waiting) + "}]}]}");
    MapWidget& w = show(s);
    s.selectNode(std::nullopt);  // a rebuild with the solution
    const QPoint middle = (at({52.40, 13.00}) + at({52.60, 13.50})) / 2;
    QTest::mouseMove(&w, QPoint(20, 790));  // from off the line onto it
    QTest::mouseMove(&w, middle + QPoint(0, 2));
    const HoverCard& card = w.hoverCard();
    ASSERT_TRUE(card.isVisible());
    const std::string amount = text("ui.sol.amount") + " 3";
    EXPECT_EQ(card.detail().toStdString(),
              c.shown ? amount + " · " + text("ui.sol.waiting") + " " + c.shown : amount);
  }
}

TEST_F(MapWidgetTest, ANodesTooltipOpensAfterItsDelay) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  QTest::mouseMove(&w, at({52.60, 13.50}) + QPoint(5, 5));
  EXPECT_FALSE(w.tooltip().isVisible());  // not at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.tooltip().isVisible(); }, 10000));
  EXPECT_TRUE(w.tooltip().text().contains(QStringLiteral("C1")));
  QTest::mouseMove(&w, QPoint(20, 790));
  EXPECT_FALSE(w.tooltip().isVisible());
}

TEST_F(MapWidgetTest, ToolsLegendAndLayerRowsFollowTheState) {
  AppState& s = open(doc(kNodes, kNetwork), std::string("T"));
  MapWidget& w = show(s);
  EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("mapDrawEdge")));
  {  // the thin divider between the two tools is drawn in the dividers' colour
    const QImage shot = w.grab().toImage();
    const QWidget* add = w.findChild<QToolButton*>(QStringLiteral("mapAddNode"));
    const QPoint between = add->mapTo(&w, QPoint(add->width(), add->height() / 2));
    EXPECT_EQ(shot.pixelColor(between), QColor(0xE2, 0xE5, 0xEA));
  }
  w.findChild<QToolButton*>(QStringLiteral("mapAddNode"))->click();
  EXPECT_TRUE(s.addingNodes);
  QApplication::processEvents();
  auto* hint = w.findChild<QLabel*>(QStringLiteral("mapToolHint"));
  ASSERT_TRUE(hint);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QString::fromStdString(text("ui.node.addHint")));
  w.findChild<QToolButton*>(QStringLiteral("mapToolCancel"))->click();
  EXPECT_FALSE(s.addingNodes);
  w.setLayersOpen(true);
  EXPECT_TRUE(w.findChild<QCheckBox*>(QStringLiteral("ui.layer.network"))->isVisible());
  EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("ui.layer.cover"))->isVisible());
  ASSERT_FALSE(w.legend().entries().empty());
  EXPECT_EQ(w.legend().entries().back().label, text("ui.edges.beeline"));
  EXPECT_EQ(w.legend().x(), 12);
}

TEST_F(MapWidgetTest, AFlingCarriesOnAfterAQuickDrag) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  // The gesture is quick only if the machine lets it be: on a loaded machine
  // the moves can come late, and a slow drag rightly does not fling. So the
  // moves follow one another without waits between them, and the gesture is
  // repeated until one came out quick.
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 10) << "no drag came out quick enough";
    const QPointF before = w.camera().toScreen({52.40, 13.00});
    QElapsedTimer gesture;
    gesture.start();
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(300, 400));
    qint64 lastMove = 0;
    for (int x = 310; x <= 400; x += 10) {
      QTest::mouseMove(&w, QPoint(x, 400));
      lastMove = gesture.elapsed();
    }
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(400, 400));
    const bool quick = gesture.elapsed() <= 200 && gesture.elapsed() - lastMove < 20;
    const double dragged = w.camera().toScreen({52.40, 13.00}).x() - before.x();
    EXPECT_NEAR(dragged, 100, 1e-6);
    QTest::qWait(400);
    if (!quick) continue;
    EXPECT_GT(w.camera().toScreen({52.40, 13.00}).x() - before.x(), dragged + 20);
    EXPECT_NEAR(w.camera().toScreen({52.40, 13.00}).y(), before.y(), 1e-6);
    break;
  }
}

TEST_F(MapWidgetTest, APinchZoomsAboutItsCentreWithinBounds) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  const double zoom = w.camera().zoom;
  const QPointF centre(300, 200);
  const GeoPoint under = w.camera().toGeo(centre);
  auto pinch = [&](double value) {
    QNativeGestureEvent e(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre, centre,
                          w.mapToGlobal(centre), value, QPointF());
    QApplication::sendEvent(&w, &e);
  };
  pinch(1.0);  // twice the scale: one level
  EXPECT_NEAR(w.camera().zoom, zoom + 1, 1e-9);
  EXPECT_NEAR(w.camera().toScreen(under).x(), centre.x(), 1e-6);
  for (int i = 0; i < 40; ++i) pinch(1.0);
  EXPECT_EQ(w.camera().zoom, 22);
  for (int i = 0; i < 40; ++i) pinch(-0.5);
  EXPECT_EQ(w.camera().zoom, 0);
}

TEST_F(MapWidgetTest, TheSolutionSwitchHidesItsLinesAndTheLegendRetriesFailedRoads) {
  std::string roads = doc(kNodes, R"(, "problems": [{"name": "V", "type": "vrp"}])");
  roads.replace(roads.find("beeline"), 7, "osm");
  AppState& s = open(roads, std::string("V"));
  storeSolution(s, R"({"routes": [{"legs": [{"from": "S1", "to": "C1"}]}]})");
  MapWidget& w = show(s);
  s.routeFailures[AppState::routeKey("car", {52.40, 13.00}, {52.60, 13.50})] = 4;  // given up
  s.selectNode(std::nullopt);
  QApplication::processEvents();
  EXPECT_EQ(w.scene().solution.size(), 1u);
  w.setLayersOpen(true);
  w.findChild<QCheckBox*>(QStringLiteral("ui.layer.solution"))->click();
  QApplication::processEvents();
  EXPECT_TRUE(w.scene().solution.empty());
  const MapLegend& legend = w.legend();
  ASSERT_EQ(legend.entries().back().kind, LegendEntry::Kind::missing);
  QTest::mouseClick(const_cast<MapLegend*>(&legend), Qt::LeftButton, {},
                    legend.entryRect(legend.entries().size() - 1).center().toPoint());
  EXPECT_EQ(s.routesMissing(), 0);
  QTest::qWait(100);  // the queued road is fetched
}

TEST_F(MapWidgetTest, TheCoverLayerCanBeSwitchedOffAndOnAgain) {
  AppState& s = open(doc(R"([
      {"id": "W", "coordinates": [52.4, 13.0], "roles": ["candidate"]},
      {"id": "C", "coordinates": [52.5, 13.2], "roles": ["customer"], "demand": 1}])",
                         R"(, "problems": [{"name": "S", "type": "scp", "parameters": {"radius": 13}}])"),
                     std::string("S"));
  MapWidget& w = show(s);
  w.setLayersOpen(true);
  auto* cover = w.findChild<QCheckBox*>(QStringLiteral("ui.layer.cover"));
  ASSERT_TRUE(cover->isVisible());
  ASSERT_EQ(w.scene().circles.size(), 1u);
  cover->click();
  QApplication::processEvents();
  EXPECT_TRUE(w.scene().circles.empty());
  ASSERT_TRUE(cover->isVisible());
  cover->click();
  QApplication::processEvents();
  EXPECT_EQ(w.scene().circles.size(), 1u);
}

TEST_F(MapWidgetTest, OverAnEdgeAndAConnectionTheCardShowsTheConnection) {
  AppState& s = open(doc(kNodes, kNetwork), std::string("T"));
  MapWidget& w = show(s);
  const QPoint middle = (at({52.40, 13.00}) + at({52.60, 13.50})) / 2;
  QTest::mouseMove(&w, middle + QPoint(0, 1));
  ASSERT_TRUE(w.hoverCard().isVisible());
  EXPECT_EQ(w.hoverCard().title(), QStringLiteral("S1 ↔ C1"));  // the network's edge
  storeSolution(s, R"({"edges": [{"from": "S1", "to": "C1", "flow": 6}]})");
  s.selectNode(std::nullopt);
  QTest::mouseMove(&w, middle);
  QTest::mouseMove(&w, middle + QPoint(1, 1));
  ASSERT_TRUE(w.hoverCard().isVisible());
  EXPECT_EQ(w.hoverCard().title(), QStringLiteral("S1 → C1"));
  EXPECT_EQ(w.hoverCard().detail(), QString::fromStdString(text("result.flow") + " 6"));
}

TEST_F(MapWidgetTest, ADoubleClickHeldAndDraggedZoomsAboutItsPoint) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  const double zoom = w.camera().zoom;
  const QPoint click(400, 300);
  const GeoPoint under = w.camera().toGeo(click);
  QTest::mouseDClick(&w, Qt::LeftButton, {}, click);  // one level in
  QTest::mousePress(&w, Qt::LeftButton, {}, click);
  QTest::mouseMove(&w, click + QPoint(0, 50));
  QTest::mouseMove(&w, click + QPoint(0, 100));  // one level more
  QTest::mouseRelease(&w, Qt::LeftButton, {}, click + QPoint(0, 100));
  EXPECT_NEAR(w.camera().zoom, zoom + 2, 1e-9);
  EXPECT_NEAR(w.camera().toScreen(under).x(), click.x(), 1e-6);
  EXPECT_NEAR(w.camera().toScreen(under).y(), click.y(), 1e-6);
  afterDoubleClickWait();
  EXPECT_EQ(s.scenario().nodes().size(), 3u);
}

// The map keeps what it built and measured between changes; after a run of edits
// it must show exactly what a map built afresh from the same state shows.
TEST_F(MapWidgetTest, AfterASeriesOfEditsTheMapEqualsOneBuiltAfresh) {
  AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "V", "type": "vrp"}])"), std::string("V"));
  storeSolution(s, R"({"routes": [{"legs": [{"from": "S1", "to": "C1", "amount": 3}]}]})");
  MapWidget& w = show(s);
  auto rename = [&](const char* id, const std::string& name) {
    s.edit([&](Scenario& scenario) { scenario.node(id)->set("name", name); });
  };
  for (const std::string& name : {std::string("C"), std::string("Ci"), std::string(60, 'w'), std::string()}) {
    rename("C1", name);
    w.grab();  // each step painted, so that every cache is filled on the way
  }
  rename("C2", "Customer two");
  s.selectNode(std::string("C2"));
  QApplication::processEvents();
  w.grab();
  w.findChild<QCheckBox*>(QStringLiteral("ui.layer.labels"))->setChecked(false);
  QApplication::processEvents();
  w.grab();
  w.findChild<QCheckBox*>(QStringLiteral("ui.layer.labels"))->setChecked(true);
  rename("C1", "First customer");
  s.selectNode(std::string("S1"));
  QApplication::processEvents();
  const QImage kept = w.grab().toImage();

  MapWidget fresh(s);
  ASSERT_TRUE(showLike(fresh, w));
  EXPECT_EQ(fresh.grab().toImage(), kept);
  const MapScene &a = w.scene(), &b = fresh.scene();
  ASSERT_EQ(a.labels.size(), b.labels.size());
  for (std::size_t i = 0; i < a.labels.size(); ++i) EXPECT_EQ(a.labels[i].text, b.labels[i].text) << i;
  ASSERT_EQ(a.placed.size(), b.placed.size());
  for (std::size_t i = 0; i < a.placed.size(); ++i) {
    EXPECT_EQ(a.placed[i].label, b.placed[i].label) << i;
    EXPECT_EQ(a.placed[i].rect, b.placed[i].rect) << i;
  }
  ASSERT_EQ(a.markers.size(), b.markers.size());
  for (std::size_t i = 0; i < a.markers.size(); ++i) {
    EXPECT_EQ(a.markers[i].id, b.markers[i].id);
    EXPECT_EQ(a.sprites[a.markers[i].sprite], b.sprites[b.markers[i].sprite]) << a.markers[i].id;
  }
}

TEST_F(MapWidgetTest, TheTextsFollowTheLanguage) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  s.setLanguage("de");
  QApplication::processEvents();
  EXPECT_EQ(w.findChild<QCheckBox*>(QStringLiteral("ui.layer.labels"))->text(),
            QString::fromStdString(text("ui.layer.labels")));
  EXPECT_EQ(w.findChild<QToolButton*>(QStringLiteral("mapZoomIn"))->toolTip(),
            QString::fromStdString(text("ui.map.zoomIn")));
  EXPECT_NE(text("ui.map.zoomIn"), Strings::load(resourceAssets(), "en").call("ui.map.zoomIn"));
}

// A click lands on the widget under the pointer, as a real one does, and
// passes to the map only when that widget does not take it.
void clickAt(QWidget& map, QPoint p) {
  QWidget* target = map.childAt(p);
  if (!target) target = &map;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&map, p));
}

TEST_F(MapWidgetTest, AClickOnABoxOverTheMapIsNoTapOnTheGround) {
  AppState& s = open(doc(kNodes, kNetwork), std::string("T"));
  MapWidget& w = show(s);
  w.setLayersOpen(true);
  s.setAddingNodes(true);
  QApplication::processEvents();
  auto inside = [&w](const char* name, QPoint p) {
    auto* box = w.findChild<QWidget*>(QLatin1String(name));
    return box->mapTo(&w, p.x() < 0 ? QPoint(box->width() + p.x(), p.y()) : p);
  };
  const struct {
    const char* what;
    QPoint at;
  } cases[] = {
      {"the tool's hint", inside("mapToolHint", {4, 4})},
      {"the tools box's edge", inside("mapTools", {2, 2})},
      {"the layer panel's caption", inside("mapLayerPanel", {14, 14})},
      {"the zoom box's edge", inside("mapZoomBox", {20, 1})},
      {"the legend", inside("mapLegend", {3, 3})},
  };
  for (const auto& c : cases) {
    clickAt(w, c.at);
    afterDoubleClickWait();
    EXPECT_EQ(s.scenario().nodes().size(), 3u) << c.what;
    EXPECT_TRUE(w.layersOpen()) << c.what;
    EXPECT_TRUE(s.addingNodes) << c.what;
  }
  // A layer's row switches its layer wherever it is clicked, also right of its text.
  auto* row = w.findChild<QCheckBox*>(QStringLiteral("ui.layer.labels"));
  ASSERT_GT(row->width(), row->sizeHint().width());
  for (bool expected : {false, true}) {
    clickAt(w, row->mapTo(&w, QPoint(row->width() - 3, row->height() / 2)));
    afterDoubleClickWait();
    EXPECT_EQ(w.showLabels, expected);
    EXPECT_EQ(row->isChecked(), expected);
    EXPECT_TRUE(w.layersOpen());
    EXPECT_EQ(s.scenario().nodes().size(), 3u);
  }
  // The ground beside the boxes still takes the tap.
  clickAt(w, QPoint(300, 500));
  afterDoubleClickWait();
  EXPECT_EQ(s.scenario().nodes().size(), 4u);
  EXPECT_FALSE(w.layersOpen());
}

}  // namespace
}  // namespace app::map
