// Conversions on several threads at once: the converter keeps no state, so each
// thread gets the scenario file of its fixture, the same as one alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "carvantaCore/convert/convertTestSupport.h"
#include "carvantaCore/convert/convertX.h"

namespace carvantaCore::convertX {
namespace {

using base::Json;
namespace fs = std::filesystem;

TEST(ConvertThreads, SimultaneousConversionsGiveTheirOwnScenarios) {
  struct Job {
    std::string name, text;
    Json expected;
  };
  std::vector<Job> jobs;
  for (const char* name : {"transport.TPPX", "wlp.DLPX", "drogma.CLPX", "flow.NWFX", "round.TSPX", "routes.VRPX"}) {
    const fs::path file = testing::fixtures() / name;
    jobs.push_back(
        {name, base::readFile(file), base::parseJson(base::readFile(testing::fixtures() / targetName(name)))});
  }
  std::vector<std::vector<std::string>> mismatches(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        const Job& job = jobs[(t + static_cast<std::size_t>(round)) % jobs.size()];
        if (convertText(job.text, job.name) != job.expected) mismatches[t].push_back(job.name);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& m : mismatches) EXPECT_TRUE(m.empty()) << m.front();
}

}  // namespace
}  // namespace carvantaCore::convertX
