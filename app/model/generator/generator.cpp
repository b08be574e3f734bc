/*
 * Builds a scenario in one pass: it draws the cities, turns them into nodes group by group, adds
 * the records the module needs, and ends with the problem, its network and its parameters. One
 * random source, started from the seed, serves the choice of cities, the node values and the edge
 * values in turn. The order of the draws is therefore part of the result: an added, dropped or
 * moved draw changes the values after it for the same seed. Later steps read what earlier ones
 * stored in the nodes and in the map of groups, so their order matters too.
 */
#include "app/model/generator/generator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "app/model/generator/generator_network.h"
#include "app/model/generator/generator_steps.h"
#include "app/model/generator/random_source.h"
#include "app/modules/modules.h"

namespace app {
namespace {

JsonObject record(std::initializer_list<std::pair<const char*, Json>> members) {
  JsonObject r;
  for (const auto& [key, value] : members) r.set(key, value);
  return r;
}

// Draws one value around a mean: uniform within mean × (1 ± variation), rounded to
// whole numbers or 2 decimals, never below 0.
class Vary {
 public:
  Vary(RandomSource& random, const GeneratorSettings& settings) : random_(random), settings_(settings) {}
  // Takes exactly one draw per call, even when the variation is 0, so changing the variation does
  // not shift the draws that follow. With mean 100, variation 0.2 and r = 0.75 the result is 100 ×
  // (0.2 × 0.5 + 1) = 110.
  Json operator()(double mean) const {
    const double r = random_.uniform();
    const double x = mean * (settings_.variation * (2 * r - 1) + 1);
    // From 2^53 on every number is whole, so rounding changes nothing; it is left
    // out there, where x × 100 could overflow and a whole number may not fit the
    // integers.
    if (std::fabs(x) >= 0x1p53) return std::max(0.0, x);
    if (settings_.integers) return std::max<std::int64_t>(0, std::llround(x));
    return std::max(0.0, std::round(x * 100) / 100);
  }

