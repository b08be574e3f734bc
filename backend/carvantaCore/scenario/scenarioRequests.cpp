/*
 * Turns the JSON of a request into a validated scenario with the chosen problem and the
 * parameters, or into the name and text of a file to convert. Both scenario parsers read the
 * scenario before they look for the problem, so an invalid scenario is reported ahead of an
 * unknown name. The problem they return points to one of the problems of the scenario returned
 * with it, so keep the two together.
 */
#include "carvantaCore/scenario/scenarioRequests.h"

#include "carvantaCore/common/exception.h"
#include "carvantaCore/common/validationError.h"

namespace carvantaCore {

using base::Json;

namespace {

using base::memberOrNull;

Scenario::Ptr readScenario(const Json& document) {
  try {
    return Scenario::read(document);
  } catch (const ValidationError& e) {
    throw CarvCoreException("invalid scenario: " + e.message(), 422);
  }
}

// The first problem whose name equals `name`, every problem when `name` is null.
const base::Record* firstProblem(const Scenario& scenario, const Json& name) {
  for (const base::Record* problem : scenario.problems())
    if (name.is_null() || (*problem)["name"] == name) return problem;
  return nullptr;
}

// Chooses the message once a search has failed. An empty name has been searched for like any
// other, but finding nothing is then reported as having no problems.
bool isSet(const Json& name) {
  return !name.is_null() && !(name.is_string() && name.get_ref<const std::string&>().empty());
}

}  // namespace

ScenarioRequest parseScenarioRequest(const Json& request) {
  const Json& document = memberOrNull(request, "scenario");
  // Has to come before readScenario, which would answer a missing scenario with the validator's
  // text instead.
  if (!document.is_object()) throw CarvCoreException("scenario is missing", 422);
  ScenarioRequest out{.scenario = readScenario(document), .parameters = memberOrNull(request, "parameters")};
  const Json& name = memberOrNull(request, "problem");
  out.problem = firstProblem(*out.scenario, name);
  if (out.problem == nullptr) {
    if (isSet(name)) throw CarvCoreException("problem " + base::textOf(name) + " not found in the scenario", 400);
    throw CarvCoreException("the scenario has no problems", 400);
  }
  return out;
}

ScenarioRequest parseCoveringRequest(const Json& request) {
  ScenarioRequest out{.scenario = readScenario(memberOrNull(request, "scenario")),
                      .parameters = memberOrNull(request, "parameters")};
  const Json& name = memberOrNull(request, "problem");
  // The first problem of that name decides, whatever its type: if a tsp and a later scp share the
  // name, the request is refused.
  for (const base::Record* problem : out.scenario->problems()) {
    if ((*problem)["name"] != name) continue;
    const Json& type = (*problem)["type"];
    if (type == "scp" || type == "mcp") out.problem = problem;
    break;
  }
  if (out.problem == nullptr)
    throw CarvCoreException("covering problem " + base::textOf(name) + " not found in the scenario", 400);
  return out;
}

ConvertRequest parseConvertRequest(const Json& request) {
  const Json& fileName = memberOrNull(request, "fileName");
  const Json& content = memberOrNull(request, "content");
  if (!fileName.is_string() || !content.is_string()) throw CarvCoreException("fileName and content are needed", 422);
  std::string name = fileName.get<std::string>();
  for (char& c : name)
    if (c == '\\') c = '/';
  // A name without a slash stays whole; one that ends in a slash becomes empty.
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return {std::move(name), content.get<std::string>()};
}

}  // namespace carvantaCore
