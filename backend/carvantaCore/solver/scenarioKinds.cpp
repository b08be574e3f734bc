// The table of the kinds' preparations. A kind whose preparation this build does
// not have yet is refused with status 501; each preparation that is built
// replaces its refusal below with a definition in its own file.
#include <utility>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

namespace {

using Method = ScenarioSolver::Preparation (ScenarioSolver::*)();

[[noreturn]] void notBuilt(const char* kind) {
  throw CarvCoreException(std::string("problems of the kind ") + kind + " cannot be solved from a scenario yet", 501);
}

}  // namespace

ScenarioSolver::Preparation ScenarioSolver::kindMethod_(const std::string& type) {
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

// Continuous location problems. Transportation problems: scenarioTpp.cpp; the
// discrete location and covering problems: scenarioDiscrete.cpp.
ScenarioSolver::Preparation ScenarioSolver::contpmedian_() { notBuilt("contpmedian"); }
ScenarioSolver::Preparation ScenarioSolver::contpcentre_() { notBuilt("contpcentre"); }
// Routing problems: scenarioTsp.cpp, scenarioCpp.cpp, scenarioVrp.cpp.
// Flow problems: scenarioFlows.cpp (mincostflow, maxflow, shortestpath) and
// scenarioFlowKinds.cpp (multistagewlp, multicommodity, multimodal).

}  // namespace carvantaCore
