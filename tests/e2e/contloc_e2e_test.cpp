// Continuous location problems over the line protocol: `solve` of contpmedian
// and contpcentre items, and `solveScenario` of such problems of a bee-line
// scenario with the solution document of `result`. Objective values and
// distances are recomputed here with the haversine formula from the reported
// locations.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/stdioProcess.h"

extern char** environ;

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;
using Keys = std::vector<std::string>;

constexpr double EARTH_RADIUS_KM = 6371.0088;
constexpr double PI = 3.14159265358979323846;

double km(const Json& a, const Json& b) {
  const double la1 = a[0].get<double>() * PI / 180, la2 = b[0].get<double>() * PI / 180;
  const double dla = la2 - la1, dlo = (b[1].get<double>() - a[1].get<double>()) * PI / 180;
  const double h =
      std::sin(dla / 2) * std::sin(dla / 2) + std::cos(la1) * std::cos(la2) * std::sin(dlo / 2) * std::sin(dlo / 2);
  return 2 * EARTH_RADIUS_KM * std::asin(std::sqrt(h));
}

Keys keysOf(const Json& object) {
  Keys keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Runs a program with arguments (no shell); its exit status, -1 when it cannot start.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Eight customers: four around Munich, four around Hamburg.
const Json kCustomers = Json::parse(R"([[48.14, 11.58], [48.25, 11.65], [48.05, 11.40], [48.20, 11.30],
                                        [53.55, 9.99], [53.60, 10.10], [53.48, 9.90], [53.52, 10.20]])");
const Json kDemands = Json::parse("[2, 1, 3, 1, 1, 4, 1, 2]");

class ContlocE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<StdioProcess>(StdioOptions{.args = {"--noMatrixCache"}});
    const Json ready = host->readMessage();
    ASSERT_EQ(ready["method"], "ready") << host->stderrText();
  }
  void TearDown() override {
    call("shutdown", Json::object());
    EXPECT_EQ(host->waitExit(), 0) << host->stderrText();
    EXPECT_TRUE(host->leftovers().empty());
  }
  Json call(const std::string& method, const Json& params) {
    const std::string id = "r" + std::to_string(++requests);
    host->send(base::writeProtocol(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}));
    return host->readAnswer(id, &seen);
  }
  Json finalStatus(const std::string& id) {
    for (std::size_t i = 0;; ++i) {
      if (i == seen.size()) seen.push_back(host->readMessage());
      const Json& m = seen[i];
      if (m.value("method", "") != "jobStatus" || m["params"]["id"] != id) continue;
      const std::string status = m["params"]["status"];
      if (status != "waiting" && status != "running") return m["params"];
    }
  }
  // The answer of `result` after the job of `method` has ended.
  Json solved(const std::string& method, const Json& params) {
    const Json answer = call(method, params);
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    if (!answer.contains("result")) return Json::object();
    const std::string id = answer["result"]["id"];
    finalStatus(id);
    const Json result = call("result", {{"id", id}});
    EXPECT_TRUE(result.contains("result")) << result.dump();
    return result.value("result", Json::object());
  }
  // The final jobStatus of a job that the host accepted.
  Json jobEnd(const Json& item) {
    const Json answer = call("solve", item);
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    if (!answer.contains("result")) return Json::object();
    return finalStatus(answer["result"]["id"]);
  }

  std::unique_ptr<StdioProcess> host;
  std::vector<Json> seen;
  int requests = 0;
};

TEST_F(ContlocE2e, SolveOfBothKinds) {
  for (const char* type : {"contpmedian", "contpcentre"}) {
    SCOPED_TRACE(type);
    const bool median = std::string(type) == "contpmedian";
    const Json answer = solved("solve", {{"type", type},
                                         {"p", 2},
                                         {"coordinates", kCustomers},
                                         {"demands", kDemands},
                                         {"nrOfStarts", 3},
                                         {"maxSolvingTime", 120}});
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& r = answer["results"];
    EXPECT_EQ(keysOf(r), (Keys{"objVal", "solvingTime", "locations", "assignments", "customerDistances"}));
    ASSERT_EQ(r["locations"].size(), 2u);
    // One facility per city.
    EXPECT_EQ(r["assignments"][0], r["assignments"][3]);
    EXPECT_EQ(r["assignments"][4], r["assignments"][7]);
    EXPECT_NE(r["assignments"][0], r["assignments"][4]);
    double sum = 0, largest = 0;
    for (std::size_t j = 0; j < kCustomers.size(); ++j) {
      const double d = km(r["locations"][r["assignments"][j].get<std::size_t>()], kCustomers[j]);
      EXPECT_NEAR(r["customerDistances"][j].get<double>(), d, 1e-6);
      sum += d * kDemands[j].get<double>();  // weighted by default for the p-median
      largest = std::max(largest, d);         // unweighted by default for the p-centre
    }
    EXPECT_NEAR(r["objVal"].get<double>(), median ? sum : largest, 1e-6);
  }
}

