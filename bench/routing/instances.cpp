/*
 * Turns routing instances from three text formats, or from a seeded generator, into one Instance,
 * and looks up best known results in a table beside the instance file. readInstance picks the
 * reader by the first line: a colon means TSPLIB, three leading numbers mean the
 * pickup-and-delivery format, anything else Solomon. Every route builds its distance matrix
 * through euclidean, and coordinates, demands, windows and service times share one node index.
 * Where there are time windows, distances and times carry the same factor of 1000, so that they
 * can be added and compared as integers.
 */
#include "instances.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

// Carriage returns count as blanks, so files with Windows line ends compare equal to the plain
// section names.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Scaling comes before rounding, which keeps decimals: points (0,0) and (1,1) are 1 apart at scale
// 1 and 1414 at scale 1000.
std::vector<std::vector<int64_t>> euclidean(const std::vector<std::pair<double, double>>& xy, double scale,
                                            bool round) {
  const size_t n = xy.size();
  std::vector<std::vector<int64_t>> d(n, std::vector<int64_t>(n, 0));
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b) {
      const double dx = xy[a].first - xy[b].first, dy = xy[a].second - xy[b].second;
      const double value = std::sqrt(dx * dx + dy * dy) * scale;
      d[a][b] = round ? static_cast<int64_t>(std::llround(value)) : static_cast<int64_t>(value + 0.5);
    }
  return d;
}

// TSPLIB and CVRPLIB: "KEY : value" lines, then sections.
Instance readTsplib(std::ifstream& in, const std::string& path) {
  Instance inst;
  std::map<std::string, std::string> keys;
  std::vector<std::pair<double, double>> xy;
  std::string line;
  std::string section;
  int dimension = 0;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line == "EOF") continue;
    const auto colon = line.find(':');
    // Only lines before the first section are read as keys; "CAPACITY : 100" is stored as CAPACITY
    // with the value 100.
    if (colon != std::string::npos && section.empty()) {
      keys[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
      continue;
    }
    if (line.find("_SECTION") != std::string::npos) {
      section = line;
      // The tables are sized here, so DIMENSION has to precede the sections. Without it they stay
      // empty and the at() calls below throw on the first row.
      if (keys.count("DIMENSION")) dimension = std::stoi(keys["DIMENSION"]);
      if (section == "NODE_COORD_SECTION") xy.assign(static_cast<size_t>(dimension), {0, 0});
      if (section == "DEMAND_SECTION") inst.demand.assign(static_cast<size_t>(dimension), 0);
      continue;
    }
    std::istringstream row(line);
    if (section == "NODE_COORD_SECTION") {
      int id;
      double x, y;
      row >> id >> x >> y;
      // Ids count from 1; at() also rejects 0, because the subtraction then wraps to a huge index.
      xy.at(static_cast<size_t>(id - 1)) = {x, y};
    } else if (section == "DEMAND_SECTION") {
      int id;
      int64_t q;
      row >> id >> q;
      inst.demand.at(static_cast<size_t>(id - 1)) = q;
    } else if (section == "DEPOT_SECTION") {
      int id;
      row >> id;
      // The -1 that ends the list is skipped; of several depots the last one stays.
      if (id > 0) inst.depot = id - 1;
    }
  }
  // A file without this key fails here as well, since the lookup yields an empty string.
  if (keys["EDGE_WEIGHT_TYPE"] != "EUC_2D") throw std::runtime_error(path + ": only EUC_2D is read");
  inst.name = keys["NAME"];
  inst.dist = euclidean(xy, 1.0, false);  // TSPLIB nint
  inst.xy = xy;
  if (keys.count("CAPACITY")) {
    inst.kind = "cvrp";
    inst.capacity = std::stoll(keys["CAPACITY"]);
    // The fleet size is taken from the name: "A-n32-k5" gives 5, and a name without "-k" gives 1.
    const auto k = inst.name.rfind("-k");
    inst.vehicles = k == std::string::npos ? 1 : std::stoi(inst.name.substr(k + 2));
    // The X set has an unlimited fleet (its k is the fewest routes, and some best-known
    // solutions use more): one vehicle per customer leaves the count free.
    if (inst.name.rfind("X-", 0) == 0) inst.vehicles = std::max(1, static_cast<int>(xy.size()) - 1);
  } else {
    inst.kind = "tsp";
    inst.demand.assign(xy.size(), 0);
  }
  return inst;
}

