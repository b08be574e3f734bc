// The transportation model's inputs, records and results: conversions of "M",
// the constructor's checks in their order, the cost statistics per source and
// the reset of the solution. Solving is in TppRun.cpp.
#include "pyCarvanta/Tpp.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "pyCarvanta/TppNumbers.h"
#include "pyCarvanta/package.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"
#include "pyModra/Modra.h"

namespace pyCarvanta {

using base::Json;

namespace {

// The casts to unsigned char are needed because isspace and toupper are undefined for negative
// char values, which non-ASCII bytes can be. Text of white space alone gives an empty string.
std::string trimmedUpper(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string out = text.substr(begin, end - begin);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The total starts as the integer 0, so a list of integers keeps an integer total and the first
// real element turns it real; an empty list gives 0.
Json sum(const Json& values) {
  Json total = 0;
  for (const Json& v : values) total = tpp::add(total, v);
  return total;
}

}  // namespace

// Other text is passed on unchanged, so callers still have to run the number checks on the result.
Json toNumM(const Json& val) {
  if (val.is_null()) return bigM;
  if (val.is_string() && trimmedUpper(val.get<std::string>()) == "M") return bigM;
  return val;
}

Json toNumMVector(const Json& vector) {
  if (!vector.is_array()) throw TppException("Carvanta error: Wrong vector ");
  Json out = Json::array();
  for (const Json& e : vector) out.push_back(toNumM(e));
  return out;
}

Json toNumMMatrix(const Json& matrix) {
  // The rows are checked before any conversion, so a bad row is reported as a wrong matrix and not
  // as the wrong vector that toNumMVector would raise. A matrix without rows passes here.
  const bool rowsOk =
      matrix.is_array() && std::all_of(matrix.begin(), matrix.end(), [](const Json& row) { return row.is_array(); });
  if (!rowsOk) throw TppException("Carvanta error: Wrong matrix. It is not an array.");
  Json out = Json::array();
  for (const Json& row : matrix) out.push_back(toNumMVector(row));
  return out;
}

TppNode::TppNode(std::int64_t idx, std::string name, const Json& quantity, const Json& minQuantity,
                 const Json& maxQuantity)
    : idx_(idx),
      name_(std::move(name)),
      quantity_(setNum(quantity)),
      min_(setNum(minQuantity)),
      max_(setNum(maxQuantity)) {}

// setNum runs before the assignment, so an amount it rejects by throwing leaves the sum untouched.
void TppNode::incFlow(const Json& flow) { flow_ = tpp::add(flow_, setNum(flow)); }

Tpp::Tpp(const Json& varCosts, const Json& supplies, const Json& demands, TppOptions o) : logger_(o.logger) {
  maxSolvingTime_ = intValue(setMaxSolvingTime(o.maxSolvingTime));
  mipGap_ = setMipGap(o.mipGap).get<double>();
  costs_ = setNumMatrix(toNumMMatrix(varCosts));
  // The results of these two calls are dropped: they serve as checks, and the TppNode constructor
  // passes each quantity through setNum again.
  setNumVector(supplies);
  setNumVector(demands);
  // The lengths of supplies and demands define the expected shape, so they must be set before the
  // first checkMatrix, which compares against them.
  nrOfSources_ = static_cast<std::int64_t>(supplies.size());
  nrOfDestinations_ = static_cast<std::int64_t>(demands.size());
  const std::int64_t m = nrOfSources_, n = nrOfDestinations_;
  checkMatrix(costs_, "cost rates");

  const std::string sense =
      trimmedUpper(o.objSense.is_string() ? o.objSense.get<std::string>() : base::textOf(o.objSense));
  if (sense == "MIN") {
    objSense_ = 0;
  } else if (sense == "MAX") {
    objSense_ = 1;
  } else if (sense == "MINIMAX") {
    objSense_ = 2;
  } else if (sense == "MAXIMIN") {
    throw TppException("Bottleneck max is not implemented");
  } else {
    throw TppException("Wrong objective sense <" +
                       (o.objSense.is_string() ? o.objSense.get<std::string>() : base::textOf(o.objSense)) + ">");
  }

  // Builds an m x n matrix with the same value everywhere, so fixCosts_ and caps_ can be indexed
  // like costs_ even when the option was not given.
  auto filled = [&](const Json& value) {
    Json out = Json::array();
    for (std::int64_t i = 0; i < m; ++i) out.push_back(Json(std::vector<Json>(static_cast<std::size_t>(n), value)));
    return out;
  };
  isFixedCosts_ = !o.fixedCosts.is_null();
  if (isFixedCosts_) {
    fixCosts_ = setNumMatrix(toNumMMatrix(o.fixedCosts));
    checkMatrix(fixCosts_, "fixed costs");
  } else {
    fixCosts_ = filled(0);
  }
  // This comes after the fixed costs were converted and measured, so a malformed matrix is
  // reported before the forbidden combination.
  if (objSense_ == 2 && isFixedCosts_) throw TppException("Bottleneck and fixed cost cannot be combined");
  isCapCon_ = !o.capacities.is_null();
  if (isCapCon_) {
    caps_ = setNumMatrix(toNumMMatrix(o.capacities));
    checkMatrix(caps_, "capacities");
  } else {
    caps_ = filled(bigM);
  }

  // One given bound is enough to switch the range on; the missing one takes its default, 0 below
  // and the supply itself above. With supply 50 and only a minimum of 20, the range is 20 to 50.
  isSupplyCon_ = !o.minSupplies.is_null() || !o.maxSupplies.is_null();
  const Json minS = rangeVector(o.minSupplies, Json(std::vector<Json>(static_cast<std::size_t>(m), 0)), "min supplies");
  const Json maxS = rangeVector(o.maxSupplies, supplies, "max supplies");
  isDemandCon_ = !o.minDemands.is_null() || !o.maxDemands.is_null();
  const Json minD = rangeVector(o.minDemands, Json(std::vector<Json>(static_cast<std::size_t>(n), 0)), "min demands");
  const Json maxD = rangeVector(o.maxDemands, demands, "max demands");
  isSingleSourceCon_ = tpp::truth(o.isSingleSource);
  isBlockCon_ = !o.minBlock.is_null() || !o.maxBlock.is_null();
  // Without a lower bound the limit is -bigM and not 0, so negative rates stay usable when only
  // maxBlock is given. A null maxBlock becomes bigM through toNumM.
  minBlock_ = o.minBlock.is_null() ? Json(-bigM) : setNum(o.minBlock);
  maxBlock_ = setNum(toNumM(o.maxBlock));

  const std::vector<std::string> sourceNames = names(o.sourceNames, m, "S", "source names");
  const std::vector<std::string> destinationNames = names(o.destinationNames, n, "D", "destination names");
  for (std::int64_t i = 0; i < m; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Nodes are numbered from 1 while the vectors count from 0; TppRun.cpp subtracts 1 from idx()
    // to get back to the matrix position.
    sources_.emplace_back(i + 1, sourceNames[k], supplies[k], minS[k], maxS[k]);
  }
  for (std::int64_t j = 0; j < n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    destinations_.emplace_back(j + 1, destinationNames[k], demands[k], minD[k], maxD[k]);
  }
  totalSupply_ = sum(supplies);
  totalDemand_ = sum(demands);

  // Per source: the smallest, largest and average finite rate (the average over
  // all destinations; 0 for a source without any finite rate or destinations).
  for (const Json& row : costs_) {
    // Optionals tell "no finite rate yet" apart from a real rate of 0 or below. For the row 4, M,
    // 10 the results are 4, 10 and 14 / 3, about 4.67, as the skipped M still counts in the
    // divisor.
    std::optional<Json> lo, hi;
    double total = 0;
    for (const Json& r : row) {
      if (!tpp::less(r, bigM)) continue;
      if (!lo || tpp::less(r, *lo)) lo = r;
      if (!hi || tpp::less(*hi, r)) hi = r;
      total += tpp::real(r);
    }
    minCostSrc_.push_back(lo ? *lo : Json(bigM));
    maxCostSrc_.push_back(hi ? *hi : Json(0));
    avgCostSrc_.push_back(hi && n > 0 ? total / static_cast<double>(n) : 0.0);
  }
  nrOfNodes_ = m + n;
  // Only a gap of exactly 0 is replaced by one that depends on size: 30 sources and 40
  // destinations make 70 nodes and give 0.01. The default of 0.001 is kept.
  if (mipGap_ == 0.0) mipGap_ = nrOfNodes_ < 50 ? 0.0 : nrOfNodes_ < 100 ? 0.01 : 0.02;
  // Needs the dimensions and both node lists in place, as it sizes flows_ and clears the flow of
  // each node.
  resetSolution();

  const std::filesystem::path folder = o.modelFolder.empty() ? modelFolder() : o.modelFolder;
  // The path is made absolute now, so a later change of the working directory does not affect the
  // copy that solve takes.
  modelName_ = std::filesystem::absolute(folder / "Tpp.modra");
  // Empty: solve puts the log into the user's private folder, never under a
  // fixed name in the shared temporary folder.
  if (o.solverLogFile.is_string()) solverLogFile_ = o.solverLogFile.get<std::string>();
}

Tpp::~Tpp() {
  // The model object was created from the copy in the run folder, so it is released before that
  // folder is deleted.
  model_.reset();
  if (runFolder_) {
    std::error_code ec;
    // The overload with an error code reports a failed removal without throwing, which in a
    // destructor would end the program.
    std::filesystem::remove_all(*runFolder_, ec);
  }
}

void Tpp::checkMatrix(const Json& matrix, const std::string& name) const {
  bool ok = static_cast<std::int64_t>(matrix.size()) == nrOfSources_;
  for (const Json& row : matrix) ok = ok && static_cast<std::int64_t>(row.size()) == nrOfDestinations_;
  if (!ok)
    throw TppException("Carvanta error: Wrong dimension of " + name + ". Expected " + std::to_string(nrOfSources_) +
                       " x " + std::to_string(nrOfDestinations_));
}

// The default also carries the expected length: its size is what a given vector is measured
// against. The caller's vector stays unchanged, since the conversion works on a new list.
Json Tpp::rangeVector(const Json& vector, const Json& defaultValue, const std::string& name) const {
  if (vector.is_null()) return defaultValue;
  Json converted = toNumMVector(vector);
  setNumVector(converted);
  if (converted.size() != defaultValue.size())
    throw TppException("Carvanta error: Wrong length of " + name + ". Expected " + std::to_string(defaultValue.size()));
  return converted;
}

// Without given names the nodes are numbered from 1, so prefix "S" and length 3 give S1, S2, S3.
// Given names are not compared with each other, so duplicates are accepted.
std::vector<std::string> Tpp::names(const Json& given, std::int64_t length, const std::string& prefix,
                                    const std::string& name) const {
  std::vector<std::string> out;
  if (given.is_null()) {
    for (std::int64_t k = 1; k <= length; ++k) out.push_back(prefix + std::to_string(k));
    return out;
  }
  if (!given.is_array() || static_cast<std::int64_t>(given.size()) != length)
    throw TppException("Carvanta error: Wrong " + name + ". Expected " + std::to_string(length) + " names");
  for (const Json& v : given) out.push_back(v.is_string() ? v.get<std::string>() : base::textOf(v));
  return out;
}

// Runs in the constructor and at the start of each solve, so a failed run does not leave the
// figures of an earlier one behind.
void Tpp::resetSolution() {
  solutionStatus_ = false;
  solutionStatusMsg_.clear();
  objValue_ = 0;
  totalCosts_ = 0;
  totalVarCosts_ = 0;
  totalFixedCosts_ = 0;
  totalFlow_ = 0;
  minCostRate_ = bigM;
  maxCostRate_ = 0;
  // The full matrix of zeros must exist beforehand, because readSolution writes only the cells of
  // used edges, by index.
  flows_ = Json::array();
  for (std::int64_t i = 0; i < nrOfSources_; ++i)
    flows_.push_back(Json(std::vector<Json>(static_cast<std::size_t>(nrOfDestinations_), 0)));
  for (Source& s : sources_) s.resetFlow();
  for (Destination& d : destinations_) d.resetFlow();
}

Json Tpp::getSourceFlows() const {
  Json out = Json::array();
  for (const Source& s : sources_) out.push_back(s.flow());
  return out;
}

Json Tpp::getDestinationFlows() const {
  Json out = Json::array();
  for (const Destination& d : destinations_) out.push_back(d.flow());
  return out;
}

}  // namespace pyCarvanta
