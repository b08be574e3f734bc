/*
 * Checks a maximal flow problem, refuses an unbounded one and runs any other through SingleFlow.
 * The public constructor delegates to the private one, so that checkEnds has settled the node
 * count, source and sink before the base is built. solve() first searches for a path of unlimited
 * edges; only when there is none does it pass the capacities and both ends to run_ and read the
 * flows. That order matters, because capacityBound() is a valid replacement for unlimited
 * capacities only without such a path.
 */
#include "pyCarvanta/nwf/maxFlowModel.h"

#include <algorithm>
#include <vector>

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::nwf {

using base::Json;

std::int64_t nodeCountOf(const Json& edges) {
  std::int64_t count = 0;
  if (!edges.is_array()) return 0;
  for (const Json& edge : edges) {
    if (!edge.is_array()) continue;
    for (const Json& item : edge) {
      // Items that are no integers are skipped, not refused, so callers check the shape first.
      // Negative nodes never raise the count: -1 gives 0.
      if (!isInteger(item)) continue;
      // No node count holds a node beyond the largest 64-bit integer.
      if (intValue(item) == kMaxInt) throw CarvException("Carvanta error: Wrong edges " + base::textOf(edge));
      count = std::max(count, intValue(item) + 1);
    }
  }
  return count;
}

MaxFlowModel::Ends MaxFlowModel::checkEnds(const Json& edges, const Json& source, const Json& sink,
                                           const Json& nrOfNodes) {
  Ends ends;
  if (nrOfNodes.is_null()) {
    setEdges(edges);
    ends.nrOfNodes = nodeCountOf(edges);
  } else {
    // A count that is no integer becomes 0, which leaves no valid node, so the source is what gets
    // refused.
    ends.nrOfNodes = isInteger(nrOfNodes) ? intValue(nrOfNodes) : 0;
  }
  auto node = [&](const Json& value, const char* word) {
    if (!isInteger(value) || !intInRange(value, ends.nrOfNodes))
      throw CarvException(std::string("Carvanta error: Wrong ") + word + " <" + base::textOf(value) + ">");
    return intValue(value);
  };
  ends.source = node(source, "source");
  ends.sink = node(sink, "sink");
  if (ends.source == ends.sink) throw CarvException("Carvanta error: Source and sink must be different");
  return ends;
}

MaxFlowModel::MaxFlowModel(const Json& edges, const Json& source, const Json& sink, const Json& maxCaps,
                           const Json& minCaps, const Json& nrOfNodes, const Json& maxSolvingTime, Logger* logger)
    : MaxFlowModel(checkEnds(edges, source, sink, nrOfNodes), edges, maxCaps, minCaps, maxSolvingTime, logger) {}

MaxFlowModel::MaxFlowModel(Ends ends, const Json& edges, const Json& maxCaps, const Json& minCaps,
                           const Json& maxSolvingTime, Logger* logger)
    : SingleFlow(edges, ends.nrOfNodes, "maxFlow.modra", minCaps, maxCaps, maxSolvingTime, 0.0, logger),
      source_(ends.source),
      sink_(ends.sink) {}

// Nodes are marked when they are pushed, so each enters the stack at most once and cycles come to
// an end. Any finite capacity blocks an edge, however large.
bool MaxFlowModel::unlimitedPath_() const {
  std::vector<bool> reached(static_cast<std::size_t>(nrOfNodes_), false);
  std::vector<std::int64_t> stack{source_};
  reached[source_] = true;
  while (!stack.empty()) {
    const std::int64_t i = stack.back();
    stack.pop_back();
    for (std::int64_t e : out_[i]) {
      const std::int64_t j = edges_[e][1].get<std::int64_t>();
      if (isUnlimited_(maxCaps_[e]) && !reached[j]) {
        reached[j] = true;
        stack.push_back(j);
      }
    }
  }
  return reached[sink_];
}

// Without an unlimited path, every path from source to sink crosses a finite edge, so all of them
// together carry at most the finite sum; circulating flow is needed only for minimal capacities.
// Maximal capacities [5, "M", 3, null] with minimal ones [0, 2, 0, 1] give 8 + 3 = 11.
Json MaxFlowModel::capacityBound() const {
  Json finite = Json::array();
  for (const Json& cap : maxCaps_)
    if (!isUnlimited_(cap)) finite.push_back(cap);
  return plus(sumOf(finite), sumOf(minCaps_));
}

void MaxFlowModel::solve() {
  info_("    ... solving maximal flow problem");
  if (unlimitedPath_())
    throw CarvException(
        "Carvanta error: The maximal flow is unbounded - there is a path from source to sink without capacity "
        "limits");
  auto sets = sets_();
  // Both capacity lists are indexed by sets[1], one value per edge; q is the source and s the
  // sink, single values without an index set.
  const std::vector<Definition> definitions{{"minKap", {sets[1]}, minCaps_},
                                            {"maxKap", {sets[1]}, capacities_(capacityBound())},
                                            {"q", {}, source_},
                                            {"s", {}, sink_}};
  if (!run_(sets, parameters_(definitions))) return;
  readFlows_();
}

}  // namespace pyCarvanta::nwf
