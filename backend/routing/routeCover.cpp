#include "routing/routeCover.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "routing/segment.h"

namespace routing {
namespace {

constexpr int kMostCustomers = 300;
// The list is given up beyond so many routes, or so many extensions of a prefix tried, over all
// classes; the cover ends after so many nodes.
constexpr size_t kMostRoutes = 200000;
constexpr int64_t kMostExtensions = 5000000;
// The prefixes kept to compare others with, at most (beyond them the list goes on without).
constexpr size_t kMostLabels = 500000;
constexpr int64_t kMostCoverNodes = 1000000;
// Work counted per extension tried and per set looked at by the cover or prefix compared by the
// list (a fraction of a move).
constexpr int64_t kExtensionsPerWork = 4;
constexpr int64_t kLooksPerWork = 32;
// Until a first cover is met the search in its own order starts again after so many nodes, then
// after twice as many, and so on; between two such runs one in another order takes a quarter as many.
constexpr int64_t kFirstRunNodes = 50000;

struct Column {
  int vehicleClass = 0;
  Wide cost = 0;
  std::vector<uint64_t> key;  // the positions of its customers in the problem's customers, as bits
  std::vector<int> visits;     // the customers' indices in visiting order
};

// Every feasible route of one vehicle, grown one customer at a time.
class RouteLister {
 public:
  RouteLister(const Problem& p, const CostModel& costs, Budget& budget, double shareEnd, std::vector<Column>& columns)
      : p_(p), costs_(costs), budget_(budget), shareEnd_(shareEnd), columns_(columns) {}

  // False where a bound ended the list before it was complete.
  bool list(int vehicle, int vehicleClass) {
    vehicle_ = vehicle;
    class_ = vehicleClass;
    const size_t v = static_cast<size_t>(vehicle);
    const int start = p_.startOf[v];
    end_ = p_.endOf[v];
    used_.assign(p_.customers.size(), 0);
    key_.assign((p_.customers.size() + 63) / 64, 0);
    labels_.clear();
    keys_.clear();
    values_.clear();
    heads_.clear();
    listed_.clear();
    reachOnly_.clear();
    larger_.clear();
    for (int dim : p_.checkedDims) {
      const DimensionData& d = p_.dims[static_cast<size_t>(dim)];
      reachOnly_.push_back(d.span[v] == kInt64Max && d.uniformCapacity);
      // Per value kept of a prefix: whether a larger one leaves more room (A, B, e, d, h, D, maxOffset).
      if (reachOnly_.back())
        larger_.insert(larger_.end(), {0, 1});
      else
        larger_.insert(larger_.end(), {0, 1, 0, 0, 1, 1, 0});
    }
    valuesPerLabel_ = larger_.size();
    visits_.assign(1, start);
    segments_.assign(1, std::vector<DimSegment>());
    for (int dim : p_.checkedDims) segments_[0].push_back(visit(dim, start));
    return grow(0, 0);
  }

 private:
  DimSegment visit(int dim, int index) const {
    const DimensionData& d = p_.dims[static_cast<size_t>(dim)];
    return DimSegment::visit(d.lo[static_cast<size_t>(index)], d.hi[static_cast<size_t>(index)]);
  }

  // The visits so far followed by index: false where that breaks a limit; the segments at depth + 1.
  bool follows(size_t depth, int index, std::vector<DimSegment>& into) const {
    into.clear();
    const int last = visits_[depth];
    const size_t v = static_cast<size_t>(vehicle_);
    for (size_t j = 0; j < p_.checkedDims.size(); ++j) {
      const int dim = p_.checkedDims[j];
      const DimensionData& d = p_.dims[static_cast<size_t>(dim)];
      const DimSegment s = concat(segments_[depth][j], p_.transit(dim, last, index), d.slackMax, visit(dim, index));
      if (!routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0)) return false;
      into.push_back(s);
    }
    return true;
  }

