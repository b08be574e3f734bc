#include "app/model/generator/generator_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <queue>
#include <set>
#include <tuple>

#include "app/model/generator/generator_steps.h"
#include "app/model/generator/km_index.h"

namespace app {
namespace {

constexpr double kUnlimited = 1e12;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

EdgePair ordered(std::size_t a, std::size_t b) { return a < b ? EdgePair{a, b} : EdgePair{b, a}; }

// A number, or the sum of the numeric entries of a map; 0 for anything else.
double amount(const Node& node, std::string_view single, std::string_view perCommodity) {
  const Json one = node[single];
  if (!one.isNull()) return one.isNumber() ? one.asNumber() : 0;
  const Json many = node[perCommodity];
  double sum = 0;
  if (many.isObject())
    for (const auto& [key, value] : many.asObject()) sum += value.isNumber() ? value.asNumber() : 0;
  return sum;
}

std::optional<double> nodeCapacity(const Node& node) {
  const std::vector<std::string> roles = node.roles();
  if (std::find(roles.begin(), roles.end(), "candidate") == roles.end()) return std::nullopt;
  const Json capacity = node["capacity"];
  if (!capacity.isNumber()) return std::nullopt;
  return capacity.asNumber();
}

// Maximum flow by shortest augmenting paths; arcs 2m and 2m + 1 are each other's reverse.
class FlowNetwork {
 public:
  explicit FlowNetwork(std::size_t vertices) : out_(vertices) {}
  std::size_t addArc(std::size_t from, std::size_t to, double capacity) {
    const std::size_t arc = head_.size();
    head_.push_back(to);
    residual_.push_back(capacity);
    out_[from].push_back(arc);
    head_.push_back(from);
    residual_.push_back(0);
    out_[to].push_back(arc + 1);
    return arc;
  }
  double flowOn(std::size_t arc) const { return residual_[arc ^ 1]; }
  double maxFlow(std::size_t source, std::size_t sink) {
    // The arcs leaving each vertex side by side in their order of creation (slots),
    // with their heads, residual capacities and the slots of their reverse arcs.
    std::vector<std::size_t> first(out_.size() + 1, 0), slotOf(head_.size());
    for (std::size_t v = 0, slot = 0; v < out_.size(); ++v) {
      for (std::size_t arc : out_[v]) slotOf[arc] = slot++;
      first[v + 1] = slot;
    }
    std::vector<std::size_t> to(head_.size()), back(head_.size());
    std::vector<double> left(head_.size());
    for (std::size_t arc = 0; arc < head_.size(); ++arc) {
      to[slotOf[arc]] = head_[arc];
      back[slotOf[arc]] = slotOf[arc ^ 1];
      left[slotOf[arc]] = residual_[arc];
    }
    // Breadth first over arcs with capacity left, to the sink. A search is the one
    // before it up to the first arc of the last path, in the order that search met
    // them, that the push used up: no other arc changed but the path's own and their
    // reverse arcs, and a reverse arc leads back to a vertex reached before. So each
    // search goes on from that point, with the vertices found after it forgotten.
    std::vector<std::size_t> via(out_.size(), kNone), queue(out_.size()), place(out_.size(), kNone);
    std::size_t read = 0, write = 1, slot = first[source];  // where the search goes on
    queue[0] = source;
    place[source] = 0;
    auto reached = [&](std::size_t v) { return place[v] < write && queue[place[v]] == v; };
    double total = 0;
    for (;;) {
      bool found = false;
      while (read < write) {
        for (const std::size_t v = queue[read]; slot < first[v + 1]; ++slot) {
          if (left[slot] <= 1e-9) continue;
          const std::size_t w = to[slot];
          if (reached(w)) continue;
          place[w] = write;
          queue[write++] = w;
          via[w] = slot;
          if (w == sink) {
            found = true;
            break;
          }
        }
        if (found) break;
        if (++read < write) slot = first[queue[read]];
      }
      if (!found) break;
      double push = std::numeric_limits<double>::infinity();
      for (std::size_t v = sink; v != source; v = to[back[via[v]]]) push = std::min(push, left[via[v]]);
      // The head of the used-up arc nearest the source, which the search met first.
      std::size_t usedUp = kNone;
      for (std::size_t v = sink; v != source; v = to[back[via[v]]]) {
        left[via[v]] -= push;
        left[back[via[v]]] += push;
        if (left[via[v]] <= 1e-9) usedUp = v;
      }
      total += push;
      read = place[to[back[via[usedUp]]]];
      slot = via[usedUp];
      write = place[usedUp];
    }
    for (std::size_t arc = 0; arc < head_.size(); ++arc) residual_[arc] = left[slotOf[arc]];
    return total;
  }

