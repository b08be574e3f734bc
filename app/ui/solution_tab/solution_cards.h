#pragma once
// The summary cards of a solution: how many fit beside each other, which
// result columns of the problem kind they show and in which form, and the
// cards of demand that stays unmet or supply that stays unused.
#include <optional>
#include <string>
#include <vector>

#include "app/base/json_value.h"

namespace app {

class AppState;
class SolutionAnalysis;

struct CardLayout {
  int columns = 2;
  double width = 0;  // of one card
};
inline constexpr int kCardGap = 8;
inline constexpr int kCardStep = 132;  // one more column per this many pixels

// Columns and card width for an available width: floor(width / 132) clamped to
// 2..5 columns, 8 px between cards.
CardLayout cardLayout(int available);

// True when a column that repeats `key` ("objVal" of the results, else a member
// of the summary) would show the same number.
bool sameAs(double value, const std::optional<std::string>& key, const JsonObject& results, const JsonObject& summary);

struct SummaryCard {
  std::string key;  // the result column, or the missing or multiple-count key
  std::string label;
  std::string value;
  bool objective = false;
  bool warn = false;
};

// The cards of the shown solution, in the problem kind's order of result
// columns, then the missing and multiple-receiver cards of the analysis.
std::vector<SummaryCard> summaryCards(AppState& state, const std::optional<SolutionAnalysis>& analysis);

// The word of the receiving side of an analysis with two roles: "location"
// for a location problem, else the second role.
std::string receivingSide(const SolutionAnalysis& analysis);

}  // namespace app
