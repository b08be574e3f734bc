// The file operations on a shown window: the dialogs answered by the test (or
// Qt's own dialogs driven with QTest), backends scripted by the test or the
// real carvantaStdio, and files in a folder of the test's own.
#include "app/ui/file_ops.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <fstream>
#include <stdexcept>

#include "app/app_state_testing.h"
#include "app/base/assets.h"
#include "app/base/json_text.h"
#include "app/testing/tools.h"
#include "app/ui/messages.h"
#include "app/ui/new_window_io.h"
#include "base/paths.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Repetitions at the end are stripped whatever their case, then one is added in lower case:
// "plan.Crva.CRVA" loses ".CRVA" and ".Crva" and ends as "plan.crva". The dot counts as part of
// the extension, so "plan.xcrva" is left whole and becomes "plan.xcrva.crva", and a folder named
// "a.crva" is not touched.
TEST(FileOps, WithExtensionLeavesExactlyOneTrailingExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"plan", "plan.crva"},
      {"plan.CRVA", "plan.crva"},
      {"plan.crva.crva", "plan.crva"},
      {"plan.txt", "plan.txt.crva"},
      {"/a.crva/b", "/a.crva/b.crva"},
      {"plan.Crva.CRVA", "plan.crva"},
      {"plan.xcrva", "plan.xcrva.crva"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(FileOps::withExtension(path, "crva"), expected) << path;
}

// Dialogs that answer at once with the test's choice and record what they were asked.
struct FakeDialogs : FileDialogs {
  // Answers the open and the save dialog alike and stays set until a test changes it. Left empty,
  // it stands for a dialog the user cancelled.
  std::optional<std::string> choice;
  // One entry per save dialog, so a count that does not grow proves that a file was written
  // without asking.
  std::vector<std::string> suggestions;
  std::vector<std::vector<std::string>> opened;  // the labels of each open dialog's groups
  // Refuses by default: a test that wants an existing file replaced has to say so.
  bool replace = false;
  int replaceQuestions = 0;
  // Records the groups' labels only; the filters built from the extensions are checked against
  // Qt's own dialog in QtDialogs.
  Task<std::optional<std::string>> openFile(QWidget*, std::vector<FileGroup> groups) override {
    std::vector<std::string> labels;
    for (const FileGroup& g : groups) labels.push_back(g.label);
    opened.push_back(labels);
    return ready(choice);
  }
  Task<std::optional<std::string>> saveFile(QWidget*, FileGroup, std::string suggested) override {
    suggestions.push_back(suggested);
    return ready(choice);
  }
  Task<bool> confirmReplace(QWidget*, const Strings&, std::string) override {
    ++replaceQuestions;
    return ready(replace);
  }
};

// A converter that knows no "convert": the backend is older than the app.
class OutdatedBackend : public testing::ScriptedBackend {
 public:
  // The failure travels in the returned task instead of being thrown from the call, and the import
  // must turn it into the message about an outdated solver.
  Task<std::pair<JsonObject, std::string>> convert(std::string, std::string) override {
    return failed<std::pair<JsonObject, std::string>>(
        std::make_exception_ptr(BackendException(404, "method not found", true)));
  }
};

// Serves both as the backend's conversion and as the generator's result. Tests compare the node
// name "Köln" and the problem name "Tour", so change them together with those expectations.
const char* kConverted = R"({"format": "carvanta", "version": 1, "name": "Städte",
  "nodes": [{"id": "A", "name": "Köln", "coordinates": [6.96, 50.94]}], "problems": [{"name": "Tour", "type": "tsp"}]})";