 private:
  std::vector<std::size_t> head_;
  std::vector<double> residual_;
  std::vector<std::vector<std::size_t>> out_;
};

// The capacities of the flow step and the supplies and demands that one flow serves.
struct FlowInput {
  std::vector<double> nodeCapacity, pairCapacity, supply, demand;
};

// The net flow of every pair (first to second node positive) of a maximum flow from
// the supplies to the demands, and the flow through every node; none when it falls
// short of the total demand.
struct FlowResult {
  std::vector<double> net, through;
};
std::optional<FlowResult> flowAlong(const std::vector<EdgePair>& pairs, const FlowInput& in) {
  const std::size_t n = in.supply.size();
  const std::size_t source = 2 * n, sink = 2 * n + 1;
  FlowNetwork flow(2 * n + 2);
  std::vector<std::size_t> throughArc;
  double totalDemand = 0;
  for (std::size_t i = 0; i < n; ++i) {
    throughArc.push_back(flow.addArc(i, n + i, in.nodeCapacity[i]));
    if (in.supply[i] > 0) flow.addArc(source, i, in.supply[i]);
    if (in.demand[i] > 0) flow.addArc(n + i, sink, in.demand[i]);
    totalDemand += in.demand[i] > 0 ? in.demand[i] : 0;
  }
  if (!(totalDemand > 0)) return std::nullopt;
  std::vector<std::pair<std::size_t, std::size_t>> arcs;  // per pair: a -> b, b -> a
  for (std::size_t j = 0; j < pairs.size(); ++j) {
    const auto [a, b] = pairs[j];
    const std::size_t ab = flow.addArc(n + a, b, in.pairCapacity[j]);
    const std::size_t ba = flow.addArc(n + b, a, in.pairCapacity[j]);
    arcs.emplace_back(ab, ba);
  }
  if (flow.maxFlow(source, sink) < totalDemand - 1e-6) return std::nullopt;
  FlowResult result;
  for (const auto& [ab, ba] : arcs) result.net.push_back(flow.flowOn(ab) - flow.flowOn(ba));
  for (std::size_t arc : throughArc) result.through.push_back(flow.flowOn(arc));
  return result;
}

// The commodity ids of the nodes' "supplies" and "demands" maps, in the order met.
std::vector<std::string> commoditiesOf(const std::vector<Node>& nodes) {
  std::vector<std::string> ids;
  for (const Node& node : nodes)
    for (const char* key : {"supplies", "demands"}) {
      const Json many = node[key];
      if (!many.isObject()) continue;
      for (const auto& [id, value] : many.asObject())
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  return ids;
}

}  // namespace

std::vector<EdgePair> edges_(const std::vector<Node>& nodes) {
  const std::size_t n = nodes.size();
  std::vector<GeoPoint> at;
  for (const Node& node : nodes) at.push_back(node.position());
  // The distance of two nodes, measured from the one created earlier.
  auto d = [&](std::size_t i, std::size_t j) { return i < j ? km_(at[i], at[j]) : km_(at[j], at[i]); };
  std::vector<EdgePair> pairs;
  std::set<EdgePair> have;
  auto add = [&](EdgePair p) {
    if (have.insert(p).second) pairs.push_back(p);
  };
  if (n < 2) return pairs;

  // Prim. The best pair is the first of least distance met when the tree nodes are
  // visited in joining order, each over the free nodes by index: the least of
  // (distance, joining rank of the tree node, free node). For one tree node that is
  // its nearest free node by (distance, index), so a queue of tree nodes under that
  // key gives the pair; a tree node whose nearest free node has joined in the
  // meantime looks for its next one when it comes up.
  struct Nearest {
    double km;
    std::size_t rank, to, from;
    bool operator>(const Nearest& o) const { return std::tie(km, rank, to) > std::tie(o.km, o.rank, o.to); }
  };
  KmIndex free(at, true);
  std::vector<std::size_t> rankOf(n, kNone);
  std::priority_queue<Nearest, std::vector<Nearest>, std::greater<>> queue;
  auto lookFrom = [&](std::size_t a) {
    const auto next = free.nearest(at[a], 1, a, [&](std::size_t i) { return d(a, i); });
    if (!next.empty()) queue.push({next[0].first, rankOf[a], next[0].second, a});
  };
  rankOf[0] = 0;
  free.erase(0);
  lookFrom(0);
  for (std::size_t rank = 1; rank < n; ++rank) {
    Nearest best = queue.top();
    queue.pop();
    while (!free.contains(best.to)) {
      lookFrom(best.from);
      best = queue.top();
      queue.pop();
    }
    add(ordered(best.from, best.to));
    rankOf[best.to] = rank;
    free.erase(best.to);
    lookFrom(best.from);
    lookFrom(best.to);
  }

  // Each node's two nearest others by (distance, index).
  const KmIndex all(at, true);
  for (std::size_t a = 0; a < n; ++a)
    for (const auto& [km, b] : all.nearest(at[a], 2, a, [&](std::size_t i) { return d(a, i); })) add(ordered(a, b));
  return pairs;
}

std::vector<EdgeRecord> directed_(const std::vector<Node>& nodes, const std::vector<EdgePair>& pairs,
                                  const std::vector<std::size_t>& startNodes) {
  const std::size_t n = nodes.size();
  std::vector<GeoPoint> at;
  for (const Node& node : nodes) at.push_back(node.position());
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> adjacent(n);  // (neighbour, pair)
  for (std::size_t j = 0; j < pairs.size(); ++j) {
    adjacent[pairs[j].first].emplace_back(pairs[j].second, j);
    adjacent[pairs[j].second].emplace_back(pairs[j].first, j);
  }
  for (std::size_t v = 0; v < n; ++v) {
    std::vector<std::pair<double, std::pair<std::size_t, std::size_t>>> keyed;
    for (const auto& entry : adjacent[v]) keyed.emplace_back(km_(at[v], at[entry.first]), entry);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t k = 0; k < keyed.size(); ++k) adjacent[v][k] = keyed[k].second;
  }

