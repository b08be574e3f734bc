/*
 * Reads assets from Qt's resource system by putting ":/" before the path; a resource that cannot
 * be opened gives nullopt, an empty one an empty string.
 */
#include "app/base/assets.h"

#include <QFile>
#include <QString>

namespace app {

AssetReader resourceAssets() {
  return [](std::string_view path) -> std::optional<std::string> {
    QFile file(QStringLiteral(":/") + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  };
}

}  // namespace app
