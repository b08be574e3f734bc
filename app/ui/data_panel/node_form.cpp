/*
 * Builds the form that edits the selected node and writes each change through AppState::edit.
 * NodeForm::refresh reads the node, asks the keyed store for a widget per key and lays the widgets
 * out again from the top, giving them fresh values and handlers. The handlers hold the node's
 * JsonObject, not its id, so a handler made before a rename still has its node. The id waits for a
 * commit, while names, addresses, coordinates and roles are written as they change. A geocode
 * look-up is a coroutine that may outlast its button, so it checks for the button again after each
 * wait.
 */
#include "app/ui/data_panel/node_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/modules/modules.h"
#include "app/ui/data_panel/node_table_model.h"
#include "app/ui/data_panel/panel_logic.h"
#include "app/ui/data_panel/panel_widgets.h"
#include "app/ui/data_panel/spec_field.h"
#include "app/ui/data_panel/variants.h"
#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/inputs.h"
#include "app/ui/messages.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"
#include "base/text.h"

namespace app {

namespace {

// Matches the data object rather than the id, and gives nullopt when no node of the scenario has
// that data, so a caller has to test the result.
std::optional<Node> nodeOf(AppState& state, const JsonObject& data) {
  for (const Node& n : state.scenario().nodes())
    if (n.data().sameAs(data)) return n;
  return std::nullopt;
}

}  // namespace

// ---- IdInput

IdInput::IdInput(Values values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
  setObjectName(QStringLiteral("idInput"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = new FieldLabel(values_.label, std::nullopt, std::nullopt, this);
  input_ = new QLineEdit(values_.id, this);
  // An input built with an empty id, as NodeForm builds it, still waits for its text: the first
  // setValues fills it in. One built with an id is started at once and keeps its text from then
  // on.
  started_ = !values_.id.isEmpty();
  error_ = new QLabel(this);
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  styleText(error_, 0xFFC0362C, 12);
  error_->hide();
  column->addWidget(label_);
  column->addWidget(input_);
  column->addWidget(error_);
  // textEdited fires for the user's typing but not for setText, so filling in the id from
  // setValues runs no check.
  connect(input_, &QLineEdit::textEdited, this, &IdInput::check_);
  connect(input_, &QLineEdit::returnPressed, this, [this] {
    commit();
    focusNextField(this);
  });
  // The filter sits on the application because a press on some other widget sends no event to this
  // one. It therefore sees the events of every widget and has to pass them on.
  qApp->installEventFilter(this);
}

void IdInput::setValues(Values values) {
  values_ = std::move(values);
  label_->setValues(values_.label, std::nullopt, std::nullopt);
  // The text starts as the id the input is first given; after that it is the
  // user's, so that a typed text survives the refreshes of the form.
  if (!started_) {
    input_->setText(values_.id);
    started_ = true;
  }
}

// Runs at each keystroke and only shows or hides the error; nothing is written before commit.
// Without a validator any text passes.
void IdInput::check_(const QString& text) {
  const auto error = values_.validate ? values_.validate(text) : std::nullopt;
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
}

// Writes the trimmed text if it differs from the current id and passes the validator. With the id
// "7", the text " 7 " trims to the same id and causes no edit. It can run twice for one text, for
// instance on Return and on a later tap, and the comparison stops the second run once setValues
// has brought the new id.
void IdInput::commit() {
  const QString t = QString::fromStdString(base::trimmed(input_->text().toStdString()));
  if (t == values_.id) return;
  if (values_.validate && values_.validate(input_->text())) return;  // the error stays shown
  if (values_.onCommit) values_.onCommit(t);
}

bool IdInput::eventFilter(QObject* watched, QEvent* event) {
  // A tap outside the input while it has the focus commits the text: a tap on
  // a widget that takes the focus moves it away first, one elsewhere leaves it.
  if (watched == input_ && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
    // The handler may rebuild the form, so no member is touched after this call. Returning false
    // lets the focus change go on as usual.
    commit();
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress && input_->hasFocus()) {
    // The native window object receives a press before the widget under the pointer does; it is no
    // QWidget, so the cast leaves it out. Presses on the input itself or on a top-level window do
    // not commit either.
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w != input_ && !input_->isAncestorOf(w) && w->isWindow() == false) {
      // The commit can lead to this input being deleted while its own filter is running; the
      // pointer turns null then, and the base class must not be called.
      QPointer<IdInput> guard(this);
      commit();
      if (!guard) return false;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- RoleChips

RoleChips::RoleChips(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("roleChips"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  label_ = new QLabel(this);
  styleText(label_, colors::secondary, 12);
  flow_ = new QWidget(this);
  new FlowLayout(flow_, 6);
  all_ = new QPushButton(flow_);  // after the chips, in their flow
  all_->setObjectName(QStringLiteral("allRoles"));
  all_->setProperty("flat", true);
  others_ = new QLabel(this);
  others_->setObjectName(QStringLiteral("otherRoles"));
  others_->setWordWrap(true);
  styleText(others_, colors::muted, 12);
  column->addWidget(label_);
  column->addWidget(flow_);
  column->addWidget(others_);
  connect(all_, &QPushButton::clicked, this, [this] {
    showAll_ = !showAll_;
    if (auto n = nodeOf(state_, node_)) refresh(*n);
  });
}

// Reads the chips from the layout, so they come in the order shown, which refresh relies on for
// the tab order. The button after them is left out.
std::vector<QPushButton*> RoleChips::chips() const {
  std::vector<QPushButton*> out;
  for (int i = 0; i < flow_->layout()->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(flow_->layout()->itemAt(i)->widget()); b && b != all_) out.push_back(b);
  return out;
}

// Brings the chips in line with the node. Without showAll_ there is a chip for each assignable
// role, with it one for each entry of roleOrder. The node's data is kept for toggle_ and for the
// button that switches between the two sets.
void RoleChips::refresh(const Node& node) {
  node_ = node.data();
  const Strings& s = state_.strings();
  label_->setText(q(s.call("ui.col.roles")));
  const auto assignable = state_.assignableRoles();
  const auto has = node.roles();
  std::vector<std::string> shown;
  if (showAll_)
    for (std::string_view r : roleOrder) shown.emplace_back(r);
  else
    shown = assignable;
  keyed_.begin();
  emptyLayout(flow_->layout());
  for (const std::string& role : shown) {
    auto* chip = keyed_.get<QPushButton>(q(role), flow_, [this, role](QWidget* p) {
      auto* b = new QPushButton(p);
      b->setProperty("chip", true);
      b->setCheckable(true);
      b->setObjectName(q("role:" + role));
      // clicked comes from the user alone, not from setChecked, so the refresh below can set the
      // state of a chip without starting an edit.
      connect(b, &QPushButton::clicked, this, [this, role](bool on) { toggle_(role, on); });
      return b;
    });
    const bool on = std::find(has.begin(), has.end(), role) != has.end();
    chip->setText(q(s.call("role." + role)));
    chip->setChecked(on);
    chip->setStyleSheet(
        on ? QStringLiteral("QPushButton { color: %1; font-weight: bold; border: 1px solid %2; }")
                 .arg(QColor::fromRgba(colors::variant).name(), QColor::fromRgba(colors::accent).name())
           : QStringLiteral("QPushButton { color: %1; border: 1px solid %2; }")
                 .arg(QColor::fromRgba(colors::secondary).name(), QColor::fromRgba(colors::outline).name()));
    flow_->layout()->addWidget(chip);
  }
  keyed_.sweep();
  flow_->layout()->addWidget(all_);
  // The keyboard visits the chips in their order, then the button after them,
  // right after the field before the chips (a chip made later than the others
  // would otherwise come last in the window).
  QWidget* previous = previousInFocusChain();
  // Walks back through the focus chain past widgets that take no focus and past this widget's own
  // children, to the field before the chips. Coming round to this widget means there is none, and
  // the first chip is then left where it is.
  while (previous != this && (previous->focusPolicy() == Qt::NoFocus || isAncestorOf(previous)))
    previous = previous->previousInFocusChain();
  if (previous == this) previous = nullptr;
  for (QPushButton* chip : chips()) {
    if (previous) QWidget::setTabOrder(previous, chip);
    previous = chip;
  }
  if (previous) QWidget::setTabOrder(previous, all_);
  // When every role is assignable both sets hold the same roles, so the button has nothing to
  // switch.
  all_->setVisible(assignable.size() < roleOrder.size());
  all_->setText(q(s.call(showAll_ ? "ui.roles.problem" : "ui.roles.all")));
  // Collects the roles the node has but the current problem does not assign, so that they are not
  // hidden from the user. With the roles A and X and only A assignable, the line names X. When all
  // roles are shown, X has a chip of its own and the line is hidden.
  std::string others;
  for (const std::string& r : has)
    if (std::find(assignable.begin(), assignable.end(), r) == assignable.end())
      others += (others.empty() ? "" : ", ") + s.call("role." + r);
  JsonObject args;
  args.set("roles", others);
  others_->setText(q(s.call("ui.roles.others", args)));
  others_->setVisible(!showAll_ && !others.empty());
}

// Adds or removes one role. Outside the location modules, and also without a module, a node holds
// one assignable role at a time, so switching one on takes the others off. Roles that are not
// assignable stay: with A and B assignable, a node with A and X that gets B ends with X and B. In
// a location module it ends with A, X and B.
void RoleChips::toggle_(const std::string& role, bool on) {
  const ModuleSpec* m = state_.spec();
  const auto assignable = state_.assignableRoles();
  JsonObject data = node_;
  state_.edit([&](Scenario& s) {
    Node n(data, s.activeVariant());
    std::vector<std::string> roles = n.roles();
    if (on) {
      // A role reached through the full list may not be assignable; it is then added without
      // taking any other role away.
      const bool isAssignable = std::find(assignable.begin(), assignable.end(), role) != assignable.end();
      if ((!m || m->group != ModuleGroup::location) && isAssignable)
        std::erase_if(roles, [&](const std::string& r) {
          return r != role && std::find(assignable.begin(), assignable.end(), r) != assignable.end();
        });
      roles.push_back(role);
    } else {
      std::erase(roles, role);
    }
    n.setRoles(roles);
  });
}

// ---- GeocodeButton

GeocodeButton::GeocodeButton(AppState& state, JsonObject node, QWidget* parent)
    : QPushButton(parent), state_(state), node_(std::move(node)) {
  setObjectName(QStringLiteral("geocode"));
  setProperty("outlined", true);
  setLabel();
  connect(this, &QPushButton::clicked, this, [this] { lookUp(false); });
}

// Called at each start and end of a look-up and from NodeForm::refresh. The accessible name stays
// the plain label, so the busy sign is not part of it. While busy the button is disabled, yet
// lookUp can still be called from the address field.
void GeocodeButton::setLabel() {
  const QString label = q(state_.strings().call("ui.node.geocode"));
  setText(busy() ? QStringLiteral("◌  ") + label : label);
  setIcon(busy() ? QIcon() : paintedIcon(IconKind::globe, QColor::fromRgba(colors::text), 18));
  setAccessibleName(label);
  setEnabled(!busy());
}

// Looks up the address stored in the node, lets the user choose among several hits and sets the
// position. The argument placed tells that the look-up came from the address field during placing,
// which then ends on success. An empty address, or one that is not a string, only gets a note.
Task<void> GeocodeButton::lookUp(bool placed) {
  QPointer<GeocodeButton> self(this);
  // The state and the node's data are held in the coroutine itself, so they can be used after the
  // button is gone. Past a wait, members may be read only once self has been checked.
  AppState& state = state_;
  const JsonObject data = node_;
  const Json rawAddress = data.get("address");
  const std::string address = base::trimmed(rawAddress.isString() ? rawAddress.asString() : std::string());
  if (address.empty()) {
    showNote(this, state.strings().call("ui.geo.noAddress"));
    co_return;
  }
  // The two counters do different work: serial_ tells which look-up is the latest, running_ how
  // many are still open. If a second starts during the first, the first finds its serial 1 against
  // 2 and gives up, and the button stays busy until both have returned.
  const int serial = ++serial_;
  ++running_;
  setLabel();
  const Json rawId = data.get("id");
  const std::string id = rawId.isString() ? rawId.asString() : plainText(rawId);
  std::vector<GeoHit> hits;
  std::optional<std::string> failure;
  try {
    hits = co_await state.geocode(address, id);
  } catch (const std::exception& e) {
    // The message is kept and not shown here, because the button may be gone or a newer look-up
    // may have started; both are checked first.
    failure = e.what();
  }
  if (!self) co_return;  // the form was replaced meanwhile
  // This comes before the serial check, so that an outdated look-up gives back its count too.
  // Otherwise the button would stay disabled.
  --running_;
  setLabel();
  if (serial != serial_) co_return;  // a newer look-up of this form answers instead
  if (failure) {
    showError(self.data(), state.strings(), *failure);
    co_return;
  }
  if (hits.empty()) {
    JsonObject args;
    args.set("address", address);
    showNote(this, state.strings().call("ui.geo.none", args));
    co_return;
  }
  std::optional<GeoHit> hit;
  // A single hit is taken without asking. The chooser is a second wait, in which the form can be
  // replaced or another look-up started, so both conditions are checked again after it. A
  // cancelled choice gives no hit and leaves the position alone.
  if (hits.size() == 1)
    hit = hits.front();
  else
    hit = co_await chooseHit(this, state.strings(), address, hits);
  if (!hit || !self || serial != serial_) co_return;
  state.edit([&](Scenario& s) { Node(data, s.activeVariant()).setPosition(hit->position); });
  // Placing ends only after a position has been set; a look-up that fails, finds nothing or is
  // cancelled leaves it on. The edit may have removed the button, hence the local state here and
  // the check before the note.
  if (placed) state.setPlacing(false);
  JsonObject args;
  args.set("place", hit->label());
  if (self) showNote(self.data(), state.strings().call("ui.geo.set", args));
}

// This is a plain function, not a coroutine: it opens the card during the call and returns the
// task that the answer completes. The references it is given are needed only until it returns,
// since the handlers hold copies. The result is nullopt when the user cancels or closes the card.
Task<std::optional<GeoHit>> chooseHit(QWidget* context, const Strings& strings, const std::string& address,
                                      const std::vector<GeoHit>& hits) {
  Completer<std::optional<GeoHit>> result;
  // The flag is shared by all copies of answer, so the first answer counts and the task is
  // completed once. A click on a hit answers with it and then closes the card, whose closing
  // handler answers nullopt and is ignored. For that reason each handler has to answer before it
  // closes.
  auto done = std::make_shared<bool>(false);
  auto answer = [done, result](std::optional<GeoHit> hit) mutable {
    if (*done) return;
    *done = true;
    result.complete(std::move(hit));
  };
  JsonObject args;
  args.set("address", address);
  auto* card = new DialogCard(context, 460, q(strings.call("ui.geo.choose", args)));
  card->setObjectName(QStringLiteral("hitChooser"));
  QPointer<DialogCard> guard(card);
  for (const GeoHit& hit : hits) {
    auto* option = new QPushButton(card->content());
    option->setObjectName(QStringLiteral("hit"));
    option->setProperty("flat", true);
    // The button has no text of its own, as its two lines are labels, so assistive tools get the
    // name from here.
    option->setAccessibleName(q(hit.label()));
    option->setMinimumHeight(52);
    auto* lines = new QVBoxLayout(option);
    lines->setContentsMargins(12, 6, 12, 6);
    lines->setSpacing(2);
    auto* label = new QLabel(q(hit.label()), option);
    label->setObjectName(QStringLiteral("hitLabel"));
    styleText(label, colors::text, 14);
    auto* where = new QLabel(q(coordinatesText(strings, hit.position, 5)), option);
    where->setObjectName(QStringLiteral("hitPosition"));
    styleText(where, colors::muted, 12);
    for (QLabel* l : {label, where}) {
      // A label would otherwise guess whether its text is rich text; place names are shown as they
      // come.
      l->setTextFormat(Qt::PlainText);
      // The labels lie on top of the button and would catch the mouse; this way a click on them
      // reaches the button.
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      lines->addWidget(l);
    }
    card->body()->addWidget(option);
    QObject::connect(option, &QPushButton::clicked, card, [guard, answer, hit]() mutable {
      answer(hit);
      if (guard) guard->close();
    });
  }
  QPushButton* cancel = card->addTextButton(q(strings.call("ui.cancel")));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  QObject::connect(cancel, &QPushButton::clicked, card, [guard, answer]() mutable {
    answer(std::nullopt);
    if (guard) guard->close();
  });
  card->setOnClosed([answer]() mutable { answer(std::nullopt); });
  card->open(true);
  return result.task();
}

// ---- NodeForm

NodeForm::NodeForm(AppState& state, QWidget* parent) : QWidget(parent), state_(state), body_(new QWidget) {
  setObjectName(QStringLiteral("nodeForm"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // The form is a white card of its own in the form pane, like the edge form.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Section(body_, 16, this));
}

// Fills the form from the selected node; with none selected it returns and leaves the form as it
// was. Values and handlers are set again on reused widgets, so they carry the current node and
// language. The order of the addWidget calls is the order on screen.
void NodeForm::refresh() {
  const auto selected = state_.node();
  if (!selected) return;
  const Node node = *selected;
  JsonObject data = node.data();
  const Strings& s = state_.strings();
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  keyed_.begin();
  emptyLayout(column);

  // Heading: the node's name in bold, then the grey note on the same baseline.
  auto* heading = keyed_.get<QWidget>(QStringLiteral("heading"), body_,
                                      [](QWidget* p) { return makeTitleRow(p, QStringLiteral("name"), 16); });
  heading->findChild<QLabel*>(QStringLiteral("name"))->setText(q(node.name()));
  heading->findChild<QLabel*>(QStringLiteral("detail"))->setText(q(s.call("ui.node.detail")));
  column->addWidget(heading);

  // Name and id, the name three times as wide.
  auto* nameRow = keyed_.get<QWidget>(QStringLiteral("nameRow"), body_, [](QWidget* p) {
    auto* row = new QWidget(p);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* name = new TextValueField(TextValueField::Values{}, row);
    name->setObjectName(QStringLiteral("nodeName"));
    auto* id = new IdInput(IdInput::Values{}, row);
    layout->addWidget(name, 3);
    layout->addWidget(id, 1);
    return row;
  });
  const Json rawName = data.get("name");
  nameRow->findChild<TextValueField*>(QStringLiteral("nodeName"))
      ->setValues(TextValueField::Values{
          .label = q(s.call("ui.col.name")),
          .value = rawName.isString() ? q(rawName.asString()) : QString(),
          .onChanged =
              [this, data](const QString& t) mutable {
                // The name goes straight into the node's data, unlike the address, position, roles
                // and active state, which are set through a Node with the active variant.
                state_.edit([&](Scenario&) { data.set("name", t.toStdString()); });
              },
      });
  nameRow->findChild<IdInput*>()->setValues(IdInput::Values{
      .label = q(s.call("ui.col.id")),
      .id = q(node.id()),
      .validate = [this, data](const QString& text) -> std::optional<QString> {
        // Compares the trimmed text, as commit writes it, so " 7 " clashes with another node's
        // "7". The node itself is left out of the search, so its own id is accepted.
        const std::string t = base::trimmed(text.toStdString());
        JsonObject args;
        if (t.empty()) {
          args.set("label", "ui.col.id");
          return q(state_.strings().call("error.required", args));
        }
        // Another node's id, looked up only when an id is checked.
        const auto nodes = state_.scenario().nodes();
        if (std::any_of(nodes.begin(), nodes.end(),
                        [&](const Node& n) { return !n.data().sameAs(data) && n.id() == t; })) {
          args.set("id", t);
          return q(state_.strings().call("ui.node.idExists", args));
        }
        return std::nullopt;
      },
      .onCommit =
          [this, data](const QString& t) {
            // The old id is read from the data at commit time instead of being captured, and one
            // that is not a string is turned into text for the rename.
            const std::string newId = t.toStdString();
            const Json raw = data.get("id");
            const std::string old = raw.isString() ? raw.asString() : plainText(raw);
            // The selection is held as an id, so it changes within the same edit as the rename;
            // otherwise it would still name the old id.
            state_.edit([&](Scenario& sc) {
              sc.renameNode(old, newId);
              state_.selectedNode = newId;
            });
          },
  });
  column->addWidget(nameRow);

  auto* chips =
      keyed_.get<RoleChips>(QStringLiteral("roles"), body_, [this](QWidget* p) { return new RoleChips(state_, p); });
  chips->refresh(node);
  column->addWidget(chips);

  // Address and its look-up.
  auto* addressRow = keyed_.get<QWidget>(QStringLiteral("addressRow"), body_, [this, data](QWidget* p) {
    auto* row = new QWidget(p);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* address = new TextValueField(TextValueField::Values{}, row);
    address->setObjectName(QStringLiteral("address"));
    auto* button = new GeocodeButton(state_, data, row);
    layout->addWidget(address, 1);
    layout->addWidget(button, 0, Qt::AlignBottom);
    return row;
  });
  geocode_ = addressRow->findChild<GeocodeButton*>();
  geocode_->setLabel();
  QPointer<GeocodeButton> button(geocode_);
  addressRow->findChild<TextValueField*>(QStringLiteral("address"))
      ->setValues(TextValueField::Values{
          .label = q(s.call("ui.node.address")),
          .value = q(node.address().value_or("")),
          .onChanged =
              [this, data](const QString& t) mutable {
                state_.edit([&](Scenario& sc) { Node(data, sc.activeVariant()).setAddress(t.toStdString()); });
              },
          .onCommit =
              [this, button](const QString& t) {
                // Outside placing, a committed address is only stored and the button starts the
                // look-up. lookUp reads the address that onChanged wrote to the node, not the text
                // passed here. The guarded pointer covers a row removed in the meantime.
                if (state_.placing && !base::trimmed(t.toStdString()).empty() && button) button->lookUp(true);
              },
      });
  column->addWidget(addressRow);

  // Position and the move-node tool.
  auto* position =
      keyed_.get<FieldGrid>(QStringLiteral("position"), body_, [](QWidget* p) { return new FieldGrid(3, p); });
  emptyLayout(position->layout());
  const GeoPoint at = node.position();
  // Makes the field of one coordinate; the key decides which half of the position it edits, and
  // the bound holds on both sides of zero.
  const auto coordinate = [&](const char* key, const char* label, double value, double bound) {
    auto* field = keyed_.get<NumberField>(q(key), position, [this](QWidget* p) {
      return new NumberField(NumberField::Values{.strings = &state_.strings()}, p);
    });
    field->setObjectName(q(key));
    const bool isLat = std::string_view(key) == "lat";
    field->setValues(NumberField::Values{
        .label = q(s.call(label)),
        .value = value,
        .onChanged =
            [this, data, isLat](std::optional<double> v) mutable {
              if (!v) return;  // an emptied input changes nothing
              state_.edit([&](Scenario& sc) {
                Node n(data, sc.activeVariant());
                // The position is read again within the edit, so the other coordinate keeps its
                // present value: at latitude 48 and longitude 11, typing 50 as latitude gives 50
                // and 11.
                const GeoPoint p = n.position();
                n.setPosition(isLat ? GeoPoint{*v, p.lon} : GeoPoint{p.lat, *v});
              });
            },
        .strings = &state_.strings(),
        .decimals = 6,
        .validate = [label, bound](std::optional<double> v) -> std::optional<Message> {
          // The bound itself is allowed and an empty input is no error. With the bound 90, a
          // latitude of 95 reports the maximum 90 and one of -95 the minimum -90.
          if (!v || std::fabs(*v) <= bound) return std::nullopt;
          Message m{*v > 0 ? "error.max" : "error.min", JsonObject()};
          m.args.set("label", label);
          m.args.set(*v > 0 ? "max" : "min", *v > 0 ? bound : -bound);
          return m;
        },
    });
    position->add(field);
  };
  coordinate("lat", "ui.node.lat", at.lat, 90);
  coordinate("lon", "ui.node.lon", at.lon, 180);
  auto* place = keyed_.get<QWidget>(QStringLiteral("place"), position, [this](QWidget* p) {
    auto* box = new QWidget(p);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the button to the bottom of its cell, level with the inputs that have a
    // label above them.
    layout->addStretch(1);
    auto* b = new QPushButton(box);
    b->setObjectName(QStringLiteral("placeButton"));
    b->setProperty("outlined", true);
    connect(b, &QPushButton::clicked, this, [this] { state_.setPlacing(!state_.placing); });
    layout->addWidget(b);
    return box;
  });
  auto* placeButton = place->findChild<QPushButton*>(QStringLiteral("placeButton"));
  placeButton->setText(QStringLiteral("◎  ") + q(s.call("ui.node.place")));
  // An empty style sheet takes the highlight off again when placing ends, since the button is
  // reused.
  placeButton->setStyleSheet(
      state_.placing ? QStringLiteral("QPushButton { background: %1; border: 1px solid %2; }")
                           .arg(QColor::fromRgba(colors::chipSelected).name(), QColor::fromRgba(colors::accent).name())
                     : QString());
  position->add(place);
  column->addWidget(position);

  problemFields_(node, column);

  // Active: the box, or a tap anywhere on its line.
  auto* active = keyed_.get<CheckRow>(QStringLiteral("active"), body_, [this, data](QWidget* p) {
    auto* row = new CheckRow(p);
    row->setMinimumHeight(40);
    row->box->setObjectName(QStringLiteral("activeBox"));
    connect(row->box, &QCheckBox::clicked, this, [this, data](bool on) {
      state_.edit([&](Scenario& sc) { Node(data, sc.activeVariant()).setActive(on); });
    });
    row->onRowTap = [this, data] {
      state_.edit([&](Scenario& sc) {
        // A tap on the row does not toggle the box, so the new state is the opposite of the stored
        // one, read within the edit. The box's own click passes its new state instead.
        Node n(data, sc.activeVariant());
        n.setActive(!n.active());
      });
    };
    return row;
  });
  active->label->setText(q(s.call("ui.node.active")));
  active->box->setChecked(node.active());
  column->addWidget(active);
  column->addStretch(1);
  // This has to follow problemFields_, which takes its widgets from the same keyed store within
  // this pass.
  keyed_.sweep();
}

// Adds the fields that the current module wants for this node, below a divider and a heading.
// Without a module, a problem or any matching field it adds nothing, not even the divider. It runs
// inside refresh, between begin and sweep of the keyed store.
void NodeForm::problemFields_(const Node& node, QVBoxLayout* column) {
  const ModuleSpec* m = state_.spec();
  const auto problem = state_.problem();
  if (!m || !problem) return;
  const JsonObject parameters = state_.parameters();
  // The choice of fields depends on the roles, the parameters and the node's own data, so an edit
  // of any of them can change which ones appear.
  const auto fields = m->nodeFieldsFor(node.roles(), parameters, node.data());
  if (fields.empty()) return;
  const Strings& s = state_.strings();
  auto* divider = keyed_.get<QFrame>(QStringLiteral("divider"), body_, [](QWidget* p) {
    // One pixel in the dividers' colour of the theme, not the frame's dark line.
    auto* line = new QFrame(p);
    line->setObjectName(QStringLiteral("fieldsDivider"));
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
  });
  column->addWidget(divider);
  JsonObject args;
  args.set("type", "module." + m->id);
  QLabel* heading = keyed_.label(QStringLiteral("fieldsFor"), body_, q(s.call("ui.node.fieldsFor", args)));
  styleText(heading, colors::text, 15, true);
  column->addWidget(heading);
  if (const auto variant = problem->variant()) {
    auto* note = keyed_.get<VariantNote>(QStringLiteral("variantNote"), body_,
                                         [&](QWidget* p) { return new VariantNote(state_, *variant, p); });
    // A reused note was built for an earlier variant, so the current one is set each time.
    note->setVariant(*variant);
    column->addWidget(note);
  }
  auto* grid = keyed_.get<FieldGrid>(QStringLiteral("fields"), body_, [](QWidget* p) { return new FieldGrid(2, p); });
  emptyLayout(grid->layout());
  JsonObject data = node.data();
  for (const FieldSpec* f : fields) {
    if (f->derived) {
      // A derived field is worked out, not typed: it shows the value, or 0 without one, followed
      // by a part for each delivery. With the value 12 and one delivery from P, the text reads "12
      // · P" and then the amount.
      std::string first = state_.nodeFieldText(node, *f).value_or("0");
      std::string text = first;
      for (const auto& [pickup, amount] : state_.deliveries(node))
        text += " · " + pickup.name() + " " + s.number(amount, 2);
      // The value is part of the key, so a new value or node id asks for another field, while a
      // change in the deliveries alone updates the same one.
      const QString key = q(f->key + "|" + node.id() + "|" + first);
      auto* field = keyed_.get<TextValueField>(
          key, grid, [](QWidget* p) { return new TextValueField(TextValueField::Values{.readOnly = true}, p); });
      field->setValues(TextValueField::Values{.label = q(s.call(f->label())), .value = q(text), .readOnly = true});
      grid->add(field);
      continue;
    }
    // The default is only displayed; it enters the node's data when the user changes the field.
    Json value = node[f->key];
    if (value.isNull()) value = f->defaultValue;
    SpecFieldValues v{
        .spec = f,
        .value = value,
        .onChanged =
            [this, data, key = f->key](Json value) {
              state_.edit([&](Scenario& sc) { Node(data, sc.activeVariant()).set(key, value); });
            },
        .strings = &s,
        .scenario = state_.scenario(),
        .onEditRecords = [this] { state_.setTab(DataTab::parameters); },
        .module = m,
    };
    // Only a field that the node reports as differing gets a reset, which acts on the active
    // variant at the time of the click.
    if (node.differs(f->key))
      v.reset = ValueReset{q(s.call("ui.variant.reset")), [this, data, key = f->key] {
                             state_.edit([&](Scenario& sc) { Node(data, sc.activeVariant()).reset(key); });
                           }};
    // The factory refers to v and may need it for a new field, so v can be moved away only after
    // this call.
    auto* sf = keyed_.get<SpecField>(q("field|" + f->key), grid, [&](QWidget* p) { return new SpecField(v, p); });
    sf->setValues(std::move(v));
    const bool wide = f->kind == FieldKind::boolean || f->kind == FieldKind::commodities || f->kind == FieldKind::modes;
    grid->add(sf, wide);
  }
  column->addWidget(grid);
}

}  // namespace app