  std::vector<long long> discovery(n, -1), low(n, 0);
  std::vector<bool> used(pairs.size(), false);
  std::vector<EdgeRecord> records;
  if (n == 0) return records;
  struct Entry {
    std::size_t node, parentPair, position;
  };
  const std::size_t root = startNodes.empty() ? 0 : startNodes.front();
  discovery[root] = low[root] = 0;
  long long clock = 1;
  std::vector<Entry> stack{{root, kNone, 0}};
  while (!stack.empty()) {
    const Entry top = stack.back();
    stack.pop_back();
    const std::size_t v = top.node;
    if (top.position < adjacent[v].size()) {
      stack.push_back({v, top.parentPair, top.position + 1});
      const auto [w, j] = adjacent[v][top.position];
      if (j == top.parentPair || used[j]) continue;
      used[j] = true;
      records.push_back({j, v, w});
      if (discovery[w] < 0) {
        discovery[w] = low[w] = clock++;
        stack.push_back({w, j, 0});
      } else {
        low[v] = std::min(low[v], discovery[w]);
      }
      continue;
    }
    if (stack.empty()) continue;
    const std::size_t u = stack.back().node;
    low[u] = std::min(low[u], low[v]);
    if (discovery[u] < low[v]) records.push_back({top.parentPair, v, u});  // a bridge: both ways
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const EdgeRecord& a, const EdgeRecord& b) { return a.pair < b.pair; });
  return records;
}