// A shown window over a state with isolated preferences and scripted backends.
class Files : public testing::StateTest {
 protected:
  // The window has to be shown, since the operations display nothing for a context outside a
  // window and the tests wait for visible dialogs. Its size also leaves room beside a dialog card
  // for the click at (3, 3) that counts as outside.
  Files() {
    window.resize(800, 600);
    window.show();
  }
  // Each call makes a fresh handle over the same dialogs and state, so a test can change the
  // choice between two operations. The writer captures the fixture and reads failWrites only when
  // it writes. No generator is given, so generateProblem does nothing through this handle.
  FileOps ops() {
    return FileOps(&window, state, {.dialogs = dialogs, .writer = [this](const std::string& path, const QByteArray& b) {
                                      // Thrown before anything touches the disk; the text reaches
                                      // the error dialog unchanged.
                                      if (failWrites) throw std::runtime_error("disk full");
                                      writeFileSafely(path, b);
                                    }});
  }
  // Only builds the name inside the test's folder; nothing is created.
  std::string path(const std::string& name) { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
  // The file is closed when it goes out of scope on return, so the caller finds all bytes on disk.
  // A failed open is an EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string write(const std::string& name, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path(name);
  }
  // A file that is missing and one that is empty both give an empty array, so a comparison with
  // empty bytes does not tell them apart.
  static QByteArray read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Runs the event loop until the task is done or the time is up, so dialogs, timers and answers
  // are processed meanwhile. It tells only that the task ended, not how.
  static bool finished(const Task<void>& task, int ms = 3000) {
    return QTest::qWaitFor([&] { return task.isDone(); }, ms);
  }
  DialogHost* host() { return DialogHost::of(&window); }
  // Looks in the topmost dialog only. No dialog, no such label and an empty label all give an
  // empty string, which is why callers wait for a text that is not empty.
  QString shownText(const char* label) {
    QWidget* top = host()->top();
    QLabel* text = top ? top->findChild<QLabel*>(QString::fromLatin1(label)) : nullptr;
    return text ? text->text() : QString();
  }
  // The ASSERTs leave only this helper, not the calling test, which goes on after a missing dialog
  // or button with a failure recorded.
  void click(const char* button) {
    QWidget* top = host()->top();
    ASSERT_NE(top, nullptr) << button;
    auto* b = top->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Closes the error dialog showing and gives its text.
  QString closeError() {
    // Gives up after two seconds with an empty string, so a missing error dialog shows up as a
    // failed comparison in the test rather than as a hang.
    if (!QTest::qWaitFor([&] { return !shownText("errorText").isEmpty(); }, 2000)) return QString();
    const QString text = shownText("errorText");
    click("");
    return text;
  }
  QString note() {
    QLabel* shown = currentNote(&window);
    return shown ? shown->text() : QString();
  }
  // Goes through state.edit, so the scenario counts as unsaved afterwards. Each call adds one
  // node, which the tests count.
  void modify() {
    state.edit([](Scenario& s) { s.addNode({13.4, 52.5}, {"customer"}); });
  }
  // The private log's lines without their first word, so that tests compare only the messages. A
  // log that does not exist gives an empty list.
  std::vector<std::string> logLines() {
    std::ifstream in(base::privateDir() / "app.log");
    std::vector<std::string> out;
    // A line without a space is kept whole: find gives npos, and npos + 1 wraps around to 0.
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }

  // Declared before the reference that binds to it and before the window. Members are destroyed in
  // reverse order, so the window and its dialogs are gone before the state they refer to.
  std::unique_ptr<AppState> owned = make();
  AppState& state = *owned;
  QWidget window;
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  bool failWrites = false;
};

// Without a file name the stem is "scenario". The workbook's name adds the problem after " - ",
// trimmed and with characters such as "/", ":" and "|" turned into "-": "A/B: 1" gives "plan -
// A-B- 1.xlsx". An empty or missing problem drops that part together with its dash.
TEST_F(Files, SuggestsNamesFromTheFileNameOrTheScenarioId) {
  EXPECT_EQ(FileOps::scenarioName(state), "scenario.crva");
  struct Case {
    std::optional<std::string> file, problem;
    std::string solution, workbook;
  };
  // The fourth case pins that ".crva" is removed from the stem only in lower case, unlike in
  // withExtension: "plan.CRVA" keeps its ending and becomes "plan.CRVA.crvs".
  const Case cases[] = {
      {"plan.crva", "A/B: 1", "plan.crvs", "plan - A-B- 1.xlsx"},
      {"plan.crva", "", "plan.crvs", "plan.xlsx"},
      {"plan.crva", std::nullopt, "plan.crvs", "plan.xlsx"},
      {"plan.CRVA", " x|y ", "plan.CRVA.crvs", "plan.CRVA - x-y.xlsx"},
      {std::nullopt, "p", "scenario.crvs", "scenario - p.xlsx"},
  };
  for (const Case& c : cases) {
    state.fileName = c.file;
    state.problemName = c.problem;
    EXPECT_EQ(FileOps::solutionName(state), c.solution);
    EXPECT_EQ(FileOps::workbookName(state), c.workbook);
  }
}

// A round trip through writing, reading and writing again must not change a byte, so the scenario
// has to keep the order and formatting of its text.
TEST_F(Files, ExampleSavedAsReopenedAndSavedAgainGivesIdenticalBytes) {
  ASSERT_TRUE(finished(ops().openExample()));
  EXPECT_EQ(state.fileName, "brandenburg.crva");
  // The example has a name but no path: the name is what the save dialog suggests, while the
  // missing path keeps a save from going to the bundled example.
  EXPECT_FALSE(state.filePath || state.unsaved);
  dialogs->choice = path("mine");
  ASSERT_TRUE(finished(ops().save(true)));
  EXPECT_EQ(dialogs->suggestions, std::vector<std::string>{"brandenburg.crva"});
  const std::string written = path("mine.crva");
  EXPECT_EQ(state.filePath, written);
  EXPECT_EQ(state.fileName, "mine.crva");
  EXPECT_FALSE(state.unsaved);
  EXPECT_EQ(note(), QStringLiteral("mine.crva was saved"));
  // Compared with the bundled example itself, not just with a second save, so a change made by the
  // very first write is noticed too.
  const QByteArray first = read(written);
  EXPECT_EQ(first, QByteArray::fromStdString(*resourceAssets()("assets/examples/brandenburg.crva")));

  // Replaces the scenario in between, so that opening the path really has to read the file. No
  // question is asked, as the save left nothing unsaved.
  ASSERT_TRUE(finished(ops().newScenario()));
  ASSERT_TRUE(finished(ops().openPath(written)));
  EXPECT_EQ(state.fileName, "mine.crva");
  ASSERT_TRUE(finished(ops().save()));
  EXPECT_EQ(dialogs->suggestions.size(), 1u);  // a known path is written without a dialog
  EXPECT_EQ(read(written), first);
  // Saved, opened and saved again, the path is still listed once.
  EXPECT_EQ(state.recentFiles(), std::vector<std::string>{written});
}

// The state may take over a new path and drop its unsaved mark only after the write has succeeded;
// otherwise the user would believe the changes are on disk.
TEST_F(Files, AFailedWriteShowsTheErrorAndKeepsTheOldFileAndTheState) {
  ASSERT_TRUE(finished(ops().openExample()));
  const std::string old = write("old.crva", "old");
  state.fileName = "old.crva";
  state.filePath = old;
  state.unsaved = true;
  failWrites = true;
  // The task is held rather than awaited at once: the error dialog is answered first, and the
  // operation is expected to end after that.
  Task<void> saved = ops().save();
  EXPECT_EQ(closeError(), QStringLiteral("disk full"));
  EXPECT_TRUE(finished(saved));
  EXPECT_EQ(read(old), QByteArray("old"));
  EXPECT_TRUE(state.unsaved);
  EXPECT_EQ(state.filePath, old);
  EXPECT_EQ(state.fileName, "old.crva");
  EXPECT_EQ(currentNote(&window), nullptr);
}

// Provokes a real failure in the middle of writing, which the throwing writer of the fixture
// cannot do. It covers the temporary file of writeFileSafely: the target is untouched and nothing
// else stays in the folder.
TEST_F(Files, AWriteCutShortOnDiskKeepsTheOldFileAndLeavesNoTemporaryOne) {
  const std::string old = write("old.crva", "old");
  // The system refuses the bytes past the 64th of any file this process writes.
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Only the soft limit is lowered. With the hard limit left as it was, the process may raise the
  // soft one again without privileges.
  const rlimit small{64, limit.rlim_max};
  // The default action of SIGXFSZ ends the process. Once it is ignored, the write that crosses the
  // limit fails with an error instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // The limit holds for the whole process, so nothing may leave the test until it is lifted. The
  // outcome is therefore kept in flags and asserted only after the limit and the signal handler
  // are restored.
  const bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
  bool threw = false;
  try {
    // 4096 bytes against a limit of 64, so the write cannot complete. The exception is caught here
    // so that the restoring steps still run.
    if (limited) writeFileSafely(old, QByteArray(4096, 'x'));
  } catch (const std::runtime_error&) {
    threw = true;
  }
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(limited);
  EXPECT_TRUE(threw);
  EXPECT_EQ(read(old), QByteArray("old"));
  // Hidden entries are listed as well, since a leftover temporary file could have a name that
  // begins with a dot.
  EXPECT_EQ(QFileInfo(QString::fromStdString(old)).dir().entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("old.crva")});
  writeFileSafely(old, "new");
  EXPECT_EQ(read(old), QByteArray("new"));
}

