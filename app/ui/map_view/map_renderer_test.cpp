// The layers painted in bands on worker threads (run under ThreadSanitizer in CI).
#include "app/ui/map_view/map_renderer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <functional>

#include "app/app_state_logic_testing.h"
#include "app/base/async_testing.h"
#include "app/ui/map_view/map_testing.h"
#include "app/ui/map_view/map_widget.h"

namespace app::map {
namespace {

// A grid of named nodes joined to their neighbours, with a solution of two tours.
std::string gridScenario() {
  // Both strings grow in one pass over the grid: 144 nodes, 132 edges to the right and 132 to the
  // next row. An edge is written from its left or upper end alone, so no pair of neighbours is
  // joined twice.
  std::string nodes = "[", edges;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) {
      // The number is row * 12 + column, which the tests count on: N13 is row 1, column 1, N26 row
      // 2, column 2, and N40 row 3, column 4.
      const std::string id = "N" + std::to_string(r * 12 + c);
      nodes += std::string(r || c ? "," : "") + R"({"id": ")" + id + R"(", "name": "Node )" + id +
               R"(", "coordinates": [)" + std::to_string(52 + 0.01 * r) + ", " + std::to_string(13 + 0.015 * c) +
               R"(], "roles": [")" + (r * 12 + c == 0 ? "depot" : "customer") + R"("], "demand": 1})";
      if (c + 1 < 12)
        edges += std::string(edges.empty() ? "" : ",") + R"({"from": ")" + id + R"(", "to": "N)" +
                 std::to_string(r * 12 + c + 1) + "\"}";
      // This comma needs no test: the first node has a right neighbour, so an edge already stands
      // in the string when the first downward one is added.
      if (r + 1 < 12) edges += R"(,{"from": ")" + id + R"(", "to": "N)" + std::to_string((r + 1) * 12 + c) + "\"}";
    }
  return app::testing::doc(nodes + "]", R"(, "networks": {"net": {"edges": [)" + edges +
                                            R"(]}}, "problems": [{"name": "V", "type": "vrp", "network": "net"}])");
}

class MapBands : public ::testing::Test, public app::testing::LogicHarness {};

TEST_F(MapBands, BandsOnWorkerThreadsPaintWhatOneThreadPaints) {
  AppState& s = open(gridScenario(), std::string("V"));
  // Both tours begin with the leg from N0 to N13, so the solution has two lines on that stretch.
  storeSolution(s, R"({"routes": [{"legs": [{"from": "N0", "to": "N13"}, {"from": "N13", "to": "N26"}]},
      {"legs": [{"from": "N0", "to": "N13"}, {"from": "N13", "to": "N40"}]}]})");
  MapWidget w(s);
  w.resize(864, 820);
  w.show();
  QApplication::processEvents();
  s.selectNode(std::string("N5"));
  // The number of bands stays set on the widget after the call, so each shot has to name its own.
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
    // The edit belongs to the second pass because nothing here takes it back. A new name for one
    // node is enough to make the stored solution stale.
    if (stale) s.edit([](Scenario& scenario) { scenario.node("N7")->set("name", "Seven"); });
    ASSERT_EQ(s.solutionIsStale(), stale);
    QApplication::processEvents();
    const QImage one = shot(1);
    // The threads may share out the strips differently each time, so the same picture is painted
    // five times and held against the one from a single band.
    for (int round = 0; round < 5; ++round) {
      const QImage four = shot(4);
      ASSERT_EQ(four.size(), one.size());
      // Antialiased edges may differ by a shade where a band ends; nothing else.
      int differing = 0;
      for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
          const QColor a = one.pixelColor(x, y), b = four.pixelColor(x, y);
          // The differences of the three channels are added up: 8 in each makes 24 and still
          // passes, 25 counts. Fewer than half a row of such pixels, 432 at this width, are
          // tolerated.
          if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
            ++differing;
        }
      EXPECT_LT(differing, one.width() / 2) << "round " << round;
    }
  }
  EXPECT_EQ(w.renderBands(), 4);
}

