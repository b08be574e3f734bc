/*
 * Builds a model over a matrix [sources x destinations], has it solved and turns its outcome into
 * JSON results with 0-based indices. The base constructor obtains the matrix and both counts
 * first, because the subclass constructors check their vectors against these counts. Each subclass
 * then creates its model inside build(), which fills either assignment_ or covering_; solve()
 * branches on which of the two is set. The objective value is taken before the results are
 * written, so a refused objective leaves the results empty.
 */
#include "carvantaCore/handlers/locationHandlers.h"

#include <cmath>
#include <utility>

#include "base/json.h"
#include "base/rounding.h"
#include "carvantaCore/common/exception.h"
#include "pyCarvanta/mcp.h"
#include "pyCarvanta/pCentre.h"
#include "pyCarvanta/pMedian.h"
#include "pyCarvanta/scp.h"
#include "pyCarvanta/wlp.h"

namespace carvantaCore {

using base::Json;

namespace {

// Only the JSON value true counts: a missing field, the number 1 or the text "true" all read as
// false.
bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// A share to 9 decimal places, halves to even on the exact binary value.
double roundedShare(double share) { return base::roundHalfEven(share, 9); }

}  // namespace

LocationHandler::LocationHandler(const Json& problemData, Logger& logger, const Json& conf, std::string matrixField)
    : ProblemHandler(problemData, logger, conf), matrixField_(std::move(matrixField)) {
  // The type serves as the category of the log lines, so it is set before the first of them. A
  // type that is not text becomes an empty string instead of an error.
  const Json type = itemField(problemData, "type");
  type_ = type.is_string() ? type.get<std::string>() : std::string();
  logger_.debug(type_, "init " + type_);
  std::tie(matrix_, isMatrixCalculated_) = bipartiteMatrix_(problemData, matrixField_);
  nrOfSources_ = static_cast<std::int64_t>(matrix_.size());
  // Reading row 0 relies on bipartiteMatrix_, which accepts the item's field only as a non-empty
  // list whose elements are all arrays.
  nrOfDestinations_ = static_cast<std::int64_t>(matrix_[0].size());
  for (const Json& row : matrix_)
    if (static_cast<std::int64_t>(row.size()) != nrOfDestinations_)
      throw CarvCoreException(matrixField_ + " must be a matrix [sources x destinations] - rows of different length",
                              400);
  // Sources and destinations count together: a 5x2 matrix has 7 nodes and is refused when maxNodes
  // is 6.
  checkNrOfNodes_(nrOfSources_ + nrOfDestinations_);
  size_ = std::to_string(nrOfSources_) + "x" + std::to_string(nrOfDestinations_);
}

void LocationHandler::solve() {
  logger_.debug(type_, "solve");
  // False means that the model reported "No solution" by an exception; other failures leave
  // solve() as exceptions and do not reach the lines below.
  const bool solved = runModel([this] {
    if (assignment_) {
      assignment_->solve();
    } else {
      covering_->solve();
    }
  });
  if (!solved) {
    isSolution_ = false;
    return;
  }
  // A run that ends without an exception may still have found nothing, so the model is asked as
  // well.
  isSolution_ = assignment_ ? assignment_->isSolution() : covering_->isSolution();
  if (!isSolution_) return;
  // This throws when the objective is not finite, and therefore comes before anything is put into
  // results_.
  setObjVal_(assignment_ ? assignment_->getObjValue() : covering_->getObjValue());
  if (assignment_) {
    assignmentResults();
  } else {
    coveringResults();
  }
  // A matrix that came with the item is not sent back; one computed from coordinates is, under the
  // field name it would have had in the item.
  if (isMatrixCalculated_) results_[matrixField_] = matrix_;
}

void LocationHandler::assignmentResults() {
  const auto& p = *assignment_;
  results_["activeSources"] = p.getActiveSources();
  Json assignments = Json::array();
  // One entry per destination: source number 3 becomes index 2, and a value that is not a positive
  // integer becomes -1.
  for (std::int64_t source : p.getDestSourceMapping()) assignments.push_back(zeroBased_(source));
  results_["assignments"] = std::move(assignments);
  Json shares = Json::array();
  for (const auto& row : p.getShares()) {
    Json out = Json::array();
    // An exact 0 is written as the integer 0. Any other share is rounded to 9 places, so 2/3
    // becomes 0.666666667.
    for (double share : row) out.push_back(share == 0 ? Json(0) : Json(roundedShare(share)));
    shares.push_back(std::move(out));
  }
  results_["shares"] = std::move(shares);
}

void LocationHandler::coveringResults() {
  const auto& p = *covering_;
  results_["activeSources"] = p.getActiveSources();
  Json covering = Json::array();
  // A destination can be covered by several sources, hence a list for each destination here; the
  // assignments further down name a single source for each.
  for (const Json& sources : p.getDestSourceMapping()) {
    Json out = Json::array();
    for (const Json& source : sources) out.push_back(zeroBased_(source));
    covering.push_back(std::move(out));
  }
  results_["coveringSources"] = std::move(covering);
  Json assignments = Json::array();
  for (const Json& source : p.getDestSourceMappingSingleSource()) assignments.push_back(zeroBased_(source));
  results_["assignments"] = std::move(assignments);
}

WlpHandler::WlpHandler(const Json& d, Logger& logger, const Json& conf) : LocationHandler(d, logger, conf, "varCosts") {
  const bool isCap = isTrue(itemField(d, "isCapacitated"));
  const Json fixedCosts = checkLength_(itemField(d, "fixedCosts"), nrOfSources_, "fixedCosts");
  const Json demands = checkLength_(itemField(d, "demands"), nrOfDestinations_, "demands");
  // A null default makes the vector mandatory. With capacities, missing supplies are thus an
  // error; without them, they are filled with one 0 per source.
  const Json supplies = checkLength_(itemField(d, "supplies"), nrOfSources_, "supplies", isCap ? Json() : Json(0));
  build([&] {
    assignment_ = std::make_unique<pyCarvanta::Wlp>(
        matrix_, fixedCosts, supplies, demands, isCap,
        pyCarvanta::WlpOptions{.mipGap = itemField(d, "mipGap"),
                               .maxSolvingTime = maxSolvingTime_(itemField(d, "maxSolvingTime")),
                               .isSingleSource = itemField(d, "isSingleSource") != Json(false),
                               .settings = settings()});
  });
}

// The public constructor fixes the p-median model; PCentreHandler passes true to the protected one
// and so shares all the checks below.
PMedianHandler::PMedianHandler(const Json& d, Logger& logger, const Json& conf)
    : PMedianHandler(d, logger, conf, false) {}

PMedianHandler::PMedianHandler(const Json& d, Logger& logger, const Json& conf, bool centre)
    : LocationHandler(d, logger, conf, "varCosts") {
  // A p that is not an integer, such as 1.5 or a missing one, is mapped to 0 and so fails the
  // range test, while the message still shows the value as given.
  const Json p = itemField(d, "p");
  const std::int64_t pValue = p.is_number_integer() ? p.get<std::int64_t>() : 0;
  if (pValue < 1 || pValue > nrOfSources_)
    throw CarvCoreException("wrong p " + base::textOf(p) + " - between 1 and the number of sources " +
                                std::to_string(nrOfSources_) + " expected",
                            400);
  const bool isCap = isTrue(itemField(d, "isCapacitated"));
  const bool isDemandWeighted = isTrue(itemField(d, "isDemandWeighted"));
  // Demands matter to capacities and to weighting. When neither is switched on they may be left
  // out, and each destination then counts with demand 1.
  const bool needsDemands = isCap || isDemandWeighted;
  const Json demands =
      checkLength_(itemField(d, "demands"), nrOfDestinations_, "demands", needsDemands ? Json() : Json(1));
  const Json supplies = checkLength_(itemField(d, "supplies"), nrOfSources_, "supplies", isCap ? Json() : Json(0));
  build([&] {
    // Comparing with false makes single sourcing the default: a missing field is null, which
    // differs from false, so only an explicit false allows split deliveries.
    const pyCarvanta::PMedianOptions options{.mipGap = itemField(d, "mipGap"),
                                             .maxSolvingTime = maxSolvingTime_(itemField(d, "maxSolvingTime")),
                                             .isSingleSource = itemField(d, "isSingleSource") != Json(false),
                                             .settings = settings()};
    if (centre) {
      assignment_ =
          std::make_unique<pyCarvanta::PCentre>(p, matrix_, supplies, demands, isCap, isDemandWeighted, options);
    } else {
      assignment_ =
          std::make_unique<pyCarvanta::PMedian>(p, matrix_, supplies, demands, isCap, isDemandWeighted, options);
    }
  });
}

PCentreHandler::PCentreHandler(const Json& d, Logger& logger, const Json& conf)
    : PMedianHandler(d, logger, conf, true) {}

ScpHandler::ScpHandler(const Json& d, Logger& logger, const Json& conf)
    : LocationHandler(d, logger, conf, "distances") {
  build([&] {
    auto problem = std::make_unique<pyCarvanta::Scp>(
        matrix_, itemField(d, "radius"),
        pyCarvanta::ScpOptions{.mipGap = itemField(d, "mipGap"),
                               .maxSolvingTime = maxSolvingTime_(itemField(d, "maxSolvingTime")),
                               .settings = settings()});
    // The fixed costs are set through the local pointer of the concrete type, and the model moves
    // into covering_ only afterwards, so a wrong length leaves covering_ empty.
    const Json fixedCosts = itemField(d, "fixedCosts");
    // The model is built first: its own checks speak before the length test.
    if (!fixedCosts.is_null()) problem->setFixedCosts(checkLength_(fixedCosts, nrOfSources_, "fixedCosts"));
    covering_ = std::move(problem);
  });
}

McpHandler::McpHandler(const Json& d, Logger& logger, const Json& conf)
    : LocationHandler(d, logger, conf, "distances") {
  // No default is passed, so demands are mandatory for this kind, and they are checked before the
  // model is built.
  const Json demands = checkLength_(itemField(d, "demands"), nrOfDestinations_, "demands");
  build([&] {
    auto problem = std::make_unique<pyCarvanta::Mcp>(
        matrix_, itemField(d, "radius"), itemField(d, "maxSrcCost"), demands,
        pyCarvanta::McpOptions{.mipGap = itemField(d, "mipGap"),
                               .maxSolvingTime = maxSolvingTime_(itemField(d, "maxSolvingTime")),
                               .settings = settings()});
    const Json fixedCosts = itemField(d, "fixedCosts");
    if (!fixedCosts.is_null()) problem->setFixedCosts(checkLength_(fixedCosts, nrOfSources_, "fixedCosts"));
    covering_ = std::move(problem);
  });
}

}  // namespace carvantaCore
