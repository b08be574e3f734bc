// The map of the example scenario in a real window on a virtual X server
// (xvfb): the ground where nothing is drawn, a customer's ring and a network
// edge's colour at the points the camera projects them to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <cmath>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_widget.h"

namespace app::map {
namespace {

std::string example() {
  QFile file(QStringLiteral(":/assets/examples/brandenburg.crva"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll().toStdString();
}

class MapScreen : public ::testing::Test, public app::testing::LogicHarness {};

TEST_F(MapScreen, TheExampleOnScreen) {
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  AppState& s = open(example(), std::string("Cheapest flow in winter"));
  MapWidget w(s);
  w.resize(1000, 800);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTest::qWait(300);  // the first fit and paint
  const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
  ASSERT_EQ(shot.size(), w.size() * w.devicePixelRatio());
  const MapCamera& camera = w.camera();
  // The pixel whose square holds the point.
  auto pixel = [&](QPointF p) {
    return shot.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  };
  const auto nodes = s.scenario().nodes();
  auto clearOfNodes = [&](QPointF p, double distance) {
    for (const Node& n : nodes)
      if (QLineF(p, camera.toScreen(n.position())).length() < distance) return false;
    return true;
  };
  auto clearOfLabels = [&](QPointF p) {
    for (const PlacedLabel& l : w.scene().placed)
      if (l.rect.adjusted(-2, -2, 2, 2).contains(p)) return false;
    return true;
  };

  // The ground above the fitted nodes.
  EXPECT_EQ(shot.pixelColor(w.width() / 2, 3), QColor(0xE9, 0xED, 0xF1));

  // A customer apart from the others: its ring, 7 px right of its centre.
  int rings = 0;
  for (const Node& n : nodes) {
    const auto roles = n.roles();
    if (std::find(roles.begin(), roles.end(), "customer") == roles.end() || !s.isRelevant(n)) continue;
    const QPointF c = camera.toScreen(n.position());
    bool apart = true;
    for (const Node& o : nodes)
      if (o.id() != n.id() && QLineF(c, camera.toScreen(o.position())).length() < 40) apart = false;
    if (!apart) continue;
    EXPECT_EQ(pixel(c + QPointF(7, 0)), QColor(0x3D, 0xA6, 0x72)) << n.id();
    ++rings;
  }
  EXPECT_GT(rings, 0);

  // Network edges in teal at their middles, away from symbols and labels.
  int edges = 0;
  const auto network = s.network()->edges();
  for (std::size_t i = 0; i < network.size(); ++i) {
    const Edge& e = network[i];
    const QPointF a = camera.toScreen(s.scenario().node(e.from())->position());
    const QPointF b = camera.toScreen(s.scenario().node(e.to())->position());
    const QPointF middle = (a + b) / 2;
    if (!clearOfNodes(middle, 30) || !clearOfLabels(middle)) continue;
    // Not where another edge crosses.
    bool alone = true;
    for (std::size_t j = 0; j < network.size(); ++j) {
      const Edge& f = network[j];
      if (j == i) continue;
      const QPointF fa = camera.toScreen(s.scenario().node(f.from())->position());
      const QPointF fb = camera.toScreen(s.scenario().node(f.to())->position());
      if (segmentDistance(middle, fa, fb) < 8) alone = false;
    }
    if (!alone) continue;
    EXPECT_EQ(pixel(middle), QColor(0x2F, 0x6F, 0x73)) << e.from() << "-" << e.to();
    ++edges;
  }
  EXPECT_GT(edges, 0);
}

}  // namespace
}  // namespace app::map

int main(int argc, char** argv) {
  qputenv("CARV_TILE_URL", "");  // the ground, not the tiles of a server
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
