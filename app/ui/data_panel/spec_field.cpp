/*
 * Edits one JSON value with widgets chosen by the kind of its FieldSpec. The constructor stores
 * the values, build_ creates the widgets and connects their signals, and update_ fills in labels,
 * values and callbacks, again on each setValues. An edit leaves values_ alone: it goes out through
 * onChanged, and the editor works from the old value until the owner calls setValues with the new
 * one. Map, chip and time window edits are worked out from values_.value when they happen, so an
 * owner that skips the refresh gets the next edit based on a stale value.
 */
#include "app/ui/data_panel/spec_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/model/clock.h"
#include "app/ui/data_panel/panel_widgets.h"
#include "app/ui/inputs.h"
#include "app/ui/theme.h"

namespace app {

namespace {

// Without a scenario (the generator's settings) the unit of new documents.
std::string timeUnit(const std::optional<Scenario>& s) { return s ? s->timeUnit() : "min"; }

// Null and stored texts such as "M" give no number, so their input stays empty and shows its hint.
std::optional<double> numberOf(const Json& v) {
  return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
}

// A missing scenario, a missing list or a value that is no array all give an empty list, so
// callers can loop without checks of their own.
JsonArray recordsOf(const std::optional<Scenario>& s, std::string_view key) {
  if (!s) return JsonArray();
  const Json* v = s->data().find(key);
  return v && v->isArray() ? v->asArray() : JsonArray();
}

// An id that is no string is turned into text, because ids serve as keys of the value's map and of
// the keyed children. The updates and toggleMode_ must derive it the same way, or a chip would
// miss its entry.
std::string idOf(const JsonObject& record) {
  const Json id = record.get("id");
  return id.isString() ? id.asString() : plainText(id);
}

// A whole time as an integer, so that it is written without a fraction.
Json timeValue(double v) {
  // Whole doubles below 9e15 lie under 2^53, so the cast is exact: 480.0 becomes 480, while 7.5
  // stays a double. Infinity passes the first test but not the second, which keeps it away from
  // the cast.
  return std::trunc(v) == v && std::fabs(v) < 9e15 ? Json(static_cast<std::int64_t>(v)) : Json(v);
}

// A copy of a map value, or a new map for anything else.
JsonObject mapCopy(const Json& value) { return value.isObject() ? value.deepCopy().asObject() : JsonObject(); }

}  // namespace

// Units that begin with "@" depend on the scenario and give none without one; a plain unit passes
// through unchanged at the end.
std::optional<std::string> SpecField::unitText(const std::optional<std::string>& unit,
                                               const std::optional<Scenario>& scenario,
                                               const std::optional<std::string>& matrixMode) {
  if (!unit) return std::nullopt;
  const auto distance = [&]() -> std::optional<std::string> {
    if (!scenario) return std::nullopt;
    return scenario->distanceUnit();
  };
  const auto time = [&]() -> std::optional<std::string> {
    if (!scenario) return std::nullopt;
    return scenario->timeUnit();
  };
  if (*unit == "@time") return time();
  if (*unit == "@distance") return distance();
  // A matrix value takes its unit from the matrix mode. An absent mode equals neither text and so
  // falls through to the distance unit; costs need no scenario.
  if (*unit == "@measure") {
    if (matrixMode == "times") return time();
    if (matrixMode == "costs") return std::string("€");
    return distance();
  }
  if (*unit == "EUR") return std::string("€");
  return unit;
}

// Keys are tried from the most specific to the most general: the module's own help, then its
// group's, then the field's. The first one that the strings have wins, so the order in which they
// are pushed is the priority.
std::optional<std::string> SpecField::helpText(const FieldSpec& spec, const ModuleSpec* module,
                                               const Strings& strings) {
  std::vector<std::string> keys;
  if (module) {
    keys.push_back(spec.label() + ".help." + module->id);
    keys.push_back(spec.label() + ".help." + std::string(groupName(module->group)));
  }
  keys.push_back(spec.help());
  for (const std::string& k : keys)
    if (strings.has(k)) return strings.call(k);
  return std::nullopt;
}

// kind_ is read from values_, which works because values_ is declared first in the class. The spec
// must not be null here. build_ has to run before update_, which uses the widgets without checking
// them.
SpecField::SpecField(SpecFieldValues values, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), kind_(values_.spec->kind) {
  setObjectName(QString::fromStdString("field:" + values_.spec->key));
  build_();
  update_();
}

// Replaces all the values at once, callbacks included. kind_ is not read again, so a spec of
// another kind would be shown by widgets built for the old one.
void SpecField::setValues(SpecFieldValues values) {
  values_ = std::move(values);
  update_();
}

QString SpecField::label_() const { return q(values_.strings->call(values_.spec->label())); }

std::optional<QString> SpecField::help_() const {
  const auto h = helpText(*values_.spec, values_.module, *values_.strings);
  return h ? std::optional<QString>(q(*h)) : std::nullopt;
}

// For commodities the order is that of the records, since items_ is refilled on every update. The
// kind is checked because items_ holds the chips of a modes field as well, and a pointer whose
// widget is gone is left out by the cast.
std::vector<NumberField*> SpecField::numberFields() const {
  std::vector<NumberField*> out;
  if (number_) out.push_back(number_);
  for (NumberField* f : window_) out.push_back(f);
  if (kind_ == FieldKind::commodities)
    for (const auto& w : items_)
      if (auto* f = qobject_cast<NumberField*>(w.data())) out.push_back(f);
  return out;
}

std::vector<QPushButton*> SpecField::chips() const {
  std::vector<QPushButton*> out;
  if (kind_ == FieldKind::modes)
    for (const auto& w : items_)
      if (auto* b = qobject_cast<QPushButton*>(w.data())) out.push_back(b);
  return out;
}

// Runs once and leaves labels and values empty for update_ to fill. The callbacks connected here
// read values_ when they fire, so they use the owner's latest callbacks without being connected
// again.
void SpecField::build_() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);  // as a number field's, so that labels beside each other stand on one line
  switch (kind_) {
    case FieldKind::boolean: {
      auto* row = new QHBoxLayout;
      row->setContentsMargins(0, 0, 0, 0);
      check_ = new QCheckBox(this);
      label_row_ = new FieldLabel(QString(), std::nullopt, std::nullopt, this);
      row->addWidget(check_);
      row->addWidget(label_row_, 1);
      column->addLayout(row);
      setMinimumHeight(40);
      setCursor(Qt::PointingHandCursor);
      // clicked comes from the user and not from setChecked, so neither a refresh nor
      // mousePressEvent reports a value through this connection.
      connect(check_, &QCheckBox::clicked, this, [this](bool on) {
        if (values_.onChanged) values_.onChanged(Json(on));
      });
      break;
    }
    case FieldKind::choice:
    case FieldKind::node:
      label_row_ = new FieldLabel(QString(), std::nullopt, std::nullopt, this);
      combo_ = new QComboBox(this);
      combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      column->addWidget(label_row_);
      column->addWidget(combo_);
      // activated is sent for a choice by the user, not when fillCombo sets the index. It also
      // comes when the user picks the current item again, so the owner can be told a value it
      // already has.
      connect(combo_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = combo_->itemData(index);
        if (!values_.onChanged) return;
        // The "–" item carries no data and is passed as null; any other item passes its data as a
        // string.
        values_.onChanged(data.isValid() ? Json(data.toString().toStdString()) : Json());
      });
      break;
    case FieldKind::text:
      text_ = new TextValueField(TextValueField::Values{}, this);
      column->addWidget(text_);
      break;
    // Both kinds share the label row with its link, the note for an empty list and the flow. They
    // differ in the spacing here and in the children that their updates put into the flow.
    case FieldKind::commodities:
    case FieldKind::modes: {
      auto* row = new QHBoxLayout;
      label_row_ = new FieldLabel(QString(), std::nullopt, std::nullopt, this);
      link_ = new QPushButton(this);
      link_->setObjectName(QStringLiteral("recordsLink"));
      link_->setProperty("flat", true);
      link_->setCursor(Qt::PointingHandCursor);
      link_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 12px; min-height: 20px; padding: 0; }")
                               .arg(QColor::fromRgba(colors::accent).name()));
      connect(link_, &QPushButton::clicked, this, [this] {
        if (values_.onEditRecords) values_.onEditRecords();
      });
      row->addWidget(label_row_, 1);
      row->addWidget(link_);
      column->addLayout(row);
      none_ = makeNote(this);
      none_->setContentsMargins(0, 0, 0, 0);
      column->addWidget(none_);
      flow_ = new QWidget(this);
      // The layout is created on flow_, from where the updates fetch it through flow_->layout().
      new FlowLayout(flow_, kind_ == FieldKind::commodities ? 12 : 6);
      column->addWidget(flow_);
      break;
    }
    case FieldKind::timeWindow: {
      label_row_ = new FieldLabel(QString(), std::nullopt, std::nullopt, this);
      column->addWidget(label_row_);
      auto* row = new QHBoxLayout;
      row->setSpacing(12);
      // Index 0 is the start and index 1 the end, the same positions as in the stored pair.
      for (int i = 0; i < 2; ++i) {
        window_.push_back(new NumberField(NumberField::Values{.strings = values_.strings}, this));
        row->addWidget(window_.back(), 1);
      }
      column->addLayout(row);
      break;
    }
    // The three number kinds share one input; updateNumber_ sets their decimals, hints and the
    // form of the value passed on.
    case FieldKind::number:
    case FieldKind::integer:
    case FieldKind::unlimited:
      number_ = new NumberField(NumberField::Values{.strings = values_.strings}, this);
      column->addWidget(number_);
      break;
  }
}

