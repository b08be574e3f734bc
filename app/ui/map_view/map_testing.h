#pragma once
// Test support of the map's view models: a stored solution of the chosen problem.
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/base/json_text.h"

namespace app::map {

// Stores a solution of the chosen problem that fits the scenario as it is now.
inline void storeSolution(AppState& state, std::string_view results, std::string_view extra = "") {
  JsonObject doc = readJson(std::string(R"({"format": "carvantaSolution", "status": "solution")") + std::string(extra) +
                            R"(, "results": )" + std::string(results) + "}")
                       .asObject();
  const auto [edges, nodes] = state.structure();
  state.solutions[*state.problemName] = SolutionState{doc, state.editCount, edges, nodes};
}

}  // namespace app::map
