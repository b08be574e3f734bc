#pragma once
// The travelling-salesman model: one vehicle through every node of a cost
// matrix, as a round trip or as an open route with fixed or free ends,
// optionally restricted to given directed arcs (every other arc costs bigM).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "routing/routing.h"

namespace pyCarvanta {

// Route modes.
inline constexpr int ROUND_TRIP = 0;       // start node (0 when none given) and back
inline constexpr int OPEN_BOTH_FIXED = 1;  // from the start node to the end node
inline constexpr int OPEN_FIXED_OPEN = 2;  // from the start node, free end
inline constexpr int OPEN_OPEN_FIXED = 3;  // free start, to the end node
inline constexpr int OPEN_BOTH_OPEN = 4;   // free start, free end

struct TspOptions {
  base::Json edges = nullptr;    // null or a list of (from, to) node pairs
  base::Json startNode = 0;      // null or a node number
  base::Json endNode = nullptr;  // null or a node number
  bool openRoute = false;
};

// The pair solution() returns; both empty when there is no assignment. The
// objective is in the units of the prepared matrix (see costFactor).
struct TspSolution {
  std::optional<std::int64_t> objective;
  std::optional<std::vector<std::int64_t>> route;
};

class TspMaster {
 public:
  // Checks the input (CarvException with the input checks' messages) and
  // prepares the cost matrix. The caller's matrix is not changed.
  explicit TspMaster(const base::Json& distances, const TspOptions& options = {});
  virtual ~TspMaster();
  TspMaster(const TspMaster&) = delete;
  TspMaster& operator=(const TspMaster&) = delete;

  // Runs the search; a failure raises CarvException "Carvanta: Something went
  // wrong while solving TSP: ..."; finding no route is no failure.
  void solve();
  bool isSolution() const;
  // (objective, route in the caller's node numbers); empty before a solve.
  TspSolution solution();

  // What the constructor derived.
  int routeMode() const { return routeMode_; }
  std::int64_t nrOfNodes() const { return nrOfNodes_; }
  // As the index manager takes them: a node number or a list of one, or null.
  base::Json startNode() const;
  base::Json endNode() const;
  // The arc costs of the prepared matrix are the caller's costs times this
  // power of ten (1 when every cost is whole).
  std::int64_t costFactor() const { return costFactor_; }
  // The prepared matrix (with the dummy node in front where the mode has one).
  const std::vector<std::vector<std::int64_t>>& distanceMatrix() const { return distance_matrix_; }
  // Seconds of search: max(1, min(30, N / 20)) for N prepared rows.
  std::int64_t timeLimitSeconds() const;
  // The parameters solve() searches with.
  routing::RoutingSearchParameters searchParameters() const;
  // For tests: stop the search after this many evaluated moves instead of
  // the time limit, so that results repeat exactly.
  void setWorkBudget(std::optional<std::int64_t> moves) { workBudget_ = moves; }

 private:
  base::Json setStartEndNode(const base::Json& seNode) const;
  void setDistances(const base::Json& distances);
  std::int64_t distance_callback(std::int64_t from_index, std::int64_t to_index) const;

  int num_vehicles_ = 1;
  std::int64_t nrOfNodes_ = 0;
  std::int64_t start_ = 0;           // node of the prepared matrix
  std::optional<std::int64_t> end_;  // set in the two modes with an end list
  bool isOpenRoute_ = false;
  int routeMode_ = ROUND_TRIP;
  base::Json edges_;
  std::vector<std::vector<std::int64_t>> distance_matrix_;
  std::int64_t costFactor_ = 1;
  std::optional<std::string> matrixFault_;  // reported by solve
  std::optional<std::int64_t> workBudget_;
  std::unique_ptr<routing::RoutingIndexManager> manager_;
  std::unique_ptr<routing::RoutingModel> routing_;
  const routing::Assignment* solution_ = nullptr;
  std::vector<std::int64_t> route_;
};

// An open route: TspMaster with openRoute true.
class OpenTsp : public TspMaster {
 public:
  explicit OpenTsp(const base::Json& distances, const base::Json& edges = nullptr, const base::Json& startNode = 0,
                   const base::Json& endNode = nullptr);
};

// A round trip: TspMaster with no end node and openRoute false.
class Tsp : public TspMaster {
 public:
  explicit Tsp(const base::Json& distances, const base::Json& edges = nullptr, const base::Json& startNode = 0);
};

}  // namespace pyCarvanta
