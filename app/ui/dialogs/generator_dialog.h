#pragma once
// The generator dialog: a random scenario of one problem kind on real cities of
// chosen countries, with counts and means per node group, network and vehicle
// values, a variation, a seed with a die, then the generation and the postcodes
// of the generated nodes. The choices stay for later openings in the window.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/async.h"
#include "app/model/generator/cities.h"
#include "app/model/generator/generator.h"
#include "app/model/generator/generator_plan.h"
#include "app/model/scenario.h"

class QLabel;
class QVBoxLayout;

namespace app {

class DialogCard;
class NumberField;

// What the user chose, kept from one opening to the next (never saved).
struct GeneratorChoices {
  std::string type = "tpp";
  std::set<std::string> countries = {"DE"};  // empty: all countries
  bool inSection = false;
  std::map<std::string, std::map<std::string, long long>> counts;             // per kind, per group
  std::map<std::string, std::map<std::string, std::optional<double>>> means;  // per kind, per value key
  double variation = 20;                                                      // percent, 0..100
  bool integer = true;
  bool cover = true;
  int commodities = 2;
  double vehicleCapacity = 100;
  std::optional<double> costPerKm;
};

// The kinds the dialog offers, in their groups' order, with a registered module.
std::vector<std::string> generatorKinds();

// A seed from 1000 to 9999 from a fresh random source.
std::int64_t newSeed();

class GeneratorForm : public QWidget {
  Q_OBJECT

 public:
  GeneratorForm(AppState& state, std::shared_ptr<const std::vector<City>> cities, GeneratorChoices& choices,
                DialogCard* card);
  ~GeneratorForm() override;

  const GeneratorChoices& choices() const { return choices_; }
  std::int64_t seed() const { return seed_; }
  const std::optional<std::string>& error() const { return error_; }
  bool busy() const { return busy_; }
  // The number input of a key ("sources|count", "sources.capacity", "edge.capacity",
  // "commodities", "vehicleCapacity", "costPerKm", "variation", "seed"), if shown.
  NumberField* field(const std::string& key) const;
  // The settings that Create hands to the generator now.
  GeneratorSettings settings() const;
  // The shown name of a country code.
  std::string country(const std::string& code) const;
  int available() const;

  // Closes the dialog with the generated scenario (none: closed without).
  std::function<void(std::optional<Scenario>)> onClosed;

 private:
  friend struct GeneratorRun;
  void rebuild_();
  void refresh_();
  std::map<std::string, long long>& counts_();
  std::map<std::string, std::optional<double>>& means_();
  NumberField* number_(QWidget* parent, const std::string& key, const QString& label, std::optional<double> value,
                       int decimals, std::optional<QString> hint, std::function<void(std::optional<double>)> change,
                       std::optional<QString> help = std::nullopt);
  void chooseCountries_();
  void generate_();
  std::optional<GeoSection> section_() const;
  std::vector<std::string> allCountries_() const;

  AppState& state_;
  std::shared_ptr<const std::vector<City>> cities_;
  GeneratorChoices& choices_;
  DialogCard* card_;
  std::int64_t seed_;
  std::optional<std::string> error_;
  bool busy_ = false;
  QWidget* content_ = nullptr;
  QPointer<QWidget> retired_;
  QVBoxLayout* column_;
  QLabel* errorLabel_ = nullptr;
  QLabel* availableLabel_ = nullptr;
  QWidget* busyRow_ = nullptr;
  QWidget* createButton_ = nullptr;
  std::map<std::string, NumberField*> fields_;
};

// The city list, read once per window from "assets/data/cities.tsv".
std::shared_ptr<const std::vector<City>> loadCities(QWidget* context, const AssetReader& assets = resourceAssets());

// The generated scenario, or none after Cancel or when the context has gone.
Task<std::optional<Scenario>> showGeneratorDialog(QPointer<QWidget> context, AppState& state);

}  // namespace app
