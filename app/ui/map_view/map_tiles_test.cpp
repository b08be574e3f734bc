// Tiles from a loopback tile server (port 0) into the real map widget, the
// disk cache of a second start, and the loopback guard.
#include "app/ui/map_view/map_tiles.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/app_state_logic_testing.h"
#include "app/ui/map_view/map_widget.h"

namespace app::map {
namespace {

using namespace std::chrono_literals;

// One colour per tile, so a pixel tells which tile was drawn there.
QColor colourOf(int z, int x, int y) { return QColor((x * 37 + z) % 256, (y * 53) % 256, 200); }

// A tile of one colour as PNG bytes.
std::string pngOf(QColor colour, int side = 256, QImage::Format format = QImage::Format_RGB32) {
  QImage image(side, side, format);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

// How the server answers one tile: true when it has answered, false for the
// usual tile.
using TileAnswer = std::function<bool(int z, int x, int y, httplib::Response&)>;

class TileServer {
 public:
  explicit TileServer(TileAnswer answer = {}) : answer_(std::move(answer)) {
    server_.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      int z = std::stoi(req.matches[1]), x = std::stoi(req.matches[2]), y = std::stoi(req.matches[3]);
      {
        std::lock_guard lock(mutex_);
        log_.push_back(req.path);
        agents_.push_back(req.get_header_value("User-Agent"));
      }
      if (answer_ && answer_(z, x, y, res)) return;
      res.set_header("Cache-Control", "max-age=86400");
      res.set_content(pngOf(colourOf(z, x, y)), "image/png");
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
  TileAnswer answer_;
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

// Servers that answer a tile with more than a tile: a picture of another size is
// kept at the tile's size, one far larger is a broken tile, and a body without
// end is cut off; the other tiles of the view arrive all the same.
TEST_F(Tiles, AnswersLargerThanATileAreBoundedOrRefused) {
  std::atomic<bool> endless{true};
  TileServer server([&](int z, int x, int y, httplib::Response& res) {
    switch ((x + y) % 4) {
      case 0:  // a high-density tile
        res.set_content(pngOf(colourOf(z, x, y), 512), "image/png");
        return true;
      case 1:  // a picture bomb: a few kilobytes for 16 million pixels
        res.set_content(pngOf(colourOf(z, x, y), 4096, QImage::Format_Mono), "image/png");
        return true;
      case 2:
        res.set_chunked_content_provider("image/png", [&](std::size_t, httplib::DataSink& sink) {
          static const std::string chunk(64 * 1024, 'x');
          return endless && sink.write(chunk.data(), chunk.size());
        });
        return true;
      default: return false;
    }
  });
  auto w = show({server.base(), true, cache_.path()});
  const bool settled = QTest::qWaitFor([&] { return !w->tiles()->inFlight() && !server.log().empty(); }, 20000);
  endless = false;  // lets the server's threads end
  ASSERT_TRUE(settled) << w->tiles()->inFlight() << " requests still in flight";
  QTest::qWait(TileSource::fadeMs + 50);
  int kinds[4] = {0, 0, 0, 0};
  for (const TilePlacement& t : w->camera().visibleTiles()) {
    const int kind = (t.x + t.y) % 4;
    ++kinds[kind];
    const QImage* tile = w->tiles()->tile({t.z, t.x, t.y});
    if (kind == 0 || kind == 3) {
      ASSERT_NE(tile, nullptr) << t.x << "/" << t.y;
      EXPECT_EQ(tile->size(), QSize(256, 256)) << t.x << "/" << t.y;
    } else {
      EXPECT_EQ(tile, nullptr) << t.x << "/" << t.y;
    }
  }
  for (int k : kinds) ASSERT_GT(k, 0) << "the view shows every kind of answer";
  // The high-density tile is drawn in its colour.
  const QImage shot = w->grab().toImage();
  for (const TilePlacement& t : w->camera().visibleTiles()) {
    if ((t.x + t.y) % 4 == 0 && QRectF(0, 0, 864, 820).contains(t.rect.center())) {
      EXPECT_EQ(shot.pixelColor(t.rect.center().toPoint()), colourOf(t.z, t.x, t.y));
    }
  }
}

// A server that takes requests and never answers them: after a quiet spell they
// fail and free their places, so the rest of the view still comes.
TEST_F(Tiles, RequestsThatGetNoAnswerDoNotHoldTheOthersBack) {
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
  std::atomic<int> silent{0};
  std::set<std::tuple<int, int, int>> unanswered;
  TileServer server([&](int z, int x, int y, httplib::Response&) {
    if (silent.fetch_add(1) >= TileSource::maxInFlight) return false;
    std::unique_lock lock(mutex);
    unanswered.insert({z, x, y});
    wake.wait(lock, [&] { return released; });
    return false;
  });
  const auto release = [&] {
    std::lock_guard lock(mutex);
    released = true;
    wake.notify_all();
  };
  TileSettings settings{server.base(), true, cache_.path()};
  settings.quietLimit = 300ms;
  auto w = show(settings);
  const bool settled =
      QTest::qWaitFor([&] { return !w->tiles()->inFlight() && silent > TileSource::maxInFlight; }, 20000);
  std::set<std::tuple<int, int, int>> held;
  {
    std::lock_guard lock(mutex);
    held = unanswered;
  }
  release();
  ASSERT_TRUE(settled) << w->tiles()->inFlight() << " requests still in flight";
  EXPECT_EQ(held.size(), static_cast<std::size_t>(TileSource::maxInFlight));
  for (const TilePlacement& t : w->camera().visibleTiles())
    EXPECT_EQ(w->tiles()->tile({t.z, t.x, t.y}) != nullptr, !held.contains({t.z, t.x, t.y})) << t.x << "/" << t.y;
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
