#pragma once
// The scenario side of the discrete location and covering problems: wlp,
// pmedian, pcentre, scp and mcp.
//
// ScenarioSolver::discrete_ (scenarioDiscrete.cpp) turns such a problem into its
// item: candidates as rows and customers as columns of the value matrix (a pair
// without a connection as DISCRETE_NO_WAY, the models' no-connection value),
// demands, capacities and fixed costs. Its results mapper (below) tells the
// answer in node ids: candidate records, assignment records and a summary.
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// The cost at which the location and covering models see no connection.
inline constexpr long long DISCRETE_NO_WAY = 1000000000;

// The labels of the first five nodes (name, else id) joined by ", ", with
// " and <n> more" for the rest.
std::string nodeListText(const std::vector<const base::Record*>& nodes);

// What the results mapper keeps of the preparation.
struct DiscreteMapping {
  std::string prefix;  // "problem P: "
  std::string type;    // wlp, pmedian, pcentre, scp or mcp
  struct Candidate {
    std::string id, name;
    base::Json fixedCost;  // 0 when none
    base::Json capacity;   // null unless a finite capacity and the parameter isCapacitated
  };
  struct Customer {
    std::string id, name;
    double demand = 1;
  };
  std::vector<Candidate> candidates;
  std::vector<Customer> customers;
  base::Json values;  // [candidates x customers] in the value unit, "M" for no connection
  bool useFixed = false;
  bool weighted = false;
  bool multi = false;
};

// {nodes, assignments, summary, covering?} of the answer's results; a
// ScenarioException for an answer that does not fit the item (lengths, indices)
// or that assigns a pair without a connection.
base::Json mapDiscreteResults(const DiscreteMapping& mapping, const base::Json& results);

}  // namespace carvantaCore