 private:
  // A reference, so that copies of Vary, such as the one inside the std::function given to the
  // network step, go on with the same sequence instead of repeating it.
  RandomSource& random_;
  const GeneratorSettings& settings_;
};

// The largest single "demand" or "amount" of a node, not a sum. Values that are no plain number
// are passed over, and without any number the result is 0.
double largestLoad(const Scenario& scenario) {
  double largest = 0;
  for (const Node& n : scenario.nodes())
    for (const char* key : {"demand", "amount"}) {
      const Json v = n[key];
      if (v.isNumber()) largest = std::max(largest, v.asNumber());
    }
  return largest;
}

bool hasParameter(const ModuleSpec& module, std::string_view key) {
  return std::any_of(module.parameters.begin(), module.parameters.end(),
                     [&](const FieldSpec& f) { return f.key == key; });
}

}  // namespace

// An unknown module is refused with std::invalid_argument before anything is drawn, and fewer than
// two nodes with GeneratorException before any city is picked.
Scenario generate(const GeneratorSettings& settings, const std::vector<City>& cities, const CountryLabel& countryLabel,
                  const GeneratorNames& names) {
  const ModuleSpec* module = moduleFor(settings.module);
  if (!module) throw std::invalid_argument("no problem module " + settings.module);
  const GeneratorPlan plan = GeneratorPlan::of(*module);
  RandomSource random(settings.seed);
  const Vary vary(random, settings);

  Scenario scenario = Scenario::empty();
  JsonObject document = scenario.data();
  document.set("id", "random-" + module->id + "-" + std::to_string(settings.seed));
  document.set("name", names.scenario);
  if (plan.withCosts() && settings.costPerKm) scenario.matrix().set("costPerKm", *settings.costPerKm);

  // For "pdp" the destinations take the count of the sources, typed or default, so that every
  // pickup has a delivery: 5 sources give 5 destinations and a total of 10. A negative count is
  // taken as 0.
  auto count = [&](const GeneratorGroup& group) -> long long {
    const std::string key = module->id == "pdp" && group.key == "destinations" ? "sources" : group.key;
    auto it = settings.counts.find(key);
    if (it != settings.counts.end()) return std::max(0LL, it->second);
    if (key != group.key)
      for (const GeneratorGroup& g : plan.groups())
        if (g.key == key) return plan.defaultCount(g);
    return plan.defaultCount(group);
  };
  // Counts come as typed; their sum stops at the largest count rather than
  // overflowing, and is then refused for want of cities.
  long long total = 0;
  for (const GeneratorGroup& g : plan.groups())
    total = count(g) > std::numeric_limits<long long>::max() - total ? std::numeric_limits<long long>::max()
                                                                     : total + count(g);
  if (total < 2) throw GeneratorException("ui.check.twoNodes", JsonObject());

  const std::vector<City> picked =
      pick_(citiesIn(cities, settings.countries, settings.section), static_cast<std::size_t>(total), random);
  // Counts names among the picked cities only, so a name gets its country code just when it occurs
  // twice in this scenario: "Berlin (DE)" beside "Berlin (US)". Two of the same name and country
  // still end up with equal names.
  std::map<std::string, int> nameCount;
  for (const City& c : picked) ++nameCount[c.name];

  std::vector<std::string> commodityIds;
  if (module->usesCommodities) {
    JsonArray commodities;
    // At least one commodity is made, even for a count of 0 or less. The ids are also the keys of
    // the nodes' values per commodity.
    for (int i = 1; i <= std::max(1, settings.commodityCount); ++i) {
      const std::string id = "G" + std::to_string(i);
      commodityIds.push_back(id);
      commodities.push(record({{"id", id}, {"name", id}, {"capacityFactor", 1.0}}));
    }
    document.set("commodities", commodities);
  }
  // addGeneratedNetwork writes the id "M1" into the edges shorter than the median, so the ids here
  // and there must agree.
  if (module->usesModes) {
    JsonArray modes;
    modes.push(record({{"id", "M1"}, {"name", names.modes.first}, {"costPerKm", 1.0}}));
    modes.push(record({{"id", "M2"}, {"name", names.modes.second}, {"costPerKm", 0.5}, {"fixedCost", 500.0}}));
    document.set("modes", modes);
  }

  GroupMap groups;
  // Runs on across all groups, so that no entry of picked is used for two nodes. It is raised
  // before the id is made: entry 0 becomes "N1".
  std::size_t next = 0;
  for (const GeneratorGroup& group : plan.groups()) {
    std::vector<Node>& members = groups[group.key];
    for (long long k = 0; k < count(group); ++k) {
      const City& city = picked[next++];
      std::vector<std::string> roles;
      if (group.role) roles.push_back(*group.role);
      // The ids addNode would choose in a new scenario, "N1", "N2" ..., without it
      // looking through every id so far for each node.
      Node node = scenario.addNode("N" + std::to_string(next), city.position, roles);
      JsonObject data = node.data();
      data.set("name", nameCount[city.name] > 1 ? city.name + " (" + city.country + ")" : city.name);
      node.setAddress(city.name + ", " + countryLabel(city.country));
      data.set("addressDetails", record({{"city", city.name}, {"country", city.country}}));
      for (const FieldSpec& field : group.fields) {
        const auto mean = settings.mean(group.key + "." + field.key);
        // A field without a mean is left out of the node and uses up no draw.
        if (!mean) continue;
        if (field.kind == FieldKind::commodities) {
          JsonObject perCommodity;
          for (const std::string& id : commodityIds) perCommodity.set(id, vary(*mean));
          node.set(field.key, perCommodity);
        } else if (field.kind == FieldKind::integer) {
          // Whole even when the settings allow decimals: a drawn 7.36 is stored as 7.
          node.set(field.key, static_cast<std::int64_t>(std::llround(vary(*mean).asNumber())));
        } else {
          node.set(field.key, vary(*mean));
        }
      }
      members.push_back(node);
    }
  }

  // Pairs by position: the first source delivers to the first destination, and so on. This needs
  // both groups complete, hence after the node loop.
  if (module->id == "pdp") {
    const std::vector<Node>& pickups = groups["sources"];
    const std::vector<Node>& deliveries = groups["destinations"];
    for (std::size_t k = 0; k < pickups.size() && k < deliveries.size(); ++k)
      Node(pickups[k]).set("deliveryTo", deliveries[k].id());
  }

  // Needs both a plan that allows capacities and a mean for them; it also decides on
  // "isCapacitated" below.
  const bool capacitated = plan.capacitated() && settings.mean("sources.capacity").has_value();
  if (settings.cover && plan.canCover()) {
    // Only a module with a parameter "p" hands over a number of locations; for the others it stays
    // empty.
    const std::optional<long long> p =
        hasParameter(*module, "p") ? std::optional<long long>(locations_(groups)) : std::nullopt;
    cover_(groups, commodityIds, settings.integers, capacitated, p);
  }

  // Comes after the node values are set, because the capacity is raised to the largest load: a
  // chosen 50 with a demand of 80 gives 80.
  if (module->usesVehicles) {
    JsonArray vehicles;
    vehicles.push(record({{"id", "V1"},
                          {"name", names.vehicle},
                          {"capacity", std::max(settings.vehicleCapacity, largestLoad(scenario))}}));
    document.set("vehicles", vehicles);
  }

  // A deep copy, so that setting "isCapacitated" cannot reach the parameters held by the plan.
  JsonObject parameters = Json(plan.parameters()).deepCopy().asObject();
  if (capacitated) parameters.set("isCapacitated", true);
  Problem problem = scenario.addProblem(module->id, names.problem, parameters);

  // The network is built over all nodes of the scenario and, when directed, may turn edges to suit
  // their supplies, demands and capacities, so those must be final by now.
  if (plan.withNetwork()) {
    addGeneratedNetwork(scenario, plan, groups, settings, vary, names.network);
    problem.setNetwork(names.network);
  }
  parameters_(problem, *module, groups, settings);
  return scenario;
}

}  // namespace app
