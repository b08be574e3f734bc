/*
 * Tries the parsing of city lists and the choice of cities by country and map section, first on
 * small inputs written out in the tests, then on the list the app ships. The choice is tested on
 * cities built by hand rather than parsed, so that one of them can have a latitude that
 * parseCities would refuse. The last test joins the list to the translations, since each country
 * code in it needs a text of its own.
 */
#include "app/model/generator/cities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/base/assets.h"
#include "app/base/json_text.h"

namespace app {
namespace {

TEST(Cities, ParsesTheFourFieldLinesOnly) {
  const std::vector<City> cities = parseCities(
      "# name, lat, lon, country\n"
      "\n"
      "Berlin\t52.52437\t13.41053\tDE\r\n"  // CR LF: the code without the CR
      "Wien\t48.20849\t16.37208\n"          // three fields
      "Graz\t47.06667\t15.45\tAT\textra\n"  // five fields
      "#Linz\t48.3\t14.28\tAT\n"
      "  Frankfurt (Oder)\t52.34714\t14.55062\t DE \n"
      "Berlin\t39.91\t-74.2\tUS");  // the same name again, no final LF
  // The two Berlins both stay: equal names are not merged, and list order is kept.
  ASSERT_EQ(cities.size(), 3u);
  EXPECT_EQ(cities[0].name, "Berlin");
  EXPECT_EQ(cities[0].country, "DE");
  EXPECT_EQ(cities[0].position, (GeoPoint{52.52437, 13.41053}));
  EXPECT_EQ(cities[1].name, "  Frankfurt (Oder)");  // the name as it stands
  EXPECT_EQ(cities[1].country, "DE");
  EXPECT_EQ(cities[2].country, "US");
  // Splitting an empty text gives one empty line, which is skipped like a blank one.
  EXPECT_TRUE(parseCities("").empty());
}

TEST(Cities, ABadNumberFailsTheWholeList) {
  // In "52,5" the number ends at the comma and leaves text over, an empty field holds no number,
  // and "nan" is read but is not finite. The good first line of the last text does not save the
  // list.
  for (const char* text : {"Berlin\t52,5\t13.4\tDE\n", "Berlin\t52.5\t\tDE\n", "Ok\t1\t2\tDE\nBad\tnan\t2\tDE\n"}) {
    try {
      parseCities(text);
      FAIL() << text;
    } catch (const JsonFormatError& e) {
      EXPECT_EQ(e.httpStatus(), 422);
    }
  }
  try {
    parseCities("Berlin\t52.5\t13.4x\tDE\n");
    FAIL();
  } catch (const JsonFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("13.4x"), std::string::npos) << e.what();
  }
}

TEST(Cities, ChosenByCountryAndSection) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // D has no valid latitude, so it can only appear where no section is given.
  const std::vector<City> all{{"A", {50, 10}, "DE"},       {"B", {48, 16}, "AT"}, {"C", {52, 13}, "DE"},
                              {"D", {nan, 12}, "DE"},      {"E", {51, 12}, "PL"}, {"F", {-41.3, 174.8}, "NZ"},
                              {"G", {-13.8, -171.8}, "WS"}};
  auto names = [](const std::vector<City>& cities) {
    std::string out;
    for (const City& c : cities) out += c.name;
    return out;
  };
  const GeoSection section{{50, 10}, {52, 13}};  // A and C lie on its borders
  // The map repeats sideways: a section on a copy of the world, across the date
  // line, or wider than the world.
  const GeoSection copy{{50, 370}, {52, 373}}, copyWest{{50, -710}, {52, -707}}, dateLine{{-45, 170}, {-10, 190}},
      world{{-90, -500}, {90, -140}};
  // For dateLine, G's longitude -171.8 is outside 170 to 190, but its copy 360° further east,
  // 188.2, is inside. For copyWest, A's 10 moves by -720 to -710, exactly on the border. The
  // section world is exactly 360° wide, so it takes every city but D.
  struct Case {
    std::set<std::string> countries;
    std::optional<GeoSection> section;
    const char* expected;
  } cases[] = {
      {{}, std::nullopt, "ABCDEFG"},
      {{"DE"}, std::nullopt, "ACD"},
      {{"AT", "PL"}, std::nullopt, "BE"},
      {{}, section, "ACE"},
      {{"DE"}, section, "AC"},
      {{"FR"}, std::nullopt, ""},
      {{}, copy, "ACE"},
      {{}, copyWest, "ACE"},
      {{}, dateLine, "FG"},
      {{}, world, "ABCEFG"},
      {{"WS"}, dateLine, "G"},
  };
  for (const Case& c : cases) EXPECT_EQ(names(citiesIn(all, c.countries, c.section)), c.expected);
}

// The committed list: it parses, is large, and every country code has its name in
// the four languages.
TEST(Cities, TheListAndItsCountryNames) {
  const auto text = resourceAssets()("assets/data/cities.tsv");
  ASSERT_TRUE(text);
  const std::vector<City> cities = parseCities(*text);
  EXPECT_GT(cities.size(), 20000u);
  std::set<std::string> codes;
  for (const City& c : cities) {
    codes.insert(c.country);
    // parseCities checks only that a number is finite: a latitude of 95 would pass there and is
    // caught here.
    EXPECT_TRUE(std::isfinite(c.position.lat) && std::fabs(c.position.lat) <= 90) << c.name;
    EXPECT_TRUE(std::isfinite(c.position.lon) && std::fabs(c.position.lon) <= 180) << c.name;
  }
  EXPECT_GT(codes.size(), 200u);
  for (const char* language : {"de", "en", "es", "fr"}) {
    const JsonObject texts = readJson(*resourceAssets()("assets/i18n/" + std::string(language) + ".json")).asObject();
    for (const std::string& code : codes) {
      const Json name = texts.get("country." + code);
      EXPECT_TRUE(name.isString() && !name.asString().empty()) << language << " " << code;
    }
  }
  const JsonObject de = readJson(*resourceAssets()("assets/i18n/de.json")).asObject();
  EXPECT_EQ(de.get("country.DE").asString(), "Deutschland");
  EXPECT_EQ(de.get("country.AT").asString(), "Österreich");
}

}  // namespace
}  // namespace app
