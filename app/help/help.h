#pragma once
// The help book: topics per language, found by id and searched by the words a
// user types, with a short passage around the first word found.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/assets.h"
#include "app/base/json_value.h"

namespace app {

struct HelpTopic {
  std::string id;
  std::string title;
  std::string keywords;  // empty when absent
  std::string body;      // "**" around emphasis, "- " starting list items

  // Fails with AssetError when id, title or body is missing or no text.
  static HelpTopic fromJson(const JsonObject& object);
};

struct HelpHit {
  std::string snippet;
  const HelpTopic* topic;
};

class HelpBook {
 public:
  explicit HelpBook(std::vector<HelpTopic> topics) : topics_(std::move(topics)) {}
  const std::vector<HelpTopic>& topics() const { return topics_; }
  const HelpTopic* topic(std::string_view id) const;
  // Topics that hold every term of the query, best first (title 5, keywords 3,
  // body 1 per term); a query without terms lists every topic.
  std::vector<HelpHit> search(std::string_view query) const;

  // The search form of a text: lower case, accents and ß folded, then ae, oe and
  // ue read as a, o and u.
  static std::string fold(std::string_view text);

 private:
  std::vector<HelpTopic> topics_;
};

// The books of the languages asked for so far, read once each from
// "assets/help/<code>.json" (English when a language has none). The app keeps one
// for the whole run.
class HelpLibrary {
 public:
  explicit HelpLibrary(AssetReader assets) : assets_(std::move(assets)) {}
  // Fails with AssetError for an asset that cannot be decoded; nothing is kept then.
  std::shared_ptr<const HelpBook> load(const std::string& language);

 private:
  AssetReader assets_;
  std::map<std::string, std::shared_ptr<const HelpBook>> cache_;
};

}  // namespace app
