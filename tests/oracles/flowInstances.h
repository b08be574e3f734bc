#pragma once
// Seeded integer flow instances in the manner of NETGEN (a feasible skeleton
// of paths from sources to sinks, then random arcs, parallel ones included)
// and RMFGEN (frames of grids joined by random permutations), and a checker of
// the bounds and the conservation of a flow.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/json.h"

namespace oracles {

// Our own range reduction over mt19937_64, the same on every library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Uniform in lo .. hi (both included).
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(engine_() % span);
  }

 private:
  std::mt19937_64 engine_;
};

struct Network {
  std::int64_t nodes = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> arcs;
  std::vector<std::int64_t> cost, cap;  // cap < 0: unlimited
  std::vector<std::int64_t> supply, demand;
  std::int64_t source = 0, sink = 0;  // for max flow

  base::Json edgesJson() const;
  base::Json capsJson() const;  // "M" for unlimited
  static base::Json json(const std::vector<std::int64_t>& values);
};

// nodes, arcs (at least the skeleton), sources and sinks, total supply.
Network netgen(std::uint64_t seed, std::int64_t nodes, std::int64_t arcs, std::int64_t sources, std::int64_t sinks,
               std::int64_t totalSupply);
// a x a grids in b frames; source in the first frame, sink in the last.
Network rmfgen(std::uint64_t seed, std::int64_t a, std::int64_t b, std::int64_t c1, std::int64_t c2);

// "" when every flow lies within 0 .. cap (and a minimum) and every node
// conserves inflow + supply = outflow + demand within 1e-6; else the first fault.
std::string checkFlow(const Network& net, const base::Json& flows, const std::vector<double>& supply,
                      const std::vector<double>& demand);

}  // namespace oracles