// The default branch stands for number, integer and unlimited. A new kind without its own case
// would land there and use number_, which build_ creates for those three.
void SpecField::update_() {
  switch (kind_) {
    case FieldKind::boolean:
      label_row_->setValues(label_(), help_(), std::nullopt);
      // A value that is no boolean, null included, shows as unchecked.
      check_->setChecked(values_.value.isBool() && values_.value.asBool());
      break;
    case FieldKind::choice: updateChoice_(); break;
    case FieldKind::node: updateNode_(); break;
    case FieldKind::text:
      text_->setValues(TextValueField::Values{
          .label = label_(),
          .value = values_.value.isString() ? q(values_.value.asString()) : QString(),
          .onChanged =
              [this](const QString& t) {
                // The text is passed as a string even when it is empty, so a cleared text arrives
                // as "" and not as null.
                if (values_.onChanged) values_.onChanged(Json(t.toStdString()));
              },
      });
      break;
    case FieldKind::commodities: updateCommodities_(); break;
    case FieldKind::modes: updateModes_(); break;
    case FieldKind::timeWindow: updateTimeWindow_(); break;
    default: updateNumber_();
  }
}

// Makes the whole row of a boolean field clickable. The new state is the opposite of the stored
// value, so a first click on null passes true. setChecked does not send clicked, which is why
// onChanged has to be called here too.
void SpecField::mousePressEvent(QMouseEvent* event) {
  if (kind_ != FieldKind::boolean || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const bool on = values_.value.isBool() && values_.value.asBool();
  check_->setChecked(!on);
  if (values_.onChanged) values_.onChanged(Json(!on));
}

// Fills the drop-down with (text, value) items when they differ from what it
// holds, then shows the item of `value` (none when no item has it); with
// `noneShown` an invalid value shows the first item, the one for none.
static void fillCombo(QComboBox* combo, const std::vector<std::pair<QString, QVariant>>& items, const QVariant& value,
                      bool noneShown = false) {
  // Texts are compared as well as data, since a change of language alters the texts alone. Equal
  // items are left in place, so an ordinary refresh does not rebuild the list.
  bool same = combo->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < combo->count(); ++i)
    same = combo->itemText(i) == items[static_cast<std::size_t>(i)].first &&
           combo->itemData(i) == items[static_cast<std::size_t>(i)].second;
  // clear, addItem and setCurrentIndex would otherwise announce index changes that no user made.
  const QSignalBlocker block(combo);
  if (!same) {
    combo->clear();
    for (const auto& [text, data] : items) combo->addItem(text, data);
  }
  // Index -1 leaves the box empty. It has to be set after the items, because adding to an empty
  // box selects the first one by itself.
  int index = noneShown && !value.isValid() && combo->count() > 0 ? 0 : -1;
  if (value.isValid())
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemData(i) == value) index = i;
  combo->setCurrentIndex(index);
}

