/*
 * Builds seeded flow networks, turns their fields into JSON for the solvers and checks a flow
 * against bounds and conservation. Nodes count from 0, and arcs, cost and cap run in parallel:
 * entry e of each belongs to the same arc, so code that appends an arc must append to the others
 * too. A negative capacity means unlimited in the vectors and becomes "M" only in JSON. The order
 * of the random draws decides the instance, so a draw added, dropped or moved changes what a seed
 * yields.
 */
#include "tests/oracles/flowInstances.h"

#include <cmath>

namespace oracles {

using base::Json;

Json Network::edgesJson() const {
  Json edges = Json::array();
  for (const auto& [i, j] : arcs) edges.push_back(Json::array({i, j}));
  return edges;
}

Json Network::capsJson() const {
  Json caps = Json::array();
  for (std::int64_t c : cap) caps.push_back(c < 0 ? Json("M") : Json(c));
  return caps;
}

Json Network::json(const std::vector<std::int64_t>& values) { return Json(values); }

Network netgen(std::uint64_t seed, std::int64_t nodes, std::int64_t arcs, std::int64_t sources, std::int64_t sinks,
               std::int64_t totalSupply) {
  Random random(seed);
  Network net;
  net.nodes = nodes;
  net.supply.assign(static_cast<std::size_t>(nodes), 0);
  net.demand.assign(static_cast<std::size_t>(nodes), 0);
  auto add = [&](std::int64_t i, std::int64_t j, std::int64_t cost, std::int64_t cap) {
    net.arcs.emplace_back(i, j);
    net.cost.push_back(cost);
    net.cap.push_back(cap);
  };
  // sources 0 .. s-1, sinks at the end; the supply split at random
  for (std::int64_t unit = 0; unit < totalSupply; ++unit) {
    // Each round gives one unit to a source and one to a sink, so total supply equals total
    // demand, as an exact balance needs. With 30 nodes and 3 sinks the demand falls on nodes 27 to
    // 29.
    net.supply[random.between(0, sources - 1)] += 1;
    net.demand[nodes - 1 - random.between(0, sinks - 1)] += 1;
  }
  // skeleton: from every source a chain over random transshipment nodes to
  // every sink, unlimited and dear, so that every instance is feasible
  for (std::int64_t s = 0; s < sources; ++s)
    for (std::int64_t t = nodes - sinks; t < nodes; ++t) {
      std::int64_t at = s;
      for (int hop = 0; hop < 2; ++hop) {
        // Hops use transshipment nodes only, and there must be at least two of them: with a single
        // one the redraw on the second hop would never end.
        std::int64_t next = random.between(sources, nodes - sinks - 1);
        while (next == at) next = random.between(sources, nodes - sinks - 1);
        add(at, next, random.between(50, 100), -1);
        at = next;
      }
      add(at, t, random.between(50, 100), -1);
    }
  // The skeleton already holds three arcs per pair of source and sink, 27 for 3 and 3. When that
  // reaches the target, no random arc is added and nothing is cut.
  while (static_cast<std::int64_t>(net.arcs.size()) < arcs) {
    const std::int64_t i = random.between(0, nodes - 1), j = random.between(0, nodes - 1);
    if (i == j) continue;
    add(i, j, random.between(1, 100), random.between(1, totalSupply));
    // now and then the same pair again, at another cost
    if (random.between(0, 19) == 0 && static_cast<std::int64_t>(net.arcs.size()) < arcs)
      add(i, j, random.between(1, 100), random.between(1, totalSupply));
  }
  return net;
}

Network rmfgen(std::uint64_t seed, std::int64_t a, std::int64_t b, std::int64_t c1, std::int64_t c2) {
  Random random(seed);
  Network net;
  const std::int64_t frame = a * a;
  net.nodes = frame * b;
  auto id = [&](std::int64_t f, std::int64_t x, std::int64_t y) { return f * frame + x * a + y; };
  for (std::int64_t f = 0; f < b; ++f) {
    for (std::int64_t x = 0; x < a; ++x)
      for (std::int64_t y = 0; y < a; ++y) {
        const std::int64_t here = id(f, x, y);
        // As much as all links to the next frame could carry together, so the grid arcs do not
        // limit the flow: 900 for a = 3 and c2 = 100.
        const std::int64_t big = c2 * frame;
        if (x + 1 < a) {
          net.arcs.emplace_back(here, id(f, x + 1, y));
          net.arcs.emplace_back(id(f, x + 1, y), here);
          net.cap.insert(net.cap.end(), {big, big});
        }
        if (y + 1 < a) {
          net.arcs.emplace_back(here, id(f, x, y + 1));
          net.arcs.emplace_back(id(f, x, y + 1), here);
          net.cap.insert(net.cap.end(), {big, big});
        }
      }
    if (f + 1 == b) break;
    // a random permutation of the frame into the next one
    std::vector<std::int64_t> order(static_cast<std::size_t>(frame));
    for (std::int64_t k = 0; k < frame; ++k) order[k] = k;
    // A Fisher-Yates shuffle: order stays a permutation, so every node of the next frame gets
    // exactly one link from this one.
    for (std::int64_t k = frame - 1; k > 0; --k) std::swap(order[k], order[random.between(0, k)]);
    for (std::int64_t k = 0; k < frame; ++k) {
      net.arcs.emplace_back(f * frame + k, (f + 1) * frame + order[k]);
      net.cap.push_back(random.between(c1, c2));
    }
  }
  net.cost.assign(net.arcs.size(), 0);
  net.supply.assign(static_cast<std::size_t>(net.nodes), 0);
  net.demand.assign(static_cast<std::size_t>(net.nodes), 0);
  net.source = 0;
  net.sink = net.nodes - 1;
  return net;
}

std::string checkFlow(const Network& net, const Json& flows, const std::vector<double>& supply,
                      const std::vector<double>& demand) {
  if (flows.size() != net.arcs.size()) return "one flow per arc expected";
  std::vector<double> balance(static_cast<std::size_t>(net.nodes), 0);
  for (std::size_t e = 0; e < net.arcs.size(); ++e) {
    const double x = flows[e].get<double>();
    if (x < -1e-6 || (net.cap[e] >= 0 && x > static_cast<double>(net.cap[e]) + 1e-6))
      return "arc " + std::to_string(e) + " carries " + std::to_string(x);
    // Balance collects inflow minus outflow; with the supply added and the demand taken off, zero
    // must remain at every node.
    balance[net.arcs[e].first] -= x;
    balance[net.arcs[e].second] += x;
  }
  for (std::int64_t v = 0; v < net.nodes; ++v)
    if (std::fabs(balance[v] + supply[v] - demand[v]) > 1e-6) return "node " + std::to_string(v) + " loses flow";
  return "";
}

}  // namespace oracles
