#pragma once
// The fixture of the end-to-end tests that talk to one host over the line
// protocol: a host started without the matrix cache and ready, requests with
// their answers, the end of a job, and at the end a shutdown that leaves no
// process behind. Beside it the checks that several of these tests share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "tests/e2e/stdioProcess.h"

namespace e2e {

class HostTest : public ::testing::Test {
 protected:
  // How the host is started; without the matrix cache unless a test says otherwise.
  virtual StdioOptions hostOptions() const;
  void SetUp() override;
  void TearDown() override;

  // The answer of a request (the notifications read meanwhile are kept in `seen`).
  base::Json call(const std::string& method, const base::Json& params);
  // The params of the job's last status notification (neither waiting nor running).
  base::Json finalStatus(const base::Json& id);
  // The answer of `result` once the job of an accepted call (its answer) has ended.
  base::Json ended(const base::Json& accepted);
  // The answer of `result` for the job that `method` queued, after the job has ended.
  base::Json solved(const std::string& method, const base::Json& params);
  // The same for `solve` of a problem and for `solveScenario` of a scenario's problem.
  base::Json solve(const base::Json& problem);
  base::Json solve(const base::Json& scenario, const std::string& problem);
  // The error of a solveScenario call that the host refuses.
  base::Json refusal(const base::Json& scenario, const std::string& problem);
  // The bee-line distance in km between two nodes of the scenario, as `matrix` answers it.
  double matrixKm(const base::Json& scenario, const std::string& a, const std::string& b);

  std::unique_ptr<StdioProcess> host;
  std::vector<base::Json> seen;
  int requests = 0;
};

using base::keysOf;

// The great-circle distance in metres between two [lat, lon] points (haversine,
// mean earth radius), computed apart from the backend's own.
double greatCircle(const base::Json& a, const base::Json& b);

// Whether the answers of `result` fit the exported JSON Schema, checked by
// python3-jsonschema. Each answer comes with the request kind of a `solve` job,
// or with "" for a `solveScenario` job (whose document names its kind).
::testing::AssertionResult fitResultSchema(const std::vector<std::pair<std::string, base::Json>>& answers);

}  // namespace e2e
