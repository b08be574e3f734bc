#pragma once
// The solution file of a run (.msol): its elements, solutions and general
// entries, and the reader that fills them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace pyModra {

// One variable or constraint of a solution.
class ModraSolElement {
 public:
  std::int64_t idx() const { return idx_; }
  // The full name: a base name, and for an indexed element "[", the index items
  // separated by ",", "]".
  const std::string& name() const { return name_; }
  // "I" and "B" mark integral variables.
  const std::string& type() const { return type_; }
  // The value of a variable or the activity of a constraint; an exact integer
  // for a variable of type "I" or "B" (activityValue() is then an integer).
  double activity() const { return activity_.get<double>(); }
  const base::Json& activityValue() const { return activity_; }
  double lowerBound() const { return lowerBound_; }
  double upperBound() const { return upperBound_; }
  // NaN where the file gives none.
  double marginal() const { return marginal_; }

  void setIdx(std::int64_t idx) { idx_ = idx; }
  void setName(std::string name) { name_ = std::move(name); }
  void setType(std::string type) { type_ = std::move(type); }
  void setActivity(base::Json activity) { activity_ = std::move(activity); }
  void setLowerBound(double lB) { lowerBound_ = lB; }
  void setUpperBound(double uB) { upperBound_ = uB; }
  void setMarginal(double marginal) { marginal_ = marginal; }

 private:
  std::int64_t idx_ = 0;
  std::string name_;
  std::string type_;
  base::Json activity_ = 0;
  double lowerBound_ = 0;
  double upperBound_ = 0;
  double marginal_ = 0;
};

using ElementList = std::vector<std::shared_ptr<ModraSolElement>>;

// One solution of a run.
class ModraSolution {
 public:
  std::int64_t idx() const { return idx_; }
  const std::string& status() const { return status_; }
  // The objective value.
  double value() const { return value_; }
  const ElementList& variables() const { return variables_; }
  const ElementList& constraints() const { return constraints_; }

  void setIdx(std::int64_t idx) { idx_ = idx; }
  void setStatus(std::string status) { status_ = std::move(status); }
  void setValue(double val) { value_ = val; }
  void setVar(std::shared_ptr<ModraSolElement> var) { variables_.push_back(std::move(var)); }
  void setCon(std::shared_ptr<ModraSolElement> con) { constraints_.push_back(std::move(con)); }

  // The first variable of the file that holds a value its own line rules out
  // (none that is finite, one beyond its bounds, a fraction for type "I" or
  // "B", which the reader rounds), said with the source and the line; empty
  // when every variable fits. The reader notes it; a run that goes by the
  // solution refuses it (Modra).
  const std::optional<std::string>& misfit() const { return misfit_; }
  void noteMisfit(std::string what) {
    if (!misfit_) misfit_ = std::move(what);
  }

 private:
  std::int64_t idx_ = 0;
  std::string status_;
  double value_ = 0;
  ElementList variables_;
  ElementList constraints_;
  std::optional<std::string> misfit_;
};

// All solutions of one run with the run's general entries.
class ModraSolutions {
 public:
  // solFile: the file that readSolution reads; nothing is read here.
  explicit ModraSolutions(std::optional<std::string> solFile = std::nullopt);

  std::int64_t nrOfVariables() const { return nrOfVariables_; }
  std::int64_t nrOfConstraints() const { return nrOfConstraints_; }
  const std::string& objectiveName() const { return objectiveName_; }
  const std::string& objectiveSense() const { return objectiveSense_; }
  // The number of solutions that the file announces (not the length of solutions()).
  std::int64_t nrOfSolutions() const { return nrOfSolutions_; }
  const std::string& solver() const { return solverName_; }
  const std::string& solverMessage() const { return solverMsg_; }
  const std::string& varDisplayOptions() const { return varDisplayOptions_; }
  const std::string& conDisplayOptions() const { return conDisplayOptions_; }
  const std::vector<std::shared_ptr<ModraSolution>>& solutions() const { return solList_; }
  // The first solution; std::out_of_range when there is none.
  const std::shared_ptr<ModraSolution>& solution() const { return solList_.at(0); }
  // The whole solution text as last read.
  const std::string& solFileContent() const { return solFileContent_; }
  bool isIntegerProgram() const { return isIntegerProgram_; }
  const std::optional<std::string>& solFile() const { return solutionFile_; }
  void delSolFileContent() { solFileContent_.clear(); }

  // Reads the recorded file, or solStr when there is no file. Throws
  // ModraException: "No solution found", "IO error for ModraSolution file ...",
  // "... - is not a XML file!", "Cant't read ... - wrong file type!"; a field
  // that is no number throws ConversionError, its message led by the source
  // and the line ("ModraSolution file P, line 7: could not convert ...").
  // Lines that match nothing are passed over.
  void readSolution(const std::optional<std::string>& solStr = std::nullopt);

 private:
  // One element of a line; for a variable, misfit says what rules out its value.
  std::shared_ptr<ModraSolElement> element(bool isVariable, const std::vector<std::string_view>& fields,
                                           std::optional<std::string>& misfit);
  void setGeneral(std::string_view name, std::string_view value);

  std::int64_t nrOfVariables_ = 0;
  std::int64_t nrOfConstraints_ = 0;
  std::string objectiveName_;
  std::string objectiveSense_;
  std::int64_t nrOfSolutions_ = 0;
  std::string solverName_;
  std::string solverMsg_;
  std::string varDisplayOptions_;
  std::string conDisplayOptions_;
  std::vector<std::shared_ptr<ModraSolution>> solList_;
  std::optional<std::string> solutionFile_;
  std::string solFileContent_;
  bool isIntegerProgram_ = false;
};

}  // namespace pyModra
