// The Euler tour of the Chinese-postman model.
//
// The order of the tour is that of one plain procedure over the list of
// remaining arcs: a walk stands on a node with a scan position into the list,
// takes the next arc at or after that position that leaves its node, removes
// the first arc of the list that equals it, and goes on from the arc's head;
// a removal moves the later arcs one place forward, so an arc that moves into
// a position a walk has already passed is left for a later sub-tour. While
// arcs remain, the first remaining arc that touches the tour names the node at
// whose first occurrence the next sub-tour is spliced in (its tail when that is
// on the tour, else its head). That order is what the user sees as the route,
// so it is kept exactly.
//
// Done literally, every step scans and shifts the list and every splice scans
// the tour: quadratic in the traversals. Here the list is a set of positions in
// the original order, with a Fenwick tree for "the arc at scan position k" and
// "the scan position of this arc", per tail node the positions in order with
// next-alive links for "the next arc at or after a position that leaves u",
// per arc value its positions in order for "the first arc equal to this one",
// a heap of the positions that touch the tour for the splice node, and the tour
// as a treap in tour order, which answers which of two entries comes first.
// Every step costs O(log n), the whole tour O(n log n).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <optional>
#include <random>
#include <vector>

#include "pyCarvanta/cpp.h"

namespace pyCarvanta {

namespace {

// Positions of the arcs in the given list, in their order, with "the k-th
// remaining one" and "how many remain before this one".
template <typename Index>
class PositionCounts {
 public:
  explicit PositionCounts(std::size_t n) : tree_(n + 1, 0), count_(static_cast<Index>(n)) {
    for (std::size_t i = 1; i <= n; ++i) {
      tree_[i] += 1;
      const std::size_t up = i + (i & (~i + 1));
      if (up <= n) tree_[up] += tree_[i];
    }
    for (top_ = 1; top_ * 2 <= n; top_ *= 2) {
    }
  }
  Index remaining() const { return count_; }
  void remove(Index position) {
    for (std::size_t i = static_cast<std::size_t>(position) + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
    --count_;
  }
  // The number of remaining positions before `position`.
  Index before(Index position) const {
    Index sum = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  // The position of the remaining arc with k remaining ones before it (k < remaining()).
  Index at(Index k) const {
    std::size_t position = 0;
    for (std::size_t step = top_; step > 0; step /= 2) {
      if (position + step < tree_.size() && tree_[position + step] <= k) {
        position += step;
        k -= tree_[position];
      }
    }
    return static_cast<Index>(position);
  }

 private:
  std::vector<Index> tree_;
  Index count_;
  std::size_t top_ = 0;
};

// The tour in tour order: a treap by position with parent links, so that an
// entry goes in right after another and two entries compare by their place.
template <typename Index>
class TourList {
 public:
  explicit TourList(std::size_t capacity) {
    for (auto* field : {&left_, &right_, &parent_, &size_, &node_}) field->reserve(capacity + 1);
    priority_.reserve(capacity + 1);
    newEntry(0);  // entry 0 stands for "no entry"
    size_[0] = 0;
  }
  bool empty() const { return root_ == 0; }
  // A new entry for `node`, right after `after` (0: as the first entry of an empty list).
  Index insertAfter(Index after, Index node) {
    const Index y = newEntry(node);
    if (after == 0) {
      root_ = y;
      return y;
    }
    if (right_[after] == 0) {
      right_[after] = y;
      parent_[y] = after;
    } else {
      Index z = right_[after];
      while (left_[z] != 0) z = left_[z];
      left_[z] = y;
      parent_[y] = z;
    }
    for (Index p = parent_[y]; p != 0; p = parent_[p]) ++size_[p];
    while (parent_[y] != 0 && priority_[y] > priority_[parent_[y]]) rotateUp(y);
    return y;
  }
  // The number of entries before `entry`.
  Index place(Index entry) const {
    Index before = size_[left_[entry]];
    for (Index x = entry; parent_[x] != 0; x = parent_[x])
      if (right_[parent_[x]] == x) before += size_[left_[parent_[x]]] + 1;
    return before;
  }
  // The nodes of the entries in tour order.
  std::vector<Index> nodes() const {
    std::vector<Index> out, path;
    out.reserve(size_[root_]);
    for (Index x = root_; x != 0 || !path.empty();) {
      if (x != 0) {
        path.push_back(x);
        x = left_[x];
      } else {
        x = path.back();
        path.pop_back();
        out.push_back(node_[x]);
        x = right_[x];
      }
    }
    return out;
  }

 private:
  Index newEntry(Index node) {
    left_.push_back(0);
    right_.push_back(0);
    parent_.push_back(0);
    size_.push_back(1);
    node_.push_back(node);
    priority_.push_back(static_cast<std::uint32_t>(random_()));
    return static_cast<Index>(node_.size() - 1);
  }
  void rotateUp(Index y) {
    const Index p = parent_[y], g = parent_[p];
    if (left_[p] == y) {
      left_[p] = right_[y];
      if (right_[y] != 0) parent_[right_[y]] = p;
      right_[y] = p;
    } else {
      right_[p] = left_[y];
      if (left_[y] != 0) parent_[left_[y]] = p;
      left_[y] = p;
    }
    parent_[p] = y;
    parent_[y] = g;
    if (g == 0) {
      root_ = y;
    } else if (left_[g] == p) {
      left_[g] = y;
    } else {
      right_[g] = y;
    }
    size_[p] = size_[left_[p]] + size_[right_[p]] + 1;
    size_[y] = size_[left_[y]] + size_[right_[y]] + 1;
  }

  std::vector<Index> left_, right_, parent_, size_, node_;
  std::vector<std::uint32_t> priority_;
  std::minstd_rand random_{20270102};  // the shape of the treap only, never the order
  Index root_ = 0;
};

template <typename Index>
class TourBuilder {
 public:
  static constexpr Index kNone = std::numeric_limits<Index>::max();

  explicit TourBuilder(const std::vector<CppArc>& graph) : counts_(graph.size()) {
    const std::size_t n = graph.size();
    for (const CppArc& arc : graph) {
      values_.push_back(arc.tail);
      values_.push_back(arc.head);
    }
    std::sort(values_.begin(), values_.end());
    values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
    values_.shrink_to_fit();
    const std::size_t nodes = values_.size();
    tail_.reserve(n);
    head_.reserve(n);
    for (const CppArc& arc : graph) {
      tail_.push_back(*number(arc.tail));
      head_.push_back(*number(arc.head));
    }
    alive_.assign(n, true);

    // Per tail node its positions in order and a closing slot; a removed
    // position links to the slot after it.
    tailFirst_.assign(nodes + 1, 0);
    for (Index t : tail_) ++tailFirst_[t + 1];
    for (std::size_t v = 0; v < nodes; ++v) tailFirst_[v + 1] += tailFirst_[v] + 1;
    byTail_.assign(n + nodes, kNone);
    slotOf_.resize(n);
    {
      std::vector<Index> fill(tailFirst_.begin(), tailFirst_.end() - 1);
      for (std::size_t p = 0; p < n; ++p) {
        slotOf_[p] = fill[tail_[p]]++;
        byTail_[slotOf_[p]] = static_cast<Index>(p);
      }
    }
    nextSlot_.resize(n + nodes);
    for (std::size_t s = 0; s < nextSlot_.size(); ++s) nextSlot_[s] = static_cast<Index>(s);

    // Per head node its positions, for the splice candidates.
    headFirst_.assign(nodes + 1, 0);
    for (Index h : head_) ++headFirst_[h + 1];
    for (std::size_t v = 0; v < nodes; ++v) headFirst_[v + 1] += headFirst_[v];
    byHead_.resize(n);
    {
      std::vector<Index> fill(headFirst_.begin(), headFirst_.end() - 1);
      for (std::size_t p = 0; p < n; ++p) byHead_[fill[head_[p]]++] = static_cast<Index>(p);
    }

    // Equal arcs: per position the next equal one, per value the first remaining.
    std::vector<Index> order(n);
    for (std::size_t p = 0; p < n; ++p) order[p] = static_cast<Index>(p);
    std::stable_sort(order.begin(), order.end(), [this](Index a, Index b) {
      return tail_[a] != tail_[b] ? tail_[a] < tail_[b] : head_[a] < head_[b];
    });
    sameNext_.assign(n, kNone);
    group_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const Index p = order[k];
      const bool fresh = k == 0 || tail_[order[k - 1]] != tail_[p] || head_[order[k - 1]] != head_[p];
      if (fresh) {
        groupFirst_.push_back(p);
      } else {
        sameNext_[order[k - 1]] = p;
      }
      group_[p] = static_cast<Index>(groupFirst_.size() - 1);
    }
    inTour_.assign(nodes, false);
    firstEntry_.assign(nodes, 0);
    seen_.assign(nodes, 0);
  }

  std::vector<std::int64_t> build(const std::optional<CppArc>& start) {
    TourList<Index> tour(counts_.remaining() + 1);
    while (counts_.remaining() > 0) {
      const Index before = counts_.remaining();
      if (tour.empty()) {
        if (!start) throw EulerTourError("no used arc leaves the start node");
        const std::optional<Index> from = number(start->tail);
        if (!from) break;  // no arc touches the start: the walk takes nothing
        const std::vector<Index> sub = walk(*from);
        Index last = 0;
        for (Index v : sub) {
          last = tour.insertAfter(last, v);
          if (firstEntry_[v] == 0) firstEntry_[v] = last;
          join(v);
        }
      } else {
        const std::optional<Index> splice = spliceNode();
        if (!splice) throw EulerTourError("the used arcs are not connected");
        const std::vector<Index> sub = walk(*splice);
        splice_(tour, sub);
      }
      // A walk that takes nothing would loop for ever: the arcs do not balance.
      if (counts_.remaining() == before) break;
    }
    if (counts_.remaining() > 0)
      throw EulerTourError("the used arcs do not enter every node as often as they leave it");
    std::vector<std::int64_t> out;
    if (tour.empty()) return out;
    const std::vector<Index> nodes = tour.nodes();
    out.reserve(nodes.size());
    for (Index v : nodes) out.push_back(values_[v]);
    return out;
  }

  // The arcs not taken, in their order.
  std::vector<CppArc> remaining() const {
    std::vector<CppArc> out;
    for (std::size_t p = 0; p < alive_.size(); ++p)
      if (alive_[p]) out.push_back({values_[tail_[p]], values_[head_[p]]});
    return out;
  }

 private:
  std::optional<Index> number(std::int64_t value) const {
    const auto it = std::lower_bound(values_.begin(), values_.end(), value);
    if (it == values_.end() || *it != value) return std::nullopt;
    return static_cast<Index>(it - values_.begin());
  }

  Index findSlot(Index s) {
    while (nextSlot_[s] != s) {
      nextSlot_[s] = nextSlot_[nextSlot_[s]];
      s = nextSlot_[s];
    }
    return s;
  }

  // The first remaining position at or after `from` whose arc leaves u.
  Index nextLeaving(Index u, Index from) {
    const auto first = byTail_.begin() + tailFirst_[u], last = byTail_.begin() + (tailFirst_[u + 1] - 1);
    const Index slot = findSlot(static_cast<Index>(std::lower_bound(first, last, from) - byTail_.begin()));
    return byTail_[slot];  // the closing slot holds kNone
  }

  void remove(Index p) {
    alive_[p] = false;
    counts_.remove(p);
    nextSlot_[slotOf_[p]] = slotOf_[p] + 1;
  }

  // The walk from u: the nodes it passes in order, u first.
  std::vector<Index> walk(Index u) {
    struct Frame {
      Index node, scan;
    };
    std::vector<Frame> stack{{u, 0}};
    std::vector<Index> reversed;  // nodes as each walk ends: the walk back to front
    while (!stack.empty()) {
      Frame& top = stack.back();
      const Index p = top.scan < counts_.remaining() ? nextLeaving(top.node, counts_.at(top.scan)) : kNone;
      if (p == kNone) {
        reversed.push_back(top.node);
        stack.pop_back();
        continue;
      }
      top.scan = counts_.before(p) + 1;
      const Index g = group_[p], taken = groupFirst_[g];
      groupFirst_[g] = sameNext_[taken];
      remove(taken);
      stack.push_back({head_[p], 0});
    }
    return {reversed.rbegin(), reversed.rend()};
  }

  // v is on the tour: the arcs that touch it become splice candidates.
  void join(Index v) {
    if (inTour_[v]) return;
    inTour_[v] = true;
    for (Index s = tailFirst_[v]; s + 1 < tailFirst_[v + 1]; ++s)
      if (alive_[byTail_[s]]) candidates_.push(byTail_[s]);
    for (Index s = headFirst_[v]; s < headFirst_[v + 1]; ++s)
      if (alive_[byHead_[s]]) candidates_.push(byHead_[s]);
  }

  // The node of the first remaining arc that touches the tour: its tail when on the tour, else its head.
  std::optional<Index> spliceNode() {
    while (!candidates_.empty() && !alive_[candidates_.top()]) candidates_.pop();
    if (candidates_.empty()) return std::nullopt;
    const Index p = candidates_.top();
    return inTour_[tail_[p]] ? tail_[p] : head_[p];
  }

  // The sub-tour (its first node the splice node) takes the place of the
  // splice node's first entry; a node of the sub-tour whose first entry lay
  // behind that place now has it in the sub-tour.
  void splice_(TourList<Index>& tour, const std::vector<Index>& sub) {
    const Index at = firstEntry_[sub.front()];
    const Index place = tour.place(at);
    ++stamp_;
    Index last = at;
    for (std::size_t k = 1; k < sub.size(); ++k) {
      const Index v = sub[k];
      const Index entry = tour.insertAfter(last, v);
      if (seen_[v] != stamp_) {
        seen_[v] = stamp_;
        if (firstEntry_[v] == 0 || tour.place(firstEntry_[v]) > place) firstEntry_[v] = entry;
      }
      join(v);
      last = entry;
    }
  }

  PositionCounts<Index> counts_;
  std::vector<std::int64_t> values_;  // node values by number, ascending
  std::vector<Index> tail_, head_;    // per position: node numbers
  std::vector<bool> alive_;
  std::vector<Index> tailFirst_, byTail_, slotOf_, nextSlot_;
  std::vector<Index> headFirst_, byHead_;
  std::vector<Index> sameNext_, group_, groupFirst_;
  std::priority_queue<Index, std::vector<Index>, std::greater<>> candidates_;
  std::vector<bool> inTour_;
  std::vector<Index> firstEntry_;  // per node: its first entry on the tour (0: none)
  std::vector<std::uint64_t> seen_;
  std::uint64_t stamp_ = 0;
};

template <typename Index>
std::vector<std::int64_t> buildTour(std::vector<CppArc>& graph, const std::optional<CppArc>& start) {
  TourBuilder<Index> builder(graph);
  try {
    std::vector<std::int64_t> tour = builder.build(start);
    graph.clear();
    return tour;
  } catch (const EulerTourError&) {
    graph = builder.remaining();
    throw;
  }
}

}  // namespace

std::vector<std::int64_t> eulerTour(std::vector<CppArc>& graph, const std::optional<CppArc>& start) {
  // Positions, nodes (two per arc at most) and their slots fit in 32 bits
  // unless the list is huge.
  if (graph.size() < std::numeric_limits<std::uint32_t>::max() / 4) return buildTour<std::uint32_t>(graph, start);
  return buildTour<std::uint64_t>(graph, start);
}

}  // namespace pyCarvanta