// The path is set without a file behind it. Saving writes to the corrected name and the state
// follows, so the next save goes to the same file.
TEST_F(Files, AKnownPathIsWrittenWithItsExtensionInLowerCase) {
  ASSERT_TRUE(finished(ops().openExample()));
  state.filePath = path("plan.CRVA");
  ASSERT_TRUE(finished(ops().save()));
  EXPECT_TRUE(dialogs->suggestions.empty());
  EXPECT_EQ(state.filePath, path("plan.crva"));
  EXPECT_FALSE(read(path("plan.crva")).isEmpty());
}

// The dialog returned "plan", which does not exist, so it had no reason to ask about "plan.crva".
// The question has to come from the save operation, after the extension is added. A refusal writes
// nothing and leaves the scenario without a path.
TEST_F(Files, AsksBeforeTheExtensionTurnsTheChosenNameIntoAnotherExistingFile) {
  const std::string other = write("plan.crva", "keep");
  dialogs->choice = path("plan");
  ASSERT_TRUE(finished(ops().save(true)));
  EXPECT_EQ(dialogs->replaceQuestions, 1);
  EXPECT_EQ(read(other), QByteArray("keep"));
  EXPECT_FALSE(state.filePath);
  dialogs->replace = true;
  ASSERT_TRUE(finished(ops().save(true)));
  EXPECT_EQ(state.filePath, other);
  EXPECT_NE(read(other), QByteArray("keep"));
}