std::vector<EdgeRecord> alongFlow_(const std::vector<Node>& nodes, const std::vector<EdgePair>& pairs,
                                   const std::vector<JsonObject>& edgeValues, const std::vector<EdgeRecord>& records) {
  const std::size_t n = nodes.size();
  auto edgeCapacity = [&](std::size_t j) -> std::optional<double> {
    if (j >= edgeValues.size()) return std::nullopt;
    const Json capacity = edgeValues[j].get("capacity");
    return capacity.isNumber() ? std::optional<double>(capacity.asNumber()) : std::nullopt;
  };
  bool anyCapacity = false;
  for (std::size_t j = 0; j < pairs.size(); ++j) anyCapacity = anyCapacity || edgeCapacity(j).has_value();
  for (const Node& node : nodes) anyCapacity = anyCapacity || nodeCapacity(node).has_value();
  if (!anyCapacity) return records;

  FlowInput input;
  for (const Node& node : nodes) {
    input.nodeCapacity.push_back(nodeCapacity(node).value_or(kUnlimited));
    input.supply.push_back(amount(node, "supply", "supplies"));
    input.demand.push_back(amount(node, "demand", "demands"));
  }
  for (std::size_t j = 0; j < pairs.size(); ++j) input.pairCapacity.push_back(edgeCapacity(j).value_or(kUnlimited));

  std::vector<int> recordsOfPair(pairs.size(), 0);
  for (const EdgeRecord& r : records) ++recordsOfPair[r.pair];

  // With several commodities one flow of their sums may turn an edge that another
  // commodity needs the other way: each commodity's demand must reach it from that
  // commodity's own supplies. So each commodity gets a flow of its own within the
  // capacities the ones before it left, and a pair that two commodities cross in
  // opposite directions is passable both ways; each direction then holds the
  // capacity, so together they carry every commodity. When that falls short, the
  // one flow of the sums decides as for a single commodity.
  if (const std::vector<std::string> commodities = commoditiesOf(nodes); commodities.size() > 1) {
    FlowInput left = input;
    std::vector<bool> forward(pairs.size(), false), backward(pairs.size(), false);
    bool carried = true;
    for (const std::string& commodity : commodities) {
      for (std::size_t i = 0; i < n; ++i) {
        left.supply[i] = amountOf_(nodes[i], "supplies", commodity);
        left.demand[i] = amountOf_(nodes[i], "demands", commodity);
      }
      if (std::none_of(left.demand.begin(), left.demand.end(), [](double d) { return d > 0; })) continue;
      const std::optional<FlowResult> flow = flowAlong(pairs, left);
      if (!flow) {
        carried = false;
        break;
      }
      for (std::size_t j = 0; j < pairs.size(); ++j) {
        const double net = flow->net[j];
        if (net > 1e-9) forward[j] = true;
        if (net < -1e-9) backward[j] = true;
        left.pairCapacity[j] = std::max(0.0, left.pairCapacity[j] - std::fabs(net));
      }
      for (std::size_t i = 0; i < n; ++i) left.nodeCapacity[i] = std::max(0.0, left.nodeCapacity[i] - flow->through[i]);
    }
    if (carried) {
      std::vector<EdgeRecord> out;
      for (const EdgeRecord& r : records) {
        const auto [a, b] = pairs[r.pair];
        if (recordsOfPair[r.pair] > 1 || (!forward[r.pair] && !backward[r.pair])) {
          out.push_back(r);
          continue;
        }
        if (forward[r.pair]) out.push_back({r.pair, a, b});
        if (backward[r.pair]) out.push_back({r.pair, b, a});
      }
      return out;
    }
  }

  const std::optional<FlowResult> flow = flowAlong(pairs, input);
  if (!flow) return records;
  std::vector<EdgeRecord> out;
  for (const EdgeRecord& r : records) {
    const double net = flow->net[r.pair];
    if (recordsOfPair[r.pair] > 1 || std::fabs(net) < 1e-9)
      out.push_back(r);
    else if (net > 0)
      out.push_back({r.pair, pairs[r.pair].first, pairs[r.pair].second});
    else
      out.push_back({r.pair, pairs[r.pair].second, pairs[r.pair].first});
  }
  return out;
}

void addGeneratedNetwork(Scenario& scenario, const GeneratorPlan& plan, const GroupMap& groups,
                         const GeneratorSettings& settings, const std::function<Json(double)>& vary,
                         const std::string& name) {
  Network network = scenario.addNetwork(name, plan.directed());
  const std::vector<Node> nodes = scenario.nodes();
  const std::vector<EdgePair> pairs = edges_(nodes);

  std::vector<JsonObject> values;
  for (std::size_t j = 0; j < pairs.size(); ++j) {
    JsonObject v;
    for (const FieldSpec& f : plan.edgeFields())
      if (const auto mean = settings.mean("edge." + f.key)) v.set(f.key, vary(*mean));
    values.push_back(v);
  }

  std::vector<EdgeRecord> records;
  if (!plan.directed()) {
    for (std::size_t j = 0; j < pairs.size(); ++j) records.push_back({j, pairs[j].first, pairs[j].second});
  } else {
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < nodes.size(); ++i) index[nodes[i].id()] = i;
    std::vector<std::size_t> starts;
    if (auto it = groups.find("sources"); it != groups.end() && !it->second.empty()) {
      for (const Node& s : it->second) starts.push_back(index.at(s.id()));
    } else if (auto all = groups.find("nodes"); all != groups.end()) {
      if (const auto pair = farthest_(all->second)) starts.push_back(index.at(all->second[pair->first].id()));
    }
    records = directed_(nodes, pairs, starts);
    if (plan.module().id != "maxflow") records = alongFlow_(nodes, pairs, values, records);
  }

  std::vector<Edge> edges;
  for (const EdgeRecord& r : records) {
    Edge edge = network.addEdge(nodes[r.from].id(), nodes[r.to].id());
    for (const auto& [key, value] : values[r.pair]) edge.set(key, value.deepCopy());
    edges.push_back(edge);
  }

  if (plan.module().usesModes) {
    std::vector<double> lengths;
    for (const EdgeRecord& r : records)
      lengths.push_back(km_(nodes[pairs[r.pair].first].position(), nodes[pairs[r.pair].second].position()));
    std::vector<double> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return;
    const double median = sorted[sorted.size() / 2];
    for (std::size_t k = 0; k < edges.size(); ++k) {
      if (!(lengths[k] < median)) continue;
      JsonObject modes;
      modes.set("M1", JsonObject());
      edges[k].set("modes", modes);
    }
  }
}

}  // namespace app
