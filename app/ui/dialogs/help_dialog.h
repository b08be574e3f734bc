#pragma once
// The help dialog: a search field over a ranked list of topics on one side and
// the chosen topic's text on the other, rendered from the help book's small
// format (paragraphs, "- " bullets, "**" bold runs; everything else is text).
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/base/async.h"
#include "app/help/help.h"

class QLabel;
class QFrame;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace app {

// One line of a topic's body: a bullet item or plain, made of regular and bold runs.
struct HelpRun {
  std::string text;
  bool bold = false;
  bool operator==(const HelpRun&) const = default;
};
struct HelpLine {
  bool bullet = false;
  std::vector<HelpRun> runs;
  bool operator==(const HelpLine&) const = default;
};
using HelpParagraph = std::vector<HelpLine>;

// Paragraphs are separated by an empty line; a line starting with "- " is a
// bullet; every "**" switches bold (an odd count stays bold to the line's end).
std::vector<HelpParagraph> parseHelpBody(std::string_view body);
// The line's runs as escaped rich text of a label.
QString helpLineHtml(const HelpLine& line);

// The content of the help dialog, arranged by its own width: from 600 px the
// list (300 wide) beside the body, below that the list (220 high) above it.
class HelpPanes : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWide = 600;
  HelpPanes(const Strings& strings, std::shared_ptr<const HelpBook> book, std::optional<std::string> topic,
            const std::string& query, QWidget* parent = nullptr);

  QLineEdit* search() const { return search_; }
  bool sideBySide() const { return width() >= kWide; }
  QWidget* listPart() const { return left_; }
  QWidget* bodyPart() const { return body_; }
  // The id of the topic on the right.
  const std::string& shownTopic() const { return shown_->id; }
  // The entries of the list, top to bottom (their "topicId" property names the topic).
  std::vector<QWidget*> entries() const;
  // The body's labels, top to bottom, and the note shown without results.
  std::vector<QLabel*> bodyLines() const;
  QLabel* noneNote() const { return none_; }
  void choose(const std::string& id);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void searchChanged_();
  void rebuildList_();
  void rebuildBody_();

  const Strings& strings_;
  std::shared_ptr<const HelpBook> book_;
  std::string topic_;  // the chosen id; may name no topic
  const HelpTopic* shown_ = nullptr;
  std::vector<HelpHit> results_;
  QWidget* left_;
  QLineEdit* search_;
  QScrollArea* listScroll_;
  QWidget* list_;
  QVBoxLayout* listColumn_;
  QLabel* none_;
  QFrame* divider_;
  QScrollArea* body_;
  QWidget* bodyColumn_ = nullptr;
};

// The book of the state's language from `library` (English when the language
// has none), shown in a dialog when `context` is still on screen; done when the
// dialog is closed. Fails, showing nothing, when no book can be read.
Task<void> showHelp(QPointer<QWidget> context, AppState& state, HelpLibrary& library,
                    std::optional<std::string> topic = std::nullopt, std::optional<std::string> query = std::nullopt);
// The same with the help library of the window of `context` (read once per window).
Task<void> showHelp(QPointer<QWidget> context, AppState& state, std::optional<std::string> topic = std::nullopt,
                    std::optional<std::string> query = std::nullopt);

}  // namespace app
