#pragma once
// The common base of the inner flow models: the checked network and solver
// settings, the sets N and A (and an index set) of the model data, parameters
// from (name, sets, values) definitions, one run of a model file in a private
// "nwf_" folder through the modelling-language client, and the outcome of the
// run (status, objective value, message) with the values of its variables.
//
// Node numbers, the pairs of A and the index sets are 0-based: the very numbers
// of the inputs. A run that the client reports as failed (infeasible, no
// solution in time, a model or data error) is no error: isSolution() is false
// and getMessage() tells why.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/logger.h"
#include "pyModra/Modra.h"

namespace pyCarvanta::nwf {

// The logger's module word of every flow model.
inline constexpr const char* kLogModule = "pyCarvanta.nwf";

// A parameter of the model data: its name, the sets it is indexed by (none: a
// scalar) and its values, nested one list level per set.
struct Definition {
  std::string name;
  std::vector<pyModra::ModraSetPtr> sets;
  base::Json values;
};

// What the last run handed to the modelling-language client.
struct RunInput {
  std::vector<pyModra::ModraSetPtr> sets;
  std::vector<pyModra::ModraParameterPtr> parameters;
  std::vector<std::string> options;
};

class ModraFlow {
 public:
  virtual ~ModraFlow();
  ModraFlow(const ModraFlow&) = delete;
  ModraFlow& operator=(const ModraFlow&) = delete;

  // Builds the data of the model file, runs it and reads its flows.
  virtual void solve() = 0;
  // The flow of every edge in edge order: a number per edge, or a row per edge
  // for the models with commodities or modes.
  virtual const base::Json& getFlows() const = 0;

  bool isSolution() const { return solutionStatus_; }
  const base::Json& getObjValue() const { return objValue_; }
  const std::string& getMessage() const { return message_; }

  std::int64_t nrOfNodes() const { return nrOfNodes_; }
  std::int64_t nrOfEdges() const { return nrOfEdges_; }
  // The edges as [i, j] pairs, in the given order.
  const base::Json& edges() const { return edges_; }
  const std::string& modraFile() const { return modraFile_; }
  const std::string& modelName() const { return modelName_; }
  const base::Json& mipGap() const { return mipGap_; }
  const base::Json& maxSolvingTime() const { return maxSolvingTime_; }
  // What the last run handed over; empty before the first run.
  const RunInput& lastRun() const { return lastRun_; }

 protected:
  // Checks, in this order: the edges against the nodes 0 .. nrOfNodes - 1,
  // parallel edges, the gap (a real) and the time limit (an integer).
  ModraFlow(const base::Json& edges, std::int64_t nrOfNodes, std::string modraFile, const base::Json& mipGap,
            const base::Json& maxSolvingTime, Logger* logger);

  // N = 0 .. nrOfNodes - 1 and A = the edges; with a name also that set of
  // 0 .. nrOfIndices - 1.
  std::vector<pyModra::ModraSetPtr> sets_(std::int64_t nrOfIndices = 0,
                                          const std::optional<std::string>& name = std::nullopt) const;
  std::vector<pyModra::ModraParameterPtr> parameters_(const std::vector<Definition>& definitions) const;
  // Runs the model file with the sets and parameters; true when a solution was
  // found. The run's "nwf_" folder is removed whatever happens.
  bool run_(const std::vector<pyModra::ModraSetPtr>& sets, const std::vector<pyModra::ModraParameterPtr>& parameters);
  // The variable of that name of the last run; null when the solution lists no
  // element of it.
  const pyModra::ElementFamily* variable_(const std::string& name) const;
  // The activity of an element, 0 when it is missing (the model files list
  // only non-zero values).
  static base::Json activity_(const pyModra::ElementFamily* var, const base::Json& key);
  // Another model file beside the module.
  void setModraFile(std::string modraFile);
  void info_(const std::string& message) const;

  std::int64_t nrOfNodes_;
  base::Json edges_;
  std::int64_t nrOfEdges_ = 0;
  base::Json mipGap_;
  base::Json maxSolvingTime_;
  std::unique_ptr<pyModra::Modra> model_;
  std::string modelName_;
  std::string modraFile_;
  bool solutionStatus_ = false;
  base::Json objValue_ = 0;
  std::string message_;
  Logger* logger_;
  RunInput lastRun_;
};

// The key of an edge's element: [i, j], or [i, j, k] with an index.
base::Json edgeKey(const base::Json& edge);
base::Json edgeKey(const base::Json& edge, std::int64_t index);

}  // namespace pyCarvanta::nwf
