/*
 * Lets the user switch the current problem between the base data and its variants, and create,
 * rename or delete a variant. The chooser keeps no choice of its own: refresh() rebuilds the
 * drop-down and the menu from the AppState, and user actions go back to that state. Creating and
 * renaming share one name dialog, which reports its result through a callback exactly once,
 * however it is closed; deleting asks for confirmation first. A small separate note names the
 * variant whose values a form shows.
 */
#include "app/ui/data_panel/variants.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <set>

#include "app/ui/data_panel/panel_logic.h"
#include "app/ui/data_panel/panel_widgets.h"
#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/inputs.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"
#include "base/text.h"

namespace app {

namespace {

// Ids in the scenario need not be JSON strings; others are turned into text so that they can be
// compared with the id the problem holds.
std::string idText(const Json& v) { return v.isString() ? v.asString() : plainText(v); }

}  // namespace

VariantChooser::VariantChooser(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("variantChooser"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  label_ = new FieldLabel(QString(), std::nullopt, std::nullopt, this);
  column->addWidget(label_);
  auto* row = new QHBoxLayout;
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("variantCombo"));
  row->addWidget(combo_, 1);
  more_ = makeIconButton(QStringLiteral("⋯"), QString(), this);
  more_->setObjectName(QStringLiteral("variantMore"));
  row->addWidget(more_);
  column->addLayout(row);
  menu_ = new QMenu(this);
  // activated fires only on a choice by the user, not when refresh() sets the index. The "new"
  // entry must be tested first: it has no id either, so it would otherwise be taken for the base
  // data.
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (combo_->itemData(index, kNewEntryRole).toBool()) {
      create_();
      refresh();  // the drop-down shows the chosen variant until a new one exists
      return;
    }
    const QVariant id = combo_->itemData(index);
    // The base entry carries an invalid QVariant, which becomes nullopt and so means no variant.
    state_.chooseVariant(id.isValid() ? std::optional<std::string>(id.toString().toStdString()) : std::nullopt);
  });
  connect(more_, &QPushButton::clicked, this, [this] {
    if (menu_->isVisible()) {
      menu_->hide();
      return;
    }
    menu_->popup(more_->mapToGlobal(QPoint(0, more_->height())));
  });
}

// Gives the problem's variant only if the scenario still lists it. An id without an entry counts
// as no choice, so the drop-down falls back to the base data and rename and delete do nothing.
std::optional<std::string> VariantChooser::chosen_() const {
  const auto p = state_.problem();
  const auto v = p ? p->variant() : std::nullopt;
  if (!v) return std::nullopt;
  for (const JsonObject& variant : state_.scenario().variants())
    if (idText(variant.get("id")) == *v) return v;
  return std::nullopt;
}

void VariantChooser::refresh() {
  const Strings& s = state_.strings();
  const auto problem = state_.problem();
  setVisible(problem.has_value());
  if (!problem) return;
  label_->setValues(q(s.call("ui.variant.label")), q(s.call("ui.variant.help")), std::nullopt);
  const auto chosen = chosen_();
  // Clearing and refilling moves the current index several times; listeners to the combo box must
  // not take that for a change.
  const QSignalBlocker block(combo_);
  combo_->clear();
  combo_->addItem(q(s.call("ui.variant.base")), QVariant());
  int current = 0;
  for (const JsonObject& v : state_.scenario().variants()) {
    const std::string id = idText(v.get("id"));
    combo_->addItem(q(state_.scenario().variantName(id)), q(id));
    // The entry just added is the last one. With two variants the base is 0 and they are 1 and 2,
    // so choosing the second gives 3 - 1 = 2, and the "new" entry follows at 3. Without a choice,
    // nothing matches and the index stays 0.
    if (chosen == id) current = combo_->count() - 1;
  }
  combo_->addItem(q(s.call("ui.variant.new")));
  combo_->setItemData(combo_->count() - 1, true, kNewEntryRole);
  combo_->setCurrentIndex(current);
  more_->setVisible(chosen.has_value());
  more_->setToolTip(q(s.call("ui.variant.more")));
  more_->setAccessibleName(more_->toolTip());
  // The menu owns its actions, so clearing it deletes the old ones with their connections. Without
  // this, each refresh would add another pair.
  menu_->clear();
  QAction* rename = menu_->addAction(q(s.call("ui.variant.rename")));
  rename->setObjectName(QStringLiteral("renameVariant"));
  connect(rename, &QAction::triggered, this, &VariantChooser::rename_);
  QAction* remove = menu_->addAction(q(s.call("ui.variant.delete")));
  remove->setObjectName(QStringLiteral("deleteVariant"));
  connect(remove, &QAction::triggered, this, &VariantChooser::delete_);
}

void VariantChooser::create_() {
  const std::string name = panel::variantDefaultName(state_.strings(), state_.scenario().variants());
  // The callback holds the state and not the chooser, so the answer does not depend on this widget
  // still being there.
  AppState* state = &state_;
  askVariantName(this, state_, state_.strings().call("ui.variant.new"), name, [state](const NameAnswer& a) {
    if (a.accepted) state->newVariant(a.name);
  });
}

