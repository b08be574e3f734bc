#pragma once
// The text report, the CSV export and the copy of the solution file of a run.
#include <memory>
#include <optional>
#include <string>

namespace pyModra {

class ModraSolutions;

class ModraSolutionReport {
 public:
  explicit ModraSolutionReport(std::shared_ptr<const ModraSolutions> solutions);

  // The fixed-width report; written to fileName, or printed to standard output
  // (followed by one more line end) when there is none.
  void solutionReport(const std::string& problemName, const std::optional<std::string>& fileName = std::nullopt) const;
  // The semicolon-separated export.
  void saveSolutionCsv(const std::string& problemName, const std::string& solFileName) const;
  // The solution file with the text of its first instanceName element replaced by problemName.
  void saveSolution(const std::string& problemName, const std::string& solFileName) const;

  // The report text itself (what solutionReport writes).
  std::string reportText(const std::string& problemName) const;

  // All three throw ModraException "No Solution found so far" when the file
  // announced none, and "IO error for file " + path + ": " + the system's text.

 private:
  std::shared_ptr<const ModraSolutions> solutions_;
};

}  // namespace pyModra
