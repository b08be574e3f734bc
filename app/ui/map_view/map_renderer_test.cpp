// The layers painted in bands on worker threads (run under ThreadSanitizer in CI).
#include "app/ui/map_view/map_renderer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_testing.h"
#include "app/ui/map_view/map_widget.h"

namespace app::map {
namespace {

// A grid of named nodes joined to their neighbours, with a solution of two tours.
std::string gridScenario() {
  std::string nodes = "[", edges;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) {
      const std::string id = "N" + std::to_string(r * 12 + c);
      nodes += std::string(r || c ? "," : "") + R"({"id": ")" + id + R"(", "name": "Node )" + id +
               R"(", "coordinates": [)" + std::to_string(52 + 0.01 * r) + ", " + std::to_string(13 + 0.015 * c) +
               R"(], "roles": [")" + (r * 12 + c == 0 ? "depot" : "customer") + R"("], "demand": 1})";
      if (c + 1 < 12)
        edges += std::string(edges.empty() ? "" : ",") + R"({"from": ")" + id + R"(", "to": "N)" +
                 std::to_string(r * 12 + c + 1) + "\"}";
      if (r + 1 < 12) edges += R"(,{"from": ")" + id + R"(", "to": "N)" + std::to_string((r + 1) * 12 + c) + "\"}";
    }
  return app::testing::doc(nodes + "]", R"(, "networks": {"net": {"edges": [)" + edges +
                                            R"(]}}, "problems": [{"name": "V", "type": "vrp", "network": "net"}])");
}

class MapBands : public ::testing::Test, public app::testing::LogicHarness {};

TEST_F(MapBands, BandsOnWorkerThreadsPaintWhatOneThreadPaints) {
  AppState& s = open(gridScenario(), std::string("V"));
  storeSolution(s, R"({"routes": [{"legs": [{"from": "N0", "to": "N13"}, {"from": "N13", "to": "N26"}]},
      {"legs": [{"from": "N0", "to": "N13"}, {"from": "N13", "to": "N40"}]}]})");
  MapWidget w(s);
  w.resize(864, 820);
  w.show();
  QApplication::processEvents();
  s.selectNode(std::string("N5"));
  auto shot = [&](int bands) {
    w.setRenderBands(bands);
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    w.render(&p);
    return image;
  };
  // Fresh, then faded after an edit (its lines in layers of their own per band).
  for (bool stale : {false, true}) {
    SCOPED_TRACE(stale ? "stale" : "fresh");
    if (stale) s.edit([](Scenario& scenario) { scenario.node("N7")->set("name", "Seven"); });
    ASSERT_EQ(s.solutionIsStale(), stale);
    QApplication::processEvents();
    const QImage one = shot(1);
    for (int round = 0; round < 5; ++round) {
      const QImage four = shot(4);
      ASSERT_EQ(four.size(), one.size());
      // Antialiased edges may differ by a shade where a band ends; nothing else.
      int differing = 0;
      for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
          const QColor a = one.pixelColor(x, y), b = four.pixelColor(x, y);
          if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
            ++differing;
        }
      EXPECT_LT(differing, one.width() / 2) << "round " << round;
    }
  }
  EXPECT_EQ(w.renderBands(), 4);
}

// A faded line lies in its own layer: it must land where an opaque one does.
TEST(MapRenderer, BandsOfAHighDensityImageUseLogicalPixels) {
  MapCamera camera;
  camera.size = {100, 100};
  camera.center = {0, 0};
  camera.zoom = 10;
  for (int alpha : {255, 102})
    for (int bands : {1, 4}) {
      SCOPED_TRACE(std::to_string(alpha) + " " + std::to_string(bands));
      MapScene scene;
      MapLine across;  // a horizontal line through the lower quarter, in logical pixels
      across.points = {camera.toGeo({0, 75}), camera.toGeo({100, 75})};
      across.width = 4;
      across.color = QColor(0x2F, 0x6F, 0x73, alpha);
      scene.network = {across};
      MapRenderer renderer(bands);
      QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
      target.setDevicePixelRatio(2);
      target.fill(Qt::transparent);
      renderer.render(target, scene, camera);
      const QColor shown = target.pixelColor(40, 150);  // device pixels
      if (alpha == 255) {
        EXPECT_EQ(shown, across.color);
      }
      EXPECT_NEAR(shown.alpha(), alpha, 2);
      EXPECT_NEAR(shown.red(), 0x2F, 3);
      EXPECT_NEAR(shown.green(), 0x6F, 3);
      EXPECT_NEAR(shown.blue(), 0x73, 3);
      EXPECT_EQ(target.pixelColor(40, 100).alpha(), 0);
      EXPECT_EQ(target.pixelColor(40, 75).alpha(), 0);
      EXPECT_EQ(target.pixelColor(40, 160).alpha(), 0);
    }
}

}  // namespace
}  // namespace app::map
