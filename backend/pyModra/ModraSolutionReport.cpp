/*
 * Writes the solutions of a run as a text report, as a CSV file, or as the solution text itself
 * with a new instance name. The three ways out share a precondition: the announced number of
 * solutions must be positive, otherwise they throw before a file is opened. The report is built as
 * one string and then written, while the CSV goes out line by line. Failed writes end in ioError,
 * which takes its reason from errno, so nothing may disturb errno between the failing call and it.
 */
#include "pyModra/ModraSolutionReport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "pyModra/ModraException.h"
#include "pyModra/ModraSolution.h"
#include "pyModra/resultFile.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

// The width is the sum of the columns in elementRow: 20 for the name, 5 for the type and four
// numbers of 20 make 105.
const std::string RULE(105, '-');
const std::string COLUMN_HEADER =
    "Name                 Type            Activity          LowerBound          UpperBound            Marginal";

// Width is counted in code points, not bytes, so a name with an accented letter of two UTF-8 bytes
// still lines up. Longer text is not cut; it pushes the rest of the row to the right.
std::string padRight(const std::string& s, std::size_t width) {
  const std::size_t n = text::codePointCount(s);
  return n >= width ? s : s + std::string(width - n, ' ');
}

std::string padLeft(const std::string& s, std::size_t width) {
  const std::size_t n = text::codePointCount(s);
  return n >= width ? s : std::string(width - n, ' ') + s;
}

// printf of one real ("%.2f", "%f", "%g"), with NaN always "nan" as the report shows it.
std::string real(const char* format, double value) {
  if (std::isnan(value)) return "nan";
  // The longest result is "%f" of the largest negative double: a sign, 309 digits, a point and 6
  // decimals, 317 characters in all.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string fixed2(double v) { return real("%.2f", v); }

std::string headerRow(const std::string& label, const std::string& value) {
  return padRight(label, 20) + " " + value + "\n";
}

std::string elementRow(const ModraSolElement& e, bool isVariable, bool integerProgram) {
  std::string row = padRight(e.name(), 20) + padLeft(e.type(), 5);
  // Variables other than type "C" are printed without trailing zeros, so 3 appears as 3, where a
  // continuous variable or a constraint shows 3.00.
  const bool general = isVariable && e.type() != "C";
  row += padLeft(general ? real("%g", e.activity()) : fixed2(e.activity()), 20);
  row += padLeft(fixed2(e.lowerBound()), 20) + padLeft(fixed2(e.upperBound()), 20);
  // An integer program shows a dash in place of each marginal, for constraints too; 19 spaces and
  // the dash fill the same 20 columns.
  row += integerProgram ? std::string(19, ' ') + "-\n" : padLeft(fixed2(e.marginal()), 20) + "\n";
  return row;
}

std::string csvRow(const ModraSolElement& e, bool isVariable, bool integerProgram) {
  const bool general = isVariable && e.type() != "C";
  std::string row = e.name() + ";" + e.type() + ";" + (general ? real("%g", e.activity()) : real("%f", e.activity())) +
                    ";" + real("%f", e.lowerBound()) + ";" + real("%f", e.upperBound());
  return row + (integerProgram ? ";-\n" : ";" + real("%f", e.marginal()) + "\n");
}

ModraException ioError(const std::string& fileName) {
  return ModraException("IO error for file " + fileName + ": " + std::strerror(errno));
}

}  // namespace

ModraSolutionReport::ModraSolutionReport(std::shared_ptr<const ModraSolutions> solutions)
    : solutions_(std::move(solutions)) {}

std::string ModraSolutionReport::reportText(const std::string& problemName) const {
  const ModraSolutions& s = *solutions_;
  if (s.nrOfSolutions() <= 0) throw ModraException("No Solution found so far");
  // Goes by the number the file announces, not by the length of the list, so the numbering appears
  // even if fewer solutions were read.
  const bool several = s.nrOfSolutions() > 1;
  std::string out = RULE + "\n";
  out += headerRow("Problem", problemName);
  out += headerRow("Nr. of variables", std::to_string(s.nrOfVariables()));
  out += headerRow("Nr. of constraints", std::to_string(s.nrOfConstraints()));
  out += headerRow("Objective name", s.objectiveName());
  if (several) out += headerRow("Nr. of solutions", std::to_string(s.nrOfSolutions()));
  out += headerRow("Solver name", s.solver());
  out += headerRow("Display variables", s.varDisplayOptions());
  out += headerRow("Display constraints", s.conDisplayOptions());
  out += RULE + "\n";
  for (const auto& solution : s.solutions()) {
    out += "\n";
    // Indexes are shown one higher than stored: idx 0 is printed as solution 1.
    if (several) out += headerRow("Solution nr.", std::to_string(solution->idx() + 1));
    out += headerRow("Objective status", solution->status());
    out += padRight("Objective value", 20) + " " + padRight(fixed2(solution->value()), 20) + "(" + s.objectiveSense() +
           "!)\n";
    out += "\n";
    // A section without elements is left out together with its heading.
    if (!solution->variables().empty()) {
      out += "Variables           \n" + COLUMN_HEADER + "\n" + RULE + "\n";
      for (const auto& v : solution->variables()) out += elementRow(*v, true, s.isIntegerProgram());
      out += RULE + "\n";
    }
    if (!solution->constraints().empty()) {
      out += "\nConstraints         \n" + COLUMN_HEADER + "\n" + RULE + "\n";
      for (const auto& c : solution->constraints()) out += elementRow(*c, false, s.isIntegerProgram());
      out += RULE + "\n";
    }
  }
  return out;
}

