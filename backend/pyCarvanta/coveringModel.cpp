/*
 * Sets up a covering model, solves it through Modra and turns the solution into maps between
 * sources and destinations. The constructor prepares the data and placeholder results;
 * makeCovering then fills the matrix that solve hands to the model, so it has to run first, while
 * setFixedCosts is optional. solve adds whatever moreParameters supplies and lets acceptsObjective
 * reject a value before any result is stored.
 */
#include "pyCarvanta/coveringModel.h"

#include <utility>

#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::detail {

using base::Json;
using pyModra::ModraParameter;
using pyModra::ModraSet;

CoveringModel::CoveringModel(std::string fileName, const Json& distCostMatrix, const Json& mipGap,
                             const Json& maxSolvingTime, LocationSettings settings, int singleSourceStart)
    : fileName_(std::move(fileName)), settings_(std::move(settings)) {
  distCostMatrix_ = setDistMatrix(distCostMatrix);
  nrOfSources_ = static_cast<std::int64_t>(distCostMatrix_.size());
  // The width comes from the first row; the test for an empty matrix keeps row 0 from being read
  // when there is none.
  nrOfDestinations_ = distCostMatrix_.empty() ? 0 : static_cast<std::int64_t>(distCostMatrix_[0].size());
  fixedCosts_ = Json::array();
  // Every source costs 1 until setFixedCosts replaces the vector.
  for (std::int64_t i = 0; i < nrOfSources_; ++i) fixedCosts_.push_back(1);
  maxSolvingTime_ = intValue(setMaxSolvingTime(maxSolvingTime));
  mipGap_ = setMipGap(mipGap).get<double>();
  activeSources_.assign(static_cast<std::size_t>(nrOfSources_), 0);
  destSourceMappingSingleSource_ = Json::array();
  destSourceMapping_ = Json::array();
  for (std::int64_t j = 0; j < nrOfDestinations_; ++j) {
    // Each destination holds the caller's start value and an empty list until a solve succeeds.
    destSourceMappingSingleSource_.push_back(singleSourceStart);
    destSourceMapping_.push_back(Json::array());
  }
}

CoveringModel::~CoveringModel() = default;

void CoveringModel::makeCovering(const Json& radius) {
  coveringMatrix_ = pyCarvanta::coveringMatrix(distCostMatrix_, radius);
}

void CoveringModel::setFixedCosts(const Json& fixedCosts) { fixedCosts_ = setNumVector(fixedCosts, nrOfSources_); }

// Nothing is added here. The argument is the destination set, so that an extra parameter can be
// indexed by it.
std::vector<pyModra::ModraParameterPtr> CoveringModel::moreParameters(const pyModra::ModraSetPtr&) { return {}; }

void CoveringModel::solve() {
  auto src = std::make_shared<ModraSet>("Sources");
  src->setValues(1, nrOfSources_);
  auto dest = std::make_shared<ModraSet>("Destinations");
  dest->setValues(1, nrOfDestinations_);
  auto a = std::make_shared<ModraParameter>("a", src, dest);
  a->setValues(coveringMatrix_);
  auto f = std::make_shared<ModraParameter>("f", src);
  f->setValues(fixedCosts_);
  std::vector<pyModra::ModraParameterPtr> params{a, f};
  for (auto& more : moreParameters(dest)) params.push_back(std::move(more));

  ModelCopy copy(settings_.modelFolder, fileName_);
  model_ = std::make_unique<pyModra::Modra>(copy.path());
  model_->setSets(src, dest);
  model_->setParameters(params);
  model_->setOutput(false);
  // A gap of zero or less is passed as a null pointer instead of a value.
  addOptions(*model_, solverOptions(maxSolvingTime_, mipGap_ > 0 ? &mipGap_ : nullptr));
  model_->solve();
  if (model_->solverStatus() != pyModra::SOLVER_OK) throw CarvException("No solution has been found");
  const double value = model_->solution()->value();
  // Both checks come before the first assignment to a result, so a failed solve throws with the
  // costs, active sources and mappings as they were.
  if (!acceptsObjective(value)) throw CarvException("No solution has been found");
  totalCosts_ = value;
  solutionStatus = true;
  auto x = model_->family("x");
  // The model counts sources from 1 and the vector from 0: source 3 is stored at index 2.
  for (std::int64_t i = 1; i <= nrOfSources_; ++i)
    if (x->at(Json(i))->activity() == 1) activeSources_[i - 1] = 1;
  // Needs the active sources from the loop above, and its maps replace the placeholders set by the
  // constructor.
  CoveringMaps maps = coveringMaps(distCostMatrix_, coveringMatrix_, activeSources_, nrOfDestinations_);
  destSourceMapping_ = std::move(maps.destSourceMapping);
  destSourceMappingSingleSource_ = std::move(maps.destSourceMappingSingleSource);
}

}  // namespace pyCarvanta::detail
