/*
 * Reads the text of a solution file, or a string in its place, into solutions with their variables
 * and constraints and into the general entries of the run. readSolution checks the source and
 * header first, then walks the lines as a small state machine: outside any block, inside the
 * general block, or inside an open solution. Lines of a solution go through findElement and
 * element, lines of the general block through setGeneral. Number errors from either path come back
 * to readSolution, which adds the source and line. Implausible variable values do not stop the
 * reading; they are noted on the solution.
 */
#include "pyModra/ModraSolution.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pyModra/ModraException.h"
#include "pyModra/htmlEntities.h"
#include "pyModra/lineMatch.h"
#include "pyModra/numberText.h"
#include "pyModra/resultFile.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

enum class Conversion { integer, text };

// The table decides which entries count and how they are converted, while setGeneral assigns them
// by name. A new entry needs both, or its value is converted and then dropped.
struct GeneralEntry {
  std::string_view name;
  Conversion conversion;
};

// The general entries that are read; any other entry is passed over.
constexpr GeneralEntry GENERAL_ENTRIES[] = {
    {"nrOfVariables", Conversion::integer},
    {"nrOfConstraints", Conversion::integer},
    {"objectiveName", Conversion::text},
    {"objectiveSense", Conversion::text},
    {"nrOfSolutions", Conversion::integer},
    {"solverName", Conversion::text},
    {"solverMsg", Conversion::text},
    {"variablesDisplayOptions", Conversion::text},
    {"constraintsDisplayOptions", Conversion::text},
};

// The order of the pieces fixes the positions of the fields later on: 0 is the index, 1 the
// status, 2 the value.
const std::vector<std::string_view> SOLUTION_PIECES = {"<solution idx=", " status=", " value="};
const std::vector<std::string_view> VARIABLE_PIECES = {
    "<variable idx=", " name=", " type=", " activity=", " lowerBound=", " upperBound=", " marginal="};
const std::vector<std::string_view> CONSTRAINT_PIECES = {
    "<constraint idx=", " name=", " type=", " activity=", " lowerBound=", " upperBound=", " marginal="};

bool contains(std::string_view line, std::string_view piece) { return line.find(piece) != std::string_view::npos; }

// Solvers keep their values within small tolerances of the bounds and of whole
// numbers (and our program rounds integer columns itself); these are wider.
constexpr double kBoundTolerance = 1e-5;    // relative to bounds beyond 1
// The tolerance is absolute up to 1 and grows with the value after that: 2.99999 passes as 3,
// while 2.5 is refused.
constexpr double kIntegerTolerance = 1e-5;  // relative to values beyond 1

// What rules out the value a variable's line gives it (before rounding), if anything.
std::optional<std::string> misfitOf(const ModraSolElement& e, double value, bool integral) {
  const auto said = [&](const std::string& what) { return "the variable " + e.name() + " " + what; };
  // This comes first because comparisons with NaN are false, so the tests below would let it
  // through.
  if (!std::isfinite(value)) return said("has no finite value: " + base::formatReal(value));
  const double lower = e.lowerBound(), upper = e.upperBound();
  // For a lower bound of 0 the slack is 1e-5, for one of 1000 it is 0.01, so 999.995 still fits
  // and 999.98 does not.
  if (value < lower - kBoundTolerance * std::max(1.0, std::fabs(lower)))
    return said("has the value " + base::formatReal(value) + ", below its lower bound " + base::formatReal(lower));
  if (value > upper + kBoundTolerance * std::max(1.0, std::fabs(upper)))
    return said("has the value " + base::formatReal(value) + ", above its upper bound " + base::formatReal(upper));
  if (integral && std::fabs(value - std::nearbyint(value)) > kIntegerTolerance * std::max(1.0, std::fabs(value)))
    return said("of type " + e.type() + " has the value " + base::formatReal(value) + ", which is no whole number");
  return std::nullopt;
}

// The element of a line: whichever of variable and constraint starts first.
std::optional<std::pair<bool, std::vector<std::string_view>>> findElement(std::string_view line) {
  // Both kinds are looked for because a single line may hold both; the one that starts later is
  // then left out.
  auto variable = lineMatch::findQuotedSequence(line, VARIABLE_PIECES);
  auto constraint = lineMatch::findQuotedSequence(line, CONSTRAINT_PIECES);
  if (variable && constraint) {
    // Both views point into the line, so their positions tell which came first.
    if (variable->front().data() < constraint->front().data()) return std::make_pair(true, std::move(*variable));
    return std::make_pair(false, std::move(*constraint));
  }
  if (variable) return std::make_pair(true, std::move(*variable));
  if (constraint) return std::make_pair(false, std::move(*constraint));
  return std::nullopt;
}

}  // namespace

ModraSolutions::ModraSolutions(std::optional<std::string> solFile) : solutionFile_(std::move(solFile)) {}

