#pragma once
// A test fixture of one carvantaStdio host (without the matrix cache) and the
// protocol calls its tests make: numbered requests, the end of a job, its answer.
// The host must stop cleanly with status 0 and leave no process behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/stdioProcess.h"

namespace e2e {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<StdioProcess>(StdioOptions{.args = {"--noMatrixCache"}});
    const base::Json ready = host->readMessage();
    ASSERT_EQ(ready["method"], "ready") << host->stderrText();
  }
  void TearDown() override {
    call("shutdown", base::Json::object());
    EXPECT_EQ(host->waitExit(), 0) << host->stderrText();
    EXPECT_TRUE(host->leftovers().empty());
  }

  // The answer of a request; the messages read before it are kept for finalStatus.
  base::Json call(const std::string& method, const base::Json& params) {
    const std::string id = "r" + std::to_string(++requests);
    host->send(base::writeProtocol(
        base::Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}));
    return host->readAnswer(id, &seen);
  }
  // The params of the job's last status notification (neither waiting nor running).
  base::Json finalStatus(const base::Json& id) {
    for (std::size_t i = 0;; ++i) {
      if (i == seen.size()) seen.push_back(host->readMessage());
      const base::Json& m = seen[i];
      if (m.value("method", "") != "jobStatus" || m["params"]["id"] != id) continue;
      const std::string status = m["params"]["status"];
      if (status != "waiting" && status != "running") return m["params"];
    }
  }
  // The answer of `result` once the job of an accepted call (its answer) has ended.
  base::Json ended(const base::Json& accepted) {
    EXPECT_TRUE(accepted.contains("result")) << accepted.dump();
    if (!accepted.contains("result")) return base::Json::object();
    const base::Json id = accepted["result"]["id"];
    finalStatus(id);
    const base::Json result = call("result", {{"id", id}});
    EXPECT_TRUE(result.contains("result")) << result.dump();
    return result.value("result", base::Json::object());
  }

  std::unique_ptr<StdioProcess> host;
  std::vector<base::Json> seen;
  int requests = 0;
};

}  // namespace e2e