  // A prefix met before over the same customers, ending at the same one, at no higher cost and
  // leaving at least as much room on every dimension as the segments at depth, goes on as well as
  // this one: every route that this prefix would grow, that one grows at no higher cost. Where a
  // dimension has no span and its capacity is part of its ranges, what is left of a prefix there
  // is just the cumuls its last visit may take; otherwise every bound of its segment counts.
  // Otherwise the prefix is kept for those to come (up to a bound on the prefixes kept), and
  // those it is as good as are dropped.
  bool dominated(size_t depth, int last, Wide cost) {
    values_.resize((labels_.size() + 1) * valuesPerLabel_);
    int64_t* mine = values_.data() + labels_.size() * valuesPerLabel_;
    size_t at = 0;
    for (size_t j = 0; j < reachOnly_.size(); ++j) {
      const DimSegment& x = segments_[depth][j];
      if (reachOnly_[j]) {
        mine[at++] = std::max(x.e, capAdd(x.A, x.d));
        mine[at++] = std::min(x.h, capAdd(x.B, x.D));
      } else {
        for (int64_t v : {x.A, x.B, x.e, x.d, x.h, x.D, x.maxOffset}) mine[at++] = v;
      }
    }
    // Whether the values a (at cost aCost) leave at least the room that b (at bCost) leave.
    auto covers = [this](const int64_t* a, Wide aCost, const int64_t* b, Wide bCost) {
      if (aCost > bCost) return false;
      for (size_t k = 0; k < valuesPerLabel_; ++k)
        if (larger_[k] ? a[k] < b[k] : a[k] > b[k]) return false;
      return true;
    };
    uint64_t hash = 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(last);
    for (uint64_t word : key_) hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL + (hash >> 29);
    const auto head = heads_.find(hash);
    const size_t words = key_.size();
    auto same = [&](const Label& label) {
      return label.last == last && std::equal(key_.begin(), key_.end(), keys_.begin() + label.id * words);
    };
    int64_t compared = 0;
    if (head != heads_.end()) {
      for (int k = head->second; k >= 0; k = labels_[static_cast<size_t>(k)].next) {
        const Label& label = labels_[static_cast<size_t>(k)];
        ++compared;
        if (same(label) &&
            covers(values_.data() + label.id * valuesPerLabel_, label.cost, mine, cost)) {
          spendLooks(compared);
          return true;
        }
      }
      // Those this one is as good as leave their chain.
      int* link = &head->second;
      while (*link >= 0) {
        Label& label = labels_[static_cast<size_t>(*link)];
        if (same(label) && covers(mine, cost, values_.data() + label.id * valuesPerLabel_, label.cost))
          *link = label.next;
        else
          link = &label.next;
      }
    }
    spendLooks(compared);
    if (labels_.size() >= kMostLabels) return false;
    Label label;
    label.cost = cost;
    label.id = labels_.size();
    label.last = last;
    label.next = head != heads_.end() ? head->second : -1;
    keys_.insert(keys_.end(), key_.begin(), key_.end());
    heads_[hash] = static_cast<int>(labels_.size());
    labels_.push_back(label);
    return false;
  }

  // Prefixes compared count as the cover's looks do.
  void spendLooks(int64_t compared) {
    looked_ += compared;
    if (looked_ >= kLooksPerWork) {
      budget_.spend(looked_ / kLooksPerWork);
      looked_ %= kLooksPerWork;
    }
  }

  bool grow(size_t depth, Wide cost) {
    const int last = visits_[depth];
    for (size_t k = 0; k < p_.customers.size(); ++k) {
      if (used_[k]) continue;
      if (++extensions_ > kMostExtensions || columns_.size() > kMostRoutes) return false;
      if (extensions_ % kExtensionsPerWork == 0) {
        budget_.spend();
        if (extensions_ % (kExtensionsPerWork * 1024) == 0 && (budget_.exhausted() || budget_.beyond(shareEnd_)))
          return false;
      }
      const int customer = p_.customers[k];
      if (segments_.size() <= depth + 1) segments_.emplace_back();
      // A prefix that breaks a limit stays broken however it goes on: transits are not negative.
      if (!follows(depth, customer, segments_[depth + 1])) continue;
      const Wide through = cost + costs_.trueArc(last, customer);
      key_[k / 64] |= uint64_t{1} << (k % 64);
      if (dominated(depth + 1, customer, through)) {
        key_[k / 64] &= ~(uint64_t{1} << (k % 64));
        continue;
      }
      visits_.resize(depth + 1);
      visits_.push_back(customer);
      used_[k] = 1;
      if (follows(depth + 1, end_, ends_)) {
        Column column;
        column.vehicleClass = class_;
        column.cost = through + costs_.trueArc(customer, end_);
        column.visits.assign(visits_.begin() + 1, visits_.end());
        column.key = key_;
        // The cheapest order of a set is the only one the cover takes.
        const auto [listed, added] = listed_.emplace(key_, columns_.size());
        if (added)
          columns_.push_back(std::move(column));
        else if (column.cost < columns_[listed->second].cost)
          columns_[listed->second] = std::move(column);
      }
      const bool complete = grow(depth + 1, through);
      used_[k] = 0;
      key_[k / 64] &= ~(uint64_t{1} << (k % 64));
      visits_.resize(depth + 1);
      if (!complete) return false;
    }
    return true;
  }