// The fields follow the order of the piece lists: index, name, type, activity, lower bound, upper
// bound, marginal. A field that does not convert throws, and the half-filled element is discarded.
std::shared_ptr<ModraSolElement> ModraSolutions::element(bool isVariable, const std::vector<std::string_view>& f,
                                                         std::optional<std::string>& misfit) {
  auto e = std::make_shared<ModraSolElement>();
  e->setIdx(numberText::toInteger(f[0]));
  e->setName(decodeHtml(f[1]));
  e->setType(std::string(f[2]));
  const double activity = numberText::toReal(f[3]);
  // The type letters count for variables alone; a constraint of type "I" keeps its activity as
  // read.
  const bool integral = isVariable && (f[2] == "I" || f[2] == "B");
  if (integral) {
    isIntegerProgram_ = true;
    e->setActivity(numberText::roundHalfEven(activity));
  } else {
    e->setActivity(activity);
  }
  e->setLowerBound(numberText::toReal(f[4]));
  e->setUpperBound(numberText::toReal(f[5]));
  e->setMarginal(f[6] == "NaN" || f[6] == "-" ? std::numeric_limits<double>::quiet_NaN() : numberText::toReal(f[6]));
  // Runs last because it reads the name, type and bounds set above. It gets the activity as read,
  // since the rounded one would hide a fraction: 2.5 is stored as 2 but still noted.
  if (isVariable) misfit = misfitOf(*e, activity, integral);
  return e;
}

void ModraSolutions::setGeneral(std::string_view name, std::string_view rawValue) {
  for (const GeneralEntry& entry : GENERAL_ENTRIES) {
    // An entry missing from the table falls out of the loop without being decoded or converted, so
    // its content cannot cause an error.
    if (entry.name != name) continue;
    const std::string value = decodeHtml(rawValue);
    if (entry.conversion == Conversion::integer) {
      const std::int64_t number = numberText::toInteger(value);
      if (name == "nrOfVariables") nrOfVariables_ = number;
      if (name == "nrOfConstraints") nrOfConstraints_ = number;
      if (name == "nrOfSolutions") nrOfSolutions_ = number;
    } else {
      if (name == "objectiveName") objectiveName_ = value;
      if (name == "objectiveSense") objectiveSense_ = value;
      if (name == "solverName") solverName_ = value;
      if (name == "solverMsg") solverMsg_ = value;
      if (name == "variablesDisplayOptions") varDisplayOptions_ = value;
      if (name == "constraintsDisplayOptions") conDisplayOptions_ = value;
    }
    return;
  }
}

void ModraSolutions::readSolution(const std::optional<std::string>& solStr) {
  if ((!solStr || solStr->empty()) && !solutionFile_) throw ModraException("No solution found");
  std::string source = "ModraSolution string";
  std::string content;
  // A recorded file takes precedence: solStr is ignored when there is one.
  if (solutionFile_) {
    source = "ModraSolution file " + *solutionFile_;
    if (!resultFile::isRegularFile(*solutionFile_)) throw ModraException("No solution found");
    content = resultFile::readText(*solutionFile_, source);  // checked to be UTF-8
  } else {
    content = *solStr;
    if (!text::isValidUtf8(content)) throw ConversionError(source + " is not valid UTF-8");
  }
  // The header checks run before anything of the object changes. The text is
  // split once: its lines are moved along with it.
  std::vector<std::string_view> lines = text::splitLines(content);
  resultFile::checkHeader(lines, source, "<ModraSolutions");
  const char* const before = content.data();
  solFileContent_ = std::move(content);
  for (std::string_view& line : lines) line = {solFileContent_.data() + (line.data() - before), line.size()};
  // Earlier solutions survive a failed header check but not a bad line further on, which leaves
  // those completed before it.
  solList_.clear();

  bool general = false;
  std::shared_ptr<ModraSolution> open;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    try {
      const std::string_view line = lines[i];
      if (open) {
        if (auto found = findElement(line)) {
          std::optional<std::string> misfit;
          auto e = element(found->first, found->second, misfit);
          // The element is still added below, so a report can show it; noteMisfit keeps the first
          // remark of a solution.
          if (misfit) open->noteMisfit(source + ", line " + std::to_string(i + 1) + ": " + *misfit);
          if (found->first) {
            open->setVar(std::move(e));
          } else {
            open->setCon(std::move(e));
          }
        } else if (contains(line, "</solution>")) {
          // A solution joins the list at its closing tag, so one still open when the text ends is
          // dropped.
          solList_.push_back(std::move(open));
          open.reset();
        }
      } else if (general) {
        if (contains(line, "</general>")) {
          general = false;
        } else if (const auto entry = lineMatch::findElement(line)) {
          setGeneral(entry->name, entry->text);
        }
      } else if (contains(line, "<general>")) {
        general = true;
      } else if (const auto fields = lineMatch::findQuotedSequence(line, SOLUTION_PIECES)) {
        // The solution is filled through a local pointer and becomes the open one after its
        // conversions have succeeded.
        auto solution = std::make_shared<ModraSolution>();
        solution->setIdx(numberText::toInteger((*fields)[0]));
        solution->setStatus(std::string((*fields)[1]));
        solution->setValue(numberText::toReal((*fields)[2]));
        open = std::move(solution);
      }
    } catch (const ConversionError& e) {
      // The reader of the answer wants to know where it went wrong.
      throw ConversionError(source + ", line " + std::to_string(i + 1) + ": " + e.message());
    }
  }
}

}  // namespace pyModra