Instance readSolomon(std::ifstream& in, const std::string& first) {
  Instance inst;
  inst.kind = "vrptw";
  inst.name = trim(first);
  inst.scale = 1000;
  std::string line;
  std::vector<std::pair<double, double>> xy;
  bool customers = false, vehicleLine = false;
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t.empty()) continue;
    if (t.rfind("VEHICLE", 0) == 0) {
      vehicleLine = true;
      continue;
    }
    if (t.rfind("NUMBER", 0) == 0) continue;
    if (t.rfind("CUSTOMER", 0) == 0) {
      customers = true;
      continue;
    }
    // This test must follow the one for CUSTOMER, which starts with the same letters; the other
    // way round no customer row would ever be read.
    if (t.rfind("CUST", 0) == 0) continue;
    std::istringstream row(t);
    // The first row after the VEHICLE heading that is not the NUMBER line holds fleet size and
    // capacity; clearing the flag ends this state.
    if (vehicleLine && !customers) {
      row >> inst.vehicles >> inst.capacity;
      vehicleLine = false;
      continue;
    }
    if (!customers) continue;
    double id, x, y, demand, ready, due, service;
    if (!(row >> id >> x >> y >> demand >> ready >> due >> service)) continue;
    // The position in the file, not the id, becomes the node index, so the depot's row has to come
    // first to be node 0.
    xy.emplace_back(x, y);
    inst.demand.push_back(static_cast<int64_t>(demand));
    // The fraction is dropped before scaling: 161 becomes 161000, and 12.7 becomes 12000.
    inst.window.emplace_back(static_cast<int64_t>(ready) * inst.scale, static_cast<int64_t>(due) * inst.scale);
    inst.service.push_back(static_cast<int64_t>(service) * inst.scale);
  }
  inst.dist = euclidean(xy, static_cast<double>(inst.scale), true);
  inst.xy = xy;
  return inst;
}

Instance readLiLim(std::ifstream& in, const std::string& first, const std::string& path) {
  Instance inst;
  inst.kind = "pdptw";
  // The format has no name line, so the file name serves: "lc101.txt" gives "lc101".
  inst.name = std::filesystem::path(path).stem().string();
  inst.scale = 1000;
  {
    std::istringstream head(first);
    head >> inst.vehicles >> inst.capacity;
  }
  std::string line;
  std::vector<std::pair<double, double>> xy;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    double id, x, y, demand, ready, due, service, pickup, delivery;
    if (!(row >> id >> x >> y >> demand >> ready >> due >> service >> pickup >> delivery)) continue;
    xy.emplace_back(x, y);
    inst.demand.push_back(static_cast<int64_t>(demand));
    inst.window.emplace_back(static_cast<int64_t>(ready) * inst.scale, static_cast<int64_t>(due) * inst.scale);
    inst.service.push_back(static_cast<int64_t>(service) * inst.scale);
    // Only the pickup's row adds the pair, so each is stored once: id 3 with demand 10 and
    // delivery 75 gives (3, 75). Ids are used as node indices, so the rows must be numbered from 0
    // in file order.
    if (demand > 0 && delivery > 0) inst.pairs.emplace_back(static_cast<int>(id), static_cast<int>(delivery));
  }
  inst.dist = euclidean(xy, static_cast<double>(inst.scale), true);
  inst.xy = xy;
  return inst;
}

// splitmix64: the same numbers on every library.
struct Draw {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 53 bits, as many as a double holds exactly, give a value from 0 up to but not
  // including 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Both ends are included, and hi must not be below lo: between(1, 10) is 1 plus a remainder of 0
  // to 9.
  int64_t between(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
};

}  // namespace

