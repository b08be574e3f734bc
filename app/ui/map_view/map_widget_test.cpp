// The map widget on the offscreen platform, driven by QTest mouse events.
#include "app/ui/map_view/map_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "app/app_state_logic_testing.h"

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
  QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(460, 430));
  afterDoubleClickWait();
  const QPointF after = w.camera().toScreen({52.40, 13.00});
  EXPECT_NEAR(after.x() - before.x(), 60, 1e-6);
  EXPECT_NEAR(after.y() - before.y(), 30, 1e-6);
  EXPECT_EQ(s.scenario().nodes().size(), 3u);
  // The moved symbols show where the camera now puts them, cached or not.
  const QPoint c1 = at({52.60, 13.50});
  EXPECT_EQ(w.grab().toImage().pixelColor(c1), QColor(0x1D, 0x5F, 0xD1));
  QTest::qWait(200);  // the layers settle and render again
  EXPECT_EQ(w.grab().toImage().pixelColor(c1), QColor(0x1D, 0x5F, 0xD1));
}

TEST_F(MapWidgetTest, TheGroundShowsWhereNoTileIsDrawn) {
  AppState& s = open(doc(kNodes));
  MapWidget& w = show(s);
  QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.pixelColor(430, 60), QColor(0xE9, 0xED, 0xF1));
  QPoint c1 = at({52.60, 13.50});
  EXPECT_EQ(shot.pixelColor(c1), QColor(0x1D, 0x5F, 0xD1));  // a customer's fill
}

}  // namespace
}  // namespace app::map
