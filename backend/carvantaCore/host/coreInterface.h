#pragma once
// What the line server asks of the core facade. CarvantaCore implements it; the
// server's tests put a fake in its place.
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "carvantaCore/common/logger.h"

namespace carvantaCore {

// The answer of `fetch`: the job's answer and the job's httpStatus.
struct FetchResult {
  base::Json answer;
  int httpStatus = 200;
  // What the answer was built from (the solver of a scenario job, holding its
  // scenario): freed once the answer is written, so that the client need not wait for it.
  std::shared_ptr<const void> afterAnswer;
};

class CoreInterface {
 public:
  virtual ~CoreInterface() = default;

  // Queue a problem item (a mapping with `type`) or a problem of a scenario; the
  // client view {id, status, message} of the new job as it is when the call
  // returns, also when the job has ended and been fetched meanwhile.
  virtual base::Json submit(const base::Json& problem) = 0;
  virtual base::Json submitScenario(const base::Json& request) = 0;

  // The client view {id, status, message} of a job, or none when the job manager
  // does not know the id. With `touch` the job's lastAccess becomes now.
  virtual std::optional<base::Json> jobView(const std::string& id, bool touch) = 0;

  virtual FetchResult fetch(const std::string& id) = 0;
  virtual base::Json cancel(const std::string& id) = 0;
  virtual base::Json convert(const base::Json& request) = 0;
  virtual base::Json coveringRadius(const base::Json& request) = 0;
  virtual base::Json geo(const std::string& service, const base::Json& request) = 0;

  virtual Logger& logger() = 0;
};

}  // namespace carvantaCore
