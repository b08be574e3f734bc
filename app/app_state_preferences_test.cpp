// The state of a new window and the preferences it keeps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_state.h"
#include "app/app_state_testing.h"
#include "app/base/async_testing.h"

namespace app {
namespace {

using Preferences = testing::StateTest;
using testing::await;

std::unique_ptr<AppState> created(const QString& file) {
  return AppState::create({.preferencesFile = file, .secrets = std::make_unique<MemorySecretStore>()});
}

TEST_F(Preferences, CreateTakesTheStoredLanguageAndRatios) {
  {
    auto state = created(prefsPath());
    EXPECT_EQ(state->strings().language(), systemLanguage());
    EXPECT_EQ(state->splitRatio, 0.6);
    EXPECT_EQ(state->listRatio, 0.5);
    EXPECT_FALSE(state->hasBackend());  // no backend before the first need
  }
  prefs_.setValue(QStringLiteral("language"), QStringLiteral("fr"));
  prefs_.setValue(QStringLiteral("splitRatio"), 0.9);  // outside the bounds: taken as stored
  prefs_.setValue(QStringLiteral("listRatio"), 0.1);
  prefs_.sync();
  auto state = created(prefsPath());
  EXPECT_EQ(state->strings().language(), "fr");
  EXPECT_EQ(state->strings().call("ui.cancel"), "Annuler");
  EXPECT_EQ(state->splitRatio, 0.9);
  EXPECT_EQ(state->listRatio, 0.1);
  state.reset();

  // A language the app has no texts for, or a ratio that is no number, counts as none.
  prefs_.setValue(QStringLiteral("language"), QStringLiteral("../../etc/passwd"));
  prefs_.setValue(QStringLiteral("splitRatio"), QStringLiteral("wide"));
  prefs_.sync();
  state = created(prefsPath());
  EXPECT_EQ(state->strings().language(), systemLanguage());
  EXPECT_EQ(state->splitRatio, 0.6);
}

TEST_F(Preferences, RatiosAreClampedAndStoredOnlyWhenSaved) {
  struct Case {
    bool split;
    double ratio;
    bool save;
    double shown;
  };
  const std::vector<Case> cases{{true, 0.9, false, 0.8},   {true, 0.1, true, 0.25},  {true, 0.5, true, 0.5},
                                {false, 0.9, false, 0.85}, {false, 0.1, true, 0.15}, {false, 0.4, true, 0.4}};
  for (const Case& c : cases) {
    prefs_.clear();
    prefs_.sync();
    auto state = make();
    auto n = notifications(*state);
    if (c.split)
      state->setSplitRatio(c.ratio, c.save);
    else
      state->setListRatio(c.ratio, c.save);
    EXPECT_EQ(*n, 1);
    EXPECT_DOUBLE_EQ(c.split ? state->splitRatio : state->listRatio, c.shown) << c.ratio;
    // What a later window starts with.
    EXPECT_DOUBLE_EQ(c.split ? make()->splitRatio : make()->listRatio, c.save ? c.shown : (c.split ? 0.6 : 0.5));
  }
  auto state = make();
  auto n = notifications(*state);
  state->setSplitRatio(std::nan(""), true);  // refused
  EXPECT_EQ(*n, 0);
  EXPECT_EQ(state->splitRatio, 0.6);
}

TEST_F(Preferences, SetLanguage) {
  auto state = make();  // English
  auto n = notifications(*state);
  state->setLanguage("en");
  EXPECT_EQ(*n, 0);
  EXPECT_FALSE(prefsText().contains(QStringLiteral("language")));  // the current language is not written
  state->setLanguage("de");
  EXPECT_EQ(*n, 1);
  EXPECT_EQ(state->strings().language(), "de");
  EXPECT_EQ(prefs_.value(QStringLiteral("language")).toString(), QStringLiteral("de"));
  state->setLanguage("xx");  // no texts: refused
  EXPECT_EQ(*n, 1);
  EXPECT_EQ(state->strings().language(), "de");
}

// Sets the backend program's environment for one test and restores it after it.
class StdioEnvironment {
 public:
  StdioEnvironment() {
    for (const char* name : {"CARV_STDIO", "CARV_STDIO_ARGS", "CARV_STDIO_DIR"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
  }
  ~StdioEnvironment() {
    for (const char* name : {"CARV_STDIO", "CARV_STDIO_ARGS", "CARV_STDIO_DIR"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  void program(const char* path, const char* args) {
    setenv("CARV_STDIO", path, 1);
    setenv("CARV_STDIO_ARGS", args, 1);
    unsetenv("CARV_STDIO_DIR");
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(Preferences, BackendSettingsThatFollowTheDefaultsKeepFollowingThem) {
  StdioEnvironment env;
  env.program("/opt/one/carvantaStdio", "--quiet");
  auto state = make();
  EXPECT_EQ(state->backendSettings(), defaultBackendSettings());
  auto running = state->getBackend();  // a running client, dropped by the change below
  last->started.complete();
  await(running);
  state->routeFailures["leg"] = 4;
  auto n = notifications(*state);
  await(state->setBackendSettings(state->backendSettings().copyWith({.url = "https://plan.example/v1/"})));
  EXPECT_EQ(*n, 1);
  EXPECT_FALSE(state->hasBackend());
  EXPECT_EQ(last->closes, 1);
  EXPECT_TRUE(state->routeFailures.empty());  // given-up roads are asked again
  EXPECT_EQ(prefs_.value(QStringLiteral("backend.executable")).toString(), QString());
  EXPECT_EQ(prefs_.value(QStringLiteral("backend.arguments")).toString(), QStringLiteral("[]"));
  EXPECT_EQ(prefs_.value(QStringLiteral("backend.workingDirectory")).toString(), QString());
  EXPECT_EQ(prefs_.value(QStringLiteral("backend.url")).toString(), QStringLiteral("https://plan.example/v1/"));
  EXPECT_FALSE(prefs_.value(QStringLiteral("backend.remote")).toBool());

  // Another installed program: a later window follows it.
  env.program("/opt/two/carvantaStdio", "");
  const BackendSettings followed = make()->backendSettings();
  EXPECT_EQ(followed.executable, "/opt/two/carvantaStdio");
  EXPECT_TRUE(followed.arguments.empty());
  EXPECT_EQ(followed.url, "https://plan.example/v1/");

  // A program of the user's own is kept with its arguments and folder.
  await(state->setBackendSettings(followed.copyWith({.executable = "/home/u/stdio",
                                                     .arguments = std::vector<std::string>{"-v", "a b"},
                                                     .workingDirectory = "/home/u"})));
  const BackendSettings own = make()->backendSettings();
  EXPECT_EQ(own.executable, "/home/u/stdio");
  EXPECT_EQ(own.arguments, (std::vector<std::string>{"-v", "a b"}));
  EXPECT_EQ(own.workingDirectory, "/home/u");

  // Without a stored program, stored arguments and folder are not read.
  prefs_.setValue(QStringLiteral("backend.executable"), QString());
  prefs_.setValue(QStringLiteral("backend.arguments"), QStringLiteral(R"(["--ignored"])"));
  const BackendSettings none = make()->backendSettings();
  EXPECT_EQ(none.executable, "/opt/two/carvantaStdio");
  EXPECT_TRUE(none.arguments.empty());
  EXPECT_EQ(none.workingDirectory, "");
}

}  // namespace
}  // namespace app
