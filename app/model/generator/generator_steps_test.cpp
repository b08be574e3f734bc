/*
 * Checks the generator's steps one by one, from distances to the scaling of supplies. Distances
 * are compared with the external program GeodSolve, which must be on the path. The city choice and
 * the farthest pair take shortcuts, so both are also run against plain versions written out here,
 * which compare all candidates directly and must give the same result, order and ties included.
 * The cover tests build small scenarios by hand and read the scaled values back from their nodes.
 */
#include "app/model/generator/generator_steps.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <numbers>
#include <sstream>

#include "app/base/assets.h"
#include "app/base/json_text.h"
#include "app/model/generator/point_sets_test.h"
#include "app/model/geo.h"
#include "app/modules/modules.h"

namespace app {
namespace {

// GeodSolve (GeographicLib) for the exact distances in metres, one line per pair.
std::vector<double> geodSolve(const std::vector<std::pair<GeoPoint, GeoPoint>>& pairs) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("GeodSolve"));
  // An empty or short list is how a missing program or a timeout is reported; the caller's size
  // check then fails the test.
  if (program.isEmpty()) return {};
  std::ostringstream input;
  // 17 significant digits carry a double through text unchanged, so both sides measure the same
  // points.
  input.precision(17);
  for (const auto& [a, b] : pairs) input << a.lat << " " << a.lon << " " << b.lat << " " << b.lon << "\n";
  QProcess p;
  p.start(program, {QStringLiteral("-i")});
  p.write(QByteArray::fromStdString(input.str()));
  // Ends the program's input; without it GeodSolve would go on waiting for lines until the timeout
  // of 30 seconds.
  p.closeWriteChannel();
  if (!p.waitForFinished(30000)) return {};
  std::istringstream output(p.readAllStandardOutput().toStdString());
  std::vector<double> metres;
  // Each answer line holds two azimuths and then the distance; only the distance is kept.
  double azi1 = 0, azi2 = 0, s12 = 0;
  while (output >> azi1 >> azi2 >> s12) metres.push_back(s12);
  return metres;
}

TEST(GeneratorKm, AgreesWithGeographicLibOnCityPairs) {
  const std::vector<City> cities = parseCities(*resourceAssets()("assets/data/cities.tsv"));
  std::vector<std::pair<GeoPoint, GeoPoint>> pairs;
  for (std::size_t i = 0; pairs.size() < 50; ++i) {
    // Two different strides through the list give a fixed but scattered mix of pairs, the same on
    // each run.
    const GeoPoint a = cities[(i * 397) % cities.size()].position, b = cities[(i * 7919 + 13) % cities.size()].position;
    if (vincentyMetres(a, b)) pairs.emplace_back(a, b);  // the fallback has its own case below
  }
  // Equal points take the shortcut in km_ and must agree with the exact distance 0.
  pairs.emplace_back(GeoPoint{52.52437, 13.41053}, GeoPoint{52.52437, 13.41053});
  const std::vector<double> exact = geodSolve(pairs);
  ASSERT_EQ(exact.size(), pairs.size()) << "GeodSolve (geographiclib-tools) is needed";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const double km = km_(pairs[i].first, pairs[i].second);
    EXPECT_EQ(km, std::round(km));
    // Rounding to whole kilometres may be off by half a kilometre; the tiny rest allows for
    // floating-point error.
    EXPECT_LE(std::fabs(km - exact[i] / 1000), 0.5 + 1e-6) << i;
  }
}

TEST(GeneratorKm, NearlyAntipodalFallsBackToTheSphere) {
  const GeoPoint a{40.0, -3.7}, b{-40.2, 176.5};
  EXPECT_FALSE(vincentyMetres(a, b)) << "this pair does not settle";
  // The tolerance of 0.1 %, about 20 km, leaves room for the difference between sphere and
  // ellipsoid.
  EXPECT_NEAR(km_(a, b), 19979.4, 19979.4 * 0.001);
  EXPECT_EQ(km_(a, a), 0);
  // Pins the rule that a distance that is not finite becomes 0 rather than spreading NaN into
  // comparisons.
  EXPECT_EQ(km_(a, {std::nan(""), 1}), 0);
  EXPECT_EQ(km_({0, 0}, {0, 1}), 111);  // 111.3 km on the equator
}

