// Tiles from a loopback tile server (port 0) into the real map widget, the
// disk cache of a second start, and the loopback guard.
#include "app/ui/map_view/map_tiles.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <thread>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_widget.h"

namespace app::map {
namespace {

using namespace std::chrono_literals;

// One colour per tile, so a pixel tells which tile was drawn there.
QColor colourOf(int z, int x, int y) { return QColor((x * 37 + z) % 256, (y * 53) % 256, 200); }

class TileServer {
 public:
  TileServer() {
    server_.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      int z = std::stoi(req.matches[1]), x = std::stoi(req.matches[2]), y = std::stoi(req.matches[3]);
      {
        std::lock_guard lock(mutex_);
        log_.push_back(req.path);
        agents_.push_back(req.get_header_value("User-Agent"));
      }
      QImage image(256, 256, QImage::Format_RGB32);
      image.fill(colourOf(z, x, y));
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      res.set_header("Cache-Control", "max-age=86400");
      res.set_content(png.toStdString(), "image/png");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~TileServer() {
    server_.stop();
    thread_.join();
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1/tiles/").arg(port_); }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<std::string> agents() {
    std::lock_guard lock(mutex_);
    return agents_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> log_, agents_;
};

class Tiles : public ::testing::Test, public testing::LogicHarness {
 protected:
  std::unique_ptr<MapWidget> show(TileSettings settings) {
    AppState& s = state_ ? *state_ : open(testing::doc(R"([{"id": "A", "coordinates": [52.4, 13.4]},
        {"id": "B", "coordinates": [52.5, 13.6]}])"));
    auto w = std::make_unique<MapWidget>(s);
    w->setTileSource(std::make_unique<TileSource>(std::move(settings)));
    w->resize(864, 820);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  // The colour at a sampled ground pixel and the tile it belongs to.
  static std::pair<QColor, QColor> sample(MapWidget& w) {
    const QPointF at(40, 400);
    QColor expected;
    for (const TilePlacement& t : w.camera().visibleTiles())
      if (t.rect.contains(at)) expected = colourOf(t.z, t.x, t.y);
    return {w.grab().toImage().pixelColor(at.toPoint()), expected};
  }
  QTemporaryDir cache_;
};

TEST_F(Tiles, TheServersTilesAreDrawnAndASecondStartUsesTheDiskCache) {
  TileServer server;
  TileSettings settings{server.base(), true, cache_.path()};
  {
    auto w = show(settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->tiles()->inFlight() && !server.log().empty(); }, 5000));
    QTest::qWait(TileSource::fadeMs + 50);  // faded in
    auto [seen, expected] = sample(*w);
    EXPECT_EQ(seen, expected);
    EXPECT_LE(server.log().size(), w->camera().visibleTiles().size());
    for (const std::string& agent : server.agents()) EXPECT_EQ(agent, "CarvantaStudio/1.0.9");
  }
  const std::size_t first = server.log().size();
  auto w = show(settings);  // a new window: an empty memory cache, the same disk cache
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        auto [seen, expected] = sample(*w);
        return seen == expected;
      },
      5000));
  EXPECT_EQ(server.log().size(), first);  // nothing fetched again
}

TEST_F(Tiles, TheLoopbackGuardRefusesEveryOtherHost) {
  auto w = show({QStringLiteral("http://tiles.example.org/"), true, cache_.path()});
  QTest::qWait(100);
  EXPECT_GT(w->tiles()->refused(), 0);
  EXPECT_EQ(w->tiles()->inFlight(), 0);
  EXPECT_EQ(w->grab().toImage().pixelColor(40, 400), QColor(0xE9, 0xED, 0xF1));
}

// Nodes far outside the world (positions a file may hold) put the view far
// off: the map still asks for the few tiles of one screen, of its level.
TEST_F(Tiles, AViewFarOutsideTheWorldAsksForTheTilesOfOneScreen) {
  TileServer server;
  open(testing::doc(R"([{"id": "A", "coordinates": [52.4, -1e308]},
      {"id": "B", "coordinates": [52.5, 1e300]}])"));
  auto w = show({server.base(), true, cache_.path()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->tiles()->inFlight() && !server.log().empty(); }, 5000));
  const auto tiles = w->camera().visibleTiles();
  ASSERT_FALSE(tiles.empty());
  EXPECT_LE(tiles.size(), 40u);
  for (const TilePlacement& t : tiles) {
    EXPECT_GE(t.x, 0);
    EXPECT_LT(t.x, 1 << t.z);
    EXPECT_TRUE(t.rect.intersects(QRectF(0, 0, 864, 820)));
  }
}

TEST_F(Tiles, TilesThatLeftTheViewAreNotFetched) {
  TileSource source({QStringLiteral("http://127.0.0.1:9/never/"), true, QString()});  // the discard port
  std::set<TileKey> many;
  for (int x = 0; x < 20; ++x) many.insert({5, x, 3});
  source.want(many);
  EXPECT_EQ(source.inFlight(), TileSource::maxInFlight);
  source.want({{5, 0, 3}});
  EXPECT_LE(source.inFlight(), 1);
  source.want({});
  EXPECT_EQ(source.inFlight(), 0);
}

TEST(TileSettingsTest, TheEnvironmentNamesTheServer) {
  qputenv("CARV_TILE_URL", "");
  EXPECT_FALSE(TileSettings::fromEnvironment().base);
  qputenv("CARV_TILE_URL", "http://127.0.0.1:1/t/");
  qputenv("CARV_TILES_LOOPBACK_ONLY", "1");
  auto s = TileSettings::fromEnvironment();
  EXPECT_EQ(s.base, QStringLiteral("http://127.0.0.1:1/t/"));
  EXPECT_TRUE(s.loopbackOnly);
  qunsetenv("CARV_TILE_URL");
  qunsetenv("CARV_TILES_LOOPBACK_ONLY");
  EXPECT_EQ(TileSettings::fromEnvironment().base, QStringLiteral("https://tile.openstreetmap.org/"));
  qputenv("CARV_TILE_URL", "");
}

}  // namespace
}  // namespace app::map
