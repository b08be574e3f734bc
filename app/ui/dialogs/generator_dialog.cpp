/*
 * Lets the user choose what kind of problem to generate, from which cities and with what numbers,
 * and turns that into a scenario. showGeneratorDialog loads the cities, puts a GeneratorForm on a
 * DialogCard and waits for its result. The form writes the user's input to choices kept on the
 * window, so they survive the dialog, while the seed belongs to one form. A change of kind,
 * countries or seed by the die calls rebuild_, which replaces the inputs; other edits go through
 * refresh_, which updates them in place. Create generates at once, then looks up the postcodes in
 * a coroutine that may outlast the form.
 */
#include "app/ui/dialogs/generator_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "app/model/generator/geocoded_places.h"
#include "app/modules/modules.h"
#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/icons.h"
#include "app/ui/inputs.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

constexpr QRgb kErrorColour = 0xFFC0362C;

QString q(const std::string& text) { return QString::fromStdString(text); }

bool onScreen(const QWidget* context) { return context && context->isVisible(); }

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setText(text);
  return label;
}

const QString kChoicesName = QStringLiteral("generatorChoices");
const QString kCitiesName = QStringLiteral("generatorCities");

// What a window keeps of the generator for the whole run.
class WindowChoices : public QObject {
 public:
  // The name is how choicesOf finds the object again, and the parent window deletes it at its own
  // end.
  explicit WindowChoices(QObject* parent) : QObject(parent) { setObjectName(kChoicesName); }
  GeneratorChoices choices;
};
// Holds the parsed cities as a child of the window, so later dialogs of that window share one list
// instead of parsing the file again.
class WindowCities : public QObject {
 public:
  WindowCities(QObject* parent, std::shared_ptr<const std::vector<City>> list)
      : QObject(parent), cities(std::move(list)) {
    setObjectName(kCitiesName);
  }
  std::shared_ptr<const std::vector<City>> cities;
};

// Finds or creates the window's choices. The cast is unchecked and relies on the object name being
// used for this class alone. The reference stays valid as long as the window lives, which is
// longer than a form inside it.
GeneratorChoices& choicesOf(QWidget* context) {
  QWidget* window = context->window();
  auto* kept = static_cast<WindowChoices*>(window->findChild<QObject*>(kChoicesName, Qt::FindDirectChildrenOnly));
  if (!kept) kept = new WindowChoices(window);
  return kept->choices;
}

}  // namespace

// Lists the kinds in the order the combo box shows them, leaving out those for which moduleFor
// finds no module. The first one left is also the fallback of the form's constructor.
std::vector<std::string> generatorKinds() {
  static const char* const kinds[] = {"tpp",          "wlp",          "pmedian",     "pcentre",
                                      "scp",          "mcp",          "contpmedian", "contpcentre",
                                      "tsp",          "cpp",          "vrp",         "pdp",
                                      "shortestpath", "mincostflow",  "maxflow",     "multicommodity",
                                      "multimodal",   "multistagewlp"};
  std::vector<std::string> out;
  for (const char* kind : kinds)
    if (moduleFor(kind)) out.emplace_back(kind);
  return out;
}

std::int64_t newSeed() {
  std::random_device device;
  std::mt19937_64 fresh(device());
  // Keeps the seed at four digits, 1000 to 9999: a drawn 12345 leaves 3345 after the remainder and
  // gives 4345.
  return 1000 + static_cast<std::int64_t>(fresh() % 9000);
}

std::shared_ptr<const std::vector<City>> loadCities(QWidget* context, const AssetReader& assets) {
  QWidget* window = context->window();
  if (auto* kept = static_cast<WindowCities*>(window->findChild<QObject*>(kCitiesName, Qt::FindDirectChildrenOnly)))
    return kept->cities;
  const std::optional<std::string> text = assets("assets/data/cities.tsv");
  // Thrown before anything is kept, so a later call tries to read the file again.
  if (!text) throw AssetError("the city list assets/data/cities.tsv is missing");
  auto cities = std::make_shared<const std::vector<City>>(parseCities(*text));
  // Not a leak: the window is the parent and deletes it. The shared pointer lets a form keep the
  // list even if that object goes first.
  new WindowCities(window, cities);
  return cities;
}

