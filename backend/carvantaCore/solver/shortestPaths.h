#pragma once
// Shortest ways through a network: one Dijkstra run per source node.
//
// Nodes are named by text ids. Among equally short ways the first one found
// stays: the queue takes the smaller distance first and, among equal distances,
// the node id that comes first in text order (so "N10" before "N9"); arcs leave
// a node in the order in which they were first given.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace carvantaCore {

struct Arc {
  std::string tail;
  std::string head;
  double value;  // never negative
};

class ShortestPaths {
 public:
  // `arcs` in their order; a repeated (tail, head) pair keeps its first place and
  // takes the later value. Ways are computed from every node in `sources` (a
  // source that lies on no arc reaches only itself).
  ShortestPaths(const std::vector<Arc>& arcs, const std::vector<std::string>& sources);

  // The length of the shortest way from a to b; 0 from a node to itself; none
  // when b cannot be reached from a (or a is no source).
  std::optional<double> distance(const std::string& a, const std::string& b) const;

  // The nodes of the shortest way from a to b, a first and b last; [a] when a
  // equals b; empty when b cannot be reached from a (or a is no source).
  std::vector<std::string> path(const std::string& a, const std::string& b) const;

 private:
  struct Run {
    std::vector<double> dist;        // +inf where unreached
    std::vector<std::int32_t> pred;  // -1 for the source and unreached nodes
  };
  std::optional<std::int32_t> indexOf(const std::string& id) const;
  const Run* runOf(const std::string& source) const;

  std::vector<std::string> ids_;  // in text order
  std::unordered_map<std::string, std::int32_t> index_;
  std::unordered_map<std::string, Run> runs_;
};

}  // namespace carvantaCore
