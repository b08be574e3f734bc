#include "routing/routeChecker.h"

#include <algorithm>

#include "routing/schedule.h"

namespace routing {

RouteChecker::RouteChecker(const Problem& problem)
    : problem_(problem), positions_(static_cast<size_t>(problem.numIndices), -1) {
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