// The map paints again only where a change reaches; after every kind of change
// it must show exactly what a map built afresh from the same state shows.
TEST_F(MapBands, AfterEachChangeTheMapEqualsOneBuiltAfresh) {
  AppState& s = open(gridScenario(), std::string("V"));
  MapWidget w(s);
  w.resize(864, 820);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QApplication::processEvents();
  // A first complete paint, so that the changes below meet a map that already has an image to
  // keep.
  w.grab();
  // The point is taken from the camera and the scenario at the time of the tap, so it also holds
  // for nodes moved by an earlier change.
  auto tap = [&](const char* id) {
    const QPoint at = w.camera().toScreen(s.scenario().node(id)->position()).toPoint();
    QTest::mouseClick(&w, Qt::LeftButton, {}, at);
    QTest::qWait(QApplication::doubleClickInterval() + 20);  // the next tap is no double click
  };
  auto rename = [&](const char* id, const char* name) {
    s.edit([&](Scenario& scenario) { scenario.node(id)->set("name", name); });
  };
  const double ratio = w.devicePixelRatioF();
  // Device pixels of the whole map, 708,480 at a ratio of 1. A change marked inPlace must paint
  // fewer than half of them.
  const qint64 all = static_cast<qint64>(w.width() * ratio) * static_cast<qint64>(w.height() * ratio);
  struct Change {
    const char* what;
    std::function<void()> make;
    bool inPlace;  // only a part of the map is painted again
  };
  // The order matters, since all changes act on one state and start from what the earlier ones
  // left: N100 is renamed while the tap before it has it selected, and the taps on nodes with and
  // without a tour need the solution stored above them.
  const std::vector<Change> changes{
      {"tap a node", [&] { tap("N14"); }, true},
      {"tap another node", [&] { tap("N100"); }, true},
      {"rename the selected node", [&] { rename("N100", "A much longer name than before"); }, true},
      {"move a node",
       [&] {
         // N50 leaves row 4, column 2 for a place in column 6 between rows 5 and 6, so its old and
         // its new surroundings and the edges that hang on it have to be painted.
         s.edit([](Scenario& scenario) { scenario.node("N50")->set("coordinates", readJson("[52.053, 13.09]")); });
       },
       true},
      {"add a node",
       [&] {
         s.addNode(GeoPoint{52.035, 13.11});
       },
       true},
      {"delete the selected node", [&] { s.deleteNode(); }, false},
      {"store a solution",
       [&] {
         // N13 lies on both of these tours and N77 on neither, which the two taps that follow rely
         // on.
         storeSolution(s, R"({"routes": [{"legs": [{"from": "N0", "to": "N13"}, {"from": "N13", "to": "N26"}]},
             {"legs": [{"from": "N0", "to": "N13"}, {"from": "N13", "to": "N40"}, {"from": "N40", "to": "N0"}]}]})");
         emit s.changed();
       },
       false},
      {"tap a node of both tours", [&] { tap("N13"); }, true},
      {"tap a node of no tour", [&] { tap("N77"); }, true},
      {"select a node from a list", [&] { s.selectNode(std::string("N40")); }, true},
      {"select an edge from a list", [&] { s.selectEdge(5); }, true},
      {"select another edge", [&] { s.selectEdge(30); }, true},
      {"tap a node with an edge selected", [&] { tap("N90"); }, true},
      {"select no edge", [&] { s.selectEdge(std::nullopt); }, true},
      {"an edit makes the solution stale", [&] { rename("N7", "Seven"); }, false},
      {"tap a node with the solution stale", [&] { tap("N26"); }, true},
      {"select nothing", [&] { s.selectNode(std::nullopt); }, true},
      {"a new solution at the same edit",
       [&] {
         // Stored after the rename of N7, this solution belongs to the current edit. The check
         // after the loop, that the solution is not stale, depends on it.
         storeSolution(s, R"({"routes": [{"legs": [{"from": "N0", "to": "N27"}, {"from": "N27", "to": "N0"}]}]})");
         emit s.changed();
       },
       false},
      {"tap a node of its tour", [&] { tap("N27"); }, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    QApplication::processEvents();
    const QImage kept = w.grab().toImage();
    // The lower bound shows that the change was painted at all, the upper one that the rest was
    // kept. Changes not in place are held only to the comparison of images.
    if (change.inPlace) {
      EXPECT_GT(w.layerPixelsPainted(), 0);
      EXPECT_LT(w.layerPixelsPainted(), all / 2);
    }
    MapWidget fresh(s);
    ASSERT_TRUE(showLike(fresh, w));
    const QImage built = fresh.grab().toImage();
    ASSERT_EQ(built.size(), kept.size());
    int differing = 0;
    for (int y = 0; y < kept.height(); ++y)
      for (int x = 0; x < kept.width(); ++x) differing += kept.pixel(x, y) != built.pixel(x, y);
    // No tolerance here, unlike between numbers of bands: a single pixel left over from before the
    // change fails.
    EXPECT_EQ(differing, 0);
  }
  EXPECT_FALSE(s.solutionIsStale());
}

