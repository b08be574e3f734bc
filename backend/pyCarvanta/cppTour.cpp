// The Euler tour of the Chinese-postman model. The walk keeps one scan
// position per node it stands on; an arc that a removal moves into a position
// already passed is left for a later sub-tour. That order decides the tour the
// user sees, so it is kept exactly, on an explicit stack instead of recursion
// (a walk can be as long as the whole tour).
#include <algorithm>

#include "pyCarvanta/cpp.h"

namespace pyCarvanta {

namespace {

// The walk from u: takes arcs out of `remaining` and gives the nodes it
// passes in order, u first and last.
std::vector<std::int64_t> walk(std::int64_t u, std::vector<CppArc>& remaining) {
  struct Frame {
    std::int64_t node;
    std::size_t scan;
  };
  std::vector<Frame> stack{{u, 0}};
  std::vector<std::int64_t> reversed;  // nodes as each walk ends: the tour back to front
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.scan < remaining.size()) {
      const CppArc arc = remaining[top.scan++];
      if (arc.tail != top.node) continue;
      remaining.erase(std::find(remaining.begin(), remaining.end(), arc));
      stack.push_back({arc.head, 0});
    } else {
      reversed.push_back(top.node);
      stack.pop_back();
    }
  }
  return {reversed.rbegin(), reversed.rend()};
}

}  // namespace

std::vector<std::int64_t> eulerTour(std::vector<CppArc>& graph, const std::optional<CppArc>& start) {
  std::vector<std::int64_t> tour;
  while (!graph.empty()) {
    const std::size_t before = graph.size();
    if (tour.empty()) {
      if (!start) throw EulerTourError("no used arc leaves the start node");
      tour = walk(start->tail, graph);
    } else {
      auto inTour = [&](std::int64_t n) { return std::find(tour.begin(), tour.end(), n) != tour.end(); };
      std::optional<std::int64_t> splice;
      for (const CppArc& arc : graph) {
        if (inTour(arc.tail)) {
          splice = arc.tail;
        } else if (inTour(arc.head)) {
          splice = arc.head;
        }
        if (splice) break;
      }
      if (!splice) throw EulerTourError("the used arcs are not connected");
      const std::vector<std::int64_t> sub = walk(*splice, graph);
      const auto at = std::find(tour.begin(), tour.end(), *splice);
      const auto p = at - tour.begin();
      tour.erase(at);
      tour.insert(tour.begin() + p, sub.begin(), sub.end());
    }
    // A walk that takes nothing would loop for ever: the arcs do not balance.
    if (graph.size() == before) throw EulerTourError("the used arcs do not enter every node as often as they leave it");
  }
  return tour;
}

}  // namespace pyCarvanta
