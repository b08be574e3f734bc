// The root of the screens: window titles, help topics and the files of the
// command line, with a host that records every call and a window on Qt's
// offscreen platform.
#include "app/main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <fstream>
#include <sstream>

#include "app/app_state_testing.h"
#include "app/base/async_testing.h"
#include "app/secret_store.h"
#include "app/testing/tools.h"
#include "app/ui/main_screen.h"
#include "app/ui/widgets.h"
#include "base/paths.h"

namespace app {
namespace {

using testing::spinUntil;

struct Call {
  std::string channel, method;
  Json arguments;
};

// Records every call; answers "ready" with `readyPaths` when set, fails the rest.
class RecordingHost : public HostBridge {
 public:
  std::vector<Call> calls;
  std::optional<std::vector<std::string>> readyPaths;

  // Calls are recorded even when they fail. As title and helpTopics are refused, tests with this
  // host also show that the root carries on without an answer.
  Task<Json> invoke(std::string channel, std::string method, Json arguments) override {
    calls.push_back({channel, method, arguments});
    if (method == "ready" && readyPaths) {
      JsonArray list;
      for (const std::string& p : *readyPaths) list.push(p);
      return app::ready(Json(list));
    }
    return failed<Json>(std::make_exception_ptr(HostCallError("no handler")));
  }
  std::vector<Call> of(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.method == method) out.push_back(c);
    return out;
  }
};

// Cuts each line after its first space, which leaves the message. In a line without a space find()
// gives npos, and npos + 1 is 0, so the whole line stays. The log file outlives a single test, so
// tests compare its last line or the growth in lines.
std::vector<std::string> logLines() {
  std::ifstream in(base::privateDir() / "app.log");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
  return out;
}

// Shared ground for the tests: a host, a folder for files and roots made on a fresh state. The
// roots are locals of the test bodies, so they are destroyed before the fixture's host, as the
// root's constructor demands.
class Root : public testing::StateTest {
 protected:
  Root() { qputenv("CARV_TILE_URL", ""); }  // the map draws its ground, no tiles from outside
  // Goes around main(), so the files are taken as they are, with no options filtered out, and Qt's
  // default locale is left alone.
  std::unique_ptr<CarvantaApp> root(std::vector<std::string> files = {}, AppScreens screens = AppScreens::studio()) {
    return std::make_unique<CarvantaApp>(std::move(files), make(), host, std::move(screens));
  }
  // Shows the root as a window and waits for its first frame.
  static void showWindow(CarvantaApp& app) {
    app.resize(800, 600);
    app.show();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(spinUntil([&] { return app.hasWindow(); }));
  }
  std::string scenarioFile(const std::string& name) { return files.write(name, Scenario::empty().toText()).string(); }
  RecordingHost host;
  testing::TempFolder files;
};

TEST_F(Root, TitleOfTheDocument) {
  auto s = make();
  struct Case {
    std::optional<std::string> fileName;
    bool unsaved;
    std::string language, title;
  } cases[] = {
      {std::nullopt, true, "en", "Untitled \u2022 \u2013 Carvanta Studio"},
      {std::nullopt, false, "en", "Untitled \u2013 Carvanta Studio"},
      {"a.crva", false, "en", "a.crva \u2013 Carvanta Studio"},
      {"a.crva", true, "en", "a.crva \u2022 \u2013 Carvanta Studio"},
      {std::nullopt, false, "de", "Unbenannt \u2013 Carvanta Studio"},
  };
  // One state runs through the cases, so each case has to set all three values.
  for (const Case& c : cases) {
    s->setLanguage(c.language);
    s->fileName = c.fileName;
    s->unsaved = c.unsaved;
    EXPECT_EQ(windowTitle(*s), c.title);
  }
}

TEST_F(Root, TitleAndHelpTopicsGoToTheHostOnlyWhenTheyChange) {
  auto app = root();
  // No window is shown here: the constructor alone has already sent the title and the topics.
  ASSERT_EQ(host.of("title").size(), 1u);
  EXPECT_EQ(host.of("title")[0].channel, "carvanta/window");
  EXPECT_EQ(host.of("title")[0].arguments.asString(), "Untitled \u2013 Carvanta Studio");
  ASSERT_EQ(host.of("helpTopics").size(), 1u);

  app->state().edit([](Scenario& s) { s.addNode({52.5, 13.4}, {"customer"}); });  // unsaved: new title
  app->state().edit([](Scenario& s) { s.addNode({52.6, 13.4}, {"customer"}); });  // same title
  ASSERT_EQ(host.of("title").size(), 2u);
  EXPECT_EQ(host.of("title")[1].arguments.asString(), "Untitled \u2022 \u2013 Carvanta Studio");

  app->state().setLanguage("de");
  app->state().setLanguage("de");  // refused: no change, nothing sent
  app->state().setLanguage("en");
  // The two edits added no topics, since only the language decides whether they are sent.
  const auto topics = host.of("helpTopics");
  ASSERT_EQ(topics.size(), 3u);  // en, de, en again
  EXPECT_EQ(topics[1].arguments.asObject().get("menu").asString(), "Hilfe");
  EXPECT_EQ(host.of("title").back().arguments.asString(), "Untitled \u2022 \u2013 Carvanta Studio");
  // In order: "Untitled", "Untitled •", "Unbenannt •" and "Untitled •".
  EXPECT_EQ(host.of("title").size(), 4u);  // "Unbenannt •", then back
}

TEST_F(Root, HelpTopicsMessage) {
  auto app = root();
  // of() returns a temporary list, so the object is copied out of it; a reference into it would
  // dangle.
  const JsonObject message = host.of("helpTopics").at(0).arguments.asObject();
  EXPECT_EQ(message.get("menu").asString(), "Help");
  EXPECT_EQ(message.get("item").asString(), "Help");
  // A second library reads the same book, so the message is compared with the source topic by
  // topic, and in the same order.
  HelpLibrary library(resourceAssets());
  auto book = library.load("en");
  const JsonArray topics = message.get("topics").asArray();
  ASSERT_EQ(topics.size(), book->topics().size());
  for (std::size_t i = 0; i < topics.size(); ++i) {
    const JsonObject t = topics[i].asObject();
    const HelpTopic& topic = book->topics()[i];
    EXPECT_EQ(t.get("id").asString(), topic.id);
    EXPECT_EQ(t.get("title").asString(), topic.title);
    const std::string text = t.get("text").asString();
    EXPECT_TRUE(text.starts_with(topic.title + " " + topic.keywords + " ")) << topic.id;
    EXPECT_EQ(text.find("**"), std::string::npos) << topic.id;
    EXPECT_EQ(text.find("\n- "), std::string::npos) << topic.id;
  }
  // The markup goes, the words stay.
  HelpBook marked({HelpTopic{"x", "T", "k", "- **one** item\n- two\nend - three"}});
  // The dash at the very start, both "**" and the dash after the first line break go; the one
  // inside "end - three" stays. Title and keywords come first, each followed by a space.
  EXPECT_EQ(helpTopicsMessage(app->state().strings(), marked)
                .asObject()
                .get("topics")
                .asArray()[0]
                .asObject()
                .get("text")
                .asString(),
            "T k one item\ntwo\nend - three");
}

TEST_F(Root, FilesOfTheCommandLineOpenAfterTheFirstFrame) {
  const std::string a = scenarioFile("a.crva"), b = scenarioFile("b.crva"), c = scenarioFile("c.crva");
  // The host's answer to "ready" adds a third path to the two of the command line.
  host.readyPaths = std::vector<std::string>{c};
  // Earlier tests may have written to the same log, so only the growth counts.
  const std::size_t before = logLines().size();
  // "-x" stands between the files to show that an option is dropped without ending the list. The
  // store in memory keeps the test off the desktop's credentials.
  auto app = main({a, "-x", b}, host, AppScreens::studio(),
                  {.preferencesFile = QString::fromStdString((files.path() / "prefs.ini").string()),
                   .secrets = std::make_unique<MemorySecretStore>()});
  EXPECT_EQ(app->files(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));  // Qt's own texts; ours follow the language
  EXPECT_TRUE(host.of("ready").empty());                 // not before the first frame
  showWindow(*app);
  // hasWindow() turns true before the posted step runs, so the opening needs a wait of its own.
  ASSERT_TRUE(spinUntil([&] { return app->state().fileName.has_value(); }));
  EXPECT_EQ(*app->state().fileName, "a.crva");
  EXPECT_EQ(*app->state().filePath, a);
  ASSERT_EQ(host.of("ready").size(), 1u);
  EXPECT_EQ(host.of("ready")[0].channel, "carvanta/files");
  const auto lines = logLines();
  // One line names all the paths, though only the first is opened.
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines.back(), "open files [" + a + ", " + b + ", " + c + "]");
  EXPECT_EQ(host.of("title").back().arguments.asString(), "a.crva \u2013 Carvanta Studio");

