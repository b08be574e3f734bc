// A model solved through a remote server: the fake server unpacks the instance
// that the client sends and runs the built program in the job's folder; the
// answer is that of a local solve.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/paths.h"
#include "pyModra/pyModra.h"
#include "pyModra/testing/modraServerFake.h"

namespace modraE2e {
namespace {

using base::Json;
using namespace pyModra;
namespace fs = std::filesystem;

std::string model(const std::string& name) { return std::string(MODRA_E2E_MODELS) + "/" + name; }

// Two sources, three destinations (the model of the client's local tests).
void give(Modra& session) {
  auto I = std::make_shared<ModraSet>("I");
  auto J = std::make_shared<ModraSet>("J");
  I->setValues(Json::array({1, 2}));
  J->setValues(1, 3);
  auto a = std::make_shared<ModraParameter>("a", I);
  auto b = std::make_shared<ModraParameter>("b", J);
  auto c = std::make_shared<ModraParameter>("c", I, J);
  a->setValues(Json::array({30, 50}));
  b->setValues(Json::array({20, 40, 15}));
  c->setValues(Json::array({{3, 1, 4}, {2, 5, 3}}));
  session.setSets(I, J);
  session.setParameters(a, b, c);
}

TEST(ModraRemote, ATransportationModelSolvedRemotelyGivesTheLocalAnswer) {
  setenv("MODRAHOME", MODRA_E2E_MODRAHOME, 1);
  Modra local(model("transport.modra"));
  give(local);
  local.solve();
  ASSERT_EQ(local.solverStatus(), SOLVER_OK) << local.solverMessage();

  pyModra::testing::ModraServerFake server;
  server.solveWith(std::string(MODRA_E2E_MODRAHOME) + "/bin/modra");
  Modra remote(model("transport.modra"));
  give(remote);
  remote.setRefreshTime(0.01);
  remote.connect(server.url());
  remote.solve();

  ASSERT_EQ(remote.solverStatus(), SOLVER_OK) << remote.solverMessage();
  EXPECT_EQ(remote.modraStatus(), MODRA_OK);
  for (const auto& m : remote.modraMessages()) ADD_FAILURE() << m->description();
  EXPECT_DOUBLE_EQ(remote.solution()->value(), local.solution()->value());
  EXPECT_DOUBLE_EQ(remote.solution()->value(), 165);
  const auto x = remote.family("x");
  const auto xLocal = local.family("x");
  EXPECT_EQ(x->size(), 6u);
  for (int i : {1, 2}) {
    for (int j : {1, 2, 3})
      EXPECT_DOUBLE_EQ(x->at({i, j})->activity(), xLocal->at({i, j})->activity()) << i << "," << j;
  }
  // The job's folder holds what the instance carried and the program's results.
  const fs::path job = server.jobsFolder() / "job-1";
  for (const char* file :
       {"transport.optmodra", "transport.premodra", "transport.extdata", "transport.mdat", "job.msol", "job.mmsg"}) {
    EXPECT_TRUE(fs::is_regular_file(job / file)) << file;
  }
  EXPECT_EQ(remote.remoteStatus(), MODRASERVER_CLEANED);
}

}  // namespace
}  // namespace modraE2e
