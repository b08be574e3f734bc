#pragma once
// The common part of the public flow classes: each builds the extended
// network of the caller's network and one inner model on it; this part runs
// the model and maps its flows back, so that every result refers to the
// caller's edges and nodes only. Without a solution every list result is empty
// and every total 0.
#include <memory>
#include <string>

#include "base/json.h"
#include "pyCarvanta/nwf/extension.h"
#include "pyCarvanta/nwf/modraFlow.h"

namespace pyCarvanta::nwf {

class Extended {
 public:
  virtual ~Extended();
  Extended(const Extended&) = delete;
  Extended& operator=(const Extended&) = delete;

  // Runs the inner model; with a solution maps its flows to the caller's
  // edges and nodes. Input errors of the model pass as CarvException.
  virtual void solve();
  bool isSolution() const { return model_->isSolution(); }
  // The inner model's objective on the extended network (shortage costs of
  // balance "auto" included).
  const base::Json& getObjValue() const { return model_->getObjValue(); }
  const std::string& getMessage() const { return model_->getMessage(); }
  // Flow of every caller's edge; throughput (inflow + own supply), unused
  // supply and unmet demand of every caller's node: one number each, or a row
  // per commodity for the multi-commodity class.
  virtual base::Json getFlows() const { return out_(flows_); }
  virtual base::Json getNodeFlows() const { return out_(through_); }
  virtual base::Json getUnusedSupplies() const { return out_(unused_); }
  virtual base::Json getUnmetDemands() const { return out_(unmet_); }
  // Shortage cost x unmet demand, summed over the nodes and commodities.
  base::Json getShortageCosts() const;

  const Extension& extension() const { return *x_; }
  const ModraFlow& model() const { return *model_; }

 protected:
  Extended() = default;
  base::Json out_(const base::Json& rows) const;

  // For the classes of one commodity: the checked demands (one per node, 0 when
  // none) of a network whose supplies, one number each, give the node count.
  static base::Json singleDemands(const base::Json& supplies, const base::Json& demands);
  // One commodity's values as rows of one, the extension's form of supplies
  // and demands, and the first value of each row back.
  static base::Json asRows(const base::Json& values);
  static base::Json firstColumn(const base::Json& rows);

  std::unique_ptr<Extension> x_;
  std::unique_ptr<ModraFlow> model_;
  bool isSingle_ = true;
  base::Json flows_ = base::Json::array();
  base::Json through_ = base::Json::array();
  base::Json unused_ = base::Json::array();
  base::Json unmet_ = base::Json::array();
};

}  // namespace pyCarvanta::nwf