// retirePart took the last replaced content out of the widget tree, so no parent would delete it.
GeneratorForm::~GeneratorForm() { delete retired_; }

// Sits in the card's content and adds its buttons to the card's action row. `choices` and `state`
// are kept as references and must outlive the form.
GeneratorForm::GeneratorForm(AppState& state, std::shared_ptr<const std::vector<City>> cities,
                             GeneratorChoices& choices, DialogCard* card)
    : QWidget(card->content()),
      state_(state),
      cities_(std::move(cities)),
      choices_(choices),
      card_(card),
      seed_(newSeed()) {
  setObjectName(QStringLiteral("generatorDialog"));
  const auto kinds = generatorKinds();
  // A remembered kind that is not on offer is replaced by the first available one, because the
  // methods below dereference moduleFor(choices_.type) without a check.
  if (std::find(kinds.begin(), kinds.end(), choices_.type) == kinds.end() && !kinds.empty())
    choices_.type = kinds.front();
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  const Strings& t = state_.strings();
  QPushButton* cancel = card_->addTextButton(q(t.call("ui.cancel")));
  cancel->setObjectName(QStringLiteral("generatorCancel"));
  auto* create = card_->addFilledButton(q(t.call("ui.generator.create")));
  create->setObjectName(QStringLiteral("generatorCreate"));
  createButton_ = create;
  // The busy line stands before the buttons.
  busyRow_ = new QWidget(card_);
  auto* busyLine = new QHBoxLayout(busyRow_);
  busyLine->setContentsMargins(0, 0, 0, 0);
  busyLine->addWidget(new Spinner(16, QColor::fromRgba(colors::accent), busyRow_));
  busyLine->addWidget(plainLabel(q(t.call("ui.generator.postcodes")), busyRow_));
  // Index 0 is the stretch that DialogCard puts into the row, so index 1 lies between it and
  // Cancel.
  card_->actions()->insertWidget(1, busyRow_);
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (onClosed) onClosed(std::nullopt);
  });
  connect(create, &QPushButton::clicked, this, [this] { generate_(); });
  // Has to come last: it ends in refresh_, which uses the busy row and the Create button made
  // above.
  rebuild_();
}

// Gives the node counts of the current kind, filled with the plan's defaults the first time that
// kind is asked for. The counts are stored per kind, so going from tsp to vrp and back brings the
// earlier tsp numbers back.
std::map<std::string, long long>& GeneratorForm::counts_() {
  auto [it, fresh] = choices_.counts.try_emplace(choices_.type);
  if (fresh) {
    const GeneratorPlan plan = GeneratorPlan::of(*moduleFor(choices_.type));
    for (const GeneratorGroup& group : plan.groups()) it->second[group.key] = plan.defaultCount(group);
  }
  return it->second;
}

// Works like counts_ for the mean values. An entry without a value means that the field is not
// set, which differs from a mean of 0.
std::map<std::string, std::optional<double>>& GeneratorForm::means_() {
  auto [it, fresh] = choices_.means.try_emplace(choices_.type);
  if (fresh) it->second = GeneratorPlan::of(*moduleFor(choices_.type)).defaultMeans();
  return it->second;
}

// Falls back to the bare code when the strings hold no name for it, so a new country in the city
// list still shows up.
std::string GeneratorForm::country(const std::string& code) const {
  const std::string key = "country." + code;
  return state_.strings().has(key) ? state_.strings().call(key) : code;
}

// Empty when the box is unticked or no map area is known. The stored tick may stay on while there
// is no area, so both are tested, and the area is read afresh at each call.
std::optional<GeoSection> GeneratorForm::section_() const {
  if (!choices_.inSection || !state_.visibleArea) return std::nullopt;
  return *state_.visibleArea;
}

