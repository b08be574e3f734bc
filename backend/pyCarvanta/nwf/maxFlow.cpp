#include "pyCarvanta/nwf/maxFlow.h"

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::nwf {

using base::Json;

MaxFlow::MaxFlow(const Json& edges, const Json& source, const Json& sink, const Json& maxCaps,
                 const MaxFlowOptions& o) {
  std::int64_t n = 0;
  if (o.nrOfNodes.is_null()) {
    setEdges(edges);
    n = nodeCountOf(edges);
  } else {
    n = isInteger(o.nrOfNodes) ? intValue(o.nrOfNodes) : 0;
  }
  auto node = [&](const Json& value, const char* word) {
    if (!isInteger(value) || !intInRange(value, n))
      throw CarvException(std::string("Carvanta error: Wrong ") + word + " <" + base::textOf(value) + ">");
    return intValue(value);
  };
  source_ = node(source, "source");
  const std::int64_t sinkNode = node(sink, "sink");
  if (source_ == sinkNode) throw CarvException("Carvanta error: Source and sink must be different");

  Json zeros = Json::array();
  for (std::int64_t v = 0; v < n; ++v) zeros.push_back(Json::array({0}));
  x_ = std::make_unique<Extension>(edges, n, zeros, zeros, o.nodeMinCaps, o.nodeMaxCaps, "exact", nullptr);
  const Extension& x = *x_;
  Json maxima = vector_(maxCaps, x.E, "maximal capacities", nullptr);
  Json minima = vector_(o.minCaps, x.E, "minimal capacities", 0);
  for (const AddedEdge& added : x.kinds) {
    const bool isNode = added.kind == AddedKind::Node;
    minima.push_back(isNode ? x.nodeMin[added.node] : Json(0));
    maxima.push_back(isNode ? x.nodeMax[added.node] : Json(nullptr));
  }
  auto model = std::make_unique<MaxFlowModel>(x.edges, source_, x.outOf[sinkNode], maxima, minima, x.N,
                                              o.maxSolvingTime, o.logger);
  inner_ = model.get();
  model_ = std::move(model);
}

void MaxFlow::solve() {
  Extended::solve();
  if (model_->isSolution()) through_[source_] = Json::array({model_->getObjValue()});
}

}  // namespace pyCarvanta::nwf
