#include "routing/routeChecker.h"

#include <algorithm>

#include "routing/schedule.h"

namespace routing {

bool RouteChecker::isLoad(const Problem& p, int dim) {
  const DimensionData& d = p.dims[static_cast<size_t>(dim)];
  if (!d.unary || d.slackMax != 0 || !d.nonNegativeTransits) return false;
  constexpr int64_t kRoom = int64_t{1} << 61;
  int64_t total = 0;
  for (int64_t t : d.transit) {
    if (t > kRoom || total > kRoom) return false;
    total += t;
  }
  // A customer's cumul lies between its route's start and end cumuls.
  int64_t lowestStart = kInt64Max, highestEnd = 0;
  for (int v = 0; v < p.numVehicles; ++v) {
    const size_t vi = static_cast<size_t>(v);
    lowestStart = std::min(lowestStart, d.lo[static_cast<size_t>(p.startOf[vi])]);
    highestEnd = std::max(highestEnd, std::min(d.capacity[vi], d.hi[static_cast<size_t>(p.endOf[vi])]));
  }
  for (int c : p.customers)
    if (d.lo[static_cast<size_t>(c)] > lowestStart || d.hi[static_cast<size_t>(c)] < highestEnd) return false;
  return true;
}

RouteChecker::RouteChecker(const Problem& problem)
    : problem_(problem), positions_(static_cast<size_t>(problem.numIndices), -1) {
  for (int dim : problem.checkedDims) load_.push_back(isLoad(problem, dim) ? 1 : 0);
  for (const auto& c : problem.differences)
    if (std::find(dimsWithDifferences_.begin(), dimsWithDifferences_.end(), c.dim) == dimsWithDifferences_.end())
      dimsWithDifferences_.push_back(c.dim);
}

bool RouteChecker::dimensionsFeasible(const Solution& solution, int vehicle, const Piece* pieces, int count) const {
  const Problem& p = problem_;
  const size_t v = static_cast<size_t>(vehicle);
  for (size_t j = 0; j < p.checkedDims.size(); ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (load_[j]) {
      // Visits in any order carry the same total: the transits of all but the last visit.
      const size_t nd = p.checkedDims.size();
      int64_t total = 0;
      for (int i = 0; i < count; ++i) {
        const Piece& piece = pieces[i];
        if (piece.route < 0) {
          total += d.transit[static_cast<size_t>(p.nodeOf[static_cast<size_t>(piece.from)])];
        } else {
          const std::vector<int64_t>& before = solution.route(piece.route).loadBefore;
          total +=
              before[static_cast<size_t>(piece.to + 1) * nd + j] - before[static_cast<size_t>(piece.from) * nd + j];
        }
      }
      const size_t first = static_cast<size_t>(solution.firstOf(pieces[0]));
      const size_t last = static_cast<size_t>(solution.lastOf(pieces[count - 1]));
      total -= d.transit[static_cast<size_t>(p.nodeOf[last])];
      const DimSegment s =
          concat(DimSegment::visit(d.lo[first], d.hi[first]), total, 0, DimSegment::visit(d.lo[last], d.hi[last]));
      if (!routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, true)) return false;
      continue;
    }
    DimSegment s = solution.pieceSegment(pieces[0], static_cast<int>(j));
    for (int i = 1; i < count && s.feasible(); ++i)
      s = concat(s, p.transit(dim, solution.lastOf(pieces[i - 1]), solution.firstOf(pieces[i])), d.slackMax,
                 solution.pieceSegment(pieces[i], static_cast<int>(j)));
    if (!routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0)) return false;
  }
  return true;
}

bool RouteChecker::pairsFeasible(const std::vector<int>& visits) {
  const Problem& p = problem_;
  bool ok = true;
  for (size_t k = 0; k < visits.size(); ++k) positions_[static_cast<size_t>(visits[k])] = static_cast<int>(k);
  for (size_t k = 1; k + 1 < visits.size() && ok; ++k) {
    const size_t index = static_cast<size_t>(visits[k]);
    const int partner = p.partner[index];
    if (partner < 0) continue;
    const int at = positions_[static_cast<size_t>(partner)];
    if (at < 0)
      ok = false;
    else if (p.pairFirst[index] && at < static_cast<int>(k))
      ok = false;
  }
  for (int index : visits) positions_[static_cast<size_t>(index)] = -1;
  return ok;
}

bool RouteChecker::differencesFeasible(int vehicle, const std::vector<int>& visits) {
  for (int dim : dimsWithDifferences_) {
    RouteSchedule schedule(problem_, dim, vehicle, visits, positions_);
    if (!schedule.least(cumuls_)) return false;
  }
  return true;
}

bool RouteChecker::feasible(const Solution& solution, int vehicle, const Piece* pieces, int count) {
  if (!dimensionsFeasible(solution, vehicle, pieces, count)) return false;
  bool paired = false, limited = false;
  for (int i = 0; i < count; ++i) {
    const Piece& piece = pieces[i];
    if (piece.route >= 0) {
      const Route& route = solution.route(piece.route);
      paired = paired || route.paired;
      limited = limited || route.limited;
    } else {
      paired = paired || problem_.partner[static_cast<size_t>(piece.from)] >= 0;
      limited = limited || problem_.hasDifference[static_cast<size_t>(piece.from)] != 0;
    }
  }
  if (!paired && !limited) return true;
  solution.spell(pieces, count, visits_);
  if (paired && !pairsFeasible(visits_)) return false;
  if (limited && !differencesFeasible(vehicle, visits_)) return false;
  return true;
}

bool RouteChecker::prefixFeasible(const std::vector<int>& visits) const {
  const Problem& p = problem_;
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    DimSegment s = DimSegment::visit(d.lo[static_cast<size_t>(visits[0])], d.hi[static_cast<size_t>(visits[0])]);
    for (size_t k = 1; k < visits.size() && s.feasible(); ++k) {
      const size_t index = static_cast<size_t>(visits[k]);
      s = concat(s, p.transit(dim, visits[k - 1], visits[k]), d.slackMax, DimSegment::visit(d.lo[index], d.hi[index]));
    }
    if (!s.feasible()) return false;
  }
  return true;
}

bool RouteChecker::feasibleVisits(int vehicle, const std::vector<int>& visits) {
  const Problem& p = problem_;
  const size_t v = static_cast<size_t>(vehicle);
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    auto visit = [&](int index) {
      return DimSegment::visit(d.lo[static_cast<size_t>(index)], d.hi[static_cast<size_t>(index)]);
    };
    DimSegment s = visit(visits[0]);
    for (size_t k = 1; k < visits.size() && s.feasible(); ++k)
      s = concat(s, p.transit(dim, visits[k - 1], visits[k]), d.slackMax, visit(visits[k]));
    if (!routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0)) return false;
  }
  if (!pairsFeasible(visits)) return false;
  return p.differences.empty() || differencesFeasible(vehicle, visits);
}

}  // namespace routing
