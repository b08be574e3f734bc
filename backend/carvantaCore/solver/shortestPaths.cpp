/*
 * The constructor does all the searching: it numbers the node ids, builds adjacency lists and runs
 * Dijkstra once for each distinct source that lies on an arc. The queries only read the stored
 * distances and predecessors. Node numbers follow the sorted ids, so comparing two numbers
 * compares the ids as text, and the tie-breaking of the queue rests on this.
 */
#include "carvantaCore/solver/shortestPaths.h"

#include <algorithm>
#include <limits>
#include <map>
#include <queue>
#include <utility>

namespace carvantaCore {

namespace {

constexpr double kUnreached = std::numeric_limits<double>::infinity();

struct Edge {
  std::int32_t head;
  double value;
};

}  // namespace

ShortestPaths::ShortestPaths(const std::vector<Arc>& arcs, const std::vector<std::string>& sources) {
  for (const Arc& a : arcs) {
    index_.emplace(a.tail, 0);
    index_.emplace(a.head, 0);
  }
  ids_.reserve(index_.size());
  for (const auto& [id, _] : index_) ids_.push_back(id);
  std::sort(ids_.begin(), ids_.end());  // byte order of UTF-8 is code point order
  // Replaces the placeholder 0 by the rank in text order: of "N10" and "N9" the first gets 0, the
  // second 1.
  for (std::size_t k = 0; k < ids_.size(); ++k) index_[ids_[k]] = static_cast<std::int32_t>(k);

  const std::size_t n = ids_.size();
  // Adjacency lists in the order of the arcs' first appearance; a repeated pair
  // updates the value in place.
  std::vector<std::vector<Edge>> out(n);
  // Maps (tail, head) to the position in the tail's list. After A-B 5 and A-C 1, a second A-B 1
  // finds position 0 and turns 5 into 1, so B still comes before C.
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> slot;
  for (const Arc& a : arcs) {
    std::int32_t t = index_[a.tail], h = index_[a.head];
    auto [it, fresh] = slot.emplace(std::make_pair(t, h), out[static_cast<std::size_t>(t)].size());
    if (fresh)
      out[static_cast<std::size_t>(t)].push_back({h, a.value});
    else
      out[static_cast<std::size_t>(t)][it->second].value = a.value;
  }

  using Entry = std::pair<double, std::int32_t>;  // (distance, node index): text order breaks ties
  for (const std::string& source : sources) {
    auto known = index_.find(source);
    if (known == index_.end() || runs_.count(source)) continue;
    Run run{std::vector<double>(n, kUnreached), std::vector<std::int32_t>(n, -1)};
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    run.dist[static_cast<std::size_t>(known->second)] = 0;
    queue.emplace(0.0, known->second);
    while (!queue.empty()) {
      auto [du, u] = queue.top();
      queue.pop();
      // An improved node is queued again rather than moved, so its older, larger entry surfaces
      // later.
      if (du > run.dist[static_cast<std::size_t>(u)]) continue;  // out of date
      for (const Edge& e : out[static_cast<std::size_t>(u)]) {
        double dv = du + e.value;
        auto v = static_cast<std::size_t>(e.head);
        // Strictly smaller: an equally long way found later leaves the predecessor alone.
        if (dv < run.dist[v]) {
          run.dist[v] = dv;
          run.pred[v] = u;
          queue.emplace(dv, e.head);
        }
      }
    }
    runs_.emplace(source, std::move(run));
  }
}

std::optional<std::int32_t> ShortestPaths::indexOf(const std::string& id) const {
  auto it = index_.find(id);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

const ShortestPaths::Run* ShortestPaths::runOf(const std::string& source) const {
  auto it = runs_.find(source);
  return it == runs_.end() ? nullptr : &it->second;
}

std::optional<double> ShortestPaths::distance(const std::string& a, const std::string& b) const {
  // Comes before the lookups, so it also holds for ids without a run or an index.
  if (a == b) return 0.0;
  const Run* run = runOf(a);
  auto target = indexOf(b);
  if (!run || !target) return std::nullopt;
  double d = run->dist[static_cast<std::size_t>(*target)];
  if (d == kUnreached) return std::nullopt;
  return d;
}

std::vector<std::string> ShortestPaths::path(const std::string& a, const std::string& b) const {
  if (a == b) return {a};
  // Guarantees that a run exists and that the predecessors lead from b back to a without meeting
  // -1.
  if (!distance(a, b)) return {};
  const Run* run = runOf(a);
  std::vector<std::string> way{b};
  for (std::int32_t at = *indexOf(b); ids_[static_cast<std::size_t>(at)] != a;) {
    at = run->pred[static_cast<std::size_t>(at)];
    way.push_back(ids_[static_cast<std::size_t>(at)]);
  }
  std::reverse(way.begin(), way.end());
  return way;
}

}  // namespace carvantaCore
