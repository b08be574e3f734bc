#pragma once
// The parameters tab: the problem's name and module parameters (node fields
// paired side by side), its checks in red, the data-variant chooser, the record
// lists of commodities, vehicles and modes, and the scenario's matrix settings.
#include <QWidget>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/ui/data_panel/keyed.h"
#include "app/ui/inputs.h"

class QScrollArea;
class QVBoxLayout;

namespace app {

class FieldGrid;
class SpecField;

// The widgets of the parameters grid after the problem name, with an empty
// spacer where a node field moves on so that it shares a row with the next one.
std::vector<QWidget*> pairedNodes(const std::vector<const FieldSpec*>& fields,
                                  const std::function<QWidget*(const FieldSpec&)>& build,
                                  const std::function<QWidget*(int index)>& spacer);

class ParametersTab : public QWidget {
  Q_OBJECT

 public:
  explicit ParametersTab(AppState& state, QWidget* parent = nullptr);
  void refresh();
  QWidget* content() const { return content_; }

 private:
  SpecField* field_(const QString& key, QWidget* parent, const FieldSpec& f, JsonObject values, bool matrix);
  void problemName_(FieldGrid* grid, const Problem& problem);
  // The name field's values for the text typed, showing `stored`.
  TextValueField::Values nameValues_(const Problem& problem, TextValueField* field, const QString& typed,
                                     const QString& stored);
  void records_(const std::string& listKey);
  void deleteRecord_(const std::string& listKey, const JsonObject& record);

  AppState& state_;
  KeyedChildren keyed_;
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* column_;
};

}  // namespace app
