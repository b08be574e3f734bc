#pragma once
// Map tiles from an XYZ server ("{base}{z}/{x}/{y}.png"): a memory cache over
// Qt's disk cache, the app's User-Agent, at most six requests in flight and
// none for tiles that have left the view. `CARV_TILE_URL` names the server
// (unset: the public OpenStreetMap server; empty: no tiles); with
// `CARV_TILES_LOOPBACK_ONLY=1` every host but the loopback is refused and counted.
#include <QCache>
#include <QElapsedTimer>
#include <QHashFunctions>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

class QNetworkReply;

namespace app::map {

struct TileKey {
  int z = 0, x = 0, y = 0;
  auto operator<=>(const TileKey&) const = default;
};

// QCache finds it by its key's namespace.
inline size_t qHash(const TileKey& k, size_t seed = 0) noexcept { return qHashMulti(seed, k.z, k.x, k.y); }

struct TileSettings {
  std::optional<QString> base;  // none: no tiles
  bool loopbackOnly = false;
  QString cacheFolder;  // the disk cache; empty: memory only
  // A request that receives nothing for this long fails, so that a server that
  // has stopped answering does not hold the requests in flight for ever.
  std::chrono::milliseconds quietLimit{30'000};
  // From the environment, with the disk cache in the per-user cache folder.
  static TileSettings fromEnvironment();
};

class TileSource : public QObject {
  Q_OBJECT

 public:
  static constexpr int maxInFlight = 6;
  static constexpr int side = 256;  // a tile's size on screen, in pixels
  // A tile's body and its picture's sides are bounded: a longer body or a larger
  // picture is a broken tile, not one that fills the memory and slows every
  // frame. A picture of another size up to the bound is kept at `side`.
  static constexpr qint64 maxBytes = 8 * 1024 * 1024;
  static constexpr int maxSide = 1024;
  static inline const QByteArray userAgent = QByteArrayLiteral("CarvantaStudio/1.0.9");

  explicit TileSource(TileSettings settings, QObject* parent = nullptr);
  ~TileSource() override;

  bool enabled() const { return base_.has_value(); }
  // The tiles the view needs now: queued ones no longer among them are dropped,
  // requests for them aborted; missing ones are asked for.
  void want(const std::set<TileKey>& tiles);
  const QImage* tile(TileKey key) const { return memory_.object(key); }
  // A new tile fades in over `fadeMs`: its opacity now, 1 once it has.
  static constexpr int fadeMs = 100;
  double opacity(TileKey key) const;
  int refused() const { return refused_; }  // requests the loopback guard stopped
  int inFlight() const { return static_cast<int>(inFlight_.size()); }

 signals:
  void arrived();

 private:
  void pump();
  void finished(TileKey key, QNetworkReply* reply);
  QUrl urlOf(TileKey key) const;

  std::optional<QString> base_;
  bool loopbackOnly_ = false;
  std::chrono::milliseconds quietLimit_;
  QNetworkAccessManager network_;
  QCache<TileKey, QImage> memory_{512};
  std::set<TileKey> wanted_, failed_;
  std::map<TileKey, QNetworkReply*> inFlight_;
  mutable std::map<TileKey, qint64> arrivedAt_;  // tiles still fading in
  QElapsedTimer clock_;
  int refused_ = 0;
};

}  // namespace app::map
