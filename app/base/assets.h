#pragma once
// The app's assets (translations, help topics, the city list), read as text by
// their paths ("assets/i18n/de.json"). Code that needs an asset takes a reader,
// so tests hand in their own.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace app {

// The text of the asset at path, or none when there is no such asset.
using AssetReader = std::function<std::optional<std::string>(std::string_view path)>;

// The assets built into the program as Qt resources.
AssetReader resourceAssets();

// An asset that is missing or cannot be decoded.
class AssetError : public base::StatusError {
 public:
  explicit AssetError(const std::string& message) : base::StatusError(message, 500) {}
};

}  // namespace app