void ModraSolutionReport::solutionReport(const std::string& problemName,
                                         const std::optional<std::string>& fileName) const {
  // Built before any output, so a run without a solution throws here and leaves an existing file
  // as it was.
  const std::string report = reportText(problemName);
  if (fileName) {
    if (!resultFile::writeText(*fileName, report)) throw ioError(*fileName);
  } else {
    // The console gets one more line break than the file.
    std::cout << report << "\n" << std::flush;
  }
}

void ModraSolutionReport::saveSolutionCsv(const std::string& problemName, const std::string& solFileName) const {
  const ModraSolutions& s = *solutions_;
  if (s.nrOfSolutions() <= 0) throw ModraException("No Solution found so far");
  // Binary mode keeps the line ends as "\n" on platforms that would translate them in text mode.
  // Opening empties an existing file, and a later failure leaves what was written up to then.
  std::FILE* file = std::fopen(solFileName.c_str(), "wb");
  if (!file) throw ioError(solFileName);
  const auto put = [&](const std::string& line) {
    if (std::fputs(line.c_str(), file) == EOF) {
      // fclose may set errno itself, so the reason of the failed write is kept and put back for
      // ioError. The file has to be closed here because the exception skips the fclose at the end.
      const int error = errno;
      std::fclose(file);
      errno = error;
      throw ioError(solFileName);
    }
  };
  const bool several = s.nrOfSolutions() > 1;
  // Counts pass through "%g", which keeps six significant digits: 12 gives 12, 1234567 gives
  // 1.23457e+06.
  const auto count = [](std::int64_t n) { return real("%g", static_cast<double>(n)); };
  put("MODRA csv export\n");
  put("\n");
  put("Problem;" + problemName + "\n");
  put("Nr. of variables;" + count(s.nrOfVariables()) + "\n");
  put("Nr. of constraints;" + count(s.nrOfConstraints()) + "\n");
  put("Objective name;" + s.objectiveName() + "\n");
  if (several) put("Nr. of solutions;" + count(s.nrOfSolutions()) + "\n");
  put("Solver name;" + s.solver() + "\n");
  put("Display variables;" + s.varDisplayOptions() + "\n");
  put("Display constraints;" + s.conDisplayOptions() + "\n");
  for (const auto& solution : s.solutions()) {
    put("\n");
    if (several) put("Solution nr;" + count(solution->idx() + 1) + "\n");
    put("Objective status;" + solution->status() + "\n");
    put("Objective value;" + real("%f", solution->value()) + ";(" + s.objectiveSense() + "!)\n");
    if (!solution->variables().empty()) {
      put("Variables\n");
      put("Name;Type;Activity;LowerBound;UpperBound;Marginal\n");
      for (const auto& v : solution->variables()) put(csvRow(*v, true, s.isIntegerProgram()));
    }
    if (!solution->constraints().empty()) {
      put("Constraints\n");
      put("Name;Type;Activity;LowerBound;UpperBound;Marginal\n");
      for (const auto& c : solution->constraints()) put(csvRow(*c, false, s.isIntegerProgram()));
    }
  }
  // Output is buffered, so a full disk may show up only when the rest is flushed on closing;
  // without this test such a file would pass as complete.
  if (std::fclose(file) != 0) throw ioError(solFileName);
}

void ModraSolutionReport::saveSolution(const std::string& problemName, const std::string& solFileName) const {
  if (solutions_->nrOfSolutions() <= 0) throw ModraException("No Solution found so far");
  // Works on a copy, so the new name reaches the written file but not the shared solutions object.
  std::string content = solutions_->solFileContent();
  static constexpr std::string_view kOpen = "<instanceName>";
  static constexpr std::string_view kClose = "</instanceName>";
  // The first element whose content holds no "<".
  for (std::size_t open = content.find(kOpen); open != std::string::npos; open = content.find(kOpen, open + 1)) {
    const std::size_t textStart = open + kOpen.size();
    const std::size_t next = content.find('<', textStart);
    // With no further "<" in the text there can be no later opening tag either, so the search ends
    // and the text is written unchanged.
    if (next == std::string::npos) break;
    // The next "<" must begin the closing tag. An element that holds another tag is passed over,
    // and the search goes on behind its opening.
    if (content.compare(next, kClose.size(), kClose) != 0) continue;
    // The name is escaped because it becomes part of the markup, where a raw "<" or "&" would
    // break the file. Old content of 3 characters is replaced whatever the length of the new name,
    // and later elements of the same name stay as they are.
    content.replace(textStart, next - textStart, text::escapeMarkup(problemName));
    break;
  }
  if (!resultFile::writeText(solFileName, content)) throw ioError(solFileName);
}

}  // namespace pyModra
