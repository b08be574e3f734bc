#include "app/ui/map_view/map_tiles.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace app::map {
namespace {

// The picture of a tile's body at the tile's size; a null image for a body that
// is no picture or one larger than a tile may be (its sides are read before
// anything is decoded).
QImage decodeTile(QByteArray data) {
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(16);  // MiB; also for a format that does not tell its size first
  const QSize size = reader.size();
  const auto tooLarge = [](QSize s) { return s.width() > TileSource::maxSide || s.height() > TileSource::maxSide; };
  if (size.isValid() && tooLarge(size)) return {};
  QImage image = reader.read();
  if (image.isNull() || tooLarge(image.size())) return {};
  if (image.size() == QSize(TileSource::side, TileSource::side)) return image;
  return image.scaled(TileSource::side, TileSource::side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TileSettings TileSettings::fromEnvironment() {
  TileSettings s;
  if (!qEnvironmentVariableIsSet("CARV_TILE_URL")) {
    s.base = QStringLiteral("https://tile.openstreetmap.org/");
  } else {
    QString base = qEnvironmentVariable("CARV_TILE_URL").trimmed();
    if (!base.isEmpty()) s.base = base;
  }
  s.loopbackOnly = qEnvironmentVariable("CARV_TILES_LOOPBACK_ONLY") == QStringLiteral("1");
  s.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
  return s;
}

TileSource::TileSource(TileSettings settings, QObject* parent)
    : QObject(parent),
      base_(std::move(settings.base)),
      loopbackOnly_(settings.loopbackOnly),
      quietLimit_(settings.quietLimit) {
  if (base_ && !base_->endsWith(QLatin1Char('/'))) *base_ += QLatin1Char('/');
  if (base_ && !settings.cacheFolder.isEmpty()) {
    auto* disk = new QNetworkDiskCache(&network_);
    disk->setCacheDirectory(settings.cacheFolder);
    disk->setMaximumCacheSize(256LL * 1024 * 1024);
    network_.setCache(disk);
  }
}

TileSource::~TileSource() {
  for (auto& [key, reply] : inFlight_) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

QUrl TileSource::urlOf(TileKey key) const {
  return QUrl(*base_ + QStringLiteral("%1/%2/%3.png").arg(key.z).arg(key.x).arg(key.y));
}

void TileSource::want(const std::set<TileKey>& tiles) {
  if (!base_) return;
  wanted_.clear();
  for (TileKey k : tiles)
    if (!memory_.contains(k) && !failed_.contains(k)) wanted_.insert(k);
  // Tiles that left the view are not fetched to the end.
  for (auto it = inFlight_.begin(); it != inFlight_.end();) {
    if (tiles.contains(it->first)) {
      ++it;
      continue;
    }
    QNetworkReply* reply = it->second;
    it = inFlight_.erase(it);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  pump();
}

void TileSource::pump() {
  for (auto it = wanted_.begin(); it != wanted_.end() && inFlight() < maxInFlight;) {
    TileKey key = *it;
    if (inFlight_.contains(key)) {
      ++it;
      continue;
    }
    it = wanted_.erase(it);
    QUrl url = urlOf(key);
    if (loopbackOnly_ && !QHostAddress(url.host()).isLoopback() && url.host() != QStringLiteral("localhost")) {
      ++refused_;
      failed_.insert(key);
      continue;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Honour the server's caching: stored tiles are used while they are fresh.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(quietLimit_.count()));
    QNetworkReply* reply = network_.get(request);
    inFlight_[key] = reply;
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
    // The body is kept until it is complete: one longer than a tile can be is cut off.
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
      if (reply->bytesAvailable() > maxBytes) reply->abort();
    });
  }
}

double TileSource::opacity(TileKey key) const {
  auto it = arrivedAt_.find(key);
  if (it == arrivedAt_.end()) return 1;
  const double t = static_cast<double>(clock_.elapsed() - it->second) / fadeMs;
  if (t >= 1) {
    arrivedAt_.erase(it);  // faded in: forgotten
    return 1;
  }
  return std::max(0.0, t);
}

void TileSource::finished(TileKey key, QNetworkReply* reply) {
  inFlight_.erase(key);
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QImage image;
  if (reply->error() == QNetworkReply::NoError && status == 200) image = decodeTile(reply->readAll());
  if (!image.isNull()) {
    memory_.insert(key, new QImage(std::move(image)));
    if (!clock_.isValid()) clock_.start();
    arrivedAt_[key] = clock_.elapsed();
    emit arrived();
  } else {
    failed_.insert(key);  // not asked again in this window
  }
  pump();
}

}  // namespace app::map
