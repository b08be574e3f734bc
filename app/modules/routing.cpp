/*
 * Defines the records of the four routing problems: tsp, cpp, vrp and pdp. Small helpers build the
 * fields that several records share, and predicates over the current parameters decide which
 * conditional fields are shown. Each record is built on the first call of its accessor and then
 * stays in place for the rest of the program, so callers may keep its address. pdpSpec() calls
 * vrpSpec() and copies its parameters, results and network use, so an edit to vrp also changes
 * pdp.
 */
#include "app/modules/routing.h"

#include <algorithm>

namespace app {

namespace {

using K = FieldKind;

// Missing or non-text values become an empty string, which matches no tour type. The predicates
// below then show the start and hide the end, the same as for round.
std::string tourType(const JsonObject& p) {
  const Json* v = p.find("tourType");
  return v && v->isString() ? v->asString() : std::string();
}
// Tests for the two types without a fixed start, so an unrecognised type still asks for one.
bool withStart(const JsonObject& p) {
  std::string t = tourType(p);
  return t != "openStart" && t != "free";
}
// Tests for the types that have a fixed end, so an unrecognised type does not ask for one. With
// openStart only the end is asked for; with path both are.
bool withEnd(const JsonObject& p) {
  std::string t = tourType(p);
  return t == "path" || t == "openStart";
}
// Gives a definite yes or no, so a field using this as its condition is hidden whenever the switch
// is not on.
bool timeWindows(const JsonObject& p) { return isOn(p, "useTimeWindows"); }

// The key is captured by value because the returned function lives on in a static record, long
// after this call's argument is gone.
std::function<std::string(const JsonObject&)> always(std::string key) {
  return [key](const JsonObject&) { return key; };
}

// Initialised at program start, so the specs that use it must not be requested from another file's
// static initialiser, which might run earlier.
const std::vector<std::string> kMatrixModes{"distances", "times", "costs"};

FieldSpec matrixMode() {
  return {.key = "matrixMode", .kind = K::choice, .defaultValue = "distances", .choices = kMatrixModes};
}
// Has no condition, so the depot's window stays available when useTimeWindows is off; the stops'
// version below does not.
FieldSpec depotTime() { return {.key = "timeWindow", .kind = K::timeWindow, .labelKey = "field.depotTime"}; }
FieldSpec stopTimeWindow() {
  return {.key = "timeWindow", .kind = K::timeWindow, .unit = "@time", .condition = timeWindows};
}
// The window is not required, so without an explicit mainKey this role would have no main field.
RoleSpec depots() { return {.key = "depots", .role = "depot", .fields = {depotTime()}, .mainKey = "timeWindow"}; }
// The field is not required, so leaving it empty passes validation and means no limit. A value
// that is given must reach min: maxDetour passes 1, so 0.5 is rejected while 1 is accepted.
FieldSpec noLimit(std::string key, std::optional<std::string> unit, double min = 0) {
  return {.key = std::move(key), .kind = K::number, .unit = std::move(unit), .hint = "hint.noLimit", .min = min};
}

}  // namespace

const ModuleSpec& tspSpec() {
  // There are no roles here; usesAllNodes is set instead. Both end nodes are marked required, but
  // that has effect only while their condition shows them, so a free tour needs neither.
  static const ModuleSpec spec{
      .id = "tsp",
      .group = ModuleGroup::routing,
      .parameters =
          {
              {.key = "tourType",
               .kind = K::choice,
               .defaultValue = "round",
               .choices = {"round", "path", "open", "openStart", "free"}},
              {.key = "startNode", .kind = K::node, .required = true, .condition = withStart},
              {.key = "endNode", .kind = K::node, .required = true, .condition = withEnd},
              matrixMode(),
          },
      .networkUse = NetworkUse::optional,
      .results = {{.key = "tourLength", .unit = "€"}, {.key = "nrOfNodes"}, {.key = "longestLeg", .unit = "€"}},
      .usesAllNodes = true,
      .edgeDirection = true,
      .networkParameters = {{.key = "networkMode",
                             .kind = K::choice,
                             .defaultValue = "shortestPaths",
                             .choices = {"shortestPaths", "edges"}}},
      .objective = always("tourLength"),
  };
  return spec;
}

const ModuleSpec& cppSpec() {
  // Unlike in tsp, startNode has no condition and is required for any parameters, and the network
  // is required rather than optional.
  static const ModuleSpec spec{
      .id = "cpp",
      .group = ModuleGroup::routing,
      .parameters =
          {
              {.key = "startNode", .kind = K::node, .required = true},
              matrixMode(),
              {.key = "maxSolvingTime", .kind = K::number, .unit = "s", .placeholder = 300, .min = 1},
              {.key = "mipGap", .kind = K::number, .placeholder = 0.001, .min = 0},
          },
      .networkUse = NetworkUse::required,
      .results =
          {
              {.key = "tourLength", .unit = "€"},
              {.key = "edgesLength", .unit = "€"},
              {.key = "extraLength", .unit = "€"},
              {.key = "nrOfEdges"},
              {.key = "nrOfRepeats"},
          },
      .edgeDirection = true,
      .objective = always("tourLength"),
  };
  return spec;
}

const ModuleSpec& vrpSpec() {
  // The customer role sets no mainKey, so its main field is demand, the first required one.
  // Inserting another required field before it would change that.
  static const ModuleSpec spec{
      .id = "vrp",
      .group = ModuleGroup::routing,
      .roles =
          {
              depots(),
              {.key = "destinations",
               .role = "customer",
               .fields =
                   {
                       {.key = "demand", .kind = K::number, .required = true, .min = 0},
                       {.key = "serviceTime", .kind = K::number, .unit = "@time", .placeholder = 0, .min = 0},
                       stopTimeWindow(),
                   }},
          },
      .parameters =
          {
              {.key = "useTimeWindows", .kind = K::boolean, .defaultValue = false},
              {.key = "fixedStart", .kind = K::boolean, .defaultValue = false},
              noLimit("maxTime", "@time"),
              noLimit("maxDist", "@distance"),
              {.key = "maxSolvingTime", .kind = K::number, .unit = "s", .placeholder = 10, .min = 1},
          },
      .networkUse = NetworkUse::none,
      .results =
          {
              {.key = "totalDistance", .unit = "€"},
              {.key = "nrOfRoutes"},
              {.key = "nrOfVehicles"},
              {.key = "totalLoad"},
              {.key = "utilization", .unit = "%"},
              {.key = "longestRoute", .unit = "€"},
              {.key = "longestDuration", .unit = "@time"},
              {.key = "totalWaitingTime", .unit = "@time"},
          },
      .usesVehicles = true,
      .objective = always("totalDistance"),
  };
  return spec;
}

const ModuleSpec& pdpSpec() {
  // The lambda is called at once, which allows the copies to be adjusted step by step before the
  // record becomes const.
  static const ModuleSpec spec = [] {
    const ModuleSpec& vrp = vrpSpec();
    // A copy, because the insertion below must not reach the vrp record that other callers share.
    std::vector<FieldSpec> parameters = vrp.parameters;
    // Looks the position up by key, so the new limits stay ahead of maxSolvingTime even if vrp
    // gains parameters. If the key were gone, they would land at the end.
    auto at = std::find_if(parameters.begin(), parameters.end(),
                           [](const FieldSpec& f) { return f.key == "maxSolvingTime"; });
    // The order becomes maxTime, maxDist, maxRideTime, maxDetour, maxSolvingTime. The insertion
    // invalidates the iterator, so it must not be used after this line.
    parameters.insert(at, {noLimit("maxRideTime", "@time"), noLimit("maxDetour", std::nullopt, 1)});
    std::vector<ResultColumn> results = vrp.results;
    // Appended at the end so that the columns shared with vrp keep their positions.
    results.push_back({.key = "longestRide", .unit = "@time"});
    results.push_back({.key = "maxDetour", .unit = "×"});
    // Roles are written out anew because pickups and deliveries replace the customers. The
    // delivery role needs its mainKey, as none of its fields is required. Both local vectors are
    // moved from here and must not be read afterwards.
    return ModuleSpec{
        .id = "pdp",
        .group = ModuleGroup::routing,
        .roles =
            {
                depots(),
                {.key = "sources",
                 .role = "pickup",
                 .fields =
                     {
                         {.key = "amount", .kind = K::number, .required = true, .min = 0},
                         {.key = "deliveryTo", .kind = K::node, .required = true, .targetRole = "delivery"},
                         {.key = "serviceTime", .kind = K::number, .unit = "@time", .placeholder = 0, .min = 0},
                         stopTimeWindow(),
                     },
                 .mainKey = "amount"},
                {.key = "destinations",
                 .role = "delivery",
                 .fields =
                     {
                         {.key = "delivered", .kind = K::number, .derived = true},
                         {.key = "serviceTime",
                          .kind = K::number,
                          .labelKey = "field.stopTime",
                          .unit = "@time",
                          .placeholder = 0,
                          .min = 0},
                         {.key = "serviceTimePerUnit", .kind = K::number, .unit = "@time", .placeholder = 0, .min = 0},
                         stopTimeWindow(),
                     },
                 .mainKey = "delivered"},
            },
        .parameters = std::move(parameters),
        .networkUse = vrp.networkUse,
        .results = std::move(results),
        .usesVehicles = true,
        .objective = always("totalDistance"),
    };
  }();
  return spec;
}

}  // namespace app