// All draws come from one sequence: coordinates, demands, windows, then the pairing. Adding or
// moving a draw changes everything after it for the same seed. Up to the demands the kinds agree,
// so equal arguments give them the same map.
Instance generatedInstance(const std::string& kind, int customers, bool longRoutes, uint64_t seed) {
  constexpr int64_t kDay = 1000, kStop = 10;
  Instance inst;
  inst.kind = kind;
  inst.name = "gen-" + kind + (longRoutes ? "-long-" : "-") + std::to_string(customers);
  inst.scale = 1000;
  Draw draw{seed};
  std::vector<std::pair<double, double>> xy = {{50, 50}};
  for (int c = 0; c < customers; ++c) xy.emplace_back(100 * draw.unit(), 100 * draw.unit());
  inst.xy = xy;
  inst.dist = euclidean(xy, static_cast<double>(inst.scale), true);
  inst.capacity = longRoutes ? 2000 : 200;
  inst.vehicles = std::max(1, customers / 4);
  inst.demand.push_back(0);
  for (int c = 0; c < customers; ++c) inst.demand.push_back(draw.between(1, 10));
  // This kind leaves windows and service times empty.
  if (kind == "cvrp") return inst;
  const int64_t day = longRoutes ? 20 * kDay : kDay;
  inst.window.emplace_back(0, day * inst.scale);
  inst.service.push_back(0);
  for (int c = 1; c <= customers; ++c) {
    // Unscaled: reachable from the depot, and back from the window's end with the stop.
    const int64_t there = inst.dist[0][static_cast<size_t>(c)] / inst.scale + 1;
    // The added 1 makes up for the fraction lost in the division: a distance of 70711 counts as
    // 71.
    const int64_t back = inst.dist[static_cast<size_t>(c)][0] / inst.scale + 1;
    const int64_t width = longRoutes ? draw.between(day / 4, day / 2) : draw.between(100, 300);
    // Example for the short day: with there and back 41 and width 300, ready lies in 41..649 and
    // the window closes by 949. No customer is further than 71 from the depot, so the upper bound
    // is at least 619; std::max matters only if the constants change.
    const int64_t ready = draw.between(there, std::max(there, day - width - back - kStop));
    inst.window.emplace_back(ready * inst.scale, std::min(ready + width, day - back - kStop) * inst.scale);
    inst.service.push_back(kStop * inst.scale);
  }
  if (kind != "pdptw") return inst;
  std::vector<int> order;
  for (int c = 1; c <= customers; ++c) order.push_back(c);
  for (size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[static_cast<size_t>(draw.next() % k)]);
  // With an odd count the last customer of the shuffled order stays unpaired and keeps its own
  // demand and window: 7 customers give 3 pairs.
  for (size_t k = 0; k + 1 < order.size(); k += 2) {
    const int pickup = order[k], delivery = order[k + 1];
    inst.pairs.emplace_back(pickup, delivery);
    // The delivery's own drawn demand is replaced, so that each pair's load sums to zero.
    inst.demand[static_cast<size_t>(delivery)] = -inst.demand[static_cast<size_t>(pickup)];
    // The delivery stays open from its pickup's opening to the end of the day.
    const auto& w = inst.window[static_cast<size_t>(pickup)];
    // Unlike the value of this name above, this one is scaled: a distance of 41000 gives 42000,
    // and the delivery's window closes at 990000 - 42000 = 948000.
    const int64_t back = inst.dist[static_cast<size_t>(delivery)][0] + inst.scale;
    inst.window[static_cast<size_t>(delivery)] = {w.first, (day - kStop) * inst.scale - back};
  }
  return inst;
}

Instance readInstance(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string first;
  std::getline(in, first);
  if (first.find(':') != std::string::npos) {
    // The first line is itself a key line, so the reader has to see it again; the other readers
    // get it as an argument.
    in.seekg(0);
    return readTsplib(in, path);
  }
  std::istringstream probe(first);
  double a, b, c;
  if (probe >> a >> b >> c) return readLiLim(in, first, path);
  return readSolomon(in, first);
}

std::optional<BestKnown> bestKnown(const std::string& path, const std::string& name) {
  const auto file = std::filesystem::path(path).parent_path() / "BKS.tsv";
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const auto tab2 = line.find('\t', tab + 1);
    // Only the second column is kept, without remarks in later columns; a repeated name overwrites
    // the earlier row.
    rows[line.substr(0, tab)] = line.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1);
  }
  // The order sets the preference: a row with the suffix wins over one with the plain name.
  for (const std::string& key : {name + ".100.hier", name}) {
    auto it = rows.find(key);
    if (it == rows.end()) continue;
    BestKnown best;
    const std::string& text = it->second;
    const auto veh = text.find(" veh / ");
    if (veh != std::string::npos) {
      best.vehicles = std::stoi(text.substr(0, veh));
      // The separator is 7 characters long: "10 veh / 828.94" gives 10 vehicles and the value
      // 828.94.
      best.value = std::stod(text.substr(veh + 7));
    } else {
      best.value = std::stod(text);
    }
    return best;
  }
  return std::nullopt;
}

}  // namespace bench