  // A later "open" of the host opens the first of its paths.
  host.deliver("carvanta/files", "open", [&] {
    JsonArray list;
    list.push(b);
    list.push(c);
    return Json(list);
  }());
  // The window exists by now, so the host's call opens the file at once, without another "ready".
  ASSERT_TRUE(spinUntil([&] { return app->state().fileName == "b.crva"; }));
  EXPECT_EQ(logLines().back(), "open files [" + b + ", " + c + "]");
}

TEST_F(Root, OnlyOptionsOpenNothingAndLogNothing) {
  const std::size_t before = logLines().size();
  auto app = main({"-x", "--y"}, host, AppScreens::studio(),
                  {.preferencesFile = QString::fromStdString((files.path() / "prefs.ini").string()),
                   .secrets = std::make_unique<MemorySecretStore>()});
  EXPECT_TRUE(app->files().empty());
  showWindow(*app);
  // The host has no paths set and fails "ready", so the list stays empty and openFiles returns
  // before it logs.
  ASSERT_TRUE(spinUntil([&] { return !host.of("ready").empty(); }));
  // The call is recorded before its answer is handled. This lets the remaining steps run, so that
  // an unwanted log line would show up in the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(logLines().size(), before);
  EXPECT_FALSE(app->state().fileName);
}