// The list has the latest file first, so opening "gone" and then "kept" gives {kept, gone}. The
// failed attempt removes just the missing entry and leaves the open scenario as it was.
TEST_F(Files, ARecentFileDeletedOnDiskLeavesTheListAfterOneAttempt) {
  const std::string kept = write("kept.crva", QByteArray::fromStdString(Scenario::empty().toText()));
  const std::string gone = write("gone.crva", QByteArray::fromStdString(Scenario::empty().toText()));
  ASSERT_TRUE(finished(ops().openPath(gone)));
  ASSERT_TRUE(finished(ops().openPath(kept)));
  EXPECT_EQ(state.recentFiles(), (std::vector<std::string>{kept, gone}));
  ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));

  Task<void> opening = ops().openPath(gone);
  EXPECT_EQ(closeError().toStdString(), gone + " cannot be read anymore.");
  EXPECT_TRUE(finished(opening));
  EXPECT_EQ(state.recentFiles(), std::vector<std::string>{kept});
  EXPECT_EQ(state.fileName, "kept.crva");
  EXPECT_EQ(state.filePath, kept);
}

// Covers text that is not complete JSON and JSON of a foreign format. Neither file enters the
// recent files, as only a scenario that was really opened belongs there, and both ways of opening
// report the failure alike.
TEST_F(Files, AFileThatIsNoScenarioShowsWhyAndKeepsTheCurrentOne) {
  ASSERT_TRUE(finished(ops().openExample()));
  const std::string cases[] = {write("broken.crva", "{\"format\": "), write("other.crva", "{\"format\": \"x\"}")};
  for (const std::string& file : cases) {
    Task<void> opening = ops().openPath(file);
    EXPECT_TRUE(closeError().startsWith(QStringLiteral("The file could not be opened: "))) << file;
    EXPECT_TRUE(finished(opening));
    EXPECT_EQ(state.fileName, "brandenburg.crva");
    EXPECT_EQ(state.recentFiles(), std::vector<std::string>{}) << file;  // readable, so not a missing one
  }
  // Chosen in the open dialog, which offers scenarios and older files.
  dialogs->choice = cases[0];
  Task<void> opening = ops().open();
  EXPECT_TRUE(closeError().startsWith(QStringLiteral("The file could not be opened: ")));
  EXPECT_TRUE(finished(opening));
  EXPECT_EQ(dialogs->opened, (std::vector<std::vector<std::string>>{{"Carvanta", "Carvanta (alt)"}}));
}

// Each round modifies the scenario, asks for a new one and answers the question in another way.
// Anything but an explicit yes counts as a refusal.
TEST_F(Files, AModifiedScenarioIsReplacedOnlyAfterTheUserAgrees) {
  // Unmodified: no question.
  ASSERT_TRUE(finished(ops().openExample()));
  EXPECT_EQ(state.fileName, "brandenburg.crva");
  enum class Answer { cancel, escape, outside, discard };
  // Discard has to come last: it empties the scenario and clears its name, while the rounds before
  // it expect the example to be still open.
  for (Answer answer : {Answer::cancel, Answer::escape, Answer::outside, Answer::discard}) {
    modify();
    const int nodes = static_cast<int>(state.scenario().nodes().size());
    Task<void> replacing = ops().newScenario();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host()->depth() == 1; }, 1000));
    EXPECT_EQ(shownText("confirmText"), QStringLiteral("Discard the unsaved changes?"));
    switch (answer) {
      case Answer::cancel: click("confirmCancel"); break;
      case Answer::escape: QTest::keyClick(host()->top(), Qt::Key_Escape); break;
      // Sent to the host itself, near its corner, so the click lands beside the card and not on
      // it.
      case Answer::outside: QTest::mouseClick(host(), Qt::LeftButton, {}, QPoint(3, 3)); break;
      case Answer::discard: click("confirmYes"); break;
    }
    ASSERT_TRUE(finished(replacing));
    EXPECT_EQ(host()->depth(), 0);
    if (answer == Answer::discard) {
      EXPECT_FALSE(state.fileName || state.filePath || state.unsaved);
      EXPECT_TRUE(state.scenario().nodes().empty());
    } else {
      EXPECT_EQ(state.fileName, "brandenburg.crva");
      EXPECT_TRUE(state.unsaved);
      EXPECT_EQ(static_cast<int>(state.scenario().nodes().size()), nodes);
    }
  }
}

