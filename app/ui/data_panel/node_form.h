#pragma once
// The form of the selected node: name and id, role chips, address with its
// look-up, position with the move-node tool, the values the problem asks of the
// node's roles (per data variant, with a reset) and the active flag. Every change
// goes through AppState::edit at once; the form stays in place (with its typed
// texts) while the same node is edited.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui/data_panel/keyed.h"

class QCheckBox;
class QLabel;

namespace app {

class FieldLabel;

// The id input: every keystroke checks the text; Enter or a tap outside while
// it has the focus commits it (the trimmed text, when it is valid and new).
class IdInput : public QWidget {
  Q_OBJECT

 public:
  struct Values {
    QString label;
    QString id;
    std::function<std::optional<QString>(const QString&)> validate;  // the error text, or none
    std::function<void(const QString&)> onCommit;
  };
  explicit IdInput(Values values, QWidget* parent = nullptr);
  void setValues(Values values);
  QLineEdit* input() const { return input_; }
  QLabel* errorLabel() const { return error_; }
  void commit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void check_(const QString& text);

  Values values_;
  bool started_ = false;  // the text has been set from an id
  FieldLabel* label_;
  QLineEdit* input_;
  QLabel* error_;
};

// The role chips of a node: the problem's roles, or all seven on demand.
class RoleChips : public QWidget {
  Q_OBJECT

 public:
  RoleChips(AppState& state, QWidget* parent = nullptr);
  void refresh(const Node& node);
  std::vector<QPushButton*> chips() const;
  QPushButton* allButton() const { return all_; }
  QLabel* othersNote() const { return others_; }

 private:
  void toggle_(const std::string& role, bool on);

  AppState& state_;
  JsonObject node_;
  bool showAll_ = false;
  QLabel* label_;
  QWidget* flow_;
  QPushButton* all_;
  QLabel* others_;
  KeyedChildren keyed_;
};

// The address look-up of one node: asks the backend, takes a single hit, lets
// the user choose among several and moves the node there.
class GeocodeButton : public QPushButton {
  Q_OBJECT

 public:
  GeocodeButton(AppState& state, JsonObject node, QWidget* parent = nullptr);
  void setLabel();
  // Looks the node's address up; `placed` also switches the move-node tool off
  // once a position is set. A later look-up supersedes this one.
  Task<void> lookUp(bool placed = false);
  bool busy() const { return running_ > 0; }

 private:
  AppState& state_;
  JsonObject node_;
  int serial_ = 0;
  int running_ = 0;
};

// The chooser of several hits: the chosen one, or none for cancel or dismissal.
Task<std::optional<GeoHit>> chooseHit(QWidget* context, const Strings& strings, const std::string& address,
                                      const std::vector<GeoHit>& hits);

class NodeForm : public QWidget {
  Q_OBJECT

 public:
  NodeForm(AppState& state, QWidget* parent = nullptr);
  // Builds the form for the selected node of the state.
  void refresh();

 private:
  void problemFields_(const Node& node, class QVBoxLayout* column);

  AppState& state_;
  QWidget* body_;  // the form's parts, inside its card
  KeyedChildren keyed_;
  GeocodeButton* geocode_ = nullptr;
};

}  // namespace app
