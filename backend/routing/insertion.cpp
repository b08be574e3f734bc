#include "routing/insertion.h"

#include <algorithm>

namespace routing {

std::vector<Entity> makeEntities(const Problem& p) {
  std::vector<Entity> entities;
  for (int c : p.customers) {
    const int partner = p.partner[static_cast<size_t>(c)];
    if (partner < 0) {
      entities.push_back({c, -1, false});
    } else if (p.ordered[static_cast<size_t>(c)]) {
      if (p.pairFirst[static_cast<size_t>(c)]) entities.push_back({c, partner, true});
    } else if (c < partner) {
      entities.push_back({c, partner, false});
    }
  }
  return entities;
}


Insertion Inserter::best(const Entity& entity, int r) {
  Solution& solution = engine_.solution();
  const int m = static_cast<int>(solution.route(r).visits.size());
  candidates_.clear();
  NewRoute next;
  if (entity.second < 0) {
    for (int i = 0; i <= m - 2; ++i) {
      next = NewRoute{};
      next.route = r;
      next.part(r, 0, i);
      next.single(entity.first);
      next.part(r, i + 1, m - 1);
      engine_.budget().spend();
      candidates_.emplace_back(engine_.delta(&next, 1), next);
    }
  } else {
    for (int order = 0; order < (entity.ordered ? 1 : 2); ++order) {
      const int a = order == 0 ? entity.first : entity.second;
      const int b = order == 0 ? entity.second : entity.first;
      for (int i = 0; i <= m - 2; ++i)
        for (int k = i; k <= m - 2; ++k) {
          next = NewRoute{};
          next.route = r;
          next.part(r, 0, i);
          next.single(a);
          next.part(r, i + 1, k);
          next.single(b);
          next.part(r, k + 1, m - 1);
          engine_.budget().spend();
          candidates_.emplace_back(engine_.delta(&next, 1), next);
        }
    }
  }
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  Insertion result;
  for (const auto& candidate : candidates_) {
    if (engine_.feasible(&candidate.second, 1)) {
      result.found = true;
      result.delta = candidate.first;
      result.route = candidate.second;
      break;
    }
  }
  return result;
}

}  // namespace routing