// Opening by path recognises the older type whatever the case of its extension and goes on as an
// import. The backend is held back by the test, so the busy dialog can be checked while the import
// waits.
TEST_F(Files, AnOlderLatin1FileOpenedByPathIsAskedForOnceAndImportedUnderTheBusyDialog) {
  // "Städte" and "Köln" in ISO-8859-1: no valid UTF-8.
  const std::string old = write("tour.TSPX", QByteArray("St\xe4"
                                                        "dte\nK\xf6ln\n"));
  modify();
  // Remembers how many lines the log already holds, so that only those of this import are
  // compared.
  const std::size_t logged = logLines().size();
  Task<void> importing = ops().openPath(old);
  ASSERT_TRUE(QTest::qWaitFor([&] { return host()->depth() == 1; }, 1000));
  click("confirmYes");
  ASSERT_TRUE(QTest::qWaitFor([&] { return last != nullptr; }, 2000));  // the backend starts under the dialog
  EXPECT_EQ(host()->depth(), 1);
  EXPECT_NE(host()->top()->findChild<QPushButton*>(QStringLiteral("busyCancel")), nullptr);
  // Set before the start is completed, since the import may ask for the conversion as soon as the
  // backend is up.
  last->conversion = std::pair{readJson(kConverted).asObject(), std::string("tour.tspx.crva")};
  last->started.complete();
  ASSERT_TRUE(finished(importing));
  // The backend receives decoded text, not the Latin-1 bytes, and the file's name with its case
  // unchanged.
  EXPECT_EQ(last->converted,
            (std::vector<std::pair<std::string, std::string>>{{"tour.TSPX", "St\u00e4dte\nK\u00f6ln\n"}}));
  EXPECT_EQ(host()->depth(), 0);  // the discard question was asked once only
  EXPECT_EQ(state.fileName, "tour.tspx.crva");
  EXPECT_FALSE(state.filePath);
  // An imported scenario has a suggested name but no path and counts as unsaved, so saving goes
  // through the dialog and the older file is not overwritten.
  EXPECT_TRUE(state.unsaved);
  EXPECT_EQ(state.scenario().nodes().front().name(), "K\u00f6ln");
  EXPECT_TRUE(state.recentFiles().empty());
  EXPECT_EQ(note(), QStringLiteral("tour.TSPX was imported"));
  const std::vector<std::string> lines = logLines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end()),
            (std::vector<std::string>{"import tour.TSPX: chosen", "import tour.TSPX: dialog shown",
                                      "import tour.TSPX: read 12 bytes", "import tour.TSPX: converted",
                                      "import tour.TSPX: opened"}));
}

// Each round checks the message, how many backends were made and which are kept. Types that cannot
// be imported are refused by their extension before a backend is made.
TEST_F(Files, FailedImportsShowTheirMessageAndOpenNothing) {
  ASSERT_TRUE(finished(ops().openExample()));
  enum class Reply { none, silent, outdated, broken };
  struct Case {
    std::string file;
    Reply backend;
    std::string shown;
  } cases[] = {
      {"old.tsp", Reply::none, "old.tsp: files of type TSP cannot be imported."},
      {"old.LOP", Reply::none, "old.LOP: files of type LOP cannot be imported."},
      {"late.VRPX", Reply::silent, "late.VRPX could not be imported: no answer"},
      {"new.NWFX", Reply::outdated, "The solver is outdated. Please update it."},
      {"odd.DLPX", Reply::broken, "odd.DLPX could not be imported: "},
  };
  for (const Case& c : cases) {
    // Cleared in each round, so that the count and the wait below refer to this round's backend.
    made = 0;
    last.reset();
    if (c.backend == Reply::outdated) {
      state.setBackendFactory([this](const BackendSettings&, const Timings&) {
        ++made;
        // Deletion is left to the event loop, so a backend whose last reference goes while one of
        // its own calls is still running is not destroyed under that call.
        auto b = std::shared_ptr<OutdatedBackend>(new OutdatedBackend, [](Backend* x) { x->deleteLater(); });
        last = b;
        return b;
      });
    } else {
      scripted(state);
    }
    // A backend kept from the round before would be used again; the new factory would not be
    // called and the wait for `last` would time out.
    if (state.hasBackend()) {
      ASSERT_TRUE(finished(state.resetBackend(true)));
    }
    dialogs->choice = write(c.file, "TSP 1\n");
    Task<void> importing = ops().importOld();
    if (c.backend != Reply::none) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return last != nullptr; }, 2000)) << c.file;
      if (c.backend == Reply::broken)  // an answer the views cannot read
        last->conversion = std::pair{readJson(R"({"nodes": [{"id": 7}]})").asObject(), std::string("x.crva")};
      last->started.complete();
    }
    EXPECT_TRUE(closeError().toStdString().starts_with(c.shown)) << c.file;
    ASSERT_TRUE(finished(importing)) << c.file;
    EXPECT_EQ(made, c.backend == Reply::none ? 0 : 1) << c.file;
    // Only a backend that gave no answer in time is dropped.
    EXPECT_EQ(state.hasBackend(), c.backend == Reply::outdated || c.backend == Reply::broken) << c.file;
    EXPECT_EQ(state.fileName, "brandenburg.crva") << c.file;
    EXPECT_FALSE(state.unsaved);
  }
  EXPECT_EQ(dialogs->opened.back(), std::vector<std::string>{"Carvanta (alt)"});
  scripted(state);
}