  const Problem& p_;
  const CostModel& costs_;
  Budget& budget_;
  double shareEnd_;
  std::vector<Column>& columns_;
  int vehicle_ = 0, class_ = 0, end_ = 0;
  // A prefix kept: its cost, its customers (keys_ from id times the words of a key on), its
  // values (values_ from id times valuesPerLabel_ on), and the next prefix of its chain in heads_.
  struct Label {
    Wide cost = 0;
    size_t id = 0;
    int last = 0;
    int next = -1;
  };
  struct KeyHash {
    size_t operator()(const std::vector<uint64_t>& key) const {
      uint64_t h = 0x9E3779B97F4A7C15ULL;
      for (uint64_t word : key) h = (h ^ word) * 0xBF58476D1CE4E5B9ULL + (h >> 29);
      return static_cast<size_t>(h);
    }
  };

  std::vector<char> used_;     // per customer position
  std::vector<uint64_t> key_;  // used_ as bits
  std::vector<Label> labels_;
  std::vector<uint64_t> keys_;
  std::vector<int64_t> values_;
  // Per hash of a set of customers and its last customer: the latest prefix kept of those with that
  // hash. Looked up only, never walked: its order does not matter.
  std::unordered_map<uint64_t, int> heads_;
  std::vector<char> reachOnly_;  // per checked dimension: only the cumuls of a prefix's last visit count
  std::vector<char> larger_;     // per value of a prefix: a larger one leaves more room
  size_t valuesPerLabel_ = 0;
  int64_t looked_ = 0;  // labels compared, not yet counted as work
  std::unordered_map<std::vector<uint64_t>, size_t, KeyHash> listed_;  // per set of customers: its column of this vehicle
  std::vector<int> visits_;
  std::vector<std::vector<DimSegment>> segments_;  // per depth, per checked dimension
  std::vector<DimSegment> ends_;
  int64_t extensions_ = 0;
};

// The customers of a route, with the vehicle classes that can serve them and at what cost
// (the cheapest order per class), the cheapest class first.
struct CustomerSet {
  struct Option {
    int vehicleClass;
    Wide cost;
    int column;
  };
  std::vector<uint64_t> key;  // as a column's
  std::vector<int> members;   // customer positions, ascending
  std::vector<Option> options;
  std::vector<int64_t> taken;  // per load: the least capacity of a vehicle that serves the set
  Wide cost() const { return options.front().cost; }
};

// A load summed over the visits (a value per visit that is never negative, no slack): the
// customers not yet covered must fit into what the vehicles not yet taken hold.
struct Load {
  int dim = 0;
  std::vector<int64_t> demand;  // per customer position
  int64_t capacity = 0;         // of all vehicles
};

// The cheapest cover of all customers by sets of the list, each set served by a vehicle of one
// of its classes (a matching of the sets taken to the vehicles, kept by augmenting paths); the
// cost of a set is that of its cheapest class.
class Cover {
 public:
  Cover(const std::vector<CustomerSet>& sets, const std::vector<Load>& loads, size_t customers, std::vector<int> room,
        Budget& budget, double shareEnd)
      : sets_(sets),
        loads_(loads),
        room_(std::move(room)),
        budget_(budget),
        shareEnd_(shareEnd),
        byCustomer_(customers),
        covered_(customers, 0),
        blocked_(sets.size(), 0),
        classOf_(sets.size(), -1),
        uncovered_(customers) {
    // Each customer's sets, the largest first (a cover by few vehicles takes large sets), then the
    // cheapest. The customers with the fewest sets are looked at first: most often the pick.
    std::vector<int> bySize(sets.size());
    for (size_t c = 0; c < sets.size(); ++c) bySize[c] = static_cast<int>(c);
    std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) {
      const CustomerSet& x = sets_[static_cast<size_t>(a)];
      const CustomerSet& y = sets_[static_cast<size_t>(b)];
      if (x.members.size() != y.members.size()) return x.members.size() > y.members.size();
      return x.cost() < y.cost();
    });
    for (int c : bySize)
      for (int m : sets[static_cast<size_t>(c)].members) byCustomer_[static_cast<size_t>(m)].push_back(c);
    for (size_t m = 0; m < customers; ++m) order_.push_back(static_cast<int>(m));
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      return byCustomer_[static_cast<size_t>(a)].size() < byCustomer_[static_cast<size_t>(b)].size();
    });
    for (int r : room_) vehicles_ += r;
    for (const Load& load : loads) {
      free_.push_back(load.capacity);
      demand_.push_back(0);
      for (int64_t d : load.demand) demand_.back() += d;
    }
    for (const CustomerSet& set : sets) largest_ = std::max(largest_, set.members.size());
  }

  // Per set of the cheapest cover found, its class (empty: none found).
  // A depth-first search that took a wrong set near its root may spend all its nodes below it
  // before it meets any cover. Until one is met, the search therefore runs with a limit of nodes:
  // in its own order with a limit that doubles from run to run, and between two such runs with
  // the sets of one size per customer shuffled (largest first still holds) for a quarter of the
  // last limit. From the first cover on it runs in its own order to its end, cut by the cost of
  // that cover.
  std::vector<std::pair<int, int>> run() {
    const std::vector<std::vector<int>> ordered = byCustomer_;
    Rng rng(kShuffleSeed);
    for (int run = 0;; ++run) {
      const int64_t limit = kFirstRunNodes << (run / 2);
      runEnd_ = nodes_ + (run % 2 == 0 ? limit : limit / 4);
      search(0);
      if (stopped_ || !cut_) return best_;  // out of bounds, or searched to its end
      cut_ = false;
      if (found_) break;
      for (size_t m = 0; m < byCustomer_.size(); ++m) {
        byCustomer_[m] = ordered[m];
        if (run % 2 == 0) shuffleWithinSizes(byCustomer_[m], rng);
      }
    }
    if (found_) {
      byCustomer_ = ordered;
      runEnd_ = std::numeric_limits<int64_t>::max();
      search(0);
    }
    return best_;
  }

 private:
  // Set s given a vehicle of one of its classes, other sets moved to another of theirs where
  // that frees one; false (nothing changed) where no vehicle is left for it.
  bool place(int s) {
    seen_.assign(room_.size(), 0);
    return augment(s);
  }

  bool augment(int s) {
    const int old = classOf_[static_cast<size_t>(s)];
    for (const CustomerSet::Option& option : sets_[static_cast<size_t>(s)].options) {
      const int c = option.vehicleClass;
      if (c == old || seen_[static_cast<size_t>(c)]) continue;
      seen_[static_cast<size_t>(c)] = 1;
      bool freed = room_[static_cast<size_t>(c)] > 0;
      for (size_t k = 0; k < chosen_.size() && !freed; ++k)
        if (chosen_[k] != s && classOf_[static_cast<size_t>(chosen_[k])] == c) freed = augment(chosen_[k]);
      if (!freed) continue;
      --room_[static_cast<size_t>(c)];
      if (old >= 0) ++room_[static_cast<size_t>(old)];
      classOf_[static_cast<size_t>(s)] = c;
      return true;
    }
    return false;
  }

  // Set s taken (step 1) or given back (-1); blocking: the sets that share a customer with it
  // counted (a search with one vehicle left needs no count).
  void cover(int s, int step, bool blocking) {
    const CustomerSet& set = sets_[static_cast<size_t>(s)];
    for (size_t k = 0; k < loads_.size(); ++k) {
      free_[k] -= step * set.taken[k];
      for (int m : set.members) demand_[k] -= step * loads_[k].demand[static_cast<size_t>(m)];
    }
    for (int m : set.members) {
      covered_[static_cast<size_t>(m)] = step > 0;
      uncovered_ = step > 0 ? uncovered_ - 1 : uncovered_ + 1;
      if (!blocking) continue;
      for (int other : byCustomer_[static_cast<size_t>(m)]) blocked_[static_cast<size_t>(other)] += step;
      looked_ += static_cast<int64_t>(byCustomer_[static_cast<size_t>(m)].size());
    }
    vehicles_ -= step;
  }

  // The set of exactly the customers not covered, or -1 (the sets are ordered by their keys).
  int restSet() {
    rest_.assign((covered_.size() + 63) / 64, 0);
    for (size_t m = 0; m < covered_.size(); ++m)
      if (!covered_[m]) rest_[m / 64] |= uint64_t{1} << (m % 64);
    looked_ += static_cast<int64_t>(covered_.size());
    const auto found = std::lower_bound(
        sets_.begin(), sets_.end(), rest_,
        [](const CustomerSet& set, const std::vector<uint64_t>& key) { return set.key < key; });
    return found != sets_.end() && found->key == rest_ ? static_cast<int>(found - sets_.begin()) : -1;
  }

  void record(Wide cost) {
    found_ = true;
    bestCost_ = cost;
    best_.clear();
    for (int s : chosen_) best_.emplace_back(s, classOf_[static_cast<size_t>(s)]);
  }

  static constexpr uint64_t kShuffleSeed = 0xC0FE12ull;

  // The sets of one size (consecutive in the list) in a random order.
  void shuffleWithinSizes(std::vector<int>& list, Rng& rng) const {
    for (size_t a = 0; a < list.size();) {
      const size_t size = sets_[static_cast<size_t>(list[a])].members.size();
      size_t b = a + 1;
      while (b < list.size() && sets_[static_cast<size_t>(list[b])].members.size() == size) ++b;
      rng.shuffle(list.begin() + static_cast<std::ptrdiff_t>(a), list.begin() + static_cast<std::ptrdiff_t>(b));
      a = b;
    }
  }

  // Whether the search ends here: its bounds (stopped), or the node limit of this run (cut).
  bool over() {
    budget_.spend(looked_ / kLooksPerWork);
    looked_ %= kLooksPerWork;
    if (++nodes_ > kMostCoverNodes || budget_.exhausted() || budget_.beyond(shareEnd_)) stopped_ = true;
    if (nodes_ > runEnd_) cut_ = true;
    return stopped_ || cut_;
  }

  void search(Wide cost) {
    if (stopped_ || cut_ || (found_ && cost >= bestCost_)) return;
    if (over()) return;
    if (uncovered_ == 0) {
      record(cost);
      return;
    }
    // Each vehicle left takes at most the largest set, and the vehicles left hold what is left.
    if (static_cast<size_t>(vehicles_) * largest_ < uncovered_) return;
    for (size_t k = 0; k < loads_.size(); ++k)
      if (demand_[k] > free_[k]) return;
    // One set may take all customers left: with one vehicle left, only that.
    if (const int s = restSet(); s >= 0 && (!found_ || cost + sets_[static_cast<size_t>(s)].cost() < bestCost_)) {
      chosen_.push_back(s);
      if (place(s)) {
        record(cost + sets_[static_cast<size_t>(s)].cost());
        ++room_[static_cast<size_t>(classOf_[static_cast<size_t>(s)])];
        classOf_[static_cast<size_t>(s)] = -1;
      }
      chosen_.pop_back();
    }
    if (vehicles_ == 1) return;
    // The customer with the fewest sets still open; none open: no cover from here.
    // A customer whose largest open set has L members takes at least 1/L of a vehicle.
    int pick = -1;
    size_t fewest = std::numeric_limits<size_t>::max();
    double needed = 0;
    for (int m : order_) {
      if (covered_[static_cast<size_t>(m)]) continue;
      size_t count = 0;
      for (int c : byCustomer_[static_cast<size_t>(m)]) {
        ++looked_;
        if (blocked_[static_cast<size_t>(c)] != 0) continue;
        if (count == 0) needed += 1.0 / static_cast<double>(sets_[static_cast<size_t>(c)].members.size());
        if (++count >= fewest) break;
      }
      if (count == 0 || needed > vehicles_ + 1e-9) return;
      if (count < fewest) {
        fewest = count;
        pick = m;
      }
    }
    for (int s : byCustomer_[static_cast<size_t>(pick)]) {
      ++looked_;
      if (blocked_[static_cast<size_t>(s)] != 0) continue;
      const Wide next = cost + sets_[static_cast<size_t>(s)].cost();
      if (found_ && next >= bestCost_) continue;
      chosen_.push_back(s);
      if (place(s)) {
        const bool blocking = vehicles_ > 2;
        cover(s, 1, blocking);
        search(next);
        cover(s, -1, blocking);
        ++room_[static_cast<size_t>(classOf_[static_cast<size_t>(s)])];
        classOf_[static_cast<size_t>(s)] = -1;
      }
      chosen_.pop_back();
      if (stopped_ || cut_) return;
    }
  }

  const std::vector<CustomerSet>& sets_;
  const std::vector<Load>& loads_;
  std::vector<int64_t> free_, demand_;  // per load: the most the vehicles not taken hold, the customers left
  std::vector<int> room_;  // per vehicle class: vehicles left
  Budget& budget_;
  double shareEnd_;
  std::vector<std::vector<int>> byCustomer_;  // per customer position: its sets, largest first
  std::vector<char> covered_;
  std::vector<int> blocked_;  // per set: its customers covered
  std::vector<int> classOf_;  // per set taken: the class of its vehicle
  std::vector<char> seen_;    // per class, in one search for an augmenting path
  std::vector<int> order_;
  size_t uncovered_;
  size_t largest_ = 0;  // members of the largest set
  int vehicles_ = 0;
  std::vector<int> chosen_;
  std::vector<uint64_t> rest_;
  std::vector<std::pair<int, int>> best_;
  Wide bestCost_ = 0;
  bool found_ = false, stopped_ = false;
  bool cut_ = false;  // this run reached its limit of nodes
  int64_t nodes_ = 0, looked_ = 0;
  int64_t runEnd_ = std::numeric_limits<int64_t>::max();  // the node count at which this run ends
};

