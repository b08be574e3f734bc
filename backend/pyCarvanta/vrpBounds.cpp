/*
 * Decides from lower bounds on load, length and time whether some node cannot be on any permitted
 * route. The proofs assume that every node has to be visited. For length and time, the arc values
 * are copied into a dense matrix, and one shortest-way pass out of the depot plus one back into it
 * bound a route through each node. A check that lacks its input or meets a negative arc answers
 * false, which leaves the decision to the search.
 */
#include "pyCarvanta/vrpBounds.h"

#include <algorithm>

#include "pyCarvanta/values.h"

namespace pyCarvanta {

namespace {

using Matrix = std::vector<std::vector<std::int64_t>>;

// Every arc value, or nullopt when one of them is negative.
std::optional<Matrix> arcValues(int n, const std::function<std::int64_t(int, int)>& value) {
  Matrix m(static_cast<std::size_t>(n), std::vector<std::int64_t>(static_cast<std::size_t>(n), 0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // The diagonal is never asked for and stays 0, so a negative self-arc cannot switch the
      // bound off.
      if (i == j) continue;
      const std::int64_t v = value(i, j);
      // Dijkstra settles a node once and for good, which is right only without negative arcs.
      if (v < 0) return std::nullopt;
      m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
    }
  return m;
}

// Shortest ways from source (forward) or to source (backward), dense Dijkstra.
std::vector<std::int64_t> shortest(const Matrix& arc, int source, bool forward) {
  const std::size_t n = arc.size();
  std::vector<std::int64_t> dist(n, kMaxInt);
  std::vector<bool> done(n, false);
  dist[static_cast<std::size_t>(source)] = 0;
  for (std::size_t round = 0; round < n; ++round) {
    // The value n stands for "no node picked yet".
    std::size_t u = n;
    for (std::size_t i = 0; i < n; ++i)
      if (!done[i] && (u == n || dist[i] < dist[u])) u = i;
    if (u == n || dist[u] == kMaxInt) break;
    done[u] = true;
    for (std::size_t v = 0; v < n; ++v)
      if (!done[v]) dist[v] = std::min(dist[v], satAdd(dist[u], forward ? arc[u][v] : arc[v][u]));
  }
  return dist;
}

bool demandTooLarge(const VrpBoundsInput& in) {
  if (in.capacities.empty() || !in.demand) return false;
  const std::int64_t most = *std::max_element(in.capacities.begin(), in.capacities.end());
  for (int i = 0; i < in.nodes; ++i) {
    if (i == in.depot) continue;
    const std::int64_t d = in.demand(i);
    // The load is in [0, capacity] before and after every node.
    if (d > most || (d < 0 && satSub(0, d) > most)) return true;
  }
  return false;
}

bool routeTooLong(const VrpBoundsInput& in) {
  if (!in.distance || !in.maxDist) return false;
  const auto arc = arcValues(in.nodes, in.distance);
  if (!arc) return false;
  const auto out = shortest(*arc, in.depot, true), back = shortest(*arc, in.depot, false);
  for (int i = 0; i < in.nodes; ++i)
    if (i != in.depot && satAdd(out[static_cast<std::size_t>(i)], back[static_cast<std::size_t>(i)]) > *in.maxDist)
      return true;
  return false;
}

bool timeImpossible(const VrpBoundsInput& in) {
  if (!in.time || in.capacities.empty()) return false;
  const auto arc = arcValues(in.nodes, in.time);
  if (!arc) return false;
  const std::int64_t h = in.horizon;
  // The range of a node's cumul: its window within [0, horizon].
  auto window = [&](int node) -> std::pair<std::int64_t, std::int64_t> {
    std::int64_t lo = 0, hi = h;
    if (in.windows && static_cast<std::size_t>(node) < in.windows->size()) {
      const auto& w = (*in.windows)[static_cast<std::size_t>(node)];
      lo = std::max(lo, w[0]);
      hi = std::min(hi, w[1]);
    }
    return {lo, hi};
  };
  const auto [startLo, depotHi] = window(in.depot);
  std::int64_t startHi = depotHi;
  // A fixed start pins the departure to the unclipped opening: with -5 the range becomes [0, -5],
  // which is empty.
  if (in.fixedStart && in.windows && static_cast<std::size_t>(in.depot) < in.windows->size())
    startHi = std::min(startHi, (*in.windows)[static_cast<std::size_t>(in.depot)][0]);
  if (startLo > startHi || startLo > depotHi) return true;

  const auto out = shortest(*arc, in.depot, true), back = shortest(*arc, in.depot, false);
  for (int i = 0; i < in.nodes; ++i) {
    if (i == in.depot) continue;
    const auto u = static_cast<std::size_t>(i);
    const auto [lo, hi] = window(i);
    // Early arrival waits for the opening. With the depot opening at 50 and 10 of travel, arrival
    // is 60, too late for a window closing at 55.
    const std::int64_t arrival = std::max(lo, satAdd(startLo, out[u]));
    if (arrival > hi || satAdd(arrival, back[u]) > depotHi) return true;
    // Waiting is left out here, since the pure transit is already a lower bound of the span.
    if (in.maxTime && satAdd(out[u], back[u]) > *in.maxTime) return true;
  }
  // One search per ride pickup; skipped where that would cost more than the check saves.
  const auto n = static_cast<std::int64_t>(in.nodes);
  // With 1000 nodes, up to 50 rides are checked; skipping them only loses a proof.
  if (static_cast<std::int64_t>(in.rides.size()) * n * n <= 50000000)
    for (const auto& ride : in.rides)
      if (shortest(*arc, ride.pickup, true)[static_cast<std::size_t>(ride.delivery)] > ride.limit) return true;
  return false;
}

}  // namespace

bool isProvenInfeasible(const VrpBoundsInput& in) {
  // The checks index by depot, so it must be a valid node first.
  if (in.nodes <= 0 || in.depot < 0 || in.depot >= in.nodes) return false;
  return demandTooLarge(in) || routeTooLong(in) || timeImpossible(in);
}

}  // namespace pyCarvanta