TEST_F(Root, ARelativePathOfTheCommandLineIsOpenedAndRememberedAsAWholePath) {
  const std::string a = scenarioFile("a.crva");
  // The current folder belongs to the whole process, so it has to be put back for the tests that
  // follow.
  const QString startedIn = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(files.path().string())));
  const std::string prefs = (files.path() / "prefs.ini").string();
  auto app = main({"a.crva"}, host, AppScreens::studio(),
                  {.preferencesFile = QString::fromStdString(prefs), .secrets = std::make_unique<MemorySecretStore>()});
  showWindow(*app);
  // Kept in a variable: an ASSERT at this point could leave the test with the folder still
  // changed.
  const bool opened = spinUntil([&] { return app->state().fileName.has_value(); });
  QDir::setCurrent(startedIn);  // the recent list must not depend on where the program was started
  ASSERT_TRUE(opened);
  EXPECT_EQ(*app->state().fileName, "a.crva");
  EXPECT_EQ(*app->state().filePath, a);
  EXPECT_EQ(app->state().recentFiles(), std::vector<std::string>{a});
  EXPECT_EQ(logLines().back(), "open files [a.crva]");  // the log keeps the argument as given
}

TEST_F(Root, StoredSharesThatHideAPaneGiveWayToTheDefaults) {
  // Split shares of -5, 0 and 1.5 and list shares of 7, 1 and -0.2 give way to 0.6 and 0.5, so the
  // ends 0 and 1 are refused too. The last case proves that wide but usable shares, 0.9 and 0.1,
  // are kept as stored.
  struct Case {
    const char *split, *list;
    double splitShown, listShown;
  } cases[] = {
      {"-5", "7", 0.6, 0.5},
      {"0", "1", 0.6, 0.5},
      {"1.5", "-0.2", 0.6, 0.5},
      {"0.9", "0.1", 0.9, 0.1},
  };
  for (const Case& c : cases) {
    // The file is written anew for each case, before the app that reads it is made. QSettings
    // finds the entries of [General] under their bare names.
    const std::filesystem::path prefs =
        files.write("prefs.ini", std::string("[General]\nsplitRatio=") + c.split + "\nlistRatio=" + c.list + "\n");
    auto app = main(
        {}, host, AppScreens::studio(),
        {.preferencesFile = QString::fromStdString(prefs.string()), .secrets = std::make_unique<MemorySecretStore>()});
    app->resize(1200, 800);
    app->show();
    // The panes have their real widths only once the window is laid out, so the checks wait for
    // the first frame.
    ASSERT_TRUE(spinUntil([&] { return app->hasWindow(); }));
    auto* screen = app->findChild<MainScreen*>();
    ASSERT_TRUE(screen);
    // Compared exactly: the ratio must be the stored number, not one worked back from widths in
    // pixels.
    EXPECT_EQ(screen->split()->ratio(), c.splitShown) << c.split;
    EXPECT_GT(screen->mapPane()->width(), 0) << c.split;
    EXPECT_GT(screen->dataPane()->width(), 0) << c.split;
    EXPECT_EQ(app->state().listRatio, c.listShown) << c.list;
  }
}

