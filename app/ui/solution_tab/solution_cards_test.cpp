// Summary cards: how many fit, which result columns they show and how, the
// objective's mark and the cards of what stays missing.
#include "app/ui/solution_tab/solution_cards.h"

#include <gtest/gtest.h>

#include "app/model/solution_analysis.h"
#include "app/ui/solution_tab/solution_tab_testing.h"

namespace app {
namespace {

using testing::doc;
using testing::storeSolution;

class SummaryCards : public testing::SolutionModelTest {
 protected:
  std::vector<std::pair<std::string, std::string>> shown(AppState& s) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const SummaryCard& c : summaryCards(s, s.analysis())) out.emplace_back(c.label, c.value);
    return out;
  }
  // Looks a card up by key, since its place shifts when columns before it are skipped. The pointer
  // goes into the vector passed in, so a caller that reads the card keeps that vector in a
  // variable; a temporary is good only for a comparison with nullptr in the same expression.
  const SummaryCard* card(const std::vector<SummaryCard>& cards, const std::string& key) {
    for (const SummaryCard& c : cards)
      if (c.key == key) return &c;
    return nullptr;
  }
};

TEST(CardLayout, ColumnsAndWidthFollowTheAvailableWidth) {
  struct Case {
    int width, columns;
    double cardWidth;
  };
  // A width of 263 gives floor(263 / 132) = 1, raised to 2 columns with one gap; 500 gives 3
  // columns with two gaps of 8. At 800 the quotient 6 is cut to 5 columns with four gaps, and 100
  // still gets 2 columns of (100 - 8) / 2 = 46.
  for (const Case& c : {Case{263, 2, (263 - 8) / 2.0}, Case{500, 3, (500 - 16) / 3.0}, Case{800, 5, (800 - 32) / 5.0},
                        Case{100, 2, 46}}) {
    const CardLayout l = cardLayout(c.width);
    EXPECT_EQ(l.columns, c.columns) << c.width;
    EXPECT_DOUBLE_EQ(l.width, c.cardWidth) << c.width;
  }
}

TEST(CardSameAs, HidesOnlyWithinTheTolerance) {
  const JsonObject results = readJson(R"({"objVal": 1000})").asObject();
  const JsonObject summary = readJson(R"({"total": 0.5, "text": "1000"})").asObject();
  struct Case {
    double value;
    std::optional<std::string> key;
    bool same;
  };
  // The pairs lie just on either side of the tolerance, a millionth of the other value: 0.001 for
  // 1000. Below 1 the scale stays at 1, so 0.5 allows 0.000001 rather than half of that. A text,
  // no key or an absent key does not count as the same number.
  for (const Case& c : {Case{1000.0009, "objVal", true}, Case{1000.0011, "objVal", false},
                        Case{0.5000009, "total", true}, Case{0.5000011, "total", false},  // max(|other|, 1) = 1
                        Case{1000, "text", false}, Case{1000, std::nullopt, false}, Case{1000, "absent", false}})
    EXPECT_EQ(sameAs(c.value, c.key, results, summary), c.same) << c.value << " " << c.key.value_or("-");
}

TEST_F(SummaryCards, UnitsObjectiveAndSkippedColumns) {
  AppState& s = routes("Routes", R"({"objVal": 12.5, "routes": [],
      "summary": {"totalDistance": 12.5, "nrOfRoutes": 2, "totalLoad": "?", "longestRoute": 7}})",
                       R"(, "valueUnit": "km")");
  const auto cards = summaryCards(s, s.analysis());
  // An empty list ends the test here, before cards[0] is read.
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(cards[0].key, "totalDistance");
  EXPECT_TRUE(cards[0].objective);
  EXPECT_EQ(cards[0].value, "12.5 km");
  EXPECT_EQ(card(cards, "totalLoad"), nullptr);  // no number
  ASSERT_NE(card(cards, "nrOfRoutes"), nullptr);
  EXPECT_EQ(card(cards, "nrOfRoutes")->value, "2");
  EXPECT_FALSE(card(cards, "nrOfRoutes")->objective);

  // A column that repeats the objective is left out while it shows the same number.
  AppState& m = open(doc(R"([{"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 1}])",
                         R"(, "problems": [{"name": "M", "type": "contpmedian", "parameters": {"p": 1}}])"),
                     std::string("M"));
  // The difference of 0.0000001 is below the tolerance of 0.000004 for 4, so the column is hidden;
  // the 4.1 stored next is well outside it.
  storeSolution(m, R"({"objVal": 4, "summary": {"totalDistance": 4.0000001}})");
  EXPECT_EQ(card(summaryCards(m, std::nullopt), "totalDistance"), nullptr);
  storeSolution(m, R"({"objVal": 4, "summary": {"totalDistance": 4.1}})");
  EXPECT_NE(card(summaryCards(m, std::nullopt), "totalDistance"), nullptr);
}

TEST_F(SummaryCards, DemandWeightedPmedianAndMissingDemand) {
  AppState& s = open(doc(R"([
      {"id": "W1", "coordinates": [0, 0], "roles": ["candidate"]},
      {"id": "W2", "coordinates": [0, 1], "roles": ["candidate"]},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 10, "costFactor": 2},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 3}])",
                         R"(, "problems": [{"name": "P", "type": "pmedian", "parameters": {"p": 1}}])"),
                     std::string("P"));
  // The two customers ask for 13 and the flows bring 4 + 3 = 7, which leaves the 6 of the customer
  // card. The costs sum to 16 + 3 = 19, not to objVal, so the first card can only pass by showing
  // the stored objective.
  storeSolution(s, R"({"objVal": 123.456, "nodes": {"W1": {"open": 1, "load": 7, "capacity": 10}, "W2": {"open": 0}},
      "assignments": [{"from": "W1", "to": "C1", "flow": 4, "value": 2, "costs": 16},
                      {"from": "W1", "to": "C2", "flow": 3, "value": 1, "costs": 3}]})",
                R"(, "valueUnit": "km")");
  // Checked first, as the label and the value without a unit below belong to the weighted
  // objective.
  ASSERT_TRUE(s.objectiveWeighted());
  const auto cards = summaryCards(s, s.analysis());
  ASSERT_GE(cards.size(), 4u);
  EXPECT_EQ(cards[0].label, "Weighted sum of assignments");
  EXPECT_EQ(cards[0].value, "123.46");  // two fixed decimals, no unit
  const SummaryCard* candidates = card(cards, "ui.sol.missing.candidate");
  ASSERT_NE(candidates, nullptr);  // W1 has a capacity
  EXPECT_FALSE(candidates->warn);  // unused supply of the first role is never amber
  const SummaryCard* customers = card(cards, "ui.sol.missing.customer");
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->value, "6");
  EXPECT_TRUE(customers->warn);
  const SummaryCard* multiple = card(cards, "ui.sol.multipleCount.location");
  ASSERT_NE(multiple, nullptr);
  // Both customers are served from W1 alone, so neither has a second source to count.
  EXPECT_EQ(multiple->value, "0");

  // Without any capacity of a candidate its missing card is left out.
  storeSolution(s, R"({"objVal": 1, "nodes": {"W1": {"open": 1}}, "assignments": []})");
  EXPECT_EQ(card(summaryCards(s, s.analysis()), "ui.sol.missing.candidate"), nullptr);
}

}  // namespace
}  // namespace app
