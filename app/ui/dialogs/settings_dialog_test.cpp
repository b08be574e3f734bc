/*
 * Drives the settings dialog with simulated clicks and keystrokes and checks what arrives in the
 * application state and at the backend. Every test starts with an open window and a started
 * scripted backend, whose start and close counters tell whether settings were handed over. open()
 * starts showSettings() and keeps its task, and press() clicks a button and waits for that task,
 * so the state can be read right after it.
 */
#include "app/ui/dialogs/settings_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/dialogs/dialogs_testing.h"
#include "app/ui/inputs.h"

namespace app {
namespace {

using testing::spinUntil;

class Settings : public testing::DialogsTest {
 protected:
  // Starting the backend here gives the tests a fixed point: one start and a copy of the settings
  // to compare with after a cancel.
  void SetUp() override {
    openWindow();
    backend = scriptBackend();
    ASSERT_NO_THROW(testing::await(state().getBackend()));  // a running backend
    ASSERT_EQ(backend->starts, 1);
    before = state().backendSettings();
  }
  // Looked up anew at each call, so no pointer to a closed dialog is kept; null when no card is
  // open.
  SettingsDialog* dialog() { return top() ? top()->findChild<SettingsDialog*>() : nullptr; }
  // Does not wait itself: the dialog is expected to exist as soon as showSettings() hands back its
  // task.
  void open() {
    shown = showSettings(context(), state());
    ASSERT_NE(dialog(), nullptr);
  }
  // Uses key events instead of setText(), so that the field reports changes as it does for a user.
  // An empty text just clears the field.
  static void retype(TextValueField* field, const QString& text) {
    field->input()->setFocus();
    field->input()->selectAll();
    QTest::keyClick(field->input(), Qt::Key_Delete);
    QTest::keyClicks(field->input(), text);
  }
  // Returns only when the task from open() is done, so it needs an open() before it.
  void press(const char* name) {
    QTest::mouseClick(top()->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  }
  std::shared_ptr<testing::DialogBackend> backend;
  BackendSettings before;
  Task<void> shown = ready();
};

TEST_F(Settings, ArgumentsAreSplitAtBlanksAndABlankFieldStoresNone) {
  struct Case {
    QString typed;
    std::vector<std::string> stored;
  } cases[] = {{QStringLiteral(" -m  carvantaCore.stdio "), {"-m", "carvantaCore.stdio"}}, {QStringLiteral("   "), {}}};
  // The second round opens on the arguments stored by the first, so the blank text also has to
  // replace {"-m", "carvantaCore.stdio"} with an empty list.
  for (const Case& c : cases) {
    open();
    retype(dialog()->arguments(), c.typed);
    EXPECT_EQ(dialog()->arguments()->input()->text(), c.typed);  // the typed text stays while typing
    press("settingsOk");
    EXPECT_EQ(state().backendSettings().arguments, c.stored) << c.typed.toStdString();
  }
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Settings, RemoteWithAnAddressThenCancelLeavesSettingsAndBackendAndALanguageStays) {
  open();
  EXPECT_TRUE(dialog()->localSegment()->isChecked());
  // isVisibleTo() looks at the hidden flags between the field and the dialog, so it tells which
  // field group is chosen, even though the field itself is never hidden.
  EXPECT_FALSE(dialog()->url()->isVisibleTo(dialog()));
  QTest::mouseClick(dialog()->remoteSegment(), Qt::LeftButton);
  EXPECT_TRUE(dialog()->url()->isVisibleTo(dialog()));
  EXPECT_FALSE(dialog()->executable()->isVisibleTo(dialog()));
  retype(dialog()->url(), QStringLiteral("https://plan.example/v1/"));
  EXPECT_TRUE(dialog()->edited().remote);
  EXPECT_EQ(dialog()->edited().url, "https://plan.example/v1/");
  // The language takes effect at once and Cancel does not undo it.
  QComboBox* language = dialog()->language();
  EXPECT_EQ(language->currentText(), QStringLiteral("English"));
  language->setFocus();
  // On a closed combo box the Home key selects the first entry and emits activated, so the
  // dialog's handler runs as for a choice from the list.
  QTest::keyClick(language, Qt::Key_Home);  // "Deutsch", the first entry
  EXPECT_EQ(state().strings().language(), "de");
  press("settingsCancel");
  EXPECT_EQ(state().strings().language(), "de");
  EXPECT_EQ(state().backendSettings(), before);
  // Handing settings over while idle closes the backend, as the test of OK shows, so a count of 0
  // means that Cancel handed over nothing.
  EXPECT_EQ(backend->closes, 0);
  EXPECT_TRUE(state().hasBackend());

  // The hidden mode's values survive switching back and forth; OK stores both.
  open();
  // The dialog starts in local mode again, because Cancel dropped the first copy together with its
  // mode and address.
  QTest::mouseClick(dialog()->remoteSegment(), Qt::LeftButton);
  retype(dialog()->url(), QStringLiteral("https://plan.example/v1/"));
  QTest::mouseClick(dialog()->localSegment(), Qt::LeftButton);
  retype(dialog()->workDir(), QStringLiteral("/tmp/solver"));
  QTest::mouseClick(dialog()->remoteSegment(), Qt::LeftButton);
  EXPECT_EQ(dialog()->url()->input()->text(), QStringLiteral("https://plan.example/v1/"));
  press("settingsOk");
  EXPECT_TRUE(state().backendSettings().remote);
  EXPECT_EQ(state().backendSettings().url, "https://plan.example/v1/");
  EXPECT_EQ(state().backendSettings().workingDirectory, "/tmp/solver");
}

// The language takes effect at once, in the open dialog too: every text of it
// reads in the chosen language, while the edited values stay.
TEST_F(Settings, AChosenLanguageRetranslatesTheOpenDialogAndKeepsTheEdits) {
  open();
  QTest::mouseClick(dialog()->remoteSegment(), Qt::LeftButton);
  retype(dialog()->url(), QStringLiteral("https://plan.example/v1/"));
  const QString englishTitle = qt("ui.settings");
  QComboBox* language = dialog()->language();
  language->setFocus();
  QTest::keyClick(language, Qt::Key_Home);  // "Deutsch"
  ASSERT_EQ(state().strings().language(), "de");
  // If both languages had the same title, the check of the title below would pass without any
  // translation.
  ASSERT_NE(qt("ui.settings"), englishTitle);
  auto* card = top();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), qt("ui.settings"));
  for (const char* key : {"ui.language", "ui.backend.title", "ui.backend.url", "ui.backend.apiKey"})
    EXPECT_TRUE(labels().contains(qt(key))) << key << ": " << labels().join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(dialog()->localSegment()->text(), qt("ui.backend.local"));
  EXPECT_EQ(dialog()->remoteSegment()->text(), qt("ui.backend.remote"));
  EXPECT_NE(buttonOf("ui.cancel"), nullptr);
  EXPECT_NE(buttonOf("ui.ok"), nullptr);
  EXPECT_EQ(language->currentText(), QStringLiteral("Deutsch"));
  EXPECT_EQ(dialog()->url()->input()->text(), QStringLiteral("https://plan.example/v1/"));
  // These fields were hidden when the language changed, so this shows that the translation reaches
  // the group that is not on view too.
  QTest::mouseClick(dialog()->localSegment(), Qt::LeftButton);
  for (const char* key : {"ui.backend.localHelp", "ui.backend.executable", "ui.backend.arguments", "ui.backend.workDir"})
    EXPECT_TRUE(labels().contains(qt(key))) << key << ": " << labels().join(QStringLiteral(" | ")).toStdString();
  press("settingsOk");
  EXPECT_EQ(state().backendSettings().url, "https://plan.example/v1/");
}

TEST_F(Settings, OkWhileIdleRestartsTheBackendButUnchangedDuringASolveLeavesIt) {
  open();
  press("settingsOk");
  // The dialog closes without awaiting the hand-over, so the backend may still be there for a
  // moment after press().
  ASSERT_TRUE(spinUntil([&] { return !state().hasBackend(); }));
  EXPECT_EQ(backend->closes, 1);
  ASSERT_NO_THROW(testing::await(state().getBackend()));
  EXPECT_EQ(backend->starts, 2);  // the next computation starts it again

  // A solve runs: unchanged settings and OK keep the backend and its job.
  const auto example = resourceAssets()("assets/examples/brandenburg.crva");
  ASSERT_TRUE(example);
  state().openScenario(Scenario::parse(*example));
  Task<void> solving = state().solve();
  // Gives the solve time to set solveStatus, the value that OK looks at; the task itself must
  // still be unfinished.
  testing::spin(std::chrono::milliseconds(100));
  ASSERT_TRUE(state().solveStatus.has_value()) << state().statusMessage.value_or("-");
  ASSERT_FALSE(solving.isDone());
  open();
  press("settingsOk");
  // Nothing is expected to happen, so there is no condition to wait for; the short spin gives an
  // unwanted close time to show up.
  testing::spin(std::chrono::milliseconds(50));
  EXPECT_EQ(backend->closes, 1);
  EXPECT_TRUE(state().hasBackend());
  EXPECT_TRUE(state().solveStatus.has_value());
  // A change still takes effect during a solve.
  open();
  // A different folder makes the edited copy unequal to the stored settings, which is enough for
  // OK to hand it over in spite of the running solve.
  retype(dialog()->workDir(), QStringLiteral("/tmp/other"));
  press("settingsOk");
  ASSERT_TRUE(spinUntil([&] { return backend->closes == 2; }));
  // The scripted job is answered by hand so that the solve can finish before the test ends.
  backend->job.complete(ProblemAnswer{"job", "cancelled", "", std::nullopt});
  testing::runUntilDone(solving, std::chrono::seconds(5));
}

TEST_F(Settings, TheKeyIsMaskedAndAPlainHttpHostWithAKeyIsNamedUnderTheAddress) {
  open();
  QTest::mouseClick(dialog()->remoteSegment(), Qt::LeftButton);
  EXPECT_EQ(dialog()->apiKey()->input()->echoMode(), QLineEdit::Password);
  const QString insecure = qt("ui.backend.insecure");
  // Text alone would not do, since a hidden label may still carry one; both the visibility and the
  // wording have to fit.
  auto warned = [&] {
    QLabel* error = dialog()->url()->errorLabel();
    return error->isVisibleTo(dialog()) && error->text() == insecure;
  };
  struct Case {
    QString url, key;
    bool warned;
  } cases[] = {
      {QStringLiteral("http://plan.example/v1/"), QStringLiteral("secret"), true},
      {QStringLiteral("http://plan.example/v1/"), QString(), false},
      {QStringLiteral("https://plan.example/v1/"), QStringLiteral("secret"), false},
      {QStringLiteral("http://127.0.0.1:8000/v1/"), QStringLiteral("secret"), false},
      {QStringLiteral("http://localhost:8000/v1/"), QStringLiteral("secret"), false},
  };
  // All rows run in the same dialog, so the warning must also disappear: the first row raises it
  // and the second removes it by clearing the key.
  for (const Case& c : cases) {
    retype(dialog()->apiKey(), c.key);
    retype(dialog()->url(), c.url);
    EXPECT_EQ(warned(), c.warned) << c.url.toStdString() << " " << c.key.toStdString();
  }
  // The field accepts the blanks around the key, but the edited copy holds it trimmed.
  retype(dialog()->apiKey(), QStringLiteral("  secret  "));
  EXPECT_EQ(dialog()->edited().apiKey, "secret");
  // A tap outside closes it like Cancel.
  QTest::mouseClick(dialogs(), Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  EXPECT_EQ(state().backendSettings(), before);
}

// The state reads the API key from the credential store only when a remote
// server is first needed: OK in the settings before that keeps the stored key.
TEST_F(Settings, OkBeforeTheKeyWasNeededKeepsTheStoredKey) {
  // Written after SetUp() has started the local backend, so the key is in the store while the
  // state has not read it yet.
  testing::await(secrets_.write("backend.apiKey", "stored-key"));
  open();
  QTest::mouseClick(dialog()->remoteSegment(), Qt::LeftButton);
  retype(dialog()->url(), QStringLiteral("https://plan.example/v1/"));
  press("settingsOk");
  EXPECT_EQ(state().backendSettings().url, "https://plan.example/v1/");
  // Checks the settings in memory and then the store, because an empty key in the dialog's copy
  // could have replaced either.
  EXPECT_EQ(state().backendSettings().apiKey, "stored-key");
  EXPECT_EQ(testing::await(secrets_.read("backend.apiKey")), "stored-key");
}

// Opened before anything needed the key, the dialog shows the stored one.
TEST_F(Settings, TheStoredKeyIsShownBeforeAnythingNeededIt) {
  testing::await(secrets_.write("backend.apiKey", "stored-key"));
  open();
  // The key field belongs to the remote group. Switching to it changes only the mode in the copy,
  // so the key loaded at opening must still stand there.
  QTest::mouseClick(dialog()->remoteSegment(), Qt::LeftButton);
  ASSERT_NE(dialog()->apiKey(), nullptr);
  EXPECT_EQ(dialog()->apiKey()->input()->text(), QStringLiteral("stored-key"));
  press("settingsCancel");
  EXPECT_EQ(state().backendSettings().apiKey, "stored-key");
}

}  // namespace
}  // namespace app
