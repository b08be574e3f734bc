// The table of the kinds' preparations; each is defined in the file of its kind.
#include <utility>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

namespace {

using Method = ScenarioSolver::Preparation (ScenarioSolver::*)();

}  // namespace

ScenarioSolver::Preparation ScenarioSolver::kindMethod(const std::string& type) {
  static const std::pair<const char*, Method> table[] = {
      {"tpp", &ScenarioSolver::tpp_},
      {"wlp", &ScenarioSolver::wlp_},
      {"pmedian", &ScenarioSolver::pmedian_},
      {"pcentre", &ScenarioSolver::pcentre_},
      {"scp", &ScenarioSolver::scp_},
      {"mcp", &ScenarioSolver::mcp_},
      {"contpmedian", &ScenarioSolver::contpmedian_},
      {"contpcentre", &ScenarioSolver::contpcentre_},
      {"tsp", &ScenarioSolver::tsp_},
      {"cpp", &ScenarioSolver::cpp_},
      {"vrp", &ScenarioSolver::vrp_},
      {"pdp", &ScenarioSolver::pdp_},
      {"mincostflow", &ScenarioSolver::mincostflow_},
      {"maxflow", &ScenarioSolver::maxflow_},
      {"multicommodity", &ScenarioSolver::multicommodity_},
      {"multimodal", &ScenarioSolver::multimodal_},
      {"multistagewlp", &ScenarioSolver::multistagewlp_},
      {"shortestpath", &ScenarioSolver::shortestpath_},
  };
  for (const auto& [kind, method] : table)
    if (type == kind) return (this->*method)();
  // The scenario's validation admits no other kind.
  throw ScenarioException(failurePrefix() + "unknown problem type " + type);
}

// Transportation problems: scenarioTpp.cpp; the discrete location and covering
// problems: scenarioDiscrete.cpp; the continuous location problems:
// scenarioContinuous.cpp.
// Routing problems: scenarioTsp.cpp, scenarioCpp.cpp, scenarioVrp.cpp.
// Flow problems: scenarioFlows.cpp (mincostflow, maxflow, shortestpath) and
// scenarioFlowKinds.cpp (multistagewlp, multicommodity, multimodal).

}  // namespace carvantaCore