// The entry for none exists when the field is neither required nor has a default. With the choices
// "distances" and "times" that makes three items, and a stored "costs" selects none of them.
void SpecField::updateChoice_() {
  const FieldSpec& f = *values_.spec;
  label_row_->setValues(label_(), help_(), std::nullopt);
  std::vector<std::pair<QString, QVariant>> items;
  const bool withNone = !f.required && f.defaultValue.isNull();
  if (withNone) items.emplace_back(QStringLiteral("–"), QVariant());
  for (const std::string& c : f.choices)
    items.emplace_back(q(values_.strings->call("choice." + f.key + "." + c)), QVariant(q(c)));
  QVariant shown;
  if (values_.value.isString())
    for (const std::string& c : f.choices)
      if (c == values_.value.asString()) shown = q(c);
  // No value shows the "–" that stands for none; a value that is no choice shows nothing.
  fillCombo(combo_, items, shown, withNone && values_.value.isNull());
  // Set on every update because a rebuilt list has lost the colour. It is stored under another
  // role than the one fillCombo compares, so it does not make the items look changed.
  if (withNone) combo_->setItemData(0, QColor::fromRgba(colors::muted), Qt::ForegroundRole);
}

// With a target role the list offers the active nodes that have it; without one it offers every
// node, inactive ones too. A stored id that is not on offer leaves the box empty, and the value
// itself stays as it is.
void SpecField::updateNode_() {
  const FieldSpec& f = *values_.spec;
  label_row_->setValues(label_(), help_(), std::nullopt);
  std::vector<std::pair<QString, QVariant>> items;
  if (values_.scenario)
    for (const Node& n : values_.scenario->nodes()) {
      if (f.targetRole) {
        const auto roles = n.roles();
        if (!n.active() || std::find(roles.begin(), roles.end(), *f.targetRole) == roles.end()) continue;
      }
      // A missing or empty name is replaced by the id. The item's data is the id in either case,
      // so nodes with equal names stay distinct.
      const Json name = n.data().get("name");
      const std::string text = name.isString() && !name.asString().empty() ? name.asString() : n.id();
      items.emplace_back(q(text), QVariant(q(n.id())));
    }
  const QVariant shown = values_.value.isString() ? QVariant(q(values_.value.asString())) : QVariant();
  fillCombo(combo_, items, shown);
}

