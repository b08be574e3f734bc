#pragma once
// The texts of one language, with English as fall-back, and numbers in the
// notation of the language's locale.
//
// Every text the app shows is a translation key ("ui.ok", "field.demand") with
// an optional map of arguments; placeholders are written {name}.
#include <QLocale>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/base/assets.h"
#include "app/base/json_value.h"
#include "app/base/message.h"

namespace app {

class Strings {
 public:
  using Texts = std::unordered_map<std::string, std::string>;

  Strings(std::string language, Texts texts, std::shared_ptr<const Strings> fallback);

  // The table of a language ("de", "en", "es", "fr") from "assets/i18n/<code>.json"
  // with the English table as fall-back. A missing asset, one that is no JSON
  // object or holds a value that is no text fails with AssetError.
  static Strings load(const AssetReader& assets, std::string_view language);

  const std::string& language() const { return language_; }
  std::string locale() const;  // "de_DE", "en_GB", "es_ES", "fr_FR"

  // The text of key (else the English one, else the key itself) with its
  // placeholders filled in one pass: an argument that is a key gives that key's
  // text, a number its number(), anything else its plain text. A filled-in text is
  // not scanned again; placeholders without an argument stay as they are.
  std::string call(std::string_view key, const JsonObject& args = JsonObject()) const;
  bool has(std::string_view key) const;
  std::string message(const Message& m) const { return call(m.key, m.args); }

  // At most `decimals` fraction digits (trailing zeros dropped), halves rounded
  // away from zero on the shortest decimal form of the value, grouped by
  // thousands unless grouping is false.
  std::string number(double value, int decimals = 2, bool grouping = true) const;
  // Exactly `decimals` fraction digits, grouped.
  std::string fixed(double value, int decimals) const;
  // The number a text writes in this notation (groups of three digits), or none.
  std::optional<double> parse(std::string_view text) const;

 private:
  std::string language_;
  Texts texts_;
  std::shared_ptr<const Strings> fallback_;
};

// The starting language: the system's when it is de, en, es or fr, else en.
std::string systemLanguage();
// The language code of a locale as systemLanguage picks it.
std::string languageOf(const QLocale& locale);

}  // namespace app
