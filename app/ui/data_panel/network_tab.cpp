/*
 * Lets the user pick or make the network of the problem and edit its edges. NetworkTab::refresh()
 * reads the state and fills the chooser, then the header and the edge table, and last the form of
 * the selected edge, which EdgeForm::refresh() fills in turn. Input goes the other way: the
 * handlers change the scenario through AppState, and a refused end is undone by filling the form
 * again from the unchanged edge. Widgets are kept from one refresh to the next where possible, so
 * texts, choices and values are set on each refresh and not where the widgets are made.
 */
#include "app/ui/data_panel/network_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <set>

#include "app/ui/data_panel/edge_table_model.h"
#include "app/ui/data_panel/panel_logic.h"
#include "app/ui/data_panel/panel_widgets.h"
#include "app/ui/data_panel/spec_field.h"
#include "app/ui/data_panel/variants.h"
#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/inputs.h"
#include "app/ui/row_table.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"
#include "base/text.h"

namespace app {

namespace {

constexpr QRgb kSelectedEnds = 0xFFC25A0E;  // the ends of the selected edge in its row

}  // namespace

// ---- EdgeForm

EdgeForm::EdgeForm(AppState& state, QWidget* parent) : QWidget(parent), state_(state), body_(new QWidget) {
  // Only the frame is built here. The column stays empty until refresh() fills it, which
  // NetworkTab::refresh() calls as soon as it has the form.
  setObjectName(QStringLiteral("edgeForm"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);  // the space between the parts is given part by part
  // The form is a white card of its own in the form pane.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Section(body_, 16, this));
}

// The choosers are made during refresh() and found by the object names given there, so this is
// null until a first refresh with a selected edge has run.
QComboBox* EdgeForm::endChooser(bool from) const {
  return findChild<QComboBox*>(from ? QStringLiteral("edgeFrom") : QStringLiteral("edgeTo"));
}

// Works out the pair of ends as it would be after the change and tests that pair before anything
// is touched. For an edge A to B, picking C as the start tests C and B.
void EdgeForm::changeEnd_(bool from, const std::string& id) {
  const auto edge = state_.edge();
  const auto net = state_.network();
  if (!edge || !net) return;
  const std::string a = from ? id : edge->from();
  const std::string b = from ? edge->to() : id;
  // A combo box also reports the entry that was already chosen. Without this return, hasEdge()
  // would find the edge itself and the unchanged choice would be refused with a note.
  if (a == edge->from() && b == edge->to()) return;
  // A loop gets the same note as a pair that is already joined. In an undirected network the order
  // does not count: C to B is refused when B to C exists.
  if (a == b || net->hasEdge(a, b)) {
    queueNote(this, state_.strings().call("ui.edge.exists"));
    refresh();  // the chooser shows the edge's end again
    return;
  }
  if (!state_.edgeAllowed(a, b)) {
    queueNote(this, state_.strings().call("ui.edge.direction"));
    refresh();
    return;
  }
  // The edge read above is const, so the setters need a copy. The copy shares the data of the
  // edge, so a change made through it inside edit() reaches the scenario.
  Edge e = *edge;
  state_.edit([&](Scenario&) {
    if (from)
      e.setFrom(id);
    else
      e.setTo(id);
  });
}

// One keyed build: begin(), then a get() for each part in its order on the form, then sweep(). A
// part must be asked for even if nothing about it changed, or sweep() deletes it together with its
// focus and typed text.
void EdgeForm::refresh() {
  const auto edge = state_.edge();
  const auto net = state_.network();
  // Leaves before begin(), so the parts of the last build stay as they are when there is no edge
  // to show.
  if (!edge || !net) return;
  const Strings& s = state_.strings();
  Scenario& scenario = state_.scenario();
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  keyed_.begin();
  emptyLayout(column);

  // Title: the ends in large type, then the grey note on the same baseline.
  auto* title = keyed_.get<QWidget>(QStringLiteral("title"), body_,
                                    [](QWidget* p) { return makeTitleRow(p, QStringLiteral("ends"), 15); });
  // The arrow needs the network too, because an edge without a direction of its own follows it:
  // "Alpha → B" in a directed network, "B ↔ C" for an edge there that stores "directed" as false.
  title->findChild<QLabel*>(QStringLiteral("ends"))
      ->setText(q(endName(state_, edge->from()) + " " + edge->arrowIn(*net) + " " + endName(state_, edge->to())));
  title->findChild<QLabel*>(QStringLiteral("detail"))->setText(q(s.call("ui.node.detail")));
  column->addWidget(title);
  column->addSpacing(14);

  auto* ends = keyed_.get<FieldGrid>(QStringLiteral("ends"), body_, [](QWidget* p) { return new FieldGrid(2, p); });
  // Emptying the column did not reach in here: the grid is a widget in the column, not a nested
  // layout, so its own layout has to be emptied before the boxes are added again.
  emptyLayout(ends->layout());
  for (bool from : {true, false}) {
    // The maker runs only when no box of this key is left, so it holds just what stays the same.
    // Label text, entries and current choice are set below on every build.
    auto* box =
        keyed_.get<QWidget>(from ? QStringLiteral("from") : QStringLiteral("to"), ends, [this, from](QWidget* p) {
          auto* w = new QWidget(p);
          auto* layout = new QVBoxLayout(w);
          layout->setContentsMargins(0, 0, 0, 0);
          layout->setSpacing(6);
          auto* label = new FieldLabel(QString(), std::nullopt, std::nullopt, w);
          auto* combo = new QComboBox(w);
          combo->setObjectName(from ? QStringLiteral("edgeFrom") : QStringLiteral("edgeTo"));
          // One entry per node: the entries are all one line of the same font, so
          // neither the field nor its list measures every text (the field's width
          // comes from the grid; the list sizes itself when it opens).
          combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
          if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
          layout->addWidget(label);
          layout->addWidget(combo);
          // activated comes from a choice of the user and not from setCurrentIndex(), so filling
          // the chooser below cannot start an edit.
          connect(combo, &QComboBox::activated, this, [this, combo, from](int index) {
            const QVariant id = combo->itemData(index);
            if (id.isValid()) changeEnd_(from, id.toString().toStdString());
          });
          return w;
        });
    box->findChild<FieldLabel*>()->setValues(q(s.call(from ? "ui.net.from" : "ui.net.to")), std::nullopt, std::nullopt);
    auto* combo = box->findChild<QComboBox*>();
    // Clearing and refilling passes through several current entries; the block keeps those changes
    // from being signalled until this pass of the loop ends.
    const QSignalBlocker block(combo);
    combo->clear();
    const std::string current = from ? edge->from() : edge->to();
    // Stays -1 when the end names no node of the scenario. It has to be set even then, because a
    // combo box selects its first entry when it is filled, and an edge to a missing Z would seem
    // to end at the first node.
    int index = -1;
    for (const Node& n : scenario.nodes()) {
      const Json name = n.data().get("name");
      // The id leads the text, so typing it finds the entry, and it is also the item data that the
      // handler reads. Node A named Alpha gives "A · Alpha"; B without a name gives "B · B".
      combo->addItem(q(n.id() + " · " + (name.isString() ? name.asString() : n.id())), q(n.id()));
      if (n.id() == current) index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    ends->add(box);
  }
  column->addWidget(ends);

  const ModuleSpec* m = state_.spec();
  // For other modules the key "direction" is not asked for, and sweep() removes the segments that
  // an earlier build may have left.
  if (m && m->edgeDirection) {
    column->addSpacing(14);
    auto* direction = keyed_.get<QWidget>(QStringLiteral("direction"), body_, [this](QWidget* p) {
      auto* w = new QWidget(p);
      auto* layout = new QVBoxLayout(w);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(new FieldLabel(QString(), std::nullopt, std::nullopt, w));
      auto* row = new QHBoxLayout;
      row->setSpacing(0);
      for (bool directed : {true, false}) {
        auto* b = new QPushButton(w);
        b->setObjectName(directed ? QStringLiteral("segmentDirected") : QStringLiteral("segmentUndirected"));
        b->setProperty("chip", true);
        b->setCheckable(true);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, directed] {
          // The buttons outlive the build that made them, so the edge and the network are read at
          // the time of the press and not caught from refresh().
          auto e = state_.edge();
          const auto n = state_.network();
          if (!e || !n) return;
          JsonObject data = e->data();
          // A choice equal to the network's direction is stored as no value at all, so the edge
          // goes on following the network if that is changed later. In an undirected network
          // "directed" stores true, and "undirected" removes the key again.
          const bool followsNetwork = directed == n->directed();
          state_.edit([&](Scenario&) {
            if (followsNetwork)
              data.remove("directed");
            else
              data.set("directed", directed);
          });
        });
      }
      row->addStretch(1);
      layout->addLayout(row);
      return w;
    });
    direction->findChild<FieldLabel*>()->setValues(q(s.call("ui.edge.direction.label")), std::nullopt, std::nullopt);
    const bool directed = edge->directedIn(*net);
    for (bool d : {true, false}) {
      auto* b = direction->findChild<QPushButton*>(d ? QStringLiteral("segmentDirected")
                                                     : QStringLiteral("segmentUndirected"));
      b->setText(q(s.call(d ? "ui.edge.directed" : "ui.edge.undirected")));
      // Each button is checkable by itself and no group ties the two, so a press can leave both or
      // neither checked. Setting both from the edge puts that right.
      b->setChecked(directed == d);
    }
    column->addWidget(direction);
  }

  // The table takes its columns from the same function, so form and table agree on the fields.
  // With no fields, neither the note nor the grid is asked for and both are swept.
  const auto fields = shownEdgeFields(state_);
  if (!fields.empty()) {
    column->addSpacing(14);
    const auto problem = state_.problem();
    if (const auto variant = problem ? problem->variant() : std::nullopt) {
      auto* note = keyed_.get<VariantNote>(QStringLiteral("variantNote"), body_,
                                           [&](QWidget* p) { return new VariantNote(state_, *variant, p); });
      // A note kept from an earlier build may still show another variant, so it is set even when
      // the maker has just used the same one.
      note->setVariant(*variant);
      column->addWidget(note);
      column->addSpacing(8);
    }
    auto* grid = keyed_.get<FieldGrid>(QStringLiteral("fields"), body_, [](QWidget* p) { return new FieldGrid(2, p); });
    emptyLayout(grid->layout());
    // The handlers below hold the data of this edge instead of looking up the selection, so a
    // value goes to the edge the field was filled for even if the selection has moved on.
    JsonObject data = edge->data();
    for (const FieldSpec* f : fields) {
      SpecFieldValues v{
          .spec = f,
          .value = (*edge)[f->key],
          .onChanged =
              [this, data, key = f->key](Json value) {
                // The edge is rebuilt on its data with the variant active at the time of the edit,
                // which decides where the value lands: with V1 active, a minFlow of 3 is stored
                // under "variants", "V1", and the edge's plain minFlow is left alone.
                state_.edit([&](Scenario& sc) { Edge(data, sc.activeVariant()).set(key, value); });
              },
          .strings = &s,
          .scenario = scenario,
          .onEditRecords = [this] { state_.setTab(DataTab::parameters); },
          .module = m,
      };
      // Only a value that differs gets a reset. Otherwise v.reset stays unset, and setValues()
      // below takes a reset from an earlier build away again.
      if (edge->differs(f->key))
        v.reset = ValueReset{q(s.call("ui.variant.reset")), [this, data, key = f->key] {
                               state_.edit([&](Scenario& sc) { Edge(data, sc.activeVariant()).reset(key); });
                             }};
      // All keys of the form share one map, whatever the parent. The prefix keeps a field's key
      // apart from fixed ones such as "from" or "title"; a clash would hand out the wrong child or
      // replace it.
      auto* sf = keyed_.get<SpecField>(q("field|" + f->key), grid, [&](QWidget* p) { return new SpecField(v, p); });
      // v may be moved from only here, after get(), because the maker reads it when the field is
      // new.
      sf->setValues(std::move(v));
      grid->add(sf, f->kind == FieldKind::modes || f->kind == FieldKind::commodities);
    }
    column->addWidget(grid);
  }
  // The stretch takes up the height left over, so the parts stay together at the top.
  // emptyLayout() removes it with the spacings, so it is added once per build.
  column->addStretch(1);
  keyed_.sweep();
}

// ---- NetworkTab

NetworkTab::NetworkTab(AppState& state, TableActions tables, QWidget* parent)
    : QWidget(parent), state_(state), tables_(std::move(tables)) {
  // Builds all the lasting widgets, mostly without texts. Those come with refresh(), so that a
  // change of language reaches them too.
  setObjectName(QStringLiteral("networkTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  chooserRow_w_ = chooserRow_();
  outer->addWidget(chooserRow_w_);

  header_ = new QWidget;
  auto* column = new QVBoxLayout(header_);
  column->setContentsMargins(16, 4, 16, 8);
  column->setSpacing(8);
  auto* check = new CheckRow(header_);
  directed_ = check->box;
  directed_->setObjectName(QStringLiteral("networkDirected"));
  // clicked comes from a press and not from setChecked(), so refreshHeader_() can set the box
  // without causing an edit.
  connect(directed_, &QCheckBox::clicked, this, [this](bool on) {
    auto net = state_.network();
    if (!net) return;
    state_.edit([&](Scenario&) { net->setDirected(on); });
  });
  // A tap on the row beside the box brings no new check state with it, so the direction is turned
  // round from what the network holds.
  check->onRowTap = [this] {
    auto net = state_.network();
    if (!net) return;
    state_.edit([&](Scenario&) { net->setDirected(!net->directed()); });
  };
  check->setObjectName(QStringLiteral("directedRow"));
  column->addWidget(check);
  auto* actions = new QWidget(header_);
  auto* flow = new FlowLayout(actions, 8);
  add_ = makeOutlinedButton(QStringLiteral("+"), QString(), actions);
  add_->setObjectName(QStringLiteral("addEdge"));
  draw_ = makeOutlinedButton(QStringLiteral("╱"), QString(), actions);
  draw_->setObjectName(QStringLiteral("drawEdge"));
  all_ = makeOutlinedButton(QStringLiteral("✳"), QString(), actions);
  all_->setObjectName(QStringLiteral("allEdges"));
  menuButton_ = makeIconButton(QStringLiteral("▦"), QString(), actions);
  menuButton_->setObjectName(QStringLiteral("tableMenu"));
  delete_ = makeIconButton(IconKind::bin, QString(), actions);
  delete_->setObjectName(QStringLiteral("deleteEdge"));
  for (QWidget* w : {static_cast<QWidget*>(add_), static_cast<QWidget*>(draw_), static_cast<QWidget*>(all_),
                     static_cast<QWidget*>(menuButton_), static_cast<QWidget*>(delete_)})
    flow->addWidget(w);
  column->addWidget(actions);
  menu_ = new QMenu(this);
  connect(add_, &QPushButton::clicked, this, &NetworkTab::addEdge);
  connect(draw_, &QPushButton::clicked, this, [this] { state_.setDrawingEdge(!state_.drawingEdge); });
  connect(all_, &QPushButton::clicked, this, [this] {
    const int n = state_.addAllEdges();
    JsonObject args;
    args.set("n", n);
    queueNote(this, state_.strings().call("ui.edge.added", args));
  });
  connect(menuButton_, &QPushButton::clicked, this, [this] {
    if (menu_->isVisible()) {
      menu_->hide();
      return;
    }
    // popup() wants a screen position; the point (0, height) is the lower left corner of the
    // button, so the menu opens right under it.
    menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
  });
  connect(delete_, &QPushButton::clicked, this, [this] { state_.deleteEdge(); });

  // Of a selected edge only its ends stand out; its values keep their weight and colour.
  RowTable::Look look = RowTable::Look::orange();
  // The ends get their bold weight and colour cell by cell in refreshTable_().
  look.selectedText.reset();
  table_ = new RowTable(RowTable::Rows{}, look, RowTable::Height::rows);
  table_->setObjectName(QStringLiteral("edgeTable"));
  list_ = new Section(table_, 0);
  // The table takes the height of its rows: a short list stands at the top of
  // its card, not in the middle of the pane.
  list_->layout()->setAlignment(table_, Qt::AlignTop);
  layout_ = new ListAndMask(ListAndMask::Values{.header = header_, .list = list_}, this);
  outer->addWidget(layout_, 1);
  // Takes the same stretch as layout_. refresh() shows one of the two at a time, so the chooser
  // row stays at the top when there is no network to list.
  empty_ = new QWidget(this);
  outer->addWidget(empty_, 1);
}

// Besides returning the row, this sets chooserLabel_, chooser_ and chooserHelp_, which refresh()
// uses without a check, so the constructor has to call it.
QWidget* NetworkTab::chooserRow_() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 16, 16, 0);
  auto* box = new QWidget(row);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  chooserLabel_ = new QLabel(box);
  styleText(chooserLabel_, colors::secondary, 12);
  chooser_ = new QComboBox(box);
  chooser_->setObjectName(QStringLiteral("networkChooser"));
  column->addWidget(chooserLabel_);
  column->addWidget(chooser_);
  box->setMaximumWidth(420);
  layout->addWidget(box, 1);
  chooserHelp_ = new QLabel(row);
  chooserHelp_->setPixmap(iconPixmap(IconKind::info, QColor::fromRgba(colors::muted), 18));
  layout->addWidget(chooserHelp_, 0, Qt::AlignBottom);
  layout->addStretch(0);
  connect(chooser_, &QComboBox::activated, this, [this](int index) {
    // Has to be tested before the name is read: this entry carries no name either, so it would
    // pass for the "none" entry and take the network away from the problem.
    if (chooser_->itemData(index, kNewEntryRole).toBool()) {
      refresh();  // back to the problem's network until one is made
      createNetwork();
      return;
    }
    const QVariant name = chooser_->itemData(index);
    state_.chooseNetwork(name.isValid() ? std::optional<std::string>(name.toString().toStdString()) : std::nullopt);
  });
  return row;
}

// Proposes a free name and checks each typed one against the names taken when the dialog opened.
// For a problem P with networks P and "P 2", the proposal is "P 3".
void NetworkTab::createNetwork() {
  const auto problem = state_.problem();
  std::set<std::string> taken;
  for (const Network& n : state_.scenario().networks()) taken.insert(n.name());
  const std::string proposed = panel::proposedNetworkName(problem ? problem->name() : std::string(), taken);
  const Strings& s = state_.strings();
  auto* card = new DialogCard(this, 468, q(s.call("ui.net.new")));
  card->setObjectName(QStringLiteral("networkDialog"));
  auto* name = new TextValueField(TextValueField::Values{}, card->content());
  name->setObjectName(QStringLiteral("networkName"));
  card->body()->addWidget(name);
  card->body()->addSpacing(8);
  auto* directed = new QCheckBox(q(s.call("ui.net.directed")), card->content());
  directed->setObjectName(QStringLiteral("networkDirected"));
  directed->setChecked(true);
  card->body()->addWidget(directed);
  QPushButton* cancel = card->addTextButton(q(s.call("ui.cancel")));
  QPushButton* ok = card->addFilledButton(q(s.call("ui.ok")));
  ok->setObjectName(QStringLiteral("okButton"));
  QPointer<DialogCard> guard(card);
  AppState* state = &state_;
  connect(cancel, &QPushButton::clicked, card, [guard] {
    if (guard) guard->close();
  });
  connect(ok, &QPushButton::clicked, card, [guard, state, name, directed] {
    // Both inputs are read before the card is closed, since they are its children. The name is
    // trimmed just as in the check below, so " Q " is tested and stored as "Q".
    const std::string chosen = base::trimmed(name->input()->text().toStdString());
    const bool isDirected = directed->isChecked();
    if (guard) guard->close();
    state->newNetwork(chosen, isDirected);
  });
  // The field is given its whole set of values again after each change, including the handler for
  // the next one, so the check has to pass itself on. It is held by a shared pointer because it
  // must outlive this method.
  auto update = std::make_shared<std::function<void(const QString&)>>();
  *update = [name, ok, taken, proposed, &s, update](const QString& text) {
    const std::string t = base::trimmed(text.toStdString());
    const bool isTaken = taken.contains(t);
    // A name of spaces alone is empty once trimmed and only disables the button; a taken name also
    // shows the error.
    ok->setEnabled(!t.empty() && !isTaken);
    // The field gets a weak pointer, so it does not keep the check alive and does nothing once the
    // check is gone.
    std::weak_ptr<std::function<void(const QString&)>> again = update;
    name->setValues(TextValueField::Values{
        .label = q(s.call("ui.net.name")),
        .value = q(proposed),
        .onChanged =
            [again](const QString& typed) {
              if (auto f = again.lock()) (*f)(typed);
            },
        .error = isTaken ? std::optional<QString>(q(s.call("ui.net.exists"))) : std::nullopt,
        .defaultOnFocus = true,
    });
  };
  // The check holds the shared pointer to itself, so the count would not fall to zero by its own.
  // Emptying the function when the card goes breaks that ring.
  connect(card, &QObject::destroyed, card, [update] { *update = nullptr; });
  (*update)(q(proposed));
  card->open(true);
}

void NetworkTab::addEdge() {
  if (!addFirstFreeEdge(state_)) queueNote(this, state_.strings().call("ui.edge.exists"));
}

void NetworkTab::refreshHeader_(const Network& network) {
  const Strings& s = state_.strings();
  const ModuleSpec* m = state_.spec();
  directed_->setChecked(network.directed());
  // The constructor gives this name to a CheckRow, which is what the cast below relies on.
  auto* row = header_->findChild<QWidget*>(QStringLiteral("directedRow"));
  static_cast<CheckRow*>(row)->label->setText(
      q(s.call(m && m->edgeDirection ? "ui.net.directedDefault" : "ui.net.directed")));
  add_->setText(QStringLiteral("+  ") + q(s.call("ui.edge.add")));
  draw_->setText(QStringLiteral("╱  ") + q(s.call("ui.edge.draw")));
  draw_->setStyleSheet(state_.drawingEdge ? QStringLiteral("QPushButton { background: %1; border: 1px solid %2; }")
                                                .arg(QColor::fromRgba(colors::chipSelected).name(),
                                                     QColor::fromRgba(colors::accent).name())
                                          : QString());
  const auto active = m ? m->activeRoles(state_.parameters()) : std::vector<const RoleSpec*>();
  const bool anyNode = m && m->edgeDirection;
  // Shown for modules whose edges have their own direction, or when at least two roles are active.
  // The hint then names the first and the last active role; with fewer there is no such pair.
  all_->setVisible(anyNode || active.size() >= 2);
  all_->setText(QStringLiteral("✳  ") + q(s.call("ui.edge.all")));
  if (anyNode) {
    all_->setToolTip(q(s.call("ui.edge.allNodesHint")));
  } else if (active.size() >= 2) {
    JsonObject args;
    args.set("from", "role." + m->nodeRole(*active.front(), state_.parameters()));
    args.set("to", "role." + m->nodeRole(*active.back(), state_.parameters()));
    all_->setToolTip(
        q(s.call(state_.transitCandidates().empty() ? "ui.edge.allHint" : "ui.edge.allHintTransit", args)));
  }
  menuButton_->setToolTip(q(s.call("ui.table.menu")));
  // Clearing deletes the old actions along with their connections, so an entry does not run
  // several times after several refreshes.
  menu_->clear();
  QAction* copy = menu_->addAction(q(s.call("ui.copy.edges")));
  // Either table action may be unset. A disabled entry cannot be triggered, so the handlers call
  // their function without a check.
  copy->setEnabled(!network.edges().empty() && tables_.copy);
  connect(copy, &QAction::triggered, this, [this] { tables_.copy(this, state_, TableKind::edges); });
  QAction* paste = menu_->addAction(q(s.call("ui.import.edges")));
  paste->setEnabled(static_cast<bool>(tables_.paste));
  connect(paste, &QAction::triggered, this, [this] { tables_.paste(this, state_, TableKind::edges); });
  delete_->setToolTip(q(s.call("ui.edge.delete")));
  delete_->setEnabled(state_.edge().has_value());
}

void NetworkTab::refreshTable_(const Network& network) {
  const Strings& s = state_.strings();
  const auto fields = shownEdgeFields(state_);
  std::vector<RowTable::Column> columns;
  for (const TableHeading& h : edgeHeadings(state_, network, fields)) columns.push_back({q(h.text), h.flex, h.right});
  // The table asks for rows after this method has returned, so the row function holds what it
  // needs itself. The shared vector spares each copy of that function a copy of the edges.
  const auto edges = std::make_shared<std::vector<Edge>>(network.edges());
  table_->setRows(RowTable::Rows{
      .columns = columns,
      .count = static_cast<int>(edges->size()),
      .row =
          [this, edges, fields, network](int i) {
            RowTable::Row row;
            if (i < 0 || static_cast<std::size_t>(i) >= edges->size()) return row;
            for (const std::string& t : edgeCells(state_, network, (*edges)[static_cast<std::size_t>(i)], fields))
              row.cells.push_back(RowTable::Cell{.text = q(t)});
            // Read when the row is asked for, not when the table is filled. With nothing selected
            // the optional is empty and equals no index.
            row.selected = state_.selectedEdge == i;
            if (row.selected && !row.cells.empty()) {
              row.cells[0].bold = true;
              row.cells[0].color = QColor::fromRgba(kSelectedEnds);
            }
            return row;
          },
      .onTap = [this](int i) { state_.selectEdge(i); },
      .onHeaderTap = [this] { state_.clearHighlights(); },
      .empty = q(s.call("ui.edge.empty")),
  });
}

// Goes from the outside in and stops at the first thing missing: without a problem nothing but the
// empty pane is shown, without a network only the chooser row is filled, and without an edge the
// form gives way to a note.
void NetworkTab::refresh() {
  const Strings& s = state_.strings();
  const auto problem = state_.problem();
  chooserRow_w_->setVisible(problem.has_value());
  if (!problem) {
    layout_->hide();
    empty_->show();
    return;
  }
  chooserLabel_->setText(q(s.call("ui.net.forProblem")));
  chooserHelp_->setToolTip(q(s.call("ui.net.help")));
  {
    const QSignalBlocker block(chooser_);
    chooser_->clear();
    chooser_->addItem(q(s.call("ui.net.none")), QVariant());
    const auto current = problem->network();
    // Entry 0 is "none" and stays chosen if the problem has no network or one that is not listed.
    // With networks P and "P 2" the entries run none, P, "P 2", new, so a problem using "P 2" gets
    // index 2.
    int index = 0;
    for (const Network& n : state_.scenario().networks()) {
      JsonObject args;
      args.set("n", static_cast<std::int64_t>(n.edges().size()));
      chooser_->addItem(q(n.name() + " · " + s.call("ui.net.edges", args)), q(n.name()));
      if (current == n.name()) index = chooser_->count() - 1;
    }
    chooser_->addItem(q(s.call("ui.net.new")));
    chooser_->setItemData(chooser_->count() - 1, true, kNewEntryRole);
    chooser_->setCurrentIndex(index);
  }
  const auto net = state_.network();
  layout_->setVisible(net.has_value());
  empty_->setVisible(!net.has_value());
  if (!net) return;
  refreshHeader_(*net);
  refreshTable_(*net);
  const auto edge = state_.edge();
  // The form is kept for as long as the edge's data and the language stay the same, so typing
  // survives the refresh that follows each edit. Another edge or language brings a new form.
  QWidget* mask = mask_.update(
      edge ? std::optional(edge->data().identity()) : std::nullopt, s, [this] { return new EdgeForm(state_); },
      QStringLiteral("noEdge"), "ui.edge.none");
  // The mask may also be the note shown without an edge, which has nothing to fill.
  if (auto* form = qobject_cast<EdgeForm*>(mask)) form->refresh();
  layout_->setValues(ListAndMask::Values{
      .header = header_,
      .list = list_,
      .mask = mask,
      .selection = state_.selectedEdge ? QVariant(*state_.selectedEdge) : QVariant(),
      .selectedRow = state_.edge() ? state_.selectedEdge : std::nullopt,
      .ratio = state_.listRatio,
      .onRatioChanged = [this](double r) { state_.setListRatio(r); },
      .onRatioChangeEnd = [this](double r) { state_.setListRatio(r, true); },
      .onRatioReset = [this] { state_.setListRatio(0.5, true); },
      .splitLabel = q(s.call("ui.split.list")),
  });
}

}  // namespace app
