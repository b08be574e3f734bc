#pragma once
// Spreadsheet data of a model: a description file (conventionally .xdat) names
// an xlsx workbook, the cell ranges that hold the model's sets and parameters,
// and the ranges that receive values of the solution.
//
//   @source
//   %file  < transport.xlsx >
//   %sheet < Data >
//   @input
//   %I set    < A2:A4 >
//   %c[I,J]   < Costs!B2:D4 >
//   @output
//   %x[I,J].activity < Result!B2:D4 >
//   %objValue        < Result!B6 >
//
//   ModraXlsData data("transport.xdat", modraArgs);   // reads the description, opens the workbook
//   auto [sets, parameters] = data.readXlsData();
//   ... solve ...
//   for (std::size_t i = 0; i < data.solutionElements().size(); ++i) data.writeSolElemToXls(element, i, solutions);
//   data.saveWorkbook();
//
// Every failure is a ModraException; errors of the description name its file
// and line ("Error in ModraXlsData file <f> in line <n> ...").
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.h"
#include "pyModra/xlsx/Workbook.h"

namespace pyModra {

class ElementFamily;
class ModraArgs;
class ModraParameter;
class ModraSet;
class ModraSolElement;
class ModraSolutions;

// A set entry of the input section.
struct InputSet {
  InputSet(std::string name, int rank, const std::string& cellRange, int lineNr);
  std::string name;
  int rank;
  std::optional<std::string> sheet;  // the sheet the value names
  std::string cellRange;             // without the sheet
  int lineNr;
};

// A parameter entry of the input section.
struct InputParameter {
  InputParameter(const std::string& name, std::vector<std::string> defSets, const std::string& cellRange, int lineNr);
  std::string name;
  std::vector<std::string> sets;
  std::optional<std::string> sheet;
  std::string cellRange;
  int lineNr;
};

// An entry of the output section: one field of a variable or constraint, or
// ("info") one attribute of the run's solution.
struct OutputElement {
  OutputElement(const std::string& name, std::vector<std::string> defSets, const std::string& cellRange,
                std::string outType, std::optional<std::string> sheet, int lineNr);
  std::string name;
  std::vector<std::string> sets;
  std::optional<std::string> sheet;
  std::string cellRange;
  int lineNr;
  std::string outType;
  // The index combinations laid into the range (each a list of index values),
  // prepared by readXlsData.
  std::vector<base::Json> indices;
  // True when the element's sets give more combinations than any range holds
  // cells: they are then not made (indices stays empty), since they could never
  // be placed, and writing the element into more than one cell fails.
  bool beyondAnyRange = false;
};

// What writeSolElemToXls writes of a variable or constraint: nothing (an
// "info" element), the element of a name without indices, or the elements of
// an indexed name by index key.
using SolElemData = std::variant<std::monostate, std::shared_ptr<ModraSolElement>, std::shared_ptr<ElementFamily>>;

class ModraXlsData {
 public:
  // Reads the description, checks the workbook file and opens it (opener: how;
  // the xlsx file itself unless a test gives another).
  explicit ModraXlsData(std::optional<std::string> modraXlsDataFile, std::shared_ptr<ModraArgs> modraArgs = nullptr,
                        xlsx::WorkbookOpener opener = {});
  ~ModraXlsData();
  ModraXlsData(const ModraXlsData&) = delete;
  ModraXlsData& operator=(const ModraXlsData&) = delete;

  const std::optional<std::string>& xlsFile() const { return xlsFile_; }
  const std::vector<OutputElement>& solutionElements() const { return outputList_; }

  // The sets and the parameters of the input section, read from their ranges,
  // in description order; prepares the output elements' index combinations.
  std::pair<std::vector<std::shared_ptr<ModraSet>>, std::vector<std::shared_ptr<ModraParameter>>> readXlsData();
  // Writes the output element at position idx of solutionElements(); sol: the run's solutions.
  void writeSolElemToXls(const SolElemData& solElem, std::size_t idx, const ModraSolutions& sol);
  // Makes what was written lasting in the workbook file.
  void saveWorkbook();

  // The description's records, for inspection.
  const std::vector<InputSet>& inputSets() const { return inputSetList_; }
  const std::vector<InputParameter>& inputParameters() const { return inputParList_; }
  const std::optional<std::string>& activeSheet() const { return activeSheet_; }
  const std::vector<std::string>& sheetNames() const { return sheetNames_; }
  int lineNr() const { return lineNr_; }

 private:
  void readModraXlsFile();
  void handleEntry(int section, const std::string& line);
  std::pair<std::string, std::string> splitNameVal(const std::string& valString, const std::string& valType = "val");
  int rankOfSet(const std::string& valString);
  std::vector<std::string> defSets(const std::string& valString);
  std::pair<std::string, std::string> outputNameType(const std::string& valString);
  void checkDefined(const std::vector<std::string>& sets);
  [[noreturn]] void error(const std::string& msg) const;
  std::string xlsFilePath(const std::string& fName) const;
  std::string sheetOf(const std::optional<std::string>& sheet, int lineNr);
  void readSets();
  void readParameters();
  void prepareIndices();
  void writeElement(const OutputElement& element, const SolElemData& solElem, const std::string& sheet);
  base::Json infoValue(const std::string& name, const ModraSolutions& sol);

  std::optional<std::string> modraXlsDataFile_;
  std::optional<std::string> xlsFile_;
  std::optional<std::string> activeSheet_;
  int xlsFileLineNr_ = 0;
  int activeSheetLineNr_ = 0;
  std::unique_ptr<xlsx::Workbook> wb_;
  std::vector<std::pair<std::string, std::shared_ptr<ModraSet>>> setList_;
  std::vector<std::shared_ptr<ModraParameter>> parameterList_;
  std::vector<InputParameter> inputParList_;
  std::vector<InputSet> inputSetList_;  // in the order the names were first entered
  std::vector<OutputElement> outputList_;
  int lineNr_ = 0;
  std::vector<std::string> sheetNames_;
  std::shared_ptr<ModraArgs> modraArgs_;
};

// The info names of output elements and the solution attributes they write, by position.
extern const std::vector<std::string> XLS_DAT_ATTRIBUTES;
extern const std::vector<std::string> MODRA_ATTRIBUTES;

}  // namespace pyModra
