/*
 * Looks up texts by key and fills in their arguments, and passes numbers on to the number format
 * of the language. load() reads the English table first and hangs it behind the requested one, so
 * a lookup walks from the language to English and ends at the key itself. The tables are not
 * changed after construction, and the English one is shared by pointer between copies.
 */
#include "app/i18n/strings.h"

#include "app/base/json_text.h"
#include "app/i18n/number_format.h"

namespace app {

namespace {

Strings::Texts readTable(const AssetReader& assets, std::string_view language) {
  std::string path = "assets/i18n/" + std::string(language) + ".json";
  std::optional<std::string> text = assets(path);
  if (!text) throw AssetError("translation asset " + path + " is missing");
  Json value;
  try {
    value = readJson(*text);
  } catch (const JsonFormatError& e) {
    throw AssetError("translation asset " + path + ": " + e.what());
  }
  if (!value.isObject()) throw AssetError("translation asset " + path + " is no JSON object");
  Strings::Texts texts;
  for (const auto& [key, item] : value.asObject()) {
    // One bad value refuses the whole table; the message names its key.
    if (!item.isString()) throw AssetError("translation asset " + path + ": " + key + " is no text");
    texts.emplace(key, item.asString());
  }
  return texts;
}

}  // namespace

Strings::Strings(std::string language, Texts texts, std::shared_ptr<const Strings> fallback)
    : language_(std::move(language)), texts_(std::move(texts)), fallback_(std::move(fallback)) {}

Strings Strings::load(const AssetReader& assets, std::string_view language) {
  // Read for any language, so a missing English asset makes every load fail. Its null fallback
  // ends the chain.
  auto english = std::make_shared<const Strings>("en", readTable(assets, "en"), nullptr);
  if (language == "en") return *english;
  return Strings(std::string(language), readTable(assets, language), english);
}

std::string Strings::locale() const { return std::string(numberStyle(language_).locale); }

bool Strings::has(std::string_view key) const {
  if (texts_.count(std::string(key))) return true;
  return fallback_ && fallback_->has(key);
}

std::string Strings::call(std::string_view key, const JsonObject& args) const {
  const std::string k(key);
  const std::string* text = nullptr;
  for (const Strings* table = this; table && !text; table = table->fallback_.get()) {
    auto it = table->texts_.find(k);
    if (it != table->texts_.end()) text = &it->second;
  }
  // An unknown key serves as the text, so placeholders inside it are filled too.
  const std::string& source = text ? *text : k;
  if (args.empty()) return source;

  auto replacement = [&](const Json& value) -> std::string {
    // The nested call gets no arguments, so it returns that text with its own placeholders
    // untouched and goes no deeper.
    if (value.isString() && has(value.asString())) return call(value.asString());
    if (value.isNumber()) return number(value.asNumber());
    return plainText(value);
  };
  // One pass over the text: what an argument puts in is never read as a placeholder.
  std::string out;
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t open = source.find('{', pos);
    if (open == std::string::npos) break;
    std::size_t close = source.find('}', open + 1);
    // An opening brace without a closing one ends the scan; the rest is copied as it stands after
    // the loop.
    if (close == std::string::npos) break;
    std::string_view name(source.data() + open + 1, close - open - 1);
    // A name with a blank or another brace is not looked up. In "{ {n}" the first try yields "
    // {n", so that brace is kept, and the scan goes on after it and finds {n}.
    bool plain = !name.empty() && name.find_first_of(" \t\n{") == std::string_view::npos;
    const Json* value = plain ? args.find(name) : nullptr;
    if (!value) {
      // not a placeholder we fill: keep its opening brace and go on after it
      out.append(source, pos, open + 1 - pos);
      pos = open + 1;
      continue;
    }
    out.append(source, pos, open - pos);
    out += replacement(*value);
    pos = close + 1;
  }
  out.append(source, pos, std::string::npos);
  return out;
}

std::string Strings::number(double value, int decimals, bool grouping) const {
  return formatNumber(numberStyle(language_), value, decimals, grouping, false);
}

std::string Strings::fixed(double value, int decimals) const {
  return formatNumber(numberStyle(language_), value, decimals, true, true);
}

std::optional<double> Strings::parse(std::string_view text) const { return parseNumber(numberStyle(language_), text); }

// The country plays no part: Austrian German gives "de" as well.
std::string languageOf(const QLocale& locale) {
  QString code = QLocale::languageToCode(locale.language());
  for (const char* known : {"de", "en", "es", "fr"})
    if (code == QLatin1String(known)) return known;
  return "en";
}

std::string systemLanguage() { return languageOf(QLocale::system()); }

}  // namespace app
