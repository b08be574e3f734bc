#pragma once
// The network of a generated scenario: a minimum spanning tree plus each node's
// two nearest neighbours; for directed modules oriented so that every node
// reaches every other, and where the capacities can carry the demand turned
// along a feasible flow.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/generator/generator_steps.h"

namespace app {

// Two node indexes, the smaller first.
using EdgePair = std::pair<std::size_t, std::size_t>;

// One edge to add: the index of its pair and its direction.
struct EdgeRecord {
  std::size_t pair = 0, from = 0, to = 0;
  bool operator==(const EdgeRecord&) const = default;
};

// The tree pairs in the order they joined, then the new neighbour pairs node by node.
std::vector<EdgePair> edges_(const std::vector<Node>& nodes);

// One depth-first orientation from the first start node (node 0 without one):
// tree pairs away from the root, cycle-closing pairs back to the ancestor, bridges
// both ways; sorted by pair index.
std::vector<EdgeRecord> directed_(const std::vector<Node>& nodes, const std::vector<EdgePair>& pairs,
                                  const std::vector<std::size_t>& startNodes);

// The records turned along a maximum flow when it carries the whole demand within
// the edge and candidate capacities; else the records unchanged. With several
// commodities each gets a flow of its own where they fit together, and a pair that
// they cross both ways gets a record for each direction.
std::vector<EdgeRecord> alongFlow_(const std::vector<Node>& nodes, const std::vector<EdgePair>& pairs,
                                   const std::vector<JsonObject>& edgeValues, const std::vector<EdgeRecord>& records);

// Adds the generated network under `name` over all nodes of the scenario; `vary`
// draws one random value around a mean.
void addGeneratedNetwork(Scenario& scenario, const GeneratorPlan& plan, const GroupMap& groups,
                         const GeneratorSettings& settings, const std::function<Json(double)>& vary,
                         const std::string& name);

}  // namespace app
