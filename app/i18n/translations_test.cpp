// The four translation assets built into the program: flat objects of texts with
// the same keys and the same placeholders in every language, and an English text
// for every key that the code builds from data.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/base/assets.h"
#include "app/base/json_text.h"
#include "app/i18n/strings.h"
#include "app/model/scenario.h"
#include "app/modules/modules.h"

namespace app {
namespace {

JsonObject asset(std::string_view language) {
  // A missing asset throws, which fails the test instead of comparing empty tables.
  auto text = resourceAssets()("assets/i18n/" + std::string(language) + ".json");
  if (!text) throw AssetError("missing");
  return readJson(*text).asObject();
}

std::set<std::string> placeholders(const std::string& text) {
  // A name is a run of characters without spaces or braces, so "{x y}" is no placeholder. Names
  // are collected in a set: a translation may repeat or reorder them, but not drop or add one.
  static const std::regex pattern(R"(\{([^\s{}]+)\})");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

// Every key the code builds from the module records, roles, statuses and codes.
std::set<std::string> builtKeys() {
  std::set<std::string> keys;
  // Each field needs a label and a help text, a hint only if it names one, and a text for each
  // choice, such as "choice." + key + "." + choice.
  auto field = [&](const FieldSpec& f) {
    keys.insert(f.label());
    keys.insert(f.help());
    if (f.hint) keys.insert(*f.hint);
    for (const std::string& c : f.choices) keys.insert("choice." + f.key + "." + c);
  };
  for (const ModuleSpec* m : modules()) {
    keys.insert(m->label());
    keys.insert(m->label() + ".short");
    keys.insert("group." + std::string(groupName(m->group)));
    for (const RoleSpec& r : m->roles)
      for (const FieldSpec& f : r.fields) field(f);
    for (const auto* list : {&m->parameters, &m->edgeFields, &m->extraNodeFields, &m->networkParameters})
      for (const FieldSpec& f : *list) field(f);
    for (const ResultColumn& c : m->results) {
      // The label key is derived by the column, while weightedLabelKey is already a whole key and
      // goes in as it stands.
      keys.insert(c.label());
      if (c.weightedLabelKey) keys.insert(*c.weightedLabelKey);
    }
  }
  // For the role "customer" this gives "role.customer", "ui.sol.missing.customer" and so on, and
  // "role.customer.plural".
  for (std::string_view role : roleOrder) {
    std::string r(role);
    for (const char* k : {"role.", "ui.sol.missing.", "ui.sol.notFull.", "ui.sol.multiple.", "ui.sol.multipleCount."})
      keys.insert(k + r);
    keys.insert("role." + r + ".plural");
  }
  // From here on the names are written out by hand. A new status, code or error must be added here
  // too, or the lack of its text goes unnoticed by this test.
  for (const char* status : {"waiting", "running", "solution", "noSolution", "error", "cancelled", "starting"})
    keys.insert(std::string("ui.status.") + status);
  for (const char* code :
       {"ignored", "maxflowFixedCosts", "maxWithoutPrices", "maxWithoutCostRates", "unlimitedCapacity",
        "capacitiesIgnored", "greatCircle", "deliveriesWithoutPickup", "networkIgnored", "notInNetwork"})
    keys.insert(std::string("core.warning.") + code);
  // The node fields that the warning "ignored" names.
  for (const char* attribute : {"fixed", "assignedTo", "costFactor"}) keys.insert(std::string("field.") + attribute);
  for (const char* source : {"osm", "beeline"}) keys.insert(std::string("choice.matrixSource.") + source);
  for (const char* e : {"error.boolean", "error.choice", "error.integer", "error.min", "error.number", "error.required",
                        "error.text", "error.timeWindow"})
    keys.insert(e);
  return keys;
}

TEST(Translations, FourFlatTablesWithTheSameKeysAndPlaceholders) {
  JsonObject en = asset("en");
  // The other checks compare the tables with each other, so tables that had all shrunk alike would
  // pass them; this floor catches that.
  EXPECT_GT(en.size(), 700u);
  for (const char* language : {"de", "en", "es", "fr"}) {
    JsonObject table = asset(language);
    // With keys that occur once, equal sizes and the lookup of each key in English below prove
    // that both key sets are the same.
    EXPECT_EQ(table.size(), en.size()) << language;
    for (const auto& [key, text] : table) {
      // ASSERT, not EXPECT, because the lines below read the value as text and dereference the
      // English entry.
      ASSERT_TRUE(text.isString()) << language << " " << key;
      const Json* english = en.find(key);
      ASSERT_NE(english, nullptr) << language << " has " << key << ", English has not";
      EXPECT_EQ(placeholders(text.asString()), placeholders(english->asString())) << language << " " << key;
      EXPECT_FALSE(text.asString().empty()) << language << " " << key;
    }
    // The table must also pass the loader's own checks, through the reader of the built-in assets.
    EXPECT_NO_THROW(Strings::load(resourceAssets(), language));
  }
}

TEST(Translations, EnglishHasEveryKeyTheCodeBuilds) {
  // English is enough here, since the test above holds the other languages to the same keys.
  JsonObject en = asset("en");
  for (const std::string& key : builtKeys()) EXPECT_TRUE(en.contains(key)) << key;
}

TEST(Translations, TextsWithArgumentsReadAsSentences) {
  Strings de = Strings::load(resourceAssets(), "de");
  JsonObject args;
  // The argument is itself a key, so the German label must appear in the sentence, not
  // "field.demand". A "{" left in the text would mean a placeholder without its argument.
  args.set("label", "field.demand");
  args.set("min", 1);
  EXPECT_EQ(de.call("error.min", args).find("{"), std::string::npos);
  EXPECT_NE(de.call("error.min", args).find(de.call("field.demand")), std::string::npos);
}

}  // namespace
}  // namespace app
