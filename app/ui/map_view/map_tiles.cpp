#include "app/ui/map_view/map_tiles.h"

#include <QHostAddress>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace app::map {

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
    : QObject(parent), base_(std::move(settings.base)), loopbackOnly_(settings.loopbackOnly) {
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
    QNetworkReply* reply = network_.get(request);
    inFlight_[key] = reply;
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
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
  if (reply->error() == QNetworkReply::NoError && status == 200 && image.loadFromData(reply->readAll())) {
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
