/*
 * Turns node numbers into routing indices and back. Both constructors end in initialize, which
 * fills the tables once; the lookups then check a range and read one of them. initialize appends
 * to one growing list, indexToNode_, whose size is the next free index, so the order of its passes
 * decides the layout. Bad arguments throw before a table is filled.
 */
#include "routing/indexManager.h"

#include <string>

#include "routing/errors.h"

namespace routing {

RoutingIndexManager::RoutingIndexManager(int numNodes, int numVehicles, int depot)
    : numNodes_(numNodes), numVehicles_(numVehicles) {
  // Tested before initialize does so again, since the cast to size_t below would turn -1 into a
  // huge vector length.
  if (numVehicles < 0) throw RoutingError("negative number of vehicles");
  initialize(std::vector<int>(static_cast<size_t>(numVehicles), depot),
             std::vector<int>(static_cast<size_t>(numVehicles), depot));
}

RoutingIndexManager::RoutingIndexManager(int numNodes, int numVehicles, const std::vector<int>& starts,
                                         const std::vector<int>& ends)
    : numNodes_(numNodes), numVehicles_(numVehicles) {
  initialize(starts, ends);
}

void RoutingIndexManager::initialize(const std::vector<int>& starts, const std::vector<int>& ends) {
  if (numNodes_ < 0) throw RoutingError("negative number of nodes");
  if (numVehicles_ < 0) throw RoutingError("negative number of vehicles");
  if (starts.size() != static_cast<size_t>(numVehicles_) || ends.size() != static_cast<size_t>(numVehicles_))
    throw RoutingError("one start and one end per vehicle expected");
  const size_t n = static_cast<size_t>(numNodes_);
  std::vector<char> isStart(n, 0), isEnd(n, 0);
  for (int v = 0; v < numVehicles_; ++v) {
    // Checked before the flags below are written, as these nodes index them.
    for (int node : {starts[static_cast<size_t>(v)], ends[static_cast<size_t>(v)]})
      if (node < 0 || node >= numNodes_)
        throw RoutingError("route start or end " + std::to_string(node) + " is not a node");
    isStart[static_cast<size_t>(starts[static_cast<size_t>(v)])] = 1;
    isEnd[static_cast<size_t>(ends[static_cast<size_t>(v)])] = 1;
  }
  nodeToIndex_.assign(n, -1);
  for (int node = 0; node < numNodes_; ++node) {
    // A node that is both a start and an end passes; one that is an end alone keeps -1. With 4
    // nodes, start 0 and end 3, nodes 0 to 2 get indices 0 to 2.
    if (isStart[static_cast<size_t>(node)] || !isEnd[static_cast<size_t>(node)]) {
      nodeToIndex_[static_cast<size_t>(node)] = static_cast<int64_t>(indexToNode_.size());
      indexToNode_.push_back(node);
    }
  }
  std::vector<char> startTaken(n, 0);
  vehicleStart_.resize(static_cast<size_t>(numVehicles_));
  vehicleEnd_.resize(static_cast<size_t>(numVehicles_));
  for (int v = 0; v < numVehicles_; ++v) {
    const int start = starts[static_cast<size_t>(v)];
    // The first vehicle at a start node shares the node's index, which exists because start nodes
    // pass the test above. With 4 nodes and 3 vehicles at depot 1 the starts are 1, 4 and 5.
    if (!startTaken[static_cast<size_t>(start)]) {
      startTaken[static_cast<size_t>(start)] = 1;
      vehicleStart_[static_cast<size_t>(v)] = nodeToIndex_[static_cast<size_t>(start)];
    } else {
      vehicleStart_[static_cast<size_t>(v)] = static_cast<int64_t>(indexToNode_.size());
      indexToNode_.push_back(start);
    }
  }
  // Ends are not shared, even at the same node: that example gives ends 6, 7 and 8.
  for (int v = 0; v < numVehicles_; ++v) {
    vehicleEnd_[static_cast<size_t>(v)] = static_cast<int64_t>(indexToNode_.size());
    indexToNode_.push_back(ends[static_cast<size_t>(v)]);
  }
}

int64_t RoutingIndexManager::NodeToIndex(int node) const {
  if (node < 0 || node >= numNodes_) throw RoutingError("node " + std::to_string(node) + " out of range");
  return nodeToIndex_[static_cast<size_t>(node)];
}

int RoutingIndexManager::IndexToNode(int64_t index) const {
  if (index < 0 || index >= num_indices()) throw RoutingError("index " + std::to_string(index) + " out of range");
  return indexToNode_[static_cast<size_t>(index)];
}

int64_t RoutingIndexManager::GetStartIndex(int vehicle) const {
  if (vehicle < 0 || vehicle >= numVehicles_)
    throw RoutingError("vehicle " + std::to_string(vehicle) + " out of range");
  return vehicleStart_[static_cast<size_t>(vehicle)];
}

int64_t RoutingIndexManager::GetEndIndex(int vehicle) const {
  if (vehicle < 0 || vehicle >= numVehicles_)
    throw RoutingError("vehicle " + std::to_string(vehicle) + " out of range");
  return vehicleEnd_[static_cast<size_t>(vehicle)];
}

}  // namespace routing
