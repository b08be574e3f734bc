/*
 * Generates scenarios from fixed settings and checks what comes out: the same text for the same
 * seed, pinned hashes, roles, value ranges, problem parameters, covered demand and refusals. Most
 * tests take the settings of defaults(), change a field or two, hand them to make() and read the
 * nodes back, often through withRole(). make() adds the shared label and names, so the literal
 * texts that the tests expect come from those two. The parsed city list is shared by the tests,
 * which only read it.
 */
#include "app/model/generator/generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "app/base/assets.h"
#include "app/base/json_text.h"
#include "app/model/generator/generator_steps.h"
#include "app/modules/modules.h"

namespace app {
namespace {

// Parsed on the first call and kept for the rest of the run, so the reference stays valid for
// every test that uses it.
const std::vector<City>& cityList() {
  static const std::vector<City> cities = parseCities(*resourceAssets()("assets/data/cities.tsv"));
  return cities;
}

// Writes out DE alone and hands other codes through, so a test can tell the label in an address
// from the code in the address details.
std::string label(const std::string& code) { return code == "DE" ? "Deutschland" : code; }

// Tests compare these texts literally: "Random" as the document's name, "Net" as the network of a
// maxflow problem, "Truck" as the vehicle's name, and Road and Rail, in this order, as modes M1
// and M2.
const GeneratorNames names{{"Road", "Rail"}, "Random", "Net", "Problem", "Truck"};

// The dialog's first settings for a module: default counts, every default mean.
GeneratorSettings defaults(const std::string& module, std::int64_t seed = 4711) {
  GeneratorSettings s;
  s.module = module;
  s.countries = {"DE"};
  s.variation = 0.2;
  s.integers = true;
  s.seed = seed;
  // Means are optional values under keys such as "destinations.demand"; a test can replace one,
  // erase it or set it to nullopt before it calls make().
  s.means = GeneratorPlan::of(*moduleFor(module)).defaultMeans();
  return s;
}

// A test that needs certain names or positions passes a small city list of its own in place of the
// shared one.
Scenario make(const GeneratorSettings& s, const std::vector<City>& cities = cityList()) {
  return generate(s, cities, label, names);
}

// Keeps the order of s.nodes(), which the pickup test needs to pair the k-th pickup with the k-th
// delivery. A node with several roles is found under each of them.
std::vector<Node> withRole(const Scenario& s, const std::string& role) {
  std::vector<Node> out;
  for (const Node& n : s.nodes()) {
    const auto roles = n.roles();
    if (std::find(roles.begin(), roles.end(), role) != roles.end()) out.push_back(n);
  }
  return out;
}

// Compares whole documents as text, so a different order of members or a different last digit
// between two runs fails just as a different value does.
TEST(Generate, SameSeedSameDocumentForEveryModule) {
  for (const ModuleSpec* m : modules()) {
    const std::string a = make(defaults(m->id)).toText();
    EXPECT_EQ(a, make(defaults(m->id)).toText()) << m->id;
    EXPECT_NE(a, make(defaults(m->id, 4712)).toText()) << m->id;
  }
}

// FNV-1a in 64 bits: each byte is mixed in by xor before the multiplication, and the product wraps
// modulo 2^64, which unsigned arithmetic guarantees. An empty text gives the start value.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  // Read as unsigned char: where char is signed, a byte above 127, as in a UTF-8 umlaut, would be
  // sign-extended and flip the upper bits of the hash too.
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Documents of a given seed stay as they were generated before: every module at
// 500 nodes from all countries and at 300 from three neighbouring ones, where
// whole-kilometre ties are common, pinned by the FNV-1a hash and length of their
// text. A change here means that a seed no longer gives the scenario it gave.
TEST(Generate, DocumentsOfASeedStayAsTheyWere) {
  struct Case {
    const char* module;
    std::int64_t nodes;
    // An empty set puts no limit on the countries.
    std::set<std::string> countries;
    std::uint64_t hash;
    std::size_t length;
  };
  // The length cannot stand in for the hash: pmedian and pcentre have the same lengths, 158238 and
  // 95083, and differ in their hashes alone.
  const std::vector<Case> cases{
      {"tpp", 500, {}, 0x617beb2cd6e0b004, 156952},
      {"tpp", 300, {"DE", "AT", "CH"}, 0x139edc74f854f87d, 94324},
      {"wlp", 500, {}, 0x45d9b38e08034599, 158143},
      {"wlp", 300, {"DE", "AT", "CH"}, 0x3570c894e1fd6958, 94988},
      {"pmedian", 500, {}, 0xadb5dcd37e087797, 158238},
      {"pmedian", 300, {"DE", "AT", "CH"}, 0x57fa3432f2d62172, 95083},
      {"pcentre", 500, {}, 0xacab66d2ad6d44d3, 158238},
      {"pcentre", 300, {"DE", "AT", "CH"}, 0xce36ebb5672af9e0, 95083},
      {"scp", 500, {}, 0xd2ff8b99a35b4932, 152684},
      {"scp", 300, {"DE", "AT", "CH"}, 0x21486d11ca5f2e35, 91726},
      {"mcp", 500, {}, 0xe6eaf4720cae31d3, 158177},
      {"mcp", 300, {"DE", "AT", "CH"}, 0x159892d4a2a74c54, 95022},
      {"contpmedian", 500, {}, 0x696a5223b6e81d8e, 157117},
      {"contpmedian", 300, {"DE", "AT", "CH"}, 0x134f097e66eae652, 94542},
      {"contpcentre", 500, {}, 0xcfc5de60013102b3, 157118},
      {"contpcentre", 300, {"DE", "AT", "CH"}, 0xd0544b5390909891, 94543},
      {"mincostflow", 500, {}, 0xb81a486bdc55d1cd, 210007},
      {"mincostflow", 300, {"DE", "AT", "CH"}, 0x823811b52281b24c, 121638},
      {"maxflow", 500, {}, 0x9b406127f85b4699, 211439},
      {"maxflow", 300, {"DE", "AT", "CH"}, 0xe419fb46d5f9e1e2, 120458},
      {"multicommodity", 500, {}, 0x7d4a84bbd52a56b6, 226080},
      {"multicommodity", 300, {"DE", "AT", "CH"}, 0x4056dbf9ea0cf13a, 131374},
      {"multimodal", 500, {}, 0xe167e3e002ada4b0, 232223},
      {"multimodal", 300, {"DE", "AT", "CH"}, 0x06afe89d819bba6f, 132744},
      {"multistagewlp", 500, {}, 0xe698d2b9aa995094, 258488},
      {"multistagewlp", 300, {"DE", "AT", "CH"}, 0xf5b8ce146e0185d4, 146785},
      {"shortestpath", 500, {}, 0xbe18d1af1c250ee1, 183464},
      {"shortestpath", 300, {"DE", "AT", "CH"}, 0x818a92198b3b15a2, 108555},
      {"tsp", 500, {}, 0xac1e66145cb31e10, 134057},
      {"tsp", 300, {"DE", "AT", "CH"}, 0x254d545695adb3e2, 80683},
      {"cpp", 500, {}, 0x2ba9e5318718400c, 183397},
      {"cpp", 300, {"DE", "AT", "CH"}, 0x226814fe923be4e9, 108488},
      {"vrp", 500, {}, 0x40e32647fb543e70, 155555},
      {"vrp", 300, {"DE", "AT", "CH"}, 0xd0f90f58484f757f, 93469},
      {"pdp", 500, {}, 0xa23039a284aa7280, 282006},
      {"pdp", 300, {"DE", "AT", "CH"}, 0xc9fb412c2ce16c06, 169797},
  };
  for (const Case& c : cases) {
    const GeneratorPlan plan = GeneratorPlan::of(*moduleFor(c.module));
    // The hashes hold for exactly these settings. They are the same for each module, including
    // those that make no use of some of them, as tsp does with the cost per kilometre.
    GeneratorSettings s;
    s.module = c.module;
    s.countries = c.countries;
    s.means = plan.defaultMeans();
    s.variation = 0.3;
    s.integers = true;
    s.cover = true;
    s.commodityCount = 2;
    s.vehicleCapacity = 50;
    s.costPerKm = 1.5;
    s.seed = 4711;
    // The nodes shared out as the default counts are (pdp's deliveries follow its pickups).
    std::int64_t share = 0;
    // Leaves out pdp's destinations, whose count the generator ignores; counting them would shrink
    // the other groups. The deliveries of pdp thus come on top of the row's number of nodes.
    for (const GeneratorGroup& g : plan.groups())
      if (s.module != "pdp" || g.key != "destinations") share += plan.defaultCount(g);
    // Multiplies before it divides, since 3 / 11 alone would be 0. For tpp with 3 sources and 8
    // destinations, 500 nodes give 3 * 500 / 11 = 136 and 8 * 500 / 11 = 363, so rounding down may
    // leave the sum a little short (499 here). The lower bound of 1 keeps a small group from
    // vanishing.
    for (const GeneratorGroup& g : plan.groups())
      if (s.module != "pdp" || g.key != "destinations")
        s.counts[g.key] = std::max<std::int64_t>(1, plan.defaultCount(g) * c.nodes / share);
    // Passes its own label and names, with "Network" where the shared names have "Net", so a
    // change to label() or names leaves the pinned hashes alone.
    const std::string text = generate(s, cityList(), [](const std::string& code) { return code; },
                                      {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"})
                                 .toText();
    // An expectation and not an assertion, so one run reports every row that changed.
    EXPECT_EQ(fnv1a(text), c.hash) << c.module << ", " << c.nodes << " nodes";
    // Helps to read a failure: a new hash at the old length points to changed values, a new length
    // to text added or dropped.
    EXPECT_EQ(text.size(), c.length) << c.module << ", " << c.nodes << " nodes";
  }
}

TEST(Generate, TheDocument) {
  GeneratorSettings s = defaults("tpp");
  s.costPerKm = 1.5;
  const Scenario doc = make(s);
  EXPECT_EQ(doc.id(), "random-tpp-4711");
  EXPECT_EQ(doc.data().get("name").asString(), "Random");
  EXPECT_EQ(doc.matrix().get("costPerKm").asNumber(), 1.5);
  // Asks for the key itself: a module without vehicles or modes has no such member at all, not an
  // empty list.
  EXPECT_FALSE(doc.data().contains("vehicles"));
  EXPECT_FALSE(doc.data().contains("modes"));
  const std::vector<Node> nodes = doc.nodes();
  // Asserted, because the lines below index into the nodes and would read past the end of a
  // shorter list.
  ASSERT_EQ(nodes.size(), 11u);
  EXPECT_EQ(nodes[0].id(), "N1");
  EXPECT_EQ(nodes[0].roles(), std::vector<std::string>{"supplier"});
  // The suppliers come first, at 0 to 2, so index 3 is the first of the eight customers.
  EXPECT_EQ(nodes[3].roles(), std::vector<std::string>{"customer"});
  const JsonObject details = nodes[0].data().get("addressDetails").asObject();
  EXPECT_EQ(details.get("country").asString(), "DE");
  // The details keep the country's code, while the address shows its label.
  EXPECT_EQ(*nodes[0].address(), details.get("city").asString() + ", Deutschland");
  for (const Node& n : nodes) {
    const bool supplier = n.roles()[0] == "supplier";
    const Json v = n[supplier ? "supply" : "demand"];
    ASSERT_TRUE(v.isInt());
    // The variation of 0.2 spreads a supply mean of 100 over 80 to 120 and a demand mean of 30
    // over 24 to 36, both ends included.
    EXPECT_GE(v.asInt(), supplier ? 80 : 24);
    EXPECT_LE(v.asInt(), supplier ? 120 : 36);
  }
  const std::vector<Problem> problems = doc.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].type(), "tpp");
  EXPECT_EQ(problems[0].name(), "Problem");
  EXPECT_FALSE(problems[0].network());
  // Routing modules take no costs.
  s.module = "tsp";
  // The settings still hold the 1.5 from above and differ in the module alone, so it is the module
  // that decides whether the key is written.
  EXPECT_FALSE(make(s).matrix().contains("costPerKm"));
}

TEST(Generate, Vrp) {
  const Scenario doc = make(defaults("vrp"));
  ASSERT_EQ(doc.nodes().size(), 9u);
  EXPECT_EQ(withRole(doc, "depot").size(), 1u);
  const std::vector<Node> customers = withRole(doc, "customer");
  ASSERT_EQ(customers.size(), 8u);
  double largest = 0;
  for (const Node& c : customers) {
    // The mean of 20 with a variation of 0.2 allows 16 to 24.
    EXPECT_NEAR(c["demand"].asNumber(), 20, 4);
    largest = std::max(largest, c["demand"].asNumber());
    EXPECT_TRUE(c["serviceTime"].isNull());
  }
  ASSERT_EQ(doc.vehicles().size(), 1u);
  const JsonObject v = doc.vehicles()[0].asObject();
  EXPECT_EQ(v.get("id").asString(), "V1");
  EXPECT_EQ(v.get("name").asString(), "Truck");
  EXPECT_EQ(v.get("capacity").asNumber(), 100);
  GeneratorSettings small = defaults("vrp");
  // Below any demand that can be drawn, the least being 16. The generator has to raise the
  // capacity, or no customer could be served.
  small.vehicleCapacity = 5;
  const Scenario tight = make(small);
  double largestTight = 0;
  for (const Node& c : withRole(tight, "customer")) largestTight = std::max(largestTight, c["demand"].asNumber());
  // Raised to exactly the largest demand, with no margin on top.
  EXPECT_EQ(tight.vehicles()[0].asObject().get("capacity").asNumber(), largestTight);
  EXPECT_GE(largest, 16);
}

TEST(Generate, PickupsDeliverToTheirDelivery) {
  GeneratorSettings s = defaults("pdp");
  s.counts["destinations"] = 2;  // ignored: every pickup gets one
  const Scenario doc = make(s);
  const std::vector<Node> pickups = withRole(doc, "pickup"), deliveries = withRole(doc, "delivery");
  // Four pickups by default, and as many deliveries in spite of the 2 asked for. Both sizes are
  // asserted because the loop below indexes both lists.
  ASSERT_EQ(pickups.size(), 4u);
  ASSERT_EQ(deliveries.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(pickups[k]["deliveryTo"].asString(), deliveries[k].id());
  EXPECT_GE(doc.vehicles()[0].asObject().get("capacity").asNumber(), 100);
}

TEST(Generate, Parameters) {
  // tsp: the start is the first node of the farthest pair; no end under the default tour.
  const Scenario tsp = make(defaults("tsp"));
  const std::vector<Node> nodes = tsp.nodes();
  ASSERT_EQ(nodes.size(), 10u);
  for (const Node& n : nodes) EXPECT_TRUE(n.roles().empty());
  const JsonObject p = tsp.problems()[0].parameters();
  // farthest_ gives an optional pair of indices into the nodes and is dereferenced unchecked; the
  // asserted ten nodes make sure that there is a pair.
  EXPECT_EQ(p.get("startNode").asString(), nodes[farthest_(nodes)->first].id());
  EXPECT_TRUE(p.get("endNode").isNull());

  EXPECT_EQ(make(defaults("pmedian")).problems()[0].parameters().get("p").asInt(), 2);
  EXPECT_EQ(make(defaults("contpmedian")).problems()[0].parameters().get("p").asInt(), 1);
  const JsonObject mcp = make(defaults("mcp")).problems()[0].parameters();
  // The limit depends on the fixed-cost mean: 20000 with the default mean, and 2 once that mean is
  // erased below.
  EXPECT_EQ(mcp.get("maxSrcCost").asNumber(), 20000);
  EXPECT_TRUE(mcp.get("radius").isNull());
  GeneratorSettings noCost = defaults("mcp");
  noCost.means.erase("sources.fixedCost");
  EXPECT_EQ(make(noCost).problems()[0].parameters().get("maxSrcCost").asNumber(), 2);

  const Scenario maxflow = make(defaults("maxflow"));
  const JsonObject mf = maxflow.problems()[0].parameters();
  // One pair sets both ends, its first node the source and its second the sink. Swapping them, or
  // settling a tie in distance differently, would fail here.
  const auto pair = farthest_(maxflow.nodes());
  EXPECT_EQ(mf.get("source").asString(), maxflow.nodes()[pair->first].id());
  EXPECT_EQ(mf.get("sink").asString(), maxflow.nodes()[pair->second].id());
  EXPECT_EQ(maxflow.problems()[0].network(), "Net");
}

TEST(Generate, NamesOfCitiesPickedTwice) {
  const std::vector<City> cities{
      {"Neustadt", {50, 10}, "DE"}, {"Neustadt", {47, 16}, "AT"}, {"Wien", {48.2, 16.37}, "AT"}};
  GeneratorSettings s = defaults("tsp");
  // No country limit, so all three cities can be picked; with three nodes each is needed once, and
  // the result does not depend on the seed.
  s.countries.clear();
  s.counts["nodes"] = 3;
  std::set<std::string> got;
  for (const Node& n : make(s, cities).nodes()) got.insert(n.name());
  // The code is added only where a name occurs more than once, so "Wien" stays bare. A set is
  // compared because the order of the picks does not matter.
  EXPECT_EQ(got, (std::set<std::string>{"Neustadt (DE)", "Neustadt (AT)", "Wien"}));
}

TEST(Generate, Values) {
  // Values are compared as JSON text, since "30.0" and "30" are equal as numbers but tell a
  // decimal from a whole number. Decimals are rounded to two places, 33.5 becomes 34 as a whole
  // number, and negative means end at 0. 1e19 is beyond a 64-bit integer, and 1e307 times 100 is
  // beyond the largest double, so rounding by such steps would spoil them.
  struct Case {
    double mean;
    bool integers;
    const char* expected;
  } cases[] = {{30, false, "30.0"},
               {33.333, false, "33.33"},
               {33.5, true, "34"},
               {-5, false, "0.0"},
               {-5, true, "0"},
               // Means beyond what whole numbers or two decimals can change are kept as typed.
               {1e19, true, "10000000000000000000.0"},
               {1e307, false, "1e+307"}};
  for (const Case& c : cases) {
    GeneratorSettings s = defaults("tpp");
    // Without variation each value is its mean after rounding, which makes an exact text possible.
    s.variation = 0;
    s.integers = c.integers;
    s.means["destinations.demand"] = c.mean;
    for (const Node& n : withRole(make(s), "customer")) EXPECT_EQ(writeJsonLine(n["demand"]), c.expected) << c.mean;
  }
  GeneratorSettings none = defaults("tpp");
  // No mean leaves the field null, unlike a mean of -5, which gives 0.
  none.means["destinations.demand"] = std::nullopt;
  for (const Node& n : withRole(make(none), "customer")) EXPECT_TRUE(n["demand"].isNull());
}

TEST(Generate, CoverTpp) {
  GeneratorSettings s = defaults("tpp");
  s.cover = true;
  // Too little whatever is drawn: three supplies of at most 24 make 72, while eight demands of at
  // least 24 make 192.
  s.means["sources.supply"] = 20;  // 3 × about 20 against 8 × about 30
  const Scenario doc = make(s);
  double supply = 0, demand = 0;
  for (const Node& n : withRole(doc, "supplier")) supply += n["supply"].asNumber();
  for (const Node& n : withRole(doc, "customer")) demand += n["demand"].asNumber();
  EXPECT_GE(supply, demand);
  EXPECT_LE(supply, demand + 3);  // each rounded up once
  // The counter-check: the same settings without covering stay short, so it was the covering that
  // closed the gap above.
  s.cover = false;
  double uncovered = 0;
  for (const Node& n : withRole(make(s), "supplier")) uncovered += n["supply"].asNumber();
  EXPECT_LT(uncovered, demand);

  // A scaled supply that is whole stays whole: 3 × 7 against 3 × 29 gives each
  // supplier exactly 29 (7 × 87 / 21), not one more for a rounding error.
  GeneratorSettings exact = defaults("tpp");
  exact.cover = true;
  exact.variation = 0;
  exact.counts = {{"sources", 3}, {"destinations", 3}};
  exact.means["sources.supply"] = 7;
  exact.means["destinations.demand"] = 29;
  // The text also demands a whole number; a decimal would read "29.0".
  for (const Node& n : withRole(make(exact), "supplier")) EXPECT_EQ(writeJsonLine(n["supply"]), "29");
}

TEST(Generate, CoverCapacitatedLocation) {
  for (const char* module : {"wlp", "pmedian"}) {
    GeneratorSettings s = defaults(module);
    s.cover = true;
    // Setting a capacity mean is what makes the problem capacitated.
    s.means["sources.capacity"] = 10;
    const Scenario doc = make(s);
    EXPECT_TRUE(doc.problems()[0].parameters().get("isCapacitated").asBool()) << module;
    std::vector<double> capacities;
    double demand = 0;
    for (const Node& n : withRole(doc, "candidate")) capacities.push_back(n["capacity"].asNumber());
    for (const Node& n : withRole(doc, "customer")) demand += n["demand"].asNumber();
    // Sorting through reverse iterators puts the largest capacity first, as the sum below needs.
    std::sort(capacities.rbegin(), capacities.rend());
    // pmedian opens only p = 2 sites by default, so its two largest must be enough; for wlp all
    // candidates count.
    const std::size_t counted = std::string(module) == "pmedian" ? 2 : capacities.size();
    double available = 0;
    for (std::size_t i = 0; i < counted; ++i) available += capacities[i];
    // Covering keeps a quarter in reserve: a demand of 240 needs a capacity of 300. Rounding up
    // adds at most 1 per counted site, so pmedian may reach 302.
    EXPECT_GE(available, 1.25 * demand) << module;
    EXPECT_LE(available, 1.25 * demand + static_cast<double>(counted)) << module;
  }
  // Without a capacity mean the problem stays uncapacitated.
  EXPECT_TRUE(make(defaults("wlp")).problems()[0].parameters().get("isCapacitated").isNull() ||
              !make(defaults("wlp")).problems()[0].parameters().get("isCapacitated").asBool());
}

TEST(Generate, RecordsOfCommoditiesAndModes) {
  GeneratorSettings s = defaults("multicommodity");
  s.commodityCount = 3;
  const Scenario doc = make(s);
  // Pins the order of the members too, and that the factor is a decimal although the settings ask
  // for whole numbers.
  EXPECT_EQ(writeJsonLine(Json(doc.commodities())),
            R"([{"id":"G1","name":"G1","capacityFactor":1.0},{"id":"G2","name":"G2","capacityFactor":1.0},)"
            R"({"id":"G3","name":"G3","capacityFactor":1.0}])");
  const Node first = doc.nodes()[0];
  // One supply for each of the three commodities.
  EXPECT_EQ(first["supplies"].asObject().size(), 3u);
  const Scenario modal = make(defaults("multimodal"));
  // The names give the number and order of the modes. Road has no fixedCost member at all, rather
  // than one of 0.
  EXPECT_EQ(
      writeJsonLine(Json(modal.modes())),
      R"([{"id":"M1","name":"Road","costPerKm":1.0},{"id":"M2","name":"Rail","costPerKm":0.5,"fixedCost":500.0}])");
  EXPECT_FALSE(modal.data().contains("commodities"));
}

TEST(Generate, Refusals) {
  GeneratorSettings s = defaults("tsp");
  s.counts["nodes"] = 1;
  try {
    make(s);
    // Reached only if nothing was thrown; without it a missing refusal would pass unnoticed.
    FAIL();
  } catch (const GeneratorException& e) {
    EXPECT_EQ(e.key(), "ui.check.twoNodes");
    EXPECT_TRUE(e.args().empty());
  }
  s.counts["nodes"] = 20;
  std::vector<City> cities;
  // Latitudes 50.0 to 51.1 at longitude 10 lie inside the section set below. The Austrian cities,
  // at 47.0 to 48.1, lie south of it and in a country not chosen.
  for (int i = 0; i < 12; ++i) cities.push_back({"D" + std::to_string(i), {50 + 0.1 * i, 10}, "DE"});
  for (int i = 0; i < 12; ++i) cities.push_back({"A" + std::to_string(i), {47 + 0.1 * i, 14}, "AT"});
  cities.push_back({"Outside", {54, 10}, "DE"});
  s.section = GeoSection{{49, 9}, {52, 15}};
  try {
    make(s, cities);
    FAIL();
  } catch (const GeneratorException& e) {
    EXPECT_EQ(e.key(), "ui.generator.tooFew");
    EXPECT_EQ(e.args().get("n").asInt(), 20);
    // Of 25 cities 12 remain: the country rules out the Austrian ones and the section the one at
    // 54 degrees. The message needs the number after both limits.
    EXPECT_EQ(e.args().get("cities").asInt(), 12);
  }
  // Counts whose sum no number holds need more cities than there are.
  GeneratorSettings huge = defaults("mincostflow");
  // Two such counts still fit, one below the maximum; adding the third would overflow, so the sum
  // has to stop at the maximum, which is the n reported below.
  for (const char* group : {"sources", "destinations", "transit"})
    huge.counts[group] = std::numeric_limits<long long>::max() / 2;
  try {
    make(huge);
    FAIL();
  } catch (const GeneratorException& e) {
    EXPECT_EQ(e.key(), "ui.generator.tooFew");
    EXPECT_EQ(e.args().get("n").asInt(), std::numeric_limits<long long>::max());
  }
}

}  // namespace
}  // namespace app