// Whether the routes the list grows are few enough to list: every prefix it grows is a path of
// the graph of customers that may follow one another directly (on one of these vehicles, with
// its start before and its end after them). Where the graph has no cycle its paths are counted
// (each path's prefixes and the customers tried after them bound the list's work). A cycle (a few
// customers of wide windows that may follow one another either way) leaves the paths uncounted, but
// the windows and waits along a route still leave few routes where a plan needs a cover, and the
// orders of such customers that reach the same visit no better than another are not grown: the
// list's own bounds decide there.
bool fewRoutes(const Problem& p, const std::vector<int>& vehicles, RouteChecker& checker, Budget& budget, bool& cyclic) {
  const size_t n = p.customers.size();
  std::vector<std::vector<int>> next(n);
  std::vector<int> into(n, 0);
  std::vector<int> visits(4);
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b) {
      if (a == b) continue;
      for (int v : vehicles) {
        visits = {p.startOf[static_cast<size_t>(v)], p.customers[a], p.customers[b], p.endOf[static_cast<size_t>(v)]};
        if (!checker.feasibleVisits(v, visits)) continue;
        next[a].push_back(static_cast<int>(b));
        ++into[b];
        break;
      }
    }
  budget.spend(static_cast<int64_t>(n * n * vehicles.size()) / kExtensionsPerWork);
  // Paths ending at each customer, in topological order (Kahn); saturated above the bound.
  // Most paths are not feasible prefixes (a window or a capacity breaks somewhere along them).
  const int64_t bound = 4 * kMostExtensions / static_cast<int64_t>(n * vehicles.size()) + 1;
  std::vector<int64_t> paths(n, 1);
  std::vector<int> ready;
  for (size_t a = 0; a < n; ++a)
    if (into[a] == 0) ready.push_back(static_cast<int>(a));
  size_t done = 0;
  int64_t total = 0;
  while (!ready.empty()) {
    const size_t a = static_cast<size_t>(ready.back());
    ready.pop_back();
    ++done;
    total = std::min(bound, total + paths[a]);
    for (int b : next[a]) {
      paths[static_cast<size_t>(b)] = std::min(bound, paths[static_cast<size_t>(b)] + paths[a]);
      if (--into[static_cast<size_t>(b)] == 0) ready.push_back(b);
    }
  }
  cyclic = done < n;
  return cyclic || total < bound;
}