// The part that commodities and modes have in common. The link is hidden when the owner gave no
// callback for editing the records.
void SpecField::updateRecordsLabel_() {
  label_row_->setValues(label_(), help_(), values_.reset);
  link_->setVisible(static_cast<bool>(values_.onEditRecords));
  link_->setText(q(values_.strings->call(kind_ == FieldKind::modes ? "ui.modes" : "ui.commodities") + " " +
                   values_.strings->call("ui.records.edit")));
}

// Shows one input per commodity record. The flow is emptied and refilled so that it follows the
// order of the records, while the inputs are fetched by key. begin, the get calls and sweep belong
// together in this order.
void SpecField::updateCommodities_() {
  updateRecordsLabel_();
  const JsonArray records = recordsOf(values_.scenario, "commodities");
  none_->setText(q(values_.strings->call("ui.commodities.none")));
  none_->setVisible(records.empty());
  const JsonObject map = values_.value.isObject() ? values_.value.asObject() : JsonObject();
  const FieldSpec& f = *values_.spec;
  keyed_.begin();
  items_.clear();
  emptyLayout(flow_->layout());
  for (const Json& r : records) {
    if (!r.isObject()) continue;
    const JsonObject record = r.asObject();
    const std::string id = idOf(record);
    // The hint tells what an empty input stands for: 0 in general, but for capacityFactors the
    // commodity's own factor, or 1 when it has none.
    double hint = 0;
    if (f.key == "capacityFactors") hint = numberOf(record.get("capacityFactor")).value_or(1.0);
    // The key joins field and record, as in "demands|G1". What may differ between refreshes
    // belongs in setValues below and not in this builder.
    auto* input = keyed_.get<NumberField>(q(f.key + "|" + id), flow_, [this](QWidget* p) {
      auto* made = new NumberField(NumberField::Values{.strings = values_.strings}, p);
      made->setFixedWidth(150);
      return made;
    });
    const std::string labelKey = f.label();
    input->setValues(NumberField::Values{
        .label = q(Scenario::recordName(record)),
        .value = numberOf(map.get(id)),
        .onChanged =
            [this, id](std::optional<double> v) {
              // Starts from a deep copy of the value at the time of the edit, so the other
              // commodities keep their amounts and the stored map is not changed in place.
              JsonObject next = mapCopy(values_.value);
              if (v)
                next.set(id, *v);
              else
                next.remove(id);
              // A map without entries is passed as null: clearing G1 in {G1: 2} leaves {}, which
              // goes out as none.
              if (values_.onChanged) values_.onChanged(next.empty() ? Json() : Json(next));
            },
        .strings = values_.strings,
        .decimals = 6,
        .hint = q(values_.strings->number(hint, 6, false)),
        .validate = [labelKey](std::optional<double> v) -> std::optional<Message> {
          // Empty and zero are accepted. The message names the field's label and not the
          // commodity, which already labels the input.
          if (!v || *v >= 0) return std::nullopt;
          Message m{"error.min", JsonObject()};
          m.args.set("label", labelKey);
          m.args.set("min", 0);
          return m;
        },
    });
    flow_->layout()->addWidget(input);
    items_.emplace_back(input);
  }
  keyed_.sweep();
}