std::vector<City> grid(int n, double step) {
  std::vector<City> out;
  for (int i = 0; i < n; ++i)
    out.push_back({"C" + std::to_string(i), {50 + step * (i % 10), 10 + step * (i / 10)}, "DE"});
  return out;
}

TEST(GeneratorPick, TooFewCities) {
  RandomSource random(1);
  try {
    pick_(grid(12, 0.1), 20, random);
    // Reached only when nothing was thrown, so a silent return of too few cities also fails.
    FAIL();
  } catch (const GeneratorException& e) {
    EXPECT_EQ(e.key(), "ui.generator.tooFew");
    EXPECT_EQ(e.args().get("n").asInt(), 20);
    EXPECT_EQ(e.args().get("cities").asInt(), 12);
  }
}

TEST(GeneratorPick, CitiesWellApartAndDeterministic) {
  const std::vector<City> cities = grid(100, 0.1);  // about 100 km by 70 km
  RandomSource r1(4711), r2(4711), r3(4712);
  const std::vector<City> a = pick_(cities, 10, r1), b = pick_(cities, 10, r2), c = pick_(cities, 10, r3);
  auto names = [](const std::vector<City>& v) {
    std::string s;
    for (const City& x : v) s += x.name + " ";
    return s;
  };
  // The names are joined in the order of choice, so the same seed must repeat the order as well as
  // the set.
  EXPECT_EQ(names(a), names(b));
  EXPECT_NE(names(a), names(c));
  ASSERT_EQ(a.size(), 10u);
  double closest = 1e9;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = i + 1; j < a.size(); ++j) closest = std::min(closest, km_(a[i].position, a[j].position));
  EXPECT_GE(closest, 10) << "the first pass's spacing: 0.7 × the radius of a node's share of 64 km × 100 km";
}