// What vehicle v holds of the customers' demand on a load.
int64_t holds(const Problem& p, int dim, int v) {
  const DimensionData& d = p.dims[static_cast<size_t>(dim)];
  const size_t start = static_cast<size_t>(p.startOf[static_cast<size_t>(v)]);
  const size_t end = static_cast<size_t>(p.endOf[static_cast<size_t>(v)]);
  const int64_t most = std::min(d.capacity[static_cast<size_t>(v)], d.hi[end]);
  return std::max<int64_t>(0, capSub(capSub(most, d.lo[start]), d.transit[static_cast<size_t>(p.nodeOf[start])]));
}

// The loads of a problem (as on a dimension without slack whose transit is a value per node
// that is never negative), each customer's demand and what all vehicles hold.
std::vector<Load> loadsOf(const Problem& p) {
  std::vector<Load> loads;
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (!d.unary || d.slackMax != 0 || !d.nonNegativeTransits) continue;
    Load load;
    load.dim = dim;
    for (int c : p.customers) load.demand.push_back(d.transit[static_cast<size_t>(p.nodeOf[static_cast<size_t>(c)])]);
    for (int v = 0; v < p.numVehicles; ++v) load.capacity = capAdd(load.capacity, holds(p, dim, v));
    loads.push_back(std::move(load));
  }
  return loads;
}

