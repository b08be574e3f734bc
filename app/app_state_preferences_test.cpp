// The state of a new window and the preferences it keeps.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/app_state_testing.h"

namespace app {
namespace {

using Preferences = testing::StateTest;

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
  const std::vector<Case> cases{{true, 0.9, false, 0.8},  {true, 0.1, true, 0.25},  {true, 0.5, true, 0.5},
                                {false, 0.9, false, 0.85}, {false, 0.1, true, 0.15}, {false, 0.4, true, 0.4}};
  for (const Case& c : cases) {
    prefs_.clear();
    prefs_.sync();
    auto state = make();
    auto n = notifications(*state);
    if (c.split) state->setSplitRatio(c.ratio, c.save);
    else state->setListRatio(c.ratio, c.save);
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

}  // namespace
}  // namespace app
