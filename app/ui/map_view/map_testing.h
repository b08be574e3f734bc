#pragma once
// Test support of the map's view models and widget: a stored solution of the chosen
// problem, and a map built afresh to compare with one that followed changes.
#include <QApplication>
#include <QTest>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/base/json_text.h"
#include "app/ui/map_view/map_widget.h"

namespace app::map {

// Stores a solution of the chosen problem that fits the scenario as it is now.
inline void storeSolution(AppState& state, std::string_view results, std::string_view extra = "") {
  JsonObject doc = readJson(std::string(R"({"format": "carvantaSolution", "status": "solution")") + std::string(extra) +
                            R"(, "results": )" + std::string(results) + "}")
                       .asObject();
  const auto [edges, nodes] = state.structure();
  state.solutions[*state.problemName] = SolutionState{doc, state.editCount, edges, nodes};
}

// Shows `fresh` (a map of the same state) at the size and camera of `like`, its
// scene built and painted once: what `like` must show after its changes.
inline bool showLike(MapWidget& fresh, const MapWidget& like) {
  fresh.resize(like.size());
  fresh.show();
  if (!QTest::qWaitForWindowExposed(&fresh)) return false;
  fresh.setCamera(like.camera());
  QApplication::processEvents();
  return true;
}

}  // namespace app::map
