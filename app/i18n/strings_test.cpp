/*
 * Checks the interface texts: lookup with its fallbacks, placeholder filling, numbers, refusal of
 * bad assets and the choice of a language from a locale. The tables come from a map in memory
 * through an AssetReader, so the expected texts depend on kAssets alone. The lookup, placeholder
 * and number tests load German, whose table is smaller than the English one, so one object shows
 * both its own texts and the fallback.
 */
#include "app/i18n/strings.h"

#include <gtest/gtest.h>

#include <map>

#include "app/base/json_text.h"

namespace app {
namespace {

// The lambda keeps its own copy of the map, so the reader outlives the argument. An absent path
// gives nullopt, on which the cases of a missing asset rest.
AssetReader memory(std::map<std::string, std::string> files) {
  return [files](std::string_view path) -> std::optional<std::string> {
    auto it = files.find(std::string(path));
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
}

// French and Spanish are valid JSON of the wrong shape, for the refusal test. "greet" holds brace
// forms that must survive filling: a name without an argument, a name with a space and a brace
// that is not closed.
const std::map<std::string, std::string> kAssets{
    {"assets/i18n/en.json",
     R"({"ui.ok": "OK", "only.en": "English only", "role.customer": "Customer",
         "greet": "Hello {n}, {n}! {missing} {x y} {", "count": "{n} nodes", "a": "A={a} B={b}"})"},
    {"assets/i18n/de.json", R"({"ui.ok": "Gut", "role.customer": "Kunde", "count": "{n} Knoten"})"},
    {"assets/i18n/fr.json", R"(["not", "an", "object"])"},
    {"assets/i18n/es.json", R"({"ui.ok": 3})"},
};

JsonObject args(std::string_view json) { return readJson(json).asObject(); }

TEST(Strings, LooksUpWithEnglishAndTheKeyAsFallBack) {
  Strings de = Strings::load(memory(kAssets), "de");
  EXPECT_EQ(de.language(), "de");
  EXPECT_EQ(de.locale(), "de_DE");
  EXPECT_EQ(de.call("ui.ok"), "Gut");
  EXPECT_EQ(de.call("only.en"), "English only");
  EXPECT_EQ(de.call("no.such.key"), "no.such.key");
  EXPECT_TRUE(de.has("only.en"));
  EXPECT_FALSE(de.has("no.such.key"));
  Strings en = Strings::load(memory(kAssets), "en");
  EXPECT_EQ(en.call("ui.ok"), "OK");
  EXPECT_EQ(en.locale(), "en_GB");
}

TEST(Strings, FillsPlaceholdersInOnePass) {
  Strings de = Strings::load(memory(kAssets), "de");
  // "greet" and "a" exist in English only, so their cases fill a fallback text. The last key is in
  // no table: the key itself is then filled like a text.
  struct Case {
    const char* key;
    const char* args;
    const char* expected;
  } cases[] = {
      {"greet", R"({"n": "Bob"})", "Hello Bob, Bob! {missing} {x y} {"},
      {"greet", R"({"n": "{n}"})", "Hello {n}, {n}! {missing} {x y} {"},  // an argument's text is not scanned again
      {"a", R"({"a": "{b}", "b": "x"})", "A={b} B=x"},
      {"count", R"({"n": 2.5})", "2,5 Knoten"},
      {"count", R"({"n": 2.0})", "2 Knoten"},
      {"count", R"({"n": 1234567})", "1.234.567 Knoten"},
      {"count", R"({"n": "role.customer"})", "Kunde Knoten"},  // a text that is a key is translated
      {"count", R"({"n": true})", "true Knoten"},
      {"count", R"({"n": null})", "null Knoten"},
      {"count", R"({"n": [1, "a"]})", "[1, a] Knoten"},
      {"count", R"({"other": 1})", "{n} Knoten"},
      {"no.key {n}", R"({"n": 1})", "no.key 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(de.call(c.key, args(c.args)), c.expected) << c.key << " " << c.args;
  EXPECT_EQ(de.message(Message{"count", args(R"({"n": 3})")}), "3 Knoten");
}

TEST(Strings, NumbersOfTheLanguage) {
  Strings de = Strings::load(memory(kAssets), "de");
  EXPECT_EQ(de.number(2.5), "2,5");
  EXPECT_EQ(de.fixed(2.5, 2), "2,50");
  // With false the thousands are not grouped, and the 6 does not pad the four decimals with zeros.
  EXPECT_EQ(de.number(1234.5678, 6, false), "1234,5678");
  EXPECT_EQ(de.parse("1.234,5"), 1234.5);
  // The point groups thousands in German, so "1.5" is refused rather than read as 1.5 or 15.
  EXPECT_EQ(de.parse("1.5"), std::nullopt);
  EXPECT_EQ(de.parse("  "), std::nullopt);
  EXPECT_EQ(de.parse("zwei"), std::nullopt);
}

TEST(Strings, RefusesMissingOrMalformedAssets) {
  EXPECT_THROW(Strings::load(memory(kAssets), "fr"), AssetError);  // no object
  EXPECT_THROW(Strings::load(memory(kAssets), "es"), AssetError);  // a value that is no text
  EXPECT_THROW(Strings::load(memory(kAssets), "it"), AssetError);  // missing
  EXPECT_THROW(Strings::load(memory({}), "en"), AssetError);
}

TEST(Strings, SystemLanguage) {
  // A language without a table gives English; the region plays no part, so de_AT gives "de".
  EXPECT_EQ(languageOf(QLocale(QStringLiteral("pt_BR"))), "en");
  EXPECT_EQ(languageOf(QLocale(QStringLiteral("de_AT"))), "de");
  EXPECT_EQ(languageOf(QLocale(QStringLiteral("fr_CA"))), "fr");
  EXPECT_EQ(languageOf(QLocale(QStringLiteral("es_MX"))), "es");
  EXPECT_EQ(languageOf(QLocale::c()), "en");
  // The answer depends on the machine, so the test asks only for one of the four languages.
  std::string system = systemLanguage();
  EXPECT_TRUE(system == "de" || system == "en" || system == "es" || system == "fr");
}

}  // namespace
}  // namespace app
