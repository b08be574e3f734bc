/*
 * Supplies what the handlers share between a request item and a model: reading limits and vectors,
 * obtaining matrices, and translating failures. Matrices computed from coordinates leave their
 * origin in matrixInfo_, which results() later attaches to results that are not empty. The failure
 * helpers receive the current exception, rethrow it and sort it by type, so that what a model or
 * the modelling-language program throws mostly ends as a CarvCoreException with status 400.
 * Derived handlers fill isSolution_, results_ and size_, while the objective passes through
 * setObjVal_.
 */
#include "carvantaCore/handlers/problemHandler.h"

#include <cmath>
#include <stdexcept>

#include "carvantaCore/common/errorReport.h"
#include "carvantaCore/common/exception.h"
#include "pyCarvanta/exception.h"
#include "pyModra/ElementFamily.h"
#include "pyModra/ModraException.h"

namespace carvantaCore {

using base::Json;

namespace {

// A number of the section that is set and not 0; null otherwise.
Json sectionLimit(const Json& conf, const char* key) {
  // Null stands for "no limit", so callers test for null alone and need not tell a missing key
  // from a 0 or from a value that is not a number.
  if (!conf.is_object()) return nullptr;
  auto it = conf.find(key);
  if (it == conf.end() || !it->is_number() || it->is_boolean() || it->get<double>() == 0) return nullptr;
  return *it;
}

bool isEmptyText(const Json& v) { return v.is_string() && v.get_ref<const std::string&>().empty(); }

}  // namespace

Json itemField(const Json& item, const std::string& name) { return base::memberOrNull(item, name); }

bool isFilledList(const Json& value) { return value.is_array() && !value.empty(); }

// A section that is not an object is replaced by an empty one, so the lookups behave as if no
// limit were configured.
ProblemHandler::ProblemHandler(const Json&, Logger& logger, const Json& conf)
    : logger_(logger), conf_(conf.is_object() ? conf : Json::object()) {}

void ProblemHandler::solve() { throw std::logic_error("solve is not implemented by this handler"); }

Json ProblemHandler::results() const {
  // Empty results stay empty: without this test, a job that computed a matrix but found no
  // solution would report matrixInfo alone.
  if (matrixInfo_.is_null() || matrixInfo_.empty() || results_.empty()) return results_;
  Json out = results_;
  out["matrixInfo"] = matrixInfo_;
  return out;
}

std::int64_t ProblemHandler::zeroBased_(const Json& index) {
  if (index.is_number_integer() && !index.is_boolean()) {
    // An unsigned 0 wraps around to the largest 64-bit value, which the cast turns into -1, the
    // same answer as for other values without a source.
    if (index.is_number_unsigned()) return static_cast<std::int64_t>(index.get<std::uint64_t>() - 1);
    const auto value = index.get<std::int64_t>();
    if (value > 0) return value - 1;
  }
  return -1;
}

void ProblemHandler::checkNrOfNodes_(std::int64_t nrOfNodes) const {
  const Json limit = sectionLimit(conf_, "maxNodes");
  if (limit.is_null()) return;
  // Compared as floating point because the section may hold a fraction. A count equal to the limit
  // is accepted.
  if (static_cast<double>(nrOfNodes) > limit.get<double>())
    throw CarvCoreException(
        "number of nodes " + std::to_string(nrOfNodes) + " size exceeds maximum of " + base::textOf(limit), 400);
}

Json ProblemHandler::maxSolvingTime_(const Json& requested) const {
  const Json cap = sectionLimit(conf_, "maxSolvingTime");
  if (cap.is_null()) return requested;
  // Without a requested time the cap is the longest the section allows.
  if (!requested.is_number()) return cap;
  // With a cap of 60, a request for 300 becomes 60 and one for 30 stays 30.
  return requested.get<double>() > cap.get<double>() ? cap : requested;
}

Json ProblemHandler::loadMatrix_(const Json& coordinates, const Json& options, const Json& matrixMode,
                                 const Json& sources, const Json& destinations) {
  if (!isFilledList(coordinates)) throw CarvCoreException("no coordinates are available", 400);
  const std::string kind =
      matrixMode.is_string() && !isEmptyText(matrixMode) ? matrixMode.get<std::string>() : "distances";
  MatrixResult result = matrix(coordinates, options, kind, sources, destinations);
  // Merged rather than assigned, so a handler that loads several matrices keeps the origin of
  // each.
  matrixInfo_ = mergeInfo(matrixInfo_, result.info);
  return std::move(result.matrix);
}

std::pair<Json, bool> ProblemHandler::bipartiteMatrix_(const Json& problemData, const std::string& field) {
  Json value = itemField(problemData, field);
  // An empty list counts as absent and leads on to the coordinates. Rows are only checked to be
  // arrays here; equal lengths are up to the caller.
  if (isFilledList(value)) {
    for (const Json& row : value)
      if (!row.is_array()) throw CarvCoreException(field + " must be a matrix [sources x destinations]", 400);
    return {std::move(value), false};
  }
  const Json sources = itemField(problemData, "sourceCoordinates");
  const Json destinations = itemField(problemData, "destinationCoordinates");
  if (!isFilledList(sources) || !isFilledList(destinations))
    throw CarvCoreException("neither " + field + " nor sourceCoordinates and destinationCoordinates are available",
                            400);
  const Json type = itemField(problemData, "type");
  logger_.debug(type.is_string() ? type.get<std::string>() : std::string(), "load distances");
  // The matrix service takes one list of points, so sources and destinations are joined and
  // addressed by position: 2 sources and 3 destinations give rows 0 and 1 and columns 2, 3 and 4.
  Json coordinates = sources;
  for (const Json& point : destinations) coordinates.push_back(point);
  Json rows = Json::array(), cols = Json::array();
  for (std::size_t i = 0; i < sources.size(); ++i) rows.push_back(i);
  for (std::size_t i = sources.size(); i < coordinates.size(); ++i) cols.push_back(i);
  Json matrix = loadMatrix_(coordinates, problemData, itemField(problemData, "matrixMode"), rows, cols);
  return {std::move(matrix), true};
}

Json ProblemHandler::checkLength_(const Json& vector, std::int64_t length, const std::string& name,
                                  const Json& defaultValue) const {
  // Null decides between two meanings: with a default the vector is optional and gets filled,
  // without one it is mandatory.
  if (vector.is_null()) {
    if (defaultValue.is_null()) throw CarvCoreException(name + " is missing", 400);
    Json filled = Json::array();
    for (std::int64_t i = 0; i < length; ++i) filled.push_back(defaultValue);
    return filled;
  }
  if (!vector.is_array() || static_cast<std::int64_t>(vector.size()) != length)
    throw CarvCoreException("wrong length of " + name + " - " + std::to_string(length) + " values expected", 400);
  return vector;
}

// The first matching handler wins, so the order matters. CarvCoreException comes first because it
// already has its status and text and would otherwise be wrapped again further down.
void ProblemHandler::rethrowSolveFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CarvCoreException&) {
    throw;
  } catch (const pyCarvanta::CarvException& e) {
    throw CarvCoreException(e.what(), 400);
  } catch (const pyModra::ConversionError& e) {
    throw CarvCoreException("unexpected failure while solving - conversion error: " + e.message(), 400);
  } catch (const pyModra::NotFound& e) {
    // An element that the solution lacks, named in words.
    throw CarvCoreException(std::string("unexpected failure while solving - ") + e.what(), 400);
  } catch (const base::StatusError& e) {
    // Our own errors say in words what went wrong; a class name tells a user nothing.
    throw CarvCoreException("unexpected failure while solving - " + e.message(), 400);
  } catch (...) {
    // The report is made from the stored exception pointer, since nothing is known here about the
    // type.
    throw CarvCoreException("unexpected failure while solving - " + errorReport(failure), 400);
  }
}

void ProblemHandler::setObjVal_(Json value) {
  // A solution whose objective no finite number holds is no solution to report.
  if (value.is_number_float() && !std::isfinite(value.get<double>()))
    throw CarvCoreException("the objective value is " + base::textOf(value) + " - the costs are too large", 400);
  objVal_ = std::move(value);
}

bool ProblemHandler::runModel(const std::function<void()>& solve) {
  try {
    solve();
  } catch (const pyCarvanta::CarvException& e) {
    // The model signals a missing solution with the same exception type as its errors, so the text
    // alone tells them apart.
    if (std::string(e.what()).find("No solution") != std::string::npos) return false;
    throw CarvCoreException(e.what(), 400);
  } catch (const pyModra::ModraException& e) {
    throw CarvCoreException(e.msg(), 400);
  } catch (...) {
    // This call does not return, so true is reached only when solve() ended without an exception.
    rethrowSolveFailure(std::current_exception());
  }
  return true;
}

// An exception of another type matches no handler here and simply travels on, so a
// CarvCoreException from a length check inside build() keeps its own text.
void ProblemHandler::rethrowBuildFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const pyCarvanta::CarvException& e) {
    throw CarvCoreException(e.what(), 400);
  }
}

}  // namespace carvantaCore