// Cancelling ends the operation at once, without waiting for the backend. The answer that arrives
// later must not open a scenario behind the user's back.
TEST_F(Files, ACancelledImportOpensNothingAndDropsTheBackend) {
  ASSERT_TRUE(finished(ops().openExample()));
  dialogs->choice = write("slow.TPPX", "TPP\n");
  Task<void> importing = ops().importOld();
  ASSERT_TRUE(QTest::qWaitFor([&] { return last != nullptr; }, 2000));
  // The backend may still be starting, in which case the state does not have to report it yet; one
  // recorded start is enough.
  ASSERT_TRUE(state.hasBackend() || last->starts == 1);
  click("busyCancel");
  ASSERT_TRUE(finished(importing));
  EXPECT_EQ(host()->depth(), 0);
  // Waited for separately, since the operation may complete before the backend is dropped. `last`
  // keeps the object alive, so the test can still complete its start below.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !state.hasBackend(); }, 2000));
  // The late answer is dropped.
  last->conversion = std::pair{readJson(kConverted).asObject(), std::string("slow.tppx.crva")};
  last->started.complete();
  // There is no event to wait for when nothing is supposed to happen, so the event loop gets a
  // moment in which a late answer would take effect.
  QTest::qWait(50);
  EXPECT_EQ(state.fileName, "brandenburg.crva");
  EXPECT_FALSE(state.unsaved);
  EXPECT_EQ(currentNote(&window), nullptr);
}

// Saving a solution is an export: it goes to a file of its own and leaves the scenario's name,
// path and unsaved mark alone.
TEST_F(Files, TheSolutionIsSavedAndExportedWithoutChangingTheScenariosFile) {
  // Without a solution nothing is asked.
  ASSERT_TRUE(finished(ops().saveSolution()));
  ASSERT_TRUE(finished(ops().exportSolution()));
  EXPECT_TRUE(dialogs->suggestions.empty());

  state.openScenario(Scenario::parse(R"({"format": "carvanta", "version": 1,
      "nodes": [{"id": "A", "coordinates": [13.4, 52.5], "roles": ["customer"]},
                {"id": "B", "coordinates": [13.5, 52.6], "roles": ["customer"]}],
      "problems": [{"name": "A/B: 1", "type": "tsp"}]})"),
                     std::string("plan.crva"), path("plan.crva"));
  const auto [edges, nodes] = state.structure();
  // Stored under the problem's name and with the current edit count and structure, so that it
  // belongs to the scenario as it stands. The ASSERT below makes sure the state accepts it before
  // anything is saved.
  state.solutions["A/B: 1"] = SolutionState{readJson(R"({"format": "carvantaSolution", "status": "solution",
      "results": {"routes": [{"legs": [{"from": "A", "to": "B", "distance": 1.5}, {"from": "B", "to": "A", "distance": 1.5}]}]}})")
                                                .asObject(),
                                            state.editCount, edges, nodes};
  ASSERT_TRUE(state.solution());
  dialogs->choice = path("answer");
  ASSERT_TRUE(finished(ops().saveSolution()));
  EXPECT_EQ(note(), QStringLiteral("answer.crvs was saved"));
  const QByteArray document = read(path("answer.crvs"));
  EXPECT_EQ(document.toStdString(), writeJson(Json(state.solution()->solution)) + "\n");
  // The upper-case ending checks that workbooks, too, get their extension in lower case:
  // "answer.XLSX" is written as "answer.xlsx".
  dialogs->choice = path("answer.XLSX");
  ASSERT_TRUE(finished(ops().exportSolution()));
  EXPECT_EQ(note(), QStringLiteral("answer.xlsx was saved"));
  EXPECT_TRUE(read(path("answer.xlsx")).startsWith("PK"));  // a zip package
  EXPECT_EQ(dialogs->suggestions, (std::vector<std::string>{"plan.crvs", "plan - A-B- 1.xlsx"}));
  EXPECT_EQ(state.fileName, "plan.crva");
  EXPECT_EQ(state.filePath, path("plan.crva"));
  EXPECT_FALSE(state.unsaved);
}

