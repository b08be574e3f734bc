#include "app/ui/file_ops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "app/base/assets.h"
#include "app/secret_store.h"
#include "app/ui/messages.h"

namespace app {
namespace {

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

// A shown window over a state with isolated preferences, dialogs answered by the test.
struct FakeDialogs : FileDialogs {
  std::optional<std::string> choice;
  std::vector<std::string> suggestions;
  bool replace = false;
  int replaceQuestions = 0;
  Task<std::optional<std::string>> saveFile(QWidget*, FileGroup, std::string suggested) override {
    suggestions.push_back(suggested);
    return ready(choice);
  }
  Task<std::optional<std::string>> openFile(QWidget*, std::vector<FileGroup>) override { return ready(choice); }
  Task<bool> confirmReplace(QWidget*, const Strings&, std::string) override {
    ++replaceQuestions;
    return ready(replace);
  }
};

struct FileFixture {
  QTemporaryDir dir;
  QSettings prefs{dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat};
  MemorySecretStore secrets;
  AppState state{Strings::load(resourceAssets(), "en"), prefs, secrets};
  QWidget window;
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  bool failWrites = false;
  FileFixture() {
    window.resize(800, 600);
    window.show();
  }
  FileOps ops() {
    return FileOps(&window, state,
                   {.dialogs = dialogs, .writer = [this](const std::string& path, const QByteArray& bytes) {
                      if (failWrites) throw std::runtime_error("disk full");
                      writeFileSafely(path, bytes);
                    }});
  }
  std::string path(const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  void openExample() {
    state.openScenario(Scenario::parse(*resourceAssets()("assets/examples/brandenburg.crva")), "brandenburg.crva");
  }
  static QByteArray read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST(FileOps, SuggestsNamesFromTheFileNameOrTheScenarioId) {
  FileFixture f;
  EXPECT_EQ(FileOps::scenarioName(f.state), "scenario.crva");
  struct Case {
    std::optional<std::string> file, problem;
    std::string solution, workbook;
  };
  const Case cases[] = {
      {"plan.crva", "A/B: 1", "plan.crvs", "plan - A-B- 1.xlsx"},
      {"plan.crva", "", "plan.crvs", "plan.xlsx"},
      {"plan.crva", std::nullopt, "plan.crvs", "plan.xlsx"},
      {"plan.CRVA", " x|y ", "plan.CRVA.crvs", "plan.CRVA - x-y.xlsx"},
      {std::nullopt, "p", "scenario.crvs", "scenario - p.xlsx"},
  };
  for (const Case& c : cases) {
    f.state.fileName = c.file;
    f.state.problemName = c.problem;
    EXPECT_EQ(FileOps::solutionName(f.state), c.solution);
    EXPECT_EQ(FileOps::workbookName(f.state), c.workbook);
  }
}

TEST(FileOps, ExampleSavedAsThenSavedAgainGivesIdenticalBytes) {
  FileFixture f;
  f.openExample();
  f.dialogs->choice = f.path("mine");
  Task<void> saved = f.ops().save(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isDone(); }, 2000));
  EXPECT_EQ(f.dialogs->suggestions, std::vector<std::string>{"brandenburg.crva"});
  const std::string written = f.path("mine.crva");
  EXPECT_EQ(f.state.filePath, written);
  EXPECT_EQ(f.state.fileName, "mine.crva");
  EXPECT_FALSE(f.state.unsaved);
  ASSERT_NE(currentNote(&f.window), nullptr);
  EXPECT_EQ(currentNote(&f.window)->text(), QStringLiteral("mine.crva was saved"));
  const QByteArray first = FileFixture::read(written);
  EXPECT_EQ(first, QByteArray::fromStdString(*resourceAssets()("assets/examples/brandenburg.crva")));

  f.state.openScenario(Scenario::parse(first.toStdString()), "mine.crva", written);
  Task<void> again = f.ops().save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return again.isDone(); }, 2000));
  EXPECT_EQ(f.dialogs->suggestions.size(), 1u);  // a known path is written without a dialog
  EXPECT_EQ(FileFixture::read(written), first);
}

TEST(FileOps, AFailedWriteShowsTheErrorAndKeepsTheOldFileAndTheState) {
  FileFixture f;
  f.openExample();
  const std::string old = f.path("old.crva");
  {
    QFile file(QString::fromStdString(old));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  f.state.fileName = "old.crva";
  f.state.filePath = old;
  f.state.unsaved = true;
  f.failWrites = true;
  Task<void> saved = f.ops().save();
  QTest::qWait(50);
  DialogHost* host = DialogHost::of(&f.window);
  ASSERT_EQ(host->depth(), 1);
  EXPECT_EQ(host->top()->findChild<QLabel*>(QStringLiteral("errorText"))->text(), QStringLiteral("disk full"));
  EXPECT_EQ(FileFixture::read(old), QByteArray("old"));
  EXPECT_TRUE(f.state.unsaved);
  EXPECT_EQ(f.state.filePath, old);
  EXPECT_EQ(currentNote(&f.window), nullptr);
  QTest::mouseClick(host->top()->findChild<QPushButton*>(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return saved.isDone(); }, 2000));
}

TEST(FileOps, AsksBeforeTheExtensionTurnsTheChosenNameIntoAnotherExistingFile) {
  FileFixture f;
  const std::string other = f.path("plan.crva");
  {
    QFile file(QString::fromStdString(other));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  f.dialogs->choice = f.path("plan");
  Task<void> refused = f.ops().save(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return refused.isDone(); }, 2000));
  EXPECT_EQ(f.dialogs->replaceQuestions, 1);
  EXPECT_EQ(FileFixture::read(other), QByteArray("keep"));
  EXPECT_FALSE(f.state.filePath);
  f.dialogs->replace = true;
  Task<void> replaced = f.ops().save(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return replaced.isDone(); }, 2000));
  EXPECT_EQ(f.state.filePath, other);
  EXPECT_NE(FileFixture::read(other), QByteArray("keep"));
}

}  // namespace
}  // namespace app
