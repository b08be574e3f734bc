#pragma once
// The validation of the requests that carry a scenario or a legacy file, as the
// core facade runs it before any work: solveScenario, coveringRadius, convert.
// Every refusal is CarvCoreException with the status the client sees.
#include <string>

#include "base/json.h"
#include "base/record.h"
#include "carvantaCore/scenario/scenarioDocument.h"

namespace carvantaCore {

// A scenario and the problem of it that a request names.
struct ScenarioRequest {
  Scenario::Ptr scenario;
  const base::Record* problem = nullptr;  // one of scenario->problems()
  base::Json parameters = nullptr;        // the request's `parameters`; null when absent
};

// solveScenario {scenario, problem?, parameters?}: the problem is the first one
// whose name equals `problem`, or the first of the list when `problem` is absent
// or null. Refusals: "scenario is missing" (422) unless request and scenario are
// mappings; "invalid scenario: " + the validation's text (422); "problem " + name +
// " not found in the scenario" (400) for a name that is set; "the scenario has no
// problems" (400) when no name, or an empty one, finds nothing.
ScenarioRequest parseScenarioRequest(const base::Json& request);

// coveringRadius {scenario, problem, parameters?}: the problem is the first one of
// that name (there is no default). Refusals: "invalid scenario: " + the
// validation's text (422), also for a request without a scenario; "covering
// problem " + name + " not found in the scenario" (400) when there is none or it
// is neither scp nor mcp (a missing name is written None).
ScenarioRequest parseCoveringRequest(const base::Json& request);

// A legacy file to convert: `name` is the last component of fileName after every
// backslash has become a slash.
struct ConvertRequest {
  std::string name;
  std::string content;
};

// convert {fileName, content}: "fileName and content are needed" (422) unless the
// request is a mapping whose fileName and content are texts.
ConvertRequest parseConvertRequest(const base::Json& request);

}  // namespace carvantaCore