// Shows one chip per mode record. A value that is no map means every mode, so all chips are on;
// with a map, a chip is on when its id is a key, whatever settings stand there.
void SpecField::updateModes_() {
  updateRecordsLabel_();
  const JsonArray records = recordsOf(values_.scenario, "modes");
  none_->setText(q(values_.strings->call("ui.modes.none")));
  none_->setVisible(records.empty());
  keyed_.begin();
  items_.clear();
  emptyLayout(flow_->layout());
  for (const Json& r : records) {
    if (!r.isObject()) continue;
    const JsonObject record = r.asObject();
    const std::string id = idOf(record);
    // The click is connected in the builder, once per chip. Connected on each refresh instead, one
    // click would call toggleMode_ several times.
    auto* chip = keyed_.get<QPushButton>(q(id), flow_, [this, id](QWidget* p) {
      auto* made = new QPushButton(p);
      made->setProperty("chip", true);
      made->setCheckable(true);
      connect(made, &QPushButton::clicked, this, [this, id](bool on) { toggleMode_(id, on); });
      return made;
    });
    chip->setText(q(Scenario::recordName(record)));
    const bool on = !values_.value.isObject() || values_.value.asObject().contains(id);
    // setChecked does not send clicked, so showing the stored state does not run toggleMode_.
    if (chip->isChecked() != on) chip->setChecked(on);
    flow_->layout()->addWidget(chip);
    items_.emplace_back(chip);
  }
  keyed_.sweep();
}

// Rebuilds the map from the records: modes that were on keep their settings, and ids without a
// record drop out. With M1 to M3 and a null value, switching M2 off gives {M1: {}, M3: {}};
// switching it on again gives null.
void SpecField::toggleMode_(const std::string& id, bool on) {
  const JsonArray records = recordsOf(values_.scenario, "modes");
  const bool all = !values_.value.isObject();
  const JsonObject old = all ? JsonObject() : values_.value.asObject();
  // A mode with no entry yet, or a null one, gets an empty map of settings.
  const auto entry = [&](const std::string& key) {
    const Json e = old.get(key);
    return e.isNull() ? Json(JsonObject()) : e.deepCopy();
  };
  JsonObject next;
  std::size_t count = 0;
  for (const Json& r : records) {
    if (!r.isObject()) continue;
    // Counts the same records that can enter the map, skipping those that are no objects, so that
    // the comparison with its size below holds.
    ++count;
    const std::string rid = idOf(r.asObject());
    if (!all && !old.contains(rid)) continue;
    next.set(rid, entry(rid));
  }
  if (on)
    next.set(id, entry(id));
  else
    next.remove(id);
  // Null replaces the map when every mode is on and none has settings, since it would otherwise
  // lose them. Switching the last mode off passes {} instead, which means no mode and must stay
  // distinct from null.
  bool allEmpty = next.size() == count;
  for (const auto& [key, settings] : next) allEmpty = allEmpty && settings.isObject() && settings.asObject().empty();
  if (values_.onChanged) values_.onChanged(allEmpty ? Json() : Json(next));
}