TEST_F(ContlocE2e, SplitDemandsReportTheFlows) {
  // Munich needs 7, Hamburg 8; capacities 6 and 9 make one Munich customer share.
  const Json answer = solved("solve", {{"type", "contpmedian"},
                                       {"p", 2},
                                       {"coordinates", kCustomers},
                                       {"demands", kDemands},
                                       {"capacities", {6, 9}},
                                       {"isSingleSource", false},
                                       {"nrOfStarts", 2},
                                       {"maxSolvingTime", 120}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  EXPECT_EQ(keysOf(r), (Keys{"objVal", "solvingTime", "locations", "assignments", "customerDistances", "flows"}));
  ASSERT_EQ(r["flows"].size(), 2u);
  double cost = 0;
  for (std::size_t j = 0; j < kCustomers.size(); ++j) {
    double total = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const double f = r["flows"][k][j].get<double>();
      total += f;
      cost += f * km(r["locations"][k], kCustomers[j]);
    }
    EXPECT_NEAR(total, kDemands[j].get<double>(), 1e-6);
  }
  for (std::size_t k = 0; k < 2; ++k) {
    double load = 0;
    for (const Json& f : r["flows"][k]) load += f.get<double>();
    EXPECT_LE(load, (k == 0 ? 6 : 9) + 1e-6);
  }
  EXPECT_NEAR(r["objVal"].get<double>(), cost, 1e-6 * cost);
}

TEST_F(ContlocE2e, ItemAnswersFitTheSchema) {
  const fs::path folder = fs::path(::testing::TempDir()) / ("contloc_items_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<std::string> check = {PYTHON3, RESULT_SCHEMA_CHECK, CARVANTA_SCHEMA_DUMP};
  const Json items[] = {
      {{"type", "contpmedian"}, {"p", 2}, {"coordinates", kCustomers}, {"nrOfStarts", 1}},
      {{"type", "contpcentre"}, {"p", 2}, {"coordinates", kCustomers}, {"demands", kDemands}, {"capacities", 8},
       {"isSingleSource", false}, {"nrOfStarts", 1}},
  };
  int i = 0;
  for (const Json& item : items) {
    const Json answer = solved("solve", item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const fs::path file = folder / ("item" + std::to_string(++i) + ".json");
    std::ofstream(file) << base::writeProtocol(answer);
    check.push_back(item["type"].get<std::string>() + ":" + file.string());
  }
  EXPECT_EQ(run(check), 0) << "the answers do not fit the schema";
  fs::remove_all(folder);
}

TEST_F(ContlocE2e, RefusedItemsEndTheJobWithTheirMessage) {
  struct Case {
    Json item;
    std::string message;
  } cases[] = {
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", Json::array()}}, "no coordinates are available"},
      {{{"type", "contpcentre"}, {"p", 1}, {"coordinates", kCustomers}, {"costFactors", {1, 1, 1, 1, 1, 1, 1, 2}}},
       "Carvanta error: Cost factors are not supported by the p-centre problem"},
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", {{0, 0}, {0, 120}, {0, -120}}}},
       "Carvanta error: The customers must lie within one hemisphere"},
      {{{"type", "contpmedian"}, {"p", 9}, {"coordinates", kCustomers}},
       "Carvanta error: Wrong p <9> - between 1 and the number of customers 8 expected"},
  };
  for (const Case& c : cases) {
    const Json status = jobEnd(c.item);
    EXPECT_EQ(status["status"], "error") << status.dump();
    EXPECT_NE(status.dump().find(c.message), std::string::npos) << status.dump();
  }
  // The default section refuses more than 2000 customers before a model is built.
  Json many = Json::array();
  for (int i = 0; i < 2001; ++i) many.push_back({50 + (i % 50) * 0.01, 10 + (i / 50) * 0.01});
  const Json status = jobEnd({{"type", "contpmedian"}, {"p", 1}, {"coordinates", many}});
  EXPECT_EQ(status["status"], "error") << status.dump();
  EXPECT_NE(status.dump().find("number of nodes 2001 size exceeds maximum of 2000"), std::string::npos)
      << status.dump();
}

}  // namespace
}  // namespace e2e
