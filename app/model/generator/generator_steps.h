#pragma once
// The steps of the random scenario generator: distances, the choice of cities,
// the farthest pair, the number of locations to open, the scaling of supplies or
// capacities to the demand and the required parameters of the problem.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/generator/cities.h"
#include "app/model/generator/generator_plan.h"
#include "app/model/generator/random_source.h"
#include "app/model/scenario.h"

namespace app {

// The generated nodes of each group key, in creation order.
using GroupMap = std::map<std::string, std::vector<Node>>;

// The geodesic distance on the WGS-84 ellipsoid in whole kilometres (halves away
// from zero). Where Vincenty's iteration does not settle (points nearly
// antipodal) the spherical distance on the mean Earth radius stands in, so that
// generation never fails by chance. 0 for equal points or a result that is not
// finite.
double km_(GeoPoint a, GeoPoint b);

// n cities that lie well apart, in the order they were chosen; raises
// GeneratorException "ui.generator.tooFew" when there are fewer than n.
std::vector<City> pick_(const std::vector<City>& cities, std::size_t n, RandomSource& random);

// The commodity's entry of a node's map value (0 without one), or the value
// itself without a commodity; 0 for anything that is not a number.
double amountOf_(const Node& node, const std::string& key, const std::optional<std::string>& commodity);

// The indexes of the pair farthest apart (the first one met among equals), or
// none for fewer than 2 nodes.
std::optional<std::pair<std::size_t, std::size_t>> farthest_(const std::vector<Node>& nodes);

// The candidates of the group "sources" divided by 3, rounded up, at least 1.
long long locations_(const GroupMap& groups);

// Scales the supplies (capacities when capacitated, each commodity's entries
// with commodities) up to the demand when they fall short of it.
void cover_(const GroupMap& groups, const std::vector<std::string>& commodityIds, bool integers, bool capacitated,
            std::optional<long long> p);

// Fills the required, visible and still empty parameters that the generator can
// choose: start and end nodes, "p" and "maxSrcCost".
void parameters_(Problem& problem, const ModuleSpec& module, const GroupMap& groups, const GeneratorSettings& settings);

}  // namespace app