TEST_F(Root, BeforeTheWindowFilesAreLoggedButNotOpened) {
  const std::string a = scenarioFile("a.crva");
  // This root is never shown, so its hasWindow() stays false although the home screen exists.
  auto app = root({});
  JsonArray list;
  list.push(a);
  host.deliver("carvanta/files", "open", Json(list));
  ASSERT_TRUE(
      spinUntil([&] { return !logLines().empty() && logLines().back() == "open files [" + a + "]: no window"; }));
  // Gives a wrongly started opening the chance to finish before the check that no file is open.
  QCoreApplication::processEvents();
  EXPECT_FALSE(app->state().fileName);
}

TEST_F(Root, FailuresOfOpeningTheFirstFileAreShownInTheErrorDialog) {
  const std::string missing = (files.path() / "gone.crva").string();
  // Cut off after a comma, so the file exists and can be read but is not valid JSON.
  const std::string broken = files.write("broken.crva", "{\"format\": 1,").string();
  struct Case {
    std::string path, shown;
  } cases[] = {
      {missing, missing + " cannot be read anymore."},
      {broken, "The file could not be opened: "},
  };
  for (const Case& c : cases) {
    auto app = root({c.path});
    showWindow(*app);
    QLabel* text = nullptr;
    // The dialog opens some time after the first frame, so the label is searched for again on each
    // turn until it exists.
    ASSERT_TRUE(spinUntil([&] { return (text = app->findChild<QLabel*>(QStringLiteral("errorText"))) != nullptr; }));
    EXPECT_TRUE(text->text().toStdString().starts_with(c.shown)) << text->text().toStdString();
    // A failed opening must leave the document without a name.
    EXPECT_FALSE(app->state().fileName);
  }
}

TEST_F(Root, MenuCallsReachTheDialogsOnceTheWindowExists) {
  std::vector<std::string> shown;
  AppScreens screens = AppScreens::studio();
  screens.showAbout = [&](QWidget*, AppState&) { shown.push_back("about"); };
  screens.showHelp = [&](QWidget*, AppState&, std::optional<std::string> topic, std::optional<std::string> query) {
    shown.push_back("help " + topic.value_or("-") + " " + query.value_or("-"));
  };
  auto app = root({}, screens);
  host.deliver("carvanta/menu", "about", Json());
  EXPECT_TRUE(shown.empty());  // no window yet
  showWindow(*app);
  JsonObject args;
  args.set("topic", "solving");
  host.deliver("carvanta/menu", "help", Json(args));
  host.deliver("carvanta/menu", "help", Json());  // a missing map counts as empty
  host.deliver("carvanta/menu", "about", Json());
  host.deliver("carvanta/menu", "quit", Json());  // not a method of the menu
  // Two "about" calls were delivered but one is listed: the one before the window was dropped, not
  // kept for later. "-" marks a topic or query that came as nullopt.
  EXPECT_EQ(shown, (std::vector<std::string>{"help solving -", "help - -", "about"}));
}

TEST_F(Root, AHostWithoutHandlersChangesNothing) {
  // Declared before the root that refers to it, so that it is destroyed after it; the second pair
  // below keeps the same order.
  ChannelHost bare;
  auto app = std::make_unique<CarvantaApp>(std::vector<std::string>{}, make(), bare);
  showWindow(*app);
  bool titled = false;
  ChannelHost titling;
  titling.handle("carvanta/window", "title", [&](const Json& t) {
    titled = t.asString() == "Untitled \u2013 Carvanta Studio";
    return Json();
  });
  auto second = std::make_unique<CarvantaApp>(std::vector<std::string>{}, make(), titling);
  // The second root is never shown, so the title must have come from its constructor.
  EXPECT_TRUE(titled);
}

}  // namespace
}  // namespace app