int GeneratorForm::available() const {
  return static_cast<int>(citiesIn(*cities_, choices_.countries, section_()).size());
}

// The set drops the repeats, since many cities share a country. Sorting pairs of name and code
// orders the list by the shown name, and by code where two names are equal.
std::vector<std::string> GeneratorForm::allCountries_() const {
  std::set<std::string> codes;
  for (const City& city : *cities_) codes.insert(city.country);
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& code : codes) named.emplace_back(country(code), code);
  std::sort(named.begin(), named.end());
  std::vector<std::string> out;
  for (const auto& [name, code] : named) out.push_back(code);
  return out;
}

// Null for an input the current kind does not have; refresh_ counts on that to skip it.
NumberField* GeneratorForm::field(const std::string& key) const {
  const auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : it->second;
}

// Makes an input and enters it in fields_ under `key`, by which refresh_ finds it. The object name
// also carries the kind, as in "tsp|variation", so inputs of different kinds stay distinct.
NumberField* GeneratorForm::number_(QWidget* parent, const std::string& key, const QString& label,
                                    std::optional<double> value, int decimals, std::optional<QString> hint,
                                    std::function<void(std::optional<double>)> change, std::optional<QString> help) {
  NumberField::Values values;
  values.label = label;
  values.value = value;
  values.strings = &state_.strings();
  values.decimals = decimals;
  values.hint = std::move(hint);
  values.help = std::move(help);
  values.defaultOnFocus = true;
  values.onChanged = std::move(change);
  auto* input = new NumberField(std::move(values), parent);
  input->setObjectName(q(choices_.type + "|" + key));
  fields_[key] = input;
  return input;
}