// One warehouse that serves 1,600 customers lists them all as its partners: a
// text of about 40,000 characters, more than a spreadsheet cell holds (the file
// would be reported as damaged). The exported workbook keeps every cell within
// 32,767 characters; the partners cell shows its beginning and an ellipsis.
TEST_F(Files, AnExportedWorkbookKeepsLongTextsWithinTheCellLimit) {
  // The store's supply of 100,000 easily covers 1,600 customers with a demand of 1 each, so the
  // data stay consistent with the flows below.
  JsonArray nodes;
  nodes.push(readJson(R"({"id": "S", "name": "Central store", "coordinates": [52.4, 13.0], "roles": ["supplier"],
                          "supply": 100000})"));
  JsonArray assignments;
  JsonObject results = readJson(R"({"summary": {"totalFlow": 1600}, "nodes": {}})").asObject();
  // Adds each customer together with the assignment that serves it, under the same id, so every
  // name ends up among the store's partners. The raw strings are closed and reopened around the id
  // and the number.
  for (int i = 1; i <= 1600; ++i) {
    const std::string id = "C" + std::to_string(i);
    nodes.push(readJson(R"({"id": ")" + id + R"(", "name": "Customer )" + std::to_string(i) +
                        R"( Town", "coordinates": [52.5, 13.5], "roles": ["customer"], "demand": 1})"));
    assignments.push(readJson(R"({"from": "S", "to": ")" + id + R"(", "flow": 1, "rate": 2})"));
  }
  results.set("assignments", assignments);
  JsonObject doc = readJson(R"({"format": "carvanta", "version": 1, "problems": [{"name": "Plan", "type": "tpp"}]})")
                       .asObject();
  doc.set("nodes", nodes);
  state.openScenario(Scenario(doc), std::string("plan.crva"), path("plan.crva"));
  const auto [edges, active] = state.structure();
  JsonObject solution = readJson(R"({"format": "carvantaSolution", "status": "solution"})").asObject();
  solution.set("results", results);
  state.solutions["Plan"] = SolutionState{solution, state.editCount, edges, active};
  ASSERT_TRUE(state.solution());
  dialogs->choice = path("plan.xlsx");
  ASSERT_TRUE(finished(ops().exportSolution()));
  EXPECT_EQ(note(), QStringLiteral("plan.xlsx was saved"));

  // Each sheet's longest text in code units, and how the partners cell ends.
  const char* script = R"(import sys, zipfile, xml.dom.minidom as m
z = zipfile.ZipFile(sys.argv[1])
for n in z.namelist():
    if n.startswith('xl/worksheets/'):
        ts = [''.join(c.data for c in t.childNodes) for t in m.parseString(z.read(n)).getElementsByTagName('t')]
        longest = max(ts, key=lambda t: len(t.encode('utf-16-le')))
        print(n, len(longest.encode('utf-16-le')) // 2, longest[:16], longest[-6:].encode('unicode_escape').decode())
)";
  const auto run = testing::runTool({testing::kPython, "-c", script, path("plan.xlsx")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Sheet 2's longest text is a customer's name: "Customer 1000 Town" has 8 + 1 + 4 + 1 + 4 = 18
  // units and is the first with a number of four digits. Sheet 3 holds the shortened cell: 32,766
  // units of text plus the ellipsis make exactly 32,767.
  EXPECT_EQ(run.out,
            "xl/worksheets/sheet1.xml 22 Transportation p roblem\n"
            "xl/worksheets/sheet2.xml 18 Customer 1000 To 0 Town\n"
            "xl/worksheets/sheet3.xml 32767 Customer 1 Town  540 T\\u2026\n");
}

// A generated scenario exists nowhere on disk, so it opens without name and path and counts as
// unsaved. Closing the generator must leave the current scenario as it is.
TEST_F(Files, AGeneratedScenarioOpensModifiedWithoutAFile) {
  int shown = 0;
  // A handle of its own, because the one from ops() has no generator. The counter is captured by
  // reference, so the first call can act as a closed dialog and the second as a finished one.
  FileOps generating(&window, state,
                     {.dialogs = dialogs, .generator = [&](QWidget*, AppState&) -> Task<std::optional<Scenario>> {
                        ++shown;
                        if (shown == 1) return ready(std::optional<Scenario>());  // closed by the user
                        return ready(std::optional<Scenario>(Scenario::parse(kConverted)));
                      }});
  ASSERT_TRUE(finished(ops().openExample()));
  ASSERT_TRUE(finished(generating.generateProblem()));
  EXPECT_EQ(state.fileName, "brandenburg.crva");
  ASSERT_TRUE(finished(generating.generateProblem()));
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(state.fileName || state.filePath);
  EXPECT_TRUE(state.unsaved);
  EXPECT_EQ(state.problemName, "Tour");
}

// Qt's own dialogs inside the window, driven as a user would.
class QtDialogs : public Files {
 protected:
  // Uses the default services: the fixture's fake dialogs and failWrites have no effect on this
  // handle, and files are written by writeFileSafely itself.
  FileOps realOps() { return FileOps(&window, state); }
  // Waits for the dialog by its object name and until it is visible, as an operation shows it only
  // once the event loop runs. Visibility also keeps a dialog that is already closed from ending
  // the wait. Without any dialog the result is null, so callers assert it.
  QFileDialog* fileDialog() {
    QFileDialog* dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (dialog = window.findChild<QFileDialog*>(QStringLiteral("fileDialog"))) && dialog->isVisible(); },
        2000);
    return dialog;
  }
  // Fills in the name field of Qt's widget dialog and accepts with Return. A native dialog has no
  // such child widget, so this works only with DontUseNativeDialog.
  static void type(QFileDialog* dialog, const std::string& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_Return);
  }
};

