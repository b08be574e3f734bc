#include "routing/loadSearch.h"

#include <algorithm>
#include <limits>

namespace routing {
namespace {

// A move must gain at least this much: costs are sums of whole arcs, so this only keeps
// rounding from cycling.
constexpr double kGain = 1e-6;

}  // namespace

double routesDistance(const LoadModel& model, const LoadRoutes& routes) {
  double total = 0;
  for (const std::vector<int>& route : routes) {
    int last = 0;
    for (int c : route) {
      total += model.d(last, c);
      last = c;
    }
    if (!route.empty()) total += model.d(last, 0);
  }
  return total;
}

int64_t routesExcess(const LoadModel& model, const LoadRoutes& routes) {
  int64_t excess = 0;
  for (const std::vector<int>& route : routes) {
    int64_t load = 0;
    for (int c : route) load += model.demand[static_cast<size_t>(c)];
    excess += std::max<int64_t>(0, load - model.capacity);
  }
  return excess;
}

LoadSearch::LoadSearch(const LoadModel& model, Rng& rng, Budget& budget)
    : model_(model), rng_(rng), budget_(budget), n_(model.customers), routes_(model.routes) {
  const size_t nodes = static_cast<size_t>(n_ + 1 + 2 * routes_);
  next_.assign(nodes, 0);
  prev_.assign(nodes, 0);
  route_.assign(nodes, -1);
  pos_.assign(nodes, 0);
  cumLoad_.assign(nodes, 0);
  along_.assign(nodes, 0);
  against_.assign(nodes, 0);
  tested_.assign(static_cast<size_t>(n_ + 1), -1);
  load_.assign(static_cast<size_t>(routes_), 0);
  size_.assign(static_cast<size_t>(routes_), 0);
  modified_.assign(static_cast<size_t>(routes_), 0);
  for (int c = 1; c <= n_; ++c) order_.push_back(c);
  swapTested_.assign(static_cast<size_t>(routes_), -1);
  mark_.assign(static_cast<size_t>(routes_), -1);
}

void LoadSearch::setRoute(int r, const std::vector<int>& customers) {
  int last = startOf(r);
  for (int c : customers) {
    next_[static_cast<size_t>(last)] = c;
    prev_[static_cast<size_t>(c)] = last;
    last = c;
  }
  next_[static_cast<size_t>(last)] = endOf(r);
  prev_[static_cast<size_t>(endOf(r))] = last;
  next_[static_cast<size_t>(endOf(r))] = startOf(r);
  prev_[static_cast<size_t>(startOf(r))] = endOf(r);
  update(r);
}

void LoadSearch::update(int r) {
  int64_t load = 0;
  int position = 0;
  double along = 0, against = 0;
  for (int node = startOf(r), last = -1;; last = node, node = next_[static_cast<size_t>(node)]) {
    const size_t i = static_cast<size_t>(node);
    load += demand(node);
    if (last >= 0) {
      along += cost(last, node);
      against += cost(node, last);
    }
    route_[i] = r;
    pos_[i] = position++;
    cumLoad_[i] = load;
    along_[i] = along;
    against_[i] = against;
    if (node == endOf(r)) break;
  }
  const size_t ri = static_cast<size_t>(r);
  load_[ri] = load;
  size_[ri] = position - 2;
  modified_[ri] = moves_;
  if (size_[ri] == 0)
    empty_.insert(r);
  else
    empty_.erase(r);
}

std::vector<int> LoadSearch::sequence(int r) const {
  std::vector<int> customers;
  for (int node = next_[static_cast<size_t>(startOf(r))]; node != endOf(r); node = next_[static_cast<size_t>(node)])
    customers.push_back(node);
  return customers;
}

void LoadSearch::insertAfter(int u, int after) {
  const size_t iu = static_cast<size_t>(u);
  next_[static_cast<size_t>(prev_[iu])] = next_[iu];
  prev_[static_cast<size_t>(next_[iu])] = prev_[iu];
  const int following = next_[static_cast<size_t>(after)];
  next_[iu] = following;
  prev_[iu] = after;
  prev_[static_cast<size_t>(following)] = u;
  next_[static_cast<size_t>(after)] = u;
  route_[iu] = route_[static_cast<size_t>(after)];
}

void LoadSearch::swapNodes(int u, int v) {
  const size_t iu = static_cast<size_t>(u), iv = static_cast<size_t>(v);
  const int uPrev = prev_[iu], uNext = next_[iu], vPrev = prev_[iv], vNext = next_[iv];
  next_[static_cast<size_t>(uPrev)] = v;
  prev_[static_cast<size_t>(uNext)] = v;
  next_[static_cast<size_t>(vPrev)] = u;
  prev_[static_cast<size_t>(vNext)] = u;
  prev_[iu] = vPrev;
  next_[iu] = vNext;
  prev_[iv] = uPrev;
  next_[iv] = uNext;
  std::swap(route_[iu], route_[iv]);
}

void LoadSearch::applied(int r1, int r2) {
  ++moves_;
  improved_ = true;
  update(r1);
  if (r2 != r1) update(r2);
}

void LoadSearch::setU(int u) {
  u_ = u;
  x_ = next_[static_cast<size_t>(u)];
  uPrev_ = prev_[static_cast<size_t>(u)];
  xNext_ = next_[static_cast<size_t>(x_)];
  ru_ = route_[static_cast<size_t>(u)];
  du_ = demand(u);
  dx_ = demand(x_);
}

void LoadSearch::setV(int v) {
  v_ = v;
  y_ = next_[static_cast<size_t>(v)];
  vPrev_ = prev_[static_cast<size_t>(v)];
  yNext_ = next_[static_cast<size_t>(y_)];
  rv_ = route_[static_cast<size_t>(v)];
  dv_ = demand(v);
  dy_ = demand(y_);
}

bool LoadSearch::relocate() {
  if (u_ == y_) return false;
  const double outU = cost(uPrev_, x_) - cost(uPrev_, u_) - cost(u_, x_);
  const double inV = cost(v_, u_) + cost(u_, y_) - cost(v_, y_);
  double delta = outU + inV;
  if (ru_ != rv_) {
    if (interPrune(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] - du_) - price(load_[a]) + price(load_[b] + du_) - price(load_[b]);
  }
  if (delta > -kGain) return false;
  insertAfter(u_, v_);
  applied(ru_, rv_);
  return true;
}

bool LoadSearch::relocatePair() {
  if (u_ == y_ || v_ == x_ || isDepot(x_)) return false;
  const double outU = cost(uPrev_, xNext_) - cost(uPrev_, u_) - cost(x_, xNext_);
  const double inV = cost(v_, u_) + cost(x_, y_) - cost(v_, y_);
  double delta = outU + inV;
  if (ru_ != rv_) {
    if (interPrune(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_) - price(load_[b]);
  }
  if (delta > -kGain) return false;
  const int x = x_;
  insertAfter(u_, v_);
  insertAfter(x, u_);
  applied(ru_, rv_);
  return true;
}

bool LoadSearch::relocateReversed() {
  if (u_ == y_ || v_ == x_ || isDepot(x_)) return false;
  const double outU = cost(uPrev_, xNext_) - cost(uPrev_, u_) - cost(u_, x_) - cost(x_, xNext_);
  const double inV = cost(v_, x_) + cost(x_, u_) + cost(u_, y_) - cost(v_, y_);
  double delta = outU + inV;
  if (ru_ != rv_) {
    if (interPrune(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_) - price(load_[b]);
  }
  if (delta > -kGain) return false;
  const int x = x_;
  insertAfter(x, v_);
  insertAfter(u_, x);
  applied(ru_, rv_);
  return true;
}

bool LoadSearch::swapOne() {
  if (u_ == vPrev_ || u_ == y_) return false;
  const double atU = cost(uPrev_, v_) + cost(v_, x_) - cost(uPrev_, u_) - cost(u_, x_);
  const double atV = cost(vPrev_, u_) + cost(u_, y_) - cost(vPrev_, v_) - cost(v_, y_);
  double delta = atU + atV;
  if (ru_ != rv_) {
    if (interPrune(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] + dv_ - du_) - price(load_[a]) + price(load_[b] + du_ - dv_) - price(load_[b]);
  }
  if (delta > -kGain) return false;
  swapNodes(u_, v_);
  applied(ru_, rv_);
  return true;
}

bool LoadSearch::swapPairOne() {
  if (u_ == vPrev_ || x_ == vPrev_ || u_ == y_ || isDepot(x_)) return false;
  const double atU = cost(uPrev_, v_) + cost(v_, xNext_) - cost(uPrev_, u_) - cost(x_, xNext_);
  const double atV = cost(vPrev_, u_) + cost(x_, y_) - cost(vPrev_, v_) - cost(v_, y_);
  double delta = atU + atV;
  if (ru_ != rv_) {
    if (interPrune(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] + dv_ - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_ - dv_) - price(load_[b]);
  }
  if (delta > -kGain) return false;
  const int x = x_;
  swapNodes(u_, v_);
  insertAfter(x, u_);
  applied(ru_, rv_);
  return true;
}

bool LoadSearch::swapPairs() {
  if (isDepot(x_) || isDepot(y_) || y_ == uPrev_ || u_ == y_ || x_ == v_ || v_ == xNext_) return false;
  const double atU = cost(uPrev_, v_) + cost(y_, xNext_) - cost(uPrev_, u_) - cost(x_, xNext_);
  const double atV = cost(vPrev_, u_) + cost(x_, yNext_) - cost(vPrev_, v_) - cost(y_, yNext_);
  double delta = atU + atV;
  if (ru_ != rv_) {
    if (interPrune(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] + dv_ + dy_ - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_ - dv_ - dy_) -
             price(load_[b]);
  }
  if (delta > -kGain) return false;
  const int x = x_, y = y_;
  swapNodes(u_, v_);
  swapNodes(x, y);
  applied(ru_, rv_);
  return true;
}

bool LoadSearch::twoOpt() {
  if (pos_[static_cast<size_t>(u_)] >= pos_[static_cast<size_t>(v_)] || x_ == v_) return false;
  // x .. v travelled backwards instead of forwards (nothing changes on symmetric costs).
  const double reversal = (against_[static_cast<size_t>(v_)] - against_[static_cast<size_t>(x_)]) -
                          (along_[static_cast<size_t>(v_)] - along_[static_cast<size_t>(x_)]);
  const double delta = cost(u_, v_) + cost(x_, y_) - cost(u_, x_) - cost(v_, y_) + reversal;
  if (delta > -kGain) return false;
  std::vector<int> customers = sequence(ru_);
  std::reverse(customers.begin() + pos_[static_cast<size_t>(x_)] - 1,
               customers.begin() + pos_[static_cast<size_t>(v_)]);
  setRoute(ru_, customers);
  applied(ru_, ru_);
  return true;
}

bool LoadSearch::twoOptStarReversed() {
  const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
  const int64_t headU = cumLoad_[static_cast<size_t>(u_)], headV = cumLoad_[static_cast<size_t>(v_)];
  // v's route up to v and u's route from x on are travelled backwards.
  const size_t iv = static_cast<size_t>(v_), ix = static_cast<size_t>(x_), endU = static_cast<size_t>(endOf(ru_));
  const double reversal = (against_[iv] - along_[iv]) + (against_[endU] - against_[ix]) - (along_[endU] - along_[ix]);
  double delta = cost(u_, v_) + cost(x_, y_) - cost(u_, x_) - cost(v_, y_) + reversal;
  if (interPrune(delta)) return false;
  delta += price(headU + headV) + price(load_[a] + load_[b] - headU - headV) - price(load_[a]) - price(load_[b]);
  if (delta > -kGain) return false;
  const std::vector<int> su = sequence(ru_), sv = sequence(rv_);
  const size_t cutU = static_cast<size_t>(pos_[static_cast<size_t>(u_)]);  // customers up to u
  const size_t cutV = static_cast<size_t>(pos_[static_cast<size_t>(v_)]);
  std::vector<int> newU(su.begin(), su.begin() + static_cast<std::ptrdiff_t>(cutU));
  newU.insert(newU.end(), sv.rend() - static_cast<std::ptrdiff_t>(cutV), sv.rend());
  std::vector<int> newV(su.rbegin(), su.rend() - static_cast<std::ptrdiff_t>(cutU));
  newV.insert(newV.end(), sv.begin() + static_cast<std::ptrdiff_t>(cutV), sv.end());
  setRoute(ru_, newU);
  setRoute(rv_, newV);
  applied(ru_, rv_);
  return true;
}

bool LoadSearch::twoOptStar() {
  const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
  const int64_t headU = cumLoad_[static_cast<size_t>(u_)], headV = cumLoad_[static_cast<size_t>(v_)];
  double delta = cost(u_, y_) + cost(v_, x_) - cost(u_, x_) - cost(v_, y_);
  if (interPrune(delta)) return false;
  delta += price(headU + load_[b] - headV) + price(headV + load_[a] - headU) - price(load_[a]) - price(load_[b]);
  if (delta > -kGain) return false;
  const std::vector<int> su = sequence(ru_), sv = sequence(rv_);
  const std::ptrdiff_t cutU = pos_[static_cast<size_t>(u_)], cutV = pos_[static_cast<size_t>(v_)];
  std::vector<int> newU(su.begin(), su.begin() + cutU);
  newU.insert(newU.end(), sv.begin() + cutV, sv.end());
  std::vector<int> newV(sv.begin(), sv.begin() + cutV);
  newV.insert(newV.end(), su.begin() + cutU, su.end());
  setRoute(ru_, newU);
  setRoute(rv_, newV);
  applied(ru_, rv_);
  return true;
}

void LoadSearch::cheapestInsertions(int u, int r, Insertions& out) const {
  for (int k = 0; k < 3; ++k) {
    out.cost[k] = std::numeric_limits<double>::infinity();
    out.after[k] = -1;
  }
  for (int p = startOf(r); p != endOf(r); p = next_[static_cast<size_t>(p)]) {
    const int q = next_[static_cast<size_t>(p)];
    double c = cost(p, u) + cost(u, q) - cost(p, q);
    int at = p;
    for (int k = 0; k < 3; ++k)
      if (c < out.cost[k]) {
        std::swap(c, out.cost[k]);
        std::swap(at, out.after[k]);
      }
  }
}

double LoadSearch::insertionWithout(const Insertions& options, int u, int removed, int& after) const {
  // In the place of the removed customer, or at a listed position that does not touch it.
  const int p = prev_[static_cast<size_t>(removed)], q = next_[static_cast<size_t>(removed)];
  double best = cost(p, u) + cost(u, q) - cost(p, q);
  after = p;
  for (int k = 0; k < 3; ++k) {
    const int at = options.after[k];
    if (at < 0 || at == removed || next_[static_cast<size_t>(at)] == removed) continue;
    if (options.cost[k] < best) {
      best = options.cost[k];
      after = at;
    }
  }
  return best;
}

bool LoadSearch::swapStar(int a, int b) {
  seqA_.clear();
  seqB_.clear();
  for (int u = next_[static_cast<size_t>(startOf(a))]; u != endOf(a); u = next_[static_cast<size_t>(u)])
    seqA_.push_back(u);
  for (int v = next_[static_cast<size_t>(startOf(b))]; v != endOf(b); v = next_[static_cast<size_t>(v)])
    seqB_.push_back(v);
  intoB_.resize(seqA_.size());
  intoA_.resize(seqB_.size());
  for (size_t i = 0; i < seqA_.size(); ++i) cheapestInsertions(seqA_[i], b, intoB_[i]);
  for (size_t j = 0; j < seqB_.size(); ++j) cheapestInsertions(seqB_[j], a, intoA_[j]);
  budget_.spend(static_cast<int64_t>(seqA_.size() * seqB_.size()));
  auto removal = [&](int u) {
    const int p = prev_[static_cast<size_t>(u)], q = next_[static_cast<size_t>(u)];
    return cost(p, q) - cost(p, u) - cost(u, q);
  };
  const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
  const double priceA = price(load_[ia]), priceB = price(load_[ib]);
  double best = -kGain;
  int bestU = -1, bestV = -1, afterU = -1, afterV = -1;
  for (size_t i = 0; i < seqA_.size(); ++i) {
    const int u = seqA_[i];
    const double outU = removal(u);
    const int64_t du = demand(u);
    // u alone into b.
    const double moveU = outU + intoB_[i].cost[0] + price(load_[ia] - du) - priceA + price(load_[ib] + du) - priceB;
    if (moveU < best) {
      best = moveU;
      bestU = u;
      bestV = -1;
      afterU = intoB_[i].after[0];
    }
    for (size_t j = 0; j < seqB_.size(); ++j) {
      const int v = seqB_[j];
      const int64_t dv = demand(v);
      const double outV = removal(v);
      const double loads = price(load_[ia] - du + dv) - priceA + price(load_[ib] + du - dv) - priceB;
      if (loads + outU + outV >= best) continue;  // insertions cost at least nothing
      int atU = -1, atV = -1;
      const double delta =
          loads + outU + outV + insertionWithout(intoB_[i], u, v, atU) + insertionWithout(intoA_[j], v, u, atV);
      if (delta < best) {
        best = delta;
        bestU = u;
        bestV = v;
        afterU = atU;
        afterV = atV;
      }
    }
  }
  for (size_t j = 0; j < seqB_.size(); ++j) {
    const int v = seqB_[j];
    const int64_t dv = demand(v);
    const double moveV =
        removal(v) + intoA_[j].cost[0] + price(load_[ib] - dv) - priceB + price(load_[ia] + dv) - priceA;
    if (moveV < best) {
      best = moveV;
      bestU = -1;
      bestV = v;
      afterV = intoA_[j].after[0];
    }
  }
  if (bestU < 0 && bestV < 0) return false;
  if (bestU >= 0) insertAfter(bestU, afterU);
  if (bestV >= 0) insertAfter(bestV, afterV);
  applied(a, b);
  return true;
}

void LoadSearch::swapStarPass(int loop) {
  for (int a = 0; a < routes_; ++a) {
    if (size_[static_cast<size_t>(a)] == 0 || budget_.exhausted()) continue;
    const int lastTested = swapTested_[static_cast<size_t>(a)];
    swapTested_[static_cast<size_t>(a)] = moves_;
    // The routes after a that hold a neighbour of one of a's customers.
    std::vector<int> others;
    for (int u = next_[static_cast<size_t>(startOf(a))]; u != endOf(a); u = next_[static_cast<size_t>(u)])
      for (int v : model_.near[static_cast<size_t>(u)]) {
        const int b = route_[static_cast<size_t>(v)];
        if (b <= a || mark_[static_cast<size_t>(b)] == a) continue;
        mark_[static_cast<size_t>(b)] = a;
        others.push_back(b);
      }
    std::sort(others.begin(), others.end());
    for (int b : others) {
      mark_[static_cast<size_t>(b)] = -1;
      if (size_[static_cast<size_t>(a)] == 0 || size_[static_cast<size_t>(b)] == 0) continue;
      if (loop > 0 && std::max(modified_[static_cast<size_t>(a)], modified_[static_cast<size_t>(b)]) <= lastTested)
        continue;
      swapStar(a, b);
    }
  }
}

void LoadSearch::run(LoadRoutes& routes, double penalty) {
  penalty_ = penalty;
  empty_.clear();
  for (int r = 0; r < routes_; ++r)
    setRoute(r, r < static_cast<int>(routes.size()) ? routes[static_cast<size_t>(r)] : std::vector<int>{});
  std::fill(tested_.begin(), tested_.end(), -1);
  std::fill(swapTested_.begin(), swapTested_.end(), -1);
  for (size_t k = order_.size(); k > 1; --k)
    std::swap(order_[k - 1], order_[static_cast<size_t>(rng_.below(static_cast<int>(k)))]);
  improved_ = true;
  // At least two rounds: the moves into an empty route start in the second.
  for (int loop = 0; improved_ || loop < 2; ++loop) {
    improved_ = false;
    for (int u : order_) {
      if (budget_.exhausted()) break;
      const int lastTested = tested_[static_cast<size_t>(u)];
      tested_[static_cast<size_t>(u)] = moves_;
      for (int v : model_.near[static_cast<size_t>(u)]) {
        budget_.spend();
        const size_t iu = static_cast<size_t>(route_[static_cast<size_t>(u)]);
        const size_t iv = static_cast<size_t>(route_[static_cast<size_t>(v)]);
        if (loop > 0 && std::max(modified_[iu], modified_[iv]) <= lastTested) continue;
        setU(u);
        setV(v);
        if (relocate() || relocatePair() || relocateReversed()) continue;
        if (u <= v && swapOne()) continue;
        if (swapPairOne()) continue;
        if (u <= v && swapPairs()) continue;
        if (ru_ == rv_ ? twoOpt() : (twoOptStarReversed() || twoOptStar())) continue;
        // u straight after the depot of v's route.
        if (isDepot(vPrev_)) {
          setV(vPrev_);
          if (relocate() || relocatePair() || relocateReversed()) continue;
          if (ru_ != rv_ && (twoOptStarReversed() || twoOptStar())) continue;
        }
      }
      if (loop > 0 && !empty_.empty()) {
        setU(u);
        setV(startOf(*empty_.begin()));
        if (relocate() || relocatePair() || relocateReversed() || twoOptStar()) continue;
      }
    }
    if (!budget_.exhausted()) swapStarPass(loop);
    if (budget_.exhausted()) break;
  }
  routes.clear();
  for (int r = 0; r < routes_; ++r)
    if (size_[static_cast<size_t>(r)] > 0) routes.push_back(sequence(r));
}

}  // namespace routing