void GeneratorForm::rebuild_() {
  const Strings& t = state_.strings();
  // The pointers belong to the inputs about to be retired; left in the map, refresh_ could write
  // to a deleted widget.
  fields_.clear();
  retirePart(retired_, content_, column_);
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  const ModuleSpec& module = *moduleFor(choices_.type);
  const GeneratorPlan plan = GeneratorPlan::of(module);

  // Kind.
  column->addWidget(new FieldLabel(q(t.call("ui.generator.type")), std::nullopt, std::nullopt, content_));
  auto* kind = new QComboBox(content_);
  kind->setObjectName(QStringLiteral("generatorType"));
  for (const std::string& id : generatorKinds()) kind->addItem(q(t.call("module." + id)), q(id));
  // findData gives -1 for an unknown kind, which is raised to the first entry.
  kind->setCurrentIndex(std::max(0, kind->findData(q(choices_.type))));
  // activated comes from the user's choice and not from setCurrentIndex, so filling the box above
  // does not start another rebuild.
  connect(kind, &QComboBox::activated, this, [this, kind](int index) {
    const std::string id = kind->itemData(index).toString().toStdString();
    if (id.empty()) return;
    choices_.type = id;
    error_.reset();
    rebuild_();
  });
  column->addWidget(kind);

  // Region.
  column->addWidget(sectionHeading(q(t.call("ui.generator.region")), content_));
  auto* region = new QHBoxLayout;
  std::vector<std::string> names;
  for (const std::string& code : choices_.countries) names.push_back(country(code));
  // Sorted by shown name, since the set is ordered by code.
  std::sort(names.begin(), names.end());
  std::string line;
  for (const std::string& n : names) line += (line.empty() ? "" : ", ") + n;
  QLabel* countries = plainLabel(q(choices_.countries.empty() ? t.call("ui.generator.allCountries") : line), content_);
  countries->setObjectName(QStringLiteral("generatorCountries"));
  // Holds a long list of countries to about two lines, so that it cannot push the other inputs
  // down.
  countries->setMaximumHeight(countries->fontMetrics().lineSpacing() * 2 + 2);
  region->addWidget(countries, 1);
  auto* choose = new QPushButton(q(t.call("ui.generator.chooseCountries")), content_);
  choose->setObjectName(QStringLiteral("generatorChooseCountries"));
  choose->setProperty("flat", true);
  connect(choose, &QPushButton::clicked, this, [this] { chooseCountries_(); });
  region->addWidget(choose);
  column->addLayout(region);
  if (state_.visibleArea) {
    auto* inSection = new QCheckBox(q(t.call("ui.generator.inSection")), content_);
    inSection->setObjectName(QStringLiteral("generatorInSection"));
    inSection->setChecked(choices_.inSection);
    connect(inSection, &QCheckBox::clicked, this, [this](bool on) {
      choices_.inSection = on;
      error_.reset();
      refresh_();
    });
    column->addWidget(inSection);
  }
  availableLabel_ = secondaryLabel(QString(), content_);
  availableLabel_->setObjectName(QStringLiteral("generatorAvailable"));
  column->addWidget(availableLabel_);

  // Nodes and values.
  column->addWidget(sectionHeading(q(t.call("ui.generator.nodesAndValues")), content_));
  // Wraps a rule that stores one input's value. An old error is dropped first, as it may no longer
  // apply, and refresh_ follows the rule so that the inputs show what was really stored, such as a
  // clamped number.
  auto changed = [this](auto rule) {
    return [this, rule](std::optional<double> value) {
      error_.reset();
      rule(value);
      refresh_();
    };
  };
  for (const GeneratorGroup& group : plan.groups()) {
    if (choices_.type == "pdp" && group.key == "destinations") continue;  // as many deliveries as pickups
    auto* grid = new FieldGrid(2, content_);
    const std::string nodes = group.role ? t.call("role." + *group.role + ".plural") : t.call("ui.generator.nodes");
    // Copied because the callbacks below outlive `plan`, to which `group` refers.
    const std::string groupKey = group.key;
    grid->add(number_(grid, groupKey + "|count", q(t.call("ui.generator.count", makeObject("nodes", nodes))),
                      static_cast<double>(counts_()[groupKey]), 0, std::nullopt,
                      changed([this, groupKey](std::optional<double> v) {
                        // Counts are whole and not negative: 3.6 is stored as 4, while -2 and an
                        // emptied input are stored as 0.
                        counts_()[groupKey] = std::max<long long>(0, v ? std::llround(*v) : 0);
                      })));
    for (const FieldSpec& f : group.fields) {
      // The same key serves means_ and fields_, and refresh_ needs the two to match to show a mean
      // in its input.
      const std::string key = groupKey + "." + f.key;
      grid->add(number_(grid, key, q(t.call("ui.generator.mean", makeObject("field", t.call(f.label())))),
                        means_()[key], 6, q(t.call("ui.generator.notSet")),
                        changed([this, key](std::optional<double> v) { means_()[key] = v; })));
    }
    column->addWidget(grid);
  }
  if (plan.withNetwork() && !plan.edgeFields().empty()) {
    auto* grid = new FieldGrid(2, content_);
    for (const FieldSpec& f : plan.edgeFields()) {
      const std::string key = "edge." + f.key;
      grid->add(number_(grid, key, q(t.call("ui.generator.edgeMean", makeObject("field", t.call(f.label())))),
                        means_()[key], 6, q(t.call("ui.generator.notSet")),
                        changed([this, key](std::optional<double> v) { means_()[key] = v; })));
    }
    column->addWidget(grid);
  }
  auto* values = new FieldGrid(2, content_);
  if (module.usesCommodities)
    values->add(number_(values, "commodities", q(t.call("ui.commodities")), choices_.commodities, 0, std::nullopt,
                        changed([this](std::optional<double> v) {
                          // Rounded and held within 1 and the largest count an int holds
                          // (a larger one would otherwise wrap around).
                          choices_.commodities =
                              v && !std::isnan(*v)
                                  ? static_cast<int>(std::clamp(std::round(*v), 1.0,
                                                                static_cast<double>(std::numeric_limits<int>::max())))
                                  : 1;
                        })));
  // An emptied capacity goes back to 100 rather than to none, and the refresh writes that into the
  // input.
  if (module.usesVehicles)
    values->add(number_(values, "vehicleCapacity", q(t.call("ui.generator.vehicleCapacity")), choices_.vehicleCapacity,
                        6, std::nullopt,
                        changed([this](std::optional<double> v) { choices_.vehicleCapacity = v.value_or(100); })));
  if (plan.withCosts())
    values->add(number_(values, "costPerKm", q(t.call("field.costPerKm")), choices_.costPerKm, 6, QStringLiteral("0"),
                        changed([this](std::optional<double> v) { choices_.costPerKm = v; })));
  // A percentage held within 0 and 100: 130 becomes 100 and an emptied input becomes 0. settings()
  // divides it by 100.
  values->add(number_(
      values, "variation", q(t.call("ui.generator.variation")), choices_.variation, 6, std::nullopt,
      changed([this](std::optional<double> v) { choices_.variation = std::clamp(v.value_or(0.0), 0.0, 100.0); })));
  column->addWidget(values);
  auto* integer = new QCheckBox(q(t.call("ui.generator.integer")), content_);
  integer->setObjectName(QStringLiteral("generatorInteger"));
  integer->setChecked(choices_.integer);
  // Stored without a refresh, since nothing else in the form depends on it.
  connect(integer, &QCheckBox::clicked, this, [this](bool on) { choices_.integer = on; });
  column->addWidget(integer);
  if (plan.canCover()) {
    auto* cover = new QCheckBox(q(t.call("ui.generator.cover")), content_);
    cover->setObjectName(QStringLiteral("generatorCover"));
    cover->setChecked(choices_.cover);
    connect(cover, &QCheckBox::clicked, this, [this](bool on) { choices_.cover = on; });
    column->addWidget(cover);
  }

  // The seed, and the die for a new one.
  auto* seedRow = new QHBoxLayout;
  // Does not go through `changed`: no other input depends on the seed, and refresh_ leaves this
  // one alone. An emptied input keeps the last seed, so generating still has one.
  NumberField* seed = number_(
      content_, "seed", q(t.call("ui.generator.seed")), static_cast<double>(seed_), 0, std::nullopt,
      [this](std::optional<double> v) {
        if (v) seed_ = std::llround(*v);
      },
      q(t.call("ui.generator.seed.help")));
  // Replaces the name given by number_. With the seed in it, the input made after a throw of the
  // die has a name of its own.
  seed->setObjectName(q("seed|" + std::to_string(seed_)));
  seed->setFixedWidth(200);
  seedRow->addWidget(seed);
  auto* die = new QToolButton(content_);
  die->setObjectName(QStringLiteral("generatorNewSeed"));
  die->setIcon(paintedIcon(IconKind::die, QColor::fromRgba(colors::text), 20));
  die->setToolTip(q(t.call("ui.generator.newSeed")));
  connect(die, &QToolButton::clicked, this, [this] {
    seed_ = newSeed();
    rebuild_();  // a new seed input, holding its default again
  });
  seedRow->addWidget(die, 0, Qt::AlignBottom);
  seedRow->addStretch(1);
  column->addLayout(seedRow);

  errorLabel_ = plainLabel(QString(), content_);
  errorLabel_->setObjectName(QStringLiteral("generatorError"));
  errorLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kErrorColour).name()));
  column->addWidget(errorLabel_);
  column_->addWidget(content_);
  content_->show();
  refresh_();
}

