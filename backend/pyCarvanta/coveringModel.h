#pragma once
// The frame of the covering models (set covering, maximal covering): sources
// cover the destinations within a radius of them; a model opens sources,
// each at its fixed cost (1 unless set), and reports per destination the open
// sources that cover it and the nearest of them. One run of the kind's model
// file, which reads back the 0/1 variable x per source.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/locationTools.h"
#include "pyModra/Modra.h"

namespace pyCarvanta::detail {

class CoveringModel {
 public:
  virtual ~CoveringModel();
  CoveringModel(const CoveringModel&) = delete;
  CoveringModel& operator=(const CoveringModel&) = delete;

  // Exactly one number per source; CarvException from the vector check, and
  // the earlier costs stay.
  void setFixedCosts(const base::Json& fixedCosts);
  // CarvException "No solution has been found" without a solution; a
  // ModraException of a failed run passes unchanged.
  void solve();

  double getObjValue() const { return totalCosts_; }
  const std::vector<int>& getActiveSources() const { return activeSources_; }
  // Per destination the 1-based numbers of the open sources covering it.
  const base::Json& getDestSourceMapping() const { return destSourceMapping_; }
  // Per destination the nearest covering open source (1-based), -1 for none.
  const base::Json& getDestSourceMappingSingleSource() const { return destSourceMappingSingleSource_; }
  bool isSolution() const { return solutionStatus; }

  bool solutionStatus = false;

  const base::Json& coveringMatrix() const { return coveringMatrix_; }
  const base::Json& fixedCosts() const { return fixedCosts_; }
  double mipGap() const { return mipGap_; }
  std::int64_t maxSolvingTime() const { return maxSolvingTime_; }

 protected:
  // Checks the matrix, maxSolvingTime and mipGap in this order. The kind
  // checks its further input and then calls makeCovering.
  // singleSourceStart: the nearest-source entry of every destination before a
  // solution.
  CoveringModel(std::string fileName, const base::Json& distCostMatrix, const base::Json& mipGap,
                const base::Json& maxSolvingTime, LocationSettings settings, int singleSourceStart);
  void makeCovering(const base::Json& radius);

  // The parameters after a, f in the order of the model file.
  virtual std::vector<pyModra::ModraParameterPtr> moreParameters(const pyModra::ModraSetPtr& destinations);
  // Whether a solution's objective value counts as a solution.
  virtual bool acceptsObjective(double) const { return true; }

  std::int64_t nrOfSources_ = 0;
  std::int64_t nrOfDestinations_ = 0;

 private:
  std::string fileName_;
  LocationSettings settings_;
  base::Json distCostMatrix_;
  base::Json fixedCosts_;
  std::int64_t maxSolvingTime_ = 10;
  double mipGap_ = 0;
  base::Json coveringMatrix_;
  double totalCosts_ = 0;
  std::vector<int> activeSources_;
  base::Json destSourceMappingSingleSource_;
  base::Json destSourceMapping_;
  std::unique_ptr<pyModra::Modra> model_;
};

}  // namespace pyCarvanta::detail