// Follows one file through opening, saving under a name without extension and a cancelled save,
// with both the file dialog and the replace question answered by real events.
TEST_F(QtDialogs, OpenAndSaveAsThroughQtsFileDialogs) {
  const std::string plan = write("plan.crva", QByteArray::fromStdString(Scenario::empty().toText()));
  Task<void> opening = realOps().open();
  QFileDialog* dialog = fileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  // The older types are listed in lower and in upper case, so that "tour.TSPX" is offered where
  // name filters distinguish case.
  EXPECT_EQ(dialog->nameFilters(),
            (QStringList{QStringLiteral("Carvanta (*.crva)"),
                         QStringLiteral("Carvanta (alt) (*.tppx *.tspx *.clpx *.dlpx *.nwfx *.vrpx *.TPPX *.TSPX "
                                        "*.CLPX *.DLPX *.NWFX *.VRPX)")}));
  type(dialog, plan);
  ASSERT_TRUE(finished(opening));
  EXPECT_EQ(state.filePath, plan);

  // Saved as "plan": the extension names the existing plan.crva, so the window asks first.
  modify();
  Task<void> saving = realOps().save(true);
  dialog = fileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  type(dialog, path("plan"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownText("confirmText").isEmpty(); }, 2000));
  EXPECT_EQ(shownText("confirmText").toStdString(), plan + " already exists. Replace it?");
  click("confirmYes");
  ASSERT_TRUE(finished(saving));
  EXPECT_FALSE(state.unsaved);
  // The file was written from an empty scenario, so a single node proves that the modified one has
  // replaced it.
  EXPECT_EQ(Scenario::parse(read(plan).toStdString()).nodes().size(), 1u);

  // A cancelled dialog writes nothing.
  modify();
  saving = realOps().save(true);
  dialog = fileDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  ASSERT_TRUE(finished(saving));
  EXPECT_TRUE(state.unsaved);
}

// Runs the whole import against the real converter process. The umlauts in the scenario's name and
// in the first node's name show that the Latin-1 text was decoded correctly on the way.
TEST_F(Files, ALatin1FileIsImportedByTheRealBackend) {
  setenv("CARV_STDIO", REAL_STDIO, 1);
  setenv("CARV_STDIO_ARGS", "--noMatrixCache --osmConfig=", 1);
  setenv("CARV_LOG_DIR", dir_.path().toLocal8Bit().constData(), 1);
  // A state of its own, as the fixture's has scripted backends. It is made after the environment
  // is set, so that nothing it starts can miss those settings.
  AppState real(Strings::load(resourceAssets(), "en"), prefs_, secrets_);
  FileOps importing(&window, real, {.dialogs = dialogs});
  Task<void> done = importing.openPath(LEGACY_DIR "/free.TSPX");
  // Allows a minute for a real process to start and answer. The checks from here on are EXPECTs,
  // so that a failure still reaches the shutdown and the restoring of the environment.
  EXPECT_TRUE(finished(done, 60'000));
  EXPECT_EQ(shownText("errorText"), QString());
  EXPECT_TRUE(real.unsaved);
  EXPECT_FALSE(real.filePath);
  EXPECT_TRUE(real.fileName && real.fileName->ends_with(".crva")) << real.fileName.value_or("-");
  EXPECT_EQ(real.scenario().data().get("name").asString(), "St\u00e4dtereise durch Nordrhein-Westfalen");
  EXPECT_EQ(real.scenario().nodes().front().name(), "M\u00fcnchen-Gladbach");
  EXPECT_EQ(note(), QStringLiteral("free.TSPX was imported"));
  // Waits for the state to shut down while it still exists; it is destroyed at the end of the
  // test. The environment belongs to the whole process and is cleared afterwards for the tests
  // that follow.
  EXPECT_TRUE(finished(real.quit(), 30'000));
  unsetenv("CARV_STDIO");
  unsetenv("CARV_STDIO_ARGS");
  unsetenv("CARV_LOG_DIR");
}

// Whether the program could be started is known when openNewWindow returns, so both tasks are done
// without an event loop. A failure is kept in the task and thrown by result(), not by the call
// itself.
TEST(NewWindow, TheProgramStartsDetachedOrTheFailureIsReported) {
  ProcessWindowLauncher missing(QStringLiteral("/nonexistent/CarvantaStudio"));
  Task<void> failed = missing.openNewWindow();
  ASSERT_TRUE(failed.isDone());
  EXPECT_THROW(failed.result(), std::runtime_error);
  // The program ends at once, and that still counts as success: the task reports the start, not
  // how long the new process lives.
  ProcessWindowLauncher started(QStringLiteral("/bin/true"));
  Task<void> done = started.openNewWindow();
  ASSERT_TRUE(done.isDone());
  EXPECT_NO_THROW(done.result());
}

}  // namespace
}  // namespace app
