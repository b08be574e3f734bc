/*
 * Turns a caller's maximal flow problem into a MaxFlowModel on an extended network and translates
 * node results back to the caller's numbering. The constructor checks source, sink and edges, may
 * renumber the nodes to those that occur, builds the Extension and hands its edges to the inner
 * model. solve() then writes the objective into the source's row of through_. The node getters
 * pass the base's rows through callerNodes_, which puts a 0 at the nodes the model left out.
 */
#include "pyCarvanta/nwf/maxFlow.h"

#include <algorithm>

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::nwf {

using base::Json;

namespace {

// The nodes that occur in the (checked) edges, with the source and the sink,
// ascending and each once.
std::vector<std::int64_t> occurringNodes(const Json& edges, std::int64_t source, std::int64_t sink) {
  std::vector<std::int64_t> nodes{source, sink};
  if (edges.is_array())
    for (const Json& edge : edges) {
      nodes.push_back(intValue(edge[0]));
      nodes.push_back(intValue(edge[1]));
    }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

// A binary search, so nodes must be ascending and contain node: in {0, 3, 5}, node 5 has position
// 2. An absent node would silently get the position of the next larger one.
std::int64_t positionOf(const std::vector<std::int64_t>& nodes, std::int64_t node) {
  return std::lower_bound(nodes.begin(), nodes.end(), node) - nodes.begin();
}

}  // namespace

MaxFlow::MaxFlow(const Json& edges, const Json& source, const Json& sink, const Json& maxCaps,
                 const MaxFlowOptions& o) {
  std::int64_t n = 0;
  if (o.nrOfNodes.is_null()) {
    // The shape is checked first because nodeCountOf skips malformed edges without an error.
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
  const std::int64_t sourceNode = node(source, "source");
  const std::int64_t sinkNode = node(sink, "sink");
  if (sourceNode == sinkNode) throw CarvException("Carvanta error: Source and sink must be different");
  nrOfNodes_ = n;

  // The extension's first checks, against the caller's nodes, before anything
  // of one entry per node is built: the edges, then the shapes of given node
  // capacities (whose length then bounds the node count).
  setEdges(edges, n);
  const bool nodeCaps = !o.nodeMinCaps.is_null() || !o.nodeMaxCaps.is_null();
  if (!o.nodeMinCaps.is_null()) vector_(o.nodeMinCaps, n, "minimal capacities of the nodes", 0);
  if (!o.nodeMaxCaps.is_null()) vector_(o.nodeMaxCaps, n, "maximal capacities of the nodes", nullptr);

  Json network = edges;
  std::int64_t nodes = n, modelSource = sourceNode, modelSink = sinkNode;
  // Node capacities come one per caller's node and go to the extension unchanged, so the nodes may
  // be renumbered only without them.
  if (!nodeCaps) {
    std::vector<std::int64_t> occurring = occurringNodes(edges, sourceNode, sinkNode);
    // The occurring nodes are distinct and in range, so an equal count means that every node
    // occurs and nodes_ stays empty. With n = 7 and the edges 0-3, 3-5, 0-5, the model gets the
    // nodes {0, 3, 5} and the edges 0-1, 1-2, 0-2.
    if (static_cast<std::int64_t>(occurring.size()) < n) {
      network = Json::array();
      if (edges.is_array())
        for (const Json& edge : edges)
          network.push_back(
              Json::array({positionOf(occurring, intValue(edge[0])), positionOf(occurring, intValue(edge[1]))}));
      nodes = static_cast<std::int64_t>(occurring.size());
      modelSource = positionOf(occurring, sourceNode);
      modelSink = positionOf(occurring, sinkNode);
      // Moved last, since the positions above are still looked up in occurring.
      nodes_ = std::move(occurring);
    }
  }
  sourceRow_ = modelSource;

  Json zeros = Json::array();
  for (std::int64_t v = 0; v < nodes; ++v) zeros.push_back(Json::array({0}));
  x_ = std::make_unique<Extension>(network, nodes, zeros, zeros, o.nodeMinCaps, o.nodeMaxCaps, "exact", nullptr);
  const Extension& x = *x_;
  Json maxima = vector_(maxCaps, x.E, "maximal capacities", nullptr);
  Json minima = vector_(o.minCaps, x.E, "minimal capacities", 0);
  // The added edges follow the caller's x.E edges, so their capacities are appended in the order
  // of x.kinds. A node edge carries the limits of its node; the other kinds get 0 and unlimited.
  for (const AddedEdge& added : x.kinds) {
    const bool isNode = added.kind == AddedKind::Node;
    minima.push_back(isNode ? x.nodeMin[added.node] : Json(0));
    maxima.push_back(isNode ? x.nodeMax[added.node] : Json(nullptr));
  }
  // The flow ends at the out node of the sink, so that it also crosses the sink's node edge and
  // the sink's capacity counts.
  auto model = std::make_unique<MaxFlowModel>(x.edges, modelSource, x.outOf[modelSink], maxima, minima, x.N,
                                              o.maxSolvingTime, o.logger);
  // model_ becomes the owner; inner_ only points to the same object and is taken before the move.
  inner_ = model.get();
  model_ = std::move(model);
}

void MaxFlow::solve() {
  Extended::solve();
  if (model_->isSolution()) through_[sourceRow_] = Json::array({model_->getObjValue()});
}

Json MaxFlow::callerNodes_(Json values) const {
  if (nodes_.empty() || !model_->isSolution()) return values;
  Json all = Json::array();
  std::size_t next = 0;
  // next advances only on a match, which needs nodes_ ascending. With nodes_ {0, 3, 5} and 7
  // nodes, the values [3, 2, 3] become [3, 0, 0, 2, 0, 3, 0].
  for (std::int64_t v = 0; v < nrOfNodes_; ++v)
    all.push_back(next < nodes_.size() && nodes_[next] == v ? values[next++] : Json(0));
  return all;
}

Json MaxFlow::getNodeFlows() const { return callerNodes_(Extended::getNodeFlows()); }
Json MaxFlow::getUnusedSupplies() const { return callerNodes_(Extended::getUnusedSupplies()); }
Json MaxFlow::getUnmetDemands() const { return callerNodes_(Extended::getUnmetDemands()); }

}  // namespace pyCarvanta::nwf
