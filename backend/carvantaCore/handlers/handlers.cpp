/*
 * Fills the handler table by pairing the name of each problem kind with a factory that builds its
 * handler class from an item, a logger and a configuration section, so a handler comes into being
 * when its factory is called, not at registration.
 */
#include "carvantaCore/handlers/handlers.h"

#include <memory>

#include "carvantaCore/handlers/contLocationHandler.h"
#include "carvantaCore/handlers/flowHandlers.h"
#include "carvantaCore/handlers/locationHandlers.h"
#include "carvantaCore/handlers/routingHandlers.h"
#include "carvantaCore/handlers/tppHandler.h"
#include "carvantaCore/handlers/tspHandler.h"
#include "carvantaCore/jobs/handlerTable.h"

namespace carvantaCore {

namespace {

// Handler must derive from SolverHandler and have a public constructor taking item, logger and
// section in this order, otherwise the registration line of its kind does not compile. The lambda
// captures nothing, so a factory carries no state from one job to the next.
template <class Handler>
HandlerFactory factoryOf() {
  return [](const base::Json& item, Logger& logger, const base::Json& section) -> std::unique_ptr<SolverHandler> {
    return std::make_unique<Handler>(item, logger, section);
  };
}

}  // namespace

void registerProblemHandlers() {
  registerHandler("tsp", factoryOf<TspHandler>());
  registerHandler("tpp", factoryOf<TppHandler>());
  registerHandler("cpp", factoryOf<CppHandler>());
  registerHandler("vrp", factoryOf<VrpHandler>());
  registerHandler("mincostflow", factoryOf<MinCostFlowHandler>());
  registerHandler("maxflow", factoryOf<MaxFlowHandler>());
  registerHandler("wlp", factoryOf<WlpHandler>());
  registerHandler("pmedian", factoryOf<PMedianHandler>());
  registerHandler("pcentre", factoryOf<PCentreHandler>());
  registerHandler("contpmedian", factoryOf<ContLocationHandler>());
  registerHandler("contpcentre", factoryOf<ContPCentreHandler>());
  registerHandler("scp", factoryOf<ScpHandler>());
  registerHandler("mcp", factoryOf<McpHandler>());
  registerHandler("multicommodity", factoryOf<MultiCommodityHandler>());
  registerHandler("multimodal", factoryOf<MultiModalHandler>());
  registerHandler("multistagewlp", factoryOf<MultiStageWlpHandler>());
}

}  // namespace carvantaCore
