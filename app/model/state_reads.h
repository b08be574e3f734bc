#pragma once
// Reads of the application state that the table and workbook code shares and
// the state does not offer itself: the chosen problem's parameters without
// creating them, display names of many nodes at once, the scenario's clock,
// the decimal mark of the user's language and a node's time-window text.
#include <string>
#include <unordered_map>

#include "app/app_state.h"
#include "app/model/clock.h"

namespace app::reads {

// The chosen problem's parameters; an empty map without a problem (nothing is
// added to the document).
JsonObject parameters(AppState& state);

// AppState::nameOf for many ids at once: the scenario's node names from one map.
class Names {
 public:
  explicit Names(AppState& state);
  std::string operator()(const std::string& id) const;

 private:
  AppState& state_;
  std::unordered_map<std::string, std::string> names_;
};

// The scenario's time unit ("min" when absent) and its clock.
std::string timeUnit(AppState& state);
Clock clock(AppState& state);
// True when the user's language writes one and a half with a comma.
bool decimalComma(const AppState& state);
// The text of the node's first time window among its field texts, or empty.
std::string timeWindowText(AppState& state, const std::string& nodeId);

}  // namespace app::reads