// Each input edits one side, but values are checked and passed on as a pair. The clock takes the
// scenario's time unit, and the callbacks hold copies of it because they run after this method has
// returned.
void SpecField::updateTimeWindow_() {
  label_row_->setValues(label_(), help_(), values_.reset);
  const Clock clock(timeUnit(values_.scenario));
  const FieldSpec* spec = values_.spec;
  // The pair with entry i replaced; two open sides are none.
  const auto withEntry = [this](std::size_t i, std::optional<double> v) -> Json {
    // The other side comes from the stored value at the time of the call. With [480, 600],
    // entering 540 as the end gives [480, 540], and clearing it gives [480, null].
    JsonArray pair;
    const JsonArray old = values_.value.isArray() ? values_.value.asArray() : JsonArray();
    for (std::size_t k = 0; k < 2; ++k) {
      if (k == i)
        pair.push(v ? timeValue(*v) : Json());
      else
        pair.push(k < old.size() ? old[k].deepCopy() : Json());
    }
    if (pair[0].isNull() && pair[1].isNull()) return Json();
    return Json(pair);
  };
  const JsonArray pair = values_.value.isArray() ? values_.value.asArray() : JsonArray();
  for (std::size_t i = 0; i < 2; ++i) {
    window_[i]->setObjectName(q(spec->key + "|" + std::to_string(i)));
    window_[i]->setValues(NumberField::Values{
        .label = q(values_.strings->call(i == 0 ? "ui.timeWindow.from" : "ui.timeWindow.to")),
        .value = i < pair.size() ? numberOf(pair[i]) : std::nullopt,
        .onChanged =
            [this, i, withEntry](std::optional<double> v) {
              if (values_.onChanged) values_.onChanged(withEntry(i, v));
            },
        .strings = values_.strings,
        .decimals = 6,
        .hint = q(values_.strings->call(i == 0 ? "hint.clock" : "hint.open")),
        .validate = [spec, i, withEntry](std::optional<double> v) { return spec->validate(withEntry(i, v)); },
        .formatter = [clock](std::optional<double> v) { return clock.format(v); },
        .parser = [clock](const std::string& t) -> std::optional<double> {
          // A text that the clock cannot read as a number gives no value; such an input uses the
          // error key set below.
          const auto v = clock.parse(t);
          return v && v->isNumber() ? std::optional<double>(v->asNumber()) : std::nullopt;
        },
        .errorKey = std::string("error.clock"),
    });
  }
}

// The first hint found wins: the owner's, the field's hint text, its placeholder number, and last
// the general one for unlimited fields.
void SpecField::updateNumber_() {
  const FieldSpec& f = *values_.spec;
  const Strings& s = *values_.strings;
  std::optional<QString> hint = values_.hint;
  if (!hint && f.hint) hint = q(s.call(*f.hint));
  if (!hint && f.placeholder) hint = q(s.number(*f.placeholder, 6, false));
  if (!hint && kind_ == FieldKind::unlimited) hint = q(s.call("hint.unlimited"));
  const auto unit = unitText(f.unit, values_.scenario, values_.matrixMode);
  NumberField::Values v{
      .label = label_(),
      .value = numberOf(values_.value),
      .onChanged =
          [this](std::optional<double> x) {
            if (!values_.onChanged) return;
            if (!x) return values_.onChanged(Json());
            // Whole numbers of an integer field are passed as JSON integers, so 5 goes out as 5
            // and not as 5.0. The bound keeps the cast exact, as in timeValue.
            if (kind_ == FieldKind::integer && std::trunc(*x) == *x && std::fabs(*x) < 9e15)
              return values_.onChanged(Json(static_cast<std::int64_t>(*x)));
            values_.onChanged(Json(*x));
          },
      .strings = values_.strings,
      .decimals = kind_ == FieldKind::integer ? 0 : 6,
      .hint = hint,
      .unit = unit ? std::optional<QString>(q(*unit)) : std::nullopt,
      .help = help_(),
      .reset = values_.reset,
      .defaultOnFocus = !f.defaultValue.isNull() && deepEquals(f.defaultValue, values_.value),
      .validate = [spec = values_.spec](std::optional<double> x) { return spec->validate(x ? Json(*x) : Json()); },
      .suggestion = values_.suggestion,
      .suggestionTooltip = values_.suggestionTooltip,
  };
  // A duration may also be typed in clock form: with minutes as the unit, "1:30" becomes 90. The
  // error text changes with it, as the input now takes more than plain numbers.
  if (f.unit == "@time") {
    const Clock clock(timeUnit(values_.scenario));
    v.durationParser = [clock](const std::string& t) -> std::optional<double> {
      const auto d = clock.parseDuration(t);
      return d && d->isNumber() ? std::optional<double>(d->asNumber()) : std::nullopt;
    };
    v.errorKey = std::string("error.duration");
  }
  number_->setValues(std::move(v));
}

}  // namespace app
