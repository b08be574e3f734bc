#include "routing/ejectionSearch.h"

namespace routing {

EjectionSearch::EjectionSearch(const Problem& problem, const CostModel& costs, const std::vector<Entity>& entities,
                               const std::vector<int>& entityOf)
    : problem_(problem), costs_(costs), entities_(entities), entityOf_(entityOf), state_(entities.size(), 0) {}

int64_t EjectionSearch::search(const Route& route, int entity, const std::vector<int64_t>& weight, int maxEjected,
                               int64_t stepLimit, const std::function<bool(const std::vector<int>&)>& accept,
                               Ejection& best) {
  const Entity& en = entities_[static_cast<size_t>(entity)];
  route_ = &route;
  weight_ = &weight;
  accept_ = &accept;
  best_ = &best;
  maxEjected_ = maxEjected;
  steps_ = 0;
  stepLimit_ = stepLimit;
  nd_ = problem_.checkedDims.size();
  run_.resize((route.visits.size() + 3) * nd_);
  numItems_ = en.second >= 0 ? 2 : 1;
  for (int order = 0; order < (en.second >= 0 && !en.ordered ? 2 : 1); ++order) {
    items_[0] = order == 0 ? en.first : en.second;
    items_[1] = order == 0 ? en.second : en.first;
    for (size_t j = 0; j < nd_; ++j) run_[j] = route.pre[j];
    path_.assign(1, route.visits.front());
    ejected_.clear();
    pendingSkips_ = 0;
    step(Frame{1, route.visits.front(), 0, 0, 0, 0, false}, 0);
  }
  return steps_;
}

bool EjectionSearch::extend(size_t depth, int last, int index) {
  const Problem& p = problem_;
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    DimSegment& next = run_[(depth + 1) * nd_ + j];
    next = concatVisit(run_[depth * nd_ + j], p.transit(dim, last, index), d.slackMax, d.lo[static_cast<size_t>(index)],
                       d.hi[static_cast<size_t>(index)]);
    if (!next.feasible()) return false;
  }
  return true;
}

void EjectionSearch::candidate(const Frame& f, Wide cost, int suffixFrom) {
  const Route& r = *route_;
  const std::vector<int>& v = r.visits;
  const int from = v[static_cast<size_t>(suffixFrom)];
  const Wide total = cost + costs_.arc(f.last, from) + (r.fwd.back() - r.fwd[static_cast<size_t>(suffixFrom)]);
  const Wide delta = total - r.fwd.back();
  if (best_->found && (f.weight > best_->weight || (f.weight == best_->weight && delta >= best_->delta))) return;
  const Problem& p = problem_;
  const size_t depth = path_.size() - 1;
  const size_t vehicle = static_cast<size_t>(r.vehicle);
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (!joinFeasible(run_[depth * nd_ + j], p.transit(dim, f.last, from), d.slackMax,
                      r.suf[static_cast<size_t>(suffixFrom) * nd_ + j], d.span[vehicle], d.capacity[vehicle],
                      d.uniformCapacity, d.slackMax == 0))
      return;
  }
  trial_ = path_;
  trial_.insert(trial_.end(), v.begin() + suffixFrom, v.end());
  if (*accept_ && !(*accept_)(trial_)) return;
  best_->found = true;
  best_->weight = f.weight;
  best_->delta = delta;
  best_->visits = trial_;
  best_->ejected = ejected_;
}

void EjectionSearch::step(const Frame& f, size_t depth) {
  if (steps_ >= stepLimit_) return;
  ++steps_;
  const std::vector<int>& v = route_->visits;
  const int end = static_cast<int>(v.size()) - 1;
  // The entity's next index right after the last kept visit (after an ejection it would
  // repeat a placement already tried before the ejected visit).
  if (f.placed < numItems_ && !f.afterEjection) {
    const int z = items_[f.placed];
    if (extend(depth, f.last, z)) {
      path_.push_back(z);
      step(Frame{f.next, z, f.placed + 1, f.count, f.weight, f.cost + costs_.arc(f.last, z), false}, depth + 1);
      path_.pop_back();
    }
  }
  if (f.placed == numItems_ && pendingSkips_ == 0) {
    // The rest of the route as it stands.
    candidate(f, f.cost, f.next);
    if (f.count == maxEjected_ || (best_->found && f.weight + 1 > best_->weight)) return;
  }
  if (f.next == end) return;
  const int w = v[static_cast<size_t>(f.next)];
  const int ent = entityOf_[static_cast<size_t>(w)];
  char* state = ent >= 0 ? &state_[static_cast<size_t>(ent)] : nullptr;
  if (state && *state == 2) {  // the partner of an ejected index goes with it
    --pendingSkips_;
    step(Frame{f.next + 1, f.last, f.placed, f.count, f.weight, f.cost, true}, depth);
    ++pendingSkips_;
    return;
  }
  const bool paired = ent >= 0 && entities_[static_cast<size_t>(ent)].second >= 0;
  if (extend(depth, f.last, w)) {
    const bool decide = paired && *state == 0;
    if (decide) *state = 1;
    path_.push_back(w);
    step(Frame{f.next + 1, w, f.placed, f.count, f.weight, f.cost + costs_.arc(f.last, w), false}, depth + 1);
    path_.pop_back();
    if (decide) *state = 0;
  }
  if (state && *state == 0 && f.count < maxEjected_) {
    const int64_t weight = f.weight + (*weight_)[static_cast<size_t>(ent)];
    if (best_->found && weight > best_->weight) return;
    *state = 2;
    if (paired) ++pendingSkips_;
    ejected_.push_back(ent);
    step(Frame{f.next + 1, f.last, f.placed, f.count + 1, weight, f.cost, true}, depth);
    ejected_.pop_back();
    if (paired) --pendingSkips_;
    *state = 0;
  }
}

}  // namespace routing
