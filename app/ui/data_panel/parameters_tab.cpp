/*
 * Shows and edits the parameters of the current problem, its record lists and the matrix settings
 * of the scenario. A refresh empties the layouts, fetches each widget by a text key from `keyed_`,
 * gives it current values and adds it again in order, so a widget whose key stays the same can
 * live on while the user types. Changes travel the other way: a field calls its `onChanged`, which
 * writes to the scenario inside `state_.edit`. The keys therefore decide which fields survive an
 * edit, and a refresh has to run from `keyed_.begin()` to `keyed_.sweep()` on each path.
 */
#include "app/ui/data_panel/parameters_tab.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/modules.h"
#include "app/ui/data_panel/panel_logic.h"
#include "app/ui/data_panel/panel_widgets.h"
#include "app/ui/data_panel/spec_field.h"
#include "app/ui/data_panel/variants.h"
#include "app/ui/inputs.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"
#include "base/text.h"

namespace app {

namespace {

using K = FieldKind;

// The fields of one record of each list (labels "field." and the key).
const std::vector<FieldSpec>& recordFields(const std::string& listKey) {
  // The lists are static because the fields keep a pointer to their FieldSpec (`.spec = &f`); a
  // list built per call would leave that pointer dangling.
  static const std::vector<FieldSpec> commodities{
      {.key = "name", .kind = K::text},
      {.key = "costPerKm", .kind = K::number, .unit = "€", .hint = "hint.likeMatrix", .min = 0},
      {.key = "costPerHour", .kind = K::number, .unit = "€", .hint = "hint.likeMatrix", .min = 0},
      {.key = "capacityFactor", .kind = K::number, .defaultValue = 1.0, .min = 0},
  };
  static const std::vector<FieldSpec> vehicles{
      {.key = "name", .kind = K::text},
      {.key = "capacity", .kind = K::number, .required = true, .min = 0},
      {.key = "count", .kind = K::integer, .hint = "hint.auto", .min = 1},
  };
  static const std::vector<FieldSpec> modes{
      {.key = "name", .kind = K::text},
      {.key = "costPerKm", .kind = K::number, .unit = "€", .hint = "hint.likeMatrix", .min = 0},
      {.key = "costPerHour", .kind = K::number, .unit = "€", .hint = "hint.likeMatrix", .min = 0},
      {.key = "fixedCost", .kind = K::number, .unit = "€", .placeholder = 0, .min = 0},
      {.key = "minFlow", .kind = K::number, .placeholder = 0, .min = 0},
      {.key = "capacity", .kind = K::unlimited, .min = 0},
  };
  // Keys other than the first two fall through to the fields of modes, so a new list needs a
  // branch of its own here.
  return listKey == "commodities" ? commodities : listKey == "vehicles" ? vehicles : modes;
}

struct RecordList {
  const char* key;
  const char* title;
  const char* add;
  const char* prefix;
};
// Each key passed to records_ needs an entry here, since the entry found is used without a null
// check. The last column is the prefix handed to nextRecordId for new ids.
constexpr RecordList kLists[] = {{"commodities", "ui.commodities", "ui.commodities.add", "G"},
                                 {"vehicles", "ui.vehicles", "ui.vehicles.add", "V"},
                                 {"modes", "ui.modes", "ui.modes.add", "M"}};

// Static for the same reason as the record fields. The default "osm" of the source matches
// refresh(), which treats a missing source as "osm" when it decides on the detour factor.
const std::vector<FieldSpec>& matrixFields() {
  static const std::vector<FieldSpec> fields{
      {.key = "matrixSource",
       .kind = K::choice,
       .defaultValue = "osm",
       .choices = {"osm", "beeline"},
       .required = true},
      {.key = "detourFactor", .kind = K::number, .hint = "hint.detourFactor", .min = 0.01},
      {.key = "costPerKm", .kind = K::number, .unit = "€", .placeholder = 0, .min = 0},
      {.key = "costPerHour", .kind = K::number, .unit = "€", .placeholder = 0, .min = 0},
  };
  return fields;
}

bool fullWidth(FieldKind kind) { return kind == K::boolean || kind == K::commodities || kind == K::modes; }

// Returns the stored list, not a detached copy: the add button pushes into the result and relies
// on the scenario seeing it. A key that is missing or holds something other than an array is first
// set to an empty array, and this also happens when records_ merely reads the list.
JsonArray recordList(Scenario& s, const std::string& key) {
  const Json* v = s.data().find(key);
  if (v && v->isArray()) return v->asArray();
  JsonArray made;
  JsonObject(s.data()).set(key, made);
  return made;
}

// Identity as key text. It doesn't depend on the name or id of a record, so editing these leaves
// the key unchanged.
QString id(std::uintptr_t identity) { return QString::number(static_cast<qulonglong>(identity)); }

}  // namespace

// Turns the slots of pairedSlots into widgets in slot order. A filled slot is an index into
// `fields`; an empty one asks for a spacer, and the spacers are numbered by themselves from 0.
// Slots 0, empty, 1 give build(field 0), spacer(0), build(field 1).
std::vector<QWidget*> pairedNodes(const std::vector<const FieldSpec*>& fields,
                                  const std::function<QWidget*(const FieldSpec&)>& build,
                                  const std::function<QWidget*(int index)>& spacer) {
  std::vector<FieldKind> kinds;
  for (const FieldSpec* f : fields) kinds.push_back(f->kind);
  std::vector<QWidget*> out;
  int spacers = 0;
  for (const auto& slot : panel::pairedSlots(kinds)) out.push_back(slot ? build(*fields[*slot]) : spacer(spacers++));
  return out;
}

// Sets up only the scroll area and the empty column; the content comes with refresh().
ParametersTab::ParametersTab(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  content_ = new QWidget(scroll_);
  content_->setObjectName(QStringLiteral("parametersContent"));
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  scroll_->setWidget(content_);
  outer->addWidget(scroll_);
}

// Makes or updates the field for one FieldSpec. `values` is the object the field reads from and
// writes to: the parameters, the problem's own data or the matrix. `f` has to outlive the field,
// which keeps its address. With `matrix` true the field gets no module, as the matrix belongs to
// the scenario and not to one problem.
SpecField* ParametersTab::field_(const QString& key, QWidget* parent, const FieldSpec& f, JsonObject values,
                                 bool matrix) {
  const auto problem = state_.problem();
  JsonObject parameters = problem ? problem->parameters() : JsonObject();
  const Json mode = parameters.get("matrixMode");
  SpecFieldValues v{
      .spec = &f,
      .value = values.contains(f.key) ? values.get(f.key) : f.defaultValue,
      .onChanged =
          [this, values, key = f.key](Json value) mutable {
            // A null value removes the key instead of storing null, so the next refresh finds
            // nothing under it and shows the default of the spec again.
            state_.edit([&](Scenario&) {
              if (value.isNull())
                values.remove(key);
              else
                values.set(key, value);
            });
          },
      .strings = &state_.strings(),
      .scenario = state_.scenario(),
      .matrixMode = mode.isString() ? std::optional<std::string>(mode.asString()) : std::nullopt,
      .module = matrix ? nullptr : state_.spec(),
  };
  JsonObject args;
  if (f.key == "capacities")
    if (const auto min = state_.minCapacity()) {
      args.set("min", state_.strings().number(static_cast<double>(*min)));
      v.hint = q(state_.strings().call("hint.minCapacity", args));
    }
  // The smallest radius serves twice: as text with its unit in the hint, and as a bare number in
  // the suggestion. A missing unit becomes an empty text in the arguments. Without a smallest
  // radius the field gets neither hint nor suggestion from here.
  if (f.key == "radius")
    if (const auto min = state_.minRadius()) {
      const auto radius = state_.coveringRadius();
      const Json unit = radius ? radius->get("unit") : Json();
      args.set("min", state_.valueText(min->asNumber(),
                                       unit.isString() ? std::optional<std::string>(unit.asString()) : std::nullopt));
      args.set("unit", unit.isString() ? unit.asString() : std::string());
      v.hint = q(state_.strings().call("hint.minRadius", args));
      v.suggestion = min->asNumber();
      v.suggestionTooltip = q(state_.strings().call("hint.setMinRadius", args));
    }
  // The factory reads `v` by reference, so it has to run before `v` is moved into setValues. The
  // second step also brings an already existing field up to date.
  SpecField* made = keyed_.get<SpecField>(key, parent, [&](QWidget* p) { return new SpecField(v, p); });
  made->setValues(std::move(v));
  return made;
}

// The key uses the identity of the problem and not its name; with the name in it, each stored
// rename would ask for a new field and take the focus from the user in the middle of typing.
void ParametersTab::problemName_(FieldGrid* grid, const Problem& problem) {
  const QString key = id(problem.data().identity()) + "|" + q(state_.strings().language()) + "|name";
  auto* field = keyed_.get<TextValueField>(key, grid, [](QWidget* p) {
    auto* made = new TextValueField(TextValueField::Values{}, p);
    made->setObjectName(QStringLiteral("problemName"));
    return made;
  });
  // The text in the input may differ from the stored name, for example when it is already taken.
  // It is read before setValues so that the error still fits what the user sees. An empty input,
  // as in a field just made, is judged by the stored name.
  const QString typed = field->input()->text();
  field->setValues(nameValues_(problem, field, typed.isEmpty() ? q(problem.name()) : typed, q(problem.name())));
  grid->add(field);
}

// Checks `typed` but hands back `stored` as the value, so a rejected text never passes for the
// saved name. The check trims first: with problems "A" and "B", typing " B " into the field of "A"
// reports that the name exists. The empty check comes first, and later checks don't overwrite its
// error.
TextValueField::Values ParametersTab::nameValues_(const Problem& problem, TextValueField* field, const QString& typed,
                                                  const QString& stored) {
  const Strings& s = state_.strings();
  const std::string t = base::trimmed(typed.toStdString());
  std::optional<QString> error;
  JsonObject args;
  args.set("label", "ui.problemName");
  if (t.empty()) error = q(s.call("error.required", args));
  // The problem itself is left out by identity; otherwise its own unchanged name would count as
  // taken.
  for (const Problem& other : state_.scenario().problems())
    if (!error && !other.data().sameAs(problem.data()) && other.name() == t) error = q(s.call("ui.problem.exists"));
  // The callback is held by the very field it updates, so it keeps a guarded pointer and does
  // nothing once the field is gone.
  QPointer<TextValueField> guard(field);
  return TextValueField::Values{
      .label = q(s.call("ui.problemName")),
      .value = stored,
      .onChanged =
          [this, problem, guard](const QString& text) {
            // The field's new values replace this function: work on copies.
            ParametersTab* self = this;
            const Problem problem_ = problem;
            const QPointer<TextValueField> field_ = guard;
            if (!field_) return;
            // The new check reaches the field before anything is stored, so the error also shows
            // for names that the return below rejects. The previous value is passed on as the
            // stored one.
            const auto shown = self->nameValues_(problem_, field_, text, field_->values().value);
            field_->setValues(shown);
            AppState& state_ = self->state_;
            const Problem& problem = problem_;
            const std::string name = base::trimmed(text.toStdString());
            if (shown.error || name == problem.name()) return;  // empty or taken: not stored
            const JsonObject data = problem.data();
            state_.edit([&](Scenario&) {
              // The old name has to be read before setName, because `data` refers to the problem
              // that is being renamed.
              const std::string old = Problem(data).name();
              std::optional<SolutionState> kept;
              // Solutions are filed under the problem's name. Renaming "A" to "A2" moves the entry
              // from "A" to "A2"; without this the solution would stay behind under a name no
              // longer in use. It is copied out before the erase, which invalidates `found`.
              if (auto found = state_.solutions.find(old); found != state_.solutions.end()) {
                kept = found->second;
                state_.solutions.erase(found);
              }
              Problem(data).setName(name);
              // The current problem is tracked by name as well, so it has to change in the same
              // edit.
              state_.problemName = name;
              if (kept) state_.solutions[name] = *kept;
            });
          },
      .error = error,
      .defaultOnFocus = panel::isDefaultProblemName(problem.name(), s.call("module." + problem.type())),
  };
}

// Rebuilds the column from the current state, top to bottom. The order of the addWidget calls is
// the order on screen, as the layouts are emptied first. Without a problem or its module only a
// note is shown, and that path sweeps too, so the fields of the former problem don't linger.
void ParametersTab::refresh() {
  const Strings& s = state_.strings();
  keyed_.begin();
  emptyLayout(column_);
  const auto problem = state_.problem();
  const ModuleSpec* m = state_.spec();
  if (!problem || !m) {
    QLabel* note = keyed_.get<QLabel>(QStringLiteral("noProblem"), content_, [](QWidget* p) { return makeNote(p); });
    note->setText(q(s.call("ui.noProblem")));
    column_->addWidget(note);
    column_->addStretch(1);
    keyed_.sweep();
    return;
  }
  JsonObject parameters = problem->parameters();
  // The name and the language are part of the parameter keys, so another problem or language asks
  // for other fields. A rename does so too, unlike for the name field, which is keyed by identity.
  const QString prefix = q(problem->name() + "|" + s.language());

  JsonObject args;
  args.set("type", "module." + m->id);
  QLabel* heading = keyed_.label(QStringLiteral("heading"), content_, q(s.call("ui.par.problem", args)));
  styleText(heading, colors::text, 16, true);
  column_->addWidget(heading);

  auto* grid = keyed_.get<FieldGrid>(QStringLiteral("grid"), content_, [](QWidget* p) { return new FieldGrid(2, p); });
  emptyLayout(grid->layout());
  problemName_(grid, *problem);
  const auto visible = m->visibleParameters(parameters);
  const auto widgets = pairedNodes(
      visible,
      [&](const FieldSpec& f) -> QWidget* { return field_(prefix + "|" + q(f.key), grid, f, parameters, false); },
      [&](int index) {
        auto* spacer = keyed_.get<QWidget>(QStringLiteral("spacer|%1").arg(index), grid,
                                           [](QWidget* p) { return new QWidget(p); });
        // A spacer has no size of its own; it only takes up a cell so that the next field lands in
        // the intended column.
        spacer->setFixedSize(0, 0);
        return spacer;
      });
  for (QWidget* w : widgets) {
    // The cast gives null for a spacer, which then takes the normal width. For real fields the
    // spec is already set, because field_ calls setValues before it returns.
    auto* sf = qobject_cast<SpecField*>(w);
    grid->add(w, sf && fullWidth(sf->values().spec->kind));
  }
  // These fields exist only while the problem names a network. Their visibility depends on the
  // parameters, but their values are read from and written to the problem's data itself. The "net"
  // part keeps their keys apart from parameters with the same key.
  if (problem->data().get("network").isString())
    for (const FieldSpec& f : m->networkParameters) {
      if (!f.isVisible(parameters)) continue;
      SpecField* sf = field_(prefix + "|net|" + q(f.key), grid, f, problem->data(), false);
      grid->add(sf, fullWidth(f.kind));
    }
  column_->addWidget(grid);

  int line = 0;
  for (const Message& message : m->validateParameters(parameters)) {
    // Messages are keyed by position, so a label is reused for whatever message now stands in that
    // line; text and style are therefore set each time.
    QLabel* l = keyed_.label(QStringLiteral("check|%1").arg(line++), content_, q(s.message(message)));
    l->setWordWrap(true);
    styleText(l, 0xFFC0362C, 13);
    column_->addWidget(l);
  }

  auto* chooser = keyed_.get<VariantChooser>(QStringLiteral("variants"), content_,
                                             [this](QWidget* p) { return new VariantChooser(state_, p); });
  chooser->setMaximumWidth(420);
  chooser->refresh();
  column_->addWidget(chooser);

  if (m->usesCommodities) records_("commodities");
  if (m->usesVehicles) records_("vehicles");
  if (m->usesModes) records_("modes");

  QLabel* matrixHeading = keyed_.label(QStringLiteral("matrixHeading"), content_, q(s.call("ui.par.matrix")));
  styleText(matrixHeading, colors::text, 16, true);
  column_->addSpacing(8);
  column_->addWidget(matrixHeading);
  auto* matrixGrid =
      keyed_.get<FieldGrid>(QStringLiteral("matrixGrid"), content_, [](QWidget* p) { return new FieldGrid(2, p); });
  emptyLayout(matrixGrid->layout());
  JsonObject matrix = state_.scenario().matrix();
  const Json source = matrix.get("matrixSource");
  for (const FieldSpec& f : matrixFields()) {
    // The detour factor is left out while the source is missing, not a string or "osm"; with
    // "beeline" it appears. Its stored value isn't touched by hiding it.
    if (f.key == "detourFactor" && (!source.isString() || source.asString() == "osm")) continue;
    // The key holds no problem name, so the matrix fields stay the same when the user switches
    // problems.
    matrixGrid->add(field_(q(s.language()) + "|matrix|" + q(f.key), matrixGrid, f, matrix, true));
  }
  column_->addWidget(matrixGrid);
  column_->addStretch(1);
  // Must come after the last keyed fetch, including those made by records_, so that widgets still
  // in use count as requested.
  keyed_.sweep();
}

// Adds one list to the column: a header with the add button, then a section per record. Factories
// build only the structure and the connections; texts and values are set after each fetch, so a
// reused widget also follows a change of language or data. It relies on refresh() having called
// `keyed_.begin()`.
void ParametersTab::records_(const std::string& listKey) {
  const Strings& s = state_.strings();
  const RecordList* list = nullptr;
  for (const RecordList& l : kLists)
    if (l.key == listKey) list = &l;
  const QString base = q("records|" + listKey);
  column_->addSpacing(12);
  auto* header = keyed_.get<QWidget>(base, content_, [this, list](QWidget* p) {
    auto* row = new QWidget(p);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(row);
    title->setObjectName(QStringLiteral("title"));
    styleText(title, colors::text, 15, true);
    layout->addWidget(title, 1);
    auto* add = makeOutlinedButton(QStringLiteral("+"), QString(), row);
    add->setObjectName(QStringLiteral("add"));
    layout->addWidget(add);
    // Copied into the click handler as strings, so it doesn't depend on locals of this call.
    const std::string key = list->key, prefix = list->prefix;
    connect(add, &QPushButton::clicked, this, [this, key, prefix] {
      state_.edit([&](Scenario& sc) {
        JsonArray records = recordList(sc, key);
        // The id is worked out from the list as it is at the moment of the click, inside the edit,
        // and also serves as the first name of the record.
        const std::string newId = panel::nextRecordId(records, prefix);
        JsonObject record;
        record.set("id", newId);
        record.set("name", newId);
        records.push(record);
      });
    });
    return row;
  });
  header->findChild<QLabel*>(QStringLiteral("title"))->setText(q(s.call(list->title)));
  auto* add = header->findChild<QPushButton*>(QStringLiteral("add"));
  add->setText(QStringLiteral("+  ") + q(s.call(list->add)));
  add->setAccessibleName(q(s.call(list->add)));
  column_->addWidget(header);

  const JsonArray records = recordList(state_.scenario(), listKey);
  const ModuleSpec* module = state_.spec();
  for (const Json& r : records) {
    // Entries that aren't objects are skipped and stay in the list untouched.
    if (!r.isObject()) continue;
    JsonObject record = r.asObject();
    // Keyed by identity and not by position: deleting the first of three records leaves the keys
    // of the other two, and so their fields, unchanged.
    const QString rid = id(record.identity());
    auto* section = keyed_.get<Section>(base + "|" + rid, content_, [](QWidget* p) {
      auto* inner = new QWidget;
      auto* layout = new QVBoxLayout(inner);
      layout->setContentsMargins(0, 0, 0, 0);
      return new Section(inner, 12, p);
    });
    QWidget* inner = section->child();
    emptyLayout(inner->layout());
    // The delete handler keeps the `record` from the time the row was made. This fits later
    // refreshes because the key holds the identity, so another record gets a row of its own.
    auto* top = keyed_.get<QWidget>(base + "|" + rid + "|top", inner, [this, listKey, record](QWidget* p) {
      auto* row = new QWidget(p);
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* idText = new QLabel(row);
      idText->setObjectName(QStringLiteral("recordId"));
      styleText(idText, colors::muted, 12);
      layout->addWidget(idText, 1);
      auto* remove = makeIconButton(IconKind::bin, QString(), row);
      remove->setObjectName(QStringLiteral("deleteRecord"));
      layout->addWidget(remove);
      connect(remove, &QPushButton::clicked, this, [this, listKey, record] { deleteRecord_(listKey, record); });
      return row;
    });
    // An id need not be a string in the data; other kinds are turned into text by plainText, here
    // and in deleteRecord_.
    const Json rawId = record.get("id");
    top->findChild<QLabel*>(QStringLiteral("recordId"))
        ->setText(q(s.call("ui.col.id") + " " + (rawId.isString() ? rawId.asString() : plainText(rawId))));
    auto* remove = top->findChild<QPushButton*>(QStringLiteral("deleteRecord"));
    remove->setToolTip(q(s.call("ui.records.delete")));
    remove->setAccessibleName(remove->toolTip());
    inner->layout()->addWidget(top);
    auto* grid =
        keyed_.get<FieldGrid>(base + "|" + rid + "|grid", inner, [](QWidget* p) { return new FieldGrid(3, p); });
    emptyLayout(grid->layout());
    for (const FieldSpec& f : recordFields(listKey)) {
      const QString key = rid + "|" + q(f.key) + "|" + q(s.language());
      // The name gets a plain text field with the id as its hint, instead of the SpecField used
      // for the other entries.
      if (f.key == "name") {
        auto* name = keyed_.get<TextValueField>(
            key, grid, [](QWidget* p) { return new TextValueField(TextValueField::Values{}, p); });
        const Json n = record.get("name");
        name->setValues(TextValueField::Values{
            .label = q(s.call(f.label())),
            .value = n.isString() ? q(n.asString()) : QString(),
            .onChanged =
                [this, record](const QString& t) mutable {
                  // A name of nothing but spaces removes the key, which leaves the hint with the
                  // id. Other names are stored as typed, without trimming.
                  state_.edit([&](Scenario&) {
                    if (base::trimmed(t.toStdString()).empty())
                      record.remove("name");
                    else
                      record.set("name", t.toStdString());
                  });
                },
            .hint = q(rawId.isString() ? rawId.asString() : plainText(rawId)),
        });
        grid->add(name);
        continue;
      }
      SpecFieldValues v{
          .spec = &f,
          .value = record.get(f.key),
          .onChanged =
              [this, record, key = f.key](Json value) mutable {
                // Besides null, an empty string also clears the entry, so the record keeps no
                // blank values.
                state_.edit([&](Scenario&) {
                  if (value.isNull() || (value.isString() && value.asString().empty()))
                    record.remove(key);
                  else
                    record.set(key, value);
                });
              },
          .strings = &s,
          .module = module,
      };
      auto* sf = keyed_.get<SpecField>(key, grid, [&](QWidget* p) { return new SpecField(v, p); });
      sf->setValues(std::move(v));
      grid->add(sf, fullWidth(f.kind));
    }
    inner->layout()->addWidget(grid);
    column_->addWidget(section);
  }
}

// Deletes at once when nothing in the scenario refers to the record, and asks first otherwise.
// With three references to "V1" the question is put with n = 3, and only a yes deletes.
void ParametersTab::deleteRecord_(const std::string& listKey, const JsonObject& record) {
  const Json rawId = record.get("id");
  const std::string rid = rawId.isString() ? rawId.asString() : plainText(rawId);
  const int n = panel::recordReferences(state_.scenario(), listKey, rid);
  if (n == 0) {
    state_.deleteRecord(listKey, record);
    return;
  }
  JsonObject args;
  args.set("name", Scenario::recordName(record));
  args.set("n", n);
  // The answer arrives after this call has returned, when the tab may be gone. The handler
  // therefore holds a guarded pointer and its own copies of the key and the record.
  QPointer<ParametersTab> guard(this);
  askConfirm(this, state_.strings(), state_.strings().call("ui.records.deleteUsed", args), {}, "",
             state_.strings().call("ui.records.delete"), [guard, listKey, record](bool yes) {
               if (yes && guard) guard->state_.deleteRecord(listKey, record);
             });
}

}  // namespace app
