#pragma once
// Routing indices of nodes and vehicle ends, laid out as the routing library
// that our models are written for lays them out: first every node that is not
// only a route end (in node order; a start node takes the index of its node),
// then one extra index for every further vehicle that starts at an already
// used start node, then one end index per vehicle.
#include <cstdint>
#include <vector>

namespace routing {

class RoutingIndexManager {
 public:
  // numNodes nodes, numVehicles vehicles that all start and end at depot.
  RoutingIndexManager(int numNodes, int numVehicles, int depot);
  // Vehicle v starts at starts[v] and ends at ends[v] (a start may equal its end).
  RoutingIndexManager(int numNodes, int numVehicles, const std::vector<int>& starts, const std::vector<int>& ends);

  // The index of a node; -1 for a node that is only a route end. Throws
  // RoutingError for a node outside 0 .. numNodes - 1.
  int64_t NodeToIndex(int node) const;
  // The node of an index. Throws RoutingError for an index outside 0 .. num_indices() - 1.
  int IndexToNode(int64_t index) const;

  int num_nodes() const { return numNodes_; }
  int num_vehicles() const { return numVehicles_; }
  int num_indices() const { return static_cast<int>(indexToNode_.size()); }
  int64_t GetStartIndex(int vehicle) const;
  int64_t GetEndIndex(int vehicle) const;

 private:
  void initialize(const std::vector<int>& starts, const std::vector<int>& ends);

  int numNodes_;
  int numVehicles_;
  std::vector<int> indexToNode_;
  std::vector<int64_t> nodeToIndex_;
  std::vector<int64_t> vehicleStart_;
  std::vector<int64_t> vehicleEnd_;
};

}  // namespace routing
