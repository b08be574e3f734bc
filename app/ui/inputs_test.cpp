/*
 * Drives both inputs and the Enter key's focus movement with simulated keys, clicks and focus
 * changes in shown windows. The number and text forms play the owner: their callback stores the
 * value and calls setValues at once, so an accepted edit makes the full round before the next key.
 * Focus needs an active window, so the form constructors end by waiting for one. The tests then
 * compare the shown text, the stored value and what was passed on the way.
 */
#include "app/ui/inputs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "app/base/assets.h"
#include "app/model/clock.h"
#include "app/ui/messages.h"
#include "app/ui/tooltip.h"

namespace app {
namespace {

// A function of its own because ASSERT_TRUE needs one that returns void, which a constructor does
// not. A failure leaves this helper but not the test that called it.
void showActive(QWidget& window) {
  window.resize(480, 320);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A form that owns one number the way the panels do: every valid value it is
// told is stored, and the field is refreshed with the stored value.
struct NumberForm {
  QWidget window;
  Strings strings;
  std::optional<double> stored;
  // What onChanged delivered, in order. Values set through storeElsewhere do not appear here, so
  // an empty list proves that the field reported nothing.
  std::vector<std::optional<double>> passed;
  NumberField::Values base;
  NumberField* field;
  QLineEdit* other;

  NumberForm(const std::string& language, std::optional<double> value, NumberField::Values tune = {})
      : strings(Strings::load(resourceAssets(), language)), stored(value), base(std::move(tune)) {
    if (base.label.isEmpty()) base.label = QStringLiteral("Capacity");
    auto* column = new QVBoxLayout(&window);
    // values() may run before `field` is assigned: the callback it builds reads the pointer when
    // an edit arrives, not now.
    field = new NumberField(values(), &window);
    other = new QLineEdit(&window);
    column->addWidget(field);
    column->addWidget(other);
    other->setFocus();  // takes the focus when the window becomes active
    showActive(window);
  }
  // Built afresh from `base` each time, so a test changes a setting by altering `base` and calling
  // setValues.
  NumberField::Values values() {
    NumberField::Values v = base;
    v.value = stored;
    v.strings = &strings;
    v.onChanged = [this](std::optional<double> value) {
      passed.push_back(value);
      // Stored before the refresh, since values() takes the value to hand back from `stored`.
      stored = value;
      field->setValues(values());
    };
    return v;
  }
  // A change made elsewhere (a reset, a paste, the map).
  void storeElsewhere(std::optional<double> value) {
    stored = value;
    field->setValues(values());
  }
  QLineEdit* input() { return field->input(); }
  QString shown() { return input()->text(); }
  // The first key replaces the selected text. Keys arrive one at a time, so each beginning of
  // `text` is an edit of its own: "90" is first reported as 9. An empty `text` merely selects what
  // is there.
  void type(const QString& text) {
    input()->setFocus();
    input()->selectAll();
    QTest::keyClicks(input(), text);
  }
};

TEST(NumberField, ShowsAndReadsTheNotationOfTheLanguageAndKeepsTheTypedWriting) {
  struct Case {
    const char* language;
    double initial;
    int decimals;
    const char* shownFirst;
    const char* typed;
    double stored;
  };
  // "1,50" must not be rewritten as "1,5" by the refresh. "12.345,5" reads as 12345.5 with the
  // point as a grouping mark, although the field itself writes no grouping. With no decimals 2.5
  // is shown as "3".
  const Case cases[] = {
      {"de", 1234.5, 6, "1234,5", "1,5", 1.5},
      {"en", 1234.5, 6, "1234.5", "1.5", 1.5},
      {"de", 2, 6, "2", "1,50", 1.5},
      {"fr", 0.25, 6, "0,25", "-3,75", -3.75},
      {"es", 12345.5, 6, "12345,5", "12.345,5", 12345.5},
      {"en", 2.5, 0, "3", "7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.typed);
    NumberForm form(c.language, c.initial, {.decimals = c.decimals});
    EXPECT_EQ(form.shown(), QString::fromUtf8(c.shownFirst));
    form.type(QString::fromUtf8(c.typed));
    EXPECT_EQ(form.stored, c.stored);
    EXPECT_EQ(form.shown(), QString::fromUtf8(c.typed));  // after the refresh with the stored value
    EXPECT_TRUE(form.input()->hasFocus());
    EXPECT_FALSE(form.field->error());
  }
}

TEST(NumberField, UnreadableTextShowsTheMessageAndPassesNothingUntilItIsMended) {
  NumberForm form("de", 4);
  // The minus passes the character filter but is no number yet, so it fails in the parse and the
  // stored 4 stays.
  form.type(QStringLiteral("-"));
  EXPECT_TRUE(form.passed.empty());
  EXPECT_EQ(form.stored, 4);
  ASSERT_TRUE(form.field->error());
  EXPECT_EQ(*form.field->error(), QStringLiteral("Capacity: eine Zahl ist nötig"));
  EXPECT_TRUE(form.field->errorLabel()->isVisibleTo(&form.window));
  // A refresh with the unchanged stored value keeps the entry and its message.
  form.field->setValues(form.values());
  EXPECT_EQ(form.shown(), QStringLiteral("-"));
  EXPECT_TRUE(form.field->error());
  // Emptying the input passes none.
  QTest::keyClick(form.input(), Qt::Key_Backspace);
  // Exactly one entry: the minus before it was never passed, and an empty text without a validator
  // is a valid none.
  EXPECT_EQ(form.passed, std::vector<std::optional<double>>{std::nullopt});
  EXPECT_FALSE(form.field->error());
  EXPECT_FALSE(form.field->errorLabel()->isVisibleTo(&form.window));
}

TEST(NumberField, AValidatorsMessageBlocksTheValueAndAnOwnErrorKeyNamesTheLabel) {
  NumberForm form("en", 4,
                  {.label = QStringLiteral("Demand"),
                   .validate = [](std::optional<double> v) -> std::optional<Message> {
                     JsonObject args;
                     args.set("label", "Demand");
                     // An empty text reaches the validator as none, so the check for a missing
                     // value must come before `*v` is read.
                     if (!v) return Message{"error.required", args};
                     args.set("min", 1);
                     if (*v < 1) return Message{"error.min", args};
                     return std::nullopt;
                   },
                   .errorKey = "error.integer"});
  form.type(QStringLiteral("0.5"));  // every edit is checked: "0" and "0.5" fail
  EXPECT_EQ(form.field->error(), QStringLiteral("Demand: at least 1"));
  EXPECT_TRUE(form.passed.empty());
  // Selects the whole text without typing, so that the single Backspace below empties the input.
  form.type(QString());
  QTest::keyClick(form.input(), Qt::Key_Backspace);
  EXPECT_EQ(form.field->error(), QStringLiteral("Demand is needed"));
  EXPECT_TRUE(form.passed.empty());
  // Unreadable text takes the message of errorKey, and the validator is not asked.
  form.type(QStringLiteral("3.5.1"));
  EXPECT_EQ(form.field->error(), QStringLiteral("Demand: a whole number is needed"));
  EXPECT_EQ(form.stored, 3.5);  // the last valid value, typed on the way
  EXPECT_EQ(form.shown(), QStringLiteral("3.5.1"));
}

TEST(NumberField, DropsCharactersItDoesNotTakeAsTheyAreTyped) {
  const Clock clock("min");
  // Turns the clock's optional Json into the optional double that a Parser returns, keeping none
  // as none.
  auto read = [](std::optional<Json> v) { return v ? std::optional<double>(v->asNumber()) : std::nullopt; };
  const NumberField::Parser clockParser = [&](const std::string& t) { return read(clock.parse(t)); };
  const NumberField::Parser durationParser = [&](const std::string& t) { return read(clock.parseDuration(t)); };
  struct Case {
    NumberField::Parser parser, durationParser;
    const char* typed;
    const char* shown;
  };
  // Without parsers the letters and ":" go. With a clock parser "-" and "," go as well, so
  // "8:3a0-," leaves "8:30". A duration parser lets ":" through.
  const Case cases[] = {
      {{}, {}, "1a2-,.:e", "12-,."},
      {clockParser, {}, "8:3a0-,", "8:30"},
      {{}, durationParser, "1:3x0", "1:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    NumberForm form("en", std::nullopt, {.parser = c.parser, .durationParser = c.durationParser});
    form.type(QString::fromUtf8(c.typed));
    EXPECT_EQ(form.shown(), QString::fromUtf8(c.shown));
  }
  // A pasted text loses the same characters, and the caret stays after the paste.
  NumberForm form("en", std::nullopt);
  form.input()->setFocus();
  // insert() reports its change through textEdited, as a paste does; setText() would not, and the
  // text would miss the filter.
  form.input()->insert(QStringLiteral("12 kg"));
  EXPECT_EQ(form.shown(), QStringLiteral("12 "));
}

TEST(NumberField, ReadsDurationsWithAColonAndPlainNumbersOtherwise) {
  const Clock clock("min");
  NumberForm form("en", std::nullopt,
                  {.durationParser = [&](const std::string& t) -> std::optional<double> {
                     const std::optional<Json> v = clock.parseDuration(t);
                     return v ? std::optional<double>(v->asNumber()) : std::nullopt;
                   },
                   .errorKey = "error.duration"});
  form.type(QStringLiteral("1:30"));
  // One hour and thirty minutes, counted in the clock's unit "min".
  EXPECT_EQ(form.stored, 90);
  form.type(QStringLiteral("90"));
  EXPECT_EQ(form.passed.back(), 90);
  // The "9" typed on the way to "90" was passed by itself. Neither holds a colon, so both were
  // read as plain numbers and not by the duration parser.
  EXPECT_EQ(form.passed.end()[-2], 9);
  // A text with a colon goes to the duration parser alone; one minute digit is not enough for it.
  form.type(QStringLiteral("1:3"));
  EXPECT_EQ(form.field->error(), QStringLiteral("Enter a duration as h:mm"));
}

TEST(NumberField, ArmedForDefaultOnFocusClearsTheDefaultUntilTheUserTypes) {
  NumberForm form("en", 10, {.defaultOnFocus = true});
  form.input()->setFocus();
  EXPECT_EQ(form.shown(), QString());
  form.other->setFocus();
  EXPECT_EQ(form.shown(), QStringLiteral("10"));
  // Clearing and restoring the default are no edits, so the owner heard nothing.
  EXPECT_TRUE(form.passed.empty());
  // Typing a value and leaving keeps it; after that focusing no longer clears.
  form.input()->setFocus();
  // Typed straight into the cleared input. This disarms the field, and the refresh with the stored
  // 7 keeps the text and so does not arm it again.
  QTest::keyClicks(form.input(), QStringLiteral("7"));
  form.other->setFocus();
  EXPECT_EQ(form.shown(), QStringLiteral("7"));
  EXPECT_EQ(form.stored, 7);
  form.input()->setFocus();
  EXPECT_EQ(form.shown(), QStringLiteral("7"));
  // A value changed elsewhere arms it again.
  form.other->setFocus();
  // The text reads 7 and the value before was 7, so 10 matches neither: the text is replaced, and
  // that is what arms the field.
  form.storeElsewhere(10);
  EXPECT_EQ(form.shown(), QStringLiteral("10"));
  form.input()->setFocus();
  EXPECT_EQ(form.shown(), QString());

  // Armed as the field is at its first focus: a field made blank and given its
  // values by the first refresh (as keyed owners do) clears its default too.
  NumberForm later("en", 10);
  later.base.defaultOnFocus = true;
  // The value is unchanged, so setValues keeps the text and does not touch the default handling.
  // That is first made at the focus below and reads the refreshed setting.
  later.field->setValues(later.values());
  later.input()->setFocus();
  EXPECT_EQ(later.shown(), QString());
}

TEST(NumberField, AValueChangedElsewhereReplacesTheTextAndItsMessage) {
  NumberForm form("de", 1.5);
  // The "x" wipes the selected text and is itself dropped, then "1,5" is stored, and the closing
  // minus makes the text unreadable. So the message stands beside a stored 1.5.
  form.type(QStringLiteral("x1,5-"));
  EXPECT_EQ(form.shown(), QStringLiteral("1,5-"));
  ASSERT_TRUE(form.field->error());
  form.storeElsewhere(2.25);
  EXPECT_EQ(form.shown(), QStringLiteral("2,25"));
  EXPECT_FALSE(form.field->error());
  EXPECT_TRUE(form.input()->hasFocus());
  // The typed writing of the stored value itself stays.
  form.type(QStringLiteral("2,250"));
  // "2,250" already reads as 2.25, so there is nothing to show afresh.
  form.storeElsewhere(2.25);
  EXPECT_EQ(form.shown(), QStringLiteral("2,250"));
}

TEST(NumberField, TheRulerButtonSetsTheSuggestionAndHidesWhenTheValueIsIt) {
  NumberForm form("de", 3,
                  {.unit = QStringLiteral("km"), .suggestion = 12.5, .suggestionTooltip = QStringLiteral("Radius")});
  EXPECT_EQ(form.field->labelRow()->text()->text(), QStringLiteral("Capacity (km)"));
  QAction* ruler = form.field->suggestionAction();
  ASSERT_TRUE(ruler->isVisible());
  EXPECT_EQ(ruler->toolTip(), QStringLiteral("Radius"));
  auto* button = form.input()->findChild<QToolButton*>();
  ASSERT_NE(button, nullptr);
  ASSERT_NE(TooltipArea::of(button), nullptr);  // the tooltip is ours: plain text
  // The click takes the path of a typed value: the text is set, read back as 12.5 and stored, and
  // the refresh hides the ruler because value and suggestion are now equal.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(form.shown(), QStringLiteral("12,5"));
  EXPECT_EQ(form.stored, 12.5);
  EXPECT_FALSE(ruler->isVisible());
  // The same comparison holds from construction on, without any edit.
  NumberForm same("de", 12.5, {.suggestion = 12.5});
  EXPECT_FALSE(same.field->suggestionAction()->isVisible());
}

TEST(NumberField, TheLabelRowFollowsTheOverrideOfTheActiveVariant) {
  int resets = 0;
  NumberForm form(
      "en", 5,
      {.help = QStringLiteral("Per day"), .reset = ValueReset{QStringLiteral("Reset"), [&resets] { ++resets; }}});
  FieldLabel* row = form.field->labelRow();
  ASSERT_NE(row->resetIcon(), nullptr);
  ASSERT_NE(row->helpIcon(), nullptr);
  QTest::mouseClick(row->resetIcon(), Qt::LeftButton);
  EXPECT_EQ(resets, 1);
  // The refresh without these two must take the icons out of the existing row, so the row pointer
  // taken above stays usable.
  form.base.reset.reset();
  form.base.help.reset();
  form.field->setValues(form.values());
  EXPECT_EQ(form.field->labelRow(), row);  // the same row, without the icons
  EXPECT_EQ(row->resetIcon(), nullptr);
  EXPECT_EQ(row->helpIcon(), nullptr);
  EXPECT_FALSE(row->text()->styleSheet().contains(QStringLiteral("bold")));
}

TEST(NumberField, TheHintShowsOnlyWhileTheInputHasNoFocus) {
  // Without a value the input is empty, which is when a placeholder can be seen.
  NumberForm form("en", std::nullopt, {.hint = QStringLiteral("any")});
  EXPECT_EQ(form.input()->placeholderText(), QStringLiteral("any"));
  form.input()->setFocus();
  EXPECT_EQ(form.input()->placeholderText(), QString());
  form.other->setFocus();
  EXPECT_EQ(form.input()->placeholderText(), QStringLiteral("any"));
}

// A text stored by its owner on every edit, with the commits counted.
struct TextForm {
  QWidget window;
  QString stored;
  std::vector<QString> commits;
  TextValueField::Values base;
  TextValueField* field;
  QLineEdit* other;

  // The label is set here whatever `tune` holds; the other settings are kept.
  explicit TextForm(QString value, TextValueField::Values tune = {}) : stored(std::move(value)), base(std::move(tune)) {
    base.label = QStringLiteral("Name");
    auto* column = new QVBoxLayout(&window);
    field = new TextValueField(values(), &window);
    other = new QLineEdit(&window);
    column->addWidget(field);
    column->addWidget(other);
    showActive(window);
  }
  TextValueField::Values values() {
    TextValueField::Values v = base;
    v.value = stored;
    v.onChanged = [this](const QString& text) {
      stored = text;
      field->setValues(values());
    };
    // Commits are just recorded: storing is the work of onChanged, so the two callbacks can be
    // checked apart.
    v.onCommit = [this](const QString& text) { commits.push_back(text); };
    return v;
  }
  QLineEdit* input() { return field->input(); }
};

TEST(TextValueField, CommitsOnceWhenTheFocusLeavesAfterAChange) {
  TextForm form(QStringLiteral("Berlin"));
  form.input()->setFocus();
  form.other->setFocus();
  // The text on leaving equals the text on entering, so there is nothing to commit.
  EXPECT_TRUE(form.commits.empty());
  form.input()->setFocus();
  // The caret stands at the end of the text, so the keys append to "Berlin".
  QTest::keyClicks(form.input(), QStringLiteral(" Mitte"));
  EXPECT_EQ(form.stored, QStringLiteral("Berlin Mitte"));
  QTest::keyClick(form.input(), Qt::Key_Tab);
  EXPECT_EQ(form.commits, std::vector<QString>{QStringLiteral("Berlin Mitte")});
  EXPECT_TRUE(form.other->hasFocus());
  form.input()->setFocus();
  form.other->setFocus();
  // The second visit began with "Berlin Mitte" as its starting text and left it unchanged.
  EXPECT_EQ(form.commits.size(), 1u);
}

TEST(TextValueField, KeepsTypedTextAcrossRefreshesAndTakesAChangeFromElsewhere) {
  TextForm form(QStringLiteral("A"), {.defaultOnFocus = true});
  form.input()->setFocus();
  EXPECT_EQ(form.input()->text(), QString());  // the default is cleared
  QTest::keyClicks(form.input(), QStringLiteral("B"));
  form.field->setValues(form.values());
  // The blank left by the cleared default was replaced by typing, and neither the refresh from the
  // callback nor this extra one brings "A" back.
  EXPECT_EQ(form.input()->text(), QStringLiteral("B"));
  form.stored = QStringLiteral("C");
  form.field->setValues(form.values());
  // "C" is neither the old stored value nor the shown text, so it replaces "B" even while the
  // input has the focus.
  EXPECT_EQ(form.input()->text(), QStringLiteral("C"));
  EXPECT_TRUE(form.input()->hasFocus());
}

TEST(TextValueField, AReadOnlyInputIsNeverClearedAndShowsTheOwnersError) {
  TextForm form(QStringLiteral("n1"),
                {.readOnly = true, .error = QStringLiteral("<b>taken</b>"), .defaultOnFocus = true});
  form.input()->setFocus();
  EXPECT_TRUE(form.input()->hasFocus());
  // Being read-only outweighs defaultOnFocus: the field is not armed, so the focus clears nothing.
  EXPECT_EQ(form.input()->text(), QStringLiteral("n1"));
  QTest::keyClicks(form.input(), QStringLiteral("x"));
  EXPECT_EQ(form.stored, QStringLiteral("n1"));
  // The markup must appear literally, since the label shows plain text.
  EXPECT_EQ(form.field->errorLabel()->text(), QStringLiteral("<b>taken</b>"));
  EXPECT_EQ(form.field->errorLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(form.input()->isReadOnly());
}

// Places a whole field by absolute geometry, without a layout, and returns the line edit inside
// it. `parent` owns the field.
QLineEdit* textAt(QWidget* parent, QRect where) {
  auto* field = new TextValueField({.label = QStringLiteral("x")}, parent);
  field->setGeometry(where);
  return field->input();
}

// Text inputs and a button laid out in two rows.
struct FocusForm {
  // Declared first because the members below are created as its children while the form is being
  // built.
  QWidget window;
  // Made in another order than they stand: the reading order decides.
  QLineEdit* c = textAt(&window, QRect(10, 80, 100, 60));
  QLineEdit* b = textAt(&window, QRect(230, 14, 100, 60));
  QLineEdit* a = textAt(&window, QRect(10, 10, 100, 60));
  QPushButton* button = new QPushButton(QStringLiteral("Go"), &window);
  FocusForm() {
    // Stands between `a` and `b` in the upper row, so moving from one to the other has to pass
    // over it.
    button->setGeometry(120, 30, 100, 40);
    showActive(window);
  }
};

TEST(FocusNextField, EnterMovesInReadingOrderPastButtonsAndWrapsToTheStart) {
  FocusForm form;
  form.a->setFocus();
  QTest::keyClick(form.a, Qt::Key_Return);
  EXPECT_TRUE(form.b->hasFocus());
  QTest::keyClick(form.b, Qt::Key_Return);
  EXPECT_TRUE(form.c->hasFocus());
  QTest::keyClick(form.c, Qt::Key_Return);
  EXPECT_TRUE(form.a->hasFocus());
  // The order is worked out at each key press, so the disabled `b` is skipped at once and `a`
  // leads to `c`.
  form.b->setEnabled(false);
  QTest::keyClick(form.a, Qt::Key_Return);
  EXPECT_TRUE(form.c->hasFocus());
}

TEST(FocusNextField, StaysInTheDialogCardAndKeepsTheFocusWithoutAnotherInput) {
  FocusForm form;
  auto* card = new QFrame;
  auto* column = new QVBoxLayout(card);
  auto* first = new TextValueField({.label = QStringLiteral("First")}, card);
  auto* last = new NumberField({.label = QStringLiteral("Last")}, card);
  column->addWidget(first);
  column->addWidget(new QPushButton(QStringLiteral("OK"), card));
  column->addWidget(last);
  // Once the host holds the card, the card is the focus scope, and the three inputs of the window
  // beneath are out of reach.
  DialogHost::of(&form.window)->push(card, true);
  last->input()->setFocus();
  // Key_Enter is the key of the number pad; QLineEdit emits returnPressed for it as for
  // Key_Return. From the last input the search wraps past the button to the first.
  QTest::keyClick(last->input(), Qt::Key_Enter);
  EXPECT_TRUE(first->input()->hasFocus());

  QWidget lone;
  QLineEdit* only = textAt(&lone, QRect(0, 0, 200, 60));
  new QPushButton(QStringLiteral("OK"), &lone);
  showActive(lone);
  only->setFocus();
  QTest::keyClick(only, Qt::Key_Return);
  // The focused input is not a candidate itself and the button is no text input, so the focus does
  // not move.
  EXPECT_TRUE(only->hasFocus());
}

TEST(NumberField, EnterMovesTheFocusToTheNextField) {
  NumberForm form("en", 1);
  form.type(QStringLiteral("5"));
  QTest::keyClick(form.input(), Qt::Key_Return);
  // `other` is a bare QLineEdit outside any field: the search looks for text inputs of the window,
  // not for the field classes.
  EXPECT_TRUE(form.other->hasFocus());
}

}  // namespace
}  // namespace app
