#pragma once
// What the random scenario generator decides before it draws a number: the plan
// of a module (its node groups with their roles and the values they get, the
// edge values, default counts and means), the dialog's settings and the
// generator's error.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/base/json_value.h"
#include "app/model/geo_point.h"
#include "app/modules/module_spec.h"
#include "base/errors.h"

namespace app {

struct GeneratorGroup {
  std::string key;                  // "sources", "destinations", "depots", "warehouses", "nodes" or "transit"
  std::optional<std::string> role;  // none for the group "nodes"
  std::vector<FieldSpec> fields;    // node values that get random values
};

class GeneratorPlan {
 public:
  static GeneratorPlan of(const ModuleSpec& module);

  const ModuleSpec& module() const { return *module_; }
  // The module's default parameters; a copy goes into the generated problem.
  const JsonObject& parameters() const { return parameters_; }
  const std::vector<GeneratorGroup>& groups() const { return groups_; }
  const std::vector<FieldSpec>& edgeFields() const { return edgeFields_; }

  bool capacitated() const;
  bool withCosts() const;
  bool withNetwork() const;
  bool directed() const;
  bool canCover() const;

  int defaultCount(const GeneratorGroup& group) const;
  std::optional<double> defaultMean(const FieldSpec& field) const;
  // Every group field's and edge field's default mean, under its key in
  // GeneratorSettings::means ("sources.capacity", "edge.capacity").
  std::map<std::string, std::optional<double>> defaultMeans() const;

 private:
  const ModuleSpec* module_ = nullptr;
  JsonObject parameters_;
  std::vector<GeneratorGroup> groups_;
  std::vector<FieldSpec> edgeFields_;
};

// A south-west and a north-east corner.
using GeoSection = std::pair<GeoPoint, GeoPoint>;

struct GeneratorSettings {
  std::string module;
  std::set<std::string> countries;  // empty: every country
  std::optional<GeoSection> section;
  std::map<std::string, long long> counts;             // per group key
  std::map<std::string, std::optional<double>> means;  // "sources.capacity", "edge.capacity", ...
  double variation = 0;                                // 0 to 1
  bool integers = false;
  bool cover = false;
  int commodityCount = 1;
  double vehicleCapacity = 100;
  std::optional<double> costPerKm;
  std::int64_t seed = 0;

  // The mean under that key, when it is given.
  std::optional<double> mean(const std::string& key) const;
};

// A request the generator cannot fulfil, as a translation key with its arguments
// ("ui.check.twoNodes", "ui.generator.tooFew" {n, cities}).
class GeneratorException : public base::StatusError {
 public:
  GeneratorException(std::string key, JsonObject args)
      : base::StatusError(key, 422), key_(std::move(key)), args_(std::move(args)) {}
  const std::string& key() const { return key_; }
  const JsonObject& args() const { return args_; }

 private:
  std::string key_;
  JsonObject args_;
};

}  // namespace app