// Brings the existing widgets in line with the stored state without replacing them, so typing is
// not interrupted. It does not call the change rules itself.
void GeneratorForm::refresh_() {
  const Strings& t = state_.strings();
  availableLabel_->setText(q(t.call("ui.generator.available", makeObject("n", available()))));
  // Each input shows its stored value after the change rules; a text that
  // still reads as that value stays as typed.
  auto show = [this](const std::string& key, std::optional<double> value) {
    if (NumberField* f = field(key)) {
      // Starts from the input's present values and changes the number alone, so label, hint and
      // callback are kept.
      NumberField::Values v = f->values();
      v.value = value;
      f->setValues(std::move(v));
    }
  };
  // A count may have no input, such as the destinations of pdp; show passes over it.
  for (const auto& [group, count] : counts_()) show(group + "|count", static_cast<double>(count));
  for (const auto& [key, mean] : means_()) show(key, mean);
  show("commodities", choices_.commodities);
  show("vehicleCapacity", choices_.vehicleCapacity);
  show("costPerKm", choices_.costPerKm);
  show("variation", choices_.variation);
  errorLabel_->setText(error_ ? q(*error_) : QString());
  errorLabel_->setVisible(error_.has_value());
  busyRow_->setVisible(busy_);
  createButton_->setEnabled(!busy_);
  // Comes last because the error line and the busy row change the height the card asks for.
  card_->contentChanged();
}

