#pragma once
// The scenario side of the continuous location problems: contpmedian and
// contpcentre.
//
// ScenarioSolver::continuous_ (scenarioContinuous.cpp) turns such a problem
// into its item: the customers' coordinates and demands, the number of
// facilities, capacities, cost factors and the weighting flag. No matrix is
// fetched: the model measures great-circle distances in km itself. Its results
// mapper (below) tells the answer in the scenario's terms: facilities "F1" ...
// with their locations and loads, one assignment per served customer and a
// summary, distances in the scenario's distance unit.
#include <string>
#include <vector>

#include "base/json.h"

namespace carvantaCore {

// What the results mapper keeps of the preparation.
struct ContinuousMapping {
  std::string prefix;                  // "problem P: "
  std::string type;                    // contpmedian or contpcentre
  std::vector<std::string> customers;  // node ids in customer order
  std::size_t facilities = 0;          // p; facility k is labelled "F" + (k + 1)
  base::Json demands;                  // per customer as sent (1 where none)
  std::vector<double> factors;         // per customer; all 1 for contpcentre
  base::Json capacities;               // the parameter as given; null unless capacitated
  bool capacitated = false;
  bool weighted = false;
  double scale = 1;  // scenario distance units per km
};

// {objVal, nodes, assignments, summary} of the answer's results; a
// ScenarioException for an answer that does not fit the item (lengths, indices).
base::Json mapContinuousResults(const ContinuousMapping& mapping, const base::Json& results);

}  // namespace carvantaCore
