#pragma once
// The Chinese-postman model on a mixed graph: the model file cpp.modra decides
// how often each arc is traversed so that every edge is covered at least once
// at least total weight, then the traversals are walked into one closed tour
// from the start node.
//
//   Cpp model(edges, edgeTypes, edgeWeights, startNode, CppOptions{.mipGap = 0.001});
//   model.solve();                 // ModraException when the program fails
//   if (model.isEulerTour()) use(model.getEulerTour(), model.getEdgeUsages());
//
// Edge type 0 is a one-way edge (from its first to its second node), type 1 a
// two-way edge, which gives two arcs. Every arc knows the edge it comes from,
// so parallel edges between the same nodes keep their own traversal counts.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/logger.h"

namespace pyCarvanta {

inline constexpr const char* kCppLogger = "pyCarvanta.cpp";

// An arc (tail, head) of the used-arc list.
struct CppArc {
  std::int64_t tail = 0, head = 0;
  bool operator==(const CppArc&) const = default;
};

// The used arcs do not make one closed tour from the start (no arc leaves the
// start, or they fall apart, or a walk gets stuck). Not a CarvException; its
// message begins "no Euler tour - ".
class EulerTourError : public base::StatusError {
 public:
  explicit EulerTourError(const std::string& reason) : base::StatusError("no Euler tour - " + reason, 500) {}
};

// The closed walk over every arc of `graph` from the tail of `start`:
// Hierholzer's walk in a fixed scan order, sub-tours spliced in at the first
// tour node that a remaining arc touches. Consumes `graph`; an empty graph
// gives an empty tour. The same list always gives the same tour, in time
// O(n log n) for n arcs.
std::vector<std::int64_t> eulerTour(std::vector<CppArc>& graph, const std::optional<CppArc>& start);

struct CppOptions {
  base::Json mipGap = 0.0;         // 0: the solver's own gap
  base::Json maxSolvingTime = 30;  // seconds
  // Receives the progress lines of solve (may be null; not owned).
  Logger* logger = nullptr;
  // Where cpp.modra lies; empty: the package's model folder.
  std::filesystem::path modelFolder{};
};

class Cpp {
 public:
  // Checks the start node, the edges, the weights and types edge by edge, the
  // time limit and the gap, in this order (CarvException at the first bad one).
  Cpp(const base::Json& edges, const base::Json& edgeTypes, const base::Json& edgeWeights, const base::Json& startNode,
      CppOptions options = {});
  ~Cpp();
  Cpp(const Cpp&) = delete;
  Cpp& operator=(const Cpp&) = delete;

  // Runs the model and walks the tour. A run without solution leaves
  // isEulerTour() false; a failure of the program leaves as ModraException,
  // traversal counts that no answer can have as CarvException, a used-arc set
  // without a tour as EulerTourError.
  void solve();

  bool isEulerTour() const { return solutionStatus_; }
  base::Json getEulerTour() const;   // empty without a tour
  base::Json getEdgeUsages() const;  // per input edge; empty without a tour
  const base::Json& getObjValue() const { return objVal_; }

  // The arcs in arc order, with their edge positions, and the option texts of the run.
  const std::vector<CppArc>& arcs() const { return arcs_; }
  const std::vector<std::size_t>& arcEdges() const { return arcEdge_; }
  const std::vector<std::string>& optionTexts() const { return options_; }

 private:
  // Refuses traversal counts (one per arc) that no answer to the model can
  // have: a count below 0, more traversals than a tour in memory can hold, an
  // edge left out, a node entered more or less often than left, and counts
  // whose weight is not the objective value of the answer.
  void checkTraversals(const std::vector<std::int64_t>& counts) const;
  std::string arcText(std::size_t arc) const;  // (tail, head)

  Logger* logger_;
  std::vector<CppArc> arcs_;
  std::vector<std::size_t> arcEdge_;  // per arc: the position of its edge
  std::vector<int> arcTypes_;
  std::vector<base::Json> arcWeights_;
  std::vector<std::int64_t> edgeUsages_;
  std::vector<std::int64_t> nodes_;
  std::int64_t maxSolvingTime_ = 30;
  double mipGap_ = 0.0;
  std::vector<std::int64_t> eulerTour_;
  base::Json objVal_ = 0;
  bool solutionStatus_ = false;
  std::int64_t startNode_ = 0;
  std::filesystem::path modelName_;
  std::vector<std::string> options_;
  std::optional<std::filesystem::path> runFolder_;  // the run copy's private folder, removed by the destructor
};

}  // namespace pyCarvanta
