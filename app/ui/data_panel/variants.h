#pragma once
// The data-variant chooser of the parameters tab (base data, the variants, a
// new one; rename and delete the chosen one) and the small note of the node and
// edge forms that names the variant whose values they show.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/app_state.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace app {

class FieldLabel;

// The item role that marks the entry which creates something new in a
// drop-down (a variant, a network), so that no stored name can be mistaken for it.
inline constexpr int kNewEntryRole = Qt::UserRole + 1;

class VariantChooser : public QWidget {
  Q_OBJECT

 public:
  explicit VariantChooser(AppState& state, QWidget* parent = nullptr);
  void refresh();
  QComboBox* comboBox() const { return combo_; }
  QPushButton* moreButton() const { return more_; }
  QMenu* menu() const { return menu_; }

 private:
  std::optional<std::string> chosen_() const;
  void create_();
  void rename_();
  void delete_();

  AppState& state_;
  FieldLabel* label_;
  QComboBox* combo_;
  QPushButton* more_;
  QMenu* menu_;
};

// The answer of the name question: accepted with the trimmed text, or not.
struct NameAnswer {
  bool accepted = false;
  std::string name;
};

// Asks for a variant name in a dialog; cancelled or dismissed, it is not
// accepted. Names of other variants are refused.
void askVariantName(QWidget* context, AppState& state, const std::string& title, const std::string& initial,
                    std::function<void(const NameAnswer&)> answer);

class VariantNote : public QWidget {
  Q_OBJECT

 public:
  VariantNote(AppState& state, const std::string& variant, QWidget* parent = nullptr);
  void setVariant(const std::string& variant);
  QLabel* text() const { return text_; }

 private:
  AppState& state_;
  QLabel* text_;
};

}  // namespace app
