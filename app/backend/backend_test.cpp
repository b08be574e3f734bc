#include "app/backend/backend.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/base/json_text.h"

namespace app {
namespace {

JsonObject parsed(const char* text) { return readJson(text).asObject(); }

// Sets environment variables for one test and restores them after it.
class Env {
 public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Env() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Backend, DefaultSettingsFromTheEnvironment) {
  Env env;
  env.set("CARV_STDIO", "/opt/x/carvantaStdio");
  env.set("CARV_STDIO_ARGS", "  --a   --b  ");
  env.set("CARV_STDIO_DIR", nullptr);
  BackendSettings s = defaultBackendSettings();
  EXPECT_FALSE(s.remote);
  EXPECT_EQ(s.executable, "/opt/x/carvantaStdio");
  EXPECT_EQ(s.arguments, (std::vector<std::string>{"--a", "--b"}));
  EXPECT_EQ(s.workingDirectory, "");
  EXPECT_EQ(s.url, "http://127.0.0.1:8000/v1/");
  EXPECT_EQ(s.apiKey, "");

  // "" counts as unset; the test program has no bundled backend beside it.
  env.set("CARV_STDIO", "");
  s = defaultBackendSettings();
  EXPECT_EQ(s.executable, "");
  EXPECT_TRUE(s.arguments.empty());
  EXPECT_FALSE(bundledStdio());

  const BackendSettings changed = s.copyWith({.remote = true, .apiKey = "k"});
  EXPECT_TRUE(changed.remote);
  EXPECT_EQ(changed.apiKey, "k");
  EXPECT_EQ(changed.url, s.url);
}

TEST(Backend, AnswersAndHits) {
  ProblemAnswer a = ProblemAnswer::fromJson(parsed(R"({"id": "7", "solution": [1]})"));
  EXPECT_EQ(a.id, "7");
  EXPECT_EQ(a.status, "error");
  EXPECT_EQ(a.message, "");
  EXPECT_FALSE(a.solution);
  a = ProblemAnswer::fromJson(parsed(R"({"status": "solution", "solution": {"status": "solution"}})"));
  EXPECT_TRUE(a.solution && a.isFinal());
  EXPECT_FALSE(ProblemAnswer::fromJson(parsed(R"({"status": "running"})")).isFinal());

  EXPECT_FALSE(GeoHit::fromReverse(parsed(R"({"results": []})")));
  EXPECT_TRUE(GeoHit::fromAnswer(parsed(R"({"hits": [[]]})")).empty());
  EXPECT_TRUE(GeoHit::fromAnswer(parsed(R"({"hits": [null]})")).empty());
  EXPECT_TRUE(GeoHit::fromAnswer(parsed(R"({})")).empty());

  const auto hits = GeoHit::fromAnswer(parsed(R"({"hits": [[
      {"coordinates": [48, 11.5], "name": " Marienplatz ", "street": "Marienplatz", "postcode": "80331",
       "city": "München", "country": "Deutschland", "countrycode": "de"},
      {"coordinates": [1.5, 2], "city": " Paris "}]]})"));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].position, (GeoPoint{48, 11.5}));
  EXPECT_EQ(hits[0].label(), "Marienplatz, 80331 München, Deutschland");  // name equal to street once
  EXPECT_EQ(hits[0].address(), "Marienplatz, 80331 München");
  EXPECT_EQ(writeJsonLine(hits[0].addressDetails()),
            R"({"street":"Marienplatz","postcode":"80331","city":"München","country":"DE"})");
  EXPECT_EQ(hits[1].label(), "Paris");
  EXPECT_EQ(hits[1].address(), "Paris");
  EXPECT_EQ(writeJsonLine(hits[1].addressDetails()), R"({"city":"Paris"})");

  EXPECT_EQ(writeJsonLine(GeoHit::request("Rathaus", std::nullopt)), R"({"adresses":["Rathaus"],"limit":5})");
  EXPECT_EQ(writeJsonLine(GeoHit::request("Rathaus", GeoPoint{50.5, 8})),
            R"({"adresses":["Rathaus"],"limit":5,"near":[50.5,8.0]})");
}

TEST(Backend, Factory) {
  BackendSettings s;
  s.remote = true;
  s.url = "http://user:secret@127.0.0.1:9/api";
  EXPECT_NE(createBackend(s), nullptr);
  s.url = "not a url";
  EXPECT_THROW(createBackend(s), BackendException);
}

TEST(Backend, TheBundledProgramAlwaysFits) {
  BackendSettings local;
  local.executable = "/nowhere/carvantaStdio";
  for (const bool remote : {false, true}) {
    local.remote = remote;
    const auto mismatch = bundledSolverMismatch(local);
    ASSERT_TRUE(mismatch.isDone());
    EXPECT_EQ(mismatch.result(), std::nullopt);
  }
}

}  // namespace
}  // namespace app