void VariantChooser::rename_() {
  const auto id = chosen_();
  if (!id) return;
  AppState* state = &state_;
  askVariantName(this, state_, state_.strings().call("ui.variant.rename"), state_.scenario().variantName(*id),
                 [state, id](const NameAnswer& a) {
                   if (a.accepted) state->renameVariant(*id, a.name);
                 });
}

void VariantChooser::delete_() {
  const auto id = chosen_();
  if (!id) return;
  JsonObject args;
  args.set("name", state_.scenario().variantName(*id));
  AppState* state = &state_;
  askConfirm(this, state_.strings(), state_.strings().call("ui.variant.deleteConfirm", args), {}, "",
             state_.strings().call("ui.variant.delete"), [state, id](bool yes) {
               if (yes) state->deleteVariant(*id);
             });
}

// Returns through the callback, not by value. The state must outlive the dialog, because the name
// check keeps a reference to its strings. The taken names are collected once, when the dialog is
// built.
void askVariantName(QWidget* context, AppState& state, const std::string& title, const std::string& initial,
                    std::function<void(const NameAnswer&)> answer) {
  std::set<std::string> taken;
  for (const JsonObject& v : state.scenario().variants()) {
    const Json n = v.get("name");
    taken.insert(base::trimmed(n.isString() ? n.asString() : std::string()));
  }
  // A variant may keep its own name. With variants A and B, renaming A leaves only B as taken.
  taken.erase(base::trimmed(initial));
  auto done = std::make_shared<bool>(false);
  // Closing the card also reports a refusal, so pressing OK would answer twice: first accepted,
  // then not. The shared flag lets only the first answer through, and it is set before the call so
  // that a close during the callback is ignored too.
  auto once = [done, answer](const NameAnswer& a) {
    if (*done) return;
    *done = true;
    answer(a);
  };
  const Strings& s = state.strings();
  auto* card = new DialogCard(context, 428, q(title));
  card->setObjectName(QStringLiteral("variantNameDialog"));
  auto* field = new TextValueField(TextValueField::Values{}, card->content());
  field->setObjectName(QStringLiteral("variantName"));
  field->setFixedWidth(380);
  card->body()->addWidget(field);
  QPushButton* no = card->addTextButton(q(s.call("ui.cancel")));
  QPushButton* ok = card->addFilledButton(q(s.call("ui.ok")));
  ok->setObjectName(QStringLiteral("okButton"));
  QPointer<DialogCard> guard(card);
  QObject::connect(no, &QPushButton::clicked, card, [guard, once] {
    once(NameAnswer{});
    if (guard) guard->close();
  });
  QObject::connect(ok, &QPushButton::clicked, card, [guard, once, field] {
    // The text is read before the answer goes out, since the callback may bring the card down and
    // the field with it. The guard covers the same case for close().
    const std::string name = base::trimmed(field->input()->text().toStdString());
    once(NameAnswer{true, name});
    if (guard) guard->close();
  });
  card->setOnClosed([once] { once(NameAnswer{}); });
  // Every change checks the name again (the dialog's own state is the text).
  auto update = std::make_shared<std::function<void(const QString&)>>();
  *update = [field, ok, taken, initial, &s, update](const QString& text) {
    // Spaces around the name do not count but case does: if B is taken, " B " is refused and "b"
    // is allowed. An empty name only disables OK, without an error text.
    const std::string t = base::trimmed(text.toStdString());
    const bool isTaken = taken.contains(t);
    ok->setEnabled(!t.empty() && !isTaken);
    // The field gets a weak pointer, so its change handler does not keep the check alive.
    std::weak_ptr<std::function<void(const QString&)>> again = update;
    field->setValues(TextValueField::Values{
        .label = q(s.call("ui.variant.name")),
        .value = q(initial),
        .onChanged =
            [again](const QString& typed) {
              if (auto f = again.lock()) (*f)(typed);
            },
        .error = isTaken ? std::optional<QString>(q(s.call("ui.variant.exists"))) : std::nullopt,
        .defaultOnFocus = true,
    });
  };
  // The function holds a shared pointer to itself, a cycle that would never be freed. Emptying it
  // when the card is destroyed breaks the cycle.
  QObject::connect(card, &QObject::destroyed, card, [update] { *update = nullptr; });
  (*update)(q(initial));
  card->open(true);
}

VariantNote::VariantNote(AppState& state, const std::string& variant, QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("variantNote"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 0);
  row->setSpacing(6);
  auto* icon = new QLabel(QStringLiteral("◫"), this);
  styleText(icon, colors::variant, 14);
  row->addWidget(icon, 0, Qt::AlignTop);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  // A variant's name is free text; as plain text, any markup in it is shown literally.
  text_->setTextFormat(Qt::PlainText);
  styleText(text_, colors::variant, 12);
  row->addWidget(text_, 1);
  setVariant(variant);
}

void VariantNote::setVariant(const std::string& variant) {
  JsonObject args;
  args.set("name", state_.scenario().variantName(variant));
  text_->setText(q(state_.strings().call("ui.variant.note", args)));
}

}  // namespace app