TEST(GeneratorPick, CitiesAtOnePlaceAreTakenInShuffledOrder) {
  std::vector<City> same;
  for (int i = 0; i < 8; ++i) same.push_back({"S" + std::to_string(i), {52, 13}, "DE"});
  // Two generators with one seed: the first is used up inside pick_, the second replays the same
  // draws for the shuffle by hand.
  RandomSource random(7), shuffle(7);
  const std::vector<City> picked = pick_(same, 5, random);
  // The same Fisher–Yates order by hand: spacing 0, so the first 5 are taken.
  std::vector<int> order{0, 1, 2, 3, 4, 5, 6, 7};
  for (std::size_t i = order.size(); i-- > 1;) std::swap(order[i], order[shuffle.below(i + 1)]);
  ASSERT_EQ(picked.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(picked[k].name, "S" + std::to_string(order[k]));
}

// The choice as its definition reads: every candidate against every chosen city.
std::vector<City> pickByDefinition(const std::vector<City>& cities, std::size_t n, RandomSource& random) {
  // Needs 1 to cities.size() as n, since it does not check: with more the loop would never end.
  // The formula for the spacing, the factor 0.7 and the draws must stay equal to those in pick_,
  // or the comparison below loses its meaning.
  GeoPoint sw = cities[0].position, ne = sw;
  for (const City& c : cities) {
    sw = {std::min(sw.lat, c.position.lat), std::min(sw.lon, c.position.lon)};
    ne = {std::max(ne.lat, c.position.lat), std::max(ne.lon, c.position.lon)};
  }
  double spacing = 0.7 * std::sqrt(km_(sw, {sw.lat, ne.lon}) * km_(sw, {ne.lat, sw.lon}) /
                                   (static_cast<double>(n) * std::numbers::pi));
  std::vector<City> order = cities;
  for (std::size_t i = order.size(); i-- > 1;) std::swap(order[i], order[random.below(i + 1)]);
  for (;;) {
    std::vector<City> chosen;
    for (const City& c : order) {
      if (!std::all_of(chosen.begin(), chosen.end(),
                       [&](const City& o) { return km_(c.position, o.position) >= spacing; }))
        continue;
      chosen.push_back(c);
      if (chosen.size() == n) return chosen;
    }
    spacing = spacing >= 1 ? 0.7 * spacing : 0;
  }
}

TEST(GeneratorPick, AsByItsDefinition) {
  for (const testing::PointSet& set : testing::pointSets(3)) {
    std::vector<City> cities;
    for (std::size_t i = 0; i < set.points.size() && i < 200; ++i)
      cities.push_back({std::to_string(i), set.points[i], "XX"});
    // Asking for all the cities makes the spacing shrink over further passes unless they happen to
    // lie far enough apart, which exercises the clearing and reuse of the index; 2 tends to end in
    // the first pass.
    for (std::size_t n : {std::size_t{2}, cities.size() / 3, cities.size()})
      for (std::int64_t seed : {1, 4711}) {
        // Separate generators with the same seed, because a shared one would give the second
        // search other draws.
        RandomSource fast(seed), slow(seed);
        std::string got, expected;
        for (const City& c : pick_(cities, n, fast)) got += c.name + " ";
        for (const City& c : pickByDefinition(cities, n, slow)) expected += c.name + " ";
        EXPECT_EQ(got, expected) << set.name << ", " << n << " of " << cities.size() << ", seed " << seed;
      }
  }
}

class Steps : public ::testing::Test {
 protected:
  // Puts the node into the scenario and under the group key; a null role creates a node without
  // roles.
  Node add(GeoPoint at, const char* role, const char* group) {
    Node n = s.addNode(at, role ? std::vector<std::string>{role} : std::vector<std::string>{});
    groups[group].push_back(n);
    return n;
  }
  Scenario s = Scenario::empty();
  GroupMap groups;
};

TEST_F(Steps, FarthestPairFirstMetAmongEquals) {
  std::vector<Node> nodes{s.addNode({0, 0}, {}), s.addNode({0, 1}, {}), s.addNode({0, 2}, {}), s.addNode({0, 1.5}, {})};
  // The pair (2, 0) is as far apart as (0, 2) but is met later, so it must not replace it.
  EXPECT_EQ(farthest_(nodes), (std::pair<std::size_t, std::size_t>{0, 2}));
  // Equal distances both ways: the earlier first node wins.
  std::vector<Node> two{nodes[1], nodes[0]};
  EXPECT_EQ(farthest_(two), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_FALSE(farthest_({nodes[0]}));
  EXPECT_FALSE(farthest_({}));
}

// Every ordered pair in turn; a pair replaces the best only when strictly farther.
TEST_F(Steps, FarthestPairAsByItsDefinition) {
  for (const testing::PointSet& set : testing::pointSets(2)) {
    std::vector<Node> nodes;
    // The limit of 250 keeps the plain search at 62,500 distances per order, since it measures all
    // ordered pairs.
    for (std::size_t i = 0; i < set.points.size() && i < 250; ++i) nodes.push_back(s.addNode(set.points[i], {}));
    // Also the same points in reverse order, so that ties are met the other way round.
    for (bool reversed : {false, true}) {
      if (reversed) std::reverse(nodes.begin(), nodes.end());
      std::pair<std::size_t, std::size_t> best{0, 1};
      double bestKm = km_(nodes[0].position(), nodes[1].position());
      for (std::size_t a = 0; a < nodes.size(); ++a)
        for (std::size_t b = 0; b < nodes.size(); ++b)
          if (const double d = km_(nodes[a].position(), nodes[b].position()); d > bestKm) best = {a, b}, bestKm = d;
      EXPECT_EQ(farthest_(nodes), best) << set.name << (reversed ? ", reversed" : "");
    }
  }
}

TEST_F(Steps, Locations) {
  // No candidates at all still gives 1; below, 6 give 2 and a seventh gives 3.
  EXPECT_EQ(locations_(groups), 1);
  for (int i = 0; i < 6; ++i) add({50, 10.0 + i}, "candidate", "sources");
  EXPECT_EQ(locations_(groups), 2);
  add({51, 10}, "candidate", "sources");
  EXPECT_EQ(locations_(groups), 3);
  // Suppliers sit in the same group but lack the role "candidate", so they are not counted.
  GroupMap suppliers{{"sources", {s.addNode({1, 1}, {"supplier"})}}};
  EXPECT_EQ(locations_(suppliers), 1);
}

// tpp: 3 suppliers against 300 demand.
TEST_F(Steps, CoverScalesSuppliesUpToTheDemand) {
  struct Case {
    std::vector<double> supplies;
    bool integers;
    std::vector<double> expected;
  } cases[] = {
      {{100, 100, 80}, true, {108, 108, 86}},  // × 300/280, rounded up
      {{100, 100, 80}, false, {100 * 300.0 / 280, 100 * 300.0 / 280, 80 * 300.0 / 280}},
      {{100, 100, 100}, true, {100, 100, 100}},  // enough: unchanged
      {{200, 200, 0}, true, {200, 200, 0}},
      {{0, 0, 0}, true, {0, 0, 0}},  // nothing to scale
  };
  for (const Case& c : cases) {
    Scenario doc = Scenario::empty();
    GroupMap g;
    for (double v : c.supplies) {
      Node n = doc.addNode({50, 10}, {"supplier"});
      n.set("supply", v);
      g["sources"].push_back(n);
    }
    for (double d : {100.0, 120.0, 80.0}) {
      Node n = doc.addNode({51, 10}, {"customer"});
      n.set("demand", d);
      g["destinations"].push_back(n);
    }
    cover_(g, {}, c.integers, false, std::nullopt);
    for (std::size_t i = 0; i < c.supplies.size(); ++i)
      EXPECT_DOUBLE_EQ(g["sources"][i]["supply"].asNumber(), c.expected[i]) << c.supplies[0] << " " << i;
    if (c.integers && c.supplies[0] == 100 && c.supplies[2] == 80) {
      // The rounded amount must be stored as an integer, not as a real number with a whole value.
      EXPECT_TRUE(g["sources"][0]["supply"].isInt());
    }
  }
}

TEST_F(Steps, CoverCapacitiesAndCommodities) {
  // Capacitated: 1.25 × demand 200 = 250 against the sum of the p largest capacities.
  for (const auto& [p, expectedFirst] : std::vector<std::pair<std::optional<long long>, double>>{
           {std::nullopt, 100 * 250.0 / 200}, {1, 100 * 250.0 / 100}, {3, 100 * 250.0 / 200}}) {
    Scenario doc = Scenario::empty();
    GroupMap g;
    for (double cap : {100.0, 60.0, 40.0}) {
      Node n = doc.addNode({50, 10}, {"candidate"});
      n.set("capacity", cap);
      n.set("supply", 1);
      g["sources"].push_back(n);
    }
    Node d = doc.addNode({51, 10}, {"customer"});
    d.set("demand", 200);
    g["destinations"].push_back(d);
    cover_(g, {}, false, true, p);
    EXPECT_DOUBLE_EQ(g["sources"][0]["capacity"].asNumber(), expectedFirst);
    EXPECT_EQ(g["sources"][0]["supply"].asNumber(), 1) << "supplies stay";
  }
  // Commodities: each balanced on its own.
  Scenario doc = Scenario::empty();
  GroupMap g;
  Node src = doc.addNode({50, 10}, {"supplier"});
  src.set("supplies", readJson(R"({"G1": 10, "G2": 50})"));
  Node dst = doc.addNode({51, 10}, {"customer"});
  dst.set("demands", readJson(R"({"G1": 25, "G2": 30})"));
  g["sources"].push_back(src);
  g["destinations"].push_back(dst);
  // G1 has 10 against 25 and is raised to exactly 25; G2 has 50 against 30 and stays, which shows
  // that a surplus of one commodity does not make up for another.
  cover_(g, {"G1", "G2"}, true, false, std::nullopt);
  // Comparing the text also checks that the scaled number is written without decimals and that the
  // entries keep their order. The change is read through src, the node from before it was put into
  // the group.
  EXPECT_EQ(writeJsonLine(src["supplies"]), R"({"G1":25,"G2":50})");
}

}  // namespace
}  // namespace app