// A solve's stages change nothing the map shows: its scene stays as it was
// built. The solution the solve brings shows as on a map built afresh.
TEST_F(MapBands, ASolvesStagesLeaveTheSceneAndItsSolutionIsShown) {
  AppState& s = open(gridScenario(), std::string("V"));
  s.edit([](Scenario& scenario) {
    JsonObject document = scenario.data();  // the scenario's own object
    // The capacity of 200 is more than the demand of the whole grid, 144 nodes at 1 each.
    document.set("vehicles", readJson(R"([{"id": "v1", "capacity": 200, "depot": "N0"}])"));
  });
  std::shared_ptr<app::testing::SteppedBackend> backend;
  s.setBackendFactory([&backend](const BackendSettings&, const Timings&) {
    // The deleter hands the backend to the event loop instead of destroying it at once. The test's
    // pointer shares ownership, so the backend remains usable here even if the state lets go of
    // its own.
    BackendPtr b(new app::testing::SteppedBackend, [](Backend* x) { x->deleteLater(); });
    backend = std::static_pointer_cast<app::testing::SteppedBackend>(b);
    return b;
  });
  MapWidget w(s);
  w.resize(864, 820);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Task<void> solving = s.solve();
  // The stages can be reported only once the solve has reached the backend and set its callback,
  // so the event loop runs until then, for five seconds at most.
  ASSERT_TRUE(app::testing::spinUntil([&] { return backend && backend->report; }, std::chrono::seconds(5)))
      << s.statusMessage.value_or("-");
  QApplication::processEvents();
  w.grab();
  // The addresses of the vectors' storage stand for the scene as built: a rebuild into new storage
  // shows even if its content is equal. They are taken after a grab, when the scene exists.
  const MapLine* network = w.scene().network.data();
  const MapLabel* labels = w.scene().labels.data();
  ASSERT_NE(network, nullptr);
  ASSERT_NE(labels, nullptr);
  for (const char* stage : {"waiting", "running"}) {
    SCOPED_TRACE(stage);
    backend->report(ProblemAnswer{"job1", stage, "", std::nullopt});
    QApplication::processEvents();
    w.grab();
    EXPECT_EQ(s.solveStatus, stage);
    EXPECT_EQ(w.scene().network.data(), network);
    EXPECT_EQ(w.scene().labels.data(), labels);
  }
  // Up to here only stages have arrived; the answer completed next brings the first solution.
  EXPECT_TRUE(w.scene().solution.empty());
  backend->answer.complete(ProblemAnswer{
      "job1", "solution", "", readJson(R"({"format": "carvantaSolution", "status": "solution", "results": {"routes": [
          {"legs": [{"from": "N0", "to": "N13"}, {"from": "N13", "to": "N26"}, {"from": "N26", "to": "N0"}]}]}})")
                                  .asObject()});
  ASSERT_TRUE(app::testing::runUntilDone(solving, std::chrono::seconds(5)));
  ASSERT_TRUE(s.solution().has_value()) << s.statusMessage.value_or("-");
  QApplication::processEvents();
  const QImage kept = w.grab().toImage();
  EXPECT_FALSE(w.scene().solution.empty());
  MapWidget fresh(s);
  ASSERT_TRUE(showLike(fresh, w));
  EXPECT_EQ(fresh.grab().toImage(), kept);
}

// A faded line lies in its own layer: it must land where an opaque one does.
TEST(MapRenderer, BandsOfAHighDensityImageUseLogicalPixels) {
  MapCamera camera;
  camera.size = {100, 100};
  camera.center = {0, 0};
  camera.zoom = 10;
  // An alpha of 102 is an opacity of 40 %, which takes the path through a layer of its own; 255 is
  // drawn directly.
  for (int alpha : {255, 102})
    for (int bands : {1, 4}) {
      SCOPED_TRACE(std::to_string(alpha) + " " + std::to_string(bands));
      MapScene scene;
      MapLine across;  // a horizontal line through the lower quarter, in logical pixels
      // Logical row 75 is device row 150 at the ratio of 2, and the width of 4 covers device rows
      // 146 to 153. All of them lie in the strip of rows 128 to 159.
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
      // Only the opaque colour comes back exactly. Premultiplied storage rounds the faded one: red
      // 47 is kept as 19 at alpha 102 and read back as 47 or 48, hence the tolerances below.
      if (alpha == 255) {
        EXPECT_EQ(shown, across.color);
      }
      EXPECT_NEAR(shown.alpha(), alpha, 2);
      EXPECT_NEAR(shown.red(), 0x2F, 3);
      EXPECT_NEAR(shown.green(), 0x6F, 3);
      EXPECT_NEAR(shown.blue(), 0x73, 3);
      EXPECT_EQ(target.pixelColor(40, 100).alpha(), 0);
      // Row 75 is where the line would land if logical pixels were taken for device pixels.
      EXPECT_EQ(target.pixelColor(40, 75).alpha(), 0);
      EXPECT_EQ(target.pixelColor(40, 160).alpha(), 0);
    }
}

}  // namespace
}  // namespace app::map