// Collects the choices for generate. counts_ and means_ may fill in the defaults of a kind on
// first use, which is why constness is cast away here.
GeneratorSettings GeneratorForm::settings() const {
  auto& self = const_cast<GeneratorForm&>(*this);
  const GeneratorPlan plan = GeneratorPlan::of(*moduleFor(choices_.type));
  GeneratorSettings s;
  s.module = choices_.type;
  s.countries = choices_.countries;
  s.section = section_();
  s.counts = self.counts_();
  s.means = self.means_();
  // From percent to a fraction: 25 becomes 0.25.
  s.variation = choices_.variation / 100;
  s.integers = choices_.integer;
  s.cover = choices_.cover;
  s.commodityCount = choices_.commodities;
  s.vehicleCapacity = choices_.vehicleCapacity;
  // The cost stays among the choices for other kinds but is not passed on for one whose plan has
  // no costs.
  s.costPerKm = plan.withCosts() ? choices_.costPerKm : std::nullopt;
  s.seed = seed_;
  return s;
}

// Opens a second card above the generator. The ticks change a copy of the set, and OK alone writes
// it back, so Cancel, Escape or a tap outside leaves the choices as they were.
void GeneratorForm::chooseCountries_() {
  const Strings& t = state_.strings();
  // Shared because the handlers below use the copy after this function has returned.
  auto copy = std::make_shared<std::set<std::string>>(choices_.countries);
  auto* card = new DialogCard(card_, 360, q(t.call("ui.generator.countries")), 420);
  card->setObjectName(QStringLiteral("countryChooser"));
  auto* buttons = new QHBoxLayout;
  auto* all = new QPushButton(q(t.call("ui.generator.all")), card->content());
  auto* none = new QPushButton(q(t.call("ui.generator.none")), card->content());
  for (QPushButton* b : {all, none}) {
    b->setProperty("flat", true);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  card->body()->addLayout(buttons);
  std::vector<std::pair<QCheckBox*, std::string>> boxes;
  for (const std::string& code : allCountries_()) {
    auto* box = new QCheckBox(q(country(code)), card->content());
    box->setObjectName(q("country|" + code));
    box->setChecked(copy->count(code) > 0);
    // clicked is not emitted by setChecked, so the All and None buttons have to change both the
    // copy and the boxes.
    connect(box, &QCheckBox::clicked, card, [copy, code](bool on) {
      if (on)
        copy->insert(code);
      else
        copy->erase(code);
    });
    card->body()->addWidget(box);
    boxes.emplace_back(box, code);
  }
  connect(all, &QPushButton::clicked, card, [copy, boxes] {
    for (const auto& [box, code] : boxes) {
      copy->insert(code);
      box->setChecked(true);
    }
  });
  connect(none, &QPushButton::clicked, card, [copy, boxes] {
    copy->clear();
    for (const auto& [box, code] : boxes) box->setChecked(false);
  });
  QPushButton* cancel = card->addTextButton(q(t.call("ui.cancel")));
  QPushButton* ok = card->addFilledButton(q(t.call("ui.ok")));
  connect(cancel, &QPushButton::clicked, card, [card] { card->close(); });
  // With the form as receiver, the connection ends with it, and a late click cannot reach a
  // deleted form. The rebuild renews the line of countries, where an empty set reads as all
  // countries.
  connect(ok, &QPushButton::clicked, this, [this, card, copy] {
    choices_.countries = *copy;
    card->close();
    rebuild_();
  });
  card->open(true);
}

// The generation after Create, which may outlive the dialog (Cancel while the
// postcodes are looked up drops the scenario).
struct GeneratorRun {
  static Task<void> postcodes(QPointer<GeneratorForm> self, Scenario scenario, AppState& state,
                              CountryLabel countryLabel);
};

// Takes the scenario by value, so it lives in the coroutine while the look-ups are awaited. The
// form is held by a QPointer, as it may be deleted meanwhile; `state` must outlive the run.
Task<void> GeneratorRun::postcodes(QPointer<GeneratorForm> self, Scenario scenario, AppState& state,
                                   CountryLabel countryLabel) {
  AppState* s = &state;
  // Captures the state and not the form, so the look-ups do not depend on the dialog still being
  // there.
  const PlaceLookup placeOf = [s](std::string address, std::optional<GeoPoint> near) {
    return s->placeOf(std::move(address), near);
  };
  co_await withGeocodedPlaces(scenario, placeOf, countryLabel);
  // The form may have gone during the wait above; the finished scenario is then dropped.
  if (!self || !self->onClosed) co_return;
  self->onClosed(scenario);
}

// Works in two steps: the scenario is generated at once from the settings, then the postcode run
// starts and later reports through onClosed. A second call while busy does nothing.
void GeneratorForm::generate_() {
  if (busy_) return;
  const Strings& t = state_.strings();
  const std::string moduleName = t.call("module." + choices_.type);
  JsonObject nameArgs;
  nameArgs.set("type", moduleName);
  nameArgs.set("seed", std::to_string(seed_));
  const GeneratorNames names{{t.call("ui.generator.road"), t.call("ui.generator.rail")},
                             t.call("ui.generator.scenarioName", nameArgs),
                             t.call("ui.generator.network"),
                             moduleName,
                             t.call("ui.generator.vehicle")};
  // Also used by the postcode run, when the form may be gone. The QPointer is tested before `this`
  // is touched, and the bare code serves as the name after that.
  const CountryLabel countryLabel = [self = QPointer<GeneratorForm>(this), this](const std::string& code) {
    return self ? country(code) : code;
  };
  std::optional<Scenario> scenario;
  try {
    scenario = generate(settings(), *cities_, countryLabel, names);
  } catch (const GeneratorException& e) {
    error_ = t.call(e.key(), e.args());
    refresh_();
    return;
  }
  error_.reset();
  // Set and shown before the run starts, so the spinner is visible and Create is disabled from its
  // beginning.
  busy_ = true;
  refresh_();
  GeneratorRun::postcodes(this, *scenario, state_, countryLabel);
}

// Ends with the scenario, or with none when the user cancels or dismisses the card, when the
// window ends, or when `context` is missing or not visible.
Task<std::optional<Scenario>> showGeneratorDialog(QPointer<QWidget> context, AppState& state) {
  if (!context) co_return std::nullopt;
  const std::shared_ptr<const std::vector<City>> cities = loadCities(context);
  if (!onScreen(context)) co_return std::nullopt;
  auto* card = new DialogCard(context, 560, q(state.strings().call("ui.generator.title")));
  card->setObjectName(QStringLiteral("generatorCard"));
  auto* dialog = new GeneratorForm(state, cities, choicesOf(context), card);
  card->body()->addWidget(dialog);
  Completer<std::optional<Scenario>> closed;
  // The order matters: close() runs the callback set below, which completes with no scenario, so
  // the real result has to be handed over first.
  dialog->onClosed = [closed, card](std::optional<Scenario> scenario) mutable {
    closed.complete(std::move(scenario));
    card->close();
  };
  // Covers the ways out that pass the form by, such as Escape, a tap outside or the end of the
  // window; without it the awaiting caller would never go on.
  card->setOnClosed([closed]() mutable { closed.complete(std::optional<Scenario>()); });
  card->open(true);
  co_return co_await closed.task();
}

}  // namespace app