// Vehicles that differ at most in what they hold on loads serve the same orders of customers,
// those that hold more on every load any order the others serve: the classes in groups of such
// vehicles, each group led by the class that holds the most on every load (its routes are listed,
// and checked for the others).
std::vector<std::vector<int>> groupsOf(const Problem& p, const std::vector<int>& firstOfClass,
                                       const std::vector<Load>& loads) {
  auto isLoad = [&](int dim) {
    return std::any_of(loads.begin(), loads.end(), [dim](const Load& load) { return load.dim == dim; });
  };
  auto alike = [&](int v, int w) {
    const size_t a = static_cast<size_t>(v), b = static_cast<size_t>(w);
    const size_t startA = static_cast<size_t>(p.startOf[a]), startB = static_cast<size_t>(p.startOf[b]);
    const size_t endA = static_cast<size_t>(p.endOf[a]), endB = static_cast<size_t>(p.endOf[b]);
    if (p.nodeOf[startA] != p.nodeOf[startB] || p.nodeOf[endA] != p.nodeOf[endB]) return false;
    for (int dim : p.checkedDims) {
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      if (d.span[a] != d.span[b] || d.lo[startA] != d.lo[startB] || d.hi[startA] != d.hi[startB] ||
          d.lo[endA] != d.lo[endB] || d.hi[endA] != d.hi[endB])
        return false;
      if (!isLoad(dim) && d.capacity[a] != d.capacity[b]) return false;
    }
    return true;
  };
  // Whether vehicle v holds at least what w holds on every load.
  auto holdsMore = [&](int v, int w) {
    return std::all_of(loads.begin(), loads.end(),
                       [&](const Load& load) { return holds(p, load.dim, v) >= holds(p, load.dim, w); });
  };
  std::vector<std::vector<int>> groups;
  for (int c = 0; c < p.numClasses; ++c) {
    const int v = firstOfClass[static_cast<size_t>(c)];
    bool joined = false;
    for (std::vector<int>& group : groups) {
      const int lead = firstOfClass[static_cast<size_t>(group.front())];
      if (!alike(v, lead)) continue;
      if (holdsMore(lead, v)) {
        group.push_back(c);
      } else if (holdsMore(v, lead)) {
        group.insert(group.begin(), c);
      } else {
        continue;
      }
      joined = true;
      break;
    }
    if (!joined) groups.push_back({c});
  }
  return groups;
}

}  // namespace

