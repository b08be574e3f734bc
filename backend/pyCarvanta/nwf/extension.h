#pragma once
// The extended network on which the public flow classes build their inner
// models:
//   - a node with a capacity (or one the caller names) is split into its in
//     node and an out node joined by a node edge that carries the node's
//     throughput; the edges that leave the node leave the out node, its supply
//     stays at the in node and its demand moves to the out node;
//   - an edge whose ordered pair came earlier in the list ends at a dummy node
//     of its own, from which an added edge leads to its head, so that parallel
//     edges stay distinct arcs of the model;
//   - with balance "auto" a dummy sink takes a surplus of supply (surplus
//     edges from the supplying nodes) and a dummy source delivers a surplus of
//     demand (shortage edges to the demanding nodes), per commodity.
//
// Nodes: 0 .. n-1 the caller's (in nodes of split ones), then one out node per
// split node, one dummy node per repeated pair, the dummy sink, the dummy
// source. Edges: the caller's E edges in their order, then the added edges:
// node edges, parallel edges, surplus edges, shortage edges.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"

namespace pyCarvanta::nwf {

enum class AddedKind { Node, Parallel, Surplus, Shortage };

// An added edge: its kind and the caller's node it belongs to (for a parallel
// edge: the head of the caller's edge `edge`).
struct AddedEdge {
  AddedKind kind;
  std::int64_t node;
  std::int64_t edge = -1;
};

class Extension {
 public:
  // supplies, demands: n rows of K numbers (checked by the caller).
  // nodeMinCaps, nodeMaxCaps: null or n values; balance "exact" or "auto";
  // shortageCosts: null, n numbers (one per node for every commodity) or an
  // n x K matrix. CarvException on bad input.
  Extension(const base::Json& edges, std::int64_t n, const base::Json& supplies, const base::Json& demands,
            const base::Json& nodeMinCaps, const base::Json& nodeMaxCaps, const base::Json& balance,
            const base::Json& shortageCosts, const std::set<std::int64_t>& splitNodes = {});

  // The value of an added edge: node(v), surplus(v) or shortage(v) by its
  // kind (only the chosen function is called); parallel edges give parallel(v).
  template <typename Node, typename Parallel, typename Surplus, typename Shortage>
  auto addedRow(const AddedEdge& added, Node node, Parallel parallel, Surplus surplus, Shortage shortageOf) const {
    switch (added.kind) {
      case AddedKind::Node: return node(added.node);
      case AddedKind::Parallel: return parallel(added.node);
      case AddedKind::Surplus: return surplus(added.node);
      case AddedKind::Shortage: break;
    }
    return shortageOf(added.node);
  }

  // The largest flow of an added edge: a node edge its node's maximal
  // capacity, a parallel edge none (unlimited, null); a surplus edge carries
  // at most its node's own supply and a shortage edge at most its node's own
  // demand (over all commodities), so that neither lets the dummy nodes move
  // goods through the network.
  base::Json addedMaxCap(const AddedEdge& added) const;

  // The flows of the extended edges mapped back (a number or a row of K
  // numbers per extended edge): the rows of the caller's edges, and per
  // caller's node the throughput (own supply not sent to the dummy sink plus
  // the inflow over the caller's edges), the unused supply and the unmet demand.
  struct Results {
    base::Json flows;
    base::Json through;
    base::Json unused;
    base::Json unmet;
  };
  Results results(const base::Json& flows) const;

  base::Json orig;  // the caller's edges as pairs
  std::int64_t n = 0;
  std::int64_t E = 0;
  std::int64_t K = 1;
  base::Json supplies;  // the caller's rows
  base::Json demands;
  base::Json nodeMin;   // n numbers
  base::Json nodeMax;   // n numbers or unlimited markers
  base::Json shortage;  // n rows of K numbers
  std::vector<std::int64_t> split;
  std::vector<std::int64_t> outOf;
  base::Json edges;  // the extended edges [tail, head]
  std::vector<AddedEdge> kinds;
  std::optional<std::int64_t> sink;
  std::optional<std::int64_t> source;
  std::int64_t N = 0;
  base::Json S;  // N rows of K numbers
  base::Json D;
};

}  // namespace pyCarvanta::nwf
