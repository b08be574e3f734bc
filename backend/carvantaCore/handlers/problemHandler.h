#pragma once
// The base of every problem handler: the per-job object of a solver process
// between a validated request item and a model of the model package.
//
// The job loop builds a handler with (item, logger, configuration section of the
// kind), reads size() once, calls solve() once and then reads isSolution(),
// objVal() and results() once each. The base holds what every kind shares: the
// node limit and the cap on the solving time of the section, matrices computed
// from coordinates (with their merged origin), matrices [sources x destinations]
// from a field or from coordinates, checks of optional vectors, and 1-based
// source numbers made 0-based.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "base/json.h"
#include "carvantaCore/common/exception.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/matrixService.h"
#include "carvantaCore/jobs/handlerTable.h"

namespace carvantaCore {

class ProblemHandler : public SolverHandler {
 public:
  // problemData is not kept; every handler keeps what it needs of it. The logger
  // and the section belong to the job loop and must outlive the handler.
  ProblemHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

  std::string size() const override { return size_; }
  // Every handler overrides it; the base refuses with a logic error.
  void solve() override;
  bool isSolution() const override { return isSolution_; }
  base::Json objVal() const override { return objVal_; }
  // The results, followed by "matrixInfo" when a matrix was computed and the
  // results are not empty.
  base::Json results() const override;

  // A 1-based source number as a 0-based index; -1 for anything that is not an
  // integer above 0.
  static std::int64_t zeroBased_(const base::Json& index);

 protected:
  // Refuses more than the section's maxNodes (absent, null or 0: no limit).
  void checkNrOfNodes_(std::int64_t nrOfNodes) const;
  // The requested solving time, capped by the section's maxSolvingTime (absent,
  // null or 0: no cap). A null request gives the cap, or null without one.
  base::Json maxSolvingTime_(const base::Json& requested) const;
  // The matrix of matrixMode (null or empty: distances) over the coordinates,
  // rounded as the matrix service rounds; its origin is merged into matrixInfo_.
  base::Json loadMatrix_(const base::Json& coordinates, const base::Json& options, const base::Json& matrixMode,
                         const base::Json& sources = nullptr, const base::Json& destinations = nullptr);
  // The matrix [sources x destinations] of the item's field, or computed from its
  // sourceCoordinates and destinationCoordinates; the flag tells which.
  std::pair<base::Json, bool> bipartiteMatrix_(const base::Json& problemData, const std::string& field);
  // An optional vector of `length` values: the vector itself, or `length`
  // copies of the default when the vector is null.
  base::Json checkLength_(const base::Json& vector, std::int64_t length, const std::string& name,
                          const base::Json& defaultValue = nullptr) const;

  // A failure inside solve as the handler reports it: a model's CarvException
  // with its own text; an answer of the modelling-language program that cannot
  // be read as a conversion error with where and what; any other error of ours
  // by its message; anything else named by its class, message and nested
  // failures; status 400 all. A CarvCoreException is rethrown unchanged.
  [[noreturn]] static void rethrowSolveFailure(std::exception_ptr failure);
  // Runs the solve of a model that the modelling-language program solves; false
  // when the model reported by its exception that it found no solution. A
  // failure of the program is a CarvCoreException with its message (400): our
  // program reports a run without solution by its status, so its exception is
  // a failure of the installation, the model or its data, never passed off as
  // a problem without solution. Anything else as rethrowSolveFailure.
  static bool runModel(const std::function<void()>& solve);
  // Runs the solve of a model that reports its own outcome (isSolution,
  // getMessage, getObjValue): a debug line, failures as rethrowSolveFailure, the
  // line "no solution - " with the model's message when it found none. True when
  // it found a solution, whose objective value is then taken; an objective that
  // is not finite is CarvCoreException (400).
  template <class Model>
  bool solveModel(Model& model, const std::string& type) {
    try {
      logger_.debug(type, "solve");
      model.solve();
    } catch (...) {
      rethrowSolveFailure(std::current_exception());
    }
    isSolution_ = model.isSolution();
    if (!isSolution_) {
      logger_.info(type, "no solution - " + model.getMessage());
      return false;
    }
    setObjVal_(model.getObjValue());
    return true;
  }
  // Takes the objective value of a solution; one that no finite number holds
  // (NaN, an infinity) is CarvCoreException (400).
  void setObjVal_(base::Json value);
  // A failure while a model is built: a model's CarvException becomes a
  // CarvCoreException (400) with the same text; anything else is rethrown.
  [[noreturn]] static void rethrowBuildFailure(std::exception_ptr failure);

  Logger& logger_;
  base::Json conf_;
  bool isSolution_ = false;
  base::Json objVal_ = nullptr;
  base::Json results_ = base::Json::object();
  std::string size_;
  base::Json matrixInfo_ = nullptr;
};

// The value of an item field, null when the item has no such field.
base::Json itemField(const base::Json& item, const std::string& name);
// A non-empty list.
bool isFilledList(const base::Json& value);

}  // namespace carvantaCore