bool routeCoverApplies(const Problem& p) {
  if (p.customers.empty() || static_cast<int>(p.customers.size()) > kMostCustomers) return false;
  if (!p.differences.empty() || p.mustUseCount > 0) return false;
  if (std::any_of(p.partner.begin(), p.partner.end(), [](int partner) { return partner >= 0; })) return false;
  bool capped = false;
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    if (!d.nonNegativeTransits) return false;
    if (!RouteChecker::isLoad(p, dim) && d.slackMax < *std::max_element(d.capacity.begin(), d.capacity.end()))
      capped = true;
  }
  return capped;
}

std::vector<std::vector<int>> routeCover(const Problem& p, const CostModel& costs, RouteChecker& checker,
                                         Budget& budget, double listEnd, double shareEnd, bool overCycles,
                                         bool& cyclic) {
  std::vector<int> firstOfClass(static_cast<size_t>(p.numClasses), -1);
  std::vector<int> room(static_cast<size_t>(p.numClasses), 0);
  for (int v = p.numVehicles - 1; v >= 0; --v) {
    const size_t c = static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)]);
    firstOfClass[c] = v;
    ++room[c];
  }
  const std::vector<Load> loads = loadsOf(p);
  const std::vector<std::vector<int>> groups = groupsOf(p, firstOfClass, loads);
  std::vector<int> leads;  // a vehicle of each group's leading class
  for (const std::vector<int>& group : groups) leads.push_back(firstOfClass[static_cast<size_t>(group.front())]);
  if (!fewRoutes(p, leads, checker, budget, cyclic) || cyclic != overCycles) return {};
  std::vector<Column> columns;
  RouteLister lister(p, costs, budget, listEnd, columns);
  std::vector<int> visits;
  for (const std::vector<int>& group : groups) {
    const size_t listed = columns.size();
    if (!lister.list(firstOfClass[static_cast<size_t>(group.front())], group.front())) return {};
    const size_t end = columns.size();
    for (size_t g = 1; g < group.size(); ++g) {
      const int v = firstOfClass[static_cast<size_t>(group[g])];
      for (size_t k = listed; k < end; ++k) {
        visits.assign(1, p.startOf[static_cast<size_t>(v)]);
        visits.insert(visits.end(), columns[k].visits.begin(), columns[k].visits.end());
        visits.push_back(p.endOf[static_cast<size_t>(v)]);
        budget.spend(1 + static_cast<int64_t>(visits.size()) / 4);
        if (!checker.feasibleVisits(v, visits)) continue;
        Column column = columns[k];
        column.vehicleClass = group[g];
        columns.push_back(std::move(column));
      }
      if (budget.exhausted() || budget.beyond(listEnd) || columns.size() > kMostRoutes) return {};
    }
  }
  // The cheapest order of each set of customers per class is the only one a cover needs.
  std::vector<int> byKey(columns.size());
  for (size_t k = 0; k < columns.size(); ++k) byKey[k] = static_cast<int>(k);
  std::stable_sort(byKey.begin(), byKey.end(), [&](int a, int b) {
    const Column& x = columns[static_cast<size_t>(a)];
    const Column& y = columns[static_cast<size_t>(b)];
    if (x.key != y.key) return x.key < y.key;
    if (x.vehicleClass != y.vehicleClass) return x.vehicleClass < y.vehicleClass;
    return x.cost < y.cost;
  });
  std::vector<CustomerSet> sets;
  for (int k : byKey) {
    const Column& column = columns[static_cast<size_t>(k)];
    if (sets.empty() || sets.back().key != column.key) {
      CustomerSet set;
      set.key = column.key;
      for (size_t m = 0; m < p.customers.size(); ++m)
        if (column.key[m / 64] >> (m % 64) & 1) set.members.push_back(static_cast<int>(m));
      sets.push_back(std::move(set));
    }
    std::vector<CustomerSet::Option>& options = sets.back().options;
    if (options.empty() || options.back().vehicleClass != column.vehicleClass)
      options.push_back({column.vehicleClass, column.cost, k});
  }
  for (CustomerSet& set : sets)
    std::stable_sort(set.options.begin(), set.options.end(),
                     [](const auto& a, const auto& b) { return a.cost < b.cost; });
  for (CustomerSet& set : sets)
    for (const Load& load : loads) {
      int64_t taken = std::numeric_limits<int64_t>::max();
      for (const CustomerSet::Option& option : set.options)
        taken = std::min(taken, holds(p, load.dim, firstOfClass[static_cast<size_t>(option.vehicleClass)]));
      set.taken.push_back(taken);
    }
  Cover cover(sets, loads, p.customers.size(), room, budget, shareEnd);
  const std::vector<std::pair<int, int>> chosen = cover.run();
  if (chosen.empty()) return {};
  std::vector<std::vector<int>> routes(static_cast<size_t>(p.numVehicles));
  for (int v = 0; v < p.numVehicles; ++v)
    routes[static_cast<size_t>(v)] = {p.startOf[static_cast<size_t>(v)], p.endOf[static_cast<size_t>(v)]};
  std::vector<int> next(firstOfClass);  // per class: the next vehicle to take one of its routes
  for (const auto& [s, vehicleClass] : chosen) {
    const std::vector<CustomerSet::Option>& options = sets[static_cast<size_t>(s)].options;
    const auto option = std::find_if(options.begin(), options.end(),
                                     [c = vehicleClass](const auto& o) { return o.vehicleClass == c; });
    const Column& column = columns[static_cast<size_t>(option->column)];
    int& v = next[static_cast<size_t>(vehicleClass)];
    std::vector<int>& route = routes[static_cast<size_t>(v)];
    route.insert(route.begin() + 1, column.visits.begin(), column.visits.end());
    if (!checker.feasibleVisits(v, route)) return {};
    for (++v; v < p.numVehicles && p.vehicleClass[static_cast<size_t>(v)] != vehicleClass;) ++v;
  }
  return routes;
}

}  // namespace routing
