// The row builder of the solution tables and the value text of the solution's unit.
#include "app/ui/solution_tab/solution_rows.h"

#include <gtest/gtest.h>

#include "app/ui/solution_tab/solution_tab_testing.h"

namespace app {
namespace {

TEST(SolutionRowBuilder, HeaderIsNeverSelectedAndLeadingCellsAreLeft) {
  int taps = 0;
  const SolutionRow header = solutionRow(
      {"a", "b", "c", "d"}, 2, [&] { ++taps; }, true, true);
  EXPECT_TRUE(header.header);
  EXPECT_FALSE(header.selected);
  // The same arguments apart from the header flag, so the flag alone accounts for the lost
  // selection above.
  const SolutionRow row = solutionRow(
      {"a", "b", "c", "d"}, 2, [&] { ++taps; }, false, true);
  EXPECT_TRUE(row.selected);
  EXPECT_EQ(row.texts(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // With leftCells = 2 and no further left columns, columns 0 and 1 are left-aligned and 2 and 3
  // right-aligned.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(row.leftAligned(c), c < 2) << c;
  row.onTap();
  EXPECT_EQ(taps, 1);
}

class Money : public testing::SolutionModelTest {};

TEST_F(Money, FollowsTheSolutionsValueUnit) {
  AppState& s = open(testing::doc("[]", R"(, "problems": [{"name": "T", "type": "tsp"}])"), std::string("T"));
  struct Case {
    const char* extra;
    const char* text;
  };
  // One value under four units: "costs" and a missing unit give the same euro text, km drops the
  // trailing zero, and 12.5 minutes round up to 0:13 h.
  for (const Case& c : {Case{R"(, "valueUnit": "costs")", "12.50 €"}, Case{"", "12.50 €"},
                        Case{R"(, "valueUnit": "km")", "12.5 km"}, Case{R"(, "valueUnit": "min")", "0:13 h"}}) {
    // Stored anew for each case, because the unit is read from the solution and not passed to
    // money().
    testing::storeSolution(s, "{}", c.extra);
    EXPECT_EQ(money(s, 12.5), c.text) << c.extra;
  }
}

}  // namespace
}  // namespace app
