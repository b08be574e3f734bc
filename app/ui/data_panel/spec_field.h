#pragma once
// The one editor of a value that a FieldSpec describes: a check box row, a
// drop-down of choices or nodes, a text, numbers per commodity, chips per mode,
// the two clock times of a time window or one number. It hands every valid new
// value to its owner, who stores it and gives the stored value back on the next
// refresh (setValues); the inputs keep their typed text and focus meanwhile.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/json_value.h"
#include "app/i18n/strings.h"
#include "app/model/scenario.h"
#include "app/modules/module_spec.h"
#include "app/ui/data_panel/keyed.h"
#include "app/ui/widgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class NumberField;
class TextValueField;

struct SpecFieldValues {
  const FieldSpec* spec = nullptr;  // outlives the editor
  Json value = {};                  // null: none
  std::function<void(Json)> onChanged = {};
  const Strings* strings = nullptr;                 // outlives the editor
  std::optional<Scenario> scenario = std::nullopt;  // units, nodes, commodities and modes
  std::function<void()> onEditRecords = {};         // the link beside commodities and modes
  std::optional<std::string> matrixMode = std::nullopt;
  std::optional<QString> hint = std::nullopt;  // replaces the field's own (number kinds)
  std::optional<double> suggestion = std::nullopt;
  std::optional<QString> suggestionTooltip = std::nullopt;
  const ModuleSpec* module = nullptr;  // for help texts of the module or its group
  std::optional<ValueReset> reset = std::nullopt;
};

class SpecField : public QWidget {
  Q_OBJECT

 public:
  explicit SpecField(SpecFieldValues values, QWidget* parent = nullptr);
  // The values of a refresh; the kind of the field must stay the same.
  void setValues(SpecFieldValues values);
  const SpecFieldValues& values() const { return values_; }

  // The unit shown after the label, or none (scenario units, "€").
  static std::optional<std::string> unitText(const std::optional<std::string>& unit,
                                             const std::optional<Scenario>& scenario,
                                             const std::optional<std::string>& matrixMode);
  // The help text of the field for the module, or none.
  static std::optional<std::string> helpText(const FieldSpec& spec, const ModuleSpec* module, const Strings& strings);

  // The inputs, for the owner's tests and focus handling.
  QCheckBox* checkBox() const { return check_; }
  QComboBox* comboBox() const { return combo_; }
  TextValueField* textField() const { return text_; }
  // The number inputs in order (one, two for a time window, one per commodity).
  std::vector<NumberField*> numberFields() const;
  std::vector<QPushButton*> chips() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void build_();
  void update_();
  void updateChoice_();
  void updateNode_();
  void updateCommodities_();
  void updateModes_();
  void updateTimeWindow_();
  void updateNumber_();
  void updateRecordsLabel_();
  QString label_() const;
  std::optional<QString> help_() const;
  void toggleMode_(const std::string& id, bool on);

  SpecFieldValues values_;
  FieldKind kind_;
  QCheckBox* check_ = nullptr;
  QLabel* checkLabel_ = nullptr;
  QWidget* checkHelp_ = nullptr;
  QComboBox* combo_ = nullptr;
  FieldLabel* label_row_ = nullptr;
  TextValueField* text_ = nullptr;
  NumberField* number_ = nullptr;
  std::vector<NumberField*> window_;
  QWidget* flow_ = nullptr;  // the commodity inputs or the mode chips
  QPushButton* link_ = nullptr;
  QLabel* none_ = nullptr;
  KeyedChildren keyed_;
  std::vector<QPointer<QWidget>> items_;  // the flow's children in record order
};

}  // namespace app
