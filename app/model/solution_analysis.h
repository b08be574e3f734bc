#pragma once
// What a solution means for each node: how much it should send or receive, how
// much it does, with which partners and how full it is; and the one list of
// connections (flows between two nodes, or the legs of routes) that the map, the
// tables and the workbook share. Pure computations over a results map and the
// scenario; the document is never changed.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/base/json_value.h"
#include "app/model/scenario.h"
#include "app/modules/module_spec.h"

namespace app {

// One node in one role of an analysed solution.
struct NodeUse {
  Node node;
  std::string role{};
  bool supplying = false;
  std::optional<double> target{};
  double actual = 0;
  std::vector<std::pair<std::string, double>> partners{};  // (partner id, quantity), in connection order
  bool through = false;                                    // a transit node of the network
  std::optional<double> capacity{};
  std::optional<double> utilization{};

  bool full() const;
  bool notFull() const;
  bool unused() const;
  std::optional<double> share() const;
  double missing() const;
  bool multipleReceiver() const;
};

class SolutionAnalysis {
 public:
  std::vector<NodeUse> uses;
  std::vector<std::string> roles;  // (supplying side, receiving side), or empty

  // Flow and transport kinds. `commodity` picks one commodity's or mode's part.
  static std::optional<SolutionAnalysis> of(const Scenario& scenario, const ModuleSpec* spec,
                                            const JsonObject& parameters, const std::optional<JsonObject>& results,
                                            const std::vector<std::string>& networkNodeIds,
                                            const std::optional<std::string>& commodity);
  // Location kinds; `foundNodes` are the new locations of a continuous problem.
  static std::optional<SolutionAnalysis> ofLocations(const Scenario& scenario, const ModuleSpec* spec,
                                                     const JsonObject& parameters,
                                                     const std::optional<JsonObject>& results,
                                                     const std::map<std::string, Node>& foundNodes);
  // Route legs (numbered, with passes over edges used more than once), else the
  // assignments or edges; with `commodity` new maps of that part only.
  static std::vector<JsonObject> connectionsOf(const std::optional<JsonObject>& results,
                                               const std::optional<std::string>& commodity = std::nullopt);
  // A number itself; the sum of the numbers of a map; else none.
  static std::optional<double> total(const Json& value);

  std::vector<const NodeUse*> ofRole(const std::string& role) const;
  // The node's first use; a map of ids to first uses is made at the first
  // look-up and made again when `uses` has grown or shrunk since.
  const NodeUse* use(const std::string& nodeId) const;
  double missing(const std::string& role) const;
  std::vector<const NodeUse*> through() const;
  int multipleReceivers() const;

 private:
  mutable std::unordered_map<std::string, std::size_t> firstUse_;
  mutable std::size_t indexed_ = 0;  // the size of `uses` that firstUse_ was made for
};

}  // namespace app
