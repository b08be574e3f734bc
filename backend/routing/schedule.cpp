#include "routing/schedule.h"

#include <algorithm>

namespace routing {

RouteSchedule::RouteSchedule(const Problem& problem, int dim, int vehicle, const std::vector<int>& visits,
                             std::vector<int>& positions) {
  const DimensionData& d = problem.dims[static_cast<size_t>(dim)];
  const size_t m = visits.size();
  const int64_t capacity = d.capacity[static_cast<size_t>(vehicle)];
  lo_.resize(m);
  hi_.resize(m);
  transit_.resize(m > 0 ? m - 1 : 0);
  for (size_t k = 0; k < m; ++k) {
    const size_t index = static_cast<size_t>(visits[k]);
    lo_[k] = d.lo[index];
    hi_[k] = std::min(d.hi[index], capacity);
    if (k + 1 < m) transit_[k] = problem.transit(dim, visits[k], visits[k + 1]);
  }
  slack_ = d.slackMax;
  span_ = d.span[static_cast<size_t>(vehicle)];
  bool any = false;
  for (size_t k = 0; k < m && !any; ++k) any = problem.hasDifference[static_cast<size_t>(visits[k])] != 0;
  if (!any) return;
  for (size_t k = 0; k < m; ++k) positions[static_cast<size_t>(visits[k])] = static_cast<int>(k);
  for (size_t k = 0; k < m; ++k) {
    for (int id : problem.differencesOf[static_cast<size_t>(visits[k])]) {
      const auto& c = problem.differences[static_cast<size_t>(id)];
      if (c.dim != dim || c.a != visits[k]) continue;  // each difference once, from its first index
      const int b = positions[static_cast<size_t>(c.b)];
      if (b >= 0) differences_.push_back({static_cast<int>(k), b, c.limit});
    }
  }
  for (size_t k = 0; k < m; ++k) positions[static_cast<size_t>(visits[k])] = -1;
}

void RouteSchedule::fix(int position, int64_t value) {
  lo_[static_cast<size_t>(position)] = value;
  hi_[static_cast<size_t>(position)] = value;
}

bool RouteSchedule::least(std::vector<int64_t>& t) const {
  const size_t m = lo_.size();
  t = lo_;
  if (m == 0) return true;
  auto raise = [&](size_t k, int64_t value, bool& changed) {
    if (value > t[k]) {
      t[k] = value;
      changed = true;
    }
  };
  for (size_t round = 0; round <= m + 1; ++round) {
    bool changed = false;
    for (size_t k = 0; k + 1 < m; ++k) raise(k + 1, capAdd(t[k], transit_[k]), changed);
    for (size_t k = m - 1; k-- > 0;) raise(k, capSub(t[k + 1], capAdd(transit_[k], slack_)), changed);
    if (span_ != kInt64Max) raise(0, capSub(t[m - 1], span_), changed);
    for (const Difference& c : differences_)
      raise(static_cast<size_t>(c.b), capSub(t[static_cast<size_t>(c.a)], c.limit), changed);
    for (size_t k = 0; k < m; ++k)
      if (t[k] > hi_[k]) return false;
    if (!changed) return true;
  }
  return false;  // still rising: the constraints contradict each other
}

bool RouteSchedule::greatest(std::vector<int64_t>& t) const {
  const size_t m = hi_.size();
  t = hi_;
  if (m == 0) return true;
  auto lower = [&](size_t k, int64_t value, bool& changed) {
    if (value < t[k]) {
      t[k] = value;
      changed = true;
    }
  };
  for (size_t round = 0; round <= m + 1; ++round) {
    bool changed = false;
    for (size_t k = 0; k + 1 < m; ++k) lower(k + 1, capAdd(t[k], capAdd(transit_[k], slack_)), changed);
    for (size_t k = m - 1; k-- > 0;) lower(k, capSub(t[k + 1], transit_[k]), changed);
    if (span_ != kInt64Max) lower(m - 1, capAdd(t[0], span_), changed);
    for (const Difference& c : differences_)
      lower(static_cast<size_t>(c.a), capAdd(t[static_cast<size_t>(c.b)], c.limit), changed);
    for (size_t k = 0; k < m; ++k)
      if (t[k] < lo_[k]) return false;
    if (!changed) return true;
  }
  return false;
}

}  // namespace routing
