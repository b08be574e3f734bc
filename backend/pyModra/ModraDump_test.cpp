// Dump and load of a session: the state of a connected session taken over by
// another one; the loaded results in place of a session's own; damaged,
// foreign and linked dump files change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "base/paths.h"
#include "pyModra/pyModra.h"
#include "pyModra/testSupport.h"
#include "pyModra/testing/modraServerFake.h"

namespace pyModra {
namespace {

namespace fs = std::filesystem;
using base::Json;
using testing::ModraServerFake;
using testing::refusal;
using Strings = std::vector<std::string>;

const char* const kLoadFailure =
    "ERROR: No ModraServer object exists. Please send your problem to a ModraServer before other actions.";

// Every test gets its own model folder, runtime folder and fake server, so dumps and recorded
// server calls of one test do not show up in another.
class Dump : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::TempDir runtime;
  std::string model = (dir / "pMedian.modra").string();
  ModraServerFake server;

  void SetUp() override {
    setenv("MODRAHOME", PYMODRA_TEST_MODRAHOME, 1);
    // A fresh runtime folder keeps the default dump apart from those of other tests and of real
    // sessions; one check below needs that no default dump exists.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    testing::writeFile(model, "set I;\nparam a{I};\nvar x{I} >= 0;\nminimize cost: sum{i in I} a[i] * x[i];\nend;\n");
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // Connects but does not send, so a test decides how far the job gets. Parameter a has no entry
  // for key 2 and a default of 0, which makes the dump carry both a sparse map and a default. The
  // refresh time and number of tries are set by hand so that they can be recognised after a load.
  std::unique_ptr<Modra> connected() {
    auto m = std::make_unique<Modra>(model);
    auto I = std::make_shared<ModraSet>("I");
    I->setValues(1, 3);
    auto a = std::make_shared<ModraParameter>("a", I);
    a->setValues(ModraMap{{1, 5}, {3, 7}}, 0);
    auto b = std::make_shared<ModraParameter>("b");
    b->setValues(2.5);
    m->setSets(I);
    m->setParameters(a, b);
    m->setRefreshTime(0.01);
    m->setMaxServerTries(4);
    m->connect(server.url());
    return m;
  }
};

// Follows one job through three sessions: the first sends it, the second takes it over and
// retrieves the result, the third gets that result from a second dump.
TEST_F(Dump, AnotherSessionTakesOverTheRemoteJob) {
  auto first = connected();
  first->send();
  first->dump();
  const fs::path file = base::privateDir() / "pMedian.modra.dump";
  EXPECT_EQ(first->defaultDumpName(), file.string());
  ASSERT_TRUE(fs::is_regular_file(file));
  // The mask leaves the nine permission bits, of which only read and write for the owner may be
  // set.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  first.reset();  // the job stays on the server for the dump's taker
  // Destroying the first session must add no call to this list; a removal of the problem here
  // would leave the second session nothing to retrieve.
  EXPECT_EQ(server.methods(), (Strings{"getJobId", "knock", "send"}));

  Modra second(model);
  second.load();
  // Loading consumes the file, so a third session could not take over the same job from it.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(second.remoteMode());
  EXPECT_TRUE(second.isServerRunning());
  EXPECT_EQ(second.jobId(), "job-1");
  EXPECT_EQ(second.modraUrl(), server.url());
  EXPECT_EQ(second.remoteStatus(), PROBLEM_RUNNING);
  EXPECT_EQ(second.serverMode(), STANDALONE_SERVER);
  EXPECT_EQ(second.maxServerTries(), 4);
  EXPECT_DOUBLE_EQ(second.refreshTime(), 0.01);
  const auto& a = std::get<ModraParameterPtr>(second.modelAttr("a"));
  // The map comes back with its two entries; key 2 is not filled in from the default, which is
  // stored separately.
  EXPECT_EQ(a->mapValues(), (ModraMap{{1, 5}, {3, 7}}));
  EXPECT_EQ(a->defaultValue(), Json(0));
  EXPECT_EQ(std::get<ModraSetPtr>(second.modelAttr("I"))->values(), Json::array({1, 2, 3}));
  EXPECT_EQ(std::get<ModraParameterPtr>(second.modelAttr("b"))->value(), Json(2.5));
  // Options of a connected job stay as they were.
  EXPECT_EQ(second.setOption("-solver cbc"), -1);

  EXPECT_NE(second.instStr().find("<jobId>job-1</jobId>"), std::string::npos);

  // The taken-over job goes on: its solution is retrieved.
  second.retrieve();
  EXPECT_DOUBLE_EQ(second.solution()->value(), 42);
  // The fake server records the calls of both sessions in one list. The second session adds no
  // getJobId and no send, as it goes on with the loaded job.
  EXPECT_EQ(server.methods(),
            (Strings{"getJobId", "knock", "send", "knock", "getModraMessages", "getSolutions", "removeProblem"}));

  // The results come back too, and a second load of the same name fails.
  const std::string named = (dir / "after.dump").string();
  second.dump(named);
  Modra third(model);
  third.load(named);
  EXPECT_DOUBLE_EQ(third.solution()->value(), 42);
  EXPECT_EQ(third.remoteStatus(), MODRASERVER_CLEANED);
  EXPECT_EQ(third.modraMessages().size(), 0u);
  // The load just before removed the file, so the same name now fails like a missing one.
  EXPECT_EQ(refusal([&] { third.load(named); }), kLoadFailure);
}

// The altered copies start from a good dump and differ from it in one point each, so that each
// refusal can be traced to that point.
TEST_F(Dump, ABadDumpFileChangesNothing) {
  auto first = connected();
  const std::string good = (dir / "good.dump").string();
  first->dump(good);
  const std::string text = testing::readFile(good);
  const Json doc = Json::parse(text);
  Json wrongVersion = doc;
  wrongVersion["version"] = 2;
  Json shortList = doc;
  // Dropping the last value leaves the first 32 in their places.
  shortList["values"].erase(shortList["values"].begin() + 32);
  Json wrongKind = doc;
  // Index 11 is the remote status. It is read after the sets and parameters, so this case also
  // shows that what was read earlier does not stay in the session.
  wrongKind["values"][11] = "twelve";
  Json badSet = doc;
  // Index 2 is the list of sets and its first entry is I, a range that now has no bounds.
  badSet["values"][2][0]["values"] = Json::array();
  const struct {
    const char* name;
    std::string content;
  } cases[] = {{"truncated", text.substr(0, text.size() / 2)}, {"empty", ""},
               {"wrong version", wrongVersion.dump()},         {"32 values", shortList.dump()},
               {"status as text", wrongKind.dump()},           {"empty set", badSet.dump()}};
  for (const auto& c : cases) {
    const std::string path = (dir / "bad.dump").string();
    testing::writeFile(path, c.content);
    Modra fresh(model);
    EXPECT_EQ(refusal([&] { fresh.load(path); }), kLoadFailure) << c.name;
    // A refused file stays on disk, because load removes it only after all the checks.
    EXPECT_TRUE(fs::exists(path)) << c.name;
    EXPECT_FALSE(fresh.remoteMode()) << c.name;
    EXPECT_EQ(fresh.jobId(), "") << c.name;
    EXPECT_FALSE(fresh.hasModelAttr("I")) << c.name;
  }
  Modra fresh(model);
  EXPECT_EQ(refusal([&] { fresh.load((dir / "missing.dump").string()); }), kLoadFailure);
  EXPECT_EQ(refusal([&] { fresh.load(); }), kLoadFailure);  // no default dump
  const std::string link = (dir / "link.dump").string();
  fs::create_symlink(good, link);
  // The link leads to a dump that would load by its own name, so the refusal is due to the link
  // alone. The good file has to survive it.
  EXPECT_EQ(refusal([&] { fresh.load(link); }), kLoadFailure);
  EXPECT_EQ(refusal([&] { fresh.load(dir.path().string()); }), kLoadFailure);
  EXPECT_TRUE(fs::exists(good));
  EXPECT_FALSE(fresh.remoteMode());
  EXPECT_EQ(fresh.modraUrl(), "");

  // dump does not create missing folders. The end of the text depends on the system, so only its
  // beginning is compared.
  EXPECT_EQ(refusal([&] {
              first->dump((dir / "no" / "such" / "x.dump").string());
            }).rfind("ERROR: Internal error, cannot write dump: ", 0),
            0u);
}

TEST_F(Dump, ALoadedSessionExportsAndLooksUpTheLoadedResults) {
  // x[i] >= a[i] at the least cost: every run's solution shows its own data.
  const std::string bounds = (dir / "bounds.modra").string();
  testing::writeFile(bounds, "set I;\nparam a{I};\nvar x{i in I} >= a[i];\nminimize cost: sum{i in I} x[i];\nend;\n");
  auto solved = [&](const Json& values) {
    auto m = std::make_unique<Modra>(bounds);
    auto I = std::make_shared<ModraSet>("I");
    I->setValues(1, static_cast<int>(values.size()));
    auto a = std::make_shared<ModraParameter>("a", I);
    a->setValues(values);
    m->setSets(I);
    m->setParameters(a);
    m->solve();
    return m;
  };
  auto first = solved(Json::array({1, 2}));
  const fs::path firstCsv = dir / "first.csv";
  const fs::path firstCopy = dir / "first.msol";
  first->saveSolutionCsv(firstCsv.string());
  first->saveSolution(firstCopy.string());
  const std::string dumped = (dir / "first.dump").string();
  first->dump(dumped);

  // A session with results of its own takes over the dumped ones.
  auto second = solved(Json::array({5, 6, 7}));
  second->load(dumped);
  // 3 is the loaded objective; 18 would be the session's own earlier one.
  EXPECT_DOUBLE_EQ(second->solution()->value(), 3);
  const fs::path secondCsv = dir / "second.csv";
  const fs::path secondCopy = dir / "second.msol";
  second->saveSolutionCsv(secondCsv.string());
  second->saveSolution(secondCopy.string());
  // Both exports must match the first session's byte for byte, so nothing of the second session's
  // own run may get into them.
  EXPECT_EQ(testing::readFile(secondCsv), testing::readFile(firstCsv));
  EXPECT_EQ(testing::readFile(secondCopy), testing::readFile(firstCopy));
  const auto x = second->family("x");
  // The earlier run had three elements of x; two remain after the load, so the look-up by name
  // follows the dump as well.
  ASSERT_EQ(x->size(), 2u);
  EXPECT_DOUBLE_EQ(x->at(Json(2))->activity(), 2);

  // A dump without results leaves no report of the earlier run behind.
  Modra unsolved(bounds);
  // The name is free again, since the load above removed the file. This dump stores null for the
  // solutions, and loading it has to clear the report of the session that takes it.
  unsolved.dump(dumped);
  second->load(dumped);
  EXPECT_EQ(refusal([&] { second->solutionReport((dir / "report.sol").string()); }), "ERROR: No Solution found so far");
  EXPECT_FALSE(fs::exists(dir / "report.sol"));
}

// With SERVER_UNKNOWN, load makes no proxy, and the remote mode stays off, so knock is refused
// because of the mode.
TEST_F(Dump, ASessionNeverConnectedLoadsWithoutProxies) {
  Modra local(model);
  local.dump();
  Modra other(model);
  other.load();
  EXPECT_FALSE(other.remoteMode());
  EXPECT_EQ(other.serverMode(), SERVER_UNKNOWN);
  EXPECT_EQ(refusal([&] { other.knock(); }), "ERROR: Modra::knock can only be used in remote mode");
}

}  // namespace
}  // namespace pyModra
