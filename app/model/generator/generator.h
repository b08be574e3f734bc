#pragma once
// The random scenario generator: a new scenario for one problem module from real
// cities, with random values around the chosen means, the records the module
// needs, a network where it requires one and one problem with its required
// parameters. Equal settings and seed give the same document.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/generator/cities.h"
#include "app/model/generator/generator_plan.h"
#include "app/model/scenario.h"

namespace app {

// The label of a country code ("Deutschland" for "DE"), from the translations.
using CountryLabel = std::function<std::string(const std::string& code)>;

// The texts the generator writes into the document, in the user's language.
struct GeneratorNames {
  std::pair<std::string, std::string> modes;  // road, then rail
  std::string scenario, network, problem, vehicle;
};

// Raises GeneratorException for fewer than 2 nodes or too few cities.
Scenario generate(const GeneratorSettings& settings, const std::vector<City>& cities, const CountryLabel& countryLabel,
                  const GeneratorNames& names);

}  // namespace app
