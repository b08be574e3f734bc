// Words, the similarity of words, scores and the order of hits.
#include "osm_data/ranking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace osm_data {
namespace {

using base::Json;
using detail::fromUtf8;
using detail::similar;
using detail::words;

std::vector<std::string> wordTexts(const Json& text) {
  std::vector<std::string> out;
  for (const auto& w : words(text)) out.push_back(detail::toUtf8(w));
  return out;
}

double sim(const char* a, const char* b) { return similar(fromUtf8(a), fromUtf8(b)); }

Json hit(const char* name, const char* street, const char* postcode = "", const char* city = "") {
  return {{"coordinates", Json::array({0, 0})},
          {"name", name},
          {"city", city},
          {"postcode", postcode},
          {"street", street},
          {"addresstype", ""},
          {"country", ""},
          {"countrycode", ""},
          {"server", "photon"}};
}

std::vector<std::string> namesOf(const Json& hits) {
  std::vector<std::string> out;
  for (const Json& h : hits) out.push_back(h["street"].get<std::string>() + "|" + h["name"].get<std::string>());
  return out;
}

TEST(Words, LowerCaseSplitAndStreetEndings) {
  EXPECT_THAT(wordTexts(Json("Hauptstr. 5")), ::testing::ElementsAre("hauptstrasse", "5"));
  EXPECT_EQ(wordTexts(Json("Hauptstraße 5")), wordTexts(Json("Hauptstr. 5")));
  EXPECT_THAT(wordTexts(Json("ÄÖÜ-Weg, ÉÈÀÇÑ str")), ::testing::ElementsAre("äöü", "weg", "éèàçñ", "strasse"));
  EXPECT_THAT(wordTexts(Json("GROẞE Straße")), ::testing::ElementsAre("grosse", "strasse"));
  EXPECT_THAT(wordTexts(Json("Łódź 12a")), ::testing::ElementsAre("d", "12a"));  // ł, ó and ź are no kept letters
  EXPECT_THAT(wordTexts(Json("İzmir")), ::testing::ElementsAre("i", "zmir"));    // İ lowers to i + combining dot
  EXPECT_TRUE(words(Json(" ,.- ")).empty());
  EXPECT_TRUE(words(Json()).empty());
  EXPECT_THAT(wordTexts(Json(12345)), ::testing::ElementsAre("12345"));
}

TEST(Similar, NumbersAndShortWordsMatchOnlyWhenEqual) {
  EXPECT_EQ(sim("5", "15"), 0.0);
  EXPECT_EQ(sim("12345", "12354"), 0.0);
  EXPECT_EQ(sim("12345", "12345"), 1.0);
  EXPECT_EQ(sim("der", "den"), 0.0);
  EXPECT_EQ(sim("abcd", "abce"), 0.75);  // exactly the threshold counts
  EXPECT_EQ(sim("abcd", "abef"), 0.0);
  EXPECT_DOUBLE_EQ(sim("birkenalle", "birkenallee"), 20.0 / 21.0);
  EXPECT_DOUBLE_EQ(sim("haupstrasse", "hauptstrasse"), 22.0 / 23.0);
  EXPECT_EQ(sim("triftweg", "hauptstrasse"), 0.0);
}

// Matched characters of difflib.SequenceMatcher(None, a, b) (Python 3.11) for
// strings made by the generator below; a third of the b strings are long enough
// (200 or more) for the automatic junk rule.
TEST(SequenceRatio, MatchesPythonsSequenceMatcher) {
  const std::vector<int> expected = {7, 11, 20, 18, 13, 1,  39, 2, 4,  9,  8, 5,  3,  9, 4,  16, 4,  1,  7,  8,
                                     3, 20, 12, 14, 7,  5,  3,  9, 20, 12, 0, 14, 10, 1, 10, 22, 7,  5,  10, 0,
                                     3, 7,  0,  5,  9,  30, 7,  1, 9,  9,  8, 0,  6,  6, 0,  1,  12, 10, 15, 7};
  std::uint64_t x = 20240601;
  auto next = [&x] { return x = (x * 1103515245 + 12345) % 2147483648ULL; };
  for (std::size_t n = 0; n < expected.size(); ++n) {
    const std::uint64_t k = 2 + next() % 5;
    const std::uint64_t la = next() % 40;
    const std::uint64_t lb = n % 3 == 0 ? next() % 300 : next() % 40;
    std::u32string a, b;
    for (std::uint64_t i = 0; i < la; ++i) a += static_cast<char32_t>(U'a' + next() % k);
    for (std::uint64_t i = 0; i < lb; ++i) b += static_cast<char32_t>(U'a' + next() % k);
    const double ratio = detail::sequenceRatio(a, b);
    const double length = static_cast<double>(a.size() + b.size());
    EXPECT_EQ(ratio, length == 0 ? 1.0 : 2.0 * expected[n] / length) << "case " << n;
  }
  // Popular characters of a long b are no anchors, but a match grows over them.
  EXPECT_EQ(detail::sequenceRatio(U"aaaaab", std::u32string(150, U'x')), 0.0);
  std::u32string ab;
  for (int i = 0; i < 150; ++i) ab += U"ab";
  EXPECT_DOUBLE_EQ(detail::sequenceRatio(U"aaaaab", ab), 2.0 / 306.0);
  EXPECT_DOUBLE_EQ(detail::sequenceRatio(U"xyzaaaaaaaaaa", std::u32string(250, U'a') + U"xyz"), 6.0 / 266.0);
}

TEST(AddressScore, CountsTheShareOfQueryWordsFound) {
  EXPECT_EQ(addressScore("", hit("Feldhausen", "")), 0.0);
  EXPECT_EQ(addressScore("Feldhausen", hit("", "")), 0.0);
  EXPECT_EQ(addressScore("Feldhausen 12345", hit("Feldhausen", "", "12345")), 1.0);
  EXPECT_EQ(addressScore("Feldhausen Feldhausen Bahnhof", hit("Feldhausen", "")), 2.0 / 3.0);  // repeats count
  EXPECT_DOUBLE_EQ(addressScore("Haupstraße 7", hit("", "Hauptstraße 7")), (22.0 / 23.0 + 1.0) / 2.0);
  Json withDistrict = hit("Schule", "");
  withDistrict["_district"] = "Altstadt ";
  withDistrict["countrycode"] = "DE";
  EXPECT_EQ(addressScore("Schule Altstadt de", withDistrict), 1.0);
  EXPECT_EQ(addressScore("Schule", Json{{"name", nullptr}, {"street", 5}}), 0.0);
}

TEST(OrderKeys, CountExtraWordsOfNameAndStreet) {
  // The query does not name the street: name and street words are counted apart.
  EXPECT_EQ(detail::extraWordCounts("Lindenweg 12", hit("", "Gartenweg 12")),
            (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_FALSE(detail::namesStreet("Lindenweg 12", hit("", "Gartenweg 12")));
  EXPECT_FALSE(detail::namesStreet("12", hit("", "Gartenweg 12")));  // a house number alone names no street
  EXPECT_TRUE(detail::namesStreet("12a", hit("", "Gartenweg 12a")));
  EXPECT_EQ(extraWords("Feldhausen", hit("Klein Feldhausen", "Am Bahnhof 5")), 4u);
  EXPECT_EQ(detail::orderKey("x", hit("", "")), (detail::OrderKey{-0.0, 0, 0}));
  EXPECT_EQ(detail::round3(0.98749), 0.987);
  EXPECT_EQ(detail::round3(0.98651), 0.987);
  EXPECT_EQ(detail::round3(0.0625), 0.062);  // half to even on the exact value
  EXPECT_EQ(detail::round3(0.0635), 0.064);  // 0.0635 is stored a little above the half
}

TEST(OrderHits, PutsTheBestFitFirstThenFewerExtraWordsThenTheServersOrder) {
  // A typing error in the street; A the place, B a named house, C and D houses.
  const Json hits = Json::array(
      {hit("Feldhausen", "", "12345", "Feldhausen"), hit("Gasthof Birke", "Birkenallee 7", "12345", "Feldhausen"),
       hit("", "Birkenallee 7", "12345", "Feldhausen"), hit("", "Birkenallee 17", "12345", "Feldhausen")});
  const Json query = "Birkenalle 7, 12345 Feldhausen";
  EXPECT_EQ(addressScore(query, hits[0]), 0.5);
  EXPECT_NEAR(addressScore(query, hits[1]), 0.988, 0.0005);
  EXPECT_NEAR(addressScore(query, hits[3]), 0.738, 0.0005);
  EXPECT_EQ(detail::orderKey(query, hits[1]), (detail::OrderKey{-0.988, 2, 0}));
  EXPECT_EQ(detail::orderKey(query, hits[3]), (detail::OrderKey{-0.738, 1, 0}));
  const Json ranked = orderHits(query, hits);
  EXPECT_THAT(namesOf(ranked), ::testing::ElementsAre("Birkenallee 7|", "Birkenallee 7|Gasthof Birke",
                                                      "Birkenallee 17|", "|Feldhausen"));
  EXPECT_EQ(hits[0]["name"], "Feldhausen");  // the input stays as it was

  // Name before street: X has more extra words in all, but fewer in its name.
  const Json x = hit("Feldhausen", "Am Bahnhof 5", "12345"), y = hit("Klein Feldhausen", "", "12345");
  EXPECT_EQ(detail::orderKey("Feldhausen, 12345", x), (detail::OrderKey{-1.0, 0, 3}));
  EXPECT_EQ(detail::orderKey("Feldhausen, 12345", y), (detail::OrderKey{-1.0, 1, 0}));
  EXPECT_THAT(namesOf(orderHits("Feldhausen, 12345", Json::array({y, x}))),
              ::testing::ElementsAre("Am Bahnhof 5|Feldhausen", "|Klein Feldhausen"));

  // Equal keys keep the server's order; a query without words ranks by extra words.
  const Json same = Json::array({hit("B", ""), hit("A", ""), hit("C D", "")});
  EXPECT_THAT(namesOf(orderHits("...", same)), ::testing::ElementsAre("|B", "|A", "|C D"));
  EXPECT_EQ(orderHits("x", Json::array()), Json::array());
}

}  // namespace
}  // namespace osm_data
